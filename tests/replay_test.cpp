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

constexpr int kFrames = 160;
constexpr std::uint64_t kSeed = 7;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The trace of the replay game, run in a program folder of its own with the game's sprite sheet.
std::string RunReplay(const TempProgramFolder& folder) {
  sim::Options options;
  options.dataDir = folder.Path().string();
  options.seed = kSeed;
  options.frames = kFrames;
  std::ifstream script(std::filesystem::path(GOBBLER_REPLAY_DIR) / "game1.input");
  std::ostringstream trace;
  EXPECT_EQ(sim::RunGame(options, sim::ParseInput(script, "game1.input"), &trace), 0);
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

  const std::string first = RunReplay(folder);
  const std::string second = RunReplay(folder);
  EXPECT_EQ(FirstDifference(first, second), "") << "two runs of one seed and script";

  const std::filesystem::path expectedFile = std::filesystem::path(GOBBLER_REPLAY_DIR) / "game1.trace";
  if (std::getenv("GOBBLER_UPDATE_REPLAYS") != nullptr) std::ofstream(expectedFile, std::ios::binary) << first;
  std::ifstream in(expectedFile, std::ios::binary);
  ASSERT_TRUE(in) << "no expected trace " << expectedFile << "; write it with GOBBLER_UPDATE_REPLAYS=1";
  const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(FirstDifference(expected, first), "");
}

}  // namespace
