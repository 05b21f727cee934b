#pragma once

#include "links/clock_link.h"
#include "links/forum_link.h"
#include "links/learning_link.h"
#include "models/learning/daily_learning.h"
#include "screens/daily/daily_edition_loader.h"
#include "screens/daily/daily_edition_texts.h"
#include "screens/discover/practice_source.h"
#include "screens/forum/forum_screen_state.h"
#include "utils/engine_services.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

// A verified edition handed from the card that verified it to the "Daily
// edition" page it opens; the opener learns through `closed` when that page
// is gone.
class DailyEditionHandle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the daily learning card")
public:
    explicit DailyEditionHandle(DailyLearningEdition edition, QObject *parent = nullptr)
        : QObject(parent), m_edition(std::move(edition))
    {
    }
    const DailyLearningEdition &edition() const { return m_edition; }
    Q_INVOKABLE void pageClosed() { emit closed(); }

signals:
    void closed();

private:
    DailyLearningEdition m_edition;
};

struct DailyLearningCardDeps {
    QPointer<LearningLink> learning;
    QPointer<ForumLink> forum;
    QPointer<ClockLink> clock;
};

// The day's verified learning edition on a card: its loader says what is
// shown, its texts say it, and the card runs the three flows it starts: the
// "Daily edition" page, the fact's practice and the day's discussion or a
// community section.
class DailyLearningCardState : public QObject,
                               public ResolvedFromEngine<DailyLearningCardState, DailyLearningCardDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // An edition the opener already verified.
    Q_PROPERTY(DailyEditionHandle *retained READ retained WRITE setRetained NOTIFY retainedChanged)
    // What a discussion the card opens reads with.
    Q_PROPERTY(ForumLink *forum READ forum CONSTANT)

    Q_PROPERTY(bool loading READ loading NOTIFY loadChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY loadChanged)
    Q_PROPERTY(bool hasEdition READ hasEdition NOTIFY loadChanged)
    Q_PROPERTY(bool opening READ opening NOTIFY openingChanged)
    Q_PROPERTY(DailyEditionTexts *texts READ texts CONSTANT)
public:
    explicit DailyLearningCardState(QObject *parent = nullptr);
    ~DailyLearningCardState() override;

    static DailyLearningCardDeps resolveDeps(ServiceLocator &services);
    void takeDeps();

    DailyEditionHandle *retained() const { return m_retained; }
    void setRetained(DailyEditionHandle *retained);
    ForumLink *forum() const { return deps().forum; }

    bool loading() const { return m_loader->loading(); }
    bool failed() const { return m_loader->failed(); }
    bool hasEdition() const { return edition().has_value(); }
    bool opening() const { return m_opening; }
    DailyEditionTexts *texts() { return &m_texts; }
    const std::optional<DailyLearningEdition> &edition() const { return m_loader->edition(); }
    bool suspended() const { return m_loader->suspended(); }
    quint64 generation() const { return m_loader->generation(); }
    qint64 rolloverMs() const { return m_loader->rolloverMs(); }

    // When the card is first shown.
    Q_INVOKABLE void start();
    // "Retry fact".
    Q_INVOKABLE void load() { m_loader->load(); }
    // The compact link when no discussion is open, and "Read today's fact and
    // announcement".
    Q_INVOKABLE void openEdition();
    // "Practice today's fact".
    Q_INVOKABLE void practice();
    // "Join this discussion" (no key), a section button (its key), and the
    // compact link when the discussion is open (falling back to the edition).
    Q_INVOKABLE void openCommunity(bool fallbackToEdition = false, const QString &sectionKey = {});
    // A source button.
    Q_INVOKABLE void openSource(const QString &url);

signals:
    void retainedChanged();
    void loadChanged();
    void openingChanged();
    // Ask the view to push a page; each one reports back when it is gone.
    void editionPageRequested(DailyEditionHandle *edition);
    void practiceRequested(PracticeSource *source, const QString &factId, int revision, const QString &releaseVersion);
    void topicRequested(double categoryId, double topicId);
    void forumRequested(const ForumDaySections &sections);
    void snack(const QString &text);

private:
    QCoro::Task<> _openEdition();
    QCoro::Task<> _openCommunity(bool fallbackToEdition, QString sectionKey);
    QCoro::Task<> _openSource(QString url);
    void _finishOpen(quint64 generation, bool thenEdition = false);
    void _setOpening(bool opening);

    QPointer<DailyEditionHandle> m_retained;
    std::unique_ptr<DailyEditionLoader> m_loader;
    DailyEditionTexts m_texts;
    bool m_opening = false;
    bool m_started = false;
};
