/*
 * Mirrors a room coordinator into the values the page's views read. takeDeps makes the coordinator
 * once both services are there, and from then on its changed signal drives _refresh, which builds
 * a whole RoomView, compares it with the held parts and signals those that differ. The room
 * actions change nothing here themselves: they launch a coordinator operation, or do nothing when
 * there is no coordinator. dispose cuts the connection before it tears the coordinator down.
 */
#include "room_quiz_screen_state.h"

#include "services/content/question_service.h"
#include "services/rooms/room_quiz_coordinator.h"
#include "utils/guarded_start.h"
#include "widgets/snack_bar_queue.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

constexpr int kCodeLength = 6;

// Folds a to z to upper case for the test only; the caller keeps the character as typed. So 'k' is
// tested as 'K' and passes, while 'o' becomes 'O' and fails. Letters and digits outside ASCII fail
// as well.
bool inCodeAlphabet(QChar c)
{
    const char16_t u = c.unicode();
    const char16_t upper = (u >= u'a' && u <= u'z') ? char16_t(u - 32) : u;
    if (upper >= u'2' && upper <= u'9')
        return u == upper;
    return upper >= u'A' && upper <= u'Z' && upper != u'I' && upper != u'O';
}

RoomQuizScreenState::Phase phaseOf(RoomQuizPhase phase)
{
    switch (phase) {
    case RoomQuizPhase::idle:
        return RoomQuizScreenState::Idle;
    case RoomQuizPhase::connecting:
        return RoomQuizScreenState::Connecting;
    case RoomQuizPhase::lobby:
        return RoomQuizScreenState::Lobby;
    case RoomQuizPhase::question:
        return RoomQuizScreenState::Question;
    case RoomQuizPhase::finished:
        return RoomQuizScreenState::Finished;
    case RoomQuizPhase::unavailable:
        return RoomQuizScreenState::Unavailable;
    }
    // Reached only by a value outside the listed phases, which then shows the entry view.
    return RoomQuizScreenState::Idle;
}

// Starts a coordinator operation without waiting for it.
void launch(const char *what, RoomQuizCoordinator *coordinator,
            std::function<QCoro::Task<>(RoomQuizCoordinator &)> operation)
{
    if (!coordinator)
        return;
    // The closure holds a QPointer because the page may destroy the coordinator before the body
    // runs.
    startGuarded(what, [target = QPointer<RoomQuizCoordinator>(coordinator),
                        operation = std::move(operation)]() -> QCoro::Task<> {
        if (target)
            co_await operation(*target);
    });
}

} // namespace

RoomQuizScreenState::RoomQuizScreenState(QObject *parent) : QObject(parent) {}

// Defined here, where RoomQuizCoordinator is a complete type, as the unique_ptr member needs; the
// header only forward-declares it.
RoomQuizScreenState::~RoomQuizScreenState()
{
    dispose();
}

RoomQuizScreenDeps RoomQuizScreenState::resolveDeps(ServiceLocator &services)
{
    return {.questions = services.find<QuestionService>(), .transport = services.find<QuizRoomTransport>()};
}

void RoomQuizScreenState::takeDeps()
{
    if (!deps().questions || !deps().transport)
        return;
    m_coordinator = std::make_unique<RoomQuizCoordinator>(deps().questions, deps().transport);
    connect(m_coordinator.get(), &RoomQuizCoordinator::changed, this, &RoomQuizScreenState::_refresh);
    // No notification has arrived yet, so the coordinator's initial state is read once by hand.
    _refresh();
}

void RoomQuizScreenState::dispose()
{
    if (!m_coordinator)
        return;
    // Must come first: a changed signal sent while disposing would otherwise run _refresh on a
    // page that may be in its destructor.
    m_coordinator->disconnect(this);
    // Leaves any room without waiting.
    m_coordinator->dispose();
    // Leaves the pointer null, so a repeated dispose returns at its first test.
    m_coordinator.reset();
}

QString RoomQuizScreenState::viewKey() const
{
    switch (m_phase) {
    case Idle:
        return QStringLiteral("room-entry");
    case Connecting:
        return QStringLiteral("room-connecting");
    case Lobby:
        return QStringLiteral("room-lobby");
    case Question:
        // The zero-based index gives each question a key of its own: index 2, the third question,
        // yields "room-question-2".
        return QStringLiteral("room-question-%1").arg(m_questionIndex);
    case Finished:
        return QStringLiteral("room-finished");
    case Unavailable:
        return QStringLiteral("room-unavailable");
    }
    return {};
}

QString RoomQuizScreenState::filterCode(const QString &text)
{
    QString kept;
    for (QChar c : text) {
        // Counts kept characters, not typed ones, so dropped ones use up no room: "AB-10CDEFGH"
        // becomes "ABCDEF".
        if (kept.size() == kCodeLength)
            break;
        if (inCodeAlphabet(c))
            kept.append(c);
    }
    return kept;
}

void RoomQuizScreenState::setCodeText(const QString &text)
{
    const QString kept = filterCode(text);
    // Typing a rejected character leaves the filtered text as it was, so no signal is sent.
    if (kept == m_codeText)
        return;
    m_codeText = kept;
    emit codeTextChanged();
}

void RoomQuizScreenState::_refresh()
{
    const RoomQuizCoordinator *c = m_coordinator.get();
    if (!c)
        return;

    const Phase phase = phaseOf(c->phase());
    const int questionIndex = c->questionIndex();
    const bool host = c->isHost();
    // viewKey and isHost notify through phaseChanged too, so a new host flag counts as a move, and
    // so does a new index during a question. In other phases the key ignores the index.
    const bool phaseMoved = phase != m_phase || host != m_isHost || (phase == Question && questionIndex != m_questionIndex);
    m_phase = phase;
    m_isHost = host;
    m_questionIndex = questionIndex;

    RoomView view = RoomView::of(*c);

    // Rows first, so a view that appears with the new phase finds them.
    m_options.setItems(view.options);
    // All four comparisons come before the moves that overwrite the old values. The signals wait
    // until every part is stored, so a handler that reads another part gets values from the same
    // refresh.
    const bool lobbyMoved = view.lobby != m_lobby;
    const bool questionMoved = view.question != m_question;
    const bool answerMoved = view.answer != m_answer;
    const bool outcomeMoved = view.outcome != m_outcome;
    m_lobby = std::move(view.lobby);
    m_question = std::move(view.question);
    m_answer = std::move(view.answer);
    m_outcome = std::move(view.outcome);
    if (lobbyMoved)
        emit lobbyChanged();
    if (questionMoved)
        emit questionChanged();
    if (answerMoved)
        emit answerChanged();
    if (outcomeMoved)
        emit outcomeChanged();
    if (phaseMoved)
        emit phaseChanged();
}

void RoomQuizScreenState::host()
{
    launch("hosting a room", m_coordinator.get(), [](RoomQuizCoordinator &c) { return c.host(); });
}

void RoomQuizScreenState::join()
{
    // The code is copied at the press, so later edits in the field do not affect this join.
    launch("joining a room", m_coordinator.get(), [code = m_codeText](RoomQuizCoordinator &c) { return c.join(code); });
}

void RoomQuizScreenState::start()
{
    launch("starting the room", m_coordinator.get(), [](RoomQuizCoordinator &c) { return c.start(); });
}

void RoomQuizScreenState::answer(int optionIndex)
{
    launch("answering in the room", m_coordinator.get(),
           [optionIndex](RoomQuizCoordinator &c) { return c.answer(optionIndex); });
}

void RoomQuizScreenState::next()
{
    launch("advancing the room", m_coordinator.get(), [](RoomQuizCoordinator &c) { return c.next(); });
}

void RoomQuizScreenState::leave()
{
    launch("leaving the room", m_coordinator.get(), [](RoomQuizCoordinator &c) { return c.leave(); });
}

void RoomQuizScreenState::copyCode()
{
    // The code is empty while the coordinator has no room descriptor; then nothing is copied and
    // no message appears.
    if (m_lobby.roomCode.isEmpty())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_lobby.roomCode);
    if (m_snackBars)
        m_snackBars->show(QStringLiteral("Room code copied."), {}, 4000);
}
