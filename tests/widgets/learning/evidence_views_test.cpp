// The explanation sheet's evidence offscreen over the composed services, the
// shipped bibliography and a loopback game server serving a learning
// release: the fact link above the citation chips, each pressed by mouse,
// keyboard and screen reader; without a release the link takes no space.
// Pictured in "current" light and "earth" dark at three widths.
#include "services/content/refs_service.h"
#include "support/fake_content_rpcs.h"
#include "support/fake_game_server.h"
#include "support/focus_walk.h"
#include "support/learning_release_fixture.h"
#include "support/question_fixtures.h"
#include "support/recording_url_launcher.h"
#include "support/screen_host.h"
#include "theme/theme_metrics.h"
#include "utils/clock.h"
#include "widgets/question/question_ref.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

using RpcReply = FakeGameServer::RpcReply;

namespace {

const QByteArray kSheet = "import QtQuick\nimport Tamsel\n"
                          "Rectangle { id: root; color: TamselTheme.tms.background\n"
                          "  property questionRef question\n"
                          "  property bool ready: false\n"
                          "  Binding { target: TamselTheme; property: \"viewWidth\"; value: root.width }\n"
                          "  Loader { width: root.width; active: root.ready\n"
                          "    sourceComponent: ResultScreen { width: root.width; height: implicitHeight\n"
                          "      question: root.question; correct: true } } }\n";

// Sources from the shipped bibliography: a DOI, a web page, an archived page
// and a book without an address.
const OrderedJson kSources = {{"source_ids", {"melina_2016", "ods_b12", "fawc_five_freedoms", "singer_1975"}}};

struct SheetHost {
    std::shared_ptr<Clock> clock
        = std::make_shared<FakeClock>(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC));
    FakeGameServer server{clock};
    FakeContentRpcs content{server};
    ScreenHost host;
    RecordingUrlLauncher browser{host.harness.channels()};

    explicit SheetHost(QSize size)
        : host(size, [this](AppServices::RootOptions &options) {
              options.session.endpoint = server.endpoint();
              options.session.serverKey = server.serverKey();
              options.session.allowPlainLoopback = true;
              options.session.requestTimeout = std::chrono::milliseconds(5000);
              options.clock = clock;
          })
    {
        waitForTask(host.harness.services().get<RefsService>()->initialize());
    }
    // A release whose fact "b12" lists question 101 as `question` shows it.
    void publish(const OrderedJson &question)
    {
        LearningReleaseFixture release;
        release.snapshotEntry(101) = LearningReleaseFixture::snapshot(question);
        content.publishLearning(release);
    }
    bool show(const QuestionPtr &question)
    {
        if (!host.harness.loadInline(kSheet))
            return false;
        host.harness.root()->setProperty("question", QVariant::fromValue(QuestionRef(question)));
        host.harness.root()->setProperty("ready", true);
        return host.clicks.waitFor(QStringLiteral("resultScreen")) != nullptr;
    }
    QQuickItem *sheet() { return host.find(QStringLiteral("resultScreen")); }
    qreal top(const QString &name)
    {
        QQuickItem *item = host.find(name);
        return item ? item->mapToScene(QPointF()).y() : -1;
    }
};

} // namespace

TEST(EvidenceViews, TheFactLinkStandsAboveTheSourcesAndEachOpens)
{
    SheetHost sheet(QSize(480, 900));
    sheet.publish(LearningReleaseFixture::question(101, kSources));
    ASSERT_TRUE(sheet.show(makeQuestion(101, kSources))) << sheet.host.warnings().toStdString();
    QSignalSpy factAsked(sheet.sheet(), SIGNAL(openFact(QString, double, QString)));

    ASSERT_NE(sheet.host.clicks.waitFor(QStringLiteral("questionFactLinkButton"), 15000), nullptr);
    ASSERT_NE(sheet.host.find(QStringLiteral("sourceChip_3")), nullptr);
    // Laid out once the link has come: below the explanation.
    ASSERT_TRUE(spinUntil([&] {
        return sheet.top(QStringLiteral("resultExplanation")) < sheet.top(QStringLiteral("questionFactLink"));
    }));
    EXPECT_LT(sheet.top(QStringLiteral("questionFactLink")), sheet.top(QStringLiteral("citationRow")));
    EXPECT_LT(sheet.top(QStringLiteral("citationRow")), sheet.top(QStringLiteral("result-feedback-row")));
    EXPECT_EQ(sheet.host.text(QStringLiteral("sourceChipLabel_0")),
              QStringLiteral("Position of the Academy of Nutrition and Dietetics: Vegetarian Diets"));

    // Mouse: the fact of this question's revision, and a source.
    ASSERT_TRUE(sheet.host.clicks.click(QStringLiteral("questionFactLinkButton")));
    ASSERT_EQ(factAsked.size(), 1);
    EXPECT_EQ(factAsked.at(0), (QVariantList{QStringLiteral("b12"), 1.0, QStringLiteral("1.2.3")}));
    ASSERT_TRUE(sheet.host.clicks.click(QStringLiteral("sourceChip_0")));
    ASSERT_TRUE(spinUntil([&] { return sheet.browser.launched.size() == 1; }));
    EXPECT_EQ(sheet.browser.launched.last(), QStringLiteral("https://doi.org/10.1016/j.jand.2016.09.025"));

    // Keyboard.
    QQuickWindow *window = &sheet.host.harness.view();
    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("questionFactLinkButton")));
    FocusWalk::key(window, Qt::Key_Return);
    ASSERT_EQ(factAsked.size(), 2);
    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("sourceChip_2")));
    FocusWalk::key(window, Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return sheet.browser.launched.size() == 2; }));
    EXPECT_TRUE(sheet.browser.launched.last().startsWith(QStringLiteral("https://webarchive.")));
    // The book has no address: it is not a stop on the way.
    for (QQuickItem *item : FocusWalk::tabRound(window))
        EXPECT_NE(FocusWalk::nameOf(item), QStringLiteral("sourceChip_3"));

    // Screen reader.
    QAccessibleInterface *link = QAccessible::queryAccessibleInterface(sheet.host.find(QStringLiteral("questionFactLinkButton")));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->role(), QAccessible::Link);
    EXPECT_EQ(link->text(QAccessible::Name), QStringLiteral("Read the fact and its sources"));
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(factAsked.size(), 3);
    QAccessibleInterface *chip = QAccessible::queryAccessibleInterface(sheet.host.find(QStringLiteral("sourceChip_1")));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->role(), QAccessible::Link);
    chip->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(spinUntil([&] { return sheet.browser.launched.size() == 3; }));
    EXPECT_EQ(sheet.browser.launched.last(), QStringLiteral("https://ods.od.nih.gov/factsheets/VitaminB12-HealthProfessional/"));

    for (const int width : {480, 1280, 1920}) {
        sheet.host.harness.view().resize(width, 900);
        ASSERT_TRUE(spinUntil([&] { return sheet.host.harness.root()->width() == width; }));
        sheet.host.pictures(QStringLiteral("result_evidence_%1").arg(width));
    }
    EXPECT_TRUE(sheet.host.harness.warnings().isEmpty()) << sheet.host.warnings().toStdString();
}

TEST(EvidenceViews, WithoutAReleaseTheFactLinkTakesNoSpaceAndABookIsAPlainLine)
{
    SheetHost sheet(QSize(480, 900));
    sheet.content.setReply(QStringLiteral("tamsel_content_manifest"), RpcReply::error(13, QStringLiteral("down")));
    // An id the shipped source map does not know.
    ASSERT_TRUE(sheet.show(makeQuestion(424242, {{"data_source", "The Vegan Cookbook"}})))
        << sheet.host.warnings().toStdString();
    ASSERT_NE(sheet.host.clicks.waitFor(QStringLiteral("citationPlainSource")), nullptr);
    EXPECT_EQ(sheet.host.text(QStringLiteral("citationPlainSource")), QStringLiteral("Source: The Vegan Cookbook"));
    EXPECT_TRUE(sheet.host.find(QStringLiteral("citationPlainSource"))->property("font").value<QFont>().italic());
    // Once the release load has failed, still nothing stands between the
    // explanation and the sources.
    ASSERT_TRUE(spinUntil([&] { return sheet.content.log.contains(QStringLiteral("tamsel_content_manifest")); }, 15000));
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.host.find(QStringLiteral("questionFactLink")), nullptr);
    QQuickItem *explanation = sheet.host.find(QStringLiteral("resultExplanation"));
    const qreal gap = sheet.top(QStringLiteral("citationRow")) - (sheet.top(QStringLiteral("resultExplanation")) + explanation->height());
    EXPECT_NEAR(gap, ThemeMetrics().spacingM, 0.5);
    sheet.host.pictures(QStringLiteral("result_plain_source"));
    EXPECT_TRUE(sheet.host.harness.warnings().isEmpty()) << sheet.host.warnings().toStdString();
}

// The citation row is compact unless the sheet's layout is wide (above 600
// wide and 720 high); compact, the plain source line is in the small body
// size, else in the body size, each scaled as the window's text is.
TEST(EvidenceViews, ThePlainSourceLineIsSmallUnlessTheLayoutIsWide)
{
    const ThemeMetrics metrics;
    const struct {
        QSize size;
        bool compact;
        qreal textScale;
    } cases[] = {
        {QSize(480, 900), true, 1.0},
        {QSize(1280, 700), true, 1.3},
        {QSize(1280, 900), false, 1.3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height()).toStdString());
        SheetHost sheet(c.size);
        sheet.content.setReply(QStringLiteral("tamsel_content_manifest"), RpcReply::error(13, QStringLiteral("down")));
        ASSERT_TRUE(sheet.show(makeQuestion(424242, {{"data_source", "The Vegan Cookbook"}})))
            << sheet.host.warnings().toStdString();
        QQuickItem *plain = sheet.host.clicks.waitFor(QStringLiteral("citationPlainSource"));
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(sheet.host.find(QStringLiteral("citationRow"))->property("compact").toBool(), c.compact);
        const qreal size = c.compact ? metrics.fontSmall : metrics.fontBody;
        EXPECT_EQ(plain->property("font").value<QFont>().pixelSize(), qRound(size * c.textScale));
        EXPECT_TRUE(sheet.host.harness.warnings().isEmpty()) << sheet.host.warnings().toStdString();
    }
}
