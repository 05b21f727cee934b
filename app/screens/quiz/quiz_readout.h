#pragma once

#include "providers/quiz_provider.h"
#include "screens/quiz/attempt_ref.h"
#include "widgets/question/question_ref.h"

#include <QPointer>
#include <QString>
#include <QVariant>

// What the classic page shows of the quiz provider's quiz, read live: the
// page to show, the question and its position, the answer. Once the round
// has ended (or the page is leaving) it shows the spinner.
class QuizReadout {
public:
    enum Page { Loading, Error, Playing };

    // Groups of what the page shows that change together.
    enum Group {
        PageGroup = 0x01,
        ErrorGroup = 0x02,
        QuestionGroup = 0x04,
        AnswerGroup = 0x08,
        AttemptGroup = 0x10,
        SheetGroup = 0x20,
    };
    // The page's own part of what it shows.
    struct Sheet {
        bool explanationOpen = false;
        bool feedbackPending = false;
        bool showsTapToContinue = false;
        bool operator==(const Sheet &) const = default;
    };

    void setProvider(QuizProvider *provider) { m_provider = provider; }
    void end() { m_ended = true; }

    Page page() const;
    QString errorText() const;
    QuestionRef question() const;
    QString positionText() const;
    int position() const;
    int total() const;
    double progress() const;
    bool answered() const;
    bool isCorrect() const;
    QVariant selectedAnswer() const;
    QString nextLabel() const;

    // Notes what is shown now and returns the groups that moved since the last call.
    int update(const Sheet &sheet, const AttemptRef &attempt);

private:
    struct Shown {
        Page page = Loading;
        QString errorText;
        QuestionRef question;
        QString positionText;
        double progress = 0;
        QString nextLabel;
        bool answered = false;
        bool isCorrect = false;
        QVariant selectedAnswer;
        AttemptRef attempt;
        Sheet sheet;
    };

    std::shared_ptr<QuizState> quiz() const { return m_provider ? m_provider->state() : nullptr; }

    QPointer<QuizProvider> m_provider;
    bool m_ended = false;
    Shown m_shown;
};
