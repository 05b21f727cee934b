#pragma once

#include "utils/app_error.h"
#include "utils/json_util.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

enum class QuizRoomTransportState { idle, connecting, active, reconnecting, unavailable, left, disposed };

enum class QuizRoomErrorCode {
    invalidState,
    invalidRoomCode,
    invalidDescriptor,
    protocolVersionMismatch,
    malformedPayload,
    oversizedPayload,
    relayUnavailable,
};

enum class QuizRoomMode { mixed, category };

// Written and read on the wire as "mixed" or "category".
QString quizRoomModeName(QuizRoomMode mode);
std::optional<QuizRoomMode> quizRoomModeFromName(const QString &name);

// A live-room failure: a fixed pair of code and user-facing text.
class QuizRoomTransportException : public AppError {
public:
    QuizRoomTransportException(QuizRoomErrorCode code, const QString &message) : AppError(message), m_code(code) {}
    QuizRoomErrorCode code() const { return m_code; }
    QString message() const { return userMessage(); }

private:
    QuizRoomErrorCode m_code;
};

// Only made by the transport's strict reader, so its invariants hold.
struct QuizRoomDescriptor {
    QString roomCode;
    QString matchId;
    QuizRoomMode mode = QuizRoomMode::mixed;
    std::optional<QString> categoryId;
    QString questionSeed;
    int maxPlayers = 0;
    QDateTime expiresAt; // UTC
};

struct QuizRoomMembership {
    QuizRoomDescriptor descriptor;
    int memberCount = 0;
};

struct QuizRoomCreateOptions {
    QuizRoomMode mode = QuizRoomMode::mixed;
    std::optional<QString> categoryId;
    int maxPlayers = 4;

    static QuizRoomCreateOptions mixed() { return {QuizRoomMode::mixed, std::nullopt, 4}; }
    static QuizRoomCreateOptions category(const QString &key) { return {QuizRoomMode::category, key, 4}; }

    // Throws invalidDescriptor "The room quiz selection is invalid." unless a
    // mixed room has no category and a category room a well-formed key.
    void validate() const;
};

struct QuizRoomStateEvent {
    QuizRoomTransportState state;
};
struct QuizRoomMembersEvent {
    int memberCount = 0;
    int joined = 0;
};
struct QuizRoomErrorEvent {
    QString message;
    bool recoverable = true;
};
struct QuizRoomMessageEvent {
    QString channel;
    OrderedJson payload; // an object
};

// Exactly one of the four kinds.
struct QuizRoomEvent {
    std::variant<QuizRoomStateEvent, QuizRoomMembersEvent, QuizRoomErrorEvent, QuizRoomMessageEvent> value;
    quint64 serial = 0; // its place in the transport's stream

    template<typename T>
    const T *as() const
    {
        return std::get_if<T>(&value);
    }
};
Q_DECLARE_METATYPE(QuizRoomEvent)

// What the room coordinator needs of a room: host, join, send, leave. Events
// reach listeners of `roomEvent` asynchronously, never inside the call that
// caused them: a caller awaiting create or join resumes first.
class QuizRoomTransport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~QuizRoomTransport() override = default;

    virtual QCoro::Task<QuizRoomDescriptor> create(QuizRoomCreateOptions options) = 0;
    virtual QCoro::Task<QuizRoomMembership> join(QString roomCode) = 0;
    // Completes once the message was handed to the socket; sends keep call order.
    virtual QCoro::Task<> send(QString channel, OrderedJson payload) = 0;
    // Never fails; a call while one runs shares it.
    virtual QCoro::Task<> leave() = 0;
    virtual QCoro::Task<> dispose() = 0;

    // Listens from now on, until `context` goes: an event emitted before
    // this call never reaches the listener, even one still on its way.
    QMetaObject::Connection subscribe(QObject *context, std::function<void(const QuizRoomEvent &)> listener)
    {
        const quint64 from = m_nextSerial;
        return connect(this, &QuizRoomTransport::roomEvent, context,
                       [from, listener = std::move(listener)](const QuizRoomEvent &event) {
                           if (event.serial >= from)
                               listener(event);
                       });
    }

signals:
    void roomEvent(const QuizRoomEvent &event);

protected:
    // Gives an event its place in the stream when it is emitted.
    QuizRoomEvent stamped(QuizRoomEvent event)
    {
        event.serial = m_nextSerial++;
        return event;
    }

private:
    quint64 m_nextSerial = 0;
};
