#include "screens/summary/summary_screen_state.h"

#include "data/award_art.h"
#include "services/progress/stats_service.h"
#include "services/share/share_card_painter.h"
#include "utils/guarded_start.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>

#include <algorithm>

SummaryScreenState::SummaryScreenState(QObject *parent) : QObject(parent)
{
}

SummaryScreenDeps SummaryScreenState::resolveDeps(ServiceLocator &services)
{
    return {.quizProvider = services.get<QuizProvider>().get(),
            .statsProvider = services.get<StatsProvider>().get(),
            .feedback = services.get<FeedbackService>().get(),
            .shareCards = services.get<ShareCardService>().get(),
            .engagement = services.get<EngagementGate>().get(),
            .analytics = services.find<AnalyticsLink>().get()};
}

void SummaryScreenState::takeDeps()
{
    connect(deps().statsProvider, &StatsProvider::totalsChanged, this, &SummaryScreenState::titleChanged);
    emit titleChanged();
}

void SummaryScreenState::setRound(const FinishedRound &round)
{
    if (m_round == round)
        return;
    m_round = round;
    emit scoreChanged();
}

AnalyticsServicePtr SummaryScreenState::analytics() const
{
    return deps().analytics ? deps().analytics->service() : nullptr;
}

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

int SummaryScreenState::percent() const
{
    return ShareCards::percentOf(score(), total());
}

QString SummaryScreenState::title() const
{
    return StatsService::getTitleInfo(deps().statsProvider->lifetimeStats().totalCorrect).title;
}

QString SummaryScreenState::titleArt() const
{
    return AwardArt::titleArt(title());
}

int SummaryScreenState::_streak() const
{
    return int(deps().statsProvider->streakData().currentStreak);
}

void SummaryScreenState::start()
{
    if (m_started)
        return;
    m_started = true;
    _takeNews();
    emit newsChanged();
}

void SummaryScreenState::_takeNews()
{
    // The cue and the peak follow the round's news as the page opens...
    const std::optional<QString> previous = m_round.previousTitle;
    const QStringList milestones = m_round.milestones;
    const QStringList badges = m_round.badges;
    const bool perfectRound = perfect();
    static const QStringList peakStreaks{
        QStringLiteral("streak_7"), QStringLiteral("streak_30"), QStringLiteral("streak_100")};
    _isPositivePeak = previous.has_value()
        || std::any_of(milestones.begin(), milestones.end(), [](const QString &id) { return peakStreaks.contains(id); })
        || perfectRound;
    _celebrationCue = previous ? RankUp : perfectRound ? Perfect : !badges.isEmpty() ? BadgeUnlock : None;

    // ...and the same news is kept for every later layout of this page.
    m_rankUp = previous.has_value();
    m_previousTitle = previous.value_or(QString());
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
    const AnalyticsServicePtr analytics = this->analytics();
    if (!analytics)
        return;
    const qint64 totalCorrect = deps().statsProvider->lifetimeStats().totalCorrect;
    if (previous) {
        const QString current = title();
        startGuarded("title event", [analytics, current, totalCorrect]() -> QCoro::Task<> {
            QCoro::Task<> logging = analytics->logTitleUpgrade(current, totalCorrect);
            co_await std::move(logging);
        });
    }
    for (const QString &id : milestones) {
        if (id.startsWith(QStringLiteral("streak_"))) {
            bool ok = false;
            const int length = id.mid(7).toInt(&ok);
            const int streak = ok ? length : 0;
            startGuarded("streak milestone event", [analytics, streak]() -> QCoro::Task<> {
                QCoro::Task<> logging = analytics->logStreakMilestone(streak);
                co_await std::move(logging);
            });
        } else {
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
    if (m_celebrated)
        return;
    m_celebrated = true;
    QPointer<EngagementGate> gate(deps().engagement);
    QPointer<QObject> context(page);
    const QVariantMap signalMap{{QStringLiteral("is_positive_peak"), _isPositivePeak}};
    startGuarded("engagement ask after a quiz", [gate, context, signalMap]() -> QCoro::Task<> {
        if (!gate)
            co_return;
        QCoro::Task<std::optional<EngagementAskType>> firing = gate->fireOne(context, signalMap);
        co_await std::move(firing);
    });
    FeedbackService *feedback = deps().feedback;
    switch (_celebrationCue) {
    case RankUp: feedback->rankUp(); break;
    case Perfect: feedback->perfect(); break;
    case BadgeUnlock: feedback->badgeUnlock(); break;
    case None: break;
    }
}

void SummaryScreenState::goHome()
{
    deps().quizProvider->reset();
    emit closeRequested();
}

QString SummaryScreenState::scoreText() const
{
    return ShareCardService::buildScoreTextShare(score(), _streak(), title(), total(), m_round.marks);
}

void SummaryScreenState::copyScoreText()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(scoreText());
    emit snackRequested(QStringLiteral("Copied to clipboard"), 1000);
}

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
    QPointer<ShareCardService> shares(deps().shareCards);
    if (m_sharing || !shares)
        co_return;
    QPointer<SummaryScreenState> self(this);
    const int s = score();
    const int t = total();
    m_sharing = true;
    emit sharingChanged();
    try {
        QCoro::Task<> sharing = shares->shareScoreCard(s, _streak(), title(), t);
        co_await std::move(sharing);
        if (const AnalyticsServicePtr analytics = self ? self->analytics() : nullptr) {
            QCoro::Task<> logging = analytics->logShareScore(s, t);
            co_await std::move(logging);
        }
    } catch (...) {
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
