// The discussion screen's first layout offscreen on the software renderer:
// from the view's creation to the first frame that shows the posts, for a
// discussion of 200 posts of 2 KB each (the reader holds its first page, as
// the screen shows it) against a discussion of one post. The discussion is
// read from the loopback forum service before the clock starts.
#include "bench_support.h"
#include "utils/random_source.h"
#include "utils/clock.h"

#include "composition/app_services.h"
#include "entry.h"
#include "message_channel.h"
#include "screens/forum/forum_topic_state.h"
#include "services/analytics/analytics_service.h"
#include "services/backend/device_id_service.h"
#include "services/forum/forum_controller.h"
#include "services/platform/app_lifecycle.h"
#include "services/platform/system_appearance.h"
#include "services/shell/onboarding_service.h"
#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "support/fake_forum_service.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <functional>
#include <memory>

namespace {

constexpr int kLongTopic = 200;
constexpr int kPostBytes = 2048;

bool spinUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// About `bytes` of post HTML in paragraphs of a few sentences.
std::string postHtml(int number, int bytes)
{
    static const char *sentences[] = {"Soak the lentils overnight and rinse them well. ",
                                      "A spoon of miso gives the broth its depth. ",
                                      "Smoked paprika works where bacon used to. ",
                                      "Toast the cumin seeds before they go in. "};
    std::string html = "<p>Post " + std::to_string(number) + ". ";
    for (int i = 0; int(html.size()) < bytes - 8; ++i) {
        html += sentences[(number + i) % 4];
        if (i % 5 == 4)
            html += "</p><p>";
    }
    return html + "</p>";
}

OrderedJson author()
{
    return OrderedJson::parse(R"({"profile_id":"3b241101-e2bb-4255-8caf-4136c566a962","availability":"available",
        "visibility":"public","revision":"7c9e6679-7425-40de-944b-e07fc1f90ae7","updated_at":"2024-05-01T10:00:00Z",
        "fields":{"display_name":"Bea"}})");
}

// Category 7 lists nothing; topic 1 has one post, topic 2 kLongTopic, served
// a page of 20 at a time as the forum does.
FakeForumService::Answer topicAnswer(const RecordedRequest &request)
{
    const OrderedJson sent = OrderedJson::parse(request.body.toStdString());
    const std::string operation = sent.at("operation").get<std::string>();
    OrderedJson result;
    if (operation == "scope.read") {
        result["category_ids"] = OrderedJson::array({7});
        result["operations"] = OrderedJson::array({"scope.read", "category.read", "topic.read"});
        return FakeForumService::Answer::envelope(QString::fromStdString(operation), result);
    }
    if (operation == "category.read") {
        result["category_id"] = 7;
        result["name"] = "Recipes";
        result["topics"] = OrderedJson::array();
        result["next_offset"] = nullptr;
        return FakeForumService::Answer::envelope(QString::fromStdString(operation), result);
    }
    const qint64 topic = sent.at("body").at("topic_id").get<qint64>();
    const qint64 offset = sent.at("body").at("offset").get<qint64>();
    const qint64 total = topic == 1 ? 1 : kLongTopic;
    const qint64 end = std::min<qint64>(total, offset + 20);
    result["topic_id"] = topic;
    result["category_id"] = 7;
    result["title"] = topic == 1 ? "One post" : "Two hundred posts";
    result["posts"] = OrderedJson::array();
    for (qint64 i = offset; i < end; ++i) {
        OrderedJson post;
        post["post_id"] = topic * 1000 + i + 1;
        post["topic_id"] = topic;
        post["category_id"] = 7;
        post["content_html"] = postHtml(int(i), kPostBytes);
        post["created_at"] = "2024-05-10T11:55:00Z";
        post["author"] = author();
        result["posts"].push_back(std::move(post));
    }
    result["next_offset"] = end < total ? OrderedJson(end) : OrderedJson(nullptr);
    return FakeForumService::Answer::envelope(QString::fromStdString(operation), result);
}

// The composed services over the loopback forum; one view per measurement.
struct Stage {
    FakeForumService forum;
    std::shared_ptr<ChannelRegistry> channels = std::make_shared<ChannelRegistry>();
    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    std::unique_ptr<AppServices> services;

    Stage()
    {
        forum.setHandler(QString::fromLatin1(FakeForumService::kPublicPath), topicAnswer);
        preferences->setBool(QStringLiteral("onboarding_complete"), true);
        services = std::make_unique<AppServices>(AppServices::Foundation{
            .preferences = preferences,
            .assets = std::make_shared<AssetStore>(AssetStore::libraryAssetsFolder()),
            .channels = channels,
            .lifecycle = std::make_shared<AppLifecycle>(AppLifecycleState::resumed),
            .appearance = std::make_shared<SystemAppearance>(),
        });
        auto onboarding = std::make_shared<OnboardingService>(preferences);
        onboarding->load();
        AppServices::RootOptions options;
        options.contentSync.cacheFolder = QStringLiteral("/nonexistent/tamsel-bench-cache");
        options.forumEndpoints = AppServices::RootOptions::ForumEndpoints{forum.publicEndpoint(), forum.nativeEndpoint()};
        services->compose({.deviceIds = std::make_shared<DeviceIdService>(preferences, RandomSource::secure()),
                           .analytics = QCoro::waitFor(AnalyticsService::create({.preferences = preferences, .clock = Clock::system(), .random = RandomSource::secure()})),
                           .onboarding = onboarding},
                          std::move(options));
    }
    ~Stage() { services.reset(); }

    // The reader holds the topic's first page.
    bool read(qint64 topic)
    {
        auto controller = services->get<ForumController>();
        QCoro::waitFor(controller->initialize());
        QCoro::waitFor(controller->openTopic(7, topic, 0));
        return controller->reader()->topicPage().has_value();
    }
};

// View creation to the first frame with the posts laid out.
void topicFirstLayout(benchmark::State &state, qint64 topic, int postsShown)
{
    Stage stage;
    if (!stage.read(topic)) {
        state.SkipWithError("the discussion was not read");
        return;
    }
    const QByteArray qml = "import QtQuick\nimport Tamsel\nForumTopicScreen { link: Services.forum; categoryId: 7; topicId: "
                           + QByteArray::number(topic) + " }\n";
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QQuickView view;
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1280, 800);
        app_qml_init(view.engine());
        stage.services->attachTo(view.engine());
        QQmlComponent component(view.engine());
        component.setData(qml, QUrl(QStringLiteral("qrc:/qt/qml/Tamsel/BenchView.qml")));
        auto *root = qobject_cast<QQuickItem *>(component.create(view.engine()->rootContext()));
        if (!root) {
            state.SkipWithError(qPrintable(component.errorString()));
            return;
        }
        view.setContent(component.url(), &component, root);
        auto *topicState = root->findChild<ForumTopicState *>();
        bool framed = false;
        QObject::connect(&view, &QQuickWindow::frameSwapped, [&] { framed = true; });
        view.show();
        if (!topicState || !spinUntil([&] { return framed; })) {
            state.SkipWithError("no frame");
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (topicState->postRows().count() != postsShown) {
            state.SkipWithError("the posts were not shown");
            return;
        }
    }
}

void BM_ForumTopicFirstLayout_200Posts(benchmark::State &state) { topicFirstLayout(state, 2, 20); }
void BM_ForumTopicFirstLayout_1Post(benchmark::State &state) { topicFirstLayout(state, 1, 1); }

} // namespace

BENCHMARK(BM_ForumTopicFirstLayout_200Posts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ForumTopicFirstLayout_1Post)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    // Offscreen on the software renderer, as the app draws without a GPU.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
    return runBenchmarksWithRatios(argc, argv,
        {{"forum topic first layout: 200 posts of 2 KB / 1 post",
          {"BM_ForumTopicFirstLayout_200Posts/iterations:10/manual_time",
           "BM_ForumTopicFirstLayout_1Post/iterations:10/manual_time"}}},
        BenchApp::gui);
}
