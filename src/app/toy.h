#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/host.h"
#include "app/keys.h"
#include "app/word_list.h"

namespace tuvo {

// The toy: its whole state and every key handler. One instance lives from the
// toy window's load to OFF; a new start begins from a new instance.
//
// The member functions are defined in the folder of their subsystem:
// app/toy.cpp (load, click dispatch), voice/playback.cpp (PlayClip, Pause),
// keys/ (letter keys, ERASE, display line, ON, OFF, CODE, SAY IT, chimes),
// games/ (spell, score, Say It, Mystery Word, Secret Code, Letter).
class Toy {
 public:
  explicit Toy(Host& host);
  Toy(const Toy&) = delete;
  Toy& operator=(const Toy&) = delete;

  // The load values, the random seed and the built-in word list, in that order.
  void Load();

  // Makes `words` the list every game draws from. A toy that is on ends the
  // game in progress and is left as ON leaves it; one that is off stays off.
  void UseWords(Vocabulary words);
  // The answer to a word list that cannot be used: the alert tone, and
  // nothing else changes.
  void RefuseWords();

  // One click on a zone: runs the zone's handler to its end, then brings the
  // screen up to date with the display text. After OFF it does nothing.
  void Click(Key key);

  // The text the games read and write.
  const std::string& DisplayText() const { return display_; }
  // The text last painted on screen.
  const std::string& ShownText() const { return shown_; }
  bool DisplayVisible() const { return displayVisible_; }
  // True once OFF has closed the toy window.
  bool Closed() const { return closed_; }
  // True while a Say It sequence is on the stack.
  bool SayItInProgress() const { return sayItActive_; }

  // The toy's fields, by their names. Flags hold 1 (or -1 for Dragging and
  // SayItRunning) when set and are tested against exactly that value.
  std::int16_t SwitchedOn = 0;
  std::int16_t ChimeIndex = 0;
  std::string CurrentWord;
  std::int16_t SecondTry = 0;
  double PauseStart = 0;
  std::string ClipPath;
  Vocabulary WordList;
  std::int16_t LoopIndex = 0;
  std::string SpokenLetter;
  std::int16_t NewWordStarted = 0;
  std::int16_t AwaitingAnswer = 0;
  std::string Mode;
  std::string WorkText;
  std::string EncodedLetter;
  std::int16_t RightCount = 0;
  std::int16_t WordCount = 0;
  std::int16_t ChancesLeft = 0;
  std::string ClueLetter;
  std::int16_t CluesUsed = 0;
  std::int16_t ClueFound = 0;
  std::string Level;
  std::int16_t WordIndex = 0;
  std::int32_t DragStartX = 0;
  std::int32_t DragStartY = 0;
  std::int16_t Dragging = 0;
  std::int16_t SayItRunning = 0;

 private:
  // Key handlers (keys/, games/).
  void LetterKey(char letter);
  void CommaClick();
  void EraseClick();
  void OnClick();
  void OffClick();
  void CodeClick();
  void SayitClick();
  void GoClick();
  void EnterClick();
  void RepeaetClick();
  void WordClick();
  void ClueClick();
  void LetterClick();

  // Voice (voice/playback.cpp).
  void PlayClip(const std::string& path);
  void Pause(double seconds);

  // Chimes (keys/power_keys.cpp).
  void PlayOnChime();

  // Spell game and score (games/spell.cpp, games/score.cpp).
  void NextSpellWord();
  void PraiseAnswer();
  void JudgeAnswer();
  void AskAgain();
  void SpellOut();
  void ShowScore();
  // Sets WordIndex by the level draw and returns the word there.
  const std::string& DrawLevelWord();
  // The integer part of n x r for a fresh random r: 0 to n - 1.
  int DrawBelow(int n);

  // Say It (games/say_it.cpp).
  void NextSayItWord();

  // Mystery Word (games/mystery_word.cpp).
  void GuessMysteryLetter(const std::string& letter);
  // Writes `letter` on the board wherever CurrentWord has it and the board
  // shows "_"; true if any place was uncovered.
  bool UncoverOnBoard(const std::string& letter);
  // True if some place of the board shows "_" under a letter of CurrentWord.
  bool BoardHasHiddenPlace() const;

  // Secret Code (games/secret_code.cpp).
  void EncodeLetter(std::string& letter);
  void EncodeDisplay();

  // Display line (keys/display_line.cpp). Set changes the text only; Show
  // sets it and paints it at once; CatchUp paints the text if the screen
  // shows something else.
  void SetDisplay(std::string text);
  void ShowDisplay(std::string text);
  void RepaintDisplayNow();
  void CatchUp();

  Host& host_;
  std::string display_;
  std::string shown_;
  bool displayVisible_ = true;
  bool closed_ = false;
  bool sayItActive_ = false;
};

}  // namespace tuvo
