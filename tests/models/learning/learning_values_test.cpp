/*
 * Pins down how loosely typed learning values are read: dates, https addresses and non-blank
 * texts. The readers return an empty optional on refusal, so the tests check has_value() or
 * compare the optional with the expected value. Table rows hold an input beside its expected
 * verdict and are streamed into the failure message to name the failing row.
 */
#include "models/learning/learning_values.h"

#include <gtest/gtest.h>

namespace {

TEST(LearningValues, StrictDates)
{
    const struct {
        const char *text;
        bool valid;
    } rows[] = {
        {"2024-02-29", true},  {"2025-02-29", false}, {"2025-02-30", false}, {"2024-13-01", false},
        {"2024-00-10", false}, {"2024-6-01", false},  {" 2024-06-01", false}, {"2024-06-01 ", false},
        {"2024/06/01", false}, {"+024-06-01", false}, {"0000-01-01", false}, {"9999-12-31", true},
        {"2024-06-01T00:00", false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(learningStrictDate(OrderedJson(row.text)).has_value(), row.valid) << row.text;
    EXPECT_EQ(learningStrictDate(OrderedJson("2024-02-29")), QDate(2024, 2, 29));
    // A JSON number is refused even when its digits spell a date.
    EXPECT_FALSE(learningStrictDate(OrderedJson(20240229)));
}

TEST(LearningValues, LenientDatesKeepTheDayAsWritten)
{
    EXPECT_EQ(learningLenientDate(OrderedJson("2024-05-01")), QDate(2024, 5, 1));
    // 23:30Z is already 2 May at +09:00, so converting to such a zone before taking the day would
    // give the wrong date.
    EXPECT_EQ(learningLenientDate(OrderedJson("2024-05-01T23:30:00Z")), QDate(2024, 5, 1));
    EXPECT_EQ(learningLenientDate(OrderedJson("2024-05-01T23:30:00.250+09:00")), QDate(2024, 5, 1));
    // The time part is discarded but still has to be valid.
    EXPECT_FALSE(learningLenientDate(OrderedJson("2024-05-01T25:00:00Z")));
    EXPECT_FALSE(learningLenientDate(OrderedJson("2024-05-32T10:00:00Z")));
    EXPECT_FALSE(learningLenientDate(OrderedJson("2024-05-01x")));
    EXPECT_FALSE(learningLenientDate(OrderedJson("yesterday")));
}

TEST(LearningValues, HttpsAddresses)
{
    const struct {
        const char *text;
        bool withPort;   // accepted where a port is allowed
        bool withoutPort; // accepted where it is not
    } rows[] = {
        {"https://example.org", true, true},
        {"https://example.org/a/b?c=d#e", true, true},
        {"https://example.org/?mail=a@b.org", true, true},
        {"HTTPS://Example.org/a", true, true},
        {"https://[2001:db8::1]/a", true, true},
        {"https://example.org:8443/a", true, false},
        {"https://example.org:443/a", true, false},
        {"https://[2001:db8::1]:8443/a", true, false},
        {"https://example.org:/a", true, false},
        {"http://example.org/a", false, false},
        {"ftp://example.org/a", false, false},
        {"https:///a", false, false},
        {"https:example.org", false, false},
        {"https://ann@example.org/a", false, false},
        {"https://ann:pw@example.org/a", false, false},
        {"https://@example.org/a", false, false},
        {"https://exa mple.org/a", false, false},
        {" https://example.org/a", false, false},
        {"https://example.org/a\n", false, false},
        {"//example.org/a", false, false},
    };
    for (const auto &row : rows) {
        const QString text = QString::fromUtf8(row.text);
        // The default options allow a port, so this call is compared with withPort.
        EXPECT_EQ(learningHttpsUrl(text).has_value(), row.withPort) << row.text;
        // With ports off, even the default :443 and an empty port after the colon are refused,
        // while colons inside IPv6 brackets do not count.
        EXPECT_EQ(learningHttpsUrl(text, {.allowPort = false}).has_value(), row.withoutPort) << row.text;
    }
}

TEST(LearningValues, BlankTexts)
{
    EXPECT_TRUE(learningBlank(QString()));
    // U+FEFF counts as blank here although QString::trimmed() leaves it in place.
    EXPECT_TRUE(learningBlank(QStringLiteral(" \t\n\u00a0\u3000\ufeff")));
    EXPECT_FALSE(learningBlank(QStringLiteral(" a ")));
    EXPECT_FALSE(learningNonBlankText(OrderedJson(3)));
    EXPECT_EQ(learningNonBlankText(OrderedJson(" a ")), QStringLiteral(" a "));
}

} // namespace
