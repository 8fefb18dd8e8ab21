// Replays: a seeded game scripted with keys gives the same trace every run, and the trace kept
// in tests/replays says what that game must be. After a deliberate change of the rules, set
// GOBBLER_UPDATE_REPLAYS=1 to write the new expected trace, and read its diff before committing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "sim.h"

namespace {

// A kept game: its input script and expected trace in tests/replays, NAME.input and NAME.trace.
struct KeptGame {
  const char* name;
  std::uint64_t seed;
  int frames;
};
const KeptGame kKeptGames[] = {
    {"game1", 7, 160},  // Easy: a special food, a ghost eaten, caught in the end
    {"hard1", 11, 160}, // Hard: the pack hunting, a special food, short super mode
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The trace of a kept game, run in a program folder of its own with the game's sprite sheet.
std::string RunReplay(const TempProgramFolder& folder, const KeptGame& game) {
  sim::Options options;
  options.dataDir = folder.Path().string();
  options.seed = game.seed;
  options.frames = game.frames;
  const std::string input = std::string(game.name) + ".input";
  std::ifstream script(std::filesystem::path(GOBBLER_REPLAY_DIR) / input);
  std::ostringstream trace;
  EXPECT_EQ(sim::RunGame(options, replay::ParseScript(script, input).events, &trace), 0);
  return trace.str();
}

// "" when equal, else the first frame whose line differs, with both lines.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  const std::vector<std::string> want = Lines(expected);
  const std::vector<std::string> got = Lines(actual);
  for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string a = i < want.size() ? want[i] : "(no line)";
    const std::string b = i < got.size() ? got[i] : "(no line)";
    if (a != b) return "first difference at frame " + std::to_string(i) + "\nexpected: " + a + "\nactual:   " + b;
  }
  return "";
}

TEST(Replay, AScriptedGameRepeatsItsTraceExactly) {
  TempProgramFolder folder;
  std::filesystem::copy_file(std::filesystem::path(GOBBLER_PROGRAM_DIR) / "gb.bmp", folder.Path() / "gb.bmp");
  std::filesystem::create_directories(folder.Path() / "leveldata");
  std::filesystem::copy_file(std::filesystem::path(GOBBLER_REPLAY_DIR) / "level1.gob",
                             folder.Path() / "leveldata" / "level1.gob");

  for (const KeptGame& game : kKeptGames) {
    SCOPED_TRACE(game.name);
    const std::string first = RunReplay(folder, game);
    const std::string second = RunReplay(folder, game);
    EXPECT_EQ(FirstDifference(first, second), "") << "two runs of one seed and script";

    const std::filesystem::path expectedFile =
        std::filesystem::path(GOBBLER_REPLAY_DIR) / (std::string(game.name) + ".trace");
    if (std::getenv("GOBBLER_UPDATE_REPLAYS") != nullptr) std::ofstream(expectedFile, std::ios::binary) << first;
    std::ifstream in(expectedFile, std::ios::binary);
    ASSERT_TRUE(in) << "no expected trace " << expectedFile << "; write it with GOBBLER_UPDATE_REPLAYS=1";
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(FirstDifference(expected, first), "");
  }
}

}  // namespace
