#pragma once

#include <QStringList>

namespace tuvo::desktop {

// The folders that may hold the program's data (its "sounds" folder and
// whatever lies beside it), in search order: the program's own folder (the
// build tree), the installed data folder found from the program's location
// (<prefix>/bin/../share/tuvo, whatever the prefix), then the working folder.
// Nothing depends on where the program was built or meant to be installed.
QStringList DataFolders();

// The "sounds" folder of each data folder, in the same order.
QStringList SoundFolders();

}  // namespace tuvo::desktop
