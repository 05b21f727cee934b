#pragma once

#include "models/quiz/answer_judge.h"
#include "utils/value_list_model.h"
#include "widgets/question/question_rows.h"
#include "widgets/question/question_state_base.h"


// Estimate a number on a slider and lock it in. The raw position is what is
// reported and judged; the readout shows the judge's outcome for it.
// A question whose minimum is not below its maximum gets a disabled slider
// that can still be locked in, with proximity 100.
class SliderQuestionState : public QuestionStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double value READ value NOTIFY guessChanged)
    Q_PROPERTY(bool touched READ touched NOTIFY guessChanged)
    Q_PROPERTY(double from READ minimum NOTIFY questionChanged)
    Q_PROPERTY(double to READ maximum NOTIFY questionChanged)
    // The range can be slid (minimum below maximum).
    Q_PROPERTY(bool slidable READ slidable NOTIFY questionChanged)
    // What one arrow key moves the slider by: the question's step, else a hundredth of the range.
    Q_PROPERTY(double keyStep READ keyStep NOTIFY questionChanged)
    Q_PROPERTY(bool sliderEnabled READ sliderEnabled NOTIFY guessChanged)
    Q_PROPERTY(QString valueText READ valueText NOTIFY guessChanged)
    Q_PROPERTY(QString minText READ minText NOTIFY questionChanged)
    Q_PROPERTY(QString maxText READ maxText NOTIFY questionChanged)
    Q_PROPERTY(QString prompt READ prompt NOTIFY guessChanged)
    Q_PROPERTY(bool canLockIn READ canLockIn NOTIFY guessChanged)
    Q_PROPERTY(QString lockInText READ lockInText NOTIFY guessChanged)
    // The readout after the answer.
    Q_PROPERTY(bool within READ isWithinTolerance NOTIFY guessChanged)
    Q_PROPERTY(QString verdictText READ verdictText NOTIFY guessChanged)
    Q_PROPERTY(QString youSaidText READ youSaidText NOTIFY guessChanged)
    Q_PROPERTY(QString actualText READ actualText NOTIFY guessChanged)
    Q_PROPERTY(QString proximityText READ proximityText NOTIFY guessChanged)
    // "You said" and "Actual", side by side.
    Q_PROPERTY(ValueListModelBase *figures READ figuresModel CONSTANT)
    Q_PROPERTY(double proximityPct READ proximityPct NOTIFY guessChanged)
    // The band: fractions of its width, each 0..1; empty for no span.
    Q_PROPERTY(bool bandEmpty READ bandEmpty NOTIFY questionChanged)
    Q_PROPERTY(double zoneStart READ zoneStart NOTIFY questionChanged)
    Q_PROPERTY(double zoneEnd READ zoneEnd NOTIFY questionChanged)
    Q_PROPERTY(double targetFraction READ targetFraction NOTIFY questionChanged)
    Q_PROPERTY(double userFraction READ userFraction NOTIFY guessChanged)
public:
    explicit SliderQuestionState(QObject *parent = nullptr);

    ValueListModelBase *figuresModel() { return &m_figures; }
    const QList<SliderFigure> &figures() const { return m_figures.items(); }

    double value() const { return m_value; }
    bool touched() const { return m_touched; }
    double minimum() const { return scale().minimum; }
    double maximum() const { return scale().maximum; }
    double target() const { return scale().target; }
    double tolerance() const { return scale().tolerance; }
    QString unit() const;
    bool slidable() const { return minimum() < maximum(); }
    double keyStep() const;
    bool sliderEnabled() const { return slidable() && !answered(); }

    // The judge's outcome for the current position.
    const QuestionOutcome &outcome() const { return m_outcome; }
    bool isWithinTolerance() const { return m_outcome.correct(); }
    double proximityPct() const { return m_outcome.proximityPct().value_or(0); }
    // `_round`: to the step, else whole when the answer and bounds are, else one decimal.
    QuestionNumber roundedValue(double x) const;
    QString format(const QuestionNumber &value) const;

    QString valueText() const { return format(roundedValue(m_value)); }
    QString minText() const;
    QString maxText() const;
    QString prompt() const;
    bool canLockIn() const;
    QString lockInText() const;
    QString verdictText() const;
    QString youSaidText() const { return format(m_value); }
    QString actualText() const { return format(target()); }
    QString proximityText() const;

    bool bandEmpty() const { return maximum() - minimum() <= 0; }
    double zoneStart() const { return fraction(target() - tolerance()); }
    double zoneEnd() const { return fraction(target() + tolerance()); }
    double targetFraction() const { return fraction(target()); }
    double userFraction() const { return fraction(m_value); }

    // A drag step to `value`; ignored once answered or on a range that cannot slide.
    Q_INVOKABLE void moveTo(double value);
    // `_lockIn`: reports the raw position.
    Q_INVOKABLE void lockIn();

signals:
    // The position, or what follows from it and from `answered`.
    void guessChanged();

protected:
    void startQuestion() override;
    void refresh() override;

private:
    SliderScale scale() const { return q() ? SliderScale::of(*q()) : SliderScale(); }
    double fraction(double x) const;

    double m_value = 50;
    bool m_touched = false;
    QuestionOutcome m_outcome;
    ValueListModel<SliderFigure> m_figures;
};
