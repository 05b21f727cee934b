/*
 * Pins the colour sets of four palettes in two brightnesses and the theme roles computed from
 * them. A set starts as the base slots, forPalette darkens an accent that is too faint on its
 * card, and AppTheme::themeFor derives button, error, border and focus colours from the corrected
 * set. Many expected roles are recomputed here from the set's own slots with readableOn, inkFor
 * and fillFor, so a changed slot moves both sides while a changed rule fails. The palette test and
 * the theme test share one table of sets.
 */
#include "theme/app_theme.h"
#include "theme/contrast.h"
#include "theme/tamsel_colors.h"

#include <gtest/gtest.h>

namespace {
// One pair of palette and brightness; name goes into the failure messages, since the loops run
// over several sets.
struct SetCase {
    TamselPalette palette;
    Brightness brightness;
    const char *name;
    int accentMoves; // moves of slot 7 toward readable on slot 3; 0 = unchanged
};

// Two light sets need a correction. A new base accent or card colour can change how many moves it
// takes, and then accentMoves has to change with it.
const SetCase kSets[] = {
    {TamselPalette::classic, Brightness::light, "classic light", 7},
    {TamselPalette::classic, Brightness::dark, "classic dark", 0},
    {TamselPalette::current, Brightness::light, "current light", 4},
    {TamselPalette::current, Brightness::dark, "current dark", 0},
    {TamselPalette::ocean, Brightness::light, "ocean light", 0},
    {TamselPalette::ocean, Brightness::dark, "ocean dark", 0},
    {TamselPalette::earth, Brightness::light, "earth light", 0},
    {TamselPalette::earth, Brightness::dark, "earth dark", 0},
};
} // namespace

TEST(TamselColors, SlotsFollowTheDeclarationOrder)
{
    const TamselColors k = TamselColors::base(TamselPalette::current, Brightness::light);
    EXPECT_EQ(k.slot(1), QColor(0xFFFFFF));
    EXPECT_EQ(k.slot(3), k.card());
    EXPECT_EQ(k.card(), QColor(0xECE8DB));
    EXPECT_EQ(k.slot(4), k.track());
    EXPECT_EQ(k.track(), QColor(0xE5E0D0));
    EXPECT_EQ(k.slot(7), QColor(0x1C934F));
    EXPECT_EQ(k.slot(20), QColor(0x9A2418));
    // Slots count from 1 to 20; a number just outside gives an invalid colour instead of a
    // neighbour's.
    EXPECT_FALSE(k.slot(0).isValid());
    EXPECT_FALSE(k.slot(21).isValid());
    const TamselColors earthDark = TamselColors::base(TamselPalette::earth, Brightness::dark);
    EXPECT_EQ(earthDark.background(), QColor(0x141008));
    EXPECT_EQ(earthDark.textTertiary(), QColor(0xD0D4B0));
}

TEST(TamselColors, ForPaletteCorrectsOnlyTheFaintAccents)
{
    for (const SetCase &c : kSets) {
        const TamselColors base = TamselColors::base(c.palette, c.brightness);
        const TamselColors set = TamselColors::forPalette(c.palette, c.brightness);
        // Repeats the correction by hand. For current light the accent #1C934F has about 3.21 to 1
        // on #ECE8DB, and four 6 % moves toward black make it readable; with 0 moves the base
        // accent must come back unchanged.
        QColor expected = base.accent();
        for (int i = 0; i < c.accentMoves; ++i)
            expected = lerpColor(expected, Qt::black, 0.06);
        EXPECT_EQ(set.accent(), expected) << c.name;
        EXPECT_GE(contrastRatio(set.accent(), set.card()), kReadableContrast) << c.name;
        // Slot 7 is the accent, checked above. The others must equal the base set, so the
        // correction cannot spill over into the card it is measured against.
        for (int slot = 1; slot <= TamselColors::kCount; ++slot) {
            if (slot != 7) {
                EXPECT_EQ(set.slot(slot), base.slot(slot)) << c.name << " slot " << slot;
            }
        }
        // Contrast ignores opacity, so a translucent slot could pass the check above and still be
        // painted fainter than measured.
        for (int slot = 1; slot <= TamselColors::kCount; ++slot) {
            EXPECT_EQ(set.slot(slot).alpha(), 255) << c.name;
        }
    }
}

TEST(TamselColors, CopyWithAndLerp)
{
    const TamselColors light = TamselColors::base(TamselPalette::ocean, Brightness::light);
    const TamselColors dark = TamselColors::base(TamselPalette::ocean, Brightness::dark);
    // Roles not named in the list keep their colour, and an empty list gives an equal set.
    const TamselColors copy = light.copyWith({{TamselColors::Role::primary, Qt::red}, {TamselColors::Role::dangerText, Qt::blue}});
    EXPECT_EQ(copy.primary(), QColor(Qt::red));
    EXPECT_EQ(copy.dangerText(), QColor(Qt::blue));
    EXPECT_EQ(copy.surface(), light.surface());
    EXPECT_EQ(light.copyWith({}), light);

    EXPECT_EQ(light.lerp(dark, 0.0), light);
    EXPECT_EQ(light.lerp(dark, 1.0), dark);
    // Green and blue come to 140.5 and 147.5 and are expected as 140 and 147, so the halves go
    // down.
    const TamselColors half = light.lerp(dark, 0.5);
    // #FFFFFF toward #071A28 at 0.5: 255 + (7 - 255) * 0.5 = 131, and so on.
    EXPECT_EQ(half.background(), QColor(131, 140, 147));
    EXPECT_EQ(light.lerp(QVariant::fromValue(dark), 1.0), dark);
    // A QVariant holding something other than a colour set leaves the set as it is, even halfway
    // through.
    EXPECT_EQ(light.lerp(QVariant(QStringLiteral("other extension")), 0.5), light);
}

// The kit's roles are worked out from the slots they read, so a copy or a
// step of the animation carries roles that match its own slots.
TEST(TamselColors, KitRolesFollowTheSlotsAndTheBrightness)
{
    const TamselColors light = TamselColors::forPalette(TamselPalette::earth, Brightness::light);
    const TamselColors dark = TamselColors::forPalette(TamselPalette::earth, Brightness::dark);
    EXPECT_FALSE(light.isDark());
    EXPECT_TRUE(dark.isDark());

    // Replaces one slot and keeps the rest, so the button roles below match only if they are
    // worked out from the new primary.
    const TamselColors red = light.copyWith({{TamselColors::Role::primary, QColor(0xB0, 0x20, 0x20)}});
    EXPECT_EQ(red.buttonText(), readableOn(red.primary(), QColor(0xFBFAF5), red.text()));
    EXPECT_EQ(red.buttonFill(), fillFor(red.buttonText(), red.primary()));
    EXPECT_EQ(red.buttonInk(), inkFor(red.primary(), red.card()));
    // Shows that this primary really changes the fill; otherwise a role carried over from light
    // could meet the equality above.
    EXPECT_NE(red.buttonFill(), light.buttonFill());

    // Slots blend gradually, but the brightness switches at t = 0.5: 0.49 still follows the light
    // rules, with a border alpha of 0, and 0.5 the dark ones, with 90.
    struct Step {
        double t;
        bool dark;
    } steps[] = {{0.0, false}, {0.49, false}, {0.5, true}, {1.0, true}};
    for (const Step &step : steps) {
        const TamselColors mid = light.lerp(dark, step.t);
        EXPECT_EQ(mid.isDark(), step.dark) << step.t;
        EXPECT_EQ(mid.cardBorder().alpha(), step.dark ? 90 : 0) << step.t;
        // A dark set uses the accent as it is, a light one corrects the primary against the card.
        // Both are read from mid, not from either end.
        EXPECT_EQ(mid.buttonInk(), step.dark ? mid.accent() : inkFor(mid.primary(), mid.card())) << step.t;
        EXPECT_EQ(mid.focusRing(), mid.textStrong()) << step.t;
    }

    // Same slots, other brightness: another set, whose roles differ.
    std::array<QRgb, TamselColors::kCount> rgb{};
    // slot() counts from 1 and the array from 0, hence the shift.
    for (int slot = 1; slot <= TamselColors::kCount; ++slot)
        rgb[slot - 1] = dark.slot(slot).rgba();
    // Brightness is part of equality and picks the role rules, so the same slots make two
    // different sets.
    const TamselColors asLight(rgb, Brightness::light);
    EXPECT_NE(asLight, TamselColors(rgb, Brightness::dark));
    EXPECT_EQ(asLight.cardBorder().alpha(), 0);
}

TEST(AppTheme, DerivedRolesPerSet)
{
    for (const SetCase &c : kSets) {
        const AppThemeData t = AppTheme::themeFor(c.palette, c.brightness);
        const TamselColors &k = t.colors;
        EXPECT_EQ(k, TamselColors::forPalette(c.palette, c.brightness)) << c.name;
        EXPECT_EQ(t.primary, k.primary()) << c.name;
        EXPECT_EQ(t.secondary, k.accent()) << c.name;
        EXPECT_EQ(t.error, inkFor(k.danger(), k.card())) << c.name;
        // The label colour is settled first and the fill is then fitted to it, so fillFor needs
        // the final onPrimary.
        EXPECT_EQ(t.buttonFill, fillFor(t.onPrimary, k.primary())) << c.name;
        EXPECT_EQ(t.appBarBackground, k.background()) << c.name;
        EXPECT_EQ(t.appBarForeground, k.text()) << c.name;
        EXPECT_EQ(t.scaffoldBackground, k.surface()) << c.name;
        EXPECT_EQ(t.focus, QColor(k.accent().red(), k.accent().green(), k.accent().blue(), 90)) << c.name;
        EXPECT_EQ(t.cardRadius, 20) << c.name;
        // The label is the better of two candidates: #FBFAF5 or the text colour in a light set,
        // the text or the background colour in a dark one.
        if (c.brightness == Brightness::light) {
            EXPECT_EQ(t.onPrimary, readableOn(k.primary(), QColor(0xFBFAF5), k.text())) << c.name;
            EXPECT_EQ(t.textButtonForeground, inkFor(k.primary(), k.card())) << c.name;
            EXPECT_EQ(t.outlinedBorder.alpha(), 170) << c.name;
            EXPECT_EQ(t.background, QColor(Qt::white)) << c.name;
            EXPECT_EQ(t.cardElevation, 2) << c.name;
            EXPECT_EQ(t.cardBorderWidth, 0) << c.name;
        } else {
            EXPECT_EQ(t.onPrimary, readableOn(k.primary(), k.text(), k.background())) << c.name;
            EXPECT_EQ(t.textButtonForeground, k.accent()) << c.name;
            EXPECT_EQ(t.outlinedBorder.alpha(), 150) << c.name;
            EXPECT_EQ(t.background, QColor(0x121212)) << c.name;
            EXPECT_EQ(t.cardElevation, 0) << c.name;
            EXPECT_DOUBLE_EQ(t.cardBorderWidth, 0.8) << c.name;
            EXPECT_EQ(t.cardBorder, QColor(k.accentSoft().red(), k.accentSoft().green(), k.accentSoft().blue(), 90)) << c.name;
        }
        // The filled buttons' label reads on its fill, or the fill went the full eight moves.
        const bool readable = contrastRatio(t.buttonForeground, t.buttonFill) >= kReadableContrast;
        // The limit of fillFor, rebuilt from the primary: a label with luminance above 0.5 pushes
        // the fill toward black, otherwise it goes toward white.
        QColor eighth = k.primary();
        for (int i = 0; i < 8; ++i)
            eighth = lerpColor(eighth, relativeLuminance(t.onPrimary) > 0.5 ? QColor(Qt::black) : QColor(Qt::white), 0.06);
        EXPECT_TRUE(readable || t.buttonFill == eighth) << c.name;
    }
}

TEST(AppTheme, ColorsOfAThemeWithoutTheExtension)
{
    AppThemeData bare;
    // Without colours of its own a theme has only its dark flag to go by; colorsOf then takes the
    // current palette in that brightness.
    bare.hasColors = false;
    bare.dark = true;
    EXPECT_EQ(AppTheme::colorsOf(bare), TamselColors::base(TamselPalette::current, Brightness::dark));
    bare.dark = false;
    // The base set, without the accent correction.
    EXPECT_EQ(AppTheme::colorsOf(bare).accent(), QColor(0x1C934F));
    // A theme that carries colours gives back those, not the fallback.
    const AppThemeData ocean = AppTheme::darkTheme(TamselPalette::ocean);
    EXPECT_EQ(AppTheme::colorsOf(ocean), ocean.colors);
}
