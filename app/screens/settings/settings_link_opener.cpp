/*
 * Turns a settings row into a launch outside the app, run as a guarded coroutine. A link goes from
 * its row name to an address and on to _launch, and an unknown name ends before a coroutine
 * starts. This object may be destroyed while a launch is pending, so the coroutines test a
 * QPointer to it before they emit said.
 */
#include "settings_link_opener.h"

#include "settings_links.h"
#include "services/shell/user_feedback_launcher.h"
#include "utils/guarded_start.h"
#include "utils/log.h"

#include <QPointer>

SettingsLinkOpener::SettingsLinkOpener(std::shared_ptr<UserFeedbackLauncher> launcher, QObject *parent)
    : QObject(parent), m_launcher(std::move(launcher))
{
}

void SettingsLinkOpener::openAppFeedback(const QString &version)
{
    // Without a launcher this row stays silent, while openLink still tells where to go by hand.
    if (!m_launcher)
        return;
    QPointer<SettingsLinkOpener> self(this);
    std::shared_ptr<UserFeedbackLauncher> launcher = m_launcher;
    startGuarded("app feedback mail", [self, launcher, version]() -> QCoro::Task<> {
        const bool opened = co_await launcher->openAppFeedback(version);
        if (!opened && self)
            emit self->said(QStringLiteral("Could not open your email app."));
    });
}

void SettingsLinkOpener::openLink(const QString &which, const QString &version)
{
    const QString address = settingsLinkAddress(which, version);
    if (address.isEmpty())
        return;
    QPointer<SettingsLinkOpener> self(this);
    startGuarded("settings link", [self, address]() -> QCoro::Task<> {
        if (self)
            co_await self->_launch(address);
    });
}

// The address is taken by value so the coroutine keeps its own copy while suspended.
QCoro::Task<> SettingsLinkOpener::_launch(QString address)
{
    QPointer<SettingsLinkOpener> self(this);
    bool opened = false;
    // A missing launcher and an exception both leave opened false, so they end in the same message
    // as a launch that returned false.
    if (std::shared_ptr<UserFeedbackLauncher> launcher = m_launcher) {
        try {
            opened = co_await launcher->launchExternal(address);
        } catch (const std::exception &error) {
            qCDebug(lcShell) << "Opening a settings link failed:" << error.what();
        }
    }
    if (!opened && self)
        emit self->said(settingsLinkFailureText(address));
}
