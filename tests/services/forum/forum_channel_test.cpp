/*
 * Checks two helpers for forum requests: one joins an origin and a path into an endpoint, the
 * other cancels a group of running exchanges. An endpoint is produced only for a bare https
 * origin. Cancelling must tolerate an exchange that removes itself while the set is being worked
 * through.
 */
#include "services/forum/forum_channel.h"

#include <gtest/gtest.h>

TEST(ForumChannelTest, EndpointsComeOnlyFromAnHttpsOrigin)
{
    const QString path = QStringLiteral("/app-platform/v1/forum/public");
    struct Case {
        const char *origin;
        const char *endpoint; // "" for none
    };
    // A port and a single trailing slash are accepted, but a base path, query, fragment, user name
    // or missing scheme yields no endpoint.
    const QList<Case> cases{
        {"https://platform.example.org", "https://platform.example.org/app-platform/v1/forum/public"},
        {"https://platform.example.org/", "https://platform.example.org/app-platform/v1/forum/public"},
        {"https://127.0.0.1:8443", "https://127.0.0.1:8443/app-platform/v1/forum/public"},
        {"", ""},
        {"http://platform.example.org", ""},
        {"https://", ""},
        {"https://platform.example.org/base", ""},
        {"https://platform.example.org?x=1", ""},
        {"https://platform.example.org#top", ""},
        {"https://user@platform.example.org", ""},
        {"platform.example.org", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.origin);
        const auto endpoint = forumPlatformEndpoint(QString::fromLatin1(c.origin), path);
        // A missing endpoint is turned into an empty string, so it can be compared with the "" in
        // the table.
        EXPECT_EQ(endpoint ? endpoint->toString() : QString(), QString::fromLatin1(c.endpoint));
    }
}

TEST(ForumChannelTest, CancellingFiresEverySignalOnceAndKeepsThemUntilRemoved)
{
    ForumCancelSet set;
    const auto first = set.add();
    const auto second = set.add();
    int fired = 0;
    // An exchange that ends while the set is being cancelled removes itself.
    QObject::connect(first.get(), &HttpAbort::aborted, [&] {
        ++fired;
        set.remove(first);
    });
    QObject::connect(second.get(), &HttpAbort::aborted, [&] { ++fired; });

    set.cancelAll();
    // The second entry is still in the set, yet its signal must not fire again: the count stays at
    // 2.
    set.cancelAll();

    EXPECT_EQ(fired, 2);
    EXPECT_TRUE(second->isAborted());
    EXPECT_EQ(set.size(), 1u);
}
