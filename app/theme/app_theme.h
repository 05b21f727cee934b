#pragma once

#include "theme/tamsel_colors.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <qqmlregistration.h>

// The derived roles of one theme: colour scheme, buttons, app bar, cards and
// type faces, all worked out from a palette's colour set. Views read colours
// only from the set itself (TamselTheme.tms, which carries the kit's roles),
// so this stays on the C++ side.
struct AppThemeData {
    Q_GADGET
    QML_VALUE_TYPE(appThemeData)
    Q_PROPERTY(bool dark MEMBER dark CONSTANT)
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor onError MEMBER onError CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor onBackground MEMBER onBackground CONSTANT)
    Q_PROPERTY(QColor focus MEMBER focus CONSTANT)
    Q_PROPERTY(QColor focusRing MEMBER focusRing CONSTANT)
    Q_PROPERTY(QColor textButtonForeground MEMBER textButtonForeground CONSTANT)
    Q_PROPERTY(QColor outlinedForeground MEMBER outlinedForeground CONSTANT)
    Q_PROPERTY(QColor outlinedBorder MEMBER outlinedBorder CONSTANT)
    Q_PROPERTY(QColor buttonFill MEMBER buttonFill CONSTANT)
    Q_PROPERTY(QColor buttonForeground MEMBER buttonForeground CONSTANT)
    Q_PROPERTY(QColor appBarBackground MEMBER appBarBackground CONSTANT)
    Q_PROPERTY(QColor appBarForeground MEMBER appBarForeground CONSTANT)
    Q_PROPERTY(QColor cardColor MEMBER cardColor CONSTANT)
    Q_PROPERTY(int cardElevation MEMBER cardElevation CONSTANT)
    Q_PROPERTY(qreal cardRadius MEMBER cardRadius CONSTANT)
    Q_PROPERTY(qreal cardBorderWidth MEMBER cardBorderWidth CONSTANT)
    Q_PROPERTY(QColor cardBorder MEMBER cardBorder CONSTANT)
    Q_PROPERTY(QColor scaffoldBackground MEMBER scaffoldBackground CONSTANT)
public:
    bool dark = false;
    // False for a theme built without the colour extension.
    bool hasColors = true;
    TamselColors colors;
    QColor primary, onPrimary, secondary, onSecondary, error, onError;
    QColor surface, onSurface, background, onBackground;
    QColor focus;     // focus highlight (accent, faint)
    QColor focusRing; // width-2 ring of a focused button
    QColor textButtonForeground;
    QColor outlinedForeground, outlinedBorder;
    QColor buttonFill, buttonForeground; // filled and elevated buttons
    QColor appBarBackground, appBarForeground;
    QColor cardColor;
    int cardElevation = 2;
    qreal cardRadius = 20;
    qreal cardBorderWidth = 0;
    QColor cardBorder;
    QColor scaffoldBackground;
};

namespace AppTheme {
AppThemeData lightTheme(TamselPalette palette);
AppThemeData darkTheme(TamselPalette palette);
AppThemeData themeFor(TamselPalette palette, Brightness brightness);
// The theme's colour set; without one, the default palette's base set for the
// theme's brightness, so a view never goes without colours.
TamselColors colorsOf(const AppThemeData &theme);

inline constexpr const char *kSerifFamily = "Georgia";
inline constexpr const char *kSerifFallback = "Gelasio";
// The app's own copy of Material Icons (assets/fonts), registered at start.
inline constexpr const char *kIconFamily = "Tamsel Icons";
} // namespace AppTheme

Q_DECLARE_METATYPE(AppThemeData)
