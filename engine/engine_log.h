#pragma once

#include <QLoggingCategory>

// The embedding layer's log: warnings print by default, debug lines on
// request (QT_LOGGING_RULES="tamsel.engine.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
