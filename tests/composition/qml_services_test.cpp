/*
 * Loads small QML pages that read the Services singleton and compares what they see with the C++
 * instances. An engine has to be initialised with app_qml_init and given its services through
 * attachTo before a page can use them; QmlHarness supplies a ready pair, and the later tests do
 * these steps by hand. The tests cover separation between engines, ownership by C++ after an
 * engine has gone, and the message logged when nothing was attached.
 */
#include "composition/qml_services.h"

#include "entry.h"
#include "composition/app_services.h"
#include "support/qml_harness.h"

#include <QJSEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The page copies several services into properties that C++ can read back. The 2 in darken() is
// ThemeMode::dark, as the first test confirms after calling it.
const QByteArray kPage = "import QtQuick\nimport Tamsel\n"
                         "Item {\n"
                         "  property QtObject services: Services\n"
                         "  property QtObject feedback: Services.feedback\n"
                         "  property QtObject themeProvider: Services.themeProvider\n"
                         "  property QtObject appearance: Services.appearance\n"
                         "  function darken() { Services.themeProvider.setMode(2) }\n"
                         "}\n";

// Returns null for a property that is absent, is not an object or holds null, so callers compare
// the result with a known pointer wherever it matters.
QObject *objectProperty(QObject *object, const char *name)
{
    return object->property(name).value<QObject *>();
}

// Qt takes a plain function pointer as message handler, which cannot capture anything, so the
// collected messages and the earlier handler have to be globals.
QtMessageHandler g_previousHandler = nullptr;
QStringList g_messages;

void captureMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_messages << message;
    // Messages are passed on as well as collected, so they still appear in the test output.
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

// Two engines, two sets of services: each engine's singleton hands out the
// instances attached to that engine, owned by C++, and nothing crosses over.
TEST(QmlServices, EachEngineGetsTheServicesAttachedToIt)
{
    QmlHarness first(QSize(100, 100));
    QmlHarness second(QSize(100, 100));
    for (QmlHarness *harness : {&first, &second}) {
        ASSERT_TRUE(harness->loadInline(kPage)) << harness->warnings().join('\n').toStdString();
        AppServices &services = harness->services();
        QQuickItem *root = harness->root();
        EXPECT_EQ(objectProperty(root, "services"), services.qml());
        EXPECT_EQ(objectProperty(root, "feedback"), services.get<FeedbackService>().get());
        EXPECT_EQ(objectProperty(root, "themeProvider"), services.get<ThemeProvider>().get());
        EXPECT_EQ(objectProperty(root, "appearance"), services.get<SystemAppearance>().get());
        // An object without a parent that is returned to QML can otherwise become the property of
        // the JavaScript engine and be deleted by its garbage collector while C++ still holds it.
        for (QObject *object : services.qml()->exposedObjects())
            EXPECT_EQ(QJSEngine::objectOwnership(object), QJSEngine::CppOwnership) << object->metaObject()->className();
        EXPECT_TRUE(harness->warnings().isEmpty()) << harness->warnings().join('\n').toStdString();
    }
    EXPECT_NE(objectProperty(first.root(), "feedback"), objectProperty(second.root(), "feedback"));

    // A call from QML reaches its own engine's instance only.
    const auto firstProvider = first.services().get<ThemeProvider>();
    const auto secondProvider = second.services().get<ThemeProvider>();
    // Both start from system, so the change in one and the absence of a change in the other are
    // visible afterwards.
    ASSERT_EQ(firstProvider->mode(), ThemeMode::system);
    ASSERT_EQ(secondProvider->mode(), ThemeMode::system);
    QMetaObject::invokeMethod(first.root(), "darken");
    EXPECT_EQ(firstProvider->mode(), ThemeMode::dark);
    EXPECT_EQ(secondProvider->mode(), ThemeMode::system);
}

// The services stay with C++: the engine going away deletes none of them.
TEST(QmlServices, OutliveTheEngineThatUsedThem)
{
    // Created outside the scope of the engine, so the engine is destroyed first and the services
    // have to survive it.
    auto services = std::make_unique<AppServices>(QmlHarness::testFoundation(std::make_shared<ChannelRegistry>()));
    // A QPointer becomes null when its object is deleted, so the checks after the scope can detect
    // a deletion without touching freed memory.
    QPointer<QObject> qml;
    QPointer<QObject> feedback;
    {
        QQmlEngine engine;
        app_qml_init(&engine);
        services->attachTo(&engine);
        QQmlComponent component(&engine);
        component.setData(kPage, QUrl(QStringLiteral("qrc:/qt/qml/Tamsel/InlineTest.qml")));
        std::unique_ptr<QObject> page(component.create());
        ASSERT_TRUE(page) << component.errorString().toStdString();
        qml = objectProperty(page.get(), "services");
        feedback = objectProperty(page.get(), "feedback");
        ASSERT_TRUE(qml && feedback);
        // Forces a collection while the engine is alive, so wrongly owned objects would be deleted
        // here or at the latest with the engine.
        engine.collectGarbage();
    }
    EXPECT_TRUE(qml);
    EXPECT_TRUE(feedback);
    EXPECT_EQ(feedback, services->get<FeedbackService>().get());
}

TEST(QmlServices, AnEngineWithoutServicesIsToldSo)
{
    QQmlEngine engine;
    app_qml_init(&engine);
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport Tamsel\nQtObject { property QtObject services: Services }\n",
                      QUrl(QStringLiteral("qrc:/qt/qml/Tamsel/InlineTest.qml")));
    g_messages.clear();
    // Installed just around the creation of the page and removed before the checks, so g_messages
    // holds only what that step logged.
    g_previousHandler = qInstallMessageHandler(captureMessages);
    std::unique_ptr<QObject> page(component.create());
    qInstallMessageHandler(g_previousHandler);
    // Creation may fail or may give a page whose property is null. Both are accepted; the logged
    // message is what is required in either case.
    if (page) {
        EXPECT_EQ(objectProperty(page.get(), "services"), nullptr);
    }
    EXPECT_TRUE(g_messages.join('\n').contains(QStringLiteral("no services are attached to this QML engine")))
        << g_messages.join('\n').toStdString();
}
