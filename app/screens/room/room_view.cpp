/*
 * Builds everything the room page shows from the coordinator's present state, keeping nothing
 * between calls. Each part is filled only when its condition holds and otherwise keeps its
 * defaults, so text from an earlier phase cannot linger. The lobby depends on the room descriptor
 * alone, the question, options and answer on the question phase, and the outcome on the finished
 * or unavailable phase.
 */
#include "room_view.h"

#include "models/quiz/answer_judge.h"
#include "services/rooms/room_quiz_coordinator.h"
#include "utils/unit_spacing.h"

namespace {

// Theme colour slots of the answer outlines.
constexpr int kNeutralSlot = 6;
constexpr int kPositiveSlot = 7;
constexpr int kNegativeSlot = 17;

RoomView::Lobby lobbyOf(const RoomQuizCoordinator &c)
{
    RoomView::Lobby lobby;
    const auto &room = c.descriptor();
    if (!room)
        return lobby;
    const bool host = c.isHost();
    const int members = c.memberCount();
    lobby.heading = host ? QStringLiteral("Room ready") : QStringLiteral("You’re in");
    lobby.roomCode = room->roomCode;
    lobby.memberLine = QStringLiteral("%1 of %2 in room").arg(members).arg(room->maxPlayers);
    // A host alone cannot start and waits for a friend; from two members on, the host can. A guest
    // never can, and the status line tests that first, so guests read the same text at any count.
    lobby.canStart = host && members >= 2;
    lobby.statusLine = !host           ? QStringLiteral("Waiting for the host to start…")
                       : members >= 2 ? QStringLiteral("Everyone ready? Start when you are.")
                                      : QStringLiteral("Waiting for a friend to join…");
    return lobby;
}

RoomAnswerOption optionOf(int i, const QString &text, std::optional<int> chosen, std::optional<qint64> right)
{
    RoomAnswerOption option;
    option.optionIndex = i;
    option.text = text;
    // Until a choice is made the row keeps its defaults, so nothing about the right answer reaches
    // the page early.
    if (!chosen)
        return option;
    option.open = false;
    option.outlineAlpha = 220;
    // The right row is tested before the chosen one. With right 2 and chosen 0, row 2 gets the
    // check, row 0 the cancel mark and the rest a neutral outline; with both at 2, row 2 carries
    // the combined description.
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
    return option;
}

} // namespace

RoomView RoomView::of(const RoomQuizCoordinator &c)
{
    RoomView view;
    view.lobby = lobbyOf(c);

    const RoomQuizPhase phase = c.phase();
    const QuestionPtr current = phase == RoomQuizPhase::question ? c.currentQuestion() : nullptr;
    if (current) {
        const int questionIndex = c.questionIndex();
        // The index is zero-based and the number shown starts at 1; the page also divides this
        // number by kQuestions for its progress.
        view.question.number = questionIndex + 1;
        view.question.text = keepNumbersWithUnits(current->question);
        const std::optional<QuestionOutcome> &given = c.answerOutcome();
        // Empty in two cases, no outcome yet or an outcome without a selected index; both leave
        // the question open.
        const std::optional<int> chosen = given ? given->selectedIndex() : std::nullopt;
        const std::optional<qint64> right = AnswerJudge::rightChoice(*current);
        for (int i = 0; i < current->options.size(); ++i)
            view.options.append(optionOf(i, current->options.at(i), chosen, right));
        if (chosen) {
            Answer &answer = view.answer;
            answer.answered = true;
            // A chosen index can only have come from given, so it holds a value here.
            answer.positive = given->correct();
            answer.verdict = answer.positive ? QStringLiteral("Correct!") : QStringLiteral("Good try.");
            answer.explanation = current->explanation();
            // The host gets a button label and a guest a waiting line, never both. The last
            // question has index kQuestions - 1, where the label changes.
            if (c.isHost()) {
                answer.advanceLabel = questionIndex == kQuestions - 1 ? QStringLiteral("Finish room")
                                                                      : QStringLiteral("Next question");
            } else {
                // Only a count of one drops the plural: "1 other answer seen", but "0 other
                // answers seen".
                const int others = c.answersSeen();
                answer.waitingLine = QStringLiteral("Waiting for the host · %1 other answer%2 seen")
                                         .arg(others)
                                         .arg(others == 1 ? QString() : QStringLiteral("s"));
            }
        }
        // A notice that leaves the room running shows only here.
        view.answer.notice = c.message().value_or(QString());
    }

    if (phase == RoomQuizPhase::finished)
        view.outcome.scoreLine =
            QStringLiteral("You got %1 of %2. Practice scores stay local.").arg(c.score()).arg(kQuestions);
    // In this phase the coordinator's message goes to the outcome instead of the notice, with a
    // fixed text when there is none.
    if (phase == RoomQuizPhase::unavailable)
        view.outcome.unavailableText = c.message().value_or(QStringLiteral("This room is unavailable."));
    return view;
}
