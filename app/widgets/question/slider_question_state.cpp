/*
 * Holds a slider guess from its starting position to the reported answer. startQuestion sets the
 * middle of the range, moveTo clamps each drag step and marks the slider as touched, and refresh
 * has the judge rate the raw position, rebuilds the two figures and emits guessChanged. The
 * verdict and proximity read that stored outcome, so refresh must follow a change of m_value.
 * lockIn only emits the position and changes no state here.
 */
#include "widgets/question/slider_question_state.h"

#include "widgets/question/slider_accessible.h"
#include "widgets/question/slider_number.h"

#include <algorithm>
#include <cmath>

namespace {
QuestionNumber orDefault(const std::optional<QuestionNumber> &number, qint64 fallback)
{
    return number ? *number : QuestionNumber(fallback);
}
bool isWhole(const QuestionNumber &number)
{
    return std::holds_alternative<qint64>(number);
}
} // namespace

SliderQuestionState::SliderQuestionState(QObject *parent) : QuestionStateBase(parent), m_figures(this)
{
    installSliderAccessible();
}

void SliderQuestionState::refresh()
{
    m_outcome = q() ? AnswerJudge::judge(*q(), GivenAnswer::slider(m_value)) : QuestionOutcome();
    m_figures.setItems({
        {.caption = QStringLiteral("You said"), .value = youSaidText(), .name = QStringLiteral("youSaid")},
        {.caption = QStringLiteral("Actual"), .value = actualText(), .name = QStringLiteral("actual"),
         .verdictTinted = true},
    });
    emit guessChanged();
}

void SliderQuestionState::startQuestion()
{
    // A range of 10 to 30 starts at 20. That midpoint is no guess yet, so clearing m_touched keeps
    // it from being locked in before a move.
    m_value = (minimum() + maximum()) / 2;
    m_touched = false;
}

QString SliderQuestionState::unit() const
{
    return q() ? q()->sliderUnit.value_or(QString()) : QString();
}

double SliderQuestionState::keyStep() const
{
    // A missing, zero or negative step falls through to a hundredth of the range: 0 to 50 without
    // a step gives 0.5.
    const double step = q() && q()->sliderStep ? questionNumberToDouble(*q()->sliderStep) : 0;
    if (step > 0)
        return step;
    return slidable() ? (maximum() - minimum()) / 100 : 0;
}

QuestionNumber SliderQuestionState::roundedValue(double x) const
{
    const double step = q() && q()->sliderStep ? questionNumberToDouble(*q()->sliderStep) : 0;
    // With a step of 5, 12 becomes 2.4 steps, rounds to 2 and gives 10.
    if (step > 0)
        return double(roundWhole(x / step)) * step;
    // One real among answer and bounds is enough for a decimal: 7.34 shows as 7.3 when the answer
    // is 2.5, but as 7 when all three are whole. Missing numbers count as whole through their
    // defaults.
    if (q() && isWhole(orDefault(q()->sliderAnswer, 0)) && isWhole(orDefault(q()->sliderMin, 0))
        && isWhole(orDefault(q()->sliderMax, 100)))
        return roundWhole(x);
    return roundToOneDecimal(x);
}

QString SliderQuestionState::format(const QuestionNumber &value) const
{
    return formatSliderNumber(value, unit());
}

QString SliderQuestionState::minText() const
{
    return format(q() ? orDefault(q()->sliderMin, 0) : QuestionNumber(qint64(0)));
}

QString SliderQuestionState::maxText() const
{
    return format(q() ? orDefault(q()->sliderMax, 100) : QuestionNumber(qint64(100)));
}

QString SliderQuestionState::prompt() const
{
    return answered() ? QStringLiteral("Reveal") : QStringLiteral("Drag the slider to your guess");
}

bool SliderQuestionState::canLockIn() const
{
    // moveTo refuses a range that cannot slide, so such a slider never becomes touched; the second
    // case keeps its question answerable.
    return !answered() && (m_touched || !slidable());
}

QString SliderQuestionState::lockInText() const
{
    return canLockIn() ? QStringLiteral("Lock it in →") : QStringLiteral("Move the slider first");
}

QString SliderQuestionState::verdictText() const
{
    if (isWithinTolerance())
        return QStringLiteral("Nailed it!");
    const double distance = std::abs(m_value - target());
    if (distance < 0.1 * target())
        return QStringLiteral("Close!");
    return QStringLiteral("Off by ") + format(distance);
}

QString SliderQuestionState::proximityText() const
{
    return QStringLiteral("Proximity: %1%").arg(roundWhole(proximityPct()));
}

double SliderQuestionState::fraction(double x) const
{
    const double span = maximum() - minimum();
    // An empty or reversed range gives 0 instead of a division by zero.
    if (span <= 0)
        return 0;
    // The tolerance band can reach past the range: on 0 to 100, a target of 98 with tolerance 5
    // ends at 1.03 and is cut to 1.
    return std::clamp((x - minimum()) / span, 0.0, 1.0);
}

void SliderQuestionState::moveTo(double value)
{
    // These checks must come before the clamp: std::clamp needs its lower bound not above the
    // upper one and would pass a NaN on into m_value.
    if (answered() || !slidable() || !std::isfinite(value))
        return;
    m_value = std::clamp(value, minimum(), maximum());
    m_touched = true;
    refresh();
}

void SliderQuestionState::lockIn()
{
    if (!canLockIn())
        return;
    emit answerReported(GivenAnswer::slider(m_value));
}
