/*
 * Builds mailto: addresses with the subject and body already filled in, and hands them to the
 * platform over a message channel. Each open method makes its address with the matching static
 * function and passes it to launchExternal, which turns the platform's reply into a bool. The
 * address builders use no channel, so they work without an instance.
 */
#include "services/shell/user_feedback_launcher.h"

#include "channel_names.h"
#include "config/app_platform_config.h"
#include "message_channel.h"
#include "utils/log.h"
#include "utils/service_locator.h"

#include <QUrl>
#include <QVariantMap>

namespace {

const QString kPrivacyNote
    = QStringLiteral("Please do not include passwords, recovery phrases, payment details, or complete store receipts.");

// Subject and body are encoded separately, since a raw "&" or line break in either would break the
// query: "a & b" becomes "a%20%26%20b".
QString mailUri(const QString &subject, const QString &body)
{
    return QStringLiteral("mailto:") + AppPlatformConfig::feedbackEmail() + QStringLiteral("?subject=")
        + UserFeedbackLauncher::encodeUriComponent(subject) + QStringLiteral("&body=")
        + UserFeedbackLauncher::encodeUriComponent(body);
}

} // namespace

UserFeedbackLauncher::UserFeedbackLauncher(std::shared_ptr<ChannelRegistry> channels)
    : m_channels(requireService(std::move(channels), "ChannelRegistry"))
{
}

QString UserFeedbackLauncher::encodeUriComponent(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

QString UserFeedbackLauncher::appFeedbackUri(const QString &appVersion)
{
    QString body = QStringLiteral("What do you like, and what could be better?\n\n");
    // An empty version drops the whole line rather than leaving a bare label.
    if (!appVersion.isEmpty())
        body += QStringLiteral("App version: ") + appVersion + QStringLiteral("\n\n");
    body += kPrivacyNote;
    return mailUri(QStringLiteral("Tamsel app feedback"), body);
}

QString UserFeedbackLauncher::questionDetailsUri(qint64 questionId, const QString &quizMode, const QString &rating)
{
    // The match is exact, so "Up" also reads as "Needs attention".
    const QString body = QStringLiteral("Rating: ")
        + (rating == QLatin1String("up") ? QStringLiteral("Helpful (thumbs up)") : QStringLiteral("Needs attention"))
        + QStringLiteral("\nQuestion ID: ") + QString::number(questionId) + QStringLiteral("\nQuiz mode: ") + quizMode
        + QStringLiteral("\n\nWhat worked well, or what should we improve?\n\n") + kPrivacyNote;
    return mailUri(QStringLiteral("Tamsel question feedback"), body);
}

// Takes the text by value so that the coroutine keeps its own copy while suspended.
QCoro::Task<bool> UserFeedbackLauncher::launchExternal(QString uri) const
{
    QVariantMap arguments;
    arguments.insert(QStringLiteral("url"), uri);
    try {
        const QVariant opened = co_await MessageChannel(m_channels, QString::fromLatin1(Channels::urlLauncher))
                                    .invoke(QStringLiteral("launch"), arguments);
        // An empty reply converts to false.
        co_return opened.toBool();
    } catch (const ChannelError &error) {
        // Only ChannelError becomes false; any other exception reaches the awaiting caller.
        qCDebug(lcShell).noquote() << "Could not open an external address:" << error.code();
        co_return false;
    }
}

QCoro::Task<bool> UserFeedbackLauncher::openAppFeedback(QString appVersion) const
{
    co_return co_await launchExternal(appFeedbackUri(appVersion));
}

QCoro::Task<bool> UserFeedbackLauncher::openQuestionDetails(qint64 questionId, QString quizMode, QString rating) const
{
    co_return co_await launchExternal(questionDetailsUri(questionId, quizMode, rating));
}
