#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class ChannelRegistry;

// Pre-filled feedback e-mails to the build's feedback address, opened in the
// system's mail program through the URL launcher channel.
class UserFeedbackLauncher {
public:
    explicit UserFeedbackLauncher(std::shared_ptr<ChannelRegistry> channels);

    static QString appFeedbackUri(const QString &appVersion);
    // True when the mail program could be opened.
    QCoro::Task<bool> openAppFeedback(QString appVersion) const;

    // `rating` "up" is a positive rating; anything else asks for attention.
    static QString questionDetailsUri(qint64 questionId, const QString &quizMode, const QString &rating);
    QCoro::Task<bool> openQuestionDetails(qint64 questionId, QString quizMode, QString rating) const;

    // Percent-encoding of a URI component: letters, digits and - _ . ! ~ * ' ( )
    // stay; everything else becomes percent-encoded UTF-8.
    static QString encodeUriComponent(const QString &text);

    // Opens an address outside the application; false when nothing opened it.
    QCoro::Task<bool> launchExternal(QString uri) const;

private:
    std::shared_ptr<ChannelRegistry> m_channels;
};
