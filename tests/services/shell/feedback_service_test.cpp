/*
 * Checks which file, rate, volume, player and haptic each feedback cue gives, what the two
 * switches hold back, and what a failed play prints. The service and a recording audio channel
 * share one registry, so a play is read back as the arguments that reached the channel. Plays are
 * waited for by count, and fixed random draws make their values predictable. The last test leaves
 * the service aside and measures the shipped WAV files.
 */
#include "services/shell/feedback_service.h"

#include "message_channel.h"
#include "support/log_capture.h"
#include "support/recording_audio_channel.h"
#include "support/test_util.h"
#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "utils/random_source.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Keeps the haptics in call order, so an index matches the cue that caused it when every cue
// before it has one.
class RecordingHaptics : public HapticsPort {
public:
    void perform(HapticKind kind) override { kinds.push_back(kind); }
    std::vector<HapticKind> kinds;
};

// A random source whose nextDouble() gives fixed fractions in turn (each
// double is made of a high and a low 32-bit draw).
class FixedRandom : public RandomSource {
public:
    // The list must not be empty, since the position is taken modulo its size.
    explicit FixedRandom(std::vector<double> values) : m_values(std::move(values)) {}
    quint32 nextU32() override
    {
        // Even calls give the high word and odd calls a zero low word: calls 0 and 1 form the
        // first value, calls 2 and 3 the second, and after the last value it starts over. A single
        // stray draw in between would shift the pairs.
        const size_t call = m_index++;
        if (call % 2 == 1)
            return 0;
        const double v = m_values[(call / 2) % m_values.size()];
        // Scales a fraction to 32 bits: 0.5 becomes 2147483648. Values must lie from 0 up to but
        // not including 1, because 1.0 would give 4294967296, one more than quint32 holds.
        return static_cast<quint32>(v * 4294967296.0);
    }

private:
    std::vector<double> m_values;
    size_t m_index = 0;
};

// Serves as the root for the asset store and for the audio channel, so "sfx/tap.wav" means the
// same file to both.
QString sourceDir()
{
    return qEnvironmentVariable("TAMSEL_SOURCE_DIR");
}

struct Fixture {
    std::shared_ptr<PreferencesStore> prefs = PreferencesStore::inMemory();
    std::shared_ptr<RecordingHaptics> haptics = std::make_shared<RecordingHaptics>();
    std::shared_ptr<ChannelRegistry> channels = std::make_shared<ChannelRegistry>();
    RecordingAudioChannel audio;
    // As the last member it is destroyed first, while the audio recorder and the registry still
    // exist.
    std::unique_ptr<FeedbackService> service;

    explicit Fixture(std::shared_ptr<RandomSource> random = std::make_shared<FixedRandom>(std::vector<double>{0.5}),
                     std::shared_ptr<AssetStore> assets = std::make_shared<AssetStore>(sourceDir()),
                     const QString &audioRoot = sourceDir())
        : audio(channels, audioRoot)
    {
        // Built in the body, when audio is already set up on the same registry.
        service = std::make_unique<FeedbackService>(prefs, random, haptics, assets, channels);
        // The store starts empty and a missing switch counts as on, so a fixture begins with
        // sounds and haptics enabled.
        service->loadSwitches();
    }

    // Returns what has arrived when the wait ends, even if that is less than count. Callers must
    // check the size before they index the result. A count of 0 is met from the start.
    QVector<RecordingAudioChannel::Call> waitForPlays(int count)
    {
        spinUntil([&] { return audio.plays().size() >= count; }, 2000);
        return audio.plays();
    }
};

} // namespace

TEST(FeedbackService, CorrectRunsPickFilesAndRates)
{
    // The file number follows the streak up to 4 and stays there. From then on the rate gains 0.02
    // per answer: streak 6 gives 1 + 2 * 0.02 = 1.04. It stops at 1.22, reached at streak 15, so
    // 40 gives the same.
    struct Case {
        int streak;
        const char *asset;
        double rate;
    } cases[] = {
        {1, "sfx/correct1.wav", 1.0}, {2, "sfx/correct2.wav", 1.0}, {3, "sfx/correct3.wav", 1.0},
        {4, "sfx/correct4.wav", 1.0}, {5, "sfx/correct4.wav", 1.02}, {6, "sfx/correct4.wav", 1.04},
        {14, "sfx/correct4.wav", 1.2}, {15, "sfx/correct4.wav", 1.22}, {40, "sfx/correct4.wav", 1.22},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FeedbackService::correctAsset(c.streak), QString::fromLatin1(c.asset)) << c.streak;
        EXPECT_NEAR(FeedbackService::correctRate(c.streak), c.rate, 1e-9) << c.streak;
    }
}

TEST(FeedbackService, FiveRightThenWrongThenRight)
{
    // d = 0.5 and e = 0.5: volume 0.95, rate times 1.0.
    Fixture f;
    for (int i = 0; i < 5; ++i)
        f.service->correct();
    EXPECT_EQ(f.service->correctStreak(), 5);
    f.service->wrong();
    EXPECT_EQ(f.service->correctStreak(), 0);
    f.service->correct();
    // Five right answers, one wrong and one right make seven plays. The last is correct1 again
    // because the wrong answer set the streak back to 0.
    const auto plays = f.waitForPlays(7);
    ASSERT_EQ(plays.size(), 7);
    const char *expected[] = {"sfx/correct1.wav", "sfx/correct2.wav", "sfx/correct3.wav", "sfx/correct4.wav",
                              "sfx/correct4.wav", "sfx/wrong.wav", "sfx/correct1.wav"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(plays[i].arguments.value("asset").toString(), QString::fromLatin1(expected[i])) << i;
        EXPECT_EQ(plays[i].arguments.value("player").toInt(), i % 3) << "players are used in turn";
        EXPECT_NEAR(plays[i].arguments.value("volume").toDouble(), 0.95, 1e-9);
    }
    // Index 3 is the fourth right answer, still at the plain rate; index 4 is the fifth and the
    // first one raised.
    EXPECT_NEAR(plays[3].arguments.value("rate").toDouble(), 1.0, 1e-9);
    EXPECT_NEAR(plays[4].arguments.value("rate").toDouble(), 1.02, 1e-9);
    ASSERT_EQ(f.haptics->kinds.size(), 7u);
    // Haptics line up with the cues: index 4 is the fifth right answer, index 5 the wrong one.
    EXPECT_EQ(f.haptics->kinds[4], HapticKind::mediumImpact);
    EXPECT_EQ(f.haptics->kinds[5], HapticKind::heavyImpact);
}

TEST(FeedbackService, VariationDrawsRateThenVolume)
{
    // First draw d scales the rate, second e sets the volume.
    Fixture f(std::make_shared<FixedRandom>(std::vector<double>{0.0, 1.0 - 1e-9, 1.0 - 1e-9, 0.0}));
    f.service->tap();
    f.service->tap();
    f.service->roundComplete(); // no variation
    const auto plays = f.waitForPlays(3);
    ASSERT_EQ(plays.size(), 3);
    // The first tap draws 0 for the rate and almost 1 for the volume: 0.98 and nearly 1.0. The
    // second tap draws them the other way round, giving nearly 1.02 and 0.9. The tolerance covers
    // the 1e-9 by which the draws stay below 1.
    EXPECT_NEAR(plays[0].arguments.value("rate").toDouble(), 0.98, 1e-6);
    EXPECT_NEAR(plays[0].arguments.value("volume").toDouble(), 1.0, 1e-6);
    EXPECT_NEAR(plays[1].arguments.value("rate").toDouble(), 1.02, 1e-6);
    EXPECT_NEAR(plays[1].arguments.value("volume").toDouble(), 0.9, 1e-6);
    // Compared exactly, since a cue without variation is not scaled by any draw.
    EXPECT_EQ(plays[2].arguments.value("rate").toDouble(), 1.0);
    EXPECT_EQ(plays[2].arguments.value("volume").toDouble(), 1.0);
}

TEST(FeedbackService, EveryCueHasItsFileHapticAndRespectsTheSwitches)
{
    using Cue = void (FeedbackService::*)();
    // An empty haptic marks a cue that has a sound only; streakFreeze is the one such row.
    struct Case {
        const char *name;
        Cue cue;
        const char *asset;
        std::optional<HapticKind> haptic;
    } cases[] = {
        {"tap", &FeedbackService::tap, "sfx/tap.wav", HapticKind::lightImpact},
        {"swipe", &FeedbackService::swipe, "sfx/swipe.wav", HapticKind::selectionClick},
        {"correct", &FeedbackService::correct, "sfx/correct1.wav", HapticKind::mediumImpact},
        {"wrong", &FeedbackService::wrong, "sfx/wrong.wav", HapticKind::heavyImpact},
        {"roundComplete", &FeedbackService::roundComplete, "sfx/complete.wav", HapticKind::heavyImpact},
        {"badgeUnlock", &FeedbackService::badgeUnlock, "sfx/badge_unlock.wav", HapticKind::heavyImpact},
        {"perfect", &FeedbackService::perfect, "sfx/perfect.wav", HapticKind::heavyImpact},
        {"rankUp", &FeedbackService::rankUp, "sfx/rank_up.wav", HapticKind::heavyImpact},
        {"streakFreeze", &FeedbackService::streakFreeze, "sfx/streak_freeze.wav", std::nullopt},
    };
    // All four combinations, so each switch is shown to silence its own kind and leave the other
    // alone.
    struct Switches {
        bool sfx, haptics;
    } switches[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const Switches &s : switches) {
        for (const Case &c : cases) {
            // A new fixture for each case keeps the streak at 0, without which correct() would
            // move on from correct1.wav.
            Fixture f;
            f.service->setSfxEnabled(s.sfx);
            f.service->setHapticsEnabled(s.haptics);
            (f.service.get()->*c.cue)();
            // The cue decides at once whether it plays; a play it starts is
            // waited for, none is started when sounds are off.
            const auto plays = f.waitForPlays(s.sfx ? 1 : 0);
            if (s.sfx) {
                ASSERT_EQ(plays.size(), 1) << c.name;
                EXPECT_EQ(plays[0].arguments.value("asset").toString(), QString::fromLatin1(c.asset)) << c.name;
                // The recorded name alone would not show that the file is really in the source
                // tree.
                EXPECT_TRUE(QFile::exists(sourceDir() + "/" + c.asset)) << c.asset;
            } else {
                EXPECT_TRUE(plays.isEmpty()) << c.name;
            }
            const bool expectHaptic = s.haptics && c.haptic.has_value();
            ASSERT_EQ(f.haptics->kinds.size(), expectHaptic ? 1u : 0u) << c.name;
            if (expectHaptic) {
                EXPECT_EQ(f.haptics->kinds[0], *c.haptic) << c.name;
            }
        }
    }
}

TEST(FeedbackService, SwitchesLoadAndStore)
{
    auto prefs = PreferencesStore::inMemory();
    prefs->setBool(QStringLiteral("sfx_enabled"), false);
    // The test does not call loadSwitches(): the service picks up the stored false by itself while
    // events are processed, and reports on until then.
    FeedbackService service(prefs, std::make_shared<SeededRandom>(1), std::make_shared<DesktopHaptics>(),
                            AssetStore::inMemory({}), std::make_shared<ChannelRegistry>());
    EXPECT_TRUE(service.isSfxEnabled()) << "on until loaded";
    ASSERT_TRUE(spinUntil([&] { return !service.isSfxEnabled(); }));
    EXPECT_TRUE(service.isHapticsEnabled()) << "missing counts as on";
    service.setHapticsEnabled(false);
    service.setSfxEnabled(true);
    // The setters write through to the store and do not just change the running service.
    EXPECT_EQ(prefs->getBool(QStringLiteral("haptics_enabled")), false);
    EXPECT_EQ(prefs->getBool(QStringLiteral("sfx_enabled")), true);
}

TEST(FeedbackService, ResetStreakWithoutAnswersStaysAtZero)
{
    Fixture f;
    f.service->resetStreak();
    EXPECT_EQ(f.service->correctStreak(), 0);
    f.service->correct();
    f.service->correct();
    f.service->resetStreak();
    EXPECT_EQ(f.service->correctStreak(), 0);
}

namespace {
// A Qt message handler is a plain function and cannot carry state, so the lines go into a global
// that must be cleared before each capture.
QStringList g_messages;
void captureMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages << message;
}
} // namespace

TEST(FeedbackService, AMissingFilePrintsAndDoesNotThrow)
{
    const DebugLogging debug;
    QTemporaryDir emptyFolder;
    // The two rows fail at different stages, which the text after the common prefix tells apart:
    // the asset store lacks the file, or the audio side finds nothing below its root.
    struct Case {
        const char *name;
        std::shared_ptr<AssetStore> assets;
        QString audioRoot;
        QString expected;
    } cases[] = {
        {"file not in the asset folder", AssetStore::inMemory({}), sourceDir(),
         "SFX play failed: Asset not found: sfx/tap.wav"},
        // The asset store has it, the plug-in does not find it on disk.
        {"plug-in refuses", AssetStore::inMemory({{"sfx/tap.wav", "RIFF"}}), emptyFolder.path(),
         "SFX play failed: asset-missing: sfx/tap.wav"},
    };
    for (const Case &c : cases) {
        Fixture f(std::make_shared<SeededRandom>(7), c.assets, c.audioRoot);
        g_messages.clear();
        // Installed after the fixture is built, so messages from its construction are not counted,
        // and taken out again before the checks report anything.
        auto previous = qInstallMessageHandler(captureMessages);
        EXPECT_NO_THROW(f.service->tap());
        // tap() can return before the failure is printed, hence the wait for the first line.
        spinUntil([&] { return !g_messages.isEmpty(); }, 2000);
        qInstallMessageHandler(previous);
        EXPECT_EQ(g_messages, QStringList{c.expected}) << c.name;
    }
    // Nobody listening on the channel is a failure of the same kind.
    FeedbackService lonely(PreferencesStore::inMemory(), std::make_shared<SeededRandom>(1), nullptr,
                           std::make_shared<AssetStore>(sourceDir()), std::make_shared<ChannelRegistry>());
    g_messages.clear();
    auto previous = qInstallMessageHandler(captureMessages);
    lonely.perfect();
    spinUntil([&] { return !g_messages.isEmpty(); }, 2000);
    qInstallMessageHandler(previous);
    ASSERT_EQ(g_messages.size(), 1);
    EXPECT_TRUE(g_messages[0].startsWith("SFX play failed: channel-unavailable")) << g_messages[0].toStdString();
}

TEST(FeedbackService, ShippedCuesEndInTrailingSilence)
{
    // Qt's sound effects drop the end of a short sound, so every cue carries
    // at least 180 ms of silence after its last audible sample.
    const char *files[] = {"tap", "swipe", "correct1", "correct2", "correct3", "correct4", "wrong",
                           "complete", "badge_unlock", "perfect", "rank_up", "streak_freeze"};
    for (const char *name : files) {
        QFile file(sourceDir() + "/sfx/" + name + ".wav");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = file.readAll();
        ASSERT_TRUE(bytes.startsWith("RIFF")) << name;
        // A RIFF file starts with 12 bytes: the tag, a size and the form type. The chunks follow,
        // each with a 4-byte id and a 4-byte little-endian size.
        int pos = 12;
        int rate = 0, bits = 0, channels = 0;
        QByteArray samples;
        while (pos + 8 <= bytes.size()) {
            const QByteArray id = bytes.mid(pos, 4);
            const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + pos + 4);
            if (id == "fmt ") {
                // Chunk data starts at pos + 8. Inside "fmt " the channel count is at offset 2,
                // the sample rate at 4 and the bits per sample at 14, hence 10, 12 and 22 from
                // pos.
                channels = qFromLittleEndian<quint16>(bytes.constData() + pos + 10);
                rate = static_cast<int>(qFromLittleEndian<quint32>(bytes.constData() + pos + 12));
                bits = qFromLittleEndian<quint16>(bytes.constData() + pos + 22);
            } else if (id == "data") {
                samples = bytes.mid(pos + 8, static_cast<int>(size));
            }
            // Chunks are padded to an even length and the size leaves the padding out: a chunk of
            // size 5 takes 8 + 5 + 1 = 14 bytes. Without the last term the next id would be read
            // one byte early.
            pos += 8 + static_cast<int>(size) + (size & 1);
        }
        // The counting below takes two bytes as one sample and one sample as one moment, which
        // holds only for 16-bit mono.
        ASSERT_EQ(bits, 16) << name;
        ASSERT_EQ(channels, 1) << name;
        const int count = samples.size() / 2;
        int last = -1;
        for (int i = 0; i < count; ++i) {
            // Values up to 64 either way, about 0.2% of full scale, count as silence. The sample
            // is widened to int before abs(), so -32768 works too.
            if (std::abs(qFromLittleEndian<qint16>(samples.constData() + 2 * i)) > 64)
                last = i;
        }
        // A file with no audible sample leaves last at -1 and would otherwise pass as one long
        // silence.
        ASSERT_GE(last, 0) << name << " is silent";
        // Samples after the last audible one, turned into milliseconds and rounded down. At 44100
        // Hz with 22050 samples and the last audible one at 14000, 8049 remain: 182 ms, enough.
        EXPECT_GE((count - 1 - last) * 1000 / rate, 180) << name;
    }
}
