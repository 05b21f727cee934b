#pragma once

#include "theme/tamsel_palette.h"

#include <QObject>
#include <qqmlregistration.h>

#include <memory>

class PreferencesStore;

class ThemeModeInfo {
    Q_GADGET
public:
    enum Value { system = 0, light = 1, dark = 2 };
    Q_ENUM(Value)
};
using ThemeMode = ThemeModeInfo::Value;

QString themeModeName(ThemeMode mode);

// The user's theme mode and palette, kept under "theme_mode" and
// "theme_palette". Starts on system mode and the default palette, then loads
// the stored choice on the next turn of the event loop: `choiceChanged` once
// for mode and palette together, then `loadedChanged`.
class ThemeProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
    Q_PROPERTY(int mode READ modeIndex NOTIFY choiceChanged)
    Q_PROPERTY(int palette READ paletteIndex NOTIFY choiceChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)
public:
    explicit ThemeProvider(std::shared_ptr<PreferencesStore> preferences, QObject *parent = nullptr);

    ThemeMode mode() const { return m_mode; }
    TamselPalette palette() const { return m_palette; }
    int modeIndex() const { return static_cast<int>(m_mode); }
    int paletteIndex() const { return static_cast<int>(m_palette); }
    bool isLoaded() const { return m_loaded; }

    // Reads the stored choice and notifies (the constructor queues this).
    void load();

    // Take effect at once; storing follows, and a failed store keeps the
    // value for this run.
    Q_INVOKABLE void setMode(int mode);
    Q_INVOKABLE void setPalette(int palette);
    void setMode(ThemeMode mode);
    void setPalette(TamselPalette palette);

signals:
    // Mode or palette: what the theme is made from.
    void choiceChanged();
    void loadedChanged();

private:
    void store(const QString &key, const QString &value);

    std::shared_ptr<PreferencesStore> m_preferences;
    ThemeMode m_mode = ThemeMode::system;
    TamselPalette m_palette = kDefaultPalette;
    bool m_loaded = false;
};
