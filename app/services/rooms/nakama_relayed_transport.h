#pragma once

#include "services/rooms/nakama_realtime_connection.h"
#include "services/rooms/quiz_room_transport.h"
#include "utils/completion.h"
#include "utils/deadline.h"

#include <QHash>
#include <QMetaObject>
#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>

class Clock;
class NakamaService;
struct BackendSession;

// Settings fixed at construction; the app gives its clock and keeps the rest.
struct NakamaRelayedTransportOptions {
    NakamaRealtimeConnect connect; // empty: connectHeroicLabsRealtime
    std::chrono::milliseconds stepTimeout{12000};
    std::chrono::milliseconds reconnectBackoff{500};
    int maxReconnectAttempts = 2;
    std::shared_ptr<Clock> clock; // required
};

// A room is a relayed match on the game server plus a short record there
// that the room RPCs create, look up by code and close. Messages travel as
// match data under op code 1, each a checked envelope numbered per sender.
class NakamaRelayedTransport : public QuizRoomTransport {
    Q_OBJECT
public:
    explicit NakamaRelayedTransport(std::shared_ptr<NakamaService> nakama, NakamaRelayedTransportOptions options = {},
                                    QObject *parent = nullptr);
    ~NakamaRelayedTransport() override;

    QCoro::Task<QuizRoomDescriptor> create(QuizRoomCreateOptions options) override;
    QCoro::Task<QuizRoomMembership> join(QString roomCode) override;
    QCoro::Task<> send(QString channel, OrderedJson payload) override;
    QCoro::Task<> leave() override;
    QCoro::Task<> dispose() override;

    QuizRoomTransportState state() const { return _state; }
    int memberCount() const { return _memberCount; }

private:
    friend class NakamaRelayedTransportProbe;
    // The strict reader of the server's room details, against `now`.
    static QuizRoomDescriptor _parseDescriptor(const Json &answer, const QDateTime &now);

    void _assertCanStart() const;
    void _requireAccount(int generation) const;
    void _resetMembership();
    void _setState(QuizRoomTransportState state);
    void _emitMembers(int joined);
    void _emitError(const QString &message, bool recoverable = true);
    void _emit(QuizRoomEvent event);

    QCoro::Task<QuizRoomDescriptor> _create(QuizRoomCreateOptions options, int generation);
    QCoro::Task<QuizRoomMembership> _join(QString code, int generation);
    QCoro::Task<BackendSession> _ensureSession();
    std::shared_ptr<NakamaRealtimeConnection> _openConnection(const BackendSession &session);
    QCoro::Task<> _closeConnection();
    QCoro::Task<> _bestEffortLeaveMatch(QString matchId);
    QCoro::Task<Json> _roomRpc(QString id, Json payload);
    QCoro::Task<> _leave();
    QCoro::Task<> _reconnect();
    void _handleConnectionError(int generation);
    void _handleConnectionDone(int generation);
    void _onAccountChanged();

    // Messages (room_message_envelope.cpp).
    QCoro::Task<> _sendNow(QString channel, OrderedJson payload);
    void _handleData(const NakamaRelayData &data);
    void _handlePresence(const NakamaRelayPresenceChange &change);

    template<typename T>
    QCoro::Task<T> _step(QCoro::Task<T> task);

    std::shared_ptr<NakamaService> _nakama;
    NakamaRealtimeConnect _connect;
    std::chrono::milliseconds _stepTimeout;
    std::chrono::milliseconds _reconnectBackoff;
    int _maxReconnectAttempts;
    std::shared_ptr<Clock> _clock;

    std::optional<QString> _lastUserId;
    int _accountGeneration = 0;
    bool _controllerClosed = false;
    QuizRoomTransportState _state = QuizRoomTransportState::idle;
    std::shared_ptr<NakamaRealtimeConnection> _connection;
    QMetaObject::Connection _dataSubscription;
    QMetaObject::Connection _presenceSubscription;
    std::optional<QuizRoomDescriptor> _descriptor;
    bool _isHost = false;
    bool _closing = false;
    int _memberCount = 0;
    QString _selfSessionId; // this member's realtime session, left out of presence changes
    qint64 _outgoingSequence = 0;
    int _connectionGeneration = 0;
    // Raised by _resetMembership, so a send finishing late never numbers a newer room.
    int _roomEpoch = 0;
    std::optional<Completion<void>> _reconnectTask;
    std::optional<Completion<void>> _leaveTask;
    Completion<void> _sendChain;
    QHash<QString, qint64> _lastSequenceBySender;
};

// Every network step is bounded by the step limit.
template<typename T>
QCoro::Task<T> NakamaRelayedTransport::_step(QCoro::Task<T> task)
{
    return withDeadline<T>(std::move(task), _stepTimeout);
}

// The checks every room message meets in both directions; each throws the
// QuizRoomTransportException of the first rule broken.
namespace room_envelope {
constexpr qsizetype kMaxBytes = 16384;
constexpr qint64 kMaxSequence = 2147483647;
void validateChannel(const QString &channel);
void validatePayload(const OrderedJson &payload);
} // namespace room_envelope
