// The main scaffold offscreen over the composed services: the selected
// destination shows the filled form of its icon and the others the outlined
// form, whichever way the tab changed (a click, a child tab opened by code),
// and the destinations keep their names for a screen reader.
#include "services/shell/tab_controller_service.h"
#include "support/screen_host.h"

#include <QAccessible>
#include <QFileInfo>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct Destination {
    const char *tab;
    const char *name;
    const char *outlined;
    const char *filled;
};
const Destination kDestinations[] = {{"tab_play", "Play", "home_outlined", "home"},
                                     {"tab_discover", "Discover", "explore_outlined", "explore"},
                                     {"tab_community", "Community", "group_outlined", "group"},
                                     {"tab_you", "You", "person_outlined", "person"}};

QQuickItem *iconOf(ScreenHost &host, const char *tab)
{
    QQuickItem *destination = host.find(QString::fromLatin1(tab));
    return destination ? findVisibleItem(destination, QStringLiteral("destinationIcon")) : nullptr;
}

// The drawn icon a destination shows, by its file's name, or what is wrong with it.
QString shownIcon(ScreenHost &host, const char *tab)
{
    QQuickItem *icon = iconOf(host, tab);
    if (!icon)
        return QStringLiteral("no icon");
    const QUrl source = icon->property("source").toUrl();
    if (!icon->property("ready").toBool())
        return QStringLiteral("unreadable ") + source.toString();
    return QFileInfo(source.toLocalFile()).completeBaseName();
}

// "" when the destination at `selected` shows its filled icon and every other its outlined one.
QString iconsWrongFor(ScreenHost &host, int selected)
{
    QStringList wrong;
    for (int i = 0; i < 4; ++i) {
        const Destination &d = kDestinations[i];
        const QString expected = QString::fromLatin1(i == selected ? d.filled : d.outlined);
        const QString shown = shownIcon(host, d.tab);
        if (shown != expected)
            wrong << QStringLiteral("%1 shows %2, not %3").arg(QLatin1String(d.tab), shown, expected);
    }
    return wrong.join(QStringLiteral("; "));
}

// The share of the icon's box painted in the icon's own colour (edges left out).
double inkShare(ScreenHost &host, const char *tab)
{
    QQuickItem *icon = iconOf(host, tab);
    const QImage picture = host.harness.grab();
    if (!icon || picture.isNull())
        return -1;
    const qreal dpr = picture.devicePixelRatio();
    const QRectF box = icon->mapRectToScene(QRectF(0, 0, icon->width(), icon->height()));
    const QRect pixels = QRect(int(box.left() * dpr), int(box.top() * dpr), int(box.width() * dpr), int(box.height() * dpr))
                         & picture.rect();
    const QColor ink = icon->property("color").value<QColor>();
    const auto near = [&ink](QRgb p) {
        return std::abs(qRed(p) - ink.red()) + std::abs(qGreen(p) - ink.green()) + std::abs(qBlue(p) - ink.blue()) < 24;
    };
    int inked = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            inked += near(picture.pixel(x, y));
    return pixels.isEmpty() ? -1 : double(inked) / (pixels.width() * pixels.height());
}

} // namespace

TEST(MainScaffold, TheSelectedDestinationShowsItsFilledIconAndTheOthersTheirOutlinedOne)
{
    ScreenHost host(QSize(480, 800));
    ASSERT_TRUE(host.loadPages()) << host.warnings().toStdString();
    ASSERT_TRUE(host.openPage(QStringLiteral("screens/shell/MainScaffold.qml"), QStringLiteral("mainScaffold")))
        << host.warnings().toStdString();
    const auto tabs = host.harness.services().get<TabControllerService>();

    QString wrong;
    EXPECT_TRUE(spinUntil([&] { return (wrong = iconsWrongFor(host, 0)).isEmpty(); })) << wrong.toStdString();
    const double outlinedCompass = inkShare(host, "tab_discover");

    // Each destination chosen in turn, then the child tabs that code opens:
    // the Daily tab selects "Play", the statistics tab "You".
    struct Step {
        const char *click;
        TabIndex::Value goTo;
        int selected;
    } steps[] = {{"tab_discover", {}, 1},       {"tab_community", {}, 2},
                 {"tab_you", {}, 3},            {nullptr, TabIndex::daily, 0},
                 {nullptr, TabIndex::stats, 3}, {"tab_play", {}, 0}};
    for (const Step &step : steps) {
        if (step.click)
            ASSERT_TRUE(host.clicks.click(QString::fromLatin1(step.click))) << step.click;
        else
            tabs->goTo(step.goTo, QStringLiteral("programmatic"));
        EXPECT_TRUE(spinUntil([&] { return (wrong = iconsWrongFor(host, step.selected)).isEmpty(); }))
            << (step.click ? step.click : "by code") << ": " << wrong.toStdString();
        if (step.selected == 1) {
            // The filled compass is drawn as such, not the outline recoloured.
            double filledCompass = 0;
            EXPECT_TRUE(spinUntil([&] { return (filledCompass = inkShare(host, "tab_discover")) > 2 * outlinedCompass; }))
                << filledCompass << " against " << outlinedCompass;
        }
    }
    EXPECT_GT(outlinedCompass, 0.05);

    // Each destination is named by its label alone, selected or not.
    for (const Destination &d : kDestinations) {
        QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(host.find(QString::fromLatin1(d.tab)));
        ASSERT_NE(a11y, nullptr) << d.tab;
        EXPECT_EQ(a11y->text(QAccessible::Name), QString::fromLatin1(d.name));
    }
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.warnings().toStdString();
}
