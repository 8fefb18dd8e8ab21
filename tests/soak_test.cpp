// Random play on every level we ship: gobbler-sim runs the game on seeded random keys and menu
// commands, with spells of a hero steered to the food so that levels get cleared, and after
// every frame the rules that must always hold are checked. A short run is
// part of the ordinary tests; GOBBLER_SOAK_FRAMES sets the frames per level for the long one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "autopilot.h"
#include "fixtures.h"
#include "sim.h"

namespace {

namespace fs = std::filesystem;

// Play alternates every kPhaseFrames frames between a hero steered to the nearest food, long
// enough to clear the level it starts on and so reach the level's end, and random arrow keys, in
// which the hero is caught now and then. Every phase starts a game at the next difficulty in turn:
// steered on Easy, at random on Normal, steered on Hard, at random on Easy, and so on. The first
// phase is steered, so that it plays the level under test, not whichever level of the rotation
// random deaths have led to.
constexpr int kPhaseFrames = 500;
constexpr int Phase(int frame) { return frame / kPhaseFrames; }
constexpr bool Steered(int frame) { return Phase(frame) % 2 == 0; }
constexpr std::size_t DifficultyOfPhase(int frame) {
  return static_cast<std::size_t>(Phase(frame)) % kDifficulties.size();
}
// Six phases play each difficulty both steered and at random.
constexpr int kEveryWayFrames = 2 * static_cast<int>(kDifficulties.size()) * kPhaseFrames;

// Frames per level of the short run, a few seconds for all the levels: each difficulty steered
// and at random; under the sanitizers, which make a frame some thirty times dearer, a steered
// phase and a random one.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kShortRunFrames = 2 * kPhaseFrames;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kShortRunFrames = 2 * kPhaseFrames;
#else
constexpr int kShortRunFrames = kEveryWayFrames;
#endif
#else
constexpr int kShortRunFrames = kEveryWayFrames;
#endif
constexpr int kLongestSuperTimer = 51;

int FramesPerLevel() {
  const char* text = std::getenv("GOBBLER_SOAK_FRAMES");
  if (text == nullptr || *text == '\0') return kShortRunFrames;
  return std::max(1, std::atoi(text));
}

// One chance in `per` per frame for each kind of input; pause is undone again soon, so that
// most frames play.
struct Chance {
  int per;
  std::vector<Message> messages;  // one of them, at random
};

std::vector<Message> Keys(std::initializer_list<int> codes) {
  std::vector<Message> keys;
  for (const int code : codes) keys.push_back(Message::Key(code));
  return keys;
}
std::vector<Message> Menus(std::initializer_list<MenuItem> items) {
  std::vector<Message> menus;
  for (const MenuItem item : items) menus.push_back(Message::Menu(item));
  return menus;
}
std::vector<Message> ScreenSizeMenus() {
  std::vector<Message> menus;
  for (const ScreenSize& size : kScreenSizes) menus.push_back(Message::Menu(size.item));
  return menus;
}

// Everything the player can do but end the program; arrow keys only in the random phases.
std::vector<replay::ScriptEvent> RandomScript(std::uint64_t seed, int frames) {
  const Chance arrows = {3, Keys({KeyCode::Left, KeyCode::Right, KeyCode::Up, KeyCode::Down})};
  const Chance chances[] = {
      {40, Keys({KeyCode::Enter})},
      {200, Keys({0, 27, 32, 65, 90, 112, 255})},
      {400, ScreenSizeMenus()},
      {400, Menus({MenuItem::mnuSoundOn, MenuItem::mnuSoundOff})},
  };
  constexpr int kNewGamePer = 300;
  constexpr int kPausePer = 500;  // pauses
  constexpr int kResumePer = 10;  // resumes, once paused
  std::mt19937_64 random(seed);
  const auto oneIn = [&random](int per) { return std::uniform_int_distribution<int>(0, per - 1)(random) == 0; };
  std::vector<replay::ScriptEvent> script;
  const auto draw = [&](const Chance& chance, int frame) {
    if (!oneIn(chance.per)) return;
    const auto pick = std::uniform_int_distribution<std::size_t>(0, chance.messages.size() - 1)(random);
    script.push_back({frame, chance.messages[pick], 0});
  };
  bool paused = false;
  for (int frame = 0; frame < frames; ++frame) {
    // Every phase starts a game, and now and then a random phase starts one again (a steered
    // phase plays on, long enough to clear a level).
    const MenuItem newGame = kDifficulties[DifficultyOfPhase(frame)].item;
    if (frame % kPhaseFrames == 0 || (!Steered(frame) && oneIn(kNewGamePer)))
      script.push_back({frame, Message::Menu(newGame), 0});
    if (!Steered(frame)) draw(arrows, frame);
    for (const Chance& chance : chances) draw(chance, frame);
    if (oneIn(paused ? kResumePer : kPausePer)) {
      script.push_back({frame, Message::Menu(MenuItem::mnuPause), 0});
      paused = !paused;
    }
  }
  return script;
}

bool IsFlag(Integer value) { return value == True || value == False; }

// The first rule the form breaks, or "" when it keeps them all.
std::string BrokenRule(const frmGobbler& form) {
  const modGlobals& g = form.globals;
  const auto say = [](const std::string& what, long value) { return what + " is " + std::to_string(value); };
  for (const auto& [name, value] :
       {std::pair{"bInPlay", form.bInPlay}, std::pair{"bPaused", form.bPaused}, std::pair{"bSoundOn", form.bSoundOn},
        std::pair{"gbSuperMode", g.gbSuperMode}, std::pair{"gGameRunning", g.gGameRunning}})
    if (!IsFlag(value)) return say(std::string(name) + ", a flag,", value);
  if (form.SuperTimer < 0 || form.SuperTimer > kLongestSuperTimer) return say("SuperTimer", form.SuperTimer);
  if ((form.SuperTimer == 0) != (g.gbSuperMode == False))
    return "SuperTimer is " + std::to_string(form.SuperTimer) + " while gbSuperMode is " +
           std::to_string(g.gbSuperMode);

  int foods = 0;
  for (int x = 0; x < kMazeColumns; ++x)
    for (int y = 0; y < kMazeRows; ++y) {
      if (!IsFlag(form.Foods[x][y]))
        return say("Foods(" + std::to_string(x) + ", " + std::to_string(y) + ")", form.Foods[x][y]);
      if (g.gMap[x][y] == 0 && form.Foods[x][y] == True) ++foods;
    }
  if (foods != g.gFoodsLeft)
    return "gFoodsLeft is " + std::to_string(g.gFoodsLeft) + " but " + std::to_string(foods) +
           " path cells hold a food";

  if (form.Gobbler) {
    const CGobbler& hero = *form.Gobbler;
    if (!InsideMaze(hero.pSrcX, hero.pSrcY))
      return "the hero is on (" + std::to_string(hero.pSrcX) + ", " + std::to_string(hero.pSrcY) +
             "), outside the grid";
    if (hero.pScreenX != 10 * hero.pSrcX || hero.pScreenY != 10 * hero.pSrcY)
      return "the hero's picture is at (" + std::to_string(hero.pScreenX) + ", " + std::to_string(hero.pScreenY) +
             ") on cell (" + std::to_string(hero.pSrcX) + ", " + std::to_string(hero.pSrcY) + ")";
    if (!IsFlag(hero.pbSuperGobbler)) return say("pbSuperGobbler, a flag,", hero.pbSuperGobbler);
  }
  for (std::size_t i = 0; i < form.Ghosts.size(); ++i) {
    const CGhosts& ghost = form.Ghosts[i];
    const std::string who = "ghost " + std::to_string(i);
    if (!InsideMaze(ghost.ghSrcX, ghost.ghSrcY))
      return who + " is on (" + std::to_string(ghost.ghSrcX) + ", " + std::to_string(ghost.ghSrcY) +
             "), outside the grid";
    if (ghost.ghScreenX < 0 || ghost.ghScreenX > 10 * (kMazeColumns - 1) || ghost.ghScreenY < 0 ||
        ghost.ghScreenY > 10 * (kMazeRows - 1))
      return who + "'s picture is at (" + std::to_string(ghost.ghScreenX) + ", " + std::to_string(ghost.ghScreenY) +
             "), outside the maze";
    if (!IsFlag(ghost.ghAlive)) return say(who + "'s ghAlive, a flag,", ghost.ghAlive);
    if (!IsFlag(ghost.gReleaseFlag)) return say(who + "'s gReleaseFlag, a flag,", ghost.gReleaseFlag);
  }
  return "";
}

// Whether the game that has just ended ended by the level's end, which shows its box first, and
// not by the death scene.
bool ClearedTheLevel(const HeadlessPlatform& platform) {
  return std::any_of(platform.events.begin(), platform.events.end(),
                     [](const auto& event) { return event.kind == HeadlessPlatform::Event::Kind::MessageBox; });
}

// What a run went through, to show that random play reaches the parts that matter.
struct Tally {
  int playFrames = 0;
  std::array<int, kDifficulties.size()> playFramesAt{};  // by difficulty
  int superFrames = 0;
  int deaths = 0;
  int levelsCleared = 0;
};

struct RuleBroken {
  std::string what;
};

class SoakTest : public ::testing::TestWithParam<std::string> {};

TEST_P(SoakTest, RandomPlayKeepsEveryRule) {
  const fs::path level = fs::path(GOBBLER_LEVEL_DIR) / GetParam();
  // The shipped program folder, with this level as the first one.
  TempProgramFolder folder;
  fs::copy_file(fs::path(GOBBLER_PROGRAM_DIR) / "gb.bmp", folder.Path() / "gb.bmp");
  fs::create_directories(folder.Path() / "leveldata");
  for (const auto& entry : fs::directory_iterator(GOBBLER_LEVEL_DIR))
    fs::copy_file(entry.path(), folder.Path() / "leveldata" / entry.path().filename());
  fs::copy_file(level, folder.Path() / "leveldata" / "level1.gob", fs::copy_options::overwrite_existing);

  const int frames = FramesPerLevel();
  // A seed of the level's name, the same with every compiler: a failure repeats.
  std::uint64_t seed = 0;
  for (const char c : GetParam()) seed = seed * 31 + static_cast<unsigned char>(c);
  seed %= 100000;
  sim::Options options;
  options.dataDir = folder.Path().string();
  options.seed = seed;
  options.frames = frames;

  Tally tally;
  bool wasInPlay = false;
  const replay::FrameObserver check = [&](int frame, const frmGobbler& form, HeadlessPlatform& platform) {
    const auto fail = [&](const std::string& what) {
      throw RuleBroken{GetParam() + ", seed " + std::to_string(seed) + ", frame " + std::to_string(frame) + ": " +
                       what};
    };
    if (const std::string broken = BrokenRule(form); !broken.empty()) fail(broken);
    for (const HeadlessPlatform::Event& event : platform.events) {
      if (event.kind == HeadlessPlatform::Event::Kind::MessageBox && event.text != "Level Complete")
        fail("the message \"" + event.text + "\"");
    }
    if (wasInPlay && form.bInPlay == False) ++(ClearedTheLevel(platform) ? tally.levelsCleared : tally.deaths);
    wasInPlay = form.bInPlay == True;
    if (form.bInPlay == True && Steered(frame + 1))
      if (const std::optional<int> key = sim::AutopilotKey(form, true)) platform.PushKey(*key);
    if (form.bInPlay == True) {
      ++tally.playFrames;
      ++tally.playFramesAt[static_cast<std::size_t>(form.Difficulty)];
    }
    if (form.globals.gbSuperMode == True) ++tally.superFrames;
  };

  int exitCode = -1;
  try {
    exitCode = sim::RunGame(options, RandomScript(seed, frames), nullptr, check);
  } catch (const RuleBroken& broken) {
    FAIL() << broken.what;
  }
  EXPECT_EQ(exitCode, 0) << "the game ended itself";
  std::cout << GetParam() << ": " << frames << " frames, " << tally.playFrames << " in play (Easy "
            << tally.playFramesAt[0] << ", Normal " << tally.playFramesAt[1] << ", Hard " << tally.playFramesAt[2]
            << "), " << tally.superFrames
            << " in super mode, " << tally.deaths << " deaths, " << tally.levelsCleared << " levels cleared\n";
  EXPECT_GT(tally.playFrames, frames / 2) << "random play hardly played";
  if (frames >= kEveryWayFrames) {
    for (const DifficultyRules& rules : kDifficulties)
      EXPECT_GT(tally.playFramesAt[static_cast<std::size_t>(rules.level)], kPhaseFrames / 2)
          << MenuItemName(rules.item) << " was hardly played";
  }
  EXPECT_GT(tally.deaths, 0) << "random play never died";
  EXPECT_GT(tally.levelsCleared, 0) << "play never cleared a level";
}

// Every game of this test opens the level under test: its file stands under every level's name.
class ClearTest : public ::testing::TestWithParam<std::string> {};

struct LevelCleared {
  int frame;
};

// The steered hero clears each shipped level on Easy: no level holds a dot that can be seen but
// not eaten in play, or a corner where the ghosts always corner the hero. A caught hero starts
// again at once; the level must fall within a few games.
TEST_P(ClearTest, TheSteeredHeroClearsTheLevel) {
  constexpr int kMostFrames = 4000;
  TempProgramFolder folder;
  fs::copy_file(fs::path(GOBBLER_PROGRAM_DIR) / "gb.bmp", folder.Path() / "gb.bmp");
  fs::create_directories(folder.Path() / "leveldata");
  for (const auto& entry : fs::directory_iterator(GOBBLER_LEVEL_DIR))
    fs::copy_file(fs::path(GOBBLER_LEVEL_DIR) / GetParam(), folder.Path() / "leveldata" / entry.path().filename());
  sim::Options options;
  options.dataDir = folder.Path().string();
  options.frames = kMostFrames;
  int caught = 0;
  bool wasInPlay = false;
  const replay::FrameObserver player = [&](int frame, const frmGobbler& form, HeadlessPlatform& platform) {
    if (wasInPlay && form.bInPlay == False) {
      if (ClearedTheLevel(platform)) throw LevelCleared{frame};
      ++caught;
    }
    wasInPlay = form.bInPlay == True;
    if (form.bInPlay == False)
      platform.PushKey(KeyCode::Enter);
    else if (const std::optional<int> key = sim::AutopilotKey(form, true))
      platform.PushKey(*key);
  };
  try {
    sim::RunGame(options, {{0, Message::Menu(MenuItem::mnuEasy), 0}}, nullptr, player);
  } catch (const LevelCleared& cleared) {
    std::cout << GetParam() << ": cleared in frame " << cleared.frame << ", caught " << caught << " times before\n";
    return;
  }
  FAIL() << GetParam() << " was not cleared in " << kMostFrames << " frames; the hero was caught " << caught
         << " times";
}

std::vector<std::string> ShippedLevels() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(GOBBLER_LEVEL_DIR))
    if (entry.path().extension() == ".gob") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string LevelName(const ::testing::TestParamInfo<std::string>& info) {
  return info.param.substr(0, info.param.find('.'));
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, SoakTest, ::testing::ValuesIn(ShippedLevels()), LevelName);
INSTANTIATE_TEST_SUITE_P(ShippedLevels, ClearTest, ::testing::ValuesIn(ShippedLevels()), LevelName);

}  // namespace
