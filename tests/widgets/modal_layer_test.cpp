// Every kind of layer the kit makes is modal by keys, on a page of a real
// page stack (whose Escape pops the page): the centred confirmation dialog
// and the bottom sheet. Focus moves in, stays in, comes back when a control
// behind takes it, Escape closes the layer alone, Return works after a
// click opened it, and focus returns to the opener.
#include "support/modal_layer_check.h"
#include "support/qml_harness.h"
#include "support/quick_items.h"
#include "support/test_util.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QQuickItem>

#include <gtest/gtest.h>

namespace {

// A page over a first page: whatever key reaches it, or a press of the
// control behind, counts as a reaction.
QByteArray pageWith(const QByteArray &layer)
{
    return "import QtQuick\nimport Tamsel\n"
           "NavigatorView { id: pages; objectName: \"pages\"\n"
           "  property int reactions: 0\n"
           "  initialItem: Rectangle { objectName: \"firstPage\" }\n"
           "  Component.onCompleted: pages.push(page)\n"
           "  Component { id: page\n"
           "    Rectangle { objectName: \"page\"\n"
           "      Keys.onPressed: (event) => { pages.reactions++; event.accepted = false }\n"
           "      Column {\n"
           "        TamselButton { objectName: \"opener\"; text: \"Open\"; onClicked: layer.open() }\n"
           "        TamselButton { objectName: \"behind\"; text: \"Behind\"; onClicked: pages.reactions++ } }\n"
           + layer + " } } }\n";
}

struct Kind {
    const char *name;
    QByteArray layer;
    // The dialog's name for a screen reader.
    const char *title;
};

} // namespace

TEST(ModalLayer, EveryKindHoldsTheKeysAndGivesFocusBack)
{
    const Kind kinds[] = {
        {"confirmation dialog",
         "ConfirmDialog { id: layer; objectName: \"layer\"; title: \"Delete it?\"; message: \"It goes for good.\"\n"
         "  TamselButton { objectName: \"cancel\"; text: \"Cancel\"; onClicked: layer.close() }\n"
         "  TamselButton { objectName: \"delete\"; text: \"Delete\"; onClicked: { pages.reactions += 100; layer.close() } } }\n",
         "Delete it?"},
        {"bottom sheet",
         "BottomSheet { id: layer; objectName: \"layer\"; title: \"How many questions?\"\n"
         "  TamselButton { objectName: \"five\"; text: \"5\"; onClicked: layer.close() }\n"
         "  TamselButton { objectName: \"ten\"; text: \"10\"; onClicked: layer.close() } }\n",
         "How many questions?"},
    };
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        QmlHarness harness(QSize(800, 600));
        ASSERT_TRUE(harness.loadInline(pageWith(kind.layer))) << harness.warnings().join('\n').toStdString();
        harness.view().requestActivate();
        QQuickWindow *window = &harness.view();
        QObject *pages = harness.root();
        const auto find = [&](const char *name) { return findVisibleItem(window->contentItem(), QString::fromLatin1(name)); };
        ASSERT_TRUE(spinUntil([&] { return find("opener") && !pages->property("busy").toBool(); }));

        ModalLayerCheck::Layer layer{window, [&] { return find("opener"); },
                                     [&] { return ModalLayerCheck::findLayer(window, QStringLiteral("layer")); },
                                     [&] { return find("behind"); },
                                     [&] { return pages->property("reactions").toInt(); }};
        const QStringList faults = ModalLayerCheck::faults(layer);
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        EXPECT_EQ(pages->property("depth").toInt(), 2) << "the page stays";

        // A named dialog holds the controls.
        QObject *popup = ModalLayerCheck::findLayer(window, QStringLiteral("layer"));
        ASSERT_NE(popup, nullptr);
        auto *content = popup->property("contentItem").value<QQuickItem *>();
        QAccessibleInterface *dialog = QAccessible::queryAccessibleInterface(content);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->role(), QAccessible::Dialog);
        EXPECT_EQ(dialog->text(QAccessible::Name), QString::fromUtf8(kind.title));
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }
}

// Two layers, one over the other: Escape closes the top one, then the one
// below, and only then does the page hear it. While the top one is open, a
// screen reader's actions reach neither the layer below nor the page.
TEST(ModalLayer, EscapeClosesTheTopLayerOnly)
{
    QmlHarness harness(QSize(800, 600));
    ASSERT_TRUE(harness.loadInline(pageWith(
        "ConfirmDialog { id: layer; objectName: \"layer\"; title: \"First\"\n"
        "  TamselButton { objectName: \"more\"; text: \"More\"; onClicked: top.open() }\n"
        "  TamselButton { objectName: \"count\"; text: \"Count\"; onClicked: pages.reactions++ } }\n"
        "BottomSheet { id: top; objectName: \"top\"; title: \"Second\"\n"
        "  TamselButton { objectName: \"done\"; text: \"Done\"; onClicked: top.close() } }\n")))
        << harness.warnings().join('\n').toStdString();
    harness.view().requestActivate();
    QQuickWindow *window = &harness.view();
    QObject *pages = harness.root();
    const auto find = [&](const char *name) { return findVisibleItem(window->contentItem(), QString::fromLatin1(name)); };
    ASSERT_TRUE(spinUntil([&] { return find("opener") && !pages->property("busy").toBool(); }));
    QObject *first = ModalLayerCheck::findLayer(window, QStringLiteral("layer"));
    QObject *second = ModalLayerCheck::findLayer(window, QStringLiteral("top"));
    ASSERT_TRUE(first && second);

    find("opener")->forceActiveFocus(Qt::TabFocusReason);
    FocusWalk::key(window, Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return ModalLayerCheck::isOpen(first) && FocusWalk::focusedName(window) == "more"; }));
    FocusWalk::key(window, Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return ModalLayerCheck::isOpen(second) && FocusWalk::focusedName(window) == "done"; }));
    // The layer beneath is as far out of a screen reader's reach as the page.
    const auto reactions = [&] { return pages->property("reactions").toInt(); };
    for (const char *behind : {"count", "behind"}) {
        const QStringList reached = ModalLayerCheck::unreachable(find(behind), reactions);
        EXPECT_TRUE(reached.isEmpty()) << reached.join('\n').toStdString();
    }

    FocusWalk::key(window, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return ModalLayerCheck::isClosed(second); }));
    EXPECT_TRUE(ModalLayerCheck::isOpen(first));
    EXPECT_TRUE(spinUntil([&] { return FocusWalk::focusedName(window) == "more"; })) << FocusWalk::focusedName(window).toStdString();
    FocusWalk::key(window, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return ModalLayerCheck::isClosed(first); }));
    EXPECT_TRUE(spinUntil([&] { return FocusWalk::focusedName(window) == "opener"; })) << FocusWalk::focusedName(window).toStdString();
    EXPECT_EQ(pages->property("reactions").toInt(), 0);
    EXPECT_EQ(pages->property("depth").toInt(), 2);

    // With no layer left, the page's controls answer a screen reader again
    // and Escape is the page's.
    QAccessibleInterface *behind = QAccessible::queryAccessibleInterface(find("behind"));
    ASSERT_TRUE(behind && behind->actionInterface());
    behind->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pages->property("reactions").toInt(), 1);
    FocusWalk::key(window, Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return pages->property("depth").toInt() == 1; }));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}
