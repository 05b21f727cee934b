#pragma once

#include "links/learning_link.h"
#include "models/learning/fact_catalog.h"
#include "screens/discover/published_target.h"
#include "screens/discover/source_row.h"
#include "utils/engine_services.h"
#include "utils/value_list_model.h"
#include "widgets/snack_bar_queue.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class PublishedLearningService;

struct PublishedPageDeps {
    QPointer<LearningLink> learning;
};

// What the fact page and the story page share: one revision of one item of
// the release the page was opened from, loaded once the page is made and
// again for "Try again" or a new target, with its sources, each of which
// opens in the system's browser.
class PublishedPageState : public QObject, public ResolvedFromEngine<PublishedPageState, PublishedPageDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    QML_UNCREATABLE("the base of the fact and story pages' states")
    Q_PROPERTY(SnackBarQueue *snackBars MEMBER m_snackBars NOTIFY snackBarsChanged)
    // The fact's or story's id.
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY targetChanged)
    Q_PROPERTY(int revision READ revision WRITE setRevision NOTIFY targetChanged)
    // Empty: the current release.
    Q_PROPERTY(QString releaseVersion READ releaseVersion WRITE setReleaseVersion NOTIFY targetChanged)
    // "loading", "failed", "missing" or "content".
    Q_PROPERTY(QString view READ view NOTIFY contentChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY contentChanged)
    Q_PROPERTY(QString revisionLine READ revisionLine NOTIFY contentChanged)
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    Q_PROPERTY(ValueListModelBase *sources READ sources CONSTANT)
public:
    static constexpr const char *kOpenFailed = "The source could not be opened. Please try again.";

    static PublishedPageDeps resolveDeps(ServiceLocator &services);
    void takeDeps() {}

    QString itemId() const { return m_target.id; }
    void setItemId(const QString &id) { _retarget(PublishedTarget::change(m_target.id, id)); }
    int revision() const { return m_target.revision; }
    void setRevision(int revision) { _retarget(PublishedTarget::change(m_target.revision, revision)); }
    QString releaseVersion() const { return m_target.releaseVersion; }
    void setReleaseVersion(const QString &version)
    {
        _retarget(PublishedTarget::change(m_target.releaseVersion, version));
    }
    QString view() const;
    bool offline() const { return m_shown.offline; }
    QString revisionLine() const;
    QString title() const { return m_shown.title; }
    ValueListModel<SourceRow> *sources() { return &m_sources; }

    // Once the page is made: the first load; later changes of the target reload.
    Q_INVOKABLE void start();
    // "Try again".
    Q_INVOKABLE void reload();
    // "Open source": the snack bar when nothing opened it.
    Q_INVOKABLE void openSource(const QString &url);

signals:
    void snackBarsChanged();
    void targetChanged();
    void contentChanged();

protected:
    // What a loaded catalogue shows of the page's item.
    struct Shown {
        bool offline = false;
        // Whether the catalogue holds the item's revision; the rest is the item's.
        bool found = false;
        qint64 revision = 0;
        QString title;
        QList<SourceRow> sources;
    };
    using Show = std::function<Shown()>;

    // The names of the page's loads and openings in a failure's debug line.
    PublishedPageState(const char *loadName, const char *openName, QObject *parent);

    // Loads the page's catalogue of `version` (none: the current release);
    // throws when it cannot. Its answer takes the catalogue into the page and
    // runs only while this load is still the page's latest.
    virtual QCoro::Task<Show> fetch(std::shared_ptr<PublishedLearningService> service,
                                    std::optional<QString> version) = 0;
    // Forgets what the latest load took in: a new load starts.
    virtual void clearContent() = 0;

    // A source row for each check, keyed by `keyPrefix`, the source and its place.
    static QList<SourceRow> sourceRows(const QList<FactEvidence> &evidence, const QString &keyPrefix,
                                       const QString &checkedPrefix);

private:
    QCoro::Task<> _load(quint64 generation);
    QCoro::Task<> _open(QString url);
    // After a change of the target: a started page loads again.
    void _retarget(bool changed);

    const char *m_loadName;
    const char *m_openName;
    QPointer<SnackBarQueue> m_snackBars;
    PublishedTarget m_target;
    bool m_started = false;
    bool m_loading = true;
    bool m_failed = false;
    Shown m_shown;
    quint64 m_generation = 0;
    ValueListModel<SourceRow> m_sources;
};
