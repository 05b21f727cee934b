/*
 * Checks how the onboarding flag is loaded, completed and stored, and when its signals fire. Each
 * test works on its own in-memory store and calls load() before complete().
 */
#include "services/shell/onboarding_service.h"

#include "services/storage/preferences_store.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(OnboardingService, LoadsTheStoredFlagAMissingOneCountsAsOpen)
{
    // An empty stored value means the key is never written. It gives the same result as a stored
    // false.
    struct Case {
        std::optional<bool> stored;
        bool completed;
    } cases[] = {{std::nullopt, false}, {false, false}, {true, true}};
    for (const Case &c : cases) {
        auto preferences = PreferencesStore::inMemory();
        if (c.stored)
            preferences->setBool(QStringLiteral("onboarding_complete"), *c.stored);
        OnboardingService onboarding(preferences);
        EXPECT_FALSE(onboarding.loaded());
        // The spies must be attached before load(), or they would miss its signals. Loading
        // announces completed only when the flag turns true.
        QSignalSpy loaded(&onboarding, &OnboardingService::loadedChanged);
        QSignalSpy completed(&onboarding, &OnboardingService::completedChanged);
        onboarding.load();
        EXPECT_TRUE(onboarding.loaded());
        EXPECT_EQ(onboarding.completed(), c.completed);
        EXPECT_EQ(loaded.count(), 1);
        EXPECT_EQ(completed.count(), c.completed ? 1 : 0);
    }
}

TEST(OnboardingService, CompletingTwiceStoresOnceAndNotifiesOnce)
{
    auto preferences = PreferencesStore::inMemory();
    OnboardingService onboarding(preferences);
    onboarding.load();
    QSignalSpy changed(&onboarding, &OnboardingService::completedChanged);
    // Counts changes in the store itself, so a second write would be noticed.
    QSignalSpy stored(preferences.get(), &PreferencesStore::changed);
    onboarding.complete();
    onboarding.complete();
    EXPECT_TRUE(onboarding.completed());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(stored.count(), 1);
    EXPECT_EQ(preferences->getBool(QStringLiteral("onboarding_complete")), true);
}

// The failure reaches the caller; the flag holds for this run, unannounced.
TEST(OnboardingService, AFailedStoreKeepsTheFlagForTheRunWithoutANotification)
{
    auto preferences = PreferencesStore::inMemory();
    OnboardingService onboarding(preferences);
    onboarding.load();
    // Switched on only after load(), so the write in complete() is the step that fails.
    preferences->setFailWrites(true);
    QSignalSpy changed(&onboarding, &OnboardingService::completedChanged);
    EXPECT_THROW(onboarding.complete(), PreferencesError);
    EXPECT_TRUE(onboarding.completed());
    EXPECT_EQ(changed.count(), 0);
    // Nothing was stored, and a missing flag loads as open, so a new service on this store would
    // start uncompleted.
    EXPECT_FALSE(preferences->contains(QStringLiteral("onboarding_complete")));
}
