#pragma once

#include "links/sources_link.h"
#include "utils/engine_services.h"
#include "utils/json_util.h"
#include "utils/value_list_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

// One line of the bibliography: a strength group's header (its title and
// count) or one entry (its title, publication line and openable link).
struct SourcesEntryRow {
    Q_GADGET
    Q_PROPERTY(bool header MEMBER header)
    Q_PROPERTY(QString strength MEMBER strength)
    Q_PROPERTY(QString entryId MEMBER entryId)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(int count MEMBER count)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    // An http or https address with a host, or empty: the tile takes no tap.
    Q_PROPERTY(QString link MEMBER link)
public:
    bool header = false;
    QString strength;
    QString entryId;
    QString title;
    int count = 0;
    QString subtitle;
    QString link;
    bool operator==(const SourcesEntryRow &) const = default;
};

// The bibliography of every verified source that is not an alias, grouped
// by the strength of the source in a fixed order.
struct SourcesBibliography {
    int total = 0;
    QList<SourcesEntryRow> rows;

    // From the decoded bibliography object, in its key order.
    static SourcesBibliography group(const OrderedJson &entries, const QString &doiResolver);
    // `_bestUrl`: the DOI address, else a non-empty "url", else "archive_url".
    static QString bestUrl(const OrderedJson &entry, const QString &doiResolver);
    // `_subtitle`: authors, venue, publisher (without any venue), version.
    static QString subtitle(const OrderedJson &entry);
    static QString strengthTitle(const QString &strength);
};

struct SourcesScreenDeps {
    QPointer<SourcesLink> link;
};

// The "Sources" page: reads the shipped bibliography once, after the first
// frame, and opens an entry's link in the system's browser.
class SourcesScreenState : public QObject, public ResolvedFromEngine<SourcesScreenState, SourcesScreenDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool loaded READ loaded NOTIFY bibliographyChanged)
    Q_PROPERTY(int total READ total NOTIFY bibliographyChanged)
    Q_PROPERTY(QString introduction READ introduction NOTIFY bibliographyChanged)
    Q_PROPERTY(ValueListModelBase *rows READ rows CONSTANT)
public:
    static constexpr const char *kAsset = "assets/references.json";

    explicit SourcesScreenState(QObject *parent = nullptr);

    static SourcesScreenDeps resolveDeps(ServiceLocator &services);
    void takeDeps() {}

    bool loaded() const { return m_loaded; }
    int total() const { return m_total; }
    QString introduction() const;
    ValueListModelBase *rows() { return &m_rows; }
    const ValueListModel<SourcesEntryRow> &rowModel() const { return m_rows; }

    // Reads the bibliography once the event loop turns (the page's first
    // frame shows the progress indicator); later calls do nothing.
    Q_INVOKABLE void load();
    // Opens a row's link; the launcher's answer is not shown.
    Q_INVOKABLE void open(int row);

signals:
    void bibliographyChanged();

private:
    void _load();

    ValueListModel<SourcesEntryRow> m_rows;
    int m_total = 0;
    bool m_loaded = false;
    bool m_loadStarted = false;
};
