#pragma once

#include <QLoggingCategory>

#include "toy/trace_line.h"

// The toy's trace (toy/trace_line.h makes its lines), silent unless enabled,
// e.g. QT_LOGGING_RULES="tuvo.*=true": one Qt logging category for each of
// the trace's categories, named as the trace names them.
Q_DECLARE_LOGGING_CATEGORY(lcKeys)
Q_DECLARE_LOGGING_CATEGORY(lcVoice)
Q_DECLARE_LOGGING_CATEGORY(lcDisplay)
Q_DECLARE_LOGGING_CATEGORY(lcProgram)
Q_DECLARE_LOGGING_CATEGORY(lcRecord)
// A class's pushes and lists (tuvo.class); never the secret.
Q_DECLARE_LOGGING_CATEGORY(lcClass)

namespace tuvo::desktop {

// Writes `line` to its logging category, when that category is on.
void Trace(const trace::Line& line);

}  // namespace tuvo::desktop
