#pragma once

#include "theme/app_theme.h"
#include "theme/tamsel_colors.h"
#include "theme/theme_metrics.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantAnimation>
#include <qqmlregistration.h>

#include <memory>

class AssetStore;
class QJSEngine;
class QQmlEngine;
class SystemAppearance;
class ThemeProvider;

// What an engine's theme is made from. The app's QML services singleton
// (`Services`) provides it, so the theme needs nothing above it.
class ThemeSource {
public:
    struct Parts {
        std::shared_ptr<ThemeProvider> provider;
        // May be null; it must outlive the theme.
        SystemAppearance *appearance = nullptr;
        std::shared_ptr<AssetStore> assets;
    };
    virtual ~ThemeSource() = default;
    // Throws ServiceNotFound when the provider or the assets are missing.
    virtual Parts themeParts() = 0;
};
#define ThemeSource_iid "org.tamsel.ThemeSource"
Q_DECLARE_INTERFACE(ThemeSource, ThemeSource_iid)

// The theme as views see it: `tms` is the colour set of the active palette
// and mode (animated across a change) and the one way views reach colours;
// `metrics` the kit's sizes.
// Follows its ThemeProvider and, in system mode, the desktop's colour-scheme
// preference. QML gets one per engine, made from the services attached to
// that engine.
class TamselTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(TamselColors tms READ tms NOTIFY tmsChanged)
    Q_PROPERTY(bool dark READ isDark NOTIFY themeChanged)
    Q_PROPERTY(int palette READ paletteIndex NOTIFY themeChanged)
    Q_PROPERTY(int mode READ modeIndex NOTIFY themeChanged)
    Q_PROPERTY(int paletteCount READ paletteCount CONSTANT)
    Q_PROPERTY(QString serifFamily READ serifFamily CONSTANT)
    Q_PROPERTY(QString sansFamily READ sansFamily CONSTANT)
    Q_PROPERTY(QString iconFamily READ iconFamily CONSTANT)
    // The kit's spacing, radii, paddings and control sizes.
    Q_PROPERTY(ThemeMetrics metrics READ metrics CONSTANT)
    // The card style of the mode: a shade under light cards, a hairline
    // border (tms.cardBorder) round dark ones.
    Q_PROPERTY(int cardElevation READ cardElevation NOTIFY themeChanged)
    Q_PROPERTY(qreal cardBorderWidth READ cardBorderWidth NOTIFY themeChanged)
    Q_PROPERTY(qreal viewWidth READ viewWidth WRITE setViewWidth NOTIFY textScaleChanged)
    Q_PROPERTY(qreal platformTextScale READ platformTextScale WRITE setPlatformTextScale NOTIFY textScaleChanged)
    Q_PROPERTY(qreal textScale READ textScale NOTIFY textScaleChanged)
    Q_PROPERTY(bool wide READ isWide NOTIFY textScaleChanged)
    // False when the desktop turned animations off or scaled them to nothing.
    Q_PROPERTY(bool animationsEnabled READ animationsEnabled NOTIFY animationsEnabledChanged)
    Q_PROPERTY(int transitionMs READ transitionMs WRITE setTransitionMs NOTIFY transitionMsChanged)
    // Every animation's duration is its designed length times this (the
    // desktop's animation duration factor; 1 as designed, 0 at once):
    // `duration: 220 * TamselTheme.durationScale`.
    Q_PROPERTY(qreal durationScale READ durationScale NOTIFY durationScaleChanged)
public:
    // `appearance` may be null (light, animated); it must outlive the theme.
    TamselTheme(std::shared_ptr<ThemeProvider> provider, SystemAppearance *appearance,
                std::shared_ptr<AssetStore> assets, QObject *parent = nullptr);

    // The QML singleton of an engine, made from what the engine's `Services`
    // singleton provides.
    static TamselTheme *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    // Registers the shipped fonts once per process.
    static void loadFonts(const AssetStore &assets);

    TamselColors tms() const { return m_tms; }
    AppThemeData theme() const { return m_theme; }
    bool isDark() const { return m_theme.dark; }
    int paletteIndex() const;
    int modeIndex() const;
    int paletteCount() const;
    QString serifFamily() const { return QString::fromLatin1(AppTheme::kSerifFamily); }
    QString sansFamily() const { return QStringLiteral("Lato"); }
    QString iconFamily() const { return QString::fromLatin1(AppTheme::kIconFamily); }
    ThemeMetrics metrics() const { return {}; }
    int cardElevation() const { return m_theme.cardElevation; }
    qreal cardBorderWidth() const { return m_theme.cardBorderWidth; }
    qreal viewWidth() const { return m_viewWidth; }
    void setViewWidth(qreal width);
    qreal platformTextScale() const { return m_platformTextScale; }
    void setPlatformTextScale(qreal scale);
    qreal textScale() const;
    bool isWide() const;
    bool animationsEnabled() const;
    int transitionMs() const { return m_transitionMs; }
    qreal durationScale() const;
    void setTransitionMs(int ms);

    Q_INVOKABLE void setMode(int mode);
    Q_INVOKABLE void setPalette(int palette);
    Q_INVOKABLE QString paletteLabel(int palette) const;
    // A file URL of a shipped asset ("assets/branding/tamsel.svg"); empty when missing.
    Q_INVOKABLE QUrl assetUrl(const QString &key) const;
    Q_INVOKABLE QColor withAlpha(const QColor &color, int alpha) const;
    // A translucent fill as it shows over an opaque colour.
    Q_INVOKABLE QColor over(const QColor &fill, const QColor &under) const;
    Q_INVOKABLE QColor inkFor(const QColor &ink, const QColor &background) const;
    // A faded tone (a colour at reduced alpha) as it shows on the
    // background, moved by inkFor until it reads there.
    Q_INVOKABLE QColor readableTint(const QColor &tint, const QColor &background) const;
    Q_INVOKABLE QColor fillFor(const QColor &ink, const QColor &fill) const;
    Q_INVOKABLE QColor readableOn(const QColor &background, const QColor &first, const QColor &second) const;
    Q_INVOKABLE qreal contrastRatio(const QColor &a, const QColor &b) const;

signals:
    void tmsChanged();
    void themeChanged();
    void textScaleChanged();
    void animationsEnabledChanged();
    void transitionMsChanged();
    void durationScaleChanged();

private:
    void refresh(bool animate);
    void setTms(const TamselColors &colors);

    std::shared_ptr<ThemeProvider> m_provider;
    QPointer<SystemAppearance> m_appearance;
    std::shared_ptr<AssetStore> m_assets;
    AppThemeData m_theme;
    TamselColors m_tms;
    TamselColors m_from;
    QVariantAnimation m_animation;
    qreal m_viewWidth = 0;
    qreal m_platformTextScale = 1;
    int m_transitionMs = 200;
};
