#pragma once

#include "models/learning/fact_catalog.h"
#include "links/learning_link.h"
#include "screens/discover/source_row.h"
#include "utils/value_list_model.h"
#include "widgets/snack_bar_queue.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

#include <optional>

// "Food fact": one revision of one fact of a learning release, loaded from
// the release the page was opened from, with its sources.
class FactDetailScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LearningLink *learning READ learning WRITE setLearning NOTIFY learningChanged)
    Q_PROPERTY(SnackBarQueue *snackBars MEMBER m_snackBars NOTIFY learningChanged)
    Q_PROPERTY(QString factId READ factId WRITE setFactId NOTIFY targetChanged)
    Q_PROPERTY(int revision READ revision WRITE setRevision NOTIFY targetChanged)
    // Empty: the current release.
    Q_PROPERTY(QString releaseVersion READ releaseVersion WRITE setReleaseVersion NOTIFY targetChanged)
    // "loading", "failed", "missing" or "content".
    Q_PROPERTY(QString view READ view NOTIFY factChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY factChanged)
    Q_PROPERTY(QString revisionLine READ revisionLine NOTIFY factChanged)
    Q_PROPERTY(bool earlierRevision READ earlierRevision NOTIFY factChanged)
    Q_PROPERTY(QString title READ title NOTIFY factChanged)
    Q_PROPERTY(QString claim READ claim NOTIFY factChanged)
    Q_PROPERTY(QString explanation READ explanation NOTIFY factChanged)
    Q_PROPERTY(QString scopeLine READ scopeLine NOTIFY factChanged)
    Q_PROPERTY(QString reviewLine READ reviewLine NOTIFY factChanged)
    Q_PROPERTY(bool canPractise READ canPractise NOTIFY factChanged)
    // The version practice opens at: the catalogue's own.
    Q_PROPERTY(QString catalogVersion READ catalogVersion NOTIFY factChanged)
    Q_PROPERTY(ValueListModelBase *sources READ sources CONSTANT)
public:
    static constexpr const char *kFailedText = "The fact library could not be loaded.";
    static constexpr const char *kMissingText = "This fact page is not available.";
    static constexpr const char *kEarlierText = "An earlier revision of this fact.";
    static constexpr const char *kOpenFailed = "The source could not be opened. Please try again.";

    explicit FactDetailScreenState(QObject *parent = nullptr);

    LearningLink *learning() const { return m_learning; }
    void setLearning(LearningLink *learning);
    QString factId() const { return m_factId; }
    void setFactId(const QString &factId);
    int revision() const { return m_revision; }
    void setRevision(int revision);
    QString releaseVersion() const { return m_releaseVersion; }
    void setReleaseVersion(const QString &version);

    QString view() const;
    bool offline() const { return m_catalog && m_catalog->isOffline(); }
    QString revisionLine() const;
    bool earlierRevision() const { return m_earlier; }
    QString title() const { return m_record ? m_record->title : QString(); }
    QString claim() const { return m_record ? m_record->claim : QString(); }
    QString explanation() const { return m_record ? m_record->explanation : QString(); }
    QString scopeLine() const;
    QString reviewLine() const;
    bool canPractise() const { return m_record && !m_record->questionIds.isEmpty(); }
    QString catalogVersion() const;
    ValueListModel<SourceRow> *sources() { return &m_sources; }

    // Once the page is made: the first load; later changes of the target reload.
    Q_INVOKABLE void start();
    // "Try again".
    Q_INVOKABLE void reload();
    // "Open source": the snack bar when nothing opened it.
    Q_INVOKABLE void openSource(const QString &url);

signals:
    void learningChanged();
    void targetChanged();
    void factChanged();

private:
    QCoro::Task<> _load(quint64 generation);
    QCoro::Task<> _open(QString url);
    void _retarget();

    QPointer<LearningLink> m_learning;
    QPointer<SnackBarQueue> m_snackBars;
    QString m_factId;
    int m_revision = 0;
    QString m_releaseVersion;
    bool m_started = false;
    bool m_loading = true;
    quint64 m_generation = 0;
    std::optional<FactCatalog> m_catalog;
    std::optional<FactRecord> m_record;
    bool m_earlier = false;
    ValueListModel<SourceRow> m_sources;
};
