#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toy/display_line.h"
#include "toy/host.h"
#include "toy/toy_keys.h"
#include "toy/word_list.h"

namespace tuvo {

// The toy: its whole state and every key handler. One instance lives from the
// toy window's load to OFF; a new start begins from a new instance.
//
// The member functions are defined in the folder of their subsystem:
// this folder (load, click dispatch, the display line), voice/playback.cpp
// (PlayClip, Pause), keys/ (the handlers of keys that serve no game or
// several: letters, apostrophe, ERASE, ON, OFF, GO, ENTER, and the chimes),
// games/ (each game's own keys and procedures: spell, score, Say It, Mystery
// Word, Secret Code, Letter).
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
  // True once OFF has closed the toy window.
  bool Closed() const { return closed_; }

 private:
  // Tests read and set the fields below through this one door.
  friend class ToyProbe;

  // The toy's fields, by their names, grouped by the file that owns them.
  // Flags hold 1 (or -1 for SayItRunning) when set and are tested against
  // exactly that value.

  // Shared by every handler (set by ON and the game keys, read everywhere).
  std::int16_t SwitchedOn = 0;
  std::string Mode;  // one of the k...Mode names below, or empty: no game
  std::string Level;
  std::string CurrentWord;
  // toy.cpp: the words the games draw from, with their levels (the
  // built-in list, or a family's own).
  Vocabulary WordList;
  // voice/playback.cpp: the clip last started.
  std::string ClipPath;
  // keys/power_keys.cpp: the chime last played (1 to 3). Mystery Word also
  // uses it as scratch, as its hit flag while it judges a guess.
  std::int16_t ChimeIndex = 0;
  // games/spell.cpp and games/score.cpp.
  std::int16_t SecondTry = 0;
  std::int16_t NewWordStarted = 0;
  std::int16_t AwaitingAnswer = 0;
  std::string SpokenLetter;
  std::int16_t WordIndex = 0;
  std::int16_t RightCount = 0;
  std::int16_t WordCount = 0;
  // games/say_it.cpp.
  std::int16_t SayItRunning = 0;
  // games/mystery_word.cpp.
  std::int16_t ChancesLeft = 0;
  std::string ClueLetter;
  std::int16_t CluesUsed = 0;
  std::int16_t ClueFound = 0;
  // Scratch shared between games, meaningful only inside one handler:
  // LoopIndex counts the places of a word (spell-out, Mystery Word, Secret
  // Code) and the words of Say It; WorkText is Mystery Word's fresh board and
  // Secret Code's place being coded; EncodedLetter is Secret Code's result.
  std::int16_t LoopIndex = 0;
  std::string WorkText;
  std::string EncodedLetter;

  // Keys that serve no game or several (keys/letter_keys.cpp,
  // keys/power_keys.cpp, keys/round_keys.cpp).
  void LetterKey(char letter);
  void CommaClick();
  void EraseClick();
  void OnClick();
  void OffClick();
  void GoClick();
  void EnterClick();

  // Voice (voice/playback.cpp).
  void PlayClip(const std::string& path);
  void Pause(double seconds);

  // Chimes (keys/power_keys.cpp).
  void PlayOnChime();

  // Spell game and score (games/spell.cpp, games/score.cpp).
  void RepeaetClick();
  void NextSpellWord();
  void PraiseAnswer();
  void JudgeAnswer();
  void AskAgain();
  void SpellOut();
  void ShowScore();
  // Hands the host the record of the word in play, judged `outcome`.
  void RecordSpellWord(PlayRecord::Outcome outcome);
  // Sets WordIndex by the level draw and returns the word there.
  const std::string& DrawLevelWord();
  // The integer part of n x r for a fresh random r: 0 to n - 1.
  int DrawBelow(int n);

  // Say It (games/say_it.cpp).
  void SayitClick();
  void NextSayItWord();

  // Mystery Word (games/mystery_word.cpp).
  void WordClick();
  void ClueClick();
  void GuessMysteryLetter(const std::string& letter);
  // Writes `letter` on the board wherever CurrentWord has it and the board
  // shows "_"; true if any place was uncovered.
  bool UncoverOnBoard(const std::string& letter);
  // True if some place of the board shows "_" under a letter of CurrentWord.
  bool BoardHasHiddenPlace() const;
  // Hands the host the record of the game in play, ended with `outcome`.
  void RecordMysteryGame(PlayRecord::Outcome outcome);

  // Secret Code and Letter (games/secret_code.cpp, games/letter_game.cpp).
  void CodeClick();
  void LetterClick();
  void EncodeLetter(std::string& letter);
  void EncodeDisplay();

  // Display line (display_line.cpp). Set changes the text only; Show
  // sets it and paints it at once; CatchUp paints the text if the screen
  // shows something else.
  void SetDisplay(std::string text);
  void ShowDisplay(std::string text);
  void RepaintDisplayNow();
  void CatchUp();

  Host& host_;
  std::string display_;
  std::string shown_;
  bool closed_ = false;
  bool sayItActive_ = false;   // a Say It sequence is on the stack
  bool sayItRestart_ = false;  // GO was pressed after SAY IT stopped it
  // For the record: the wrong first answer of the Spell word in play, and
  // the letters guessed in the Mystery Word game in play.
  std::string firstTry_;
  std::vector<std::string> guesses_;
};

// The values of Mode.
inline constexpr std::string_view kSpellMode = "spell";
inline constexpr std::string_view kSayItMode = "sayit";
inline constexpr std::string_view kWordMode = "word";
inline constexpr std::string_view kCodeMode = "code";

}  // namespace tuvo
