#pragma once

#include <QString>

// A number and the unit after it ("100 g", "9 mg", "30 %") joined by a
// no-break space, so that a line never ends between them.
QString keepNumbersWithUnits(const QString &text);
