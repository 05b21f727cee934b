/*
 * Puts a shipped question into a real QuestionView and holds it ready for a test's input. The
 * constructor finds the question, loads a small host around the view, hands the question over and
 * spins until it is drawn. A test checks `loaded` first, because the view, its state and the spy
 * stay null when it is false, and the accessors use them unchecked. After an answer, outcome() and
 * answered() tell what the view reported.
 */
#pragma once

#include "models/quiz/question.h"
#include "services/platform/system_appearance.h"
#include "support/qml_harness.h"
#include "support/quick_items.h"
#include "support/test_util.h"
#include "widgets/question/question_view_state.h"

#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>

#include <memory>

// The first question of a kind in the shipped questions.
inline QuestionPtr shippedQuestion(const char *type)
{
    // Needs TAMSEL_SOURCE_DIR in the environment; without it the path starts at the root folder.
    QFile file(qEnvironmentVariable("TAMSEL_SOURCE_DIR") + QStringLiteral("/assets/questions.json"));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const auto all = OrderedJson::parse(file.readAll().toStdString());
    for (const auto &object : all) {
        // An object without a type reads as an empty string and is passed over. The first match
        // decides: if it cannot be read as a question, the result is null and no later one is
        // tried.
        if (object.value("type", std::string()) == type)
            return Question::tryFromJson(object);
    }
    return nullptr;
}

// A question view of one kind in a host as every host is (it takes the first
// answer and sets `answered`), laid out and drawn with its question before
// any input, animations off.
struct QuestionViewFixture {
    explicit QuestionViewFixture(const char *type, QSize size) : harness(size)
    {
        harness.services().get<SystemAppearance>()->setAnimationsEnabled(false);
        question = shippedQuestion(type);
        // The && keeps the QML from loading when no question was found.
        loaded = question
            && harness.loadInline("import QtQuick\nimport Tamsel\n"
                                  "Rectangle { color: TamselTheme.tms.background\n"
                                  "  property alias view: view\n"
                                  "  QuestionView { id: view; objectName: \"view\"; anchors.fill: parent\n"
                                  "    onAnswerReported: answered = true } }\n");
        if (!loaded)
            return;
        harness.view().requestActivate();
        view = harness.find<QQuickItem>(QStringLiteral("view"));
        view->setProperty("question", QVariant::fromValue(QuestionRef(question)));
        viewState = harness.find<QuestionViewState>(QStringLiteral("questionViewState"));
        // Listens before any input is given, so the first outcome is recorded too.
        spy = std::make_unique<QSignalSpy>(viewState, &QuestionViewState::outcomeReported);
        int frames = 0;
        auto counter = QObject::connect(&harness.view(), &QQuickWindow::frameSwapped, [&frames] { ++frames; });
        // The title's height shows that the question has been laid out. Two frames are asked for
        // because the first one counted may have been prepared before the question was set.
        spinUntil([&] {
            QQuickItem *title = item(QStringLiteral("questionText"));
            return title && title->height() > 0 && frames >= 2;
        });
        // The counter refers to a local that ends with the constructor.
        QObject::disconnect(counter);
    }
    // Searched in the visual tree, where loaded views and delegates live.
    QQuickItem *item(const QString &name) const { return findItem(harness.root(), name); }
    template<typename T>
    T *state(const QString &name) const
    {
        // The inner view sits behind a loader, whose `item` is null until something is loaded; the
        // result is then null as well.
        QQuickItem *loader = item(QStringLiteral("innerView"));
        auto *inner = loader ? loader->property("item").value<QObject *>() : nullptr;
        return inner ? inner->findChild<T *>(name) : nullptr;
    }
    // The latest report; it needs at least one, so call it only after an answer.
    QuestionOutcome outcome() const { return spy->last().at(0).value<QuestionOutcome>(); }
    bool answered() const { return view->property("answered").toBool(); }

    // Declared first and so destroyed last: the pointers below lead into its view, and the spy
    // must go before the state it listens to.
    QmlHarness harness;
    QuestionPtr question;
    bool loaded = false;
    QQuickItem *view = nullptr;
    QuestionViewState *viewState = nullptr;
    std::unique_ptr<QSignalSpy> spy;
};
