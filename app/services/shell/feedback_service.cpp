/*
 * Turns game events into a haptic and a sound, each behind its own switch. The public event
 * methods go through cue(), which performs the haptic at once and passes the sound to playSound();
 * that picks a player, may vary volume and rate, and starts sendPlay() without waiting for it.
 * correct() and wrong() also move the streak, which selects the sound and rate of the right-answer
 * cue. Switch changes apply in memory first and are then stored.
 */
#include "services/shell/feedback_service.h"

#include "channel_names.h"
#include "message_channel.h"
#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "utils/log.h"
#include "utils/random_source.h"
#include "utils/service_locator.h"

#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QMetaObject>
#include <QVariantMap>

#include <algorithm>

namespace {
const QString kSfxKey = QStringLiteral("sfx_enabled");
const QString kHapticsKey = QStringLiteral("haptics_enabled");

// An asset with a file path is looked up on disk; one without a path counts as present when the
// store can read it.
bool assetPresent(const AssetStore &assets, const QString &key)
{
    const QString path = assets.filePath(key);
    if (!path.isEmpty())
        return QFileInfo(path).isFile();
    return assets.read(key).has_value();
}

// Started and left to run: the cue never waits for the sound.
QCoro::Task<> sendPlay(std::shared_ptr<ChannelRegistry> channels, QVariantMap arguments, bool present)
{
    // The arguments are taken by value because this coroutine can outlive the playSound() call
    // that started it.
    try {
        // Thrown into the handler below, so a missing asset and a failed channel call end in the
        // same debug line.
        if (!present)
            throw AssetNotFound(arguments.value(QStringLiteral("asset")).toString());
        co_await MessageChannel(std::move(channels), QString::fromLatin1(Channels::audio))
            .invoke(QStringLiteral("play"), arguments);
    } catch (const std::exception &error) {
        qCDebug(lcShell).noquote() << "SFX play failed: " + QString::fromUtf8(error.what());
    }
}
} // namespace

FeedbackService::FeedbackService(std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<RandomSource> random,
                                 std::shared_ptr<HapticsPort> haptics, std::shared_ptr<AssetStore> assets,
                                 std::shared_ptr<ChannelRegistry> channels, QObject *parent)
    : QObject(parent), m_preferences(requireService(std::move(preferences), "PreferencesStore")),
      m_random(requireService(std::move(random), "RandomSource")), m_haptics(std::move(haptics)),
      m_assets(requireService(std::move(assets), "AssetStore")),
      m_channels(requireService(std::move(channels), "ChannelRegistry"))
{
    // Queued, so the read waits for the event loop; until then both switches are on.
    QMetaObject::invokeMethod(this, &FeedbackService::loadSwitches, Qt::QueuedConnection);
}

QString FeedbackService::correctAsset(int streak)
{
    // Streaks outside 1 to 4 use the nearest sound: 0 gives correct1.wav and 7 gives correct4.wav.
    return QStringLiteral("sfx/correct%1.wav").arg(std::clamp(streak, 1, 4));
}

double FeedbackService::correctRate(int streak)
{
    if (streak <= 4)
        return 1.0;
    // Once the sounds run out, the rate climbs instead: streak 5 gives 1.02, streak 10 gives 1.12,
    // and from 15 on it stays at 1.22.
    return 1.0 + std::min(0.02 * (streak - 4), 0.22);
}

void FeedbackService::loadSwitches()
{
    try {
        // If a read throws, the switch it was meant for keeps its present value, and a failure
        // here also skips the haptics read.
        m_sfxEnabled = m_preferences->getBool(kSfxKey).value_or(true);
        m_hapticsEnabled = m_preferences->getBool(kHapticsKey).value_or(true);
    } catch (const std::exception &error) {
        qCDebug(lcShell) << "Feedback switches could not be read:" << error.what();
    }
}

void FeedbackService::setSfxEnabled(bool enabled)
{
    // Set before storing, so the choice holds for this run even when the store fails.
    m_sfxEnabled = enabled;
    storeSwitch(kSfxKey, enabled);
}

void FeedbackService::setHapticsEnabled(bool enabled)
{
    m_hapticsEnabled = enabled;
    storeSwitch(kHapticsKey, enabled);
}

void FeedbackService::storeSwitch(const QString &key, bool value)
{
    try {
        m_preferences->setBool(key, value);
    } catch (const std::exception &error) {
        qCDebug(lcShell) << "Feedback switch not stored:" << key << error.what();
    }
}

void FeedbackService::tap()
{
    cue(HapticKind::lightImpact, QStringLiteral("sfx/tap.wav"), 1.0, true);
}

void FeedbackService::swipe()
{
    cue(HapticKind::selectionClick, QStringLiteral("sfx/swipe.wav"), 1.0, true);
}

void FeedbackService::correct()
{
    // The streak goes up before the cue, so the first right answer plays with streak 1.
    setStreak(m_correctStreak + 1);
    cue(HapticKind::mediumImpact, correctAsset(m_correctStreak), correctRate(m_correctStreak), true);
}

void FeedbackService::wrong()
{
    setStreak(0);
    cue(HapticKind::heavyImpact, QStringLiteral("sfx/wrong.wav"), 1.0, true);
}

void FeedbackService::roundComplete()
{
    cue(HapticKind::heavyImpact, QStringLiteral("sfx/complete.wav"), 1.0, false);
}

void FeedbackService::badgeUnlock()
{
    cue(HapticKind::heavyImpact, QStringLiteral("sfx/badge_unlock.wav"), 1.0, false);
}

void FeedbackService::perfect()
{
    cue(HapticKind::heavyImpact, QStringLiteral("sfx/perfect.wav"), 1.0, false);
}

void FeedbackService::rankUp()
{
    cue(HapticKind::heavyImpact, QStringLiteral("sfx/rank_up.wav"), 1.0, false);
}

void FeedbackService::streakFreeze()
{
    // No haptic goes with this cue, only the sound.
    cue(std::nullopt, QStringLiteral("sfx/streak_freeze.wav"), 1.0, false);
}

void FeedbackService::resetStreak()
{
    setStreak(0);
}

void FeedbackService::setStreak(int streak)
{
    // Keeps the signal to real changes: a second wrong answer in a row emits nothing.
    if (streak == m_correctStreak)
        return;
    m_correctStreak = streak;
    emit correctStreakChanged();
}

void FeedbackService::cue(std::optional<HapticKind> haptic, const QString &asset, double rate, bool vary)
{
    if (haptic && m_hapticsEnabled && m_haptics)
        m_haptics->perform(*haptic);
    if (m_sfxEnabled)
        playSound(asset, rate, vary);
}

void FeedbackService::playSound(const QString &asset, double rate, bool vary)
{
    try {
        const int player = m_nextPlayer;
        // Players are used in turn, 0, 1, 2 and then 0 again, so a new sound goes to a different
        // player than the one before it.
        m_nextPlayer = (m_nextPlayer + 1) % kPlayerCount;
        double volume = 1.0;
        if (vary) {
            // Draws from 0 to 1 give a volume of 0.9 to 1.0 and scale the rate by 0.98 to 1.02;
            // with both at 0.5, the volume is 0.95 and the rate is unchanged. The order of the two
            // draws matters to a seeded or scripted source.
            const double d = m_random->nextDouble();
            const double e = m_random->nextDouble();
            volume = 0.9 + 0.1 * e;
            rate *= 0.98 + 0.04 * d;
        }
        const bool present = assetPresent(*m_assets, asset);
        sendPlay(m_channels, QVariantMap{{QStringLiteral("player"), player},
                             {QStringLiteral("asset"), asset},
                             {QStringLiteral("volume"), std::clamp(volume, 0.0, 1.0)},
                             {QStringLiteral("rate"), rate}},
                 present);
    } catch (const std::exception &error) {
        // Catches what fails before the send starts, such as the asset lookup; sendPlay() handles
        // its own errors.
        qCDebug(lcShell).noquote() << "SFX play failed: " + QString::fromUtf8(error.what());
    }
}
