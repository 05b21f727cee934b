/*
 * Holds the board on screen and redraws its cards after a load, vote, hide, fold or city change.
 * Calls from the view that may take time start coroutines through startOn() and return without
 * waiting; those change m_snapshot, the marks or the city, and _rebuild() then works the cards out
 * again and emits boardChanged. takeDeps() has to run before start(), since it makes the helpers
 * used from there on. Coroutines that use the state after a wait hold a QPointer to it, because
 * the tab can be destroyed meanwhile.
 */
#include "screens/community/events_tab_state.h"

#include "services/backend/nakama_service.h"
#include "utils/guarded_start.h"

namespace {

// Starts `step` on `state` and does not wait for it; a failure prints one
// debug line naming `what`.
template<typename... Args>
void startOn(EventsTabState *state, const char *what, QCoro::Task<> (EventsTabState::*step)(Args...), Args... args)
{
    // The arguments are copied into the lambda because the caller's references may end before the
    // step does. Steps take their parameters by value: a `const QString &` one would make `Args`
    // deduce two ways and not compile.
    QPointer<EventsTabState> self(state);
    startGuarded(what, [self, step, args...]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> running = (self.data()->*step)(args...);
        co_await std::move(running);
    });
}

} // namespace

EventsTabState::EventsTabState(QObject *parent) : QObject(parent)
{
    // A vote redraws the cards when it starts and again when its answer is in, through this
    // signal.
    connect(&m_votes, &CommunityPollVote::votingChanged, this, &EventsTabState::_rebuild);
    connect(&m_messages, &CommunityMessages::undoHide, this, &EventsTabState::undoHide);
}

EventsTabState::~EventsTabState() = default;

EventsTabDeps EventsTabState::resolveDeps(ServiceLocator &services)
{
    return {
        .community = services.find<CommunityLink>().get(),
        .feedback = services.get<FeedbackService>().get(),
        .tabs = services.get<TabControllerService>().get(),
        .forum = services.get<ForumLink>().get(),
        .clock = services.find<ClockLink>().get(),
    };
}

void EventsTabState::takeDeps()
{
    CommunityLink *community = deps().community;
    EventsService *events = _events();
    // The marks and the city are made before the loader, whose callback reads both.
    m_marks = std::make_unique<CommunityBoardMarks>(events);
    m_city = std::make_unique<CommunitySavedCity>(events);
    m_loader = std::make_unique<CommunityBoardLoader>(community, [this] {
        m_city->read();
        m_marks->read();
    });
    // `refreshing` reads the loader directly, so the loader's own signals are passed on as
    // boardChanged though no card changes.
    connect(m_loader.get(), &CommunityBoardLoader::idle, this, &EventsTabState::boardChanged);
    connect(m_loader.get(), &CommunityBoardLoader::busy, this, &EventsTabState::boardChanged);
    connect(m_loader.get(), &CommunityBoardLoader::userChanged, this, &EventsTabState::_userChanged);
    m_actions = std::make_unique<CommunityActions>(deps().tabs, community);
}

EventsService *EventsTabState::_events() const
{
    return deps().community ? deps().community->events() : nullptr;
}

void EventsTabState::start()
{
    if (m_started)
        return;
    m_started = true;
    m_loader->followUser();
    reload();
}

void EventsTabState::_userChanged()
{
    // The old user's board goes at once, so it is not on screen while the new one loads.
    m_snapshot.reset();
    m_loading = true;
    _rebuild();
    reload();
}

void EventsTabState::reload()
{
    startOn(this, "community board load", &EventsTabState::load);
}

bool EventsTabState::serverConfigured() const
{
    const CommunityLink *community = deps().community;
    return community && community->session() && community->session()->serverConfigured();
}

void EventsTabState::retry()
{
    startOn(this, "community board retry", &EventsTabState::retryLoad);
}

QCoro::Task<> EventsTabState::retryLoad()
{
    QPointer<EventsTabState> self(this);
    const std::shared_ptr<Clock> clock = deps().clock ? deps().clock->clock() : nullptr;
    // Counts overlapping retries: two of them take it through 1, 2, 1, 0, and only the first step
    // up and the last step down emit.
    if (++m_retrying == 1)
        emit retryingChanged();
    // Both run at once; the sign ends when both have.
    std::optional<QCoro::Task<>> shown;
    // With the 800 ms delay a 300 ms load shows the sign for 800 ms, a 2000 ms load for 2000 ms.
    if (clock)
        shown.emplace(clock->delay(kRetryShown, this));
    QCoro::Task<> loading = load();
    co_await std::move(loading);
    if (shown)
        co_await std::move(*shown);
    if (self && --m_retrying == 0)
        emit retryingChanged();
}

QCoro::Task<> EventsTabState::load()
{
    QPointer<EventsTabState> self(this);
    QCoro::Task<CommunityBoardLoader::Answer> loading = m_loader->load();
    CommunityBoardLoader::Answer answer = co_await std::move(loading);
    // An answer that is no longer current, as after _applyVote() calls invalidate(), must not
    // overwrite the newer board.
    if (!self || !answer.current)
        co_return;
    // A failed load leaves the board on screen as it was.
    if (answer.board) {
        m_snapshot = std::move(answer.board);
        m_degraded = m_snapshot->pollUnavailable;
    } else {
        m_degraded = true;
    }
    m_loading = false;
    _rebuild();
}

void EventsTabState::_rebuild()
{
    m_cards.show(m_snapshot ? &*m_snapshot : nullptr, m_marks->hidden(), m_marks->collapsed(), m_votes.voting());
    emit boardChanged();
}

QString EventsTabState::noticeLine() const
{
    // showsItems() comes first because it proves m_snapshot is set before it is read. A missing
    // poll outranks a failed refresh: with both true the poll line shows.
    if (!showsItems() || !(m_degraded || m_snapshot->pollUnavailable))
        return {};
    return m_snapshot->pollUnavailable ? QStringLiteral("The poll could not load. Other updates are available.")
                                       : QStringLiteral("Could not refresh. Showing the last update.");
}

community_cards::EmptyBoard EventsTabState::_empty() const
{
    if (!m_snapshot && !serverConfigured())
        return community_cards::serverlessBoard();
    return community_cards::emptyBoard(m_degraded, emptyAllHidden(), emptyUnsupported());
}

void EventsTabState::toggle(const QString &id)
{
    setCollapsed(id, !m_marks->collapsed().contains(id));
}

void EventsTabState::setCollapsed(const QString &id, bool collapsed)
{
    m_marks->setCollapsed(id, collapsed);
    _rebuild();
}

void EventsTabState::dismiss(const QString &id)
{
    startOn(this, "community hide", &EventsTabState::hide, id);
}

QCoro::Task<> EventsTabState::hide(QString id)
{
    deps().feedback->tap();
    const bool stored = m_marks->hide(id);
    _rebuild();
    // A failed store keeps the item hidden on screen, without the message.
    if (stored)
        m_messages.hidden(id);
    // Nothing is awaited; co_return makes this a coroutine, so startOn() can run it and a throw
    // ends as its debug line.
    co_return;
}

void EventsTabState::undoHide(const QString &id)
{
    m_marks->unhide(id);
    _rebuild();
}

void EventsTabState::restoreDismissed()
{
    startOn(this, "community restore", &EventsTabState::restoreAll);
}

QCoro::Task<> EventsTabState::restoreAll()
{
    if (m_marks->restoreAll())
        _rebuild();
    co_return;
}

void EventsTabState::vote(const QString &pollId, int option)
{
    startOn(this, "community vote", &EventsTabState::voteOn, pollId, option);
}

QCoro::Task<> EventsTabState::voteOn(QString pollId, int option)
{
    // No wait lies between this check and the insert in m_votes.vote(), so a double tap sends one
    // vote.
    if (m_votes.isVoting(pollId))
        co_return;
    QPointer<EventsTabState> self(this);
    deps().feedback->tap();
    QCoro::Task<std::optional<CommunityEvent>> voting = m_votes.vote(_events(), pollId, option);
    const std::optional<CommunityEvent> poll = co_await std::move(voting);
    if (!self)
        co_return;
    if (poll && m_snapshot)
        _applyVote(*poll);
    else
        m_messages.show(QStringLiteral("Couldn't confirm your vote. Pull down to refresh."));
}

void EventsTabState::_applyVote(const CommunityEvent &poll)
{
    // The vote's answer is newer than any board still on its way.
    m_loader->invalidate();
    for (CommunityEvent &event : m_snapshot->events) {
        // Only the payload is replaced; the event's other fields stay as the board gave them.
        if (event.kind == QLatin1String("poll") && event.eventId == poll.eventId)
            event.payload = poll.payload;
    }
    m_snapshot->pollUnavailable = false;
    m_degraded = false;
    // Unfolds the poll and, through setCollapsed(), does the redraw for the changes above.
    setCollapsed(poll.eventId, false);
}

void EventsTabState::saveCity(const QString &text)
{
    startOn(this, "community city", &EventsTabState::storeCity, text);
}

QCoro::Task<> EventsTabState::storeCity(QString text)
{
    if (!m_city->save(text))
        co_return;
    // Redraws with the new city at once; the board chosen by it comes with the load.
    _rebuild();
    QCoro::Task<> loading = load();
    co_await std::move(loading);
}

void EventsTabState::openAction(const QString &id)
{
    if (!m_snapshot)
        return;
    for (const CommunityEvent &event : m_snapshot->events) {
        if (event.eventId != id || event.kind == QLatin1String("poll") || event.kind == QLatin1String("local_partners"))
            continue;
        // The event is copied, as a reload can replace m_snapshot while the link is being
        // followed.
        startOn(this, "community link", &EventsTabState::_follow, event);
        return;
    }
}

QCoro::Task<> EventsTabState::_follow(CommunityEvent event)
{
    QPointer<EventsTabState> self(this);
    QCoro::Task<bool> following = m_actions->follow(std::move(event));
    const bool followed = co_await std::move(following);
    if (!followed && self)
        m_messages.show(QStringLiteral("The link could not open."));
}
