#include "theme/app_theme.h"

#include "theme/contrast.h"

namespace {

QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

} // namespace

namespace AppTheme {

AppThemeData lightTheme(TamselPalette palette)
{
    const TamselColors k = TamselColors::forPalette(palette, Brightness::light);
    AppThemeData t;
    t.dark = false;
    t.colors = k;
    t.primary = k.primary();
    t.onPrimary = k.buttonText();
    t.secondary = k.accent();
    t.onSecondary = Qt::black;
    t.error = inkFor(k.danger(), k.card());
    t.onError = Qt::white;
    t.surface = k.surface();
    t.onSurface = Qt::black;
    t.background = Qt::white;
    t.onBackground = Qt::black;
    t.focus = withAlpha(k.accent(), 90);
    t.focusRing = k.focusRing();
    t.textButtonForeground = k.buttonInk();
    t.outlinedForeground = k.buttonInk();
    t.outlinedBorder = k.buttonOutline();
    t.buttonFill = k.buttonFill();
    t.buttonForeground = k.buttonText();
    t.appBarBackground = k.background();
    t.appBarForeground = k.text();
    t.cardColor = k.background();
    t.cardElevation = 2;
    t.cardRadius = 20;
    t.cardBorderWidth = 0;
    t.cardBorder = k.cardBorder();
    t.scaffoldBackground = k.surface();
    return t;
}

AppThemeData darkTheme(TamselPalette palette)
{
    const TamselColors k = TamselColors::forPalette(palette, Brightness::dark);
    AppThemeData t;
    t.dark = true;
    t.colors = k;
    t.primary = k.primary();
    t.onPrimary = k.buttonText();
    t.secondary = k.accent();
    t.onSecondary = Qt::black;
    t.error = inkFor(k.danger(), k.card());
    t.onError = Qt::black;
    t.surface = k.surface();
    t.onSurface = Qt::white;
    t.background = QColor(0x12, 0x12, 0x12);
    t.onBackground = Qt::white;
    t.focus = withAlpha(k.accent(), 90);
    t.focusRing = k.focusRing();
    t.textButtonForeground = k.buttonInk();
    t.outlinedForeground = k.buttonInk();
    t.outlinedBorder = k.buttonOutline();
    t.buttonFill = k.buttonFill();
    t.buttonForeground = k.buttonText();
    t.appBarBackground = k.background();
    t.appBarForeground = k.text();
    t.cardColor = k.background();
    t.cardElevation = 0;
    t.cardRadius = 20;
    t.cardBorderWidth = 0.8;
    t.cardBorder = k.cardBorder();
    t.scaffoldBackground = k.surface();
    return t;
}

AppThemeData themeFor(TamselPalette palette, Brightness brightness)
{
    return brightness == Brightness::dark ? darkTheme(palette) : lightTheme(palette);
}

TamselColors colorsOf(const AppThemeData &theme)
{
    if (theme.hasColors)
        return theme.colors;
    return TamselColors::base(kDefaultPalette, theme.dark ? Brightness::dark : Brightness::light);
}

} // namespace AppTheme
