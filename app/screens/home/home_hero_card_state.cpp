/*
 * Fetches the count of new questions for the hero card and turns it into a short text, which
 * start() sets going and recentChanged announces.
 */
#include "screens/home/home_hero_card_state.h"

#include "utils/guarded_start.h"

HomeHeroCardState::HomeHeroCardState(QObject *parent) : QObject(parent)
{
}

HomeHeroCardDeps HomeHeroCardState::resolveDeps(ServiceLocator &services)
{
    return {
        .play = requireService(services.get<PlayDataLink>(), "PlayDataLink")->data(),
        .firstFrame = services.get<FirstFrameGate>().get(),
    };
}

QString HomeHeroCardState::recentTextFor(const std::optional<RecentContentInfo> &info)
{
    if (!info || info->count <= 0)
        return {};
    return QStringLiteral("%1 new this week").arg(info->count);
}

void HomeHeroCardState::start()
{
    // Play data made without this call (a test's) has nothing to ask.
    if (m_asked || !deps().play.recentContentInfo)
        return;
    // Set before the task starts, so a second call while the answer is still on its way does not
    // ask again. It is not cleared afterwards, even if asking fails.
    m_asked = true;
    QPointer<HomeHeroCardState> self(this);
    startGuarded("hero recent content", [self]() -> QCoro::Task<> {
        if (self) {
            QCoro::Task<> awaited = self->_askRecentContent();
            co_await std::move(awaited);
        }
    });
}

QCoro::Task<> HomeHeroCardState::_askRecentContent()
{
    QPointer<HomeHeroCardState> self(this);
    QCoro::Task<std::optional<RecentContentInfo>> asked = deps().play.recentContentInfo();
    const std::optional<RecentContentInfo> info = co_await std::move(asked);
    // The card can be destroyed during the wait, so no member may be touched before this check.
    if (!self)
        co_return;
    // Set for an empty answer too, which tells "nothing new" apart from "not answered yet".
    m_recentFinished = true;
    m_recentText = recentTextFor(info);
    emit recentChanged();
}
