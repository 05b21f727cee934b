/*
 * Pins down how tabs relate to one another and how the controller moves between them. The static
 * table in TabIndex gives a tab its name, parent, bar destination and page; the controller holds
 * the current tab together with the trigger of the last real change. A goTo changes both and
 * signals just what differs afterwards, so spies are attached first and their counts compared step
 * by step. Back handling takes the route's state as two flags and follows the parent table. The
 * last test passes in a tab list that includes play, which changes the answers for that tab.
 */
#include "services/shell/tab_controller_service.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using Tab = TabIndex::Value;

TEST(TabIndex, ParentsDestinationsAndPages)
{
    // One row holds what the table derives from a tab. A child keeps its parent's place in the
    // bar: stats has the parent you, so its destination is 3, yet it has its own page. The row for
    // play shares both destination and page with home.
    struct Case {
        Tab tab;
        const char *name;
        Tab parent;
        int destination;
        Tab page;
    } cases[] = {
        {TabIndex::home, "home", TabIndex::home, 0, TabIndex::home},
        {TabIndex::daily, "daily", TabIndex::home, 0, TabIndex::daily},
        {TabIndex::events, "events", TabIndex::events, 2, TabIndex::events},
        {TabIndex::play, "play", TabIndex::home, 0, TabIndex::home},
        {TabIndex::stats, "stats", TabIndex::you, 3, TabIndex::stats},
        {TabIndex::discover, "discover", TabIndex::discover, 1, TabIndex::discover},
        {TabIndex::you, "you", TabIndex::you, 3, TabIndex::you},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TabIndex::name(c.tab), QString::fromLatin1(c.name));
        EXPECT_EQ(TabIndex::parentOf(c.tab), c.parent);
        EXPECT_EQ(TabIndex::destinationOf(c.tab), c.destination);
        EXPECT_EQ(TabIndex::pageOf(c.tab), c.page);
    }
    // The order counts, because a position in this list is the destination number used above: home
    // 0, discover 1, events 2, you 3.
    EXPECT_EQ(TabIndex::visibleTopLevelTabs(),
              (QList<Tab>{TabIndex::home, TabIndex::discover, TabIndex::events, TabIndex::you}));
}

TEST(TabControllerService, StartsOnHomeByTapAndStoresTheTriggerOfARealChange)
{
    TabControllerService tabs;
    EXPECT_EQ(tabs.current(), TabIndex::home);
    EXPECT_EQ(tabs.trigger(), QStringLiteral("tap"));
    QSignalSpy changed(&tabs, &TabControllerService::currentChanged);
    QSignalSpy paged(&tabs, &TabControllerService::pageChanged);
    QSignalSpy selected(&tabs, &TabControllerService::selectedDestinationChanged);

    tabs.goTo(TabIndex::daily, QStringLiteral("programmatic"));
    EXPECT_EQ(tabs.current(), TabIndex::daily);
    EXPECT_EQ(tabs.trigger(), QStringLiteral("programmatic"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(paged.count(), 1);
    EXPECT_EQ(selected.count(), 0) << "daily keeps home selected in the bar";

    // The current tab again: nobody hears of it, the trigger stays.
    tabs.goTo(TabIndex::daily);
    EXPECT_EQ(tabs.trigger(), QStringLiteral("programmatic"));
    EXPECT_EQ(changed.count(), 1);

    // Going from daily to you moves the bar from 0 to 3, so the destination signal fires as well
    // this time. The omitted trigger argument falls back to tap.
    tabs.goTo(TabIndex::you);
    EXPECT_EQ(tabs.trigger(), QStringLiteral("tap"));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(paged.count(), 2);
    EXPECT_EQ(selected.count(), 1);
}

TEST(TabControllerService, BackOnAChildTabReturnsToItsParent)
{
    // Three rows use daily to separate the conditions: back is taken when the route is current and
    // nothing can be popped, and turning either flag around leaves the tab where it is.
    struct Case {
        Tab tab;
        bool routeIsCurrent;
        bool canPop;
        std::optional<Tab> after; // none: not intercepted
    } cases[] = {
        {TabIndex::daily, true, false, TabIndex::home},
        {TabIndex::stats, true, false, TabIndex::you},
        {TabIndex::play, true, false, TabIndex::home},
        {TabIndex::home, true, false, std::nullopt},
        {TabIndex::you, true, false, std::nullopt},
        {TabIndex::daily, true, true, std::nullopt},
        {TabIndex::daily, false, false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(TabIndex::name(c.tab)));
        TabControllerService tabs(c.tab);
        // Asking must not move the tab. If it did, daily would already be home here and handleBack
        // would answer false.
        EXPECT_EQ(tabs.interceptsBack(c.routeIsCurrent, c.canPop), c.after.has_value());
        EXPECT_EQ(tabs.handleBack(c.routeIsCurrent, c.canPop), c.after.has_value());
        EXPECT_EQ(tabs.current(), c.after.value_or(c.tab));
        if (c.after) {
            EXPECT_EQ(tabs.trigger(), QStringLiteral("programmatic"));
        }
    }
}

TEST(TabControllerService, ABarThatOffersPlayShowsItsOwnPageAndDestination)
{
    TabControllerService tabs(TabIndex::home, QStringLiteral("tap"), nullptr, TabIndex::tabsWithPlay());
    EXPECT_TRUE(tabs.offersPlayTab());
    EXPECT_FALSE(TabControllerService().offersPlayTab()) << "the shipped bar never does";
    QSignalSpy paged(&tabs, &TabControllerService::pageChanged);
    tabs.goTo(TabIndex::play);
    EXPECT_EQ(tabs.pageIndex(), TabIndex::play);
    // In this bar play comes after places 0 to 3, so stats further down still lights 3.
    EXPECT_EQ(tabs.selectedDestination(), 4);
    EXPECT_EQ(paged.count(), 1);
    // A destination of its own: back does not lead home.
    EXPECT_FALSE(tabs.handleBack(true, false));
    EXPECT_EQ(tabs.current(), TabIndex::play);
    // The other tabs keep their places.
    tabs.goTo(TabIndex::stats);
    EXPECT_EQ(tabs.selectedDestination(), 3);
}
