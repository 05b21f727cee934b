#pragma once

// What a screen reader finds of the real `tamsel` on the accessibility bus.
//
//   AccessibleTamsel tamsel;
//   ASSERT_TRUE(tamsel.start());
//   const QString tree = tamsel.treeWhen([](const QString &t) { return t.contains("Skip to categories"); });
//   EXPECT_TRUE(tree.contains(R"(push button "Skip to categories")"));
//   ASSERT_TRUE(tamsel.press("push button", "Skip to categories"));
//
// The tree is text, one object a line, indented two spaces per level:
//   frame "Tamsel" [active]
//     filler "" []
//       push button "Skip to categories" [focused]
// with the AT-SPI role name, the name in quotes and the states that tell a
// person something (active, checked, default, editable, expanded, focused,
// pressed, selected; "hidden" for what is not showing). A line break in a
// name is written \n, a quote \", a backslash \\.
// The test program must run through support/run-with-accessibility-bus.sh,
// which gives it Xvfb, a session bus and the AT-SPI bus; every test program
// that uses this is listed with that wrapper in tests/CMakeLists.txt.

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

class AccessibilityReader;

// One thing a test reads in a tree, and its name for a failure message.
// A page's objects reach the bus one after another, so a test waits for
// every piece it reads (AccessibleTamsel::treeWithAll), not for one of them.
struct TreePiece {
    QString name;
    std::function<bool(const QString &tree)> holds;

    // A line equal to this, indentation aside ("check box \"All\" []").
    static TreePiece line(const QString &line);
    // A line that starts so and is not hidden.
    static TreePiece showing(const QString &start);
    // A line that starts so, on screen or scrolled out of view.
    static TreePiece starting(const QString &start);
    // This text anywhere in the tree.
    static TreePiece text(const QString &text);
    // The piece is not there.
    static TreePiece no(const TreePiece &piece);
};

// The names of the pieces `tree` lacks; empty when every one is there.
QStringList missingPieces(const QString &tree, const QList<TreePiece> &pieces);

class AccessibleTamsel {
public:
    AccessibleTamsel();
    ~AccessibleTamsel();
    AccessibleTamsel(const AccessibleTamsel &) = delete;
    AccessibleTamsel &operator=(const AccessibleTamsel &) = delete;

    // Writes the preferences file the program finds at its start (call
    // before start): keys with booleans, texts or text lists.
    bool seedPreferences(const QJsonObject &values);
    // Starts the program from the build folder with accessibility on, in a
    // throw-away HOME; true once it runs. By default the program is the
    // real one with its animations ending at once (tests/instant_tamsel).
    bool start(const QStringList &arguments = {});
    // Another program of the build folder to start instead: a test host, or
    // "tamsel" itself, animated and drawn as it ships (the others draw with
    // Qt Quick's software renderer).
    void setProgram(const QString &relativePath) { m_program = relativePath; }
    // Ends the program as the desktop closing it would; `start` then runs it
    // again in the same HOME, with what it stored. True once it has ended.
    bool stop();
    // The tree as it is now; empty while the program is not on the bus.
    QString tree() const;
    // Reads the tree until `done` holds for it or `timeoutMs` passes, and
    // returns the last reading (so a failing assertion shows it).
    QString treeWhen(const std::function<bool(const QString &)> &done, int timeoutMs = 60000) const;
    // Reads the tree until every piece is there or `timeoutMs` passes, and
    // returns the last reading; check it with missingPieces.
    QString treeWithAll(const QList<TreePiece> &pieces, int timeoutMs = 60000) const;
    // Every reading taken by treeWhen so far, oldest first, for assertions
    // about what a person could have found along the way.
    const QStringList &readings() const { return m_readings; }
    // Runs the default action of the first object with this role and name
    // (one on screen before one hidden),
    // as a screen reader user activating it does; true when it was done.
    bool press(const QString &role, const QString &name) const;
    // Runs the action of that name ("Move up", "Increase") of the first
    // object with this role and name; true when it was done.
    bool act(const QString &role, const QString &name, const QString &action) const;
    // The names of that object's actions, as a screen reader lists them.
    QStringList actions(const QString &role, const QString &name) const;
    // What a screen reader reads after that object's name: its description.
    QString description(const QString &role, const QString &name) const;
    // That object's minimum, value and maximum through its value interface;
    // empty when it has none.
    QList<double> value(const QString &role, const QString &name) const;
    // Sets that object's value through its value interface (a slider's), as
    // a screen reader does; true when it was set.
    bool setValue(const QString &role, const QString &name, double value) const;
    // Writes a line to the program's standard input: a test host's
    // commands to what it plays besides the app. True once written.
    bool tell(const QByteArray &line);
    // What the program wrote so far (stdout and stderr).
    QByteArray output();

private:
    std::optional<QString> read(const QStringList &arguments) const;
    bool actOnce(const QStringList &arguments) const;
    void printStacks(const QStringList &arguments) const;

    std::unique_ptr<AccessibilityReader> m_reader;
    QTemporaryDir m_home;
    QString m_program = QStringLiteral("tests/instant_tamsel");
    QProcess m_process;
    QByteArray m_output;
    mutable QStringList m_readings;
};
