#pragma once

#include <QFileDialog>

namespace tuvo::desktop {

// "Open word list": a file dialog that is shown, never run, so the toy goes
// on meanwhile. However it ends (a file chosen by Return, a double click or
// Open; Cancel, Escape or the window's close), it leaves nothing holding the
// keyboard and gives the focus back to the window it belongs to.
class WordListDialog : public QFileDialog {
  Q_OBJECT
 public:
  // A dialog of `owner`, the toy window, which gets the focus back.
  explicit WordListDialog(QWidget& owner);

  // Brings the dialog up, or to the front if it is up.
  void showAndRaise();

  void done(int result) override;

 private:
  QWidget& m_owner;
};

}  // namespace tuvo::desktop
