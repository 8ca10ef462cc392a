// The progress report of a year of daily play: writes a record of 365 days of
// 50 words each (Spell at all four levels, some Mystery Word games) into
// FOLDER/record.tsv, then reads it and makes the report five times.
//
//   tuvo_report_bench FOLDER
//
// Prints "report_seconds MEDIAN cpu_seconds MEDIAN lines LINES words WORDS"
// (wall clock, and the process's CPU time: on a busy machine the first
// waits for a core, the second does not); the record is left
// in FOLDER, with TUVO_TODAY=2026-12-13 its last day, for timing the program
// on it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "toy/word_list.h"
#include "records/disk_file.h"
#include "records/record_file.h"
#include "records/report.h"

using namespace tuvo;
using namespace tuvo::records;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tuvo_report_bench FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  const std::string path = (folder / kRecordFileName).string();

  constexpr int kDays = 365, kWordsPerDay = 50;
  const Day last = *ParseDay("2026-12-13");
  std::mt19937 pick(12);
  std::string text = HeaderLine();
  int words = 0;
  for (int d = kDays - 1; d >= 0; --d) {
    const std::string day = FormatDay(last - std::chrono::days(d));
    for (int i = 0; i < kWordsPerDay; ++i) {
      char time[32];
      std::snprintf(time, sizeof time, "%sT%02d:%02d:%02d+01:00", day.c_str(), 16 + i / 60, i % 60, static_cast<int>(pick() % 60));
      if (i % 10 == 9) {
        const std::string word(Words()[pick() % 108]);
        text += std::string(time) + "\tmystery\t\t" + word + (pick() % 2 ? "\twon\tE,A,T\tbuilt-in\n" : "\tlost\tQ,Z,X\tbuilt-in\n");
        ++words;
        continue;
      }
      const int level = static_cast<int>(pick() % 4);
      const std::string word(Words()[static_cast<std::size_t>(level * kLevelSize) + pick() % kLevelSize]);
      const std::string prefix = std::string(time) + "\tspell\t" + static_cast<char>('A' + level) + "\t" + word + "\t";
      switch (pick() % 4) {
        case 0: text += prefix + "spelled out\tX,Y\tbuilt-in\n"; break;
        case 1: text += prefix + "right second try\tX," + word + "\tbuilt-in\n"; break;
        default: text += prefix + "right first try\t" + word + "\tbuilt-in\n"; break;
      }
      ++words;
    }
  }
  std::ofstream(path, std::ios::binary) << text;

  std::FILE* sink = std::fopen("/dev/null", "w");
  if (sink == nullptr) return 1;
  std::vector<double> seconds, cpu;
  std::size_t lines = 0;
  const auto cpuNow = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  };
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuNow();
    const Reading reading = ReadRecordFile(path);
    const std::string report = Report(reading.entries, "Bench", last);
    std::fwrite(report.data(), 1, report.size(), sink);  // printed, as the program prints it
    std::fflush(sink);
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    cpu.push_back(cpuNow() - cpuStart);
    lines = static_cast<std::size_t>(std::count(report.begin(), report.end(), '\n'));
  }
  std::fclose(sink);
  std::sort(seconds.begin(), seconds.end());
  std::sort(cpu.begin(), cpu.end());
  std::printf("report_seconds %.4f cpu_seconds %.4f lines %zu words %d\n", seconds[seconds.size() / 2], cpu[cpu.size() / 2], lines,
              words);
  return 0;
}
