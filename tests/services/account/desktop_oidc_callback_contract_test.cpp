/*
 * Pins the exact form of the one accepted redirect address, and the way a raw callback query
 * becomes ordered, decoded name and value pairs, using literals without a socket.
 */
#include "services/account/desktop_oidc_callback_contract.h"

#include <gtest/gtest.h>

TEST(ValidDesktopOidcRedirect, AcceptsOnlyTheLoopbackCallbackWithAPort)
{
    const struct {
        const char *uri;
        bool valid;
    } cases[] = {
        {"http://127.0.0.1:17745/callback", true},
        {"http://127.0.0.1:1/callback", true},
        {"http://127.0.0.1/callback", false},          // default port
        {"http://127.0.0.1:80/callback", false},       // normalizes away
        {"http://localhost:17745/callback", false},
        {"http://127.0.0.1:17745/callback/", false},
        {"http://127.0.0.1:17745/callback?x=1", false},
        {"http://127.0.0.1:17745/callback#x", false},
        {"https://127.0.0.1:17745/callback", false},
        {"http://user@127.0.0.1:17745/callback", false},
        {"http://127.0.0.1:17745/Callback", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(validDesktopOidcRedirect(QUrl(QString::fromLatin1(c.uri))), c.valid) << c.uri;
}

TEST(ParseCallbackQuery, DecodesInOrderAndKeepsRepeats)
{
    // Five pieces give four pairs: the empty one between the two ampersands is dropped, and
    // "flag", having no equals sign, gets an empty value.
    const auto params = parseCallbackQuery("code=a%2Fb&state=s+1&&state=x&flag");
    ASSERT_TRUE(params);
    ASSERT_EQ(params->size(), 4);
    EXPECT_EQ((*params)[0], std::make_pair(QStringLiteral("code"), QStringLiteral("a/b")));
    EXPECT_EQ((*params)[1].second, QStringLiteral("s 1"));
    EXPECT_EQ((*params)[2].second, QStringLiteral("x"));
    EXPECT_EQ((*params)[3], std::make_pair(QStringLiteral("flag"), QString()));
    // The bytes FF and FE never occur in UTF-8, so the whole query is refused.
    EXPECT_FALSE(parseCallbackQuery("code=%FF%FE"));
}
