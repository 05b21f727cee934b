#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// Review state of one fact revision; the order is the wire order.
enum class FactReviewState { draft, reviewed, withdrawn };

// Wire name of a state ("draft", "reviewed", "withdrawn").
QString factReviewStateName(FactReviewState state);
// The state with that wire name, or none for any other text.
std::optional<FactReviewState> factReviewStateFromName(const QString &name);

// One source check of a fact.
struct FactEvidence {
    QString sourceId;
    QString citation;
    QUrl url;
    QString locator; // where in the source the statement is found
    QDate checkedOn;

    bool operator==(const FactEvidence &) const = default;
};

// One revision of one fact, as a learning release publishes it.
struct FactRecord {
    QString id;
    qint64 revision = 1;
    QString title;
    QString claim;
    QString explanation;
    FactReviewState state = FactReviewState::draft;
    std::optional<QString> scope;
    std::optional<QString> reviewer;
    std::optional<QDate> reviewedOn;
    QList<FactEvidence> evidence;
    QList<qint64> questionIds; // distinct, each above 0

    bool operator==(const FactRecord &) const = default;
};
