#pragma once

// The editorial collection of a learning release: features of facts and
// stories of their own, each a reviewed revision with declared attribution
// and rights, every statement tied to registered sources.

#include "models/learning/fact_catalog.h"
#include "utils/json_util.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

enum class EditorialKind {
    fact,
    restaurantListing,
    restaurantReview,
    interview,
    recipe,
    announcement,
    event,
    discussion,
    poll,
};

// The wire name in "kind" and the one "classification" each kind carries.
QString editorialKindName(EditorialKind kind);
QString editorialKindClassification(EditorialKind kind);
std::optional<EditorialKind> editorialKindFromName(const QString &name);

// One statement of an item.
struct EditorialBlock {
    QString kind; // "fact", "opinion", "quotation" or "instruction"
    QString text;
    QStringList sourceIds;

    bool operator==(const EditorialBlock &) const = default;
};

// One revision of one editorial item.
struct EditorialRecord {
    QString id;
    QString title;
    QString summary;
    QString reviewer;
    QString attributionName;
    QString rightsBasis;
    QString rightsHolder;
    qint64 revision = 1;
    EditorialKind kind = EditorialKind::announcement;
    bool withdrawn = false;
    QDate publishedOn;
    QDate reviewedOn;
    std::optional<QDate> grantedOn;
    QStringList scopes;
    QList<FactEvidence> evidence;
    QList<EditorialBlock> blocks;
    OrderedJson context = OrderedJson::object();
    QString destinationType;
    QString destinationId;
    qint64 destinationRevision = 1;
    std::optional<qint64> supersedesRevision;
    std::optional<QString> correctionNote;

    // Throws JsonFormatError with the first rule the item breaks.
    static EditorialRecord parse(
        const OrderedJson &item, const OrderedJson &sources, const FactCatalog &facts, const QDate &releasePublishedOn);
};

class EditorialCatalog {
public:
    // Throws JsonFormatError with the first rule the collection breaks.
    static EditorialCatalog parse(const OrderedJson &editorial, const OrderedJson &sources, const FactCatalog &facts);

    // The newest revision of the item, or the given one; none when the
    // item's newest revision is withdrawn.
    std::optional<EditorialRecord> resolve(const QString &id, std::optional<qint64> revision = std::nullopt) const;
    // The revisions of the items that still resolve in `current`.
    EditorialCatalog availableIn(const std::optional<EditorialCatalog> &current) const;
    // The items to show: newest first, then by id.
    QList<EditorialRecord> currentItems() const;
    EditorialCatalog offline() const;

    const QList<EditorialRecord> &items() const { return _items; }
    const QString &releaseVersion() const { return m_releaseVersion; }
    const QDate &publishedOn() const { return m_publishedOn; }
    const std::optional<QString> &currentReleaseVersion() const { return m_currentReleaseVersion; }
    bool isOffline() const { return m_isOffline; }

private:
    EditorialCatalog() = default;

    QList<EditorialRecord> _items;
    QString m_releaseVersion;
    QDate m_publishedOn;
    std::optional<QString> m_currentReleaseVersion;
    bool m_isOffline = false;
};
