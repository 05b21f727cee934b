#pragma once

#include "services/shell/haptics.h"

#include <QObject>
#include <QString>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

class AssetStore;
class ChannelRegistry;
class PreferencesStore;
class RandomSource;

// Short sound and haptic cues, each gated by the user's "sfx_enabled" and
// "haptics_enabled" switches. Callers never wait: sounds go to the audio
// channel in the background, and a failure is only a debug line. Also
// counts right answers in a row (`correctStreak`). Haptics may be null (no
// actuator); the other parts are required.
class FeedbackService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
    Q_PROPERTY(int correctStreak READ correctStreak NOTIFY correctStreakChanged)
public:
    static constexpr int kPlayerCount = 3;

    FeedbackService(std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<RandomSource> random,
                    std::shared_ptr<HapticsPort> haptics, std::shared_ptr<AssetStore> assets,
                    std::shared_ptr<ChannelRegistry> channels, QObject *parent = nullptr);

    // The correct-answer sound and rate for the n-th right answer in a row.
    static QString correctAsset(int streak);
    static double correctRate(int streak);

    int correctStreak() const { return m_correctStreak; }
    bool sfxEnabled() const { return m_sfxEnabled; }
    bool hapticsEnabled() const { return m_hapticsEnabled; }
    Q_INVOKABLE void setSfxEnabled(bool enabled);
    Q_INVOKABLE void setHapticsEnabled(bool enabled);
    Q_INVOKABLE bool isSfxEnabled() const { return m_sfxEnabled; }
    Q_INVOKABLE bool isHapticsEnabled() const { return m_hapticsEnabled; }

    // Reads the switches (the constructor queues this); a missing value is on.
    void loadSwitches();

    Q_INVOKABLE void tap();
    Q_INVOKABLE void swipe();
    Q_INVOKABLE void correct();
    Q_INVOKABLE void wrong();
    Q_INVOKABLE void roundComplete();
    Q_INVOKABLE void badgeUnlock();
    Q_INVOKABLE void perfect();
    Q_INVOKABLE void rankUp();
    Q_INVOKABLE void streakFreeze();
    Q_INVOKABLE void resetStreak();

signals:
    void correctStreakChanged();

private:
    void cue(std::optional<HapticKind> haptic, const QString &asset, double rate, bool vary);
    void playSound(const QString &asset, double rate, bool vary);
    void setStreak(int streak);
    void storeSwitch(const QString &key, bool value);

    std::shared_ptr<PreferencesStore> m_preferences;
    std::shared_ptr<RandomSource> m_random;
    std::shared_ptr<HapticsPort> m_haptics;
    std::shared_ptr<AssetStore> m_assets;
    std::shared_ptr<ChannelRegistry> m_channels;
    int m_nextPlayer = 0;
    bool m_sfxEnabled = true;
    bool m_hapticsEnabled = true;
    int m_correctStreak = 0;
};
