// Starts the real `tamsel` on an X server (run under Xvfb by the test
// wrapper), finds its window by title, saves a screenshot and closes it the
// way a window manager would.
#include "support/test_util.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace {

template<typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray property(xcb_connection_t *c, xcb_window_t window, xcb_atom_t name)
{
    XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr),
        &std::free);
    if (!reply)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// A viewable top-level window with this title.
std::optional<xcb_window_t> findWindow(xcb_connection_t *c, xcb_window_t root, const QByteArray &title)
{
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (!tree)
        return std::nullopt;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const xcb_atom_t netName = atom(c, "_NET_WM_NAME");
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr), &std::free);
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        if (property(c, children[i], netName) == title || property(c, children[i], XCB_ATOM_WM_NAME) == title)
            return children[i];
    }
    return std::nullopt;
}

QImage grab(xcb_connection_t *c, xcb_window_t window, QSize size)
{
    XcbReply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, static_cast<uint16_t>(size.width()),
                                             static_cast<uint16_t>(size.height()), ~0u),
                            nullptr),
        &std::free);
    if (!image || image->depth != 24)
        return {};
    const QImage view(xcb_get_image_data(image.get()), size.width(), size.height(), size.width() * 4, QImage::Format_RGB32);
    return view.copy();
}

TEST(HostWindowOnX11, OpensTitledWindowThatRendersAndClosesWithExitCodeZero)
{
    ASSERT_FALSE(qEnvironmentVariable("DISPLAY").isEmpty()) << "run through run-under-xvfb.sh";
    const QString buildDir = qEnvironmentVariable("TAMSEL_BUILD_DIR");

    QProcess tamsel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tamsel.host.debug=true\ntamsel.shell.debug=true"));
    // A first run: a home of its own.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    env.insert(QStringLiteral("HOME"), home.path());
    for (const char *folder : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        env.remove(QString::fromLatin1(folder));
    tamsel.setProcessEnvironment(env);
    tamsel.setProcessChannelMode(QProcess::MergedChannels);
    tamsel.start(buildDir + QStringLiteral("/tamsel"), {});
    ASSERT_TRUE(tamsel.waitForStarted(10000));

    QByteArray output;
    QElapsedTimer timer;
    timer.start();
    const auto seen = [&output] {
        return output.contains("first frame rendered") && output.contains("entry gate shows the welcome screen");
    };
    while (!seen() && timer.elapsed() < 60000 && tamsel.state() == QProcess::Running) {
        tamsel.waitForReadyRead(200);
        output += tamsel.readAll();
    }
    ASSERT_TRUE(output.contains("first frame rendered")) << output.constData();
    ASSERT_TRUE(output.contains("entry gate shows the welcome screen")) << output.constData();

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::optional<xcb_window_t> window;
    while (!(window = findWindow(c, root, "Tamsel")) && timer.elapsed() < 60000)
        tamsel.waitForReadyRead(100);
    ASSERT_TRUE(window) << "no window titled Tamsel";

    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, *window), nullptr), &std::free);
    ASSERT_TRUE(geometry);
    // Xvfb reports 96 DPI: the logical size is the physical one.
    EXPECT_EQ(QSize(geometry->width, geometry->height), QSize(1280, 720));

    // The first frame is in. The brand launch covers the page for under a
    // second; wait until the welcome screen itself shows.
    const auto colourCount = [](const QImage &image) {
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 8)
            for (int x = 0; x < image.width(); x += 8)
                colours.insert(image.pixel(x, y));
        return colours.size();
    };
    QImage shot;
    QImage previous;
    // Settled: two looks 300 ms apart agree, so the launch animation is over.
    const bool settled = pollUntil(
        [&] {
            previous = std::exchange(shot, grab(c, *window, QSize(geometry->width, geometry->height)));
            return shot.isNull() || (colourCount(shot) > 2 && shot == previous);
        },
        30000, 300);
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(settled) << "the window never held still";
    const QString dir = buildDir + QStringLiteral("/tests/screenshots");
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/host_window_xvfb_welcome.png");
    ASSERT_TRUE(shot.save(file));
    std::printf("screenshot: %s\n", qPrintable(file));
    EXPECT_GT(colourCount(shot), 2);

    // Close it as a window manager does: WM_DELETE_WINDOW. On a heavily
    // loaded machine the first request was seen to go unanswered now and
    // then, so it is repeated as a person would click again.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = *window;
    message.type = atom(c, "WM_PROTOCOLS");
    message.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    bool ended = false;
    for (int attempt = 0; attempt < 6 && !ended; ++attempt) {
        xcb_send_event(c, 0, *window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
        xcb_flush(c);
        ended = tamsel.waitForFinished(5000);
    }
    xcb_disconnect(c);

    if (!ended) {
        tamsel.kill();
        tamsel.waitForFinished(5000);
        FAIL() << "tamsel did not end after its window was closed";
    }
    EXPECT_EQ(tamsel.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tamsel.exitCode(), 0) << tamsel.readAll().constData();
}

} // namespace
