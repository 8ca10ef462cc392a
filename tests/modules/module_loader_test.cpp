/*
 * Checks where a module's file is looked for and what a Module reports once opened. Tree builds a
 * fresh folder tree for each case, and ModulePath is asked from that tree's bin folder. Module is
 * opened once on a path that cannot load and once on TUVO_TEST_MODULE.
 */
#include "modules/module_loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace tuvo::modules {
namespace {

namespace fs = std::filesystem;

// A program folder, `bin`, in a tree of its own, with or without the module
// beside it and in its installed place.
fs::path Tree(const char* name, bool beside, bool installed) {
  const fs::path root = fs::temp_directory_path() / ("tuvo-modules-" + std::to_string(::getpid())) / name;
  // Cleared first, so files left by an earlier run with the same process id and case name cannot
  // change which place is found.
  fs::remove_all(root);
  fs::create_directories(root / "bin");
  fs::create_directories(root / "lib/tuvo/voice");
  if (beside) std::ofstream(root / "bin/tuvo-voice.so") << "x";
  if (installed) std::ofstream(root / "lib/tuvo/voice/tuvo-voice.so") << "x";
  return root;
}

TEST(ModulePath, BesideTheProgramFirstThenTheInstalledPlace) {
  const ModulePlace place{"tuvo-voice.so", "../lib/tuvo/voice"};
  const struct {
    const char* name;
    bool beside;
    bool installed;
    const char* expected;  // relative to the tree
  } cases[] = {
      {"both", true, true, "bin/tuvo-voice.so"},
      {"beside", true, false, "bin/tuvo-voice.so"},
      {"installed", false, true, "lib/tuvo/voice/tuvo-voice.so"},
      {"neither", false, false, "lib/tuvo/voice/tuvo-voice.so"},
  };
  // In the neither case the installed place is still the answer, so ModulePath gives a path even
  // when no file exists there.
  for (const auto& c : cases) {
    const fs::path root = Tree(c.name, c.beside, c.installed);
    EXPECT_EQ(ModulePath(root / "bin", place), root / c.expected) << c.name;
  }
}

TEST(Module, AFileThatCannotBeLoadedSaysWhy) {
  Module module("/nonexistent/tuvo-voice.so");
  EXPECT_FALSE(module.Loaded());
  EXPECT_NE(module.Error().find("/nonexistent/tuvo-voice.so"), std::string::npos) << module.Error();
  // A module that failed to load gives no entry point, even for the name a real module has.
  EXPECT_EQ(module.Entry<void (*)()>("tuvo_voice_engine"), nullptr);
}

TEST(Module, ARealModuleGivesItsEntryPointAndNoOther) {
  Module module(TUVO_TEST_MODULE);
  ASSERT_TRUE(module.Loaded()) << module.Error();
  EXPECT_TRUE(module.Error().empty());
  EXPECT_NE(module.Entry<void (*)()>("tuvo_voice_engine"), nullptr);
  EXPECT_EQ(module.Entry<void (*)()>("tuvo_no_such_entry"), nullptr);
}

}  // namespace
}  // namespace tuvo::modules
