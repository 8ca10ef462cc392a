// The command line: any arguments give either an error, in one line fit for
// the terminal, or what to do; what to do never holds options that do not go
// together; and the options taken, written out again, are read the same.
#include "toy/printable.h"
#include "desktop/command_line.h"
#include "fuzz_check.h"

namespace {

using namespace tuvo::desktop;
using Action = CommandLine::Action;

bool Same(const CommandLine& a, const CommandLine& b) {
  return a.action == b.action && a.error == b.error && a.wordsFile == b.wordsFile && a.player == b.player &&
         a.playerGiven == b.playerGiven && a.report == b.report && a.review == b.review && a.progress == b.progress &&
         a.noRecord == b.noRecord;
}

// The options that `line` holds, as a program would be started with them.
std::vector<std::string> Written(const CommandLine& line) {
  std::vector<std::string> arguments = {"tuvo"};
  if (!line.wordsFile.empty()) arguments.insert(arguments.end(), {"--words", line.wordsFile});
  if (line.playerGiven) arguments.push_back("--player=" + line.player);
  if (line.report) arguments.push_back("--report");
  if (line.review) arguments.push_back("-review");
  if (line.progress) arguments.push_back("--progress");
  if (line.noRecord) arguments.push_back("--no-record");
  return arguments;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input is the arguments, each ended by a zero byte.
  std::vector<std::string> arguments = {"tuvo"};
  std::string_view rest = tuvo::fuzz::Bytes(data, size);
  while (!rest.empty() && arguments.size() < 64) {
    const std::size_t end = std::min(rest.find('\0'), rest.size());
    arguments.emplace_back(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }

  const CommandLine line = ParseCommandLine(arguments);
  switch (line.action) {
    case Action::Error:
      FUZZ_REQUIRE(!line.error.empty() && tuvo::Printable(line.error) == line.error, line.error);
      FUZZ_REQUIRE(line.error.ends_with(" (try 'tuvo --help')"), line.error);
      return 0;
    case Action::Help:
    case Action::Version:
      return 0;
    case Action::Run:
      break;
  }
  FUZZ_REQUIRE(line.error.empty(), line.error);
  FUZZ_REQUIRE(!(line.report && line.progress), "--report or --progress, not both");
  if (line.report || line.progress) {
    FUZZ_REQUIRE(line.wordsFile.empty() && !line.review && !line.noRecord, "only the player goes with them");
  }
  const CommandLine again = ParseCommandLine(Written(line));
  FUZZ_REQUIRE(Same(again, line), "the options written out read the same");
  return 0;
}
