#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// Pre-filled feedback e-mails to the build's feedback address, opened in the
// system's mail program.
class UserFeedbackLauncher {
public:
    UserFeedbackLauncher() = delete;

    static QString appFeedbackUri(const QString &appVersion);
    // True when the mail program could be opened.
    static QCoro::Task<bool> openAppFeedback(QString appVersion);

    // `rating` "up" is a positive rating; anything else asks for attention.
    static QString questionDetailsUri(qint64 questionId, const QString &quizMode, const QString &rating);
    static QCoro::Task<bool> openQuestionDetails(qint64 questionId, QString quizMode, QString rating);

    // Percent-encoding of a URI component: letters, digits and - _ . ! ~ * ' ( )
    // stay; everything else becomes percent-encoded UTF-8.
    static QString encodeUriComponent(const QString &text);

    // Opens an address outside the application; false when nothing opened it.
    static QCoro::Task<bool> launchExternal(QString uri);
};
