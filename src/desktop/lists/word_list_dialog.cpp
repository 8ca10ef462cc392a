#include "desktop/lists/word_list_dialog.h"

#include <QApplication>
#include <QDir>

namespace tuvo::desktop {

WordListDialog::WordListDialog(QWidget& owner)
    : QFileDialog(&owner, tr("Open word list \u2013 TUVO")), m_owner(owner) {
  setObjectName(QStringLiteral("openWordList"));
  setFileMode(QFileDialog::ExistingFile);
  setAcceptMode(QFileDialog::AcceptOpen);
  setNameFilters({tr("Word lists (*.txt)"), tr("All files (*)")});
  setDirectory(QDir::homePath());
  setWindowModality(Qt::NonModal);
}

void WordListDialog::showAndRaise() {
  show();
  raise();
  activateWindow();
}

// The file name field's completions may be up when the dialog ends (Return
// typed while they show). A popup left open keeps the keyboard: typed keys
// would go on reaching the hidden field, and the window system's focus,
// handed to the toy while the popup held it, would never reach the toy. So
// the popups close first, while the dialog still has the focus.
void WordListDialog::done(int result) {
  for (int i = 0; i < 8; ++i) {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup) break;
    popup->close();
  }
  QFileDialog::done(result);
  if (m_owner.isVisible()) {
    m_owner.raise();
    m_owner.activateWindow();
  }
}

}  // namespace tuvo::desktop
