/*
 * Builds one flat set of theme roles from a palette and a brightness. The light and dark entry
 * points both go through themeFor, which fetches the colour set once, keeps it in the result and
 * copies or derives the roles from it. colorsOf later hands that stored set back.
 */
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
    return themeFor(palette, Brightness::light);
}

AppThemeData darkTheme(TamselPalette palette)
{
    return themeFor(palette, Brightness::dark);
}

AppThemeData themeFor(TamselPalette palette, Brightness brightness)
{
    const bool dark = brightness == Brightness::dark;
    // forPalette rather than base: its accent is already readable on cards, and the secondary and
    // focus roles below reuse it.
    const TamselColors k = TamselColors::forPalette(palette, brightness);
    AppThemeData t;
    t.dark = dark;
    t.colors = k;
    t.primary = k.primary();
    t.onPrimary = k.buttonText();
    t.secondary = k.accent();
    t.onSecondary = Qt::black;
    // Checked against the card slot, so this can differ from the plain danger colour kept in
    // t.colors.
    t.error = inkFor(k.danger(), k.card());
    t.onError = dark ? Qt::black : Qt::white;
    t.surface = k.surface();
    t.onSurface = dark ? Qt::white : Qt::black;
    t.background = dark ? QColor(0x12, 0x12, 0x12) : QColor(Qt::white);
    t.onBackground = dark ? Qt::white : Qt::black;
    t.focus = withAlpha(k.accent(), 90);
    t.focusRing = k.focusRing();
    t.textButtonForeground = k.buttonInk();
    t.outlinedForeground = k.buttonInk();
    t.outlinedBorder = k.buttonOutline();
    t.buttonFill = k.buttonFill();
    t.buttonForeground = k.buttonText();
    t.appBarBackground = k.background();
    t.appBarForeground = k.text();
    // Cards take the background slot and the scaffold takes surface; the set's own card slot
    // serves only as a contrast reference here.
    t.cardColor = k.background();
    // Light cards lift with a shadow; dark ones sit flat behind a hairline.
    t.cardElevation = dark ? 0 : 2;
    t.cardRadius = 20;
    t.cardBorderWidth = dark ? 0.8 : 0;
    t.cardBorder = k.cardBorder();
    t.scaffoldBackground = k.surface();
    return t;
}

TamselColors colorsOf(const AppThemeData &theme)
{
    if (theme.hasColors)
        return theme.colors;
    // The fallback is the uncorrected base set, so its accent may differ from the one themeFor
    // gives.
    return TamselColors::base(kDefaultPalette, theme.dark ? Brightness::dark : Brightness::light);
}

} // namespace AppTheme
