#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <qqmlregistration.h>

#include <optional>

// A finished classic round as the quiz page hands it to its summary: the
// result, one mark per answered question, and the news the round brought,
// taken from the statistics once when the round ended.
class FinishedRound {
    Q_GADGET
    QML_VALUE_TYPE(finishedRound)
    Q_PROPERTY(int score MEMBER score)
    Q_PROPERTY(int total MEMBER total)
public:
    int score = 0;
    int total = 0;
    // Right or wrong, per answered question in order.
    QList<bool> marks;
    // The title held before the round, when the round raised it.
    std::optional<QString> previousTitle;
    // Ids of the milestones reached; display names of the badges unlocked.
    QStringList milestones;
    QStringList badges;

    bool perfect() const { return total > 0 && score == total; }
    bool operator==(const FinishedRound &) const = default;
};

Q_DECLARE_METATYPE(FinishedRound)
