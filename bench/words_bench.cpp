// How soon a family's own list of 100 words is ready to play: read from its
// file, every word's clip made and handed to the player. With an empty cache
// folder that is a first use of the list; with a filled one, a later start.
//
//   tuvo_words_bench ENGINE CACHE_DIR
//
// Prints "seconds S words N voice_loaded 0|1": the time, and whether the
// speech engine was loaded into the process by the end. Exits 1 if a word
// could not be spoken.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "sound/clip_player.h"
#include "desktop/lists/own_words.h"
#include "desktop/lists/word_list_intake.h"
#include "toy/voice/clips.h"

namespace {

// A hundred words a child might spell, none of them among the built-in ones.
constexpr const char* kWords[] = {
    "ant",    "bear",    "beaver",  "bee",     "bison",   "camel",   "carrot",  "cheetah", "cherry",  "cobra",
    "coyote", "crab",    "crow",    "daisy",   "deer",    "dingo",   "dolphin", "donkey",  "duck",    "falcon",
    "ferret", "fig",     "finch",   "flamingo", "fox",    "frog",    "gecko",   "giraffe", "goat",    "goose",
    "gorilla", "grape",  "hamster", "hare",    "hawk",    "hedgehog", "heron",  "hippo",   "hornet",  "iguana",
    "jackal", "jaguar",  "kayak",   "kettle",  "kiwi",    "koala",   "ladder",  "lemon",   "lemur",   "leopard",
    "lily",   "lizard",  "llama",   "lobster", "magpie",  "mango",   "meadow",  "melon",   "mole",    "monkey",
    "moose",  "moth",    "mouse",   "newt",    "ostrich", "otter",   "owl",     "panda",   "parrot",  "peach",
    "pelican", "penguin", "pepper", "pigeon",  "pillow",  "pirate",  "plum",    "pony",    "puffin",  "quartz",
    "rabbit", "raccoon", "raven",   "robin",   "salmon",  "seal",    "shark",   "sheep",   "snail",   "spider",
    "squid",  "swan",    "tiger",   "toad",    "turkey",  "turtle",  "walrus",  "whale",   "yacht",   "zebra",
};

// True if the speech engine is mapped into this process.
bool VoiceLoaded() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libflite");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fputs("usage: tuvo_words_bench ENGINE CACHE_DIR\n", stderr);
    return 2;
  }
  QTemporaryDir dir;
  const QString listFile = dir.filePath(QStringLiteral("list.txt"));
  {
    QFile file(listFile);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    for (const char* word : kWords) file.write(QByteArray(word) + '\n');
  }

  tuvo::sound::ClipPlayer player({});
  QElapsedTimer timer;
  timer.start();
  tuvo::desktop::OwnWords words(player, {argv[1], argv[2]});
  const tuvo::desktop::LoadedWordList list = tuvo::desktop::LoadWordListFile(listFile);
  if (!list.words) return 1;
  int done = 0;
  QEventLoop loop;
  QObject::connect(&words, &tuvo::desktop::OwnWords::clipDone, &loop, [&](const QString& clip) {
    if (words.ready(clip) && ++done == words.ownClipCount()) loop.quit();  // ready() hands the clip over
  });
  words.use(*list.words);
  loop.exec();
  const double seconds = timer.nsecsElapsed() / 1e9;

  for (const char* word : kWords) {
    const std::string clip = tuvo::WordClip(QString::fromLatin1(word).toUpper().toStdString());
    if (!player.hasClip(QString::fromStdString(clip))) {
      std::fprintf(stderr, "tuvo_words_bench: no clip for %s\n", word);
      return 1;
    }
  }
  std::printf("seconds %.3f words %zu voice_loaded %d\n", seconds, std::size(kWords), VoiceLoaded() ? 1 : 0);
  return 0;
}
