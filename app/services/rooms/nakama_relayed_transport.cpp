/*
 * Runs a quiz room over a relayed match on the game server, from creating or joining it through
 * rejoining after a lost socket to leaving. create() and join() share one path: get a session,
 * open a socket, enter the match, check the room details the server returns, and store the
 * membership last. Every wait may outlive the transport, the account or the socket, so the code
 * resumes behind a QPointer and two counters, _accountGeneration and _connectionGeneration. State,
 * member and error events all pass through _emit, which queues them. leave() winds a room down,
 * and dispose() goes through leave() before it ends the event stream.
 */
#include "services/rooms/nakama_relayed_transport.h"

#include "services/backend/nakama_service.h"
#include "utils/app_error.h"
#include "utils/clock.h"
#include "utils/guarded_start.h"
#include "utils/log.h"
#include "utils/service_locator.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

using Code = QuizRoomErrorCode;
using State = QuizRoomTransportState;

const QString kLeaveFirst = QStringLiteral("Leave the current room before starting another.");
const QString kAccountChanged = QStringLiteral("The account changed. Join the room again.");
const QString kHostingUnavailable = QStringLiteral("Room hosting is unavailable. Please try again shortly.");
const QString kJoinUnavailable = QStringLiteral("That room is expired, full, or temporarily unavailable.");

QuizRoomTransportException failure(Code code, const char *text)
{
    return QuizRoomTransportException(code, QString::fromUtf8(text));
}

bool matches(const char *pattern, const QString &text)
{
    // The pattern is anchored at both ends, so the whole text has to fit: with six characters
    // asked for, "ABC234" passes and "ABC2345" does not.
    return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern))).match(text).hasMatch();
}

// The members a match answer stands for: those it lists and this one.
int membersOf(const NakamaRelayMatch &match, int high)
{
    // With a limit of 4, an empty list gives 1 member, 2 listed give 3, and 9 listed are cut to 4.
    // The inner max keeps the upper bound from falling below 1, because std::clamp needs ordered
    // bounds.
    return std::clamp(match.presenceCount + 1, 1, std::max(1, high));
}

} // namespace

NakamaRelayedTransport::NakamaRelayedTransport(std::shared_ptr<NakamaService> nakama,
                                               NakamaRelayedTransportOptions options, QObject *parent)
    : QuizRoomTransport(parent), _nakama(requireService(std::move(nakama), "NakamaService")),
      _connect(options.connect ? std::move(options.connect) : NakamaRealtimeConnect(connectHeroicLabsRealtime)),
      _stepTimeout(options.stepTimeout), _reconnectBackoff(options.reconnectBackoff),
      _maxReconnectAttempts(options.maxReconnectAttempts),
      _clock(requireService(std::move(options.clock), "Clock"))
{
    // The chain starts out completed, so a leave() before anything was sent has nothing to wait
    // for.
    _sendChain.setValue();
    // Remembering the present user lets _onAccountChanged tell a real switch from a change that
    // keeps the same user. Without a session this stays empty, and the first sign-in then does not
    // count as a switch.
    if (const auto &session = _nakama->currentSession())
        _lastUserId = session->userId;
    connect(_nakama.get(), &NakamaService::changed, this, &NakamaRelayedTransport::_onAccountChanged);
}

NakamaRelayedTransport::~NakamaRelayedTransport()
{
    // A suspended coroutine may still share the connection and keep it alive past this object, so
    // its signals are cut before the members go.
    QObject::disconnect(_dataSubscription);
    QObject::disconnect(_presenceSubscription);
}

// ------------------------------------------------------------ events

void NakamaRelayedTransport::_emit(QuizRoomEvent event)
{
    // The flag is tested when an event is raised, not when it is delivered, so events queued
    // before the stream closed still go out.
    if (_controllerClosed)
        return;
    // Never inside the call that caused it: whoever awaits that call resumes first.
    QMetaObject::invokeMethod(
        this, [this, event = stamped(std::move(event))] { emit roomEvent(event); }, Qt::QueuedConnection);
}

void NakamaRelayedTransport::_setState(QuizRoomTransportState state)
{
    // The state changes at once but its event is delivered later. A listener that reads the state
    // while handling an event may find it further along than the event says.
    _state = state;
    _emit(QuizRoomEvent{QuizRoomStateEvent{state}});
}

void NakamaRelayedTransport::_emitMembers(int joined)
{
    _emit(QuizRoomEvent{QuizRoomMembersEvent{_memberCount, joined}});
}

void NakamaRelayedTransport::_emitError(const QString &message, bool recoverable)
{
    _emit(QuizRoomEvent{QuizRoomErrorEvent{message, recoverable}});
}

// ------------------------------------------------------------ guards

void NakamaRelayedTransport::_assertCanStart() const
{
    // A room can start from idle, left or unavailable. Connecting, active, reconnecting and
    // disposed are all refused, which keeps two starts from overlapping.
    if (_state != State::idle && _state != State::left && _state != State::unavailable)
        throw QuizRoomTransportException(Code::invalidState, kLeaveFirst);
}

void NakamaRelayedTransport::_requireAccount(int generation) const
{
    // Callers note the generation before they wait and compare it afterwards. A counter also
    // catches a switch from one user to another and back, which comparing user ids would miss.
    if (_accountGeneration != generation)
        throw QuizRoomTransportException(Code::invalidState, kAccountChanged);
}

void NakamaRelayedTransport::_resetMembership()
{
    // Clears what belongs to one room but leaves _state and _connection to the caller. The send
    // chain is replaced by a completed one, so leaving the next room does not wait for messages of
    // this one.
    _descriptor.reset();
    _isHost = false;
    _memberCount = 0;
    _selfSessionId.clear();
    _outgoingSequence = 0;
    ++_roomEpoch;
    _sendChain = Completion<void>();
    _sendChain.setValue();
    _lastSequenceBySender.clear();
}

// ------------------------------------------------------------ connection

QCoro::Task<BackendSession> NakamaRelayedTransport::_ensureSession()
{
    // The local copy sits in the coroutine frame and keeps the service alive until the answer is
    // in, even if the transport is destroyed meanwhile.
    auto nakama = _nakama;
    co_return co_await _step(nakama->ensureGuestSession());
}

std::shared_ptr<NakamaRealtimeConnection> NakamaRelayedTransport::_openConnection(const BackendSession &session)
{
    const QUrl endpoint = _nakama->configuredEndpoint();
    if (_connection) {
        // A connection left open by a room that broke its member limit.
        QObject::disconnect(_dataSubscription);
        QObject::disconnect(_presenceSubscription);
        // The old connection is moved out of the member first and closed in the background, so the
        // new socket need not wait for it.
        auto old = std::exchange(_connection, nullptr);
        startGuarded("closing a replaced room connection", [old]() -> QCoro::Task<> { co_await old->close(); });
    }
    // Each socket's callbacks carry the number it was opened under. If socket 4 reports its end
    // after socket 5 was opened, the handlers see 4 against 5 and ignore it.
    const int generation = ++_connectionGeneration;
    QPointer<NakamaRelayedTransport> self(this);
    NakamaRealtimeConnectArgs args;
    args.endpoint = endpoint;
    args.token = session.token;
    args.onDone = [self, generation] {
        if (self)
            self->_handleConnectionDone(generation);
    };
    // The socket's own error text is dropped here; listeners get a fixed message from
    // _handleConnectionError instead.
    args.onError = [self, generation](const QString &) {
        if (self)
            self->_handleConnectionError(generation);
    };
    _connection = _connect(std::move(args));
    _dataSubscription = connect(_connection.get(), &NakamaRealtimeConnection::matchData, this,
                                &NakamaRelayedTransport::_handleData);
    _presenceSubscription = connect(_connection.get(), &NakamaRealtimeConnection::matchPresence, this,
                                    &NakamaRelayedTransport::_handlePresence);
    return _connection;
}

QCoro::Task<> NakamaRelayedTransport::_closeConnection()
{
    // The number moves on before the close, so the onDone this close causes is already out of date
    // and cannot start a rejoin.
    ++_connectionGeneration;
    QObject::disconnect(_dataSubscription);
    QObject::disconnect(_presenceSubscription);
    // Taking the connection out of the member makes a second call, even one made while the first
    // still waits, return without closing twice.
    auto connection = std::exchange(_connection, nullptr);
    if (!connection)
        co_return;
    try {
        co_await _step(connection->close());
    } catch (...) {
        qCDebug(lcRooms) << "room connection did not close cleanly";
    }
}

QCoro::Task<> NakamaRelayedTransport::_bestEffortLeaveMatch(QString matchId)
{
    // Holds the connection for the whole wait, since _closeConnection or _openConnection may empty
    // or replace the member in the meantime.
    auto connection = _connection;
    if (!connection)
        co_return;
    try {
        co_await _step(connection->leaveMatch(matchId));
    } catch (...) {
        qCDebug(lcRooms) << "leaving the room's match failed";
    }
}

QCoro::Task<Json> NakamaRelayedTransport::_roomRpc(QString id, Json payload)
{
    auto nakama = _nakama;
    co_return co_await _step(nakama->rpc(std::move(id), std::move(payload)));
}

// ------------------------------------------------------------ room details

QuizRoomDescriptor NakamaRelayedTransport::_parseDescriptor(const Json &answer, const QDateTime &now)
{
    // Key set and JSON types are checked before any value is read. A wrong type would otherwise
    // throw a JSON library error, which create() and join() would report as an unavailable relay
    // rather than invalid details.
    const auto invalid = [] { return failure(Code::invalidDescriptor, "The relay returned invalid room details."); };
    if (!json_util::hasExactKeys(answer, {"room_code", "match_id", "quiz_mode", "category_id", "question_seed",
                                          "seed_signature", "protocol_version", "max_players", "expires_at"}))
        throw invalid();
    // category_id is left out of this list because it may be null; it is checked once the mode is
    // known.
    for (const char *key : {"room_code", "match_id", "quiz_mode", "question_seed", "seed_signature", "expires_at"}) {
        if (!answer.at(key).is_string())
            throw invalid();
    }
    for (const char *key : {"protocol_version", "max_players"}) {
        if (!json_util::isInteger(answer.at(key)))
            throw invalid();
    }
    // The version is tested before the other values, so a room of another version gets its own
    // error even if its remaining fields would fail the checks below.
    if (answer.at("protocol_version").get<std::int64_t>() != 1)
        throw failure(Code::protocolVersionMismatch, "This room uses an incompatible quiz version.");

    const auto text = [&answer](const char *key) { return json_util::toQString(answer.at(key).get<std::string>()); };
    QuizRoomDescriptor descriptor;
    descriptor.roomCode = text("room_code");
    descriptor.matchId = text("match_id");
    descriptor.questionSeed = text("question_seed");
    const std::int64_t maxPlayers = answer.at("max_players").get<std::int64_t>();
    const auto mode = quizRoomModeFromName(text("quiz_mode"));
    const QDateTime expiresAt = QDateTime::fromString(text("expires_at"), Qt::ISODateWithMs);
    const Json &category = answer.at("category_id");
    // The player limit is compared as a 64-bit number, so the later narrowing to int only sees 2
    // to 8. A room expiring exactly now counts as expired.
    bool ok = matches("[A-HJ-NP-Z2-9]{6}", descriptor.roomCode) && descriptor.matchId.size() >= 8 &&
              descriptor.matchId.size() <= 256 && mode.has_value() && matches("[0-9a-f]{32}", descriptor.questionSeed) &&
              matches("[0-9a-f]{64}", text("seed_signature")) && maxPlayers >= 2 && maxPlayers <= 8 &&
              expiresAt.isValid() && expiresAt.toUTC() > now;
    // The mode may be dereferenced only while ok holds, as that includes mode.has_value(). A mixed
    // room must have a null category; other modes need an id of 2 to 32 characters.
    if (ok && *mode == QuizRoomMode::mixed) {
        ok = category.is_null();
    } else if (ok) {
        ok = category.is_string() &&
             matches("[a-z][a-z0-9_]{1,31}", json_util::toQString(category.get<std::string>()));
        if (ok)
            descriptor.categoryId = json_util::toQString(category.get<std::string>());
    }
    if (!ok)
        throw failure(Code::invalidDescriptor, "The relay returned invalid or expired room details.");
    descriptor.mode = *mode;
    descriptor.maxPlayers = int(maxPlayers);
    descriptor.expiresAt = expiresAt.toUTC();
    return descriptor;
}

// ------------------------------------------------------------ create

QCoro::Task<QuizRoomDescriptor> NakamaRelayedTransport::create(QuizRoomCreateOptions options)
{
    // A QCoro task runs at once up to its first wait, so the state is already connecting when the
    // caller gets the task back, and a second start is refused.
    _assertCanStart();
    const int generation = _accountGeneration;
    // Options are validated before the reset, so bad ones throw with the previous state untouched.
    options.validate();
    _resetMembership();
    _setState(State::connecting);

    QPointer<NakamaRelayedTransport> self(this);
    std::optional<QString> createdMatch;
    std::exception_ptr failed;
    try {
        // The match id is remembered as soon as there is one, for the clean-up.
        auto task = [](NakamaRelayedTransport *transport, QuizRoomCreateOptions options, int generation,
                       std::optional<QString> *matchId) -> QCoro::Task<QuizRoomDescriptor> {
            // Everything the coroutine needs comes in as a parameter, because captures would live
            // in the temporary lambda and not in the frame. The matchId pointer stays valid since
            // the outer coroutine awaits this one.
            QPointer<NakamaRelayedTransport> self(transport);
            const BackendSession session = co_await transport->_ensureSession();
            if (!self)
                throw AppError("transport gone");
            transport->_requireAccount(generation);
            auto connection = transport->_openConnection(session);
            transport->_requireAccount(generation);
            const NakamaRelayMatch match = co_await transport->_step(connection->createMatch());
            if (!self)
                throw AppError("transport gone");
            transport->_requireAccount(generation);
            *matchId = match.matchId;
            // An authoritative match is refused because the room relies on plain relaying. The
            // lower length bound is the one _parseDescriptor applies.
            if (match.authoritative || match.matchId.size() < 8)
                throw failure(Code::invalidDescriptor, "The relay returned an invalid room.");

            Json payload = Json::object();
            payload["match_id"] = json_util::toStd(match.matchId);
            payload["quiz_mode"] = json_util::toStd(quizRoomModeName(options.mode));
            payload["category_id"] = options.categoryId ? Json(json_util::toStd(*options.categoryId)) : Json(nullptr);
            payload["protocol_version"] = 1;
            payload["max_players"] = options.maxPlayers;
            const Json answer = co_await transport->_roomRpc(QStringLiteral("tamsel_room_register"), payload);
            if (!self)
                throw AppError("transport gone");
            QuizRoomDescriptor descriptor = _parseDescriptor(answer, transport->_clock->nowUtc());
            if (descriptor.matchId != match.matchId || descriptor.mode != options.mode ||
                descriptor.categoryId != options.categoryId || descriptor.maxPlayers != options.maxPlayers)
                throw failure(Code::invalidDescriptor, "The room details did not match the request.");
            // This is the last check, and nothing below it waits. The membership is therefore
            // stored in one go, and a failed start never leaves a descriptor behind.
            transport->_requireAccount(generation);
            transport->_descriptor = descriptor;
            transport->_isHost = true;
            transport->_memberCount = membersOf(match, options.maxPlayers);
            transport->_selfSessionId = match.selfSessionId;
            transport->_setState(State::active);
            transport->_emitMembers(0);
            co_return descriptor;
        }(this, options, generation, &createdMatch);
        co_return co_await std::move(task);
    } catch (...) {
        // C++ allows no co_await inside a catch block, so the exception is kept here and the
        // clean-up runs after it.
        failed = std::current_exception();
    }
    // After an account switch _onAccountChanged has already started closing and leaving, so this
    // path must not touch the state as well.
    if (!self || _accountGeneration != generation)
        std::rethrow_exception(failed);
    // The match is left before the socket closes, as the leave request travels over that socket.
    if (createdMatch)
        co_await _bestEffortLeaveMatch(*createdMatch);
    if (self)
        co_await _closeConnection();
    if (!self)
        std::rethrow_exception(failed);
    // Unavailable is one of the states _assertCanStart accepts, so the user can try again without
    // leaving first.
    _setState(State::unavailable);
    try {
        std::rethrow_exception(failed);
    } catch (const QuizRoomTransportException &) {
        throw;
    } catch (...) {
        qCDebug(lcRooms) << "hosting a room failed";
        throw QuizRoomTransportException(Code::relayUnavailable, kHostingUnavailable);
    }
}

// ------------------------------------------------------------ join

QCoro::Task<QuizRoomMembership> NakamaRelayedTransport::join(QString roomCode)
{
    _assertCanStart();
    const int generation = _accountGeneration;
    const QString code = roomCode.trimmed().toUpper();
    if (!matches("[A-HJ-NP-Z2-9]{6}", code))
        throw failure(Code::invalidRoomCode, "Enter a valid 6-character room code.");
    _resetMembership();
    _setState(State::connecting);

    QPointer<NakamaRelayedTransport> self(this);
    std::optional<QString> joinedMatch;
    std::exception_ptr failed;
    try {
        auto task = [](NakamaRelayedTransport *transport, QString code, int generation,
                       std::optional<QString> *matchId) -> QCoro::Task<QuizRoomMembership> {
            QPointer<NakamaRelayedTransport> self(transport);
            Json request = Json::object();
            request["room_code"] = json_util::toStd(code);
            // The code is resolved before any socket is opened, so an unknown or expired room
            // fails without one.
            const Json answer = co_await transport->_roomRpc(QStringLiteral("tamsel_room_resolve"), request);
            if (!self)
                throw AppError("transport gone");
            const QuizRoomDescriptor descriptor = _parseDescriptor(answer, transport->_clock->nowUtc());
            if (descriptor.roomCode != code)
                throw failure(Code::invalidDescriptor, "The relay returned the wrong room.");
            const BackendSession session = co_await transport->_ensureSession();
            if (!self)
                throw AppError("transport gone");
            transport->_requireAccount(generation);
            auto connection = transport->_openConnection(session);
            transport->_requireAccount(generation);
            // The id is noted before the checks, so a match that was entered and then refused is
            // still left in the clean-up. With a limit of 4, 3 listed members leave room for this
            // one and 4 do not.
            const NakamaRelayMatch match = co_await transport->_step(connection->joinMatch(descriptor.matchId));
            if (!self)
                throw AppError("transport gone");
            *matchId = match.matchId;
            // The members listed and this one must fit.
            if (match.authoritative || match.matchId != descriptor.matchId ||
                match.presenceCount + 1 > descriptor.maxPlayers)
                throw failure(Code::invalidDescriptor, "The room is unavailable or full.");
            transport->_requireAccount(generation);
            transport->_descriptor = descriptor;
            transport->_isHost = false;
            transport->_memberCount = membersOf(match, descriptor.maxPlayers);
            transport->_selfSessionId = match.selfSessionId;
            transport->_setState(State::active);
            transport->_emitMembers(0);
            co_return QuizRoomMembership{descriptor, transport->_memberCount};
        }(this, code, generation, &joinedMatch);
        co_return co_await std::move(task);
    } catch (...) {
        failed = std::current_exception();
    }
    if (!self || _accountGeneration != generation)
        std::rethrow_exception(failed);
    if (joinedMatch)
        co_await _bestEffortLeaveMatch(*joinedMatch);
    if (self)
        co_await _closeConnection();
    if (!self)
        std::rethrow_exception(failed);
    _setState(State::unavailable);
    try {
        std::rethrow_exception(failed);
    } catch (const QuizRoomTransportException &) {
        throw;
    } catch (...) {
        qCDebug(lcRooms) << "joining a room failed";
        throw QuizRoomTransportException(Code::relayUnavailable, kJoinUnavailable);
    }
}

// ------------------------------------------------------------ leave and dispose

QCoro::Task<> NakamaRelayedTransport::leave()
{
    // A leave already under way is shared: later callers wait for it instead of closing the room
    // twice.
    if (_leaveTask) {
        const Completion<void> running = *_leaveTask;
        co_await running.wait();
        co_return;
    }
    Completion<void> done;
    _leaveTask = done;
    QPointer<NakamaRelayedTransport> self(this);
    co_await _leave();
    // The task is cleared before the waiters are released, so one that calls leave() again starts
    // afresh instead of waiting on a finished run.
    if (self)
        _leaveTask.reset();
    done.setValue();
}

QCoro::Task<> NakamaRelayedTransport::_leave()
{
    QPointer<NakamaRelayedTransport> self(this);
    if (_state == State::disposed)
        co_return;
    if (_descriptor || _connection) {
        // Set before the first wait, so a socket that drops during the leave neither reports an
        // error nor starts a rejoin.
        _closing = true;
        // Messages already queued go out first.
        try {
            const Completion<void> chain = _sendChain;
            co_await _step(chain.wait());
        } catch (...) {
        }
        if (!self)
            co_return;
        // Only the host closes the room for everyone; a guest just leaves the match. An account
        // switch clears _isHost, so the new user never sends this request for the old user's room.
        if (_isHost && _descriptor) {
            try {
                Json request = Json::object();
                request["room_code"] = json_util::toStd(_descriptor->roomCode);
                co_await _roomRpc(QStringLiteral("tamsel_room_close"), request);
            } catch (...) {
                qCDebug(lcRooms) << "closing the room on the server failed";
            }
            if (!self)
                co_return;
        }
        if (_descriptor) {
            co_await _bestEffortLeaveMatch(_descriptor->matchId);
            if (!self)
                co_return;
        }
        co_await _closeConnection();
        if (!self)
            co_return;
        _resetMembership();
    }
    _closing = false;
    _setState(State::left);
}

QCoro::Task<> NakamaRelayedTransport::dispose()
{
    QPointer<NakamaRelayedTransport> self(this);
    // Disconnected first, so an account change during the wait below cannot start another leave.
    QObject::disconnect(_nakama.get(), nullptr, this, nullptr);
    if (_state == State::disposed)
        co_return;
    co_await leave();
    if (!self || _state == State::disposed)
        co_return;
    _state = State::disposed;
    if (!_controllerClosed) {
        // The final event has to be raised before the flag is set, because _emit drops everything
        // after it.
        _emit(QuizRoomEvent{QuizRoomStateEvent{State::disposed}});
        _controllerClosed = true;
    }
}

// ------------------------------------------------------------ socket callbacks and rejoin

void NakamaRelayedTransport::_handleConnectionError(int generation)
{
    if (generation == _connectionGeneration && !_closing && _state != State::disposed)
        _emitError(QStringLiteral("The room relay connection was interrupted."));
}

void NakamaRelayedTransport::_handleConnectionDone(int generation)
{
    // The descriptor exists only once a room is active. A socket lost during create() or join() is
    // left to that call, which fails and cleans up by itself.
    if (generation != _connectionGeneration || _closing || !_descriptor || _state == State::disposed)
        return;
    _setState(State::reconnecting);
    // A socket may drop again while a rejoin is running; the running loop then goes on with its
    // attempts and no second one starts.
    if (_reconnectTask)
        return;
    QPointer<NakamaRelayedTransport> self(this);
    startGuarded("room rejoin", [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        Completion<void> done;
        self->_reconnectTask = done;
        co_await self->_reconnect();
        if (self)
            self->_reconnectTask.reset();
        done.setValue();
    });
}

QCoro::Task<> NakamaRelayedTransport::_reconnect()
{
    QPointer<NakamaRelayedTransport> self(this);
    const int generation = _accountGeneration;
    if (!_descriptor)
        co_return;
    // A copy, because a leave() during one of the waits resets the member.
    const QuizRoomDescriptor room = *_descriptor;
    // A leave or dispose that completed while this waited has moved the state on.
    const auto ended = [&] {
        return !self || _closing || _state != State::reconnecting || _accountGeneration != generation;
    };
    for (int attempt = 1; attempt <= _maxReconnectAttempts; ++attempt) {
        if (ended())
            co_return;
        auto clock = _clock;
        // The wait comes before each attempt, the first included, and grows evenly: a backoff of 2
        // seconds gives 2, 4 and 6.
        co_await clock->delay(_reconnectBackoff * attempt, this);
        if (ended())
            co_return;
        // An expired room cannot come back, so the remaining attempts are skipped and the room is
        // reported as unavailable.
        if (_clock->nowUtc() > room.expiresAt)
            break;
        try {
            co_await _closeConnection();
            if (ended())
                co_return;
            const BackendSession session = co_await _ensureSession();
            if (!self)
                co_return;
            // A throw here lands in the catch below, and the generation check after it ends the
            // loop quietly.
            _requireAccount(generation);
            auto connection = _openConnection(session);
            const NakamaRelayMatch match = co_await _step(connection->joinMatch(room.matchId));
            if (!self)
                co_return;
            if (match.authoritative || match.matchId != room.matchId || match.presenceCount + 1 > room.maxPlayers)
                throw failure(Code::invalidDescriptor, "The relay returned an invalid room.");
            _requireAccount(generation);
            if (ended())
                co_return;
            _memberCount = membersOf(match, room.maxPlayers);
            _selfSessionId = match.selfSessionId;
            // Sequence marks from before the break are forgotten, while _outgoingSequence runs on.
            _lastSequenceBySender.clear();
            _setState(State::active);
            _emitMembers(0);
            co_return;
        } catch (...) {
            qCDebug(lcRooms) << "a room rejoin attempt failed";
        }
        if (!self || _accountGeneration != generation)
            co_return;
        // Drops the half-open socket of the failed attempt, which also makes its late callbacks
        // out of date before the next wait.
        co_await _closeConnection();
    }
    // A leave() may have finished during that last close; its state must not be overwritten with
    // unavailable.
    if (ended())
        co_return;
    _setState(State::unavailable);
    _emitError(QStringLiteral("The room could not be rejoined."), false);
}

void NakamaRelayedTransport::_onAccountChanged()
{
    std::optional<QString> now;
    if (const auto &session = _nakama->currentSession())
        now = session->userId;
    // Signing out counts as a change, since a known user turns into none. The sign-in that follows
    // does not, as there is no previous user by then.
    const std::optional<QString> previous = std::exchange(_lastUserId, now);
    if (!previous || previous == now)
        return;
    // Raised before anything else, so a create, join or rejoin still waiting stops at its next
    // account check.
    ++_accountGeneration;
    _isHost = false;
    _closing = true;
    QPointer<NakamaRelayedTransport> self(this);
    // The socket of the old account is closed first, without waiting for queued messages. The
    // leave() below then finds no connection, skips the match request and resets the membership.
    startGuarded("closing the room connection after an account change", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_closeConnection();
    });
    startGuarded("leaving the room after an account change", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->leave();
    });
}
