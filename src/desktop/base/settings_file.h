#pragma once

#include <QSettings>
#include <QString>
#include <memory>

namespace tuvo::desktop {

// Where the program's settings are kept (QSettings, organisation and
// application "tuvo"): <config folder>/tuvo/tuvo.conf. Worked out without
// opening the file.
QString SettingsFilePath();

// Why the settings file must be left alone, or an empty string when it may be
// read and written: it is missing, or a regular file, itself or at the end of
// its links. Anything else (a named pipe, a device, a folder, a link that
// leads nowhere it can follow) is never opened: reading it could block for
// ever, and saving would replace what it is with a regular file.
QString SettingsFileProblem();

// The program's settings, or nothing when SettingsFileProblem() says the file
// must be left alone; the first time, standard error says why.
std::unique_ptr<QSettings> OpenSettings();

}  // namespace tuvo::desktop
