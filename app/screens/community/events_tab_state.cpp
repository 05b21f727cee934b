#include "screens/community/events_tab_state.h"

#include "screens/community/community_cards.h"
#include "services/backend/nakama_service.h"
#include "services/community/events_service.h"
#include "utils/guarded_start.h"
#include "utils/log.h"

#include <QVariantMap>

namespace {

const QString kHidden = QStringLiteral("Update hidden");
const QString kUndo = QStringLiteral("Undo");
// Until the person acts on it or another message replaces it.
constexpr int kPersistentMs = 24 * 60 * 60 * 1000;

} // namespace

EventsTabState::EventsTabState(QObject *parent) : QObject(parent), m_items(this) {}

EventsTabState::~EventsTabState() = default;

void EventsTabState::setCommunity(CommunityLink *community)
{
    if (m_community == community)
        return;
    m_community = community;
    emit servicesChanged();
}

void EventsTabState::setSnackBars(SnackBarQueue *queue)
{
    if (m_snackBars == queue)
        return;
    if (m_snackBars)
        disconnect(m_snackBars, nullptr, this, nullptr);
    m_snackBars = queue;
    if (m_snackBars) {
        connect(m_snackBars, &SnackBarQueue::actionTriggered, this,
                [this](const QString &message, const QString &action) {
                    if (message == kHidden && action == kUndo && !m_lastHidden.isEmpty())
                        undoHide(m_lastHidden);
                });
    }
    emit servicesChanged();
}

EventsService *EventsTabState::_events() const
{
    return m_community ? m_community->events() : nullptr;
}

void EventsTabState::start()
{
    if (m_started)
        return;
    m_started = true;
    m_session = m_community ? m_community->session() : nullptr;
    if (EventsService *events = _events())
        m_accountIdentity = events->accountIdentity();
    if (m_session)
        connect(m_session, &NakamaService::changed, this, &EventsTabState::_accountChanged);
    reload();
}

void EventsTabState::_accountChanged()
{
    EventsService *events = _events();
    if (!events)
        return;
    const std::optional<QString> identity = events->accountIdentity();
    if (identity == m_accountIdentity)
        return;
    m_accountIdentity = identity;
    ++m_requestCounter;
    m_snapshot.reset();
    m_loading = true;
    _rebuild();
    reload();
}

void EventsTabState::reload()
{
    QPointer<EventsTabState> self(this);
    startGuarded("community board load", [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> loading = self->load();
        co_await std::move(loading);
    });
}

QCoro::Task<> EventsTabState::load()
{
    QPointer<EventsTabState> self(this);
    QPointer<EventsService> events(_events());
    const qint64 ticket = ++m_requestCounter;
    ++m_running;
    // Counts this load out however it ends, while the state lives.
    struct Running {
        QPointer<EventsTabState> state;
        ~Running()
        {
            if (state && --state->m_running == 0)
                emit state->boardChanged();
        }
    } running{self};
    std::optional<EventsSnapshot> snapshot;
    bool failed = false;
    try {
        if (!events)
            throw AppError("No community board in this build.");
        if (!m_preferencesLoaded) {
            m_savedCity = events->savedCity();
            m_dismissed = events->dismissedEventIds();
            m_collapsed = events->collapsedEventIds();
            m_preferencesLoaded = true;
        }
        QCoro::Task<std::optional<EventsSnapshot>> loading = events->load();
        snapshot = co_await std::move(loading);
    } catch (const std::exception &error) {
        qCDebug(lcUi) << "Community board load failed:" << error.what();
        failed = true;
    }
    if (!self || self->m_requestCounter != ticket)
        co_return;
    // A failed load leaves the board on screen as it was.
    if (!failed && snapshot) {
        m_snapshot = std::move(snapshot);
        m_degraded = m_snapshot->pollUnavailable;
    } else {
        m_degraded = true;
    }
    m_loading = false;
    _rebuild();
}

void EventsTabState::_rebuild()
{
    QList<EventCardRow> rows;
    if (m_snapshot) {
        for (const CommunityEvent &event : community_cards::ordered(m_snapshot->events, m_dismissed)) {
            EventCardRow row;
            row.eventId = event.eventId;
            row.kind = event.kind;
            row.collapsed = m_collapsed.contains(event.eventId);
            row.dismissible = event.kind != QLatin1String("poll") && event.kind != QLatin1String("local_partners");
            row.summaryTitle = community_cards::summaryTitle(event);
            row.summaryDetail = community_cards::summaryDetail(event).value_or(QString());
            if (event.kind == QLatin1String("poll")) {
                row.voting = m_voting.contains(event.eventId);
                row.question = community_cards::pollQuestion(event);
                for (const auto &option : community_cards::pollOptions(event, row.voting))
                    row.options << QVariantMap{{QStringLiteral("label"), option.label},
                                               {QStringLiteral("selected"), option.selected},
                                               {QStringLiteral("percent"), option.percent.value_or(-1)},
                                               {QStringLiteral("tappable"), option.tappable}};
                row.countLine = community_cards::pollCountLine(event);
            } else if (event.kind == QLatin1String("local_partners")) {
                row.placesTitle = community_cards::partnersTitle(event);
                for (const auto &place : community_cards::partnerPlaces(event))
                    row.places << QVariantMap{{QStringLiteral("name"), place.name},
                                              {QStringLiteral("allVegan"), place.allVegan},
                                              {QStringLiteral("line"), place.line},
                                              {QStringLiteral("blurb"), place.blurb}};
                row.blank = row.places.isEmpty();
            } else {
                row.label = community_cards::announcementLabel(event.kind);
                row.iconName = event.kind == QLatin1String("challenge")   ? QStringLiteral("flag")
                               : event.kind == QLatin1String("milestone") ? QStringLiteral("emoji_events")
                                                                          : QStringLiteral("campaign");
                row.title = community_cards::payloadText(event, "title");
                row.body = community_cards::payloadText(event, "body");
                row.blank = row.title.isEmpty() && row.body.isEmpty();
                row.dateLine = community_cards::announcementDateLine(event);
                const auto action = event.payload.find("action");
                if (action != event.payload.end()) {
                    if (const auto parsed = CommunityAction::tryParse(*action)) {
                        row.actionLabel = parsed->label;
                        row.actionIcon = parsed->route ? QStringLiteral("arrow_forward") : QStringLiteral("open_in_new");
                    }
                }
            }
            rows << row;
        }
    }
    m_items.setItems(std::move(rows));
    emit boardChanged();
}

QString EventsTabState::noticeLine() const
{
    if (!showsItems() || !(m_degraded || m_snapshot->pollUnavailable))
        return {};
    return m_snapshot->pollUnavailable ? QStringLiteral("The poll could not load. Other updates are available.")
                                       : QStringLiteral("Could not refresh. Showing the last update.");
}

QString EventsTabState::emptyIcon() const
{
    return community_cards::emptyBoard(m_degraded, emptyAllHidden(), emptyUnsupported()).icon;
}

QString EventsTabState::emptyTitle() const
{
    return community_cards::emptyBoard(m_degraded, emptyAllHidden(), emptyUnsupported()).title;
}

QString EventsTabState::emptyText() const
{
    return community_cards::emptyBoard(m_degraded, emptyAllHidden(), emptyUnsupported()).text;
}

void EventsTabState::toggle(const QString &id)
{
    setCollapsed(id, !m_collapsed.contains(id));
}

void EventsTabState::setCollapsed(const QString &id, bool collapsed)
{
    if (collapsed)
        m_collapsed.insert(id);
    else
        m_collapsed.remove(id);
    _rebuild();
    if (EventsService *events = _events())
        runGuarded("community collapse", [&] { events->setCollapsed(id, collapsed); });
}

void EventsTabState::dismiss(const QString &id)
{
    QPointer<EventsTabState> self(this);
    startGuarded("community hide", [self, id]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> hiding = self->hide(id);
        co_await std::move(hiding);
    });
}

QCoro::Task<> EventsTabState::hide(QString id)
{
    if (m_feedback)
        m_feedback->tap();
    m_dismissed.insert(id);
    _rebuild();
    EventsService *events = _events();
    // A failed store keeps the item hidden on screen, without the message.
    if (!events || !runGuarded("community hide", [&] { events->setDismissed(id, true); }))
        co_return;
    m_lastHidden = id;
    _message(kHidden, kUndo, kPersistentMs);
}

void EventsTabState::undoHide(const QString &id)
{
    m_dismissed.remove(id);
    _rebuild();
    if (EventsService *events = _events())
        runGuarded("community unhide", [&] { events->setDismissed(id, false); });
}

void EventsTabState::restoreDismissed()
{
    QPointer<EventsTabState> self(this);
    startGuarded("community restore", [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> restoring = self->restoreAll();
        co_await std::move(restoring);
    });
}

QCoro::Task<> EventsTabState::restoreAll()
{
    EventsService *events = _events();
    if (!events)
        co_return;
    // A storage failure stops here and leaves the hidden set as it was.
    for (const QString &id : QSet<QString>(m_dismissed)) {
        if (!runGuarded("community restore", [&] { events->setDismissed(id, false); }))
            co_return;
    }
    m_dismissed.clear();
    _rebuild();
}

void EventsTabState::vote(const QString &pollId, int option)
{
    QPointer<EventsTabState> self(this);
    startGuarded("community vote", [self, pollId, option]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> voting = self->voteOn(pollId, option);
        co_await std::move(voting);
    });
}

QCoro::Task<> EventsTabState::voteOn(QString pollId, int option)
{
    if (m_voting.contains(pollId))
        co_return;
    QPointer<EventsTabState> self(this);
    m_voting.insert(pollId);
    _rebuild();
    if (m_feedback)
        m_feedback->tap();
    QPointer<EventsService> events(_events());
    std::optional<Json> answer;
    if (events) {
        QCoro::Task<std::optional<Json>> voting = events->vote(pollId, option);
        answer = co_await std::move(voting);
    }
    if (!self)
        co_return;
    bool accepted = false;
    try {
        std::optional<CommunityEvent> item;
        if (answer && answer->is_object()) {
            const auto id = answer->find("poll_id");
            if (id != answer->end() && id->is_string() && QString::fromStdString(id->get<std::string>()) == pollId)
                item = CommunityEvent::tryParse(
                    Json{{"kind", "poll"}, {"event_id", pollId.toStdString()}, {"payload", *answer}});
        }
        if (item) {
            const auto vote = item->payload.find("your_vote");
            accepted = vote != item->payload.end() && json_util::isInteger(*vote)
                       && vote->get<qint64>() == qint64(option) && m_snapshot.has_value();
        }
        if (accepted) {
            ++m_requestCounter;
            EventsSnapshot next = *m_snapshot;
            for (CommunityEvent &event : next.events) {
                if (event.kind == QLatin1String("poll") && event.eventId == pollId)
                    event.payload = item->payload;
            }
            next.pollUnavailable = false;
            m_snapshot = std::move(next);
            m_degraded = false;
            setCollapsed(pollId, false);
        }
    } catch (const std::exception &error) {
        qCDebug(lcUi) << "Community vote could not be applied:" << error.what();
        accepted = false;
    }
    if (!accepted)
        _message(QStringLiteral("Couldn't confirm your vote. Pull down to refresh."), {}, 4000);
    m_voting.remove(pollId);
    _rebuild();
}

void EventsTabState::askForCity()
{
    emit cityRequested(m_savedCity.value_or(QString()));
}

void EventsTabState::saveCity(const QString &text)
{
    QPointer<EventsTabState> self(this);
    startGuarded("community city", [self, text]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> storing = self->storeCity(text);
        co_await std::move(storing);
    });
}

QCoro::Task<> EventsTabState::storeCity(QString text)
{
    EventsService *events = _events();
    if (!events)
        co_return;
    const QString city = text.trimmed();
    events->saveCity(city);
    m_savedCity = city.isEmpty() ? std::nullopt : std::optional<QString>(city);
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
        const auto found = event.payload.find("action");
        if (found == event.payload.end())
            return;
        const auto action = CommunityAction::tryParse(*found);
        if (!action)
            return;
        if (action->route) {
            if (m_tabs)
                m_tabs->goTo(*action->route == QLatin1String("/daily") ? TabIndex::daily : TabIndex::home);
        } else if (action->url) {
            QPointer<EventsTabState> self(this);
            const QString address = action->url->toString();
            startGuarded("community link", [self, address]() -> QCoro::Task<> {
                if (!self)
                    co_return;
                QCoro::Task<> opening = self->_openLink(address);
                co_await std::move(opening);
            });
        }
        return;
    }
}

void EventsTabState::openDaily()
{
    if (m_tabs)
        m_tabs->goTo(TabIndex::daily);
}

QCoro::Task<> EventsTabState::_openLink(QString address)
{
    QPointer<EventsTabState> self(this);
    QPointer<CommunityLink> community(m_community);
    bool opened = false;
    if (community) {
        QCoro::Task<bool> opening = community->openLink(address);
        opened = co_await std::move(opening);
    }
    if (!opened && self)
        self->_message(QStringLiteral("The link could not open."), {}, 4000);
}

void EventsTabState::_message(const QString &text, const QString &action, int durationMs)
{
    if (!m_snackBars)
        return;
    // A persistent message gives way to the next one.
    if (m_snackBars->isShowing() && m_snackBars->message() == kHidden)
        m_snackBars->dismiss();
    m_snackBars->show(text, action, durationMs);
}
