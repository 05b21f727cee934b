// The Linux layer of the host: the title bar follows the desktop's
// colour-scheme setting read from the XDG desktop portal.
#include "title_bar_theme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstring>

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    free(reply);
    return atom;
}

void setGtkThemeVariant(QWindow *window, bool dark)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    const xcb_atom_t property = internAtom(connection, "_GTK_THEME_VARIANT");
    const xcb_atom_t utf8 = internAtom(connection, "UTF8_STRING");
    if (property == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return;
    const char *value = dark ? "dark" : "light";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), property, utf8, 8,
                        static_cast<uint32_t>(std::strlen(value)), value);
    xcb_flush(connection);
}

} // namespace

std::optional<quint32> ColorSchemeFromPortalReply(const QVariant &reply)
{
    QVariant value = reply;
    for (int depth = 0; depth < 4 && value.userType() == qMetaTypeId<QDBusVariant>();
         ++depth)
        value = qvariant_cast<QDBusVariant>(value).variant();
    switch (value.typeId()) {
    case QMetaType::UInt:
        return value.toUInt();
    case QMetaType::Int:
        if (value.toInt() >= 0)
            return static_cast<quint32>(value.toInt());
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<bool> TitleBarDarkFor(std::optional<quint32> colorScheme)
{
    if (!colorScheme)
        return std::nullopt;
    return *colorScheme == 1;
}

void ApplyTitleBarTheme(QWindow *window, std::optional<quint32> colorScheme)
{
    if (!window || !window->handle())
        return;
    const std::optional<bool> dark = TitleBarDarkFor(colorScheme);
    if (!dark)
        return;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        setGtkThemeVariant(window, *dark);
}

void ColorSchemeWatcher::start()
{
    if (m_started)
        return;
    m_started = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("Read"));
    read << kAppearance << kColorScheme;
    // Asynchronous: start-up never waits for the portal.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        if (const auto scheme = ColorSchemeFromPortalReply(reply.arguments().first()))
            setColorScheme(scheme);
    });
}

void ColorSchemeWatcher::onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    if (nameSpace != kAppearance || key != kColorScheme)
        return;
    if (const auto scheme = ColorSchemeFromPortalReply(QVariant::fromValue(value)))
        setColorScheme(scheme);
}

void ColorSchemeWatcher::setColorScheme(std::optional<quint32> scheme)
{
    if (scheme == m_colorScheme)
        return;
    m_colorScheme = scheme;
    emit changed();
}
