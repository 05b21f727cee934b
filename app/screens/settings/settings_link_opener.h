#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

class UserFeedbackLauncher;

// The rows of the settings that open something outside the app: the app
// feedback mail and the link rows. When nothing opened, it says where to go
// by hand.
class SettingsLinkOpener : public QObject {
    Q_OBJECT
public:
    // No launcher: a build that cannot open anything outside.
    explicit SettingsLinkOpener(std::shared_ptr<UserFeedbackLauncher> launcher, QObject *parent = nullptr);

    // "Send app feedback"; `version` goes into the mail.
    void openAppFeedback(const QString &version);
    // "merch", "privacy", "terms" or "support"; anything else opens nothing.
    void openLink(const QString &which, const QString &version);

signals:
    void said(const QString &message);

private:
    QCoro::Task<> _launch(QString address);

    std::shared_ptr<UserFeedbackLauncher> m_launcher;
};
