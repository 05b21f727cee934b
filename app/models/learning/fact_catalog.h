#pragma once

#include "models/quiz/question.h"
#include "utils/json_util.h"

#include <QDate>
#include <QList>
#include <QMap>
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

struct FactCatalogOptions {
    std::optional<QString> releaseVersion = std::nullopt;
    std::optional<QDate> publishedOn = std::nullopt;
    QMap<qint64, QuestionPtr> questionSnapshots = {};
};

// Every fact revision of one learning release (or of the preview library),
// with the lookups the learning pages need. Read-only once built.
class FactCatalog {
public:
    // Throws JsonFormatError with the first rule the input breaks.
    static FactCatalog fromJson(
        const OrderedJson &catalog, const OrderedJson &sources, FactCatalogOptions options = {});

    // The newest revision of the fact, or the given one; none when the fact's
    // newest revision is withdrawn (a retired fact is gone as a whole).
    std::optional<FactRecord> resolve(const QString &id, std::optional<qint64> revision = std::nullopt) const;
    // The revisions of the facts that are still available in `current`.
    FactCatalog availableIn(const FactCatalog &current) const;
    // Per fact, in order of first appearance, its newest revision unless withdrawn.
    QList<FactRecord> previewFacts() const;
    // The reviewed ones among previewFacts.
    QList<FactRecord> currentFacts() const;
    FactCatalog offline() const;

    const std::optional<QString> &releaseVersion() const { return m_releaseVersion; }
    const std::optional<QDate> &publishedOn() const { return m_publishedOn; }
    const std::optional<QString> &currentReleaseVersion() const { return m_currentReleaseVersion; }
    bool isOffline() const { return m_isOffline; }
    const QMap<qint64, QuestionPtr> &questionSnapshots() const { return m_questionSnapshots; }
    const QList<FactRecord> &records() const { return m_records; }

private:
    struct Flags {
        std::optional<QString> currentReleaseVersion;
        bool isOffline = false;
    };
    FactCatalog(QList<FactRecord> records, std::optional<QDate> publishedOn,
        QMap<qint64, QuestionPtr> questionSnapshots, std::optional<QString> releaseVersion, Flags flags);

    std::optional<QString> m_releaseVersion;
    std::optional<QDate> m_publishedOn;
    std::optional<QString> m_currentReleaseVersion;
    bool m_isOffline = false;
    QMap<qint64, QuestionPtr> m_questionSnapshots;
    QList<FactRecord> m_records;
};
