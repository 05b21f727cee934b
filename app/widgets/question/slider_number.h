#pragma once

#include "models/quiz/question.h"

#include <QString>

// x rounded to one decimal, halves away from zero.
double roundToOneDecimal(double x);
// x rounded to a whole number, halves away from zero.
qint64 roundWhole(double x);

// The one way slider and rank numbers are written: an integer in full, a
// real with one decimal (halves away from zero) and a trailing ".0"
// dropped; then a blank and the unit when there is one.
QString formatSliderNumber(const QuestionNumber &value, const QString &unit = {});
