/*
 * Checks the mailto links built for app and question feedback, then the path that hands them to
 * the URL launcher channel. Expected links are written out percent-encoded, so a change in wording
 * or in encoding shows as a mismatch. Opening goes through a handler on the registry shared with
 * the launcher and ends in a bool: the handler's answer, or false when the handler throws or none
 * is registered.
 */
#include "services/shell/user_feedback_launcher.h"

#include "channel_names.h"
#include "config/app_platform_config.h"
#include "message_channel.h"
#include "support/task_wait.h"

#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

const QString kChannel = QString::fromLatin1(Channels::urlLauncher);

// The address is read from the configuration, so the expected links follow it when it changes.
QString mailPrefix()
{
    return QStringLiteral("mailto:") + AppPlatformConfig::feedbackEmail();
}

TEST(UserFeedbackLauncherTest, AppFeedbackMail)
{
    EXPECT_EQ(UserFeedbackLauncher::appFeedbackUri(QStringLiteral("2.0.0")),
        mailPrefix()
            + QStringLiteral(
                "?subject=Tamsel%20app%20feedback&body=What%20do%20you%20like%2C%20and%20what%20could%20be%20better%3F"
                "%0A%0AApp%20version%3A%202.0.0%0A%0APlease%20do%20not%20include%20passwords%2C%20recovery"
                "%20phrases%2C%20payment%20details%2C%20or%20complete%20store%20receipts."));
    // A null version drops its whole paragraph, not just the number: the question is then followed
    // by one blank line, %0A%0A, and the closing request.
    const QString withoutVersion = UserFeedbackLauncher::appFeedbackUri(QString());
    EXPECT_FALSE(withoutVersion.contains(QStringLiteral("App%20version")));
    EXPECT_TRUE(withoutVersion.contains(QStringLiteral("better%3F%0A%0APlease")));
}

TEST(UserFeedbackLauncherTest, QuestionFeedbackMail)
{
    struct Case {
        const char *rating;
        const char *line;
    };
    // The match is exact: lower-case up gives the helpful line, while Up, down and an empty rating
    // fall to the other one.
    const Case cases[] = { { "up", "Helpful (thumbs up)" }, { "down", "Needs attention" }, { "Up", "Needs attention" },
        { "", "Needs attention" } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rating);
        const QString uri = UserFeedbackLauncher::questionDetailsUri(
            1234, QStringLiteral("daily challenge"), QString::fromUtf8(c.rating));
        ASSERT_TRUE(uri.startsWith(mailPrefix() + QStringLiteral("?subject=Tamsel%20question%20feedback&body=")));
        // The query is split while still encoded. Decoded first, an ampersand inside the body
        // would be taken for the start of another item.
        const QUrlQuery query(QUrl(uri).query(QUrl::FullyEncoded));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
            QStringLiteral("Rating: ") + QString::fromUtf8(c.line)
                + QStringLiteral(
                    "\nQuestion ID: 1234\nQuiz mode: daily challenge\n\nWhat worked well, or what should we improve?"
                    "\n\nPlease do not include passwords, recovery phrases, payment details, or complete store "
                    "receipts."));
    }
    // Parentheses stay, as in a URI component.
    EXPECT_TRUE(
        UserFeedbackLauncher::questionDetailsUri(1, QStringLiteral("q&a"), QStringLiteral("up"))
            .contains(QStringLiteral("Helpful%20(thumbs%20up)%0AQuestion%20ID%3A%201%0AQuiz%20mode%3A%20q%26a")));
    // Letters and the marks a URI component allows pass through, while é becomes its two UTF-8
    // bytes, %C3%A9.
    EXPECT_EQ(UserFeedbackLauncher::encodeUriComponent(QStringLiteral("a-_.!~*'() é/?#+")),
        QStringLiteral("a-_.!~*'()%20%C3%A9%2F%3F%23%2B"));
}

TEST(UserFeedbackLauncherTest, OpensThroughTheUrlLauncher)
{
    auto channels = std::make_shared<ChannelRegistry>();
    const UserFeedbackLauncher launcher(channels);
    QStringList launched;
    // The handler captures this by reference, so flipping it later changes the next reply without
    // registering a new handler.
    bool answer = true;
    channels->setHandler(kChannel, [&](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
        launched << method + QLatin1Char(' ') + arguments.toMap().value(QStringLiteral("url")).toString();
        co_return answer;
    });
    EXPECT_TRUE(waitForTask(launcher.openAppFeedback(QStringLiteral("2.0.0"))));
    answer = false;
    EXPECT_FALSE(waitForTask(launcher.openQuestionDetails(5, QStringLiteral("classic"), QStringLiteral("up"))));
    ASSERT_EQ(launched.size(), 2);
    EXPECT_EQ(launched[0], QStringLiteral("launch ") + UserFeedbackLauncher::appFeedbackUri(QStringLiteral("2.0.0")));

    channels->setHandler(kChannel, [](QString, QVariant) -> QCoro::Task<QVariant> {
        throw ChannelError(QStringLiteral("invalid-arguments"), QStringLiteral("bad"));
        // Never reached, but its presence makes the lambda a coroutine, so the exception travels
        // in the task and surfaces when that is awaited.
        co_return QVariant();
    });
    EXPECT_FALSE(waitForTask(launcher.openAppFeedback(QString())));
    channels->removeHandler(kChannel);
    EXPECT_FALSE(waitForTask(launcher.openAppFeedback(QString()))); // no mail program at all
}

} // namespace
