/*
 * Follows the desktop's colour scheme and animation settings over the session bus. The first
 * values come from asynchronous reads and later ones from the change signal; both are unwrapped
 * and pass through apply, which picks the setter. A setter emits only when its value really
 * changes.
 */
#include "services/platform/system_appearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <algorithm>

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
const QString kGnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString kAnimations = QStringLiteral("enable-animations");

// The portal's Read wraps the value in one or two variants.
QVariant unwrap(QVariant value)
{
    // Loops because the nesting depth varies; a value that is not wrapped comes back as it is.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}
} // namespace

SystemAppearance::SystemAppearance(QObject *parent) : QObject(parent) {}

void SystemAppearance::watchDesktop()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the first reads, so a change made while they are under way is still
    // reported.
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    read(kAppearance, kColorScheme);
    read(kGnomeInterface, kAnimations);
}

void SystemAppearance::read(const QString &group, const QString &key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << group << key;
    // Asynchronous with a limit of 2000 ms, so a slow or absent portal does not hold up the
    // caller.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, group, key]() {
        QDBusPendingReply<QVariant> reply = *watcher;
        // A failed read leaves the current value, at first the default, in place.
        if (!reply.isError())
            apply(group, key, unwrap(reply.value()));
        watcher->deleteLater();
    });
}

void SystemAppearance::onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    apply(group, key, unwrap(value.variant()));
}

void SystemAppearance::apply(const QString &group, const QString &key, const QVariant &value)
{
    // Group and key are both compared because the signal also reports settings that are of no
    // interest here.
    if (group == kAppearance && key == kColorScheme) {
        // 0 no preference, 1 prefer dark, 2 prefer light.
        setPrefersDark(value.toUInt() == 1);
    } else if (group == kGnomeInterface && key == kAnimations && value.canConvert<bool>()) {
        setAnimationsEnabled(value.toBool());
    }
}

void SystemAppearance::setPrefersDark(bool dark)
{
    if (m_prefersDark == dark)
        return;
    m_prefersDark = dark;
    emit prefersDarkChanged();
}

void SystemAppearance::setAnimationsEnabled(bool enabled)
{
    if (m_animationsEnabled == enabled)
        return;
    m_animationsEnabled = enabled;
    emit animationsEnabledChanged();
}

void SystemAppearance::setAnimationDurationFactor(qreal factor)
{
    factor = std::max<qreal>(0, factor);
    // qFuzzyCompare is unreliable when a value is 0, which is a valid factor here; adding 1 to
    // both sides moves the comparison away from zero.
    if (qFuzzyCompare(factor + 1, m_animationDurationFactor + 1))
        return;
    m_animationDurationFactor = factor;
    emit animationDurationFactorChanged();
}
