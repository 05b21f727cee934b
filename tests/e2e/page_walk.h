#pragma once

// The keyboard walk of one page of the running app: Tab goes round the page
// and comes back to where it began, reaching whatever a mouse can press and
// every control the page is known for, never landing in a hidden page or
// behind a dialog; Shift+Tab goes the same way back; every control focused
// on the way draws a ring.

#include "support/app_harness.h"
#include "support/focus_walk.h"
#include "support/quick_items.h"
#include "support/test_util.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

namespace page_walk {

// One row of a walk table: how a person gets to the page from the row
// before (by keyboard where they can), and what its Tab round holds.
struct Page {
    QString name;
    // Reaches the page; returns what focus must stay in (the page, a dialog).
    std::function<QQuickItem *()> reach;
    // Named controls the round must reach.
    QStringList expected;
    // How many of the page's own controls the round holds at least.
    int minimum = 1;
    // Whether the tab bar shares the round (a tab's own page does).
    bool withTabBar = false;
    // Named controls outside the page that share its round on purpose.
    QStringList sharedWith = {};
};

struct Round {
    QList<QPointer<QQuickItem>> items;
    // Focus came back to the first item of the round.
    bool closed = false;
    QString problem;
};

inline std::string s(const QString &text)
{
    return text.toStdString();
}

inline QString nameOf(const QQuickItem *item)
{
    const QString name = FocusWalk::nameOf(item);
    return name.isEmpty() && item ? QString::fromLatin1(item->metaObject()->className()) : name;
}

// Presses Tab until focus comes back to an item already focused.
inline Round tabRound(QQuickWindow *window, int maxSteps = 300)
{
    Round round;
    for (int i = 0; i < maxSteps; ++i) {
        FocusWalk::key(window, Qt::Key_Tab);
        QQuickItem *focused = window->activeFocusItem();
        if (!focused) {
            round.problem = QStringLiteral("focus is lost after ") + (round.items.isEmpty() ? QStringLiteral("the first Tab")
                                                                                           : nameOf(round.items.last()));
            return round;
        }
        if (round.items.contains(focused)) {
            round.closed = focused == round.items.first();
            if (!round.closed) {
                round.problem = QStringLiteral("Tab from %1 goes back to %2, not round the page")
                                    .arg(nameOf(round.items.last()), nameOf(focused));
            }
            return round;
        }
        round.items << focused;
    }
    round.problem = QStringLiteral("Tab never comes round in %1 presses").arg(maxSteps);
    return round;
}

// Visible all the way up, and not faded out.
inline bool shown(const QQuickItem *item)
{
    for (const QQuickItem *p = item; p; p = p->parentItem()) {
        if (!p->isVisible() || p->opacity() <= 0.01)
            return false;
    }
    return true;
}

inline bool within(const QQuickItem *item, const QList<QQuickItem *> &scopes)
{
    for (const QQuickItem *scope : scopes) {
        if (scope == item || scope->isAncestorOf(item))
            return true;
    }
    return false;
}

// What the round misses or does wrong; empty when it is whole.
inline QStringList faults(const Round &round, QQuickItem *root, const QList<QQuickItem *> &scopes, const Page &page)
{
    QStringList found;
    if (!round.problem.isEmpty())
        found << round.problem;
    QList<QQuickItem *> items;
    for (const QPointer<QQuickItem> &item : round.items) {
        if (!item) {
            found << QStringLiteral("a focused item went away during the round");
            continue;
        }
        if (item != root)
            items << item;
        if (!within(item, scopes))
            found << nameOf(item) + QStringLiteral(" takes focus outside the page");
        else if (!shown(item))
            found << nameOf(item) + QStringLiteral(" takes focus while hidden");
    }
    for (QQuickItem *target : FocusWalk::pressables(root)) {
        if (!FocusWalk::reached(target, items))
            found << nameOf(target) + QStringLiteral(" is never focused");
    }
    for (const QString &name : page.expected) {
        QQuickItem *target = findVisibleItem(root, name);
        if (!target)
            found << name + QStringLiteral(" is not on the page");
        else if (!FocusWalk::reached(target, items))
            found << name + QStringLiteral(" is never focused");
    }
    qsizetype own = 0;
    for (QQuickItem *item : items)
        own += root->isAncestorOf(item) || item == root;
    if (own < page.minimum)
        found << QStringLiteral("%1 of the page's controls take focus, not %2").arg(own).arg(page.minimum);
    return found;
}

// Shift+Tab from the round's first item visits the round backwards.
inline QString backwards(QQuickWindow *window, const Round &round)
{
    for (qsizetype i = round.items.size() - 1; i >= 0; --i) {
        FocusWalk::key(window, Qt::Key_Backtab, Qt::ShiftModifier);
        QQuickItem *focused = window->activeFocusItem();
        if (focused != round.items.at(i)) {
            return QStringLiteral("Shift+Tab from %1 goes to %2, not %3")
                .arg(nameOf(round.items.value((i + 1) % round.items.size())), nameOf(focused), nameOf(round.items.at(i)));
        }
    }
    return {};
}

// Walks the page below `root` once it is still; `scopes` are the parts
// besides it that may share its round (the tab bar).
inline void walk(AppHarness &app, const Page &page, QQuickItem *root)
{
    ASSERT_NE(root, nullptr) << s(page.name) << " is not reached";
    QQuickWindow *window = &app.view();
    QList<QQuickItem *> scopes{root};
    if (page.withTabBar) {
        QQuickItem *bar = app.find(QStringLiteral("tabBar"));
        ASSERT_NE(bar, nullptr) << s(page.name);
        scopes << bar;
    }
    for (const QString &name : page.sharedWith) {
        QQuickItem *shared = app.find(name);
        ASSERT_NE(shared, nullptr) << s(page.name) << ": " << s(name);
        scopes << shared;
    }
    EXPECT_TRUE(FocusWalk::settle(root)) << s(page.name);
    // What loads after the page (a source chip, or the retry of a load that
    // failed between the two walks) joins a later round.
    Round round;
    QStringList found;
    QString back;
    spinUntil([&] {
        round = tabRound(window);
        found = faults(round, root, scopes, page);
        back = found.isEmpty() && round.closed ? backwards(window, round) : QString();
        return found.isEmpty() && back.isEmpty();
    }, 30000);
    for (const QString &fault : found)
        ADD_FAILURE() << s(page.name) << ": " << s(fault);
    EXPECT_TRUE(back.isEmpty()) << s(page.name) << ": " << s(back);
    for (const QPointer<QQuickItem> &item : round.items) {
        if (item && (item == root || root->isAncestorOf(item))) {
            EXPECT_TRUE(FocusWalk::drawsRing(window, item))
                << s(page.name) << ": " << s(nameOf(item)) << " draws no ring";
        }
    }
    std::cout << s(page.name) << ": " << round.items.size() << " stops" << std::endl;
}

// Reaches and walks each page of the table in turn.
inline void walkAll(AppHarness &app, const QList<Page> &pages)
{
    for (const Page &page : pages) {
        SCOPED_TRACE(s(page.name));
        QQuickItem *root = page.reach();
        walk(app, page, root);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// The popup item holding the focused item.
inline QQuickItem *popupOfFocus(QQuickWindow *window)
{
    for (QQuickItem *item = window->activeFocusItem(); item; item = item->parentItem()) {
        if (item->inherits("QQuickPopupItem"))
            return item;
    }
    return nullptr;
}

// Tabs to the named control and presses the key on it.
inline bool press(QQuickWindow *window, const QString &name, Qt::Key key = Qt::Key_Return)
{
    if (!FocusWalk::tabTo(window, name))
        return false;
    FocusWalk::key(window, key);
    return true;
}

} // namespace page_walk
