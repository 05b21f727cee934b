#pragma once

#include "models/quiz/question_outcome.h"
#include "widgets/question/question_ref.h"

#include <QObject>
#include <QVariant>
#include <qqmlregistration.h>

#include <optional>

// In front of the six question views: says which view shows the question and
// has whatever that view reports judged into one QuestionOutcome. It never
// closes a question itself; the host sets `answered`.
class QuestionViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QuestionRef question READ question WRITE setQuestion NOTIFY questionChanged)
    // The host's choice to show as selected (index or undefined).
    Q_PROPERTY(QVariant selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectionChanged)
    // What the multiple-choice view shows: the host's choice, else the last one reported here.
    Q_PROPERTY(QVariant shownSelectedIndex READ shownSelectedIndex NOTIFY selectionChanged)
    // "mcq", "binary", "rank", "slider", "match" or "twoTruthsLie".
    Q_PROPERTY(QString viewKind READ viewKind NOTIFY questionChanged)
public:
    using QObject::QObject;

    QuestionRef question() const { return m_question; }
    void setQuestion(const QuestionRef &question);
    QVariant selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(const QVariant &index);
    QVariant shownSelectedIndex() const;
    QString viewKind() const;

    // What the inner view reported.
    Q_INVOKABLE void report(const GivenAnswer &answer);
    // `_emitChoice`.
    Q_INVOKABLE void emitChoice(int index);

signals:
    void questionChanged();
    void selectionChanged();
    void outcomeReported(const QuestionOutcome &outcome);

private:
    QuestionRef m_question;
    QVariant m_selectedIndex;
    std::optional<int> m_selected;
};
