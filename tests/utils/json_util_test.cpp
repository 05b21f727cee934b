#include "utils/json_util.h"

#include <gtest/gtest.h>

using json_util::Strict;

TEST(JsonUtil, IntegerIsAnIntegerTokenWithin64Bits)
{
    struct Case {
        const char *text;
        bool integer;
    };
    const Case cases[] = {
        {"1", true},
        {"-1", true},
        {"0", true},
        {"1.0", false},
        {"1e2", false},
        {"9223372036854775807", true},
        {"-9223372036854775808", true},
        {"9223372036854775808", false},
        {"18446744073709551616", false},
        {"-9223372036854775809", false},
        {"\"1\"", false},
        {"true", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(json_util::isInteger(Json::parse(c.text)), c.integer) << c.text;
    }
}

TEST(JsonUtil, StrictReaderThrowsItsOneMessage)
{
    const Json object = Json::parse(R"({"id":3,"name":"x","ratio":0.5,"ok":true,"list":[],"f":1.0})");
    Strict<Json> strict(object, "Bad record.");
    EXPECT_EQ(strict.integer("id"), 3);
    EXPECT_EQ(strict.qstring("name"), QStringLiteral("x"));
    EXPECT_DOUBLE_EQ(strict.number("ratio"), 0.5);
    EXPECT_TRUE(strict.boolean("ok"));
    EXPECT_TRUE(strict.array("list").empty());
    const auto expectRefusal = [](auto &&call) {
        try {
            call();
            ADD_FAILURE() << "accepted";
        } catch (const JsonFormatError &error) {
            EXPECT_STREQ(error.what(), "Bad record.");
        }
    };
    expectRefusal([&] { strict.integer("f"); });
    expectRefusal([&] { strict.integer("name"); });
    expectRefusal([&] { strict.string("id"); });
    expectRefusal([&] { strict.value("missing"); });
    expectRefusal([&] { strict.requireExactKeys({"id", "name"}); });
    expectRefusal([&] { Strict<Json>(Json::array(), "Bad record."); });
    EXPECT_NO_THROW(strict.requireExactKeys({"id", "name", "ratio", "ok", "list", "f"}));
}

TEST(JsonUtil, LenientReadersGiveNothingForWrongFields)
{
    const Json object = Json::parse(R"({"n":2,"f":2.0,"s":"t","b":false})");
    EXPECT_EQ(json_util::optInteger(object, "n"), 2);
    EXPECT_EQ(json_util::optInteger(object, "f"), std::nullopt);
    EXPECT_EQ(json_util::optNumber(object, "f"), 2.0);
    EXPECT_EQ(json_util::optString(object, "n"), std::nullopt);
    EXPECT_EQ(json_util::optQString(object, "s"), QStringLiteral("t"));
    EXPECT_EQ(json_util::optBool(object, "b"), false);
    EXPECT_EQ(json_util::optBool(Json::array(), "b"), std::nullopt);
    EXPECT_FALSE(json_util::tryParse(std::string_view("{\"a\":1}x")).has_value());
    EXPECT_FALSE(json_util::tryParse(std::string_view("")).has_value());
    EXPECT_TRUE(json_util::tryParse(std::string_view(" [1] ")).has_value());
}

TEST(JsonUtil, LeadingByteOrderMarkInsideAStringIsContent)
{
    const auto value = json_util::tryParse(std::string_view("{\"\\ufeffk\":\"\\ufeff\",\"v\":\"\xEF\xBB\xBFx\"}"));
    ASSERT_TRUE(value);
    Strict<Json> strict(*value, "Bad record.");
    EXPECT_EQ(strict.qstring("v"), QString(QChar(0xFEFF)) + QStringLiteral("x"));
    EXPECT_EQ(json_util::optQString(*value, "\xEF\xBB\xBFk"), QString(QChar(0xFEFF)));
    EXPECT_EQ(json_util::toQString(std::string("\xEF\xBB\xBF")).size(), 1);
    EXPECT_EQ(json_util::toStd(QString(QChar(0xFEFF))), "\xEF\xBB\xBF");
}

TEST(JsonUtil, EscapedLoneSurrogatesAreKept)
{
    struct Case {
        const char *text;
        QString expected;
    };
    const Case cases[] = {
        {R"("\ud800")", QString(QChar(0xD800))},
        {R"("a\uDC00b")", QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("b")},
        {R"("\ud83d\ude00")", QString::fromUtf8("\U0001F600")},
        {R"("\ud83d\u0041")", QString(QChar(0xD83D)) + QStringLiteral("A")},
        {R"("\ude00\ud83d")", QString(QChar(0xDE00)) + QChar(0xD83D)},
    };
    for (const Case &c : cases) {
        const auto value = json_util::tryParse(std::string_view(c.text));
        ASSERT_TRUE(value) << c.text;
        const QString decoded = json_util::toQString(value->get<std::string>());
        EXPECT_EQ(decoded, c.expected) << c.text;
        EXPECT_EQ(json_util::toQString(json_util::toStd(decoded)), decoded) << c.text;
    }
    // The same in keys, inside containers, in the member-order keeping reader.
    const auto ordered = json_util::tryParseOrdered(std::string_view(R"({"z":1,"\udc01":[1.5,-0,1e-400,"\ud800"]})"));
    ASSERT_TRUE(ordered);
    EXPECT_EQ(ordered->begin().key(), "z");
    const OrderedJson &list = ordered->at("\xED\xB0\x81");
    EXPECT_EQ(list.at(0).get<double>(), 1.5);
    EXPECT_TRUE(list.at(1).is_number_integer());
    EXPECT_EQ(list.at(2).get<double>(), 0.0);
    EXPECT_EQ(list.at(3).get<std::string>(), "\xED\xA0\x80");
}

TEST(JsonUtil, InvalidTextStaysRefusedWithALoneSurrogateBeside)
{
    for (const char *text : {
             "[\"\\ud800\", \"\xED\xA0\x80\"]", // a raw surrogate is not UTF-8
             "[\"\\ud800\", \"\xC3\"]",
             "[\"\\ud800\", \"\xC0\xAF\"]",
             "[\"\\ud800\",]",
             "[\"\\ud800\"] x",
             "[\"\\ud800\", 1e400]",
             "[\"\\ud800\", 01]",
             "[\"\\ud800\", \"\\x\"]",
             "[\"\\ud80\"]",
             "[\"\\ud800\", \"\t\"]",
         }) {
        EXPECT_FALSE(json_util::tryParse(std::string_view(text))) << text;
    }
}

TEST(JsonUtil, OrderedObjectWithManyKeysKeepsOrderAndFindsEachKey)
{
    // 300,000 keys took over a minute when every key was searched for by scanning.
    constexpr int kKeys = 300000;
    std::string text = "{";
    for (int i = 0; i < kKeys; ++i) {
        if (i)
            text += ',';
        text += "\"k" + std::to_string((i * 7919LL) % kKeys) + "\":" + std::to_string(i);
    }
    text += ",\"k0\":-1}"; // a repeated key keeps its place and takes the later value
    const auto value = json_util::tryParseOrdered(text);
    ASSERT_TRUE(value.has_value());
    ASSERT_EQ(value->size(), std::size_t(kKeys));
    int expected = 0;
    for (const auto &[key, member] : value->items()) {
        ASSERT_EQ(key, "k" + std::to_string((expected * 7919LL) % kKeys));
        ASSERT_EQ(member, expected == 0 ? -1 : expected);
        ++expected;
    }
    for (int i = 0; i < kKeys; i += 997)
        EXPECT_TRUE(value->contains("k" + std::to_string(i)));
    EXPECT_FALSE(value->contains("k" + std::to_string(kKeys)));
}

TEST(JsonUtil, OrderedObjectStaysConsistentWhenChanged)
{
    OrderedJson object = OrderedJson::object();
    for (int i = 0; i < 40; ++i) // past the size searched in place
        object["k" + std::to_string(i)] = i;
    object.erase("k3");
    object.erase(object.find("k10"));
    EXPECT_EQ(object.size(), 38u);
    EXPECT_FALSE(object.contains("k3"));
    EXPECT_EQ(object.at("k39"), 39);
    EXPECT_EQ(object.begin().key(), "k0");
    EXPECT_EQ(std::next(object.begin(), 3).key(), "k4");

    OrderedJson copy = object;
    copy["k3"] = 3;
    EXPECT_EQ(copy.size(), 39u);
    EXPECT_EQ((--copy.end()).key(), "k3");
    EXPECT_FALSE(object.contains("k3"));
    EXPECT_EQ(copy.value("k20", 0), 20);
    EXPECT_NE(copy, object);
    copy.erase("k3");
    EXPECT_EQ(copy, object);

    OrderedJson small = {{"z", 1}, {"a", 2}};
    small.update(OrderedJson{{"m", 3}, {"z", 4}});
    EXPECT_EQ(small.dump(), R"({"z":4,"a":2,"m":3})");
}
