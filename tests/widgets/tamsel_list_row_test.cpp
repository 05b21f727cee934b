#include "support/focus_walk.h"
#include "support/qml_harness.h"
#include "support/test_util.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// A carded row with a subtitle and a chevron, a link row with its icon
// inline, a row with a value, and one that takes no presses.
const QByteArray kRows =
    "import QtQuick\nimport Tamsel\n"
    "Rectangle { color: TamselTheme.tms.background\n"
    "  Column { x: 8; y: 8; width: 380; spacing: 12\n"
    "    component Counted: TamselListRow { width: parent.width; property int presses: 0; onActivated: presses++ }\n"
    "    Counted { objectName: \"progress\"; carded: true; iconName: \"bar_chart\"; title: \"Your progress\"\n"
    "      subtitle: \"Stats, streaks and category mastery\"; trailingIcon: \"chevron_right\" }\n"
    "    Counted { objectName: \"terms\"; iconName: \"gavel\"; title: \"Terms of Service\"; trailingIcon: \"open_in_new\"\n"
    "      trailingInline: true; Accessible.role: Accessible.Link }\n"
    "    Counted { objectName: \"language\"; iconName: \"language\"; title: \"Language\"; value: \"English\" }\n"
    "    Counted { objectName: \"shown\"; iconName: \"info\"; title: \"Version\"; value: \"1.0\"; interactive: false } } }\n";

int presses(QmlHarness &h, const char *name)
{
    return h.find(QString::fromLatin1(name))->property("presses").toInt();
}

struct Loaded {
    QmlHarness h{QSize(420, 400)};
    bool ok = h.loadInline(kRows);
    Loaded()
    {
        h.view().requestActivate();
        spinUntil([&] { return h.view().isActive(); });
    }
};
} // namespace

// Tab reaches each row that leads somewhere, in order; Space, Return and
// Enter press it once each, and so does a click anywhere on it.
TEST(TamselListRow, TheWholeRowPressesByKeyAndMouse)
{
    Loaded l;
    ASSERT_TRUE(l.ok) << l.h.warnings().join('\n').toStdString();
    QQuickWindow *window = &l.h.view();
    QStringList names;
    for (QQuickItem *item : FocusWalk::tabRound(window))
        names << FocusWalk::nameOf(item);
    EXPECT_EQ(names, QStringList({"progress", "terms", "language"})) << "the row that only shows is skipped";

    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("progress")));
    for (Qt::Key k : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        FocusWalk::key(window, k);
    EXPECT_EQ(presses(l.h, "progress"), 3);

    // Near either end of the row, not only on its texts.
    for (const char *name : {"terms", "shown"}) {
        auto *row = l.h.find<QQuickItem>(QString::fromLatin1(name));
        for (qreal x : {4.0, row->width() - 4})
            QTest::mouseClick(window, Qt::LeftButton, {}, row->mapToScene(QPointF(x, row->height() / 2)).toPoint());
    }
    EXPECT_EQ(presses(l.h, "terms"), 2);
    EXPECT_EQ(presses(l.h, "shown"), 0);
    EXPECT_TRUE(l.h.warnings().isEmpty()) << l.h.warnings().join('\n').toStdString();
}

// A screen reader reads the title as the row's name and the subtitle as its
// description, in the role the row is given; its press action presses it.
TEST(TamselListRow, AScreenReaderReadsTitleAndSubtitle)
{
    Loaded l;
    ASSERT_TRUE(l.ok) << l.h.warnings().join('\n').toStdString();
    struct Case {
        const char *row;
        QAccessible::Role role;
        const char *name;
        const char *description;
        int pressesAfterAction;
    } cases[] = {
        {"progress", QAccessible::Button, "Your progress", "Stats, streaks and category mastery", 1},
        {"terms", QAccessible::Link, "Terms of Service", "", 1},
        {"shown", QAccessible::Button, "Version", "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(l.h.find(QString::fromLatin1(c.row)));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), c.role);
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromLatin1(c.name));
        EXPECT_EQ(a->text(QAccessible::Description), QString::fromLatin1(c.description));
        ASSERT_NE(a->actionInterface(), nullptr);
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(presses(l.h, c.row), c.pressesAfterAction);
    }
    EXPECT_TRUE(l.h.warnings().isEmpty()) << l.h.warnings().join('\n').toStdString();
}

// A focused row draws the ring; the subtitle wraps and the row grows with it.
TEST(TamselListRow, DrawsTheRingAndGrowsWithItsSubtitle)
{
    Loaded l;
    ASSERT_TRUE(l.ok) << l.h.warnings().join('\n').toStdString();
    for (const char *name : {"progress", "terms", "language"})
        EXPECT_TRUE(FocusWalk::drawsRing(&l.h.view(), l.h.find<QQuickItem>(QString::fromLatin1(name)))) << name;

    auto *row = l.h.find<QQuickItem>(QStringLiteral("progress"));
    const qreal oneLine = row->height();
    row->setProperty("subtitle", QStringLiteral("Stats, streaks and category mastery, ").repeated(6));
    EXPECT_TRUE(spinUntil([&] { return row->height() > oneLine; }));
    EXPECT_TRUE(l.h.warnings().isEmpty()) << l.h.warnings().join('\n').toStdString();
}
