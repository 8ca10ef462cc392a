#pragma once

#include <QLoggingCategory>

// The toy's trace, silent unless enabled, e.g. QT_LOGGING_RULES="tuvo.*=true".
// tuvo.keys: one line per zone click; tuvo.voice: one per clip started;
// tuvo.display: one per display painted with a new text; tuvo.program: one
// as the program ends in an orderly way, saying why ("end: farewell closed").
Q_DECLARE_LOGGING_CATEGORY(lcKeys)
Q_DECLARE_LOGGING_CATEGORY(lcVoice)
Q_DECLARE_LOGGING_CATEGORY(lcDisplay)
Q_DECLARE_LOGGING_CATEGORY(lcProgram)
