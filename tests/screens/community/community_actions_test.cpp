// Where the Community tab's buttons lead, over a real tab controller and the
// community link's launcher answering through a recording URL channel:
// routes to tabs, links to the browser, and what counts as a failure.
#include "screens/community/community_actions.h"

#include "links/community_link.h"
#include "services/shell/tab_controller_service.h"
#include "services/shell/user_feedback_launcher.h"
#include "support/recording_url_launcher.h"
#include "support/task_wait.h"

#include <gtest/gtest.h>

namespace {

// Takes the action as raw JSON. A null pointer leaves the key out of the payload altogether, which
// differs from an action that is present but unusable.
CommunityEvent announcement(const char *action)
{
    CommunityEvent event{.kind = QStringLiteral("announcement"), .eventId = QStringLiteral("A")};
    if (action)
        event.payload["action"] = OrderedJson::parse(action);
    return event;
}

// Order matters: the launcher and the link share the channel registry, and the actions keep
// pointers to the tabs and the link, so those come first. Tabs start on events, which makes any
// move visible.
class CommunityActionsTest : public ::testing::Test {
public:
    std::shared_ptr<ChannelRegistry> channels = std::make_shared<ChannelRegistry>();
    RecordingUrlLauncher browser{*channels};
    CommunityLink link{nullptr, nullptr, std::make_shared<UserFeedbackLauncher>(channels)};
    TabControllerService tabs{TabIndex::events};
    CommunityActions actions{&tabs, &link};
};

} // namespace

TEST_F(CommunityActionsTest, RoutesLeadToTheirTabs)
{
    const struct {
        const char *action;
        TabIndex::Value tab;
    } cases[] = {
        {R"({"label":"Open the Daily","route":"/daily"})", TabIndex::daily},
        {R"({"label":"Home","route":"/"})", TabIndex::home},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        // Going back to events each time keeps the previous case's tab from satisfying the check.
        tabs.goTo(TabIndex::events);
        EXPECT_TRUE(waitForTask(actions.follow(announcement(c.action))));
        EXPECT_EQ(tabs.current(), c.tab);
    }
    EXPECT_TRUE(browser.launched.isEmpty());

    tabs.goTo(TabIndex::events);
    actions.openDaily();
    EXPECT_EQ(tabs.current(), TabIndex::daily);
}

TEST_F(CommunityActionsTest, ALinkOpensInTheBrowserAndAFailureIsReported)
{
    const char *link = R"({"label":"Read more","url":"https://example.org/soup"})";
    EXPECT_TRUE(waitForTask(actions.follow(announcement(link))));
    EXPECT_EQ(browser.launched, QStringList{QStringLiteral("https://example.org/soup")});
    EXPECT_EQ(tabs.current(), TabIndex::events);

    // The channel now answers that nothing opened, and follow has to pass that on as false.
    browser.opens = false;
    EXPECT_FALSE(waitForTask(actions.follow(announcement(link))));

    // A null link is allowed: following a URL then reports failure instead of dereferencing it.
    CommunityActions without(&tabs, nullptr);
    EXPECT_FALSE(waitForTask(without.follow(announcement(link)))) << "no board in this build";
}

// A missing action, an unknown route and a plain http link are all ignored. True here means that
// nothing failed, not that something opened.
TEST_F(CommunityActionsTest, AnItemWithoutAUsableActionGoesNowhere)
{
    // The cast gives the list a single element type, since a bare nullptr next to string literals
    // would not deduce.
    for (const char *action : {static_cast<const char *>(nullptr), R"({"label":"Elsewhere","route":"/shop"})",
                               R"({"label":"Plain","url":"http://example.org"})"}) {
        SCOPED_TRACE(action ? action : "no action");
        EXPECT_TRUE(waitForTask(actions.follow(announcement(action))));
    }
    EXPECT_EQ(tabs.current(), TabIndex::events);
    EXPECT_TRUE(browser.launched.isEmpty());
}
