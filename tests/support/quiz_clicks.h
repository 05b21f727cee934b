#pragma once

#include "models/quiz/question.h"
#include "support/quick_items.h"
#include "support/test_util.h"
#include "widgets/question/two_truths_lie_state.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>

// Answers the question on screen through its real view, by mouse: the
// option, the swipe card's option, the rank's reveal, a dragged slider, the
// match pairs, a two-truths statement. `find` gives the visible item of an
// objectName (or null).
class QuizClicks {
public:
    QuizClicks(QQuickWindow *window, std::function<QQuickItem *(const QString &)> find)
        : m_window(window), m_find(std::move(find))
    {
    }

    // Waits for the item to show and take input, scrolls it into view and clicks it.
    bool click(const QString &name)
    {
        QQuickItem *item = waitFor(name);
        if (!item)
            return false;
        QTest::mouseClick(m_window, Qt::LeftButton, {}, sceneCentre(item));
        return true;
    }

    QQuickItem *waitFor(const QString &name, int timeoutMs = 10000)
    {
        QQuickItem *item = nullptr;
        const auto ready = [&] {
            item = m_find(name);
            return item && item->isEnabled() && item->width() > 0 && item->opacity() > 0.99;
        };
        // Scrolling runs the event loop, and what runs may change the item
        // (a load that starts disables a button): it is looked at again
        // after the scroll, with nothing between that look and a click.
        bool scrolled = false;
        spinUntil([&] {
            if (!ready())
                return false;
            scrollIntoView(item);
            scrolled = true;
            return ready();
        }, timeoutMs);
        if (!item || !item->isEnabled())
            return nullptr;
        if (!scrolled)
            scrollIntoView(item);
        return item;
    }

    // `right`: answer so that the verdict is right where the kind allows choosing it.
    bool answer(const Question &question, bool right)
    {
        switch (question.type) {
        case QuestionType::mcq:
        case QuestionType::binary: {
            const int wrong = question.correctIndex == 0 ? 1 : 0;
            return click(QStringLiteral("option_%1").arg(right ? int(question.correctIndex) : wrong));
        }
        case QuestionType::rank:
            return click(QStringLiteral("revealButton"));
        case QuestionType::slider: {
            QQuickItem *slider = waitFor(QStringLiteral("slider"));
            if (!slider)
                return false;
            const QPoint from = sceneCentre(slider);
            drag(from, QPoint(int(slider->width() / 5), 0));
            return click(QStringLiteral("lockInButton"));
        }
        case QuestionType::match: {
            const QList<MatchPair> pairs = question.matchPairs.value_or(QList<MatchPair>());
            for (int left = 0; left < pairs.size(); ++left) {
                // Right: each left with its partner; wrong: with the next one's.
                const QString partner = pairs[right ? left : (left + 1) % pairs.size()].right;
                int position = -1;
                for (int p = 0; p < pairs.size() && position < 0; ++p) {
                    QQuickItem *chip = waitFor(QStringLiteral("right_%1").arg(p));
                    if (chip && chip->property("label").toString() == partner)
                        position = p;
                }
                if (position < 0 || !click(QStringLiteral("left_%1").arg(left))
                    || !click(QStringLiteral("right_%1").arg(position)))
                    return false;
            }
            return click(QStringLiteral("checkButton"));
        }
        case QuestionType::twoTruthsLie: {
            auto *state = m_window->contentItem()->findChild<TwoTruthsLieState *>(QStringLiteral("twoTruthsState"));
            if (!state || !question.lieIndex)
                return false;
            const int lie = int(state->order().indexOf(int(*question.lieIndex)));
            return click(QStringLiteral("statement_%1").arg(right ? lie : (lie + 1) % 3));
        }
        }
        return false;
    }

private:
    void drag(QPoint from, QPoint by)
    {
        QTest::mousePress(m_window, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 12; ++i)
            QTest::mouseMove(m_window, from + by * i / 12, 5);
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, from + by, 5);
    }

    QQuickWindow *m_window;
    std::function<QQuickItem *(const QString &)> m_find;
};
