#include "theme/tamsel_theme.h"

#include "theme/theme_provider.h"
#include "theme/contrast.h"
#include "theme/text_scale.h"
#include "services/storage/asset_store.h"
#include "services/platform/system_appearance.h"
#include "utils/log.h"
#include "utils/service_locator.h"

#include <QFont>
#include <QFontDatabase>
#include <QQmlEngine>

namespace {
const char *const kFontAssets[] = {
    "assets/fonts/Gelasio-Regular.ttf",
    "assets/fonts/Gelasio-Italic.ttf",
    "assets/fonts/Gelasio-SemiBold.ttf",
    "assets/fonts/Gelasio-Bold.ttf",
    "assets/fonts/TamselIcons-Regular.ttf",
};
} // namespace

TamselTheme::TamselTheme(std::shared_ptr<ThemeProvider> provider, SystemAppearance *appearance,
                         std::shared_ptr<AssetStore> assets, QObject *parent)
    : QObject(parent), m_provider(requireService(std::move(provider), "ThemeProvider")), m_appearance(appearance),
      m_assets(requireService(std::move(assets), "AssetStore"))
{
    loadFonts(*m_assets);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        setTms(m_from.lerp(m_theme.colors, value.toDouble()));
    });
    connect(m_provider.get(), &ThemeProvider::choiceChanged, this, [this]() { refresh(true); });
    if (m_appearance) {
        connect(m_appearance, &SystemAppearance::prefersDarkChanged, this, [this]() { refresh(true); });
        // Turned off mid-transition: the refresh jumps to the final colours.
        connect(m_appearance, &SystemAppearance::animationsEnabledChanged, this, [this]() {
            emit animationsEnabledChanged();
            refresh(true);
        });
        connect(m_appearance, &SystemAppearance::animationDurationFactorChanged, this, [this]() {
            emit durationScaleChanged();
            emit animationsEnabledChanged();
            refresh(true);
        });
    }
    refresh(false);
}

TamselTheme *TamselTheme::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    const int servicesType = qmlTypeId("Tamsel", 1, 0, "Services");
    auto *source = qobject_cast<ThemeSource *>(qmlEngine->singletonInstance<QObject *>(servicesType));
    if (!source) {
        qCCritical(lcTheme) << "TamselTheme: no services are attached to this QML engine";
        return nullptr;
    }
    ThemeSource::Parts parts = source->themeParts();
    // Owned by the engine: each engine has its own theme.
    return new TamselTheme(std::move(parts.provider), parts.appearance, std::move(parts.assets));
}

void TamselTheme::loadFonts(const AssetStore &assets)
{
    // Application fonts belong to the process: added once, from the first
    // asset store that has them.
    static bool loaded = false;
    if (loaded)
        return;
    for (const char *key : kFontAssets) {
        // A font on disk is added by its path: FreeType maps the file, where
        // bytes read first are copied and kept on the heap for good.
        const QString path = assets.filePath(QString::fromLatin1(key));
        int id = -1;
        if (!path.isEmpty())
            id = QFontDatabase::addApplicationFont(path);
        else if (const auto bytes = assets.read(QString::fromLatin1(key)))
            id = QFontDatabase::addApplicationFontFromData(*bytes);
        if (id >= 0)
            loaded = true;
        else
            qCDebug(lcTheme) << "Font not loaded:" << key;
    }
    // Views ask for Georgia; where the desktop has none, Gelasio stands in.
    QFont::insertSubstitution(QString::fromLatin1(AppTheme::kSerifFamily), QString::fromLatin1(AppTheme::kSerifFallback));
}

int TamselTheme::paletteIndex() const
{
    return static_cast<int>(m_provider->palette());
}

int TamselTheme::modeIndex() const
{
    return static_cast<int>(m_provider->mode());
}

int TamselTheme::paletteCount() const
{
    return kPaletteCount;
}

void TamselTheme::refresh(bool animate)
{
    const ThemeMode mode = m_provider->mode();
    const bool dark = mode == ThemeMode::dark || (mode == ThemeMode::system && m_appearance && m_appearance->prefersDark());
    m_theme = AppTheme::themeFor(m_provider->palette(), dark ? Brightness::dark : Brightness::light);
    emit themeChanged();
    m_animation.stop();
    const int duration = qRound(m_transitionMs * durationScale());
    if (animate && animationsEnabled() && duration > 0 && m_tms != m_theme.colors) {
        m_from = m_tms;
        m_animation.setDuration(duration);
        m_animation.start();
    } else {
        setTms(m_theme.colors);
    }
}

void TamselTheme::setTms(const TamselColors &colors)
{
    if (colors == m_tms)
        return;
    m_tms = colors;
    emit tmsChanged();
}

void TamselTheme::setViewWidth(qreal width)
{
    if (qFuzzyCompare(width + 1, m_viewWidth + 1))
        return;
    m_viewWidth = width;
    emit textScaleChanged();
}

void TamselTheme::setPlatformTextScale(qreal scale)
{
    if (qFuzzyCompare(scale, m_platformTextScale))
        return;
    m_platformTextScale = scale;
    emit textScaleChanged();
}

qreal TamselTheme::textScale() const
{
    return textScaleFor(m_platformTextScale, m_viewWidth);
}

bool TamselTheme::isWide() const
{
    return m_viewWidth > kWideLayoutWidth;
}

bool TamselTheme::animationsEnabled() const
{
    // Durations scaled to nothing leave nothing to animate.
    return !m_appearance || (m_appearance->animationsEnabled() && m_appearance->animationDurationFactor() > 0);
}

qreal TamselTheme::durationScale() const
{
    return m_appearance ? m_appearance->animationDurationFactor() : 1;
}

void TamselTheme::setTransitionMs(int ms)
{
    if (ms == m_transitionMs)
        return;
    m_transitionMs = ms;
    emit transitionMsChanged();
}

void TamselTheme::setMode(int mode)
{
    m_provider->setMode(mode);
}

void TamselTheme::setPalette(int palette)
{
    m_provider->setPalette(palette);
}

QString TamselTheme::paletteLabel(int palette) const
{
    if (palette < 0 || palette >= kPaletteCount)
        return {};
    return ::paletteLabel(static_cast<TamselPalette>(palette));
}

QUrl TamselTheme::assetUrl(const QString &key) const
{
    const QString path = m_assets->filePath(key);
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

QColor TamselTheme::withAlpha(const QColor &color, int alpha) const
{
    QColor c = color;
    c.setAlpha(std::clamp(alpha, 0, 255));
    return c;
}

QColor TamselTheme::over(const QColor &fill, const QColor &under) const
{
    return compositeOver(fill, under);
}

QColor TamselTheme::readableTint(const QColor &tint, const QColor &background) const
{
    return ::inkFor(compositeOver(tint, background), background);
}

QColor TamselTheme::inkFor(const QColor &ink, const QColor &background) const
{
    return ::inkFor(ink, background);
}

QColor TamselTheme::fillFor(const QColor &ink, const QColor &fill) const
{
    return ::fillFor(ink, fill);
}

QColor TamselTheme::readableOn(const QColor &background, const QColor &first, const QColor &second) const
{
    return ::readableOn(background, first, second);
}

qreal TamselTheme::contrastRatio(const QColor &a, const QColor &b) const
{
    return ::contrastRatio(a, b);
}
