/*
 * Declares one Qt logging category per trace category, plus lcClass for class traffic, each with
 * an info threshold. Trace picks the logging category for a trace line and writes its message as a
 * debug line there.
 */
#include "desktop/base/trace.h"

using tuvo::trace::Category;
using tuvo::trace::CategoryName;

// QtInfoMsg as the threshold keeps the debug lines off by default.
Q_LOGGING_CATEGORY(lcKeys, CategoryName(Category::Keys), QtInfoMsg)
Q_LOGGING_CATEGORY(lcVoice, CategoryName(Category::Voice), QtInfoMsg)
Q_LOGGING_CATEGORY(lcDisplay, CategoryName(Category::Display), QtInfoMsg)
Q_LOGGING_CATEGORY(lcProgram, CategoryName(Category::Program), QtInfoMsg)
Q_LOGGING_CATEGORY(lcRecord, CategoryName(Category::Record), QtInfoMsg)
Q_LOGGING_CATEGORY(lcClass, "tuvo.class", QtInfoMsg)

namespace tuvo::desktop {
namespace {

const QLoggingCategory& LoggingCategory(Category category) {
  switch (category) {
    case Category::Keys:
      return lcKeys();
    case Category::Voice:
      return lcVoice();
    case Category::Display:
      return lcDisplay();
    case Category::Record:
      return lcRecord();
    case Category::Program:
      break;
  }
  // Program, and any value the switch does not name, falls through to lcProgram.
  return lcProgram();
}

}  // namespace

void Trace(const trace::Line& line) {
  const QLoggingCategory& category = LoggingCategory(line.category);
  // Checking isDebugEnabled first skips the string conversion whenever the category is off.
  if (category.isDebugEnabled()) QMessageLogger().debug(category).noquote() << QString::fromStdString(line.message);
}

}  // namespace tuvo::desktop
