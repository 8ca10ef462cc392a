#pragma once

#include <string>
#include <vector>

namespace tuvo {

// One word played to its end, as the toy judged it: a Spell word once it is
// right or about to be spelled out, a Mystery Word game once it is won or
// lost. A word left unfinished (a new round, another game, OFF) has none.
struct PlayRecord {
  enum class Game { Spell, MysteryWord };
  enum class Outcome {
    RightFirstTry,   // Spell
    RightSecondTry,  // Spell
    SpelledOut,      // Spell: both tries wrong, the toy spelled it out
    Won,             // Mystery Word: every letter found
    Lost,            // Mystery Word: out of chances, or given away by a clue
  };
  Game game = Game::Spell;
  std::string word;
  // The level the Spell word was drawn from ("A" to "D"); empty for Mystery
  // Word, which draws from the whole list.
  std::string level;
  // Spell: each answer as it stood on the display at ENTER, one or two.
  // Mystery Word: each letter guessed with a letter key, in order (a clue is
  // no guess).
  std::vector<std::string> tries;
  Outcome outcome = Outcome::RightFirstTry;
  bool operator==(const PlayRecord&) const = default;
};

// The toy's only way out to the world. The program implements it with Qt
// (QtHost); the tests with a virtual clock (SimHost). Every call is made on
// the one thread that runs the toy.
class Host {
 public:
  virtual ~Host() = default;

  // Starts the clip named by `path` (as the toy names it, with backslashes)
  // and returns at once. A clip already playing is cut off.
  virtual void StartClip(const std::string& path) = 0;

  // Plays the alert tone in place of a clip, cutting off any clip playing.
  virtual void Alert() = 0;

  // Returns once `seconds` have passed on a monotonic clock. Input that
  // arrives meanwhile stays queued, in order; nothing else of the toy runs.
  virtual void Wait(double seconds) = 0;

  // Runs every input event that is waiting, each handler to its end, nested
  // inside the caller.
  virtual void PumpEvents() = 0;

  // Paints `text` on the display now, before the caller goes on.
  virtual void RepaintDisplay(const std::string& text) = 0;

  // Seeds the random source from the time of day.
  virtual void SeedRandom() = 0;

  // A uniform random number in [0, 1).
  virtual double Random() = 0;

  // Takes the record of a word just judged, before the toy says anything
  // about it. Must return at once: whatever keeps the record does its
  // writing elsewhere. A host that keeps no record ignores it.
  virtual void RecordPlay(const PlayRecord& record) { (void)record; }

  // Shows the farewell window and closes the toy window. The toy must not
  // call the host again afterwards.
  virtual void SwitchOff() = 0;
};

}  // namespace tuvo
