#include "desktop/trace.h"

// QtInfoMsg as the threshold keeps the debug lines off by default.
Q_LOGGING_CATEGORY(lcKeys, "tuvo.keys", QtInfoMsg)
Q_LOGGING_CATEGORY(lcVoice, "tuvo.voice", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDisplay, "tuvo.display", QtInfoMsg)
Q_LOGGING_CATEGORY(lcProgram, "tuvo.program", QtInfoMsg)
