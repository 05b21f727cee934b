// The forum screens rendered offscreen over the loopback forum service and
// clicked through by objectName: the closed page, browsing categories and
// pages, a discussion and its paging, the guidelines gate, reporting,
// blocking and deleting, and the profile in the home's place and on its own
// page. Any QML warning fails.
#include "screens/forum/forum_screen_state.h"
#include "screens/forum/forum_topic_state.h"

#include "support/forum_day_sections.h"
#include "support/forum_world.h"
#include "support/modal_layer_check.h"
#include "support/qml_harness.h"
#include "support/quick_items.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The app's page stack with the forum home at its root, over the world's
// link: its slides follow the theme's time, and Escape leaves the page on top.
const QByteArray kForum = R"(
import QtQuick
import Tamsel
NavigatorView {
    objectName: "pages"
    initialItem: ForumScreen { objectName: "forumHome"; openProfile: forumProfile }
}
)";

// The forum home as the Daily card opens it, with the sections it holds.
const QByteArray kForumWithSections = R"(
import QtQuick
import Tamsel
NavigatorView {
    objectName: "pages"
    initialItem: ForumScreen { objectName: "forumHome"; openProfile: false; sections: daySections }
}
)";

} // namespace

class ForumScreensQml : public ForumWorld {
public:
    void load(std::shared_ptr<ForumLink> forumLink, bool openProfile = false, const QByteArray &pages = kForum)
    {
        // The pages' states take the link from their engine's services.
        harness.services().locator().provide(std::move(forumLink), false);
        harness.engine()->rootContext()->setContextProperty(QStringLiteral("forumProfile"), openProfile);
        ASSERT_TRUE(harness.loadInline(pages)) << harness.warnings().join('\n').toStdString();
    }

    QQuickItem *waitFor(const QString &name)
    {
        QQuickItem *item = nullptr;
        spinUntil([&] {
            QQuickItem *pages = findVisibleItem(harness.view().contentItem(), QStringLiteral("pages"));
            item = findVisibleItem(harness.view().contentItem(), name);
            return item && item->isEnabled() && !(pages && pages->property("busy").toBool());
        });
        return item;
    }

    bool click(const QString &name)
    {
        QQuickItem *item = waitFor(name);
        if (!item)
            return false;
        scrollIntoView(item);
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(&harness.view(), Qt::LeftButton, Qt::NoModifier, centre);
        return true;
    }

    bool gone(const QString &name)
    {
        return spinUntil([&] { return !findVisibleItem(harness.view().contentItem(), name); });
    }

    QString text(const QString &name)
    {
        QQuickItem *item = waitFor(name);
        return item ? item->property("text").toString() : QString();
    }

    int depth() { return harness.root()->property("depth").toInt(); }

    // Types at the end of a forum text field after a click on it.
    bool type(const QString &field, const QString &text)
    {
        QQuickItem *holder = waitFor(field);
        auto *input = holder ? holder->property("input").value<QQuickItem *>() : nullptr;
        if (!input)
            return false;
        const QPoint centre = input->mapToScene(QPointF(input->width() / 2, input->height() / 2)).toPoint();
        QTest::mouseClick(&harness.view(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::keyClick(&harness.view(), Qt::Key_End);
        typeKeys(&harness.view(), text);
        return input->property("text").toString().endsWith(text);
    }

    void expectNoWarnings() { EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString(); }

    QmlHarness harness{QSize(900, 900)};
};

// Sections handed to the page name its categories, and the page fetches none
// of its own; without them it fetches (here in vain) and names them by page.
TEST_F(ForumScreensQml, SectionsHandedToThePageNameItsCategoriesWithoutAFetch)
{
    const DailyForumSections daySections = forumDaySections();
    for (const bool given : {true, false}) {
        SCOPED_TRACE(given);
        QmlHarness page(QSize(900, 900));
        int fetches = 0;
        auto fetching = std::make_shared<ForumLink>(ForumLink::Parts{
            .controller = controller, .preferences = preferences, .launcher = {}, .clock = clock,
            .fetchSections = [&fetches]() -> QCoro::Task<std::optional<DailyForumSections>> {
                ++fetches;
                throw std::runtime_error("no daily answer");
            }});
        page.services().locator().provide(fetching, false);
        ForumDaySections sections;
        if (given)
            sections.sections = daySections;
        page.engine()->rootContext()->setContextProperty(QStringLiteral("daySections"), QVariant::fromValue(sections));
        ASSERT_TRUE(page.loadInline(kForumWithSections)) << page.warnings().join('\n').toStdString();
        auto *home = page.root()->findChild<ForumScreenState *>(QStringLiteral("forumHomeState"));
        ASSERT_NE(home, nullptr);
        ASSERT_TRUE(spinUntil([&] { return home->categoryShown() && !home->readerBusy(); }));
        EXPECT_EQ(home->categoryHeading(), given ? "Daily discussions" : "Recipes");
        EXPECT_EQ(fetches, given ? 0 : 1);
        EXPECT_TRUE(page.warnings().isEmpty()) << page.warnings().join('\n').toStdString();
    }
}

TEST_F(ForumScreensQml, WithoutAControllerOnlyTheClosedCardShows)
{
    load(std::make_shared<ForumLink>(
        ForumLink::Parts{.controller = {}, .preferences = preferences, .launcher = {}, .clock = clock}));
    ASSERT_NE(waitFor(QStringLiteral("forum_closed_card")), nullptr);
    EXPECT_EQ(harness.find<QQuickItem>(QStringLiteral("forumHome"))->property("title").toString(), "Forum");
    for (const char *absent : {"forumRefresh", "forumGuidelines", "forumSignIn", "forumReadTopic_0"})
        EXPECT_EQ(findVisibleItem(harness.view().contentItem(), QString::fromLatin1(absent)), nullptr) << absent;
    expectNoWarnings();
}

TEST_F(ForumScreensQml, BrowsingCategoriesPagesAndADiscussion)
{
    load(link);
    ASSERT_NE(waitFor(QStringLiteral("forumReadTopic_1")), nullptr);
    EXPECT_EQ(harness.find<QQuickItem>(QStringLiteral("forumHome"))->property("title").toString(), "Community forum");
    EXPECT_EQ(findVisibleItem(harness.view().contentItem(), QStringLiteral("forumFirstPage")), nullptr);

    // Paging through the category and back to its first page.
    ASSERT_TRUE(click(QStringLiteral("forumNextPage")));
    ASSERT_TRUE(gone(QStringLiteral("forumReadTopic_1")));
    ASSERT_TRUE(click(QStringLiteral("forumFirstPage")));
    ASSERT_NE(waitFor(QStringLiteral("forumReadTopic_1")), nullptr);

    // Another category: empty, then back.
    ASSERT_TRUE(click(QStringLiteral("forumCategory_1")));
    ASSERT_TRUE(gone(QStringLiteral("forumReadTopic_0")));
    ASSERT_TRUE(click(QStringLiteral("forumCategory_0")));

    // A discussion and its next page; back leaves it.
    ASSERT_TRUE(click(QStringLiteral("forumReadTopic_0")));
    ASSERT_NE(waitFor(QStringLiteral("forumPost_1")), nullptr);
    EXPECT_EQ(text(QStringLiteral("forumTopicTitle")), "Lentil ideas");
    EXPECT_EQ(findVisibleItem(harness.view().contentItem(), QStringLiteral("forumWriteReply")), nullptr);
    ASSERT_TRUE(click(QStringLiteral("forumNextPosts")));
    ASSERT_TRUE(gone(QStringLiteral("forumPost_1")));
    ASSERT_TRUE(click(QStringLiteral("forumRefreshTopic")));
    ASSERT_NE(waitFor(QStringLiteral("forumPost_1")), nullptr);
    ASSERT_TRUE(click(QStringLiteral("appBarBack")));
    ASSERT_TRUE(spinUntil([this] { return depth() == 1; }));

    // The guidelines for reading only.
    ASSERT_TRUE(click(QStringLiteral("forumGuidelines")));
    ASSERT_NE(waitFor(QStringLiteral("forumGuidelinesScreen")), nullptr);
    EXPECT_EQ(findVisibleItem(harness.view().contentItem(), QStringLiteral("forumAgree")), nullptr);
    ASSERT_TRUE(click(QStringLiteral("appBarBack")));
    ASSERT_TRUE(spinUntil([this] { return depth() == 1; }));
    EXPECT_TRUE(commands.isEmpty());
    expectNoWarnings();
}

TEST_F(ForumScreensQml, ThePaginationFollowsAShortThreadAndStaysInViewForALongOne)
{
    signIn();
    load(link);
    ASSERT_TRUE(click(QStringLiteral("forumReadTopic_0")));
    QQuickItem *list = waitFor(QStringLiteral("forumPostList"));
    QQuickItem *paging = waitFor(QStringLiteral("forumNextPosts"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(paging, nullptr);
    const auto top = [](QQuickItem *item) { return item->mapToScene(QPointF(0, 0)).y(); };
    // Two short posts in a tall window: the buttons sit right below them.
    const auto gap = [&] { return top(paging) - (top(list) + list->height()); };
    EXPECT_TRUE(spinUntil([&] { return list->height() > 0 && list->height() < 700 && gap() < 60; }))
        << list->height() << " high, " << gap() << " above the buttons";
    // A narrow, short window: the list scrolls and the buttons stay inside it.
    harness.view().resize(480, 420);
    ASSERT_TRUE(spinUntil([&] { return top(paging) + paging->height() <= harness.view().height(); }));
    EXPECT_GT(list->property("contentHeight").toReal(), list->height());
    expectNoWarnings();
}

TEST_F(ForumScreensQml, SignedInActionsAskFirstAndTheGuidelinesGateCanBeDeclined)
{
    signIn();
    load(link);

    // Declining the guidelines opens no editor.
    ASSERT_TRUE(click(QStringLiteral("forumStartDiscussion")));
    ASSERT_TRUE(click(QStringLiteral("forumNotNow")));
    ASSERT_TRUE(spinUntil([this] { return depth() == 1; }));
    EXPECT_EQ(findVisibleItem(harness.view().contentItem(), QStringLiteral("forumEditorScreen")), nullptr);

    ASSERT_TRUE(click(QStringLiteral("forumReadTopic_0")));
    ASSERT_NE(waitFor(QStringLiteral("forumPost_1")), nullptr);
    // One's own post can be edited and deleted; another's reported and its author blocked.
    for (const char *own : {"forumEditPost_0", "forumDeletePost_0"})
        EXPECT_NE(waitFor(QString::fromLatin1(own)), nullptr) << own;
    for (const char *others : {"forumReportPost_0", "forumBlockAuthor_0", "forumEditPost_1", "forumDeletePost_1"})
        EXPECT_EQ(findVisibleItem(harness.view().contentItem(), QString::fromLatin1(others)), nullptr) << others;

    // Deleting asks first; cancelling sends nothing.
    ASSERT_TRUE(click(QStringLiteral("forumDeletePost_0")));
    ASSERT_NE(waitFor(QStringLiteral("forumConfirmAccept")), nullptr);
    EXPECT_EQ(text(QStringLiteral("forumConfirmAccept")), "Delete");
    ASSERT_TRUE(click(QStringLiteral("forumConfirmCancel")));
    ASSERT_TRUE(gone(QStringLiteral("forumConfirmAccept")));

    // Blocking the other author.
    ASSERT_TRUE(click(QStringLiteral("forumBlockAuthor_1")));
    EXPECT_TRUE(spinUntil([this] { return text(QStringLiteral("forumConfirmAccept")) == "Block"; }))
        << text(QStringLiteral("forumConfirmAccept")).toStdString();
    ASSERT_TRUE(click(QStringLiteral("forumConfirmAccept")));
    ASSERT_TRUE(spinUntil([this] { return commands.size() == 1; }));
    EXPECT_EQ(commands, QStringList({"command user.block"}));
    ASSERT_TRUE(gone(QStringLiteral("forumConfirmAccept")));

    // Reporting: a reason is chosen in the editor, which asks no guidelines.
    ASSERT_TRUE(click(QStringLiteral("forumReportPost_1")));
    ASSERT_NE(waitFor(QStringLiteral("forumEditorScreen")), nullptr);
    EXPECT_EQ(findVisibleItem(harness.view().contentItem(), QStringLiteral("forumAgree")), nullptr);
    ASSERT_FALSE(waitFor(QStringLiteral("forumReason_0")) == nullptr);
    ASSERT_TRUE(click(QStringLiteral("forumReason_0")));
    ASSERT_TRUE(click(QStringLiteral("forumSend")));
    ASSERT_TRUE(click(QStringLiteral("forumConfirmAccept")));
    ASSERT_TRUE(spinUntil([this] { return commands.size() == 2; }));
    EXPECT_EQ(commands.last(), "command post.report");
    expectNoWarnings();
}

// The agreement went missing while the editor was open (another window
// cleared it): sending shows the guidelines, and agreeing there carries the
// send on to its confirmation; the discussion is sent once.
TEST_F(ForumScreensQml, AgreeingDuringASendCarriesTheSendOn)
{
    signIn();
    load(link);
    ASSERT_TRUE(click(QStringLiteral("forumStartDiscussion")));
    ASSERT_TRUE(click(QStringLiteral("forumAgree")));
    ASSERT_NE(waitFor(QStringLiteral("forumEditorScreen")), nullptr);
    ASSERT_TRUE(type(QStringLiteral("forumTitleField"), QStringLiteral("Lentils")));
    ASSERT_TRUE(type(QStringLiteral("forumTextField"), QStringLiteral("Red or green")));
    preferences->remove(QString::fromLatin1(ForumLink::kGuidelinesKey));

    ASSERT_TRUE(click(QStringLiteral("forumSend")));
    ASSERT_NE(waitFor(QStringLiteral("forumGuidelinesScreen")), nullptr);
    ASSERT_TRUE(click(QStringLiteral("forumAgree")));
    ASSERT_TRUE(gone(QStringLiteral("forumGuidelinesScreen")));
    EXPECT_TRUE(spinUntil([this] { return text(QStringLiteral("forumConfirmAccept")) == "Confirm and send"; }));
    ASSERT_TRUE(click(QStringLiteral("forumConfirmAccept")));
    ASSERT_TRUE(spinUntil([this] { return commands.size() == 1; }));
    EXPECT_EQ(commands, QStringList({"command topic.create"}));
    EXPECT_EQ(sentBodies.first().at("title"), "Lentils");
    ASSERT_TRUE(spinUntil([this] { return depth() == 1; })) << "the editor closed once sent";
    EXPECT_EQ(commands.size(), 1);
    expectNoWarnings();
}

// A prompt holds the keys over its page: focus moves in and stays, a
// control of the page behind gets none, Escape declines and leaves the
// page where it is, Return works after a click, and focus returns to the
// button that asked; nothing is sent.
TEST_F(ForumScreensQml, APromptHoldsTheKeysOverItsPage)
{
    signIn();
    load(link);
    ASSERT_TRUE(click(QStringLiteral("forumReadTopic_0")));
    ASSERT_NE(waitFor(QStringLiteral("forumDeletePost_0")), nullptr);
    harness.view().requestActivate();
    QQuickWindow *window = &harness.view();
    ASSERT_NE(waitFor(QStringLiteral("forumEditPost_0")), nullptr);
    ModalLayerCheck::Layer prompt{
        window, [&] { return waitFor(QStringLiteral("forumDeletePost_0")); },
        [&] { return ModalLayerCheck::findLayer(window, QStringLiteral("forumConfirmDialog")); },
        // Taken while the prompt is open, when the page's controls are
        // disabled: found as shown, not waited for as enabled.
        [&] { return findVisibleItem(harness.view().contentItem(), QStringLiteral("forumEditPost_0")); },
        [&] { return int(commands.size()) + (depth() == 2 ? 0 : 1000); },
        [&](QQuickItem *) { click(QStringLiteral("forumDeletePost_0")); }};
    const QStringList faults = ModalLayerCheck::faults(prompt);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    EXPECT_EQ(depth(), 2);
    EXPECT_TRUE(commands.isEmpty()) << commands.join(' ').toStdString();
    expectNoWarnings();
}

TEST_F(ForumScreensQml, EnteredForTheProfileTheFormTakesTheHomesPlace)
{
    signIn();
    load(link, true);
    ASSERT_NE(waitFor(QStringLiteral("forumProfileForm")), nullptr);
    EXPECT_EQ(harness.find<QQuickItem>(QStringLiteral("forumHome"))->property("title").toString(),
              "Your community profile");
    EXPECT_EQ(findVisibleItem(harness.view().contentItem(), QStringLiteral("forumReadTopic_0")), nullptr);
    EXPECT_EQ(findVisibleItem(harness.view().contentItem(), QStringLiteral("forumRefresh")), nullptr);
    EXPECT_EQ(text(QStringLiteral("forumProfileAvailability")), "Your profile fields are public.");
    ASSERT_TRUE(spinUntil([this] { return text(QStringLiteral("forumProfileName")) == QLatin1String("Ada"); }));

    ASSERT_TRUE(type(QStringLiteral("forumProfileTagline"), QStringLiteral("Lentil fan")));
    ASSERT_TRUE(click(QStringLiteral("forumProfileReview")));
    ASSERT_NE(waitFor(QStringLiteral("forumConfirmAccept")), nullptr);
    EXPECT_EQ(text(QStringLiteral("forumConfirmAccept")), "Confirm public profile");
    ASSERT_TRUE(click(QStringLiteral("forumConfirmAccept")));
    ASSERT_TRUE(spinUntil([this] { return commands.size() == 1; }));
    EXPECT_EQ(commands.first(), "command profile.update");
    EXPECT_EQ(sentBodies.first().at("changes"), forumJson(R"({"tagline":"Lentil fan"})"));
    // The page stays open after sending.
    EXPECT_NE(waitFor(QStringLiteral("forumProfileForm")), nullptr);
    expectNoWarnings();
}

TEST_F(ForumScreensQml, AProfileDraftLeftOnItsPageIsFoundOnTheHome)
{
    signIn();
    load(link);
    ASSERT_TRUE(click(QStringLiteral("forumYourProfile")));
    ASSERT_NE(waitFor(QStringLiteral("forumProfileScreen")), nullptr);
    ASSERT_TRUE(spinUntil([this] { return text(QStringLiteral("forumProfileName")) == QLatin1String("Ada"); }));
    ASSERT_TRUE(type(QStringLiteral("forumProfileTagline"), QStringLiteral("Lentil fan")));

    // Leaving asks to keep the draft on this device, then to keep forum drafts there.
    ASSERT_TRUE(click(QStringLiteral("appBarBack")));
    ASSERT_NE(waitFor(QStringLiteral("forumConfirmAccept")), nullptr);
    EXPECT_EQ(text(QStringLiteral("forumConfirmAccept")), "Save on device");
    ASSERT_TRUE(click(QStringLiteral("forumConfirmAccept")));
    ASSERT_TRUE(spinUntil([this] {
        QQuickItem *accept = findVisibleItem(harness.view().contentItem(), QStringLiteral("forumConfirmAccept"));
        return accept && accept->property("text").toString() == QLatin1String("Keep on this device");
    }));
    ASSERT_TRUE(click(QStringLiteral("forumConfirmAccept")));
    ASSERT_TRUE(spinUntil([this] { return depth() == 1; }));

    ASSERT_TRUE(click(QStringLiteral("forumDraftsSection")));
    QQuickItem *draft = waitFor(QStringLiteral("forumDraft_0"));
    ASSERT_NE(draft, nullptr);
    EXPECT_EQ(draft->property("title").toString(), "Draft: Profile update");
    ASSERT_TRUE(click(QStringLiteral("forumDraft_0")));
    ASSERT_NE(waitFor(QStringLiteral("forumProfileScreen")), nullptr);
    ASSERT_TRUE(spinUntil([this] { return text(QStringLiteral("forumProfileTagline")) == QLatin1String("Lentil fan"); }));
    EXPECT_TRUE(commands.isEmpty());
    expectNoWarnings();
}
