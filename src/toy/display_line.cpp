/*
 * Keeps the text meant for the display apart from what the host last painted; CatchUp repaints
 * only when they differ, and nothing repaints once closed.
 */
#include "toy/display_line.h"

#include "toy/toy.h"

namespace tuvo {

void Toy::SetDisplay(std::string text) { display_ = std::move(text); }

void Toy::ShowDisplay(std::string text) {
  SetDisplay(std::move(text));
  RepaintDisplayNow();
}

void Toy::RepaintDisplayNow() {
  // Once closed, shown_ is left as it was.
  if (closed_) return;
  shown_ = display_;
  host_.RepaintDisplay(shown_);
}

void Toy::CatchUp() {
  if (!closed_ && shown_ != display_) RepaintDisplayNow();
}

}  // namespace tuvo
