/*
 * Prepares the page shown at the end of a quiz. The score is read live from the quiz provider and
 * the title from the statistics provider, while the round's news is consumed once and stored.
 * start() has to run before firstFrameShown(), which uses the cue and the peak flag that
 * _takeNews() sets. The services arrive as properties and may be null; the score then reads as
 * zero and the actions that need the missing service are left out. Analytics, the engagement ask
 * and sharing run as coroutines begun through startGuarded, so the calls that begin them do not
 * wait for the result.
 */
#include "screens/summary/summary_screen_state.h"

#include "data/award_art.h"
#include "models/quiz/quiz_state.h"
#include "providers/quiz_provider.h"
#include "providers/stats_provider.h"
#include "links/analytics_link.h"
#include "services/progress/stats_service.h"
#include "services/share/share_card_service.h"
#include "services/shell/engagement_gate.h"
#include "services/shell/feedback_service.h"
#include "utils/guarded_start.h"
#include "services/share/share_card_painter.h"

#include <QClipboard>
#include <QHash>

#include <algorithm>
#include <QGuiApplication>

// The services are assigned one by one after construction, so the wiring is done on
// servicesChanged and not here.
SummaryScreenState::SummaryScreenState(QObject *parent) : QObject(parent)
{
    connect(this, &SummaryScreenState::servicesChanged, this, [this] {
        // This runs again for every service that is assigned; the unique connection keeps repeats
        // from stacking up. Qt supports that flag for member function targets like these, not for
        // lambdas.
        if (m_statsProvider)
            connect(m_statsProvider, &StatsProvider::totalsChanged, this, &SummaryScreenState::titleChanged,
                Qt::UniqueConnection);
        if (m_quizProvider)
            connect(m_quizProvider, &QuizProvider::stateChanged, this, &SummaryScreenState::scoreChanged,
                Qt::UniqueConnection);
        emit scoreChanged();
        emit titleChanged();
    });
}

// The bounds are tested from the top down and the first match wins: 90 is Silver, 89 is Bronze.
// Below 80 the medal is empty and the colour invalid, leaving only the phrase.
SummaryScreenState::Band SummaryScreenState::bandFor(int percent)
{
    if (percent >= 100)
        return {QStringLiteral("Gold!"), QColor(0xFF, 0xD7, 0x00), QStringLiteral("Perfect! You're a vegan genius!")};
    if (percent >= 90)
        return {QStringLiteral("Silver!"), QColor(0xC0, 0xC0, 0xC0), QStringLiteral("So close to perfection!")};
    if (percent >= 80)
        return {QStringLiteral("Bronze!"), QColor(0xCD, 0x7F, 0x32), QStringLiteral("Impressive knowledge!")};
    if (percent >= 70)
        return {{}, {}, QStringLiteral("Great job! Keep learning!")};
    if (percent >= 40)
        return {{}, {}, QStringLiteral("Not bad! There's more to discover.")};
    return {{}, {}, QStringLiteral("Keep going! Every round makes you smarter.")};
}

// Zero while there is no provider or the provider has no state object; total() falls back the same
// way, and perfect() is then false because it asks for a total above zero.
int SummaryScreenState::score() const
{
    const QuizState *quiz = m_quizProvider ? m_quizProvider->stateObject() : nullptr;
    return quiz ? quiz->score() : 0;
}

int SummaryScreenState::total() const
{
    const QuizState *quiz = m_quizProvider ? m_quizProvider->stateObject() : nullptr;
    return quiz ? quiz->totalQuestions() : 0;
}

int SummaryScreenState::percent() const
{
    return ShareCards::percentOf(score(), total());
}

// Without a provider the count is 0, which gives the title belonging to no correct answers.
QString SummaryScreenState::title() const
{
    const qint64 correct = m_statsProvider ? m_statsProvider->lifetimeStats().totalCorrect : 0;
    return StatsService::getTitleInfo(correct).title;
}

QString SummaryScreenState::titleArt() const
{
    return AwardArt::titleArt(title());
}

int SummaryScreenState::_streak() const
{
    return m_statsProvider ? int(m_statsProvider->streakData().currentStreak) : 0;
}

void SummaryScreenState::start()
{
    if (m_started)
        return;
    // Set even when no statistics provider is present, and never cleared, so the services must be
    // assigned before start() is called.
    m_started = true;
    _takeNews();
    emit newsChanged();
}

// Consumes the pending news into locals first, then derives the cue, fills the stored rows and
// logs last. The consuming calls must not be repeated for a later layout, which is why the results
// are kept in members.
void SummaryScreenState::_takeNews()
{
    if (!m_statsProvider)
        return;
    // The cue and the peak follow what is pending as the page opens...
    const std::optional<QString> previous = m_statsProvider->consumeTitleUpgrade();
    const QStringList milestones = m_statsProvider->consumePendingMilestones();
    const QStringList badges = m_statsProvider->consumePendingBadgeUnlocks();
    const bool perfectRound = perfect();
    // Only these streaks count towards the peak; a milestone such as "first_quiz" does not. Being
    // static, the list is usable in the lambda below without a capture.
    static const QStringList peakStreaks{
        QStringLiteral("streak_7"), QStringLiteral("streak_30"), QStringLiteral("streak_100")};
    // A badge unlock on its own is not a peak, although it does get a cue below.
    _isPositivePeak = previous.has_value()
        || std::any_of(milestones.begin(), milestones.end(), [](const QString &id) { return peakStreaks.contains(id); })
        || perfectRound;
    // One cue at most, by rank: a title upgrade hides a perfect round, which hides a badge. A
    // milestone alone leaves None.
    _celebrationCue = previous ? RankUp : perfectRound ? Perfect : !badges.isEmpty() ? BadgeUnlock : None;

    // ...and the same news is kept for every later layout of this page.
    m_rankUp = previous.has_value();
    m_previousTitle = previous.value_or(QString());
    // Badges arrive here as display names, not category keys, so the art is looked up by name.
    QList<SummaryBadge> badgeRows;
    for (const QString &name : badges)
        badgeRows.append(SummaryBadge{name, AwardArt::badgeArtByName(name)});
    m_badges.setItems(std::move(badgeRows));
    QList<SummaryMilestone> milestoneRows;
    QHash<QString, MilestoneDef> known;
    for (const MilestoneDef &def : StatsService::milestoneDefs())
        known.insert(def.id, def);
    for (const QString &id : milestones) {
        // An id the list does not know shows nothing.
        if (!known.contains(id))
            continue;
        const MilestoneDef &def = known[id];
        milestoneRows.append(SummaryMilestone{id, def.title, def.description, AwardArt::milestoneArt(id)});
    }
    m_milestones.setItems(std::move(milestoneRows));

    // One event per item, in order: the title, the milestones, the badges.
    const std::shared_ptr<AnalyticsService> analytics = m_analytics ? m_analytics->service() : nullptr;
    // Placed after the rows are stored, so that without analytics only the events are lost and the
    // page still shows its news.
    if (!analytics)
        return;
    const qint64 totalCorrect = m_statsProvider->lifetimeStats().totalCorrect;
    if (previous) {
        // The event carries the title reached, whereas previous holds the one left behind.
        const QString current = title();
        // The closure works on copies and a shared pointer to the service, never on this object,
        // so the logging does not depend on the page still existing.
        startGuarded("title event", [analytics, current, totalCorrect]() -> QCoro::Task<> {
            QCoro::Task<> logging = analytics->logTitleUpgrade(current, totalCorrect);
            co_await std::move(logging);
        });
    }
    // Goes over the raw ids, so one that the definitions do not know is still logged although it
    // got no row.
    for (const QString &id : milestones) {
        if (id.startsWith(QStringLiteral("streak_"))) {
            bool ok = false;
            // Drops the seven characters of "streak_": "streak_30" gives 30. A suffix that is not
            // a number is logged as 0.
            const int length = id.mid(7).toInt(&ok);
            const int streak = ok ? length : 0;
            startGuarded("streak milestone event", [analytics, streak]() -> QCoro::Task<> {
                QCoro::Task<> logging = analytics->logStreakMilestone(streak);
                co_await std::move(logging);
            });
        } else {
            // Other milestones share the badge event and are told apart by their id, such as
            // "q_100".
            startGuarded("milestone event", [analytics, id]() -> QCoro::Task<> {
                QCoro::Task<> logging = analytics->logBadgeUnlock(id);
                co_await std::move(logging);
            });
        }
    }
    for (const QString &badge : badges) {
        startGuarded("badge event", [analytics, badge]() -> QCoro::Task<> {
            QCoro::Task<> logging = analytics->logBadgeUnlock(badge);
            co_await std::move(logging);
        });
    }
}

void SummaryScreenState::firstFrameShown(QObject *page)
{
    // Has its own flag, separate from start(), so a repeated first frame neither asks nor plays
    // again.
    if (m_celebrated)
        return;
    m_celebrated = true;
    if (m_engagement) {
        // Both are guarded pointers because the gate or the page may be destroyed before the
        // coroutine uses them.
        QPointer<EngagementGate> gate(m_engagement);
        QPointer<QObject> context(page);
        const QVariantMap signalMap{{QStringLiteral("is_positive_peak"), _isPositivePeak}};
        startGuarded("engagement ask after a quiz", [gate, context, signalMap]() -> QCoro::Task<> {
            if (!gate)
                co_return;
            QCoro::Task<std::optional<EngagementAskType>> firing = gate->fireOne(context, signalMap);
            co_await std::move(firing);
        });
    }
    // The ask above is begun but not awaited, so the cue does not wait for its answer, and a
    // missing feedback service silences only the cue.
    if (!m_feedback)
        return;
    switch (_celebrationCue) {
    case RankUp: m_feedback->rankUp(); break;
    case Perfect: m_feedback->perfect(); break;
    case BadgeUnlock: m_feedback->badgeUnlock(); break;
    case None: break;
    }
}

void SummaryScreenState::goHome()
{
    if (m_quizProvider)
        m_quizProvider->reset();
    emit closeRequested();
}

// The marks follow the order of the quiz's results; with no quiz they are empty and the score and
// total are 0.
QString SummaryScreenState::scoreText() const
{
    QList<bool> marks;
    if (const QuizState *quiz = m_quizProvider ? m_quizProvider->stateObject() : nullptr) {
        for (const QuestionResult &result : quiz->results())
            marks.append(result.correct);
    }
    return ShareCardService::buildScoreTextShare(score(), _streak(), title(), total(), marks);
}

void SummaryScreenState::copyScoreText()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(scoreText());
    emit snackRequested(QStringLiteral("Copied to clipboard"), 1000);
}

// Ignores a tap while a share is under way. The flag itself is raised in _shareImage(), which
// checks it again.
void SummaryScreenState::shareScoreCard()
{
    if (m_sharing)
        return;
    QPointer<SummaryScreenState> self(this);
    startGuarded("sharing the score card", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_shareImage();
    });
}

QCoro::Task<> SummaryScreenState::_shareImage()
{
    QPointer<ShareCardService> shares(m_shareCards);
    if (m_sharing || !shares)
        co_return;
    QPointer<SummaryScreenState> self(this);
    // Read before the first suspension, so the event logged later reports the same score that was
    // shared, even if the round is reset meanwhile.
    const int s = score();
    const int t = total();
    m_sharing = true;
    emit sharingChanged();
    try {
        QCoro::Task<> sharing = shares->shareScoreCard(s, _streak(), title(), t);
        co_await std::move(sharing);
        // This object may have been destroyed during the share, so self is tested before any
        // member is touched again.
        if (self && self->m_analytics && self->m_analytics->service()) {
            QCoro::Task<> logging = self->m_analytics->service()->logShareScore(s, t);
            co_await std::move(logging);
        }
    } catch (...) {
        // The flag is lowered on failure too, or sharing would stay blocked; the exception then
        // travels on to startGuarded.
        if (self) {
            self->m_sharing = false;
            emit self->sharingChanged();
        }
        throw;
    }
    if (self) {
        m_sharing = false;
        emit sharingChanged();
    }
}
