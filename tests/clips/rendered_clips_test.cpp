// Checks the rendered voice: every clip the toy can play has exactly one WAV
// file, in the format the player reads, and its sound ends well before the
// games start the next clip.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "toy/voice/clips.h"
#include "levels.h"

namespace tuvo {
// Names a clip in test output by its path rather than its bytes.
void PrintTo(const CatalogueEntry& clip, std::ostream* out) { *out << clip.path; }
}  // namespace tuvo

namespace tuvo::voice_test {
namespace {

namespace fs = std::filesystem;

const fs::path kSoundsDir = TUVO_SOUNDS_DIR;  // build/bin/sounds
const fs::path kSlotTable = TUVO_VOICE_SLOTS;  // assets/voice/slots.tsv

// What counts as sound: -50 dBFS. The recipe trims at a lower level, so a
// clip measured here never looks longer than the recipe measured it.
constexpr int kSoundThreshold = 104;
constexpr double kMaxLead = 0.030;  // seconds of silence before the sound
constexpr double kMinTail = 0.20;   // seconds of silence after it: the player
constexpr double kMaxTail = 0.45;   // drops the last 50 to 110 ms of a clip
constexpr double kMinPeak = -12.0;  // dBFS: quieter than this is a broken render
constexpr double kMaxPeak = -1.0;   // dBFS: louder risks clipping
constexpr double kLoudnessSpread = 8.0;  // dB around the median of all clips
constexpr double kSpeechSpread = 1.5;    // dB around the median of the spoken clips

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// "sounds\words\APPLE.wav" -> "sounds/words/APPLE.wav"
std::string WithSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

struct SlotTable {
  std::vector<std::pair<std::string, double>> rows;  // pattern, seconds
  double fill = 0;                                   // share of a slot a clip may fill
  std::string error;

  // The slot of a clip path written with "/": the first row whose pattern
  // matches, letter case ignored.
  std::optional<double> SlotOf(const std::string& path) const {
    for (const auto& [pattern, seconds] : rows) {
      if (fnmatch(pattern.c_str(), path.c_str(), FNM_CASEFOLD) == 0) return seconds;
    }
    return std::nullopt;
  }
};

const SlotTable& Slots() {
  static const SlotTable table = [] {
    SlotTable t;
    std::ifstream in(kSlotTable);
    if (!in) {
      t.error = "cannot read " + kSlotTable.string();
      return t;
    }
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      const auto tab = line.find('\t');
      double seconds = 0;
      std::istringstream number(tab == std::string::npos ? "" : line.substr(tab + 1));
      if (!(number >> seconds) || seconds <= 0) {
        t.error = "bad row in " + kSlotTable.string() + ": " + line;
        return t;
      }
      const std::string pattern = line.substr(0, tab);
      if (pattern == "fill") {
        t.fill = seconds;
      } else {
        t.rows.emplace_back(pattern, seconds);
      }
    }
    if (t.fill <= 0 || t.fill > 1) t.error = kSlotTable.string() + " lacks a 'fill' row between 0 and 1";
    return t;
  }();
  return table;
}

// Every WAV under the sounds folder, by its path relative to the folder's
// parent in lower case ("sounds/words/apple.wav").
const std::map<std::string, std::vector<fs::path>>& FilesOnDisk() {
  static const std::map<std::string, std::vector<fs::path>> files = [] {
    std::map<std::string, std::vector<fs::path>> found;
    std::error_code ec;
    if (!fs::is_directory(kSoundsDir, ec)) return found;
    for (const auto& entry : fs::recursive_directory_iterator(kSoundsDir, ec)) {
      if (!entry.is_regular_file() || Lower(entry.path().extension().string()) != ".wav") continue;
      const fs::path relative = entry.path().lexically_relative(kSoundsDir.parent_path());
      found[Lower(relative.generic_string())].push_back(entry.path());
    }
    return found;
  }();
  return files;
}

// A readable test name for a clip: "words_APPLE", "now_spell", "apostrophe".
std::string ClipName(const testing::TestParamInfo<CatalogueEntry>& info) {
  std::string name = WithSlashes(info.param.path);
  if (name.rfind("sounds/", 0) == 0) name.erase(0, 7);
  if (name.size() > 4 && Lower(name.substr(name.size() - 4)) == ".wav") name.resize(name.size() - 4);
  if (name == "'") return "apostrophe";
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

void RequireRendered() {
  ASSERT_TRUE(fs::is_directory(kSoundsDir))
      << kSoundsDir << " does not exist: build the tuvo_clips target first";
  ASSERT_TRUE(Slots().error.empty()) << Slots().error;
}

class VoiceClip : public testing::TestWithParam<CatalogueEntry> {};

// One clip of the catalogue: its file, its format and where its sound lies.
TEST_P(VoiceClip, FileFitsItsSlot) {
  RequireRendered();
  const CatalogueEntry& clip = GetParam();
  const std::string path = WithSlashes(clip.path);

  const std::optional<double> slot = Slots().SlotOf(path);
  ASSERT_TRUE(slot) << clip.path << " has no row in " << kSlotTable;

  const auto found = FilesOnDisk().find(Lower(path));
  ASSERT_TRUE(found != FilesOnDisk().end()) << "no file for " << clip.path << " in " << kSoundsDir;
  ASSERT_EQ(found->second.size(), 1u) << "several files answer to " << clip.path
                                      << " when letter case is ignored";
  const fs::path& file = found->second.front();

  Wav wav;
  std::string error;
  ASSERT_TRUE(ReadWav(file, wav, error)) << file << ": " << error;
  EXPECT_EQ(wav.bits, 16) << file;
  EXPECT_EQ(wav.channels, 1) << file;
  EXPECT_TRUE(wav.sample_rate == 22050 || wav.sample_rate == 44100) << file << ": " << wav.sample_rate << " Hz";

  const Extent e = MeasureExtent(wav, kSoundThreshold);
  ASSERT_FALSE(e.silent) << file << " is silent";
  const double allowed = *slot * Slots().fill;
  EXPECT_LE(e.sound, allowed) << file << " sounds for " << e.sound << " s; its slot is " << *slot
                              << " s, of which it may fill " << allowed << " s";
  EXPECT_LT(e.lead, kMaxLead) << file << " starts with " << e.lead << " s of silence";
  EXPECT_GE(e.trail, kMinTail) << file << " ends with only " << e.trail << " s of silence";
  EXPECT_LE(e.trail, kMaxTail) << file << " ends with " << e.trail << " s of silence";

  const double peak = PeakDbfs(wav);
  EXPECT_GE(peak, kMinPeak) << file << " peaks at only " << peak << " dBFS";
  EXPECT_LE(peak, kMaxPeak) << file << " peaks at " << peak << " dBFS";
}

INSTANTIATE_TEST_SUITE_P(Catalogue, VoiceClip, testing::ValuesIn(ClipCatalogue()), ClipName);

// Nothing in the sounds folder that no clip names: the folder is installed
// as it is, and a stale word would ship with it.
TEST(VoiceFolder, HoldsOnlyCatalogueClips) {
  RequireRendered();
  std::map<std::string, bool> named;
  for (const CatalogueEntry& clip : ClipCatalogue()) named[Lower(WithSlashes(clip.path))] = true;
  for (const auto& [name, files] : FilesOnDisk()) {
    EXPECT_TRUE(named.count(name)) << files.front() << " is not a clip the toy plays";
  }
}

// One level for each rendered clip of the catalogue, by `measure`; chimes
// only when `with_chimes`. Clips without a readable file are left out: their
// own test reports them.
template <typename Measure>
std::vector<std::pair<double, std::string>> LevelsOfClips(bool with_chimes, Measure measure) {
  std::vector<std::pair<double, std::string>> levels;
  for (const CatalogueEntry& clip : ClipCatalogue()) {
    if (!with_chimes && clip.speech.rfind("[chime", 0) == 0) continue;
    const auto found = FilesOnDisk().find(Lower(WithSlashes(clip.path)));
    if (found == FilesOnDisk().end()) continue;
    Wav wav;
    std::string error;
    if (!ReadWav(found->second.front(), wav, error)) continue;
    levels.emplace_back(measure(wav), clip.path);
  }
  return levels;
}

double MedianOf(const std::vector<std::pair<double, std::string>>& levels) {
  std::vector<double> values;
  for (const auto& [level, path] : levels) values.push_back(level);
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// The clips sound about equally loud, so the player never has to reach for
// the volume between a chime and a word.
TEST(VoiceFolder, ClipsAreEquallyLoud) {
  RequireRendered();
  const auto loudness = LevelsOfClips(true, [](const Wav& wav) { return LoudestDbfs(wav, 0.05); });
  ASSERT_FALSE(loudness.empty());
  const double median = MedianOf(loudness);
  for (const auto& [level, path] : loudness) {
    EXPECT_NEAR(level, median, kLoudnessSpread)
        << path << ": loudest 50 ms at " << level << " dBFS, the clips' median is " << median << " dBFS";
  }
}

// Letters, words and phrases are all brought to one loudness, so no spoken
// clip jumps out of a spelled-out word or a praise. Chimes are tones and are
// left to the test above.
TEST(VoiceFolder, SpeechIsEquallyLoud) {
  RequireRendered();
  const auto loudness = LevelsOfClips(
      false, [](const Wav& wav) { return SoundRmsDbfs(wav, MeasureExtent(wav, kSoundThreshold)); });
  ASSERT_GT(loudness.size(), 1u);
  const double median = MedianOf(loudness);
  for (const auto& [level, path] : loudness) {
    EXPECT_NEAR(level, median, kSpeechSpread)
        << path << ": its sound is at " << level << " dBFS RMS, the spoken clips' median is " << median << " dBFS";
  }
}

}  // namespace
}  // namespace tuvo::voice_test
