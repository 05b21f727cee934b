#pragma once

#include "models/quiz/question.h"
#include "models/quiz/question_outcome.h"
#include "services/rooms/quiz_room_transport.h"
#include "utils/completion.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>

#include <memory>
#include <optional>

class QuestionService;

enum class RoomQuizPhase { idle, connecting, lobby, question, finished, unavailable };

// A room that cannot go on for a reason of its own (not the transport's).
class RoomQuizStateError : public AppError {
public:
    using AppError::AppError;
};

// Runs one live room quiz for one room screen: hosts (and picks the five
// questions) or joins, keeps the lobby's count, walks every member through
// the same five questions with the host deciding when the next comes, judges
// this player's answers and counts the others'. No operation fails: every
// problem ends in `message`, and in `unavailable` when the room cannot go on.
class RoomQuizCoordinator : public QObject {
    Q_OBJECT
public:
    // Every room the app hosts holds 4 players; `roomSize` lets a larger
    // room be hosted for measuring and testing.
    RoomQuizCoordinator(std::shared_ptr<QuestionService> questions, std::shared_ptr<QuizRoomTransport> transport,
                        int roomSize = 4, QObject *parent = nullptr);
    ~RoomQuizCoordinator() override;

    RoomQuizPhase phase() const { return m_phase; }
    const std::optional<QuizRoomDescriptor> &descriptor() const { return m_descriptor; }
    bool isHost() const { return m_isHost; }
    int memberCount() const { return m_memberCount; }
    const QList<QuestionPtr> &questions() const { return m_questions; }
    int questionIndex() const { return m_questionIndex; }
    // This player's answer to the current question, as judged when given.
    const std::optional<QuestionOutcome> &answerOutcome() const { return m_answer; }
    std::optional<int> answerIndex() const { return m_answer ? m_answer->selectedIndex() : std::nullopt; }
    int score() const { return m_score; }
    int answersSeen() const { return m_answersSeen; }
    const std::optional<QString> &message() const { return m_message; }
    QuestionPtr currentQuestion() const;

    QCoro::Task<> host(std::optional<QString> categoryId = std::nullopt);
    QCoro::Task<> join(QString code);
    QCoro::Task<> start();
    QCoro::Task<> answer(int optionIndex);
    QCoro::Task<> next();
    QCoro::Task<> leave();
    void dispose();

    // The room's five questions from `bank`: mcq and binary ones (of the
    // room's category, if any), ordered by the seeded key, five independent
    // facts. Throws RoomQuizStateError when there are fewer than five.
    static QList<QuestionPtr> seededPick(const QList<QuestionPtr> &bank, const QuizRoomDescriptor &room);
    // The key questions are sorted by: SHA-256 hex of seed, line feed, id.
    static QString seededKey(const QString &seed, qint64 questionId);

signals:
    void changed();

private:
    void _notify();
    void _fail(const QString &text);
    void _beginConnection();
    QCoro::Task<QList<QuestionPtr>> _selectSeededQuestions(QuizRoomDescriptor room);
    QCoro::Task<> _sendSnapshot();
    void _handleTransportEvent(const QuizRoomEvent &event);
    QCoro::Task<> _handleMessage(QuizRoomMessageEvent message);
    void _applyProgress(const OrderedJson &payload);
    QCoro::Task<> _applySnapshot(OrderedJson payload);
    // This player's earlier answer to the current question of this room, if any.
    std::optional<QuestionOutcome> _recordedAnswer() const;
    QString _answerKey() const;

    std::shared_ptr<QuestionService> m_questionService;
    std::shared_ptr<QuizRoomTransport> m_transport;
    QMetaObject::Connection _subscription;
    int m_roomSize;

    RoomQuizPhase m_phase = RoomQuizPhase::idle;
    std::optional<QuizRoomDescriptor> m_descriptor;
    bool m_isHost = false;
    int m_memberCount = 0;
    QList<QuestionPtr> m_questions;
    int m_questionIndex = 0;
    std::optional<QuestionOutcome> m_answer;
    int m_score = 0;
    int m_answersSeen = 0;
    std::optional<QString> m_message;
    bool _disposed = false;

    // Scoring is keyed by question index and id, so a repeated snapshot never
    // lets a question be answered (and scored) twice.
    QHash<QString, QuestionOutcome> m_answers;
    // Received messages are handled one at a time, in arrival order, even
    // while a snapshot waits for the question bank.
    Completion<void> m_messageChain;
};
