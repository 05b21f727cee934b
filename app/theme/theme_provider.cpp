#include "theme/theme_provider.h"

#include "services/storage/preferences_store.h"
#include "utils/log.h"
#include "utils/service_locator.h"

#include <QMetaObject>

namespace {
const QString kModeKey = QStringLiteral("theme_mode");
const QString kPaletteKey = QStringLiteral("theme_palette");
} // namespace

QString themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("system");
}

ThemeProvider::ThemeProvider(std::shared_ptr<PreferencesStore> preferences, QObject *parent)
    : QObject(parent), m_preferences(requireService(std::move(preferences), "PreferencesStore"))
{
    QMetaObject::invokeMethod(this, &ThemeProvider::load, Qt::QueuedConnection);
}

void ThemeProvider::load()
{
    try {
        if (const auto stored = m_preferences->getString(kModeKey)) {
            m_mode = ThemeMode::system;
            for (ThemeMode mode : {ThemeMode::system, ThemeMode::light, ThemeMode::dark}) {
                if (*stored == themeModeName(mode))
                    m_mode = mode;
            }
        }
        if (const auto stored = m_preferences->getString(kPaletteKey))
            m_palette = paletteFromStoredName(*stored).value_or(kDefaultPalette);
    } catch (const std::exception &error) {
        qCDebug(lcTheme) << "Theme settings could not be read:" << error.what();
    }
    emit choiceChanged();
    if (!m_loaded) {
        m_loaded = true;
        emit loadedChanged();
    }
}

void ThemeProvider::setMode(int mode)
{
    if (mode < 0 || mode > static_cast<int>(ThemeMode::dark))
        return;
    setMode(static_cast<ThemeMode>(mode));
}

void ThemeProvider::setPalette(int palette)
{
    if (palette < 0 || palette >= kPaletteCount)
        return;
    setPalette(static_cast<TamselPalette>(palette));
}

void ThemeProvider::setMode(ThemeMode mode)
{
    // The same choice again would restyle every page and write for nothing.
    if (m_loaded && mode == m_mode)
        return;
    m_mode = mode;
    emit choiceChanged();
    store(kModeKey, themeModeName(mode));
}

void ThemeProvider::setPalette(TamselPalette palette)
{
    if (m_loaded && palette == m_palette)
        return;
    m_palette = palette;
    emit choiceChanged();
    store(kPaletteKey, paletteStoredName(palette));
}

void ThemeProvider::store(const QString &key, const QString &value)
{
    try {
        m_preferences->setString(key, value);
    } catch (const std::exception &error) {
        qCDebug(lcTheme) << "Theme setting not stored:" << key << error.what();
    }
}
