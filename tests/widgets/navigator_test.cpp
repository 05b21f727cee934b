/*
 * Runs a Navigator against a real QML NavigatorView and checks that its own depth, the view's
 * stack and the tasks returned by push() stay in step. Fixture writes a small page to a temporary
 * directory, loads the view inline and takes the Navigator from the view's property. The tests do
 * not count on a push reaching the view at once: they spin the event loop until the stack has the
 * expected depth, and pop after that.
 */
#include "widgets/navigator.h"

#include "support/qml_harness.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Fixture {
    // Declared before the harness and so destroyed after it: the directory, with the page file in
    // it, outlives the QML that loads it.
    QTemporaryDir dir;
    QmlHarness harness{QSize(400, 300)};
    Navigator *navigator = nullptr;
    QUrl page;

    Fixture()
    {
        QFile file(dir.filePath("Page.qml"));
        file.open(QIODevice::WriteOnly);
        file.write("import QtQuick\nRectangle { property string label; color: \"white\" }\n");
        // Closing flushes the text to disk, so the QML engine finds the whole page when a push
        // loads it.
        file.close();
        page = QUrl::fromLocalFile(file.fileName());
        const bool loaded = harness.loadInline(
            "import QtQuick\nimport Tamsel\n"
            "NavigatorView { objectName: \"stack\"; width: 400; height: 300\n"
            "  function backKey() { pop() }\n"
            "  initialItem: Rectangle { color: \"gray\" } }\n");
        EXPECT_TRUE(loaded) << harness.warnings().join('\n').toStdString();
        navigator = harness.root()->property("navigator").value<Navigator *>();
    }

    int stackDepth() const { return harness.root()->property("depth").toInt(); }
};

} // namespace

TEST(Navigator, PushResolvesWithThePoppedResult)
{
    Fixture f;
    ASSERT_NE(f.navigator, nullptr);
    auto task = f.navigator->push(f.page, {{"label", "first"}});
    ASSERT_TRUE(spinUntil([&] { return f.stackDepth() == 2; }));
    // The view counts its initialItem and the navigator does not, so one pushed page gives 2 there
    // and 1 here.
    EXPECT_EQ(f.navigator->depth(), 1);
    EXPECT_EQ(f.harness.root()->property("currentItem").value<QObject *>()->property("label").toString(), "first");
    f.navigator->pop(QVariantMap{{"answer", 42}});
    const QVariant result = waitForTask(std::move(task));
    EXPECT_EQ(result.toMap().value("answer").toInt(), 42);
    EXPECT_EQ(f.stackDepth(), 1);
    EXPECT_EQ(f.navigator->depth(), 0);
    EXPECT_TRUE(f.harness.warnings().isEmpty()) << f.harness.warnings().join('\n').toStdString();
}

TEST(Navigator, APageThatLeavesAnotherWayResolvesWithNull)
{
    Fixture f;
    auto outer = f.navigator->push(f.page);
    auto inner = f.navigator->push(f.page);
    ASSERT_TRUE(spinUntil([&] { return f.stackDepth() == 3; }));
    // Pop straight from the view, as a back key would, then pop to the root.
    QMetaObject::invokeMethod(f.harness.root(), "backKey");
    // Waited on before popToRoot(), so this null comes from the view's own pop while the outer
    // page is still open.
    EXPECT_FALSE(waitForTask(std::move(inner)).isValid());
    f.navigator->popToRoot();
    EXPECT_FALSE(waitForTask(std::move(outer)).isValid());
    EXPECT_EQ(f.stackDepth(), 1);
}

TEST(Navigator, PopWithNothingPushedDoesNothing)
{
    Fixture f;
    // No push is waiting for this value, and the root item has to stay: depth 1 in the view, 0 in
    // the navigator.
    f.navigator->pop(QStringLiteral("ignored"));
    f.navigator->popToRoot();
    // Nothing is deferred: with no page pushed, neither asks the view for anything.
    EXPECT_EQ(f.stackDepth(), 1);
    EXPECT_EQ(f.navigator->depth(), 0);
}

namespace {

class RecordingObserver : public NavigatorObserver {
public:
    QStringList seen;
    void didPush(const QUrl &page) override { seen << QStringLiteral("push ") + page.fileName(); }
    void didPop(const QUrl &page) override { seen << QStringLiteral("pop ") + page.fileName(); }
};

} // namespace

TEST(Navigator, TellsItsObserverOfEveryPageThatComesAndGoes)
{
    Fixture f;
    RecordingObserver observer;
    f.navigator->setObserver(&observer);
    f.navigator->open(f.page);
    f.navigator->open(f.page);
    ASSERT_TRUE(spinUntil([&] { return f.stackDepth() == 3; }));
    // A pop to the root closes both pages, the top one first.
    f.navigator->popToRoot();
    ASSERT_TRUE(spinUntil([&] { return f.navigator->depth() == 0; }));
    EXPECT_EQ(observer.seen, QStringList({"push Page.qml", "push Page.qml", "pop Page.qml", "pop Page.qml"}));
}
