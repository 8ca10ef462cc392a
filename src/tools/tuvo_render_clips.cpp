// tuvo-render-clips [-j JOBS] LIST OUT_DIR LOG
//
// Renders the toy's built-in voice: every clip of LIST (one a line, as
// tuvo-clips prints them: the clip's path as the toy names it,
// "sounds\words\APPLE.wav", a tab, and what it says) becomes a WAV file under
// OUT_DIR, backslashes turned into folders, made by the same voice code that
// speaks a family's own words at run time. A clip that says "[chime N]" is
// one of the chimes.
//
// Incremental: LOG holds one line a clip (its path, the milliseconds of its
// sound, its slot in milliseconds, the tempo it was played at, the voice's
// key and what it says), and a clip whose line still holds and whose file is
// there is not rendered again. Clips are rendered in JOBS worker processes
// (flite's voice is not safe to share between threads), into a scratch
// folder, and only moved into place once every one has rendered: a failed
// run leaves the clips already there alone. Files no clip names are removed.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "speech/clip_maker.h"
#include "wav/wav.h"

namespace fs = std::filesystem;
using tuvo::speech::Clip;

namespace {

struct Item {
  std::string path;    // as the toy names it
  std::string rel;     // with "/"
  std::string speech;
  double slot = 0;
  // How it was rendered, from the log or this run.
  long soundMs = 0;
  double tempo = 1;
};

[[noreturn]] void Die(const std::string& why) {
  std::fprintf(stderr, "tuvo-render-clips: %s\n", why.c_str());
  std::exit(1);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Format(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

long Ms(double seconds) { return static_cast<long>(seconds * 1000 + 1e-6); }

std::vector<Item> ReadList(const std::string& file, const tuvo::speech::SlotTable& slots) {
  std::ifstream in(file);
  if (!in) Die("cannot read the clip list " + file);
  static const std::regex kPath("sounds/([^/.][^/]*/)?[^/]+\\.wav");
  std::vector<Item> items;
  std::map<std::string, std::string> byLowerPath;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) Die("not 'path<TAB>speech': " + line);
    Item item;
    item.path = line.substr(0, tab);
    item.speech = line.substr(tab + 1);
    item.rel = item.path;
    std::replace(item.rel.begin(), item.rel.end(), '\\', '/');
    if (item.speech.empty()) Die(item.path + ": nothing to say");
    if (!std::regex_match(item.rel, kPath)) Die("a clip path outside sounds/ and its folders: " + item.path);
    // The player ignores letter case, so two such paths would name one file.
    if (const auto [it, fresh] = byLowerPath.emplace(Lower(item.rel), item.path); !fresh) {
      Die("clip paths that name the same file: " + it->second + " and " + item.path);
    }
    const std::optional<double> slot = slots.SlotOf(item.rel);
    if (!slot) Die(item.path + ": no slot in slots.tsv");
    item.slot = *slot;
    items.push_back(std::move(item));
  }
  if (items.empty()) Die("the clip list " + file + " is empty");
  return items;
}

// The log's lines that still describe a clip as this run would render it.
std::map<std::string, std::vector<std::string>> ReadLog(const std::string& file) {
  std::map<std::string, std::vector<std::string>> lines;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    if (fields.size() == 6) lines[fields[0]] = fields;
  }
  return lines;
}

std::string LogLine(const Item& item) {
  return item.path + '\t' + std::to_string(item.soundMs) + '\t' + std::to_string(Ms(item.slot)) + '\t' +
         Format("%.3f", item.tempo) + '\t' + TUVO_VOICE_KEY + '\t' + item.speech;
}

// Renders one clip into `stage`; false with why.
bool RenderOne(Item& item, double fill, const fs::path& stage, std::string& error) {
  Clip clip;
  static const std::regex kChime("\\[chime ([0-9]+)\\]");
  std::smatch chime;
  const bool ok = std::regex_match(item.speech, chime, kChime)
                      ? tuvo::speech::Chime(std::stoi(chime[1]), clip, error)
                      : tuvo::speech::Speak(item.speech, item.slot, fill, clip, error);
  if (!ok) return false;
  item.soundMs = Ms(clip.soundSeconds);
  item.tempo = clip.tempo;
  if (item.soundMs > Ms(item.slot * fill)) {
    error = std::to_string(item.soundMs) + " ms of sound does not fit its slot (at most " +
            std::to_string(Ms(item.slot * fill)) + " ms)";
    return false;
  }
  if (clip.tempo > tuvo::speech::kSlowTempo) {
    std::fprintf(stderr, "tuvo-render-clips: note: %s is played at %.3fx tempo (slot %ld ms)\n", item.rel.c_str(),
                 clip.tempo, Ms(item.slot));
  }
  return tuvo::wav::WriteFile(stage / item.rel, clip.pcm, error);
}

// Renders `todo` (indexes into `items`) in `jobs` worker processes; each
// reports its clips' lengths and tempi in a file of the stage. False when any clip failed.
bool RenderAll(std::vector<Item>& items, const std::vector<std::size_t>& todo, double fill, const fs::path& stage,
               int jobs) {
  jobs = std::max(1, std::min<int>(jobs, static_cast<int>(todo.size())));
  std::vector<pid_t> workers;
  for (int w = 0; w < jobs; ++w) {
    const pid_t pid = ::fork();
    if (pid < 0) Die("cannot start a worker process");
    if (pid > 0) {
      workers.push_back(pid);
      continue;
    }
    std::ofstream report(stage / (".worker" + std::to_string(w)));
    for (std::size_t k = static_cast<std::size_t>(w); k < todo.size(); k += static_cast<std::size_t>(jobs)) {
      Item& item = items[todo[k]];
      std::string error;
      if (!RenderOne(item, fill, stage, error)) {
        std::fprintf(stderr, "tuvo-render-clips: %s: %s\n", item.path.c_str(), error.c_str());
        std::fflush(stderr);
        ::_exit(1);
      }
      report << todo[k] << '\t' << item.soundMs << '\t' << item.tempo << '\n';
    }
    report.close();
    ::_exit(report ? 0 : 1);
  }
  bool ok = true;
  for (pid_t pid : workers) {
    int status = 0;
    ok = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
  }
  for (int w = 0; ok && w < jobs; ++w) {
    std::ifstream report(stage / (".worker" + std::to_string(w)));
    std::size_t index;
    while (report >> index && index < items.size()) report >> items[index].soundMs >> items[index].tempo;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  int jobs = static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
  int opt;
  while ((opt = ::getopt(argc, argv, "j:")) != -1) {
    if (opt != 'j' || std::atoi(optarg) < 1) Die("usage: tuvo-render-clips [-j JOBS] LIST OUT_DIR LOG");
    jobs = std::atoi(optarg);
  }
  if (argc - optind != 3) Die("usage: tuvo-render-clips [-j JOBS] LIST OUT_DIR LOG");
  const std::string listFile = argv[optind];
  const fs::path out = argv[optind + 1];
  const std::string logFile = argv[optind + 2];

  tuvo::speech::SlotTable slots;
  std::string error;
  if (!tuvo::speech::ParseSlots(tuvo::speech::kSlotsText, "slots.tsv", slots, error)) Die(error);
  std::vector<Item> items = ReadList(listFile, slots);

  // What the log says is already there, as this run would render it.
  const auto logged = ReadLog(logFile);
  std::vector<std::size_t> todo;
  for (std::size_t i = 0; i < items.size(); ++i) {
    Item& item = items[i];
    const auto it = logged.find(item.path);
    std::error_code code;
    if (it != logged.end() && it->second[2] == std::to_string(Ms(item.slot)) && it->second[4] == TUVO_VOICE_KEY &&
        it->second[5] == item.speech && fs::is_regular_file(out / item.rel, code)) {
      item.soundMs = std::atol(it->second[1].c_str());
      item.tempo = std::atof(it->second[3].c_str());
    } else {
      todo.push_back(i);
    }
  }

  std::error_code code;
  fs::create_directories(out, code);
  if (code) Die("cannot make " + out.string() + ": " + code.message());
  if (!todo.empty()) {
    // A pronunciation table flite cannot use stops the run before any work;
    // the workers start their own voices.
    const pid_t check = ::fork();
    if (check == 0) {
      if (!tuvo::speech::StartVoice(error)) {
        std::fprintf(stderr, "tuvo-render-clips: %s\n", error.c_str());
        ::_exit(1);
      }
      ::_exit(0);
    }
    int status = 0;
    if (check < 0 || ::waitpid(check, &status, 0) != check || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      return 1;
    }

    char pattern[] = ".sounds.XXXXXX";
    const fs::path stageTemplate = out / pattern;
    std::string stageName = stageTemplate.string();
    if (::mkdtemp(stageName.data()) == nullptr) Die("cannot make a scratch folder in " + out.string());
    const fs::path stage = stageName;
    const bool ok = RenderAll(items, todo, slots.fill, stage, jobs);
    if (ok) {
      for (std::size_t i : todo) {
        fs::create_directories((out / items[i].rel).parent_path(), code);
        if (!code) fs::rename(stage / items[i].rel, out / items[i].rel, code);
        if (code) Die("cannot move " + items[i].rel + " into " + out.string() + ": " + code.message());
      }
    }
    fs::remove_all(stage, code);
    if (!ok) Die("some clips failed to render (see above); the clips already there are unchanged");
  }

  // Files that no clip names any more go: the folder is installed as it is.
  std::set<std::string> named;
  for (const Item& item : items) named.insert(Lower(item.rel));
  if (fs::is_directory(out / "sounds")) {
    std::vector<fs::path> stale;
    for (const auto& entry : fs::recursive_directory_iterator(out / "sounds")) {
      const fs::path rel = entry.path().lexically_relative(out);
      if (entry.is_regular_file() && Lower(rel.extension().string()) == ".wav" &&
          !named.count(Lower(rel.generic_string()))) {
        stale.push_back(entry.path());
      }
    }
    for (const fs::path& file : stale) fs::remove(file, code);
  }

  {
    std::ofstream log(logFile + ".new");
    for (const Item& item : items) log << LogLine(item) << '\n';
    log.close();
    if (!log) Die("cannot write " + logFile);
  }
  fs::rename(logFile + ".new", logFile, code);
  if (code) Die("cannot write " + logFile + ": " + code.message());
  std::printf("tuvo-render-clips: %zu of %zu clips rendered in %s\n", todo.size(), items.size(),
              (out / "sounds").c_str());
  return 0;
}
