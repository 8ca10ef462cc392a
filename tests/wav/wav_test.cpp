// WAV files as the program meets them: its own clips, what a user drops into
// a sounds folder, and files that are broken in the ways files break.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "wav/wav.h"
#include "wav_bytes.h"

namespace tuvo::wav {
namespace {

using namespace wav_bytes;

// Each case builds a file in memory and checks the header fields Decode reports, the one-channel
// clip ToClip makes of it, and the cut flag. The expected clips show the scaling: 24-bit 0x400000
// and 32-bit 0x40000000 both become 16384, and the floats 0.5, -1.0 and 2.0 become 16384, -32768
// and a clipped 32767.
TEST(WavDecode, ReadsEveryFormTheProgramMeets) {
  struct Case {
    const char* what;
    std::string file;
    int format, channels, rate, bits;
    Pcm clip;  // the file as a clip: one channel at kSampleRate
    // Expected to be true only when the data chunk claims more bytes than the file holds.
    bool cut = false;
  };
  const std::string clip = S16({0, 1000, -1000, 32767, -32768});
  // The 16 kHz input rises by 1600 per sample, which at 22050 Hz becomes steps of 1161 (1600 ×
  // 16000 / 22050). Stereo frames are averaged: (1000 + 3000) / 2 = 2000. In the cut stereo case,
  // 8 bytes are claimed but 6 are present, which leaves one whole frame averaging to 200 and drops
  // the lone 5. A data size of 0xFFFFFFFF, or a wrong RIFF size, is accepted and not marked cut.
  const Case cases[] = {
      {"a clip: 16-bit mono at the clip rate", Riff(Fmt(1, 1, 22050, 16) + Chunk("data", clip)), 1, 1, 22050, 16,
       {0, 1000, -1000, 32767, -32768}},
      {"8-bit, unsigned", Riff(Fmt(1, 1, 22050, 8) + Chunk("data", Bytes({128, 255, 0, 192}))), 1, 1, 22050, 8,
       {0, 32512, -32768, 16384}},
      {"24-bit", Riff(Fmt(1, 1, 22050, 24) + Chunk("data", Bytes({0, 0, 0x40, 0, 0, 0xC0}))), 1, 1, 22050, 24,
       {16384, -16384}},
      {"32-bit integer", Riff(Fmt(1, 1, 22050, 32) + Chunk("data", Bytes({0, 0, 0, 0x40}))), 1, 1, 22050, 32, {16384}},
      {"32-bit float, out of range clipped",
       Riff(Fmt(3, 1, 22050, 32) + Chunk("data", Bytes({0, 0, 0, 0x3F, 0, 0, 0x80, 0xBF, 0, 0, 0, 0x40}))), 3, 1,
       22050, 32, {16384, -32768, 32767}},
      {"flite's own rate, 16 kHz, brought to the clip rate",
       Riff(Fmt(1, 1, 16000, 16) + Chunk("data", S16({0, 1600, 3200, 4800, 6400}))), 1, 1, 16000, 16,
       {0, 1161, 2322, 3483, 4644, 5805}},
      {"stereo mixed down", Riff(Fmt(1, 2, 22050, 16) + Chunk("data", S16({1000, 3000, -2000, 0}))), 1, 2, 22050, 16,
       {2000, -1000}},
      {"44.1 kHz halved", Riff(Fmt(1, 1, 44100, 16) + Chunk("data", S16({0, 100, 200, 300, 400, 500}))), 1, 1, 44100,
       16, {0, 200, 400}},
      {"extensible header, PCM", Riff(FmtExtensible(1, 1, 22050, 16) + Chunk("data", S16({5, -5}))), 1, 1, 22050, 16,
       {5, -5}},
      {"extensible header, float", Riff(FmtExtensible(3, 1, 22050, 32) + Chunk("data", Bytes({0, 0, 0, 0x3F}))), 3,
       1, 22050, 32, {16384}},
      {"a LIST chunk before the data", Riff(Fmt(1, 1, 22050, 16) + Chunk("LIST", "INFOISFT" + Le(4, 4) + "tuvo") +
                                            Chunk("data", S16({7, 8}))),
       1, 1, 22050, 16, {7, 8}},
      {"an odd-sized chunk and its pad byte", Riff(Chunk("junk", "abc") + Fmt(1, 1, 22050, 16) + Chunk("data", S16({9}))),
       1, 1, 22050, 16, {9}},
      {"an odd-sized chunk whose writer left out the pad byte",
       Riff(Chunk("junk", "abc", false) + Fmt(1, 1, 22050, 16) + Chunk("data", S16({9}))), 1, 1, 22050, 16, {9}},
      {"the data cut short keeps its whole frames, and says it was cut",
       Riff(Fmt(1, 1, 22050, 16) + "data" + Le(4000, 4) + S16({7, 8, 9}) + "\x01"), 1, 1, 22050, 16, {7, 8, 9}, true},
      {"cut in the middle of a stereo frame", Riff(Fmt(1, 2, 22050, 16) + "data" + Le(8, 4) + S16({100, 300, 5})), 1,
       2, 22050, 16, {200}, true},
      {"a data size left unknown by a streaming writer runs to the end",
       Riff(Fmt(1, 1, 22050, 16) + "data" + Le(0xFFFFFFFF, 4) + S16({4, 5})), 1, 1, 22050, 16, {4, 5}},
      {"chunks after the data", Riff(Fmt(1, 1, 22050, 16) + Chunk("data", S16({3})) + Chunk("LIST", "INFO")), 1, 1,
       22050, 16, {3}},
      {"a RIFF size that does not match the file",
       "RIFF" + Le(99999, 4) + "WAVE" + Fmt(1, 1, 22050, 16) + Chunk("data", S16({1, 2})), 1, 1, 22050, 16, {1, 2}},
  };
  // SCOPED_TRACE puts the case's text into every failure. ASSERT_TRUE ends the test at the first
  // refused file, before the checks read a Sound that Decode did not fill.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sound sound;
    std::string error;
    ASSERT_TRUE(Decode(c.file, sound, error)) << error;
    EXPECT_EQ(sound.format, c.format);
    EXPECT_EQ(sound.channels, c.channels);
    EXPECT_EQ(sound.sampleRate, c.rate);
    EXPECT_EQ(sound.bits, c.bits);
    // The whole vectors are compared, so a resampled clip that is one sample too long or too short
    // fails.
    EXPECT_EQ(ToClip(sound), c.clip);
    EXPECT_EQ(sound.cut, c.cut);
  }
}

// Each broken file must be refused, and the error must begin with the given text. Only that prefix
// is compared, so a message may add details after it.
TEST(WavDecode, RefusesBrokenFilesSayingWhy) {
  // Holds a format chunk and a data chunk without the RIFF header, so the last case can put them
  // behind an oversized LIST chunk.
  const std::string good = Fmt(1, 1, 22050, 16) + Chunk("data", S16({1, 2}));
  // Cutting the file to 30 bytes leaves the 12-byte header, the fmt chunk's 8-byte header and 10
  // of its 16 body bytes. A single data byte is half of a 16-bit frame, which gives "no samples".
  const std::pair<std::string, const char*> cases[] = {
      {"", "not a WAV file (no RIFF/WAVE header)"},
      {std::string(5000, 'x'), "not a WAV file (no RIFF/WAVE header)"},
      {"RIFF" + Le(4, 4) + "AVI ", "not a WAV file (no RIFF/WAVE header)"},
      {Riff(""), "no format chunk"},
      {Riff(Fmt(1, 1, 22050, 16)), "no data chunk"},
      {Riff(Chunk("data", S16({1, 2})) + Fmt(1, 1, 22050, 16)), "no format chunk before the data"},
      {Riff(Fmt(1, 1, 22050, 16) + Chunk("data", "")), "no samples"},
      {Riff(Fmt(1, 1, 22050, 16) + Chunk("data", "\x01")), "no samples"},  // half a frame
      {Riff(Fmt(2, 1, 22050, 4) + Chunk("data", "abcd")), "unsupported sample format 2 of 4 bits"},
      {Riff(Fmt(1, 1, 22050, 12) + Chunk("data", "abcd")), "unsupported sample format 1 of 12 bits"},
      {Riff(Fmt(3, 1, 22050, 64) + Chunk("data", std::string(8, '\0'))), "unsupported sample format 3 of 64 bits"},
      {Riff(Fmt(1, 0, 22050, 16) + Chunk("data", S16({1}))), "0 channels at 22050 Hz"},
      {Riff(Fmt(1, 1, 0, 16) + Chunk("data", S16({1}))), "1 channels at 0 Hz"},
      {Riff(Chunk("fmt ", Le(1, 2) + Le(1, 2) + Le(22050, 4)) + Chunk("data", S16({1}))),
       "format chunk of 8 bytes, too short"},
      {Riff(Fmt(1, 1, 22050, 16)).substr(0, 30), "chunk 'fmt ' at byte 12 claims 16 bytes, the file has 10 after it"},
      {Riff("LIST" + Le(1000, 4) + "INFO" + good), "chunk 'LIST' at byte 12 claims 1000 bytes"},
  };
  for (const auto& [file, why] : cases) {
    SCOPED_TRACE(why);
    Sound sound;
    std::string error;
    EXPECT_FALSE(Decode(file, sound, error));
    // When the error is shorter than the expected text, substr returns all of it, and the
    // comparison then fails.
    EXPECT_EQ(error.substr(0, std::strlen(why)), why);
  }
}

// Uses a folder named after the process id. Neither it nor "words" is created before the write, so
// WriteFile has to make them.
TEST(WavFile, AWrittenClipReadsBackAsItWas) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tuvo-wav-test-" + std::to_string(::getpid()));
  const Pcm pcm = {0, 1, -1, 32767, -32768, 1234};
  std::string error;
  ASSERT_TRUE(WriteFile(dir / "words" / "APPLE.wav", pcm, error)) << error;
  Sound sound;
  ASSERT_TRUE(ReadFile(dir / "words" / "APPLE.wav", sound, error)) << error;
  EXPECT_EQ(sound.format, 1);
  EXPECT_EQ(sound.channels, 1);
  EXPECT_EQ(sound.sampleRate, kSampleRate);
  EXPECT_EQ(sound.bits, 16);
  // The extremes 32767 and -32768 must come back unchanged.
  EXPECT_EQ(ToPcm(sound.samples), pcm);
  // Nothing else is left in the folder: the file was written under another name and renamed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "words"), {}), 1);

  // The error names the full path that could not be opened.
  EXPECT_FALSE(ReadFile(dir / "missing.wav", sound, error));
  EXPECT_EQ(error, "cannot open " + (dir / "missing.wav").string());
  // A folder where the file should go: nothing written, and why.
  std::filesystem::create_directories(dir / "taken.wav");
  // A directory already sits at the target path, so the write must fail and the error must name
  // that path.
  EXPECT_FALSE(WriteFile(dir / "taken.wav", pcm, error));
  EXPECT_NE(error.find("taken.wav"), std::string::npos) << error;
  // Only "words" and "taken.wav" remain, so the failed write left no other file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);
  // Runs only when every ASSERT above passed, because a failed ASSERT returns from the test first.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tuvo::wav
