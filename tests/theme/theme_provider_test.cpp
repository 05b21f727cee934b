/*
 * Checks how the chosen mode and palette are loaded, changed and stored. A provider starts on
 * system and current, reads names from the preferences store under theme_mode and theme_palette,
 * and writes names back when a setter changes the choice. Signals are counted to show that a real
 * change is announced once and a repeated one not at all.
 */
#include "theme/theme_provider.h"
#include "support/test_util.h"
#include "services/storage/preferences_store.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(ThemeProvider, StartsOnDefaultsAndLoadsOnceWithNothingStored)
{
    auto prefs = PreferencesStore::inMemory();
    ThemeProvider provider(prefs);
    QSignalSpy choice(&provider, &ThemeProvider::choiceChanged);
    QSignalSpy loaded(&provider, &ThemeProvider::loadedChanged);
    EXPECT_EQ(provider.mode(), ThemeMode::system);
    EXPECT_EQ(provider.palette(), TamselPalette::current);
    // The constructor returns before anything is loaded. This test does not call load(), so the
    // provider has to load by itself while the test waits.
    EXPECT_FALSE(provider.isLoaded());
    ASSERT_TRUE(spinUntil([&] { return provider.isLoaded(); }));
    // Loading announces the choice once, even if it equals the defaults.
    EXPECT_EQ(choice.count(), 1);
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(provider.mode(), ThemeMode::system);
    EXPECT_EQ(provider.palette(), TamselPalette::current);
}

TEST(ThemeProvider, LoadsStoredNamesAndFallsBackOnUnknownOnes)
{
    // Unknown names fall back to system and current. Names are matched with their case, so "Dark"
    // is as unknown as "night".
    struct Case {
        const char *mode;
        const char *palette;
        ThemeMode expectedMode;
        TamselPalette expectedPalette;
    } cases[] = {
        {"dark", "ocean", ThemeMode::dark, TamselPalette::ocean},
        {"light", "classic", ThemeMode::light, TamselPalette::classic},
        {"system", "earth", ThemeMode::system, TamselPalette::earth},
        {"night", "forest", ThemeMode::system, TamselPalette::current},
        {"Dark", "", ThemeMode::system, TamselPalette::current},
    };
    for (const Case &c : cases) {
        // A fresh store for each row keeps a name from one case out of the next.
        auto prefs = PreferencesStore::inMemory();
        prefs->setString(QStringLiteral("theme_mode"), QString::fromLatin1(c.mode));
        prefs->setString(QStringLiteral("theme_palette"), QString::fromLatin1(c.palette));
        ThemeProvider provider(prefs);
        provider.load();
        EXPECT_EQ(provider.mode(), c.expectedMode) << c.mode;
        EXPECT_EQ(provider.palette(), c.expectedPalette) << c.palette;
    }
}

TEST(ThemeProvider, SettersNotifyAndStoreTheNames)
{
    auto prefs = PreferencesStore::inMemory();
    ThemeProvider provider(prefs);
    // Loaded before the spies are attached, so they count only what the setters send.
    provider.load();
    QSignalSpy choice(&provider, &ThemeProvider::choiceChanged);
    QSignalSpy loaded(&provider, &ThemeProvider::loadedChanged);
    provider.setMode(ThemeMode::dark);
    provider.setPalette(TamselPalette::earth);
    EXPECT_EQ(choice.count(), 2);
    EXPECT_EQ(loaded.count(), 0) << "already loaded";
    EXPECT_EQ(prefs->getString(QStringLiteral("theme_mode")), QStringLiteral("dark"));
    EXPECT_EQ(prefs->getString(QStringLiteral("theme_palette")), QStringLiteral("earth"));

    // A second provider over the same store proves that the stored names can be read back, not
    // just written.
    ThemeProvider reloaded(prefs);
    reloaded.load();
    EXPECT_EQ(reloaded.mode(), ThemeMode::dark);
    EXPECT_EQ(reloaded.palette(), TamselPalette::earth);
}

TEST(ThemeProvider, TheChoiceAlreadyShownIsNeitherAnnouncedNorStoredAgain)
{
    auto prefs = PreferencesStore::inMemory();
    ThemeProvider provider(prefs);
    provider.load();
    provider.setMode(ThemeMode::dark);
    provider.setPalette(TamselPalette::earth);
    // Written behind the provider's back: a second write would put "dark" back.
    prefs->setString(QStringLiteral("theme_mode"), QStringLiteral("light"));
    prefs->setString(QStringLiteral("theme_palette"), QStringLiteral("ocean"));
    QSignalSpy choice(&provider, &ThemeProvider::choiceChanged);
    // Passes the choice as an int, which must be recognised as a repeat just like the enum value.
    provider.setMode(static_cast<int>(ThemeMode::dark));
    provider.setPalette(static_cast<int>(TamselPalette::earth));
    EXPECT_EQ(choice.count(), 0);
    // The outside values survive only if neither setter wrote to the store.
    EXPECT_EQ(prefs->getString(QStringLiteral("theme_mode")), QStringLiteral("light"));
    EXPECT_EQ(prefs->getString(QStringLiteral("theme_palette")), QStringLiteral("ocean"));
}

TEST(ThemeProvider, AFailedStoreKeepsTheChoiceForTheRun)
{
    auto prefs = PreferencesStore::inMemory();
    ThemeProvider provider(prefs);
    provider.load();
    // Writes start to fail after loading, so the setters meet the failure themselves; they must
    // not throw, and the choice stays in memory.
    prefs->setFailWrites(true);
    provider.setPalette(TamselPalette::ocean);
    provider.setMode(ThemeMode::light);
    EXPECT_EQ(provider.palette(), TamselPalette::ocean);
    EXPECT_EQ(provider.mode(), ThemeMode::light);
    // Shows that the write really failed, so the palette above does not come from the store.
    EXPECT_FALSE(prefs->contains(QStringLiteral("theme_palette")));
}
