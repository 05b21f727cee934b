// Sending, receiving and member counting of NakamaRelayedTransport: the room
// message envelope and the checks every channel and payload must pass.
#include "services/rooms/nakama_relayed_transport.h"

#include "utils/compact_json.h"
#include "utils/log.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

using Code = QuizRoomErrorCode;
using State = QuizRoomTransportState;

// The payload itself is depth 0 and its field values are depth 1, so a value at depth 5 still
// passes and one at depth 6 is refused.
constexpr int kMaxDepth = 5;
constexpr std::size_t kMaxItems = 64;
// Counted in UTF-16 units, as utf16Units does, not in bytes.
constexpr qsizetype kMaxTextUnits = 2048;

// Throws and never returns, so the checks below need no return after it.
[[noreturn]] void fail(Code code, const char *text)
{
    throw QuizRoomTransportException(code, QString::fromUtf8(text));
}

bool lowerStart(std::string_view name)
{
    // The empty check comes first because name[0] may not be read on an empty view.
    return !name.empty() && name[0] >= 'a' && name[0] <= 'z';
}

// A lower-case letter, then lower-case letters, digits or "_", up to `maxLength` in all.
bool wellFormedName(std::string_view name, std::size_t maxLength)
{
    if (!lowerStart(name) || name.size() > maxLength)
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

// Finds the words anywhere inside the name, so "token" also refuses "my_token_2". Callers test
// wellFormedName first, so only lower-case names get here and case needs no folding.
bool containsAny(std::string_view name, std::initializer_list<std::string_view> words)
{
    return std::any_of(words.begin(), words.end(),
                       [name](std::string_view word) { return name.find(word) != std::string_view::npos; });
}

// UTF-16 code units of a UTF-8 (or WTF-8) text, without converting it.
qsizetype utf16Units(const std::string &text)
{
    qsizetype units = 0;
    for (unsigned char c : text) {
        // Continuation bytes (10xxxxxx) add nothing. A lead byte of 0xF0 or more starts a
        // four-byte character, which takes a surrogate pair in UTF-16. So "é" (C3 A9) counts 1 and
        // an emoji (F0 9F 98 80) counts 2.
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

// Walks the value depth first and throws at the first rule broken. The depth test comes before any
// descent, which bounds the recursion however deep the input is.
void validateValue(const OrderedJson &value, int depth)
{
    if (depth > kMaxDepth)
        fail(Code::malformedPayload, "The room update is too deeply nested.");
    switch (value.type()) {
    case OrderedJson::value_t::null:
    case OrderedJson::value_t::boolean:
    case OrderedJson::value_t::number_integer:
    case OrderedJson::value_t::number_unsigned:
        return;
    case OrderedJson::value_t::number_float:
        // JSON has no notation for NaN or infinity, so such a number could not be written out
        // faithfully.
        if (!std::isfinite(value.get<double>()))
            fail(Code::malformedPayload, "The room update contains an invalid number.");
        return;
    case OrderedJson::value_t::string:
        if (utf16Units(value.get_ref<const std::string &>()) > kMaxTextUnits)
            fail(Code::oversizedPayload, "The room update contains an oversized value.");
        return;
    case OrderedJson::value_t::array:
        if (value.size() > kMaxItems)
            fail(Code::oversizedPayload, "The room update contains too many values.");
        for (const auto &item : value)
            validateValue(item, depth + 1);
        return;
    case OrderedJson::value_t::object:
        if (value.size() > kMaxItems)
            fail(Code::oversizedPayload, "The room update contains too many fields.");
        for (auto it = value.begin(); it != value.end(); ++it) {
            const std::string_view key = it.key();
            // Applies to keys at every level, not just the top one, since nested objects come
            // through here too. Only keys are searched for these words; string values are limited
            // by length alone.
            if (!wellFormedName(key, 48) ||
                containsAny(key, {"email", "receipt", "purchase", "transaction", "wallet", "signature", "token",
                                  "password", "address", "subject", "user_id", "session_id"}))
                fail(Code::malformedPayload, "The room update contains a disallowed field.");
            validateValue(it.value(), depth + 1);
        }
        return;
    // Binary and discarded values end here; neither has a JSON text form.
    default:
        fail(Code::malformedPayload, "The room update contains an unsupported value.");
    }
}

} // namespace

namespace room_envelope {

void validateChannel(const QString &channel)
{
    const std::string name = channel.toStdString();
    // A channel follows the same pattern as a field key but stops at 32 characters and has its own
    // list of refused words.
    if (!wellFormedName(name, 32) ||
        containsAny(name, {"rank", "reward", "inventory", "purchase", "entitlement", "currency", "economy"}))
        fail(Code::malformedPayload, "The room update channel is invalid.");
}

void validatePayload(const OrderedJson &payload)
{
    // validateValue would accept a bare number or array, so the object rule for the top level has
    // to be kept here.
    if (!payload.is_object())
        fail(Code::malformedPayload, "The room update contains an unsupported value.");
    validateValue(payload, 0);
}

} // namespace room_envelope

QCoro::Task<> NakamaRelayedTransport::send(QString channel, OrderedJson payload)
{
    // Each send takes the link left by the one before it and leaves its own before it first
    // suspends. With A, B and C called in a row, B waits for A and C waits for B.
    const Completion<void> previous = _sendChain;
    Completion<void> mine;
    _sendChain = mine;
    // The transport can be destroyed while this send waits its turn, so no member may be touched
    // after the wait until this pointer is checked.
    QPointer<NakamaRelayedTransport> self(this);
    co_await previous.wait();
    try {
        if (!self)
            throw QuizRoomTransportException(Code::invalidState,
                                             QStringLiteral("Join an active room before sending quiz state."));
        // The sequence number is read inside this call, after the earlier send has ended, so two
        // sends never take the same number from the counter at once.
        co_await _sendNow(std::move(channel), std::move(payload));
        mine.setValue();
    } catch (...) {
        // A failed send holds up no later one.
        mine.setValue();
        throw;
    }
}

QCoro::Task<> NakamaRelayedTransport::_sendNow(QString channel, OrderedJson payload)
{
    // Checked when the send's turn comes, not when it was queued, because the room may have been
    // left in between.
    if (_closing || _state != State::active || !_descriptor || !_connection)
        fail(Code::invalidState, "Join an active room before sending quiz state.");
    room_envelope::validateChannel(channel);
    room_envelope::validatePayload(payload);
    // The receiver refuses numbers above the same limit, so 2147483647 is the last one that can go
    // out.
    if (_outgoingSequence >= room_envelope::kMaxSequence)
        fail(Code::invalidState, "The room session must be restarted.");
    OrderedJson envelope = OrderedJson::object();
    envelope["version"] = 1;
    envelope["channel"] = channel.toStdString();
    // The number is only provisional here, as the counter moves after the send has succeeded. With
    // the counter at 4 this sends 5; if that fails the counter stays at 4 and the next send is 5
    // again.
    envelope["sequence"] = _outgoingSequence + 1;
    envelope["payload"] = std::move(payload);
    const std::string bytes = compactJson(envelope);
    // The limit covers the whole envelope as UTF-8 bytes, the same measure _handleData applies to
    // what arrives.
    if (qsizetype(bytes.size()) > room_envelope::kMaxBytes)
        fail(Code::oversizedPayload, "The room update is too large.");

    QPointer<NakamaRelayedTransport> self(this);
    const int epoch = _roomEpoch;
    // This copy keeps the connection alive through the wait, even if the member is reset or the
    // transport goes.
    auto connection = _connection;
    co_await _step(connection->sendMatchData(QByteArray::fromStdString(bytes), _descriptor->matchId, 1));
    // A failed send does not use up its number; nor does one that ends after the room changed.
    if (self && epoch == _roomEpoch)
        ++_outgoingSequence;
}

// Takes one incoming envelope through the checks, cheapest first, and reports a bad one as an
// event instead of throwing. The sender's sequence number is looked at last, so a message refused
// for its content never changes the table.
void NakamaRelayedTransport::_handleData(const NakamaRelayData &data)
{
    // Data for another match, or arriving while the room is not active, is dropped without a
    // notice.
    if (_state != State::active || !_descriptor || data.matchId != _descriptor->matchId)
        return;
    if (data.opCode != 1) {
        _emitError(QStringLiteral("The room sent an unsupported update."));
        return;
    }
    // Tested before parsing, so an oversized message costs no parse.
    if (data.data.size() > room_envelope::kMaxBytes) {
        _emitError(QStringLiteral("A room update exceeded the size limit."));
        return;
    }
    // The sequence table is keyed by this id; without it the message could not be placed in any
    // sender's order.
    if (data.senderSessionId.isEmpty()) {
        _emitError(QStringLiteral("A room update had no authenticated sender."));
        return;
    }
    const auto malformed = [this] { _emitError(QStringLiteral("A malformed room update was ignored.")); };
    auto envelope = json_util::tryParseOrdered(data.data);
    if (!envelope || !json_util::hasExactKeys(*envelope, {"version", "channel", "sequence", "payload"})) {
        malformed();
        return;
    }
    // Not recoverable, unlike the other notices here: the coordinator ends its room on it instead
    // of just showing the text.
    if ((*envelope)["version"] != 1) {
        _emitError(QStringLiteral("This room uses an incompatible quiz version."), false);
        return;
    }
    const OrderedJson &channelValue = (*envelope)["channel"];
    const OrderedJson &sequenceValue = (*envelope)["sequence"];
    const OrderedJson &payload = (*envelope)["payload"];
    // The types are settled here because the typed reads below expect a string and an integer.
    if (!channelValue.is_string() || !json_util::isInteger(sequenceValue) || !payload.is_object()) {
        malformed();
        return;
    }
    const qint64 sequence = sequenceValue.get<qint64>();
    if (sequence < 1 || sequence > room_envelope::kMaxSequence) {
        malformed();
        return;
    }
    const QString channel = json_util::toQString(channelValue.get<std::string>());
    try {
        // The same rules the sender applied, run again because the other side may not have kept
        // them. The exact reason is dropped in favour of one general notice.
        room_envelope::validateChannel(channel);
        room_envelope::validatePayload(payload);
    } catch (const QuizRoomTransportException &) {
        malformed();
        return;
    }

    // Numbers are followed per sender session. If the first message seen from a sender is 7, it is
    // accepted with a notice and 7 is stored; then 8 passes, a second 8 is a duplicate and 5 is a
    // replay. A 10 is dropped too and leaves 8 stored.
    const auto last = _lastSequenceBySender.constFind(data.senderSessionId);
    if (last == _lastSequenceBySender.constEnd()) {
        _lastSequenceBySender.insert(data.senderSessionId, sequence);
        if (sequence > 1)
            _emitError(QStringLiteral("Earlier room updates were not available; using the latest state."));
    } else if (sequence == *last) {
        _emitError(QStringLiteral("A duplicate room update was ignored."));
        return;
    } else if (sequence < *last) {
        _emitError(QStringLiteral("A replayed room update was ignored."));
        return;
    } else if (sequence > *last + 1) {
        _emitError(QStringLiteral("A room update arrived out of order."));
        return;
    } else {
        _lastSequenceBySender.insert(data.senderSessionId, sequence);
    }
    _emit(QuizRoomEvent{QuizRoomMessageEvent{channel, payload}});
}

void NakamaRelayedTransport::_handlePresence(const NakamaRelayPresenceChange &change)
{
    if (_state != State::active || !_descriptor || change.matchId != _descriptor->matchId)
        return;
    // This member is already counted: its own join may arrive before or after
    // the answer that made it a member, depending on how the frames fall.
    const auto others = [this](const QStringList &sessions) {
        return int(std::count_if(sessions.begin(), sessions.end(),
                                 [this](const QString &session) { return session != _selfSessionId; }));
    };
    // Example: with three members, one other joining and two others leaving give 3 + 1 - 2 = 2.
    const int joins = others(change.joins);
    const int leaves = others(change.leaves);
    // A change that names only this member's own session ends here, with no event.
    if (joins == 0 && leaves == 0)
        return;
    // Forgetting the number lets the same session start again from 1 if it comes back, instead of
    // being taken for a replay.
    for (const QString &left : change.leaves)
        _lastSequenceBySender.remove(left);
    const int count = _memberCount + joins - leaves;
    if (count > _descriptor->maxPlayers) {
        // The stored count is left as it was and no members event goes out; the room counts as
        // lost from here.
        _setState(State::unavailable);
        _emitError(QStringLiteral("The room exceeded its member limit and was closed."), false);
        return;
    }
    // The lower bound matters when leaves name sessions that were never counted: the count stops
    // at 0 instead of turning negative.
    _memberCount = std::clamp(count, 0, _descriptor->maxPlayers);
    _emitMembers(joins);
    if (_memberCount == 0)
        _emitError(QStringLiteral("The room has closed."), false);
}
