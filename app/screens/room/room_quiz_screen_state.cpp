#include "room_quiz_screen_state.h"

#include "models/quiz/answer_judge.h"
#include "services/rooms/room_quiz_coordinator.h"
#include "utils/guarded_start.h"
#include "widgets/snack_bar_queue.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

constexpr int kQuestions = 5;
constexpr int kCodeLength = 6;

// Theme colour slots of the answer outlines.
constexpr int kNeutralSlot = 6;
constexpr int kPositiveSlot = 7;
constexpr int kNegativeSlot = 17;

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
    return RoomQuizScreenState::Idle;
}

// Starts a coordinator operation without waiting for it.
void launch(const char *what, RoomQuizCoordinator *coordinator,
            std::function<QCoro::Task<>(RoomQuizCoordinator &)> operation)
{
    if (!coordinator)
        return;
    startGuarded(what, [target = QPointer<RoomQuizCoordinator>(coordinator),
                        operation = std::move(operation)]() -> QCoro::Task<> {
        if (target)
            co_await operation(*target);
    });
}

} // namespace

RoomQuizScreenState::RoomQuizScreenState(QObject *parent) : QObject(parent) {}

RoomQuizScreenState::~RoomQuizScreenState()
{
    dispose();
}

void RoomQuizScreenState::setTransport(QuizRoomTransportLink *transport)
{
    // Set once: the page keeps the services it was made with.
    if (m_transport || !transport)
        return;
    m_transport = transport;
    emit servicesChanged();
    initState();
}

void RoomQuizScreenState::setQuestionService(QuestionServiceLink *questions)
{
    if (m_questionService || !questions)
        return;
    m_questionService = questions;
    emit servicesChanged();
    initState();
}

void RoomQuizScreenState::initState()
{
    if (m_coordinator || !m_transport || !m_questionService)
        return;
    m_coordinator = std::make_unique<RoomQuizCoordinator>(m_questionService->questions(), m_transport->transport());
    connect(m_coordinator.get(), &RoomQuizCoordinator::changed, this, &RoomQuizScreenState::_refresh);
    _refresh();
}

void RoomQuizScreenState::dispose()
{
    if (!m_coordinator)
        return;
    m_coordinator->disconnect(this);
    // Leaves any room without waiting.
    m_coordinator->dispose();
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
    const bool phaseMoved = phase != m_phase || host != m_isHost || (phase == Question && questionIndex != m_questionIndex);
    m_phase = phase;
    m_isHost = host;
    m_questionIndex = questionIndex;

    LobbyLines lobby;
    if (const auto &room = c->descriptor()) {
        const int members = c->memberCount();
        lobby.heading = host ? QStringLiteral("Room ready") : QStringLiteral("You’re in");
        lobby.roomCode = room->roomCode;
        lobby.memberLine = QStringLiteral("%1 of %2 in room").arg(members).arg(room->maxPlayers);
        lobby.canStart = host && members >= 2;
        lobby.statusLine = !host           ? QStringLiteral("Waiting for the host to start…")
                           : members >= 2 ? QStringLiteral("Everyone ready? Start when you are.")
                                          : QStringLiteral("Waiting for a friend to join…");
    }

    QuestionView question;
    Answer answer;
    QList<RoomAnswerOption> options;
    const QuestionPtr current = phase == Question ? c->currentQuestion() : nullptr;
    if (current) {
        question.number = questionIndex + 1;
        question.text = current->question;
        // This player's answer as the coordinator judged it, the verdict its
        // score counts.
        const std::optional<QuestionOutcome> &given = c->answerOutcome();
        const std::optional<int> chosen = given ? given->selectedIndex() : std::nullopt;
        const std::optional<qint64> right = AnswerJudge::rightChoice(*current);
        for (int i = 0; i < current->options.size(); ++i) {
            RoomAnswerOption option;
            option.optionIndex = i;
            option.text = current->options.at(i);
            if (chosen) {
                option.open = false;
                option.outlineAlpha = 220;
                if (right && i == *right) {
                    option.outlineSlot = kPositiveSlot;
                    option.mark = QStringLiteral("check_circle");
                    option.description =
                        i == *chosen ? QStringLiteral("Your answer. Correct answer.") : QStringLiteral("Correct answer.");
                } else if (i == *chosen) {
                    option.outlineSlot = kNegativeSlot;
                    option.mark = QStringLiteral("cancel");
                    option.description = QStringLiteral("Your answer.");
                } else {
                    option.outlineSlot = kNeutralSlot;
                }
            }
            options.append(option);
        }
        if (chosen) {
            const int others = c->answersSeen();
            answer.answered = true;
            answer.positive = given->correct();
            answer.verdict = answer.positive ? QStringLiteral("Correct!") : QStringLiteral("Good try.");
            answer.explanation = current->explanation();
            if (host) {
                answer.advanceLabel = questionIndex == kQuestions - 1 ? QStringLiteral("Finish room")
                                                                      : QStringLiteral("Next question");
            } else {
                answer.waitingLine = QStringLiteral("Waiting for the host · %1 other answer%2 seen")
                                         .arg(others)
                                         .arg(others == 1 ? QString() : QStringLiteral("s"));
            }
        }
        // A notice that leaves the room running shows only here.
        answer.notice = c->message().value_or(QString());
    }

    Outcome outcome;
    if (phase == Finished)
        outcome.scoreLine =
            QStringLiteral("You got %1 of %2. Practice scores stay local.").arg(c->score()).arg(kQuestions);
    if (phase == Unavailable)
        outcome.unavailableText = c->message().value_or(QStringLiteral("This room is unavailable."));

    // Rows first, so a view that appears with the new phase finds them.
    m_options.setItems(options);
    const bool lobbyMoved = lobby != m_lobby;
    const bool questionMoved = question != m_question;
    const bool answerMoved = answer != m_answer;
    const bool outcomeMoved = outcome != m_outcome;
    m_lobby = lobby;
    m_question = question;
    m_answer = answer;
    m_outcome = outcome;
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
    if (m_lobby.roomCode.isEmpty())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_lobby.roomCode);
    if (m_snackBars)
        m_snackBars->show(QStringLiteral("Room code copied."), {}, 4000);
}
