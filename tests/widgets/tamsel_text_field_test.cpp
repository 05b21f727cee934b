#include "support/focus_walk.h"
#include "support/qml_harness.h"
#include "support/test_util.h"

#include <QAccessible>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// The one-line and the multi-line field in their forms, then a button to
// Tab on to. Each area reports what it was edited to.
const QByteArray kFields =
    "import QtQuick\nimport Tamsel\n"
    "Rectangle { color: TamselTheme.tms.background\n"
    "  Column { x: 8; y: 8; width: 380; spacing: 12\n"
    "    TamselTextField { objectName: \"code\"; width: parent.width; label: \"Invitation code\"\n"
    "      hint: \"Paste the code.\"; counterLimit: 64; property int accepts: 0; onAccepted: accepts++ }\n"
    "    TamselTextField { objectName: \"city\"; width: parent.width; placeholderText: \"City\"; iconName: \"search\" }\n"
    "    TamselTextField { objectName: \"wrong\"; width: parent.width; label: \"Room code\"\n"
    "      hint: \"Six letters or digits\"; errorText: \"That room is closed.\" }\n"
    "    TamselTextArea { objectName: \"title\"; width: parent.width; label: \"Discussion title\"\n"
    "      hint: \"Give it a clear title.\"; maximumLength: 8; maximumLines: 1\n"
    "      property string last; onEdited: (text) => last = text }\n"
    "    TamselTextArea { objectName: \"list\"; width: parent.width; placeholder: \"Paste the list\"\n"
    "      counterLimit: 8000; minimumLines: 2; maximumLines: 3 }\n"
    "    TamselButton { objectName: \"after\"; text: \"Next\" } } }\n";

// What a screen reader meets for the named field: the field itself, or the
// text area inside the multi-line one.
QQuickItem *inputOf(QmlHarness &h, const char *name)
{
    QObject *field = h.find(QString::fromLatin1(name));
    if (!field)
        return nullptr;
    auto *input = field->property("input").value<QQuickItem *>();
    return input ? input : qobject_cast<QQuickItem *>(field);
}

QAccessibleInterface *accessibleOf(QmlHarness &h, const char *name)
{
    return QAccessible::queryAccessibleInterface(inputOf(h, name));
}

void type(QmlHarness &h, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(&h.view(), c.toLatin1());
}

struct Loaded {
    QmlHarness h{QSize(420, 600)};
    bool ok = h.loadInline(kFields);
    Loaded()
    {
        h.view().requestActivate();
        spinUntil([&] { return h.view().isActive(); });
    }
};
} // namespace

// Each field is one editable text to a screen reader: the label (or the
// placeholder) names it, and its error, hint and count are its description.
// Typing moves the count, shown and read alike. So also once a screen
// reader has connected: Qt's fields then write their placeholder text over
// the description (done here as Qt does it, on the Accessible object).
TEST(TamselTextField, AScreenReaderReadsTheLabelHintAndCount)
{
    for (const bool connected : {false, true}) {
        SCOPED_TRACE(connected ? "a screen reader connected" : "no screen reader");
        Loaded l;
        ASSERT_TRUE(l.ok) << l.h.warnings().join('\n').toStdString();
        if (connected) {
            for (const char *name : {"code", "city", "wrong", "title", "list"}) {
                QQuickItem *input = inputOf(l.h, name);
                QObject *attached = nullptr;
                for (QObject *child : input->children()) {
                    if (child->inherits("QQuickAccessibleAttached"))
                        attached = child;
                }
                ASSERT_NE(attached, nullptr) << name;
                attached->setProperty("description", input->property("placeholderText"));
            }
        }
        struct Case {
            const char *field;
            const char *name;
            const char *description;
        } cases[] = {
            {"code", "Invitation code", "Paste the code. 0 of 64 characters"},
            {"city", "City", ""},
            {"wrong", "Room code", "That room is closed. Six letters or digits"},
            {"title", "Discussion title", "Give it a clear title. 0 of 8 characters"},
            {"list", "Paste the list", "0 of 8000 characters"},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.field);
            QAccessibleInterface *a = accessibleOf(l.h, c.field);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->role(), QAccessible::EditableText);
            EXPECT_EQ(a->text(QAccessible::Name), QString::fromLatin1(c.name));
            EXPECT_EQ(a->text(QAccessible::Description), QString::fromLatin1(c.description));
        }

        struct Typed {
            const char *field;
            const char *text;
            const char *shown;
            const char *description;
        } typed[] = {
            {"code", "ab12", "4/64", "Paste the code. 4 of 64 characters"},
            {"list", "tofu", "4/8000", "4 of 8000 characters"},
        };
        for (const Typed &t : typed) {
            SCOPED_TRACE(t.field);
            // Focus handed to the field as a whole lands where the text goes.
            auto *field = l.h.find<QQuickItem>(QString::fromLatin1(t.field));
            field->forceActiveFocus(Qt::TabFocusReason);
            EXPECT_TRUE(inputOf(l.h, t.field)->hasActiveFocus());
            type(l.h, QString::fromLatin1(t.text));
            EXPECT_EQ(field->property("text").toString(), QString::fromLatin1(t.text));
            auto *counter = field->property("counterItem").value<QQuickItem *>();
            EXPECT_TRUE(counter->isVisible());
            EXPECT_EQ(counter->property("text").toString(), QString::fromLatin1(t.shown));
            EXPECT_EQ(accessibleOf(l.h, t.field)->text(QAccessible::Description), QString::fromLatin1(t.description));
        }
        EXPECT_TRUE(l.h.warnings().isEmpty()) << l.h.warnings().join('\n').toStdString();
    }
}

// By keyboard: Tab walks the fields in order and on past the areas (it never
// types a tab), Return accepts a one-line field, a one-line area takes no
// new line and cuts what runs past its length.
TEST(TamselTextField, TheKeyboardTypesAcceptsAndMovesOn)
{
    Loaded l;
    ASSERT_TRUE(l.ok) << l.h.warnings().join('\n').toStdString();
    QQuickWindow *window = &l.h.view();
    const QList<QQuickItem *> round = FocusWalk::tabRound(window);
    QStringList names;
    for (QQuickItem *item : round)
        names << FocusWalk::nameOf(item);
    EXPECT_EQ(names, QStringList({"code", "city", "wrong", "title", "list", "after"}));

    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("code")));
    type(l.h, QStringLiteral("ab"));
    FocusWalk::key(window, Qt::Key_Return);
    EXPECT_EQ(l.h.find(QStringLiteral("code"))->property("accepts").toInt(), 1);

    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("title")));
    type(l.h, QStringLiteral("Smoky"));
    FocusWalk::key(window, Qt::Key_Return);
    type(l.h, QStringLiteral(" tofu"));
    QObject *title = l.h.find(QStringLiteral("title"));
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Smoky to")) << "no new line, cut to eight";
    EXPECT_EQ(title->property("last").toString(), QStringLiteral("Smoky to"));
    FocusWalk::key(window, Qt::Key_Tab);
    EXPECT_EQ(FocusWalk::focusedName(window), QStringLiteral("list"));
    FocusWalk::key(window, Qt::Key_Tab);
    EXPECT_EQ(FocusWalk::focusedName(window), QStringLiteral("after"));
    FocusWalk::key(window, Qt::Key_Backtab);
    FocusWalk::key(window, Qt::Key_Backtab);
    EXPECT_EQ(FocusWalk::focusedName(window), QStringLiteral("title"));
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Smoky to"));

    EXPECT_TRUE(l.h.warnings().isEmpty()) << l.h.warnings().join('\n').toStdString();
}

// A focused field draws the ring round its box.
TEST(TamselTextField, AFocusedFieldDrawsTheRing)
{
    Loaded l;
    ASSERT_TRUE(l.ok) << l.h.warnings().join('\n').toStdString();
    for (const char *name : {"code", "city", "title", "list"})
        EXPECT_TRUE(FocusWalk::drawsRing(&l.h.view(), inputOf(l.h, name))) << name;
    EXPECT_TRUE(l.h.warnings().isEmpty()) << l.h.warnings().join('\n').toStdString();
}

// A multi-line field grows with its text up to its last line, then scrolls
// inside instead of pushing what follows it.
TEST(TamselTextArea, GrowsToItsLastLineThenScrolls)
{
    Loaded l;
    ASSERT_TRUE(l.ok) << l.h.warnings().join('\n').toStdString();
    auto *list = l.h.find<QQuickItem>(QStringLiteral("list"));
    auto *after = l.h.find<QQuickItem>(QStringLiteral("after"));
    const qreal empty = list->height();
    const qreal afterY = after->y();
    l.h.find(QStringLiteral("list"))->setProperty("text", QStringLiteral("one\ntwo\nthree"));
    ASSERT_TRUE(spinUntil([&] { return list->height() > empty; }));
    const qreal full = list->height();
    l.h.find(QStringLiteral("list"))->setProperty("text", QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix"));
    QQuickItem *input = inputOf(l.h, "list");
    ASSERT_TRUE(spinUntil([&] { return input->property("contentHeight").toReal() > full; }));
    EXPECT_EQ(list->height(), full) << "three lines at most";
    EXPECT_TRUE(spinUntil([&] { return after->y() == afterY + (full - empty); }));
}
