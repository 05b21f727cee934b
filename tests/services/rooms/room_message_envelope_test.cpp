/*
 * Checks what room_envelope accepts as the payload and the channel name of a room message. Both
 * validators report a refusal by throwing, so two small helpers turn the outcome into a text,
 * where empty means accepted, and table rows compare it with the text they expect. Matching the
 * exact text shows which rule refused the input, not merely that one did. Limits are tested from
 * both sides, such as 64 and 65 entries in a list.
 */
#include "services/rooms/nakama_relayed_transport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The text of the first check `payload` fails, or empty when it passes.
QString payloadFailure(const OrderedJson &payload)
{
    try {
        room_envelope::validatePayload(payload);
        return {};
    } catch (const QuizRoomTransportException &e) {
        return e.message();
    }
}

QString channelFailure(const QString &channel)
{
    try {
        room_envelope::validateChannel(channel);
        return {};
    } catch (const QuizRoomTransportException &e) {
        return e.message();
    }
}

// Wraps the number 1 from the inside out, so nestedLists(2) is [[1]]. Under the key "a" the number
// lies one level deeper than the count of lists: 4 lists put it at depth 5, which passes, and 5
// lists at depth 6, which fails.
OrderedJson nestedLists(int lists)
{
    OrderedJson value = 1;
    for (int i = 0; i < lists; ++i)
        value = OrderedJson::array({value});
    return value;
}

OrderedJson objectOfKeys(int count)
{
    OrderedJson object = OrderedJson::object();
    for (int i = 0; i < count; ++i)
        object["k" + std::to_string(i)] = i;
    return object;
}

const QString kNested = QStringLiteral("The room update is too deeply nested.");
const QString kNumber = QStringLiteral("The room update contains an invalid number.");
const QString kField = QStringLiteral("The room update contains a disallowed field.");
const QString kText = QStringLiteral("The room update contains an oversized value.");
const QString kValues = QStringLiteral("The room update contains too many values.");
const QString kFields = QStringLiteral("The room update contains too many fields.");

} // namespace

TEST(RoomMessageEnvelope, PayloadRulesByTable)
{
    struct Case {
        const char *name;
        OrderedJson payload;
        QString failure;
    };
    // Text length is counted in UTF-16 units, not bytes. The last character of the surrogate rows
    // takes four bytes but two units, so 2046 + 2 = 2048 passes although the string holds 2050
    // bytes, and 2047 + 2 = 2049 is refused.
    const std::vector<Case> cases = {
        {"number at depth 5", {{"a", nestedLists(4)}}, {}},
        {"number at depth 6", {{"a", nestedLists(5)}}, kNested},
        {"null at depth 6", {{"a", OrderedJson::array({OrderedJson::array({OrderedJson::array({OrderedJson::array({OrderedJson::array({nullptr})})})})})}}, kNested},
        {"infinite number", {{"a", std::numeric_limits<double>::infinity()}}, kNumber},
        {"not a number", {{"a", std::numeric_limits<double>::quiet_NaN()}}, kNumber},
        {"finite real", {{"a", 1.5}}, {}},
        {"user_idx", {{"user_idx", 1}}, kField},
        {"tokens", {{"tokens", 1}}, kField},
        {"subject_id", {{"subject_id", 1}}, kField},
        {"signature", {{"signature", 1}}, kField},
        {"nested disallowed key", {{"a", {{"email", "x"}}}}, kField},
        {"upper-case key", {{"Answer", 1}}, kField},
        {"key of 49", {{std::string("a") + std::string(48, 'b'), 1}}, kField},
        {"key of 48", {{std::string("a") + std::string(47, 'b'), 1}}, {}},
        {"question_index and answer_index", {{"question_index", 1}, {"answer_index", 2}, {"correct", true}}, {}},
        {"text of 2048", {{"a", std::string(2048, 'x')}}, {}},
        {"text of 2049", {{"a", std::string(2049, 'x')}}, kText},
        {"2048 units with a surrogate pair", {{"a", std::string(2046, 'x') + "\xF0\x9F\x8C\xB1"}}, {}},
        {"2049 units with a surrogate pair", {{"a", std::string(2047, 'x') + "\xF0\x9F\x8C\xB1"}}, kText},
        {"list of 64", {{"a", OrderedJson(std::vector<int>(64, 1))}}, {}},
        {"list of 65", {{"a", OrderedJson(std::vector<int>(65, 1))}}, kValues},
        {"object of 64", objectOfKeys(64), {}},
        {"object of 65", objectOfKeys(65), kFields},
    };
    for (const auto &c : cases)
        EXPECT_EQ(payloadFailure(c.payload), c.failure) << c.name;
}

TEST(RoomMessageEnvelope, ChannelRules)
{
    const QString invalid = QStringLiteral("The room update channel is invalid.");
    struct Case {
        QString channel;
        bool ok;
    };
    // The longest accepted name has 32 characters, 1 + 31, and 1 + 32 is refused. "frank" has the
    // same plain lower-case shape as accepted names, so its refusal shows that a reserved word
    // counts even inside a longer one.
    const std::vector<Case> cases = {
        {QStringLiteral("quiz_answer"), true},
        {QStringLiteral("q"), true},
        {QStringLiteral("a") + QString(31, QLatin1Char('b')), true},
        {QStringLiteral("a") + QString(32, QLatin1Char('b')), false},
        {QStringLiteral("Quiz"), false},
        {QStringLiteral("quiz-answer"), false},
        {QStringLiteral("ranked_answer"), false},
        {QStringLiteral("frank"), false},
        {QStringLiteral("my_rewards"), false},
        {QStringLiteral("1quiz"), false},
        {QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(channelFailure(c.channel), c.ok ? QString() : invalid) << c.channel.toStdString();
}
