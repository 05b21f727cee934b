#include "title_bar_theme.h"

#include <QDBusVariant>

#include <gtest/gtest.h>

namespace {

struct ThemeCase {
    const char *name;
    std::optional<quint32> colorScheme;
    std::optional<bool> dark;
};

class TitleBarDarkForTest : public ::testing::TestWithParam<ThemeCase> {};

TEST_P(TitleBarDarkForTest, DarkOnlyWhenTheDesktopPrefersDark)
{
    EXPECT_EQ(TitleBarDarkFor(GetParam().colorScheme), GetParam().dark);
}

INSTANTIATE_TEST_SUITE_P(Table, TitleBarDarkForTest,
                         ::testing::Values(ThemeCase{"preferDark", 1u, true},
                                           ThemeCase{"preferLight", 2u, false},
                                           ThemeCase{"noPreference", 0u, false},
                                           ThemeCase{"unknownValue", 7u, false},
                                           ThemeCase{"unreadable", std::nullopt, std::nullopt}),
                         [](const auto &info) { return std::string(info.param.name); });

struct ReplyCase {
    const char *name;
    QVariant reply;
    std::optional<quint32> scheme;
};

class PortalReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(PortalReplyTest, UnwrapsTheNestedVariants)
{
    EXPECT_EQ(ColorSchemeFromPortalReply(GetParam().reply), GetParam().scheme);
}

QVariant wrapped(const QVariant &value, int times)
{
    QVariant v = value;
    for (int i = 0; i < times; ++i)
        v = QVariant::fromValue(QDBusVariant(v));
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PortalReplyTest,
    ::testing::Values(ReplyCase{"readWrapsTwice", wrapped(QVariant(quint32(1)), 2), 1u},
                      ReplyCase{"readOneWrapsOnce", wrapped(QVariant(quint32(2)), 1), 2u},
                      ReplyCase{"plainNumber", QVariant(quint32(0)), 0u},
                      ReplyCase{"signedNumber", wrapped(QVariant(int(1)), 1), 1u},
                      ReplyCase{"negative", wrapped(QVariant(int(-1)), 1), std::nullopt},
                      ReplyCase{"text", wrapped(QVariant(QStringLiteral("dark")), 2), std::nullopt},
                      ReplyCase{"nothing", QVariant(), std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
