#pragma once

#include <QObject>
#include <QVariant>

#include <optional>

class QDBusVariant;
class QWindow;

// The desktop's colour-scheme preference as the XDG desktop portal reports it
// ("org.freedesktop.appearance" / "color-scheme": 0 no preference, 1 prefer
// dark, 2 prefer light), unwrapped from the reply's nested variants; none when
// the reply holds no such number.
std::optional<quint32> ColorSchemeFromPortalReply(const QVariant &reply);

// Whether the title bar is dark for a colour scheme: dark only when the
// desktop prefers dark; none (leave the title bar as it is) when the
// preference could not be read.
std::optional<bool> TitleBarDarkFor(std::optional<quint32> colorScheme);

// Sets the title bar of a top-level window from the desktop's preference; on
// X11 through the window's _GTK_THEME_VARIANT property. Leaves the window
// untouched while the preference is unknown.
void ApplyTitleBarTheme(QWindow *window, std::optional<quint32> colorScheme);

// Reads the portal's colour scheme once and follows its change signal. The
// host's main function owns one and hands it to the main window.
class ColorSchemeWatcher : public QObject {
    Q_OBJECT
public:
    // Starts the read without waiting for it.
    void start();
    std::optional<quint32> colorScheme() const { return m_colorScheme; }

signals:
    void changed();

private slots:
    void onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    void setColorScheme(std::optional<quint32> scheme);

    bool m_started = false;
    std::optional<quint32> m_colorScheme;
};
