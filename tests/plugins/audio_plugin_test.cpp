/*
 * Tests the audio plugin from two sides: the function that maps an asset key to a path inside the
 * asset folder, and the channel methods that create, play, tune, stop and dispose of named
 * players. The channel tests run a real engine over a temporary asset folder with one playable
 * sound and one broken one. Calls go through the engine's channels as method name and argument
 * map, and come back as success or as an error code, which is what the tests compare.
 */
#include "audio_plugin.h"
#include "support/channel_call.h"
#include "channel_names.h"
#include "engine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One row of the path table; its name also becomes part of the test's name, so it may hold only
// letters, digits and underscores.
struct AssetCase {
    const char *name;
    const char *key;
    const char *resolved;  // relative to the root; null when refused
};

class ResolveAudioAssetTest : public ::testing::TestWithParam<AssetCase> {};

TEST_P(ResolveAudioAssetTest, StaysInsideTheAssetFolder)
{
    // The test doesn't create this folder or the files in the table, so the expected results rest
    // on the path text alone.
    const QString root = QStringLiteral("/opt/tamsel/data/assets");
    // A refused key is expected as an empty QString. Keys that leave the folder, are absolute,
    // contain a backslash or name the root itself are refused, while ".." is fine as long as the
    // result stays inside: "sfx/../sfx/./correct1.ogg" gives "sfx/correct1.ogg".
    const QString expected = GetParam().resolved ? root + QLatin1Char('/') + QString::fromLatin1(GetParam().resolved) : QString();
    EXPECT_EQ(ResolveAudioAsset(root, QString::fromLatin1(GetParam().key)), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ResolveAudioAssetTest,
                         ::testing::Values(AssetCase{"plain", "sfx/tap.ogg", "sfx/tap.ogg"},
                                           AssetCase{"dotSegmentsInside", "sfx/../sfx/./correct1.ogg", "sfx/correct1.ogg"},
                                           AssetCase{"parent", "../app.so", nullptr},
                                           AssetCase{"deepParent", "sfx/../../../etc/passwd", nullptr},
                                           AssetCase{"absolute", "/etc/passwd", nullptr},
                                           AssetCase{"backslash", "sfx\\tap.ogg", nullptr},
                                           AssetCase{"root", ".", nullptr},
                                           AssetCase{"empty", "", nullptr}),
                         [](const auto &info) { return std::string(info.param.name); });

// A valid, silent 16-bit mono WAV of 10 ms.
QByteArray silentWav()
{
    // 441 samples at 44100 per second last 10 ms; at two bytes each they take 882 bytes.
    const quint32 samples = 441;
    QByteArray data(static_cast<qsizetype>(samples * 2), '\0');
    QByteArray wav;
    // WAV numbers are little-endian, so the lowest byte goes first whatever the machine's own
    // order is.
    auto u32 = [&wav](quint32 v) { for (int i = 0; i < 4; ++i) wav.append(char((v >> (8 * i)) & 0xFF)); };
    auto u16 = [&wav](quint16 v) { wav.append(char(v & 0xFF)); wav.append(char(v >> 8)); };
    // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk and 8 for
    // the data header make 36, plus 882 of samples gives 918.
    wav.append("RIFF"); u32(36 + quint32(data.size())); wav.append("WAVEfmt ");
    // Format chunk of 16 bytes: PCM, one channel, 44100 samples and 88200 bytes per second, 2
    // bytes per sample frame, 16 bits per sample. The byte rate and frame size have to match the
    // others if the format is changed.
    u32(16); u16(1); u16(1); u32(44100); u32(88200); u16(2); u16(16);
    wav.append("data"); u32(quint32(data.size())); wav.append(data);
    return wav;
}

class AudioPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(m_assets.path()).mkdir(QStringLiteral("sfx"));
        QFile file(m_assets.filePath(QStringLiteral("sfx/tap.wav")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(silentWav());
        file.close();
        QFile notASound(m_assets.filePath(QStringLiteral("sfx/notes.wav")));
        ASSERT_TRUE(notASound.open(QIODevice::WriteOnly));
        // Exists and starts like a WAV, so a play call gets past the file lookup and fails only at
        // decoding.
        notASound.write("RIFF but nothing playable after it");
        notASound.close();
        EngineProject project;
        project.assetsPath = m_assets.path();
        m_engine = std::make_unique<Engine>(project);
        RegisterAudioPlugin(m_engine->registrarForPlugin(QStringLiteral("AudioPlugin")));
    }

    ChannelOutcome call(const char *method, const QVariantMap &args = {}) const
    {
        return callChannel(*m_engine->channels(), QString::fromLatin1(Channels::audio), QString::fromLatin1(method),
                           args);
    }

    // Declared before the engine because members are destroyed in reverse order: the engine goes
    // first, while the folder and its sounds still exist.
    QTemporaryDir m_assets;
    std::unique_ptr<Engine> m_engine;
};

TEST_F(AudioPluginTest, PlaysShippedAssetsOnSeveralPlayers)
{
    ASSERT_TRUE(call("setAudioContext", {{"category", "ambient"}}).ok());
    for (const char *player : {"sfx0", "sfx1", "sfx2"}) {
        ASSERT_TRUE(call("create", {{"player", player}}).ok());
    }
    // Volume and rate are optional, as the next call shows, and a volume of 2 further down is
    // accepted too.
    ASSERT_TRUE(call("play", {{"player", "sfx0"}, {"asset", "sfx/tap.wav"}, {"volume", 0.95}, {"rate", 1.02}}).ok());
    ASSERT_TRUE(call("play", {{"player", "sfx1"}, {"asset", "sfx/tap.wav"}}).ok());
    // Replaying on a busy player restarts it.
    ASSERT_TRUE(call("play", {{"player", "sfx0"}, {"asset", "sfx/tap.wav"}, {"volume", 2}}).ok());
    EXPECT_TRUE(call("setRate", {{"player", "sfx1"}, {"rate", 1.22}}).ok());
    EXPECT_TRUE(call("stop", {{"player", "sfx1"}}).ok());
    EXPECT_TRUE(call("dispose", {{"player", "sfx2"}}).ok());
    // Playing on a player that does not exist (any more) makes it afresh;
    // players may be named by number too.
    EXPECT_TRUE(call("play", {{"player", "sfx2"}, {"asset", "sfx/tap.wav"}}).ok());
    EXPECT_TRUE(call("play", {{"player", 1}, {"asset", "sfx/tap.wav"}}).ok());
    // Only play makes a missing player; stop refuses an unknown one as a bad argument.
    EXPECT_EQ(call("stop", {{"player", "never-made"}}).errorCode, QStringLiteral("invalid-arguments"));
}

struct BadPlay {
    const char *name;
    QVariantMap args;
    const char *code;
};

// Takes the parameter through WithParamInterface, since TestWithParam would bring in a second
// ::testing::Test base next to the one from the fixture.
class AudioBadPlayTest : public AudioPluginTest, public ::testing::WithParamInterface<BadPlay> {};

TEST_P(AudioBadPlayTest, IsRefused)
{
    // The player exists before the bad call, so the refusal can only come from the asset, the rate
    // or the volume.
    ASSERT_TRUE(call("create", {{"player", "p"}}).ok());
    EXPECT_EQ(call("play", GetParam().args).errorCode, QString::fromLatin1(GetParam().code));
}

// The codes tell the causes apart: a key inside the folder without a file is "not-found", one that
// leaves the folder is "invalid-arguments", and a file that can't be decoded is "unavailable".
INSTANTIATE_TEST_SUITE_P(
    Table, AudioBadPlayTest,
    ::testing::Values(BadPlay{"missingAsset", {{"player", "p"}, {"asset", "sfx/none.ogg"}}, "not-found"},
                      BadPlay{"outsideAssets", {{"player", "p"}, {"asset", "../../etc/passwd"}}, "invalid-arguments"},
                      BadPlay{"notASound", {{"player", "p"}, {"asset", "sfx/notes.wav"}}, "unavailable"},
                      BadPlay{"zeroRate", {{"player", "p"}, {"asset", "sfx/tap.wav"}, {"rate", 0}}, "invalid-arguments"},
                      BadPlay{"volumeNotNumber", {{"player", "p"}, {"asset", "sfx/tap.wav"}, {"volume", "loud"}}, "invalid-arguments"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AudioPluginTest, UnknownMethod)
{
    // Sent without arguments, so the method name has to be rejected before a missing player is
    // complained about.
    EXPECT_EQ(call("vibrate").errorCode, QStringLiteral("unknown-method"));
}

} // namespace
