// Installs the build into a throw-away prefix as a person would, moves the
// prefix elsewhere, starts the installed `tamsel` offscreen in a throw-away
// HOME to its first frame, and runs the desktop's validators over the
// installed desktop entry and AppStream metadata.
#include "install_layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <memory>

namespace {

const QString kDesktopId = QStringLiteral(TAMSEL_DESKTOP_ID);

struct ToolRun {
    bool finished = false;
    int exitCode = -1;
    QString output;
};

ToolRun runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ToolRun result;
    result.finished = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit;
    if (!result.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    result.exitCode = process.exitCode();
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

// A tool from scripts/install-deps, or an empty path.
QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// The names of the files opened in one folder while it lives.
class OpenedFiles {
public:
    explicit OpenedFiles(const QString &folder)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~OpenedFiles()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenedFiles(const OpenedFiles &) = delete;
    OpenedFiles &operator=(const OpenedFiles &) = delete;

    QStringList names()
    {
        alignas(inotify_event) char buffer[4096];
        ssize_t length = 0;
        while (m_fd >= 0 && (length = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len > 0)
                    m_names << QFile::decodeName(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return m_names;
    }

private:
    int m_fd;
    QStringList m_names;
};

// One installation for the whole suite: cmake --install into a throw-away
// prefix, which is then renamed so that nothing can rely on where it was
// installed.
class InstalledTamsel : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_root = std::make_unique<QTemporaryDir>();
        const QString staged = s_root->filePath(QStringLiteral("staged"));
        s_install = runTool(QStringLiteral(TAMSEL_CMAKE_COMMAND),
                        {QStringLiteral("--install"), qEnvironmentVariable("TAMSEL_BUILD_DIR"),
                         QStringLiteral("--prefix"), staged});
        s_prefix = s_root->filePath(QStringLiteral("moved"));
        if (s_install.finished && s_install.exitCode == 0)
            QDir().rename(staged, s_prefix);
    }
    static void TearDownTestSuite() { s_root.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_install.finished && s_install.exitCode == 0) << s_install.output.toStdString();
        ASSERT_TRUE(QFileInfo(s_prefix).isDir());
    }

    static QString installed(const QString &path) { return s_prefix + QLatin1Char('/') + path; }

    static inline std::unique_ptr<QTemporaryDir> s_root;
    static inline ToolRun s_install;
    static inline QString s_prefix;
};

TEST_F(InstalledTamsel, PutsEachPartInTheUsualPlace)
{
    const QString lib = QStringLiteral(TAMSEL_INSTALL_LIBDIR "/");
    const QString data = QStringLiteral(TAMSEL_INSTALL_DATADIR "/");
    const QStringList expected{
        QStringLiteral(TAMSEL_INSTALL_BINDIR "/tamsel"),
        lib + QStringLiteral("app.so"),
        lib + QStringLiteral("libtamsel_engine.so"),
        lib + QStringLiteral("libtamsel_plugin_audio.so"),
        lib + QStringLiteral("libtamsel_plugin_file_selector.so"),
        lib + QStringLiteral("libtamsel_plugin_secure_storage.so"),
        lib + QStringLiteral("libtamsel_plugin_oidc_browser.so"),
        lib + QStringLiteral("libtamsel_plugin_share.so"),
        lib + QStringLiteral("libtamsel_plugin_url_launcher.so"),
        lib + QStringLiteral("libtamsel_plugin_window_to_front.so"),
        data + QStringLiteral("assets/assets/questions.json"),
        data + QStringLiteral("assets/assets/branding/tamsel.svg"),
        QStringLiteral("share/applications/") + kDesktopId + QStringLiteral(".desktop"),
        QStringLiteral("share/icons/hicolor/scalable/apps/") + kDesktopId + QStringLiteral(".svg"),
        QStringLiteral("share/icons/hicolor/256x256/apps/") + kDesktopId + QStringLiteral(".png"),
        QStringLiteral("share/metainfo/") + kDesktopId + QStringLiteral(".metainfo.xml"),
    };
    for (const QString &path : expected)
        EXPECT_TRUE(QFileInfo(installed(path)).isFile()) << path.toStdString();
    EXPECT_TRUE(QFileInfo(installed(QStringLiteral(TAMSEL_INSTALL_BINDIR "/tamsel"))).isExecutable());
    // Nothing of the build tree's own layout is installed beside the program.
    EXPECT_FALSE(QFileInfo::exists(installed(QStringLiteral(TAMSEL_INSTALL_BINDIR "/data"))));
}

TEST_F(InstalledTamsel, TheProgramStartsToItsFirstFrameFromTheInstalledParts)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "LD_LIBRARY_PATH"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tamsel.host.debug=true"));

    // The first page shows the brand mark from the installed assets.
    OpenedFiles brandAssets(installed(QStringLiteral(TAMSEL_INSTALL_DATADIR "/assets/assets/branding")));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    // Started from elsewhere, by its installed path.
    program.setWorkingDirectory(home.path());
    program.start(installed(QStringLiteral(TAMSEL_INSTALL_BINDIR "/tamsel")), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    QByteArray output;
    while (!output.contains("first frame rendered") && program.state() == QProcess::Running) {
        if (!program.waitForReadyRead(60000))
            break;
        output += program.readAll();
    }
    ASSERT_TRUE(output.contains("first frame rendered")) << output.constData();
    // Every QML message names its file.
    EXPECT_FALSE(output.contains("qrc:/")) << output.constData();

    // The libraries it runs are the installed ones, none from the build tree.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QString mapped = QString::fromUtf8(maps.readAll());
    const QString lib = installed(QStringLiteral(TAMSEL_INSTALL_LIBDIR "/"));
    for (const char *library : {"app.so", "libtamsel_engine.so", "libtamsel_plugin_audio.so"})
        EXPECT_TRUE(mapped.contains(lib + QString::fromLatin1(library))) << library;
    EXPECT_FALSE(mapped.contains(QDir(qEnvironmentVariable("TAMSEL_BUILD_DIR")).canonicalPath() + QLatin1Char('/')))
        << mapped.toStdString();

    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    EXPECT_TRUE(brandAssets.names().contains(QStringLiteral("tamsel.svg")));
    // Its data went into the throw-away HOME.
    EXPECT_TRUE(QFileInfo(home.filePath(QStringLiteral(".local/share/Tovel/tamsel"))).isDir()) << output.constData();
}

struct ValidatorCase {
    const char *name;
    const char *tool;
    QStringList arguments;  // before the installed file
    QString file;           // below the prefix
};

class InstalledMetadataTest : public InstalledTamsel, public ::testing::WithParamInterface<ValidatorCase> {};

TEST_P(InstalledMetadataTest, PassesItsValidator)
{
    const ValidatorCase &c = GetParam();
    const QString program = tool(c.tool);
    ASSERT_FALSE(program.isEmpty()) << c.tool << " is missing: scripts/install-deps installs it";
    const ToolRun result = runTool(program, c.arguments + QStringList{installed(c.file)});
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    // desktop-file-validate exits with 0 on hints and warnings too.
    if (QLatin1String(c.tool) == QLatin1String("desktop-file-validate")) {
        EXPECT_TRUE(result.output.trimmed().isEmpty()) << result.output.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, InstalledMetadataTest,
    ::testing::Values(
        ValidatorCase{"desktopEntry", "desktop-file-validate", {},
                      QStringLiteral("share/applications/") + kDesktopId + QStringLiteral(".desktop")},
        ValidatorCase{"appStreamMetadata", "appstreamcli", {QStringLiteral("validate"), QStringLiteral("--no-net")},
                      QStringLiteral("share/metainfo/") + kDesktopId + QStringLiteral(".metainfo.xml")},
        // The metadata, the desktop entry and the icon together, as a software centre reads them.
        ValidatorCase{"installedTree", "appstreamcli", {QStringLiteral("validate-tree"), QStringLiteral("--no-net")},
                      QString()}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
