/*
 * Runs a quiz of five shared questions over a room transport. The host picks them from its
 * question bank by the room's seed and sends their ids; a guest finds the same ids in its own
 * bank. Only the host moves the quiz on, through snapshots and progress messages, while each
 * player's answer is judged locally and then announced. Transport events enter through one
 * handler, and messages are worked off one at a time. A host must reach the lobby before start,
 * and answer and next work only in the question phase.
 */
#include "services/rooms/room_quiz_coordinator.h"

#include "models/quiz/answer_judge.h"
#include "services/content/question_service.h"
#include "utils/guarded_start.h"
#include "utils/log.h"
#include "utils/service_locator.h"

#include <QCryptographicHash>
#include <QPointer>

#include <algorithm>

namespace {

// The pick, the snapshot's id list and the allowed index range (0 to 4) all rest on this number,
// so host and guests must agree on it.
constexpr int kRoomQuestions = 5;

const QString kHostFailed = QStringLiteral("The room could not be hosted. The room relay may be offline.");
const QString kJoinFailed = QStringLiteral("That room is expired, full, or temporarily unavailable.");
const QString kRelayUnavailable = QStringLiteral("The room relay is unavailable. Leave and try again.");
const QString kInvalidSnapshot = QStringLiteral("The host sent an invalid room snapshot.");

// Both bounds are included. A missing value and one out of range both give nullopt, so callers
// have a single failure to handle.
std::optional<qint64> integerIn(const OrderedJson &payload, const char *key, qint64 low, qint64 high)
{
    const auto value = json_util::optInteger(payload, key);
    if (!value || *value < low || *value > high)
        return std::nullopt;
    return value;
}

} // namespace

RoomQuizCoordinator::RoomQuizCoordinator(std::shared_ptr<QuestionService> questions,
                                         std::shared_ptr<QuizRoomTransport> transport, int roomSize, QObject *parent)
    : QObject(parent), m_questionService(requireService(std::move(questions), "QuestionService")),
      m_transport(requireService(std::move(transport), "QuizRoomTransport")), m_roomSize(roomSize)
{
    // The chain must start completed, or the first room message would wait for a predecessor that
    // never existed.
    m_messageChain.setValue();
    _subscription =
        m_transport->subscribe(this, [this](const QuizRoomEvent &event) { _handleTransportEvent(event); });
}

RoomQuizCoordinator::~RoomQuizCoordinator()
{
    // Cut here, before the members are destroyed; QObject's own clean-up would drop the connection
    // only after they are gone.
    QObject::disconnect(_subscription);
}

QuestionPtr RoomQuizCoordinator::currentQuestion() const
{
    // Null before any questions are loaded, which is also a guest's state in the lobby.
    if (m_questions.isEmpty() || m_questionIndex < 0 || m_questionIndex >= m_questions.size())
        return nullptr;
    return m_questions.at(m_questionIndex);
}

void RoomQuizCoordinator::_notify()
{
    // Work that was still waiting when dispose ran can get here later, and must not signal
    // listeners any more.
    if (!_disposed)
        emit changed();
}

void RoomQuizCoordinator::_fail(const QString &text)
{
    m_phase = RoomQuizPhase::unavailable;
    m_message = text;
    _notify();
}

// Clears what the last room left behind. The recorded answers must go too: their keys hold only an
// index and a question id, so an old answer could otherwise reappear in a new room.
void RoomQuizCoordinator::_beginConnection()
{
    m_phase = RoomQuizPhase::connecting;
    m_descriptor.reset();
    m_questions.clear();
    m_isHost = false;
    m_memberCount = 0;
    m_questionIndex = 0;
    m_answer.reset();
    m_score = 0;
    m_answersSeen = 0;
    m_message.reset();
    m_answers.clear();
    _notify();
}

QString RoomQuizCoordinator::_answerKey() const
{
    const QuestionPtr question = currentQuestion();
    // The third question with id 41 gives "2/41". Using both parts keeps an answer from being
    // applied when a snapshot puts another question at the same index.
    return QStringLiteral("%1/%2").arg(m_questionIndex).arg(question ? question->id : 0);
}

std::optional<QuestionOutcome> RoomQuizCoordinator::_recordedAnswer() const
{
    const auto found = m_answers.constFind(_answerKey());
    if (found == m_answers.constEnd())
        return std::nullopt;
    return *found;
}

// ------------------------------------------------------------ question pick

QString RoomQuizCoordinator::seededKey(const QString &seed, qint64 questionId)
{
    // The line feed keeps seed and id apart: without it, seed "a1" with id 2 and seed "a" with id
    // 12 would hash the same bytes.
    const QByteArray input = seed.toUtf8() + '\n' + QByteArray::number(questionId);
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex());
}

// Sorts the questions that fit by a hash of seed and id, then takes five from the front, skipping
// repeated facts. The order depends on the seed and ids rather than on how the bank is sorted, so
// the same bank and seed give the same pick.
QList<QuestionPtr> RoomQuizCoordinator::seededPick(const QList<QuestionPtr> &bank, const QuizRoomDescriptor &room)
{
    QList<std::pair<QString, QuestionPtr>> candidates;
    for (const QuestionPtr &question : bank) {
        if (question->type != QuestionType::mcq && question->type != QuestionType::binary)
            continue;
        if (room.categoryId && question->category != *room.categoryId)
            continue;
        candidates.append({seededKey(room.questionSeed, question->id), question});
    }
    // Questions with equal keys, such as two with the same id, keep their bank order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QuestionPtr> taken;
    for (const auto &[key, question] : candidates) {
        // The earlier question wins. If B shares a fact with A and the sorted order is A, B, C,
        // then A and C are taken and B is passed over.
        const bool repeats = std::any_of(taken.begin(), taken.end(),
                                         [&](const QuestionPtr &chosen) { return question->sharesFactWith(*chosen); });
        if (repeats)
            continue;
        taken.append(question);
        if (taken.size() == kRoomQuestions)
            return taken;
    }
    // A shorter quiz is never returned. host shows this text to the user as it stands.
    throw RoomQuizStateError(
        QStringLiteral("The local question bundle does not contain five independent facts for this room."));
}

QCoro::Task<QList<QuestionPtr>> RoomQuizCoordinator::_selectSeededQuestions(QuizRoomDescriptor room)
{
    // The local copy keeps the service alive during the load. After it only locals and a static
    // method are used, so the coordinator may be gone by then.
    auto service = m_questionService;
    const QList<QuestionPtr> bank = co_await service->loadQuestions();
    co_return seededPick(bank, room);
}

// ------------------------------------------------------------ host and join

QCoro::Task<> RoomQuizCoordinator::host(std::optional<QString> categoryId)
{
    QPointer<RoomQuizCoordinator> self(this);
    // Runs before the first wait, so listeners see the connecting phase at once.
    _beginConnection();
    QuizRoomCreateOptions options =
        categoryId ? QuizRoomCreateOptions::category(*categoryId) : QuizRoomCreateOptions::mixed();
    // The configured room size replaces the default of 4 that both factories set.
    options.maxPlayers = m_roomSize;
    QString failure;
    try {
        auto transport = m_transport;
        const QuizRoomDescriptor room = co_await transport->create(options);
        // The coordinator may have been destroyed during any wait, so each one is followed by this
        // check before a member is touched.
        if (!self)
            co_return;
        m_descriptor = room;
        m_isHost = true;
        // The host counts itself; later members events replace the number.
        m_memberCount = 1;
        // The seed comes with the created room, so the questions can be picked only now. If the
        // pick fails the room already exists and has to be left again.
        const QList<QuestionPtr> picked = co_await _selectSeededQuestions(room);
        if (!self)
            co_return;
        // The lobby phase comes after the questions are in place, because start requires all five.
        m_questions = picked;
        m_phase = RoomQuizPhase::lobby;
        _notify();
        co_return;
    } catch (const RoomQuizStateError &error) {
        failure = error.userMessage();
    } catch (...) {
        failure = kHostFailed;
    }
    if (!self)
        co_return;
    auto transport = m_transport;
    // Done after the handlers because C++ does not allow co_await inside a catch block; that is
    // why the text is carried in a variable.
    co_await transport->leave();
    if (self)
        _fail(failure);
}

QCoro::Task<> RoomQuizCoordinator::join(QString code)
{
    QPointer<RoomQuizCoordinator> self(this);
    _beginConnection();
    try {
        auto transport = m_transport;
        const QuizRoomMembership membership = co_await transport->join(code);
        if (!self)
            co_return;
        m_descriptor = membership.descriptor;
        m_isHost = false;
        m_memberCount = membership.memberCount;
        // A guest enters the lobby without questions; they come with the host's first snapshot.
        m_phase = RoomQuizPhase::lobby;
        _notify();
    } catch (const QuizRoomTransportException &error) {
        // The transport's exceptions carry text meant for the user, so it is shown unchanged;
        // anything else gets the general text.
        if (self)
            _fail(error.message());
    } catch (...) {
        if (self)
            _fail(kJoinFailed);
    }
}

// ------------------------------------------------------------ play

QCoro::Task<> RoomQuizCoordinator::start()
{
    // Needs the host, the lobby, a second member and the full set of questions. The phase changes
    // before the first wait, so a second call finds the lobby gone and does nothing.
    if (!m_isHost || m_phase != RoomQuizPhase::lobby || m_memberCount < 2 || m_questions.size() != kRoomQuestions)
        co_return;
    m_phase = RoomQuizPhase::question;
    m_questionIndex = 0;
    m_answer = _recordedAnswer();
    m_answersSeen = 0;
    _notify();
    co_await _sendSnapshot();
}

QCoro::Task<> RoomQuizCoordinator::answer(int optionIndex)
{
    const QuestionPtr question = currentQuestion();
    if (m_phase != RoomQuizPhase::question || !question || m_answer || optionIndex < 0 ||
        optionIndex >= question->options.size())
        co_return;
    const QString key = _answerKey();
    // Also covers a question that was answered before but is not the one restored in m_answer, so
    // no question can score twice.
    if (m_answers.contains(key))
        co_return;
    QPointer<RoomQuizCoordinator> self(this);
    const QuestionOutcome judged = AnswerJudge::judge(*question, GivenAnswer::choice(optionIndex));
    // Recorded and scored before the send suspends. A second tap during the wait is turned away,
    // and a failed send changes only the notice, not the answer or the score.
    m_answers.insert(key, judged);
    m_answer = judged;
    if (judged.correct())
        ++m_score;
    _notify();
    // Choosing the second option of the third question correctly sends
    // {"question_index":2,"answer_index":1,"correct":true}.
    OrderedJson payload = OrderedJson::object();
    payload["question_index"] = m_questionIndex;
    payload["answer_index"] = optionIndex;
    payload["correct"] = judged.correct();
    try {
        auto transport = m_transport;
        co_await transport->send(QStringLiteral("quiz_answer"), std::move(payload));
    } catch (...) {
        if (!self)
            co_return;
        m_message = QStringLiteral("Your answer is shown locally; the room relay is catching up.");
        _notify();
    }
}

QCoro::Task<> RoomQuizCoordinator::next()
{
    // The host has to answer the current question before it can move the room on.
    if (!m_isHost || m_phase != RoomQuizPhase::question || !m_answer)
        co_return;
    QPointer<RoomQuizCoordinator> self(this);
    // With five questions, index 3 moves to 4; at index 4 the test is 5 < 5, so the quiz finishes
    // instead.
    if (m_questionIndex + 1 < m_questions.size()) {
        ++m_questionIndex;
        m_answer = _recordedAnswer();
        m_answersSeen = 0;
        _notify();
        OrderedJson payload = OrderedJson::object();
        // The index is enough here, because guests hold the question list from the snapshot.
        payload["question_index"] = m_questionIndex;
        try {
            auto transport = m_transport;
            co_await transport->send(QStringLiteral("quiz_progress"), std::move(payload));
        } catch (...) {
            if (!self)
                co_return;
            // The host stays on the new question even if the message was lost.
            m_message = QStringLiteral("The next question could not reach every player.");
            _notify();
        }
        co_return;
    }
    m_phase = RoomQuizPhase::finished;
    _notify();
    // The end travels as a snapshot because a progress message has no status field.
    co_await _sendSnapshot();
}

QCoro::Task<> RoomQuizCoordinator::_sendSnapshot()
{
    if (!m_isHost || m_questions.size() != kRoomQuestions)
        co_return;
    QPointer<RoomQuizCoordinator> self(this);
    // The order of the ids matters: question_index counts into this list on every device.
    OrderedJson ids = OrderedJson::array();
    for (const QuestionPtr &question : std::as_const(m_questions))
        ids.push_back(question->id);
    OrderedJson payload = OrderedJson::object();
    payload["question_ids"] = std::move(ids);
    payload["question_index"] = m_questionIndex;
    payload["status"] = m_phase == RoomQuizPhase::finished ? "finished" : "active";
    try {
        auto transport = m_transport;
        co_await transport->send(QStringLiteral("quiz_snapshot"), std::move(payload));
    } catch (...) {
        if (!self)
            co_return;
        m_message = QStringLiteral("The room snapshot could not reach every player.");
        _notify();
    }
}

QCoro::Task<> RoomQuizCoordinator::leave()
{
    QPointer<RoomQuizCoordinator> self(this);
    auto transport = m_transport;
    // The phase turns idle only after the transport has left. The questions and score stay
    // readable until the next host or join clears them.
    co_await transport->leave();
    if (!self)
        co_return;
    m_phase = RoomQuizPhase::idle;
    _notify();
}

void RoomQuizCoordinator::dispose()
{
    // Makes a second call harmless, so the transport is asked to leave just once from here.
    if (_disposed)
        return;
    _disposed = true;
    QObject::disconnect(_subscription);
    // The leave runs on after this method returns, so it holds the transport itself and nothing of
    // the coordinator.
    auto transport = m_transport;
    startGuarded("leaving the room", [transport]() -> QCoro::Task<> { co_await transport->leave(); });
}

// ------------------------------------------------------------ transport events

void RoomQuizCoordinator::_handleTransportEvent(const QuizRoomEvent &event)
{
    if (_disposed)
        return;
    if (const auto *members = event.as<QuizRoomMembersEvent>()) {
        // The transport's count replaces the local one outright and is not added to it.
        m_memberCount = members->memberCount;
        _notify();
        // A member who arrives late catches up.
        if (m_isHost && members->joined > 0 && !m_questions.isEmpty() &&
            (m_phase == RoomQuizPhase::question || m_phase == RoomQuizPhase::finished)) {
            QPointer<RoomQuizCoordinator> self(this);
            startGuarded("room snapshot for a late member", [self]() -> QCoro::Task<> {
                if (self)
                    co_await self->_sendSnapshot();
            });
        }
    } else if (const auto *message = event.as<QuizRoomMessageEvent>()) {
        QPointer<RoomQuizCoordinator> self(this);
        // The event is only a reference for the length of this call, while the handler may wait
        // for earlier messages, so it needs its own copy.
        const QuizRoomMessageEvent copy = *message;
        startGuarded("room message", [self, copy]() -> QCoro::Task<> {
            if (self)
                co_await self->_handleMessage(copy);
        });
    } else if (const auto *error = event.as<QuizRoomErrorEvent>()) {
        // A recoverable error sets a notice and leaves the phase alone, so play goes on; the other
        // kind ends the room.
        if (error->recoverable) {
            m_message = error->message;
            _notify();
        } else {
            _fail(error->message);
        }
    } else if (const auto *state = event.as<QuizRoomStateEvent>()) {
        // Other states, reconnecting among them, change nothing here.
        if (state->state == QuizRoomTransportState::unavailable)
            _fail(kRelayUnavailable);
    }
}

QCoro::Task<> RoomQuizCoordinator::_handleMessage(QuizRoomMessageEvent message)
{
    // Messages queue up because a snapshot waits for the question bank. Without the queue, a
    // progress message arriving meanwhile would be ignored for want of questions, or be
    // overwritten when the older snapshot finished.
    const Completion<void> previous = m_messageChain;
    Completion<void> mine;
    m_messageChain = mine;
    QPointer<RoomQuizCoordinator> self(this);
    co_await previous.wait();
    if (self && !_disposed) {
        try {
            if (message.channel == QLatin1String("quiz_snapshot")) {
                // The host ignores snapshots and progress: its own state is what the room follows.
                if (!m_isHost)
                    co_await _applySnapshot(std::move(message.payload));
            } else if (message.channel == QLatin1String("quiz_progress")) {
                if (!m_isHost)
                    _applyProgress(message.payload);
            } else if (message.channel == QLatin1String("quiz_answer")) {
                const auto index = json_util::optInteger(message.payload, "question_index");
                // An answer to another question, such as a late one for index 1 when the room is
                // at 2, is not counted.
                if (index && *index == m_questionIndex) {
                    ++m_answersSeen;
                    _notify();
                }
            }
        } catch (...) {
            qCDebug(lcRooms) << "a room message could not be handled";
        }
    }
    // Reached on every path, even after an exception or when the coordinator is gone; otherwise
    // the messages queued behind this one would wait forever.
    mine.setValue();
}

void RoomQuizCoordinator::_applyProgress(const OrderedJson &payload)
{
    // Without the list from a snapshot an index points at nothing, so progress is ignored until
    // one has been applied.
    if (m_questions.size() != kRoomQuestions)
        return;
    const auto index = integerIn(payload, "question_index", 0, kRoomQuestions - 1);
    // The quiz never moves backwards.
    if (!index || *index <= m_questionIndex)
        return;
    m_questionIndex = int(*index);
    m_answer = _recordedAnswer();
    m_answersSeen = 0;
    m_phase = RoomQuizPhase::question;
    _notify();
}

// Checks the message, loads the local bank, finds the host's questions in it, and only then
// changes the quiz. A failure before that point leaves the questions and index untouched and moves
// the phase to unavailable.
QCoro::Task<> RoomQuizCoordinator::_applySnapshot(OrderedJson payload)
{
    QPointer<RoomQuizCoordinator> self(this);
    const auto ids = payload.find("question_ids");
    const auto index = integerIn(payload, "question_index", 0, kRoomQuestions - 1);
    const auto status = json_util::optQString(payload, "status");
    // The order counts: the iterator may be read only once it is known not to be the end.
    bool valid = ids != payload.end() && ids->is_array() && ids->size() == kRoomQuestions && index && status &&
                 (*status == QLatin1String("active") || *status == QLatin1String("finished"));
    QList<qint64> wanted;
    if (valid) {
        for (const auto &id : *ids) {
            // The transport checks limits and names, not what the items mean, so an id could still
            // be a string or a fraction.
            if (!json_util::isInteger(id)) {
                valid = false;
                break;
            }
            wanted.append(id.get<qint64>());
        }
    }
    if (!valid) {
        _fail(kInvalidSnapshot);
        co_return;
    }
    QList<QuestionPtr> bank;
    try {
        auto service = m_questionService;
        bank = co_await service->loadQuestions();
    } catch (...) {
        // The bank stays empty, so the search below finds nothing and the room fails with the
        // missing bundle text.
        qCDebug(lcRooms) << "the question bank could not be read for a room snapshot";
    }
    if (!self || _disposed)
        co_return;
    QList<QuestionPtr> found;
    // Follows the host's order, not the bank's, so that the same index means the same question for
    // both.
    for (qint64 id : std::as_const(wanted)) {
        const auto it = std::find_if(bank.begin(), bank.end(), [id](const QuestionPtr &q) { return q->id == id; });
        if (it != bank.end())
            found.append(*it);
    }
    // One unknown id is enough to fail: dropping it would shift the later questions to other
    // indexes.
    if (found.size() < kRoomQuestions) {
        _fail(QStringLiteral("This app version does not contain the host’s question bundle."));
        co_return;
    }
    // Compares each pair once, ten pairs for five questions. seededPick keeps the same rule on the
    // host.
    for (qsizetype i = 1; i < found.size(); ++i) {
        for (qsizetype j = 0; j < i; ++j) {
            if (found[i]->sharesFactWith(*found[j])) {
                _fail(QStringLiteral("The host sent a question bundle that repeats the same fact."));
                co_return;
            }
        }
    }
    const RoomQuizPhase phase = *status == QLatin1String("finished") ? RoomQuizPhase::finished : RoomQuizPhase::question;
    // This form of std::equal also compares the lengths, so a first snapshot, met with an empty
    // list, counts as different.
    const bool sameQuestions =
        std::equal(found.begin(), found.end(), m_questions.begin(), m_questions.end(),
                   [](const QuestionPtr &a, const QuestionPtr &b) { return a->id == b->id; });
    // The same snapshot again (a member caught up) keeps the answers seen;
    // the room is in step, so a notice left from a drop goes.
    if (sameQuestions && m_questionIndex == *index && m_phase == phase) {
        if (m_message) {
            m_message.reset();
            _notify();
        }
        co_return;
    }
    m_questions = found;
    m_questionIndex = int(*index);
    // Must follow the two lines above, because the lookup key is built from the new index and the
    // question found there. An answer given before the snapshot is restored this way.
    m_answer = _recordedAnswer();
    m_answersSeen = 0;
    m_phase = phase;
    m_message.reset();
    _notify();
}
