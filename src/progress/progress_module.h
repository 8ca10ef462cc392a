#pragma once

// The boundary between the program and its progress window, a module loaded
// only when the window is first opened: a start that never opens it neither
// maps Qt Charts nor pays for its relocations.

class QWidget;

extern "C" {

// Raised whenever the table below changes shape.
#define TUVO_PROGRESS_ABI 1

struct TuvoProgressModule {
  int abi;
  // A new top-level window, not shown yet and deleted when closed, with the
  // progress in the record at `recordPath` (UTF-8): a chart of the share of
  // Spell words right at the first try on each day, one line per level, and
  // the words missed most in the 30 days up to `today` (days since
  // 1970-01-01). `player` names the player ("" for the player without a name).
  QWidget* (*open)(const char* recordPath, const char* player, long today);
};

// The module's one exported symbol.
const TuvoProgressModule* tuvo_progress_module(void);
typedef const TuvoProgressModule* (*TuvoProgressModuleEntry)(void);
}
