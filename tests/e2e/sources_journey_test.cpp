// Journeys to the evidence in the real app: the bibliography from the
// settings page, and a question's source and fact from its explanation
// sheet, by mouse and by keyboard. The system's browser is the host's URL
// launcher channel, recorded here.
#include "support/app_harness.h"

#include "composition/app_services.h"
#include "providers/quiz_provider.h"
#include "screens/quiz/attempt_ref.h"
#include "services/content/refs_service.h"
#include "support/fake_content_rpcs.h"
#include "support/fake_game_server.h"
#include "support/focus_walk.h"
#include "support/learning_release_fixture.h"
#include "support/quiz_clicks.h"
#include "support/recording_url_launcher.h"
#include "support/test_util.h"
#include "utils/clock.h"

#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

using FocusWalk::key;
using FocusWalk::tabTo;

namespace {

// A macro and not a function, so that a failure is reported at the line of the test that used it.
// The argument is evaluated again when the check fails, so pass a plain variable.
#define EXPECT_NO_QML_WARNINGS(harness) \
    EXPECT_TRUE((harness).warnings().isEmpty()) << (harness).warnings().join('\n').toStdString()

// What the explanation sheet recorded as opened for its question.
QSet<QString> openedFromSheet(AppHarness &app)
{
    // A missing sheet or an empty attempt gives an empty set and not a failure, so a test can poll
    // this while the sheet is still changing.
    QQuickItem *sheet = app.find(QStringLiteral("resultScreen"));
    const AttemptRef attempt = sheet ? sheet->property("attempt").value<AttemptRef>() : AttemptRef();
    return attempt.get() ? attempt.get()->openedSourceKinds() : QSet<QString>();
}

// Starts the intro quiz and answers its first question; the sheet is up.
QuestionPtr answerTheFirstQuestion(AppHarness &app, const std::function<void(const QuestionPtr &)> &beforeAnswer = {})
{
    // Failures come back as null because gtest's ASSERT macros work only in functions returning
    // void. Callers must check the result before using the question.
    if (!app.click(QStringLiteral("welcome_start")) || !app.waitFor(QStringLiteral("quizPlaying")))
        return nullptr;
    const auto provider = app.services()->get<QuizProvider>();
    // Taken before the answer is given, so the caller gets the very question that the sheet will
    // explain.
    const QuestionPtr question = provider->state()->currentQuestion();
    // The hook runs with the question on screen and its sheet not yet open, the moment to publish
    // content that depends on which question came up.
    if (beforeAnswer)
        beforeAnswer(question);
    QuizClicks clicks{&app.view(), [&](const QString &name) { return app.find(name); }};
    // The sheet counts as up once its next button is there.
    if (!clicks.answer(*question, true) || !app.waitFor(QStringLiteral("result-next-button")))
        return nullptr;
    return question;
}

} // namespace

TEST(SourcesJourney, TheBibliographyOpensFromSettingsAndItsLinksOpenInTheBrowser)
{
    AppHarness app({}, QSize(1280, 800));
    // In place before the app starts, so every link opened during the journey is recorded.
    RecordingUrlLauncher browser(app.channels());
    ASSERT_TRUE(app.start()) << app.warnings().join('\n').toStdString();
    ASSERT_TRUE(app.click(QStringLiteral("welcome_skip")));
    ASSERT_TRUE(app.click(QStringLiteral("home_settings")));
    ASSERT_TRUE(app.click(QStringLiteral("settingsSources")));
    ASSERT_NE(app.waitFor(QStringLiteral("sourcesHeader_primary")), nullptr);
    app.screenshot(QStringLiteral("journey_sources_current_light"));
    app.setTheme(QStringLiteral("earth"), true);
    app.screenshot(QStringLiteral("journey_sources_earth_dark"));
    // Back to the first picture's theme before the journey goes on.
    app.setTheme(QStringLiteral("current"), false);

    ASSERT_TRUE(app.click(QStringLiteral("sourcesTile_ods_b12")));
    // The wait also guards the next line, as first() must not be called on an empty list.
    ASSERT_TRUE(spinUntil([&] { return browser.launched.size() == 1; }));
    EXPECT_EQ(browser.launched.first(), QStringLiteral("https://ods.od.nih.gov/factsheets/VitaminB12-HealthProfessional/"));

    ASSERT_TRUE(app.click(QStringLiteral("appBarBack")));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("sourcesScreen")));
    // Back leads to the settings page the bibliography was opened from, not to the home page.
    ASSERT_NE(app.waitFor(QStringLiteral("settingsScreen")), nullptr);
    EXPECT_NO_QML_WARNINGS(app);
}

TEST(SourcesJourney, TheBibliographyByKeyboard)
{
    AppHarness app({}, QSize(480, 800));
    RecordingUrlLauncher browser(app.channels());
    ASSERT_TRUE(app.start());
    QQuickWindow *window = &app.view();
    ASSERT_NE(app.waitFor(QStringLiteral("welcome_skip")), nullptr);
    ASSERT_TRUE(tabTo(window, QStringLiteral("welcome_skip")));
    key(window, Qt::Key_Return);
    ASSERT_NE(app.waitFor(QStringLiteral("home_settings")), nullptr);
    ASSERT_TRUE(tabTo(window, QStringLiteral("home_settings")));
    key(window, Qt::Key_Return);
    ASSERT_NE(app.waitFor(QStringLiteral("settingsSources")), nullptr);
    ASSERT_TRUE(tabTo(window, QStringLiteral("settingsSources")));
    key(window, Qt::Key_Return);
    ASSERT_NE(app.waitFor(QStringLiteral("sourcesHeader_primary")), nullptr);

    ASSERT_TRUE(tabTo(window, QStringLiteral("sourcesTile_fawc_five_freedoms")));
    app.screenshot(QStringLiteral("keyboard_sources_tile"));
    // Space must open a focused tile just as a click does.
    key(window, Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return browser.launched.size() == 1; }));
    // Only the start of the address is compared, so the archived page's own path is left open.
    EXPECT_TRUE(browser.launched.first().startsWith(QStringLiteral("https://webarchive.nationalarchives.gov.uk/")));

    key(window, Qt::Key_Escape);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("sourcesScreen")));
    ASSERT_NE(app.waitFor(QStringLiteral("settingsScreen")), nullptr);
    EXPECT_NO_QML_WARNINGS(app);
}

TEST(SourcesJourney, FromAnExplanationToItsSourceByMouseAndByKeyboard)
{
    AppHarness app({}, QSize(480, 800));
    RecordingUrlLauncher browser(app.channels());
    ASSERT_TRUE(app.start());
    const QuestionPtr question = answerTheFirstQuestion(app);
    ASSERT_NE(question, nullptr);
    // The expected link is worked out by the app's own service from whichever question came up, so
    // the test does not depend on a particular one.
    const QList<Reference> references = app.services()->get<RefsService>()->resolveFor(*question);
    ASSERT_FALSE(references.isEmpty()) << "question " << question->id << " cites nothing";
    // The address is optional, and it is dereferenced in the comparisons below.
    ASSERT_TRUE(references.first().url);

    // Offline: no learning release, so no fact link.
    ASSERT_NE(app.waitFor(QStringLiteral("sourceChip_0")), nullptr);
    EXPECT_EQ(app.find(QStringLiteral("questionFactLink")), nullptr);
    app.screenshot(QStringLiteral("journey_sheet_sources"));
    ASSERT_TRUE(app.click(QStringLiteral("sourceChip_0")));
    ASSERT_TRUE(spinUntil([&] { return browser.launched.size() == 1; }));
    EXPECT_EQ(browser.launched.first(), *references.first().url);
    // Waited for apart from the launch: opening the link must also be noted on the attempt, under
    // "citation".
    ASSERT_TRUE(spinUntil([&] { return openedFromSheet(app).contains(QStringLiteral("citation")); }));

    QQuickWindow *window = &app.view();
    ASSERT_TRUE(tabTo(window, QStringLiteral("sourceChip_0")));
    key(window, Qt::Key_Return);
    // Both presses open the same address, so the count going from 1 to 2 is what proves that the
    // key worked.
    ASSERT_TRUE(spinUntil([&] { return browser.launched.size() == 2; }));
    EXPECT_EQ(browser.launched.last(), *references.first().url);
    EXPECT_NO_QML_WARNINGS(app);
}

TEST(SourcesJourney, FromAnExplanationToItsFactByMouseAndByKeyboard)
{
    // One fixed clock is shared by the server and the app, so the two agree on the time whenever
    // the test is run.
    const std::shared_ptr<Clock> clock
        = std::make_shared<FakeClock>(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC));
    // The server and its content are declared before the app and so outlive it, which keeps the
    // endpoint up until the app is gone.
    FakeGameServer server(clock);
    FakeContentRpcs content(server);
    AppHarness app({}, QSize(480, 800));
    app.configure([&](AppServices::RootOptions &options) {
        options.session.endpoint = server.endpoint();
        options.session.serverKey = server.serverKey();
        options.session.allowPlainLoopback = true;
        options.session.requestTimeout = std::chrono::milliseconds(5000);
        options.clock = clock;
    });
    ASSERT_TRUE(app.start());
    // The release lists the question on screen, as the app holds it, under the fact "real".
    const QuestionPtr question = answerTheFirstQuestion(app, [&](const QuestionPtr &shown) {
        // Built inside the hook because the question's id is known only once the quiz shows it.
        // The fact is "real" at version 3 and names that one id.
        LearningReleaseFixture release;
        release.addFact(LearningReleaseFixture::fact("real", 3, {shown->id}));
        // The snapshot is made from the question's own source JSON, so the release and the app
        // hold the same content for it.
        release.snapshotEntry(shown->id)
            = LearningReleaseFixture::snapshot(OrderedJson::parse(shown->sourceJson.toStdString()));
        content.publishLearning(release);
    });
    ASSERT_NE(question, nullptr);
    QQuickItem *sheet = app.find(QStringLiteral("resultScreen"));
    ASSERT_NE(sheet, nullptr);
    // The signal is named by its text signature because the sheet is held as a plain QQuickItem,
    // which has no such C++ member. The argument types must match exactly, or the spy records
    // nothing.
    QSignalSpy factAsked(sheet, SIGNAL(openFact(QString, double, QString)));

    ASSERT_NE(app.waitFor(QStringLiteral("questionFactLinkButton")), nullptr);
    app.screenshot(QStringLiteral("journey_sheet_fact_link"));
    ASSERT_TRUE(app.click(QStringLiteral("questionFactLinkButton")));
    ASSERT_TRUE(spinUntil([&] { return factAsked.size() == 1; })) << factAsked.size();
    // The version given as 3 arrives as 3.0, since the signal carries it as a double.
    EXPECT_EQ(factAsked.first(), (QVariantList{QStringLiteral("real"), 3.0, QStringLiteral("1.2.3")}));
    // Read from the sheet found before: the fact's page covers the quiz at once.
    const AttemptRef attempt = sheet->property("attempt").value<AttemptRef>();
    ASSERT_NE(attempt.get(), nullptr);
    EXPECT_TRUE(spinUntil([&] { return attempt.get()->openedSourceKinds().contains(QStringLiteral("fact_link")); }));
    // The fact's own page opens above the quiz; its back button returns to the sheet.
    ASSERT_NE(app.waitFor(QStringLiteral("factTitle")), nullptr);
    app.screenshot(QStringLiteral("journey_sheet_fact_page"));
    ASSERT_TRUE(app.click(QStringLiteral("appBarBack")));
    // The fact's page must be gone before the keyboard walk, or Tab would still move among its
    // controls.
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("factDetailScreen")));
    ASSERT_NE(app.waitFor(QStringLiteral("questionFactLinkButton")), nullptr);

    QQuickWindow *window = &app.view();
    ASSERT_TRUE(tabTo(window, QStringLiteral("questionFactLinkButton")));
    key(window, Qt::Key_Space);
    // The spy is not cleared after the click, so the key press brings its count to 2.
    EXPECT_TRUE(spinUntil([&] { return factAsked.size() == 2; })) << factAsked.size();
    EXPECT_NO_QML_WARNINGS(app);
}
