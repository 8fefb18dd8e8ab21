// A frame allocates nothing: every frame of play at every screen size and difficulty, the frames
// of a death, of a level's end and of an eaten ghost, each recorded as a replay kept in memory and
// written along to a file, and the platforms' painting of a frame, run with counting allocators
// that must count zero. The program's only operator new is the one
// below; SDL and ImGui are handed counting functions of their own.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <functional>
#include <new>

#include "fixtures.h"
#include "platform/sdl/sdl_platform.h"
#include "replay/replay.h"

namespace {

bool gCounting = false;
long gAllocations = 0;

void* CountedMalloc(std::size_t size) {
  if (gCounting) ++gAllocations;
  return std::malloc(size);
}
void* CountedCalloc(std::size_t count, std::size_t size) {
  if (gCounting) ++gAllocations;
  return std::calloc(count, size);
}
void* CountedRealloc(void* block, std::size_t size) {
  if (gCounting) ++gAllocations;
  return std::realloc(block, size);
}
void* CountedImGuiAlloc(std::size_t size, void*) { return CountedMalloc(size); }
void ImGuiFree(void* block, void*) { std::free(block); }

// The allocations `work` makes.
long AllocationsOf(const std::function<void()>& work) {
  gAllocations = 0;
  gCounting = true;
  work();
  gCounting = false;
  return gAllocations;
}

// The headless platform, recording nothing, so that only the game's own allocations count.
class QuietPlatform : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  void sndPlaySoundA(const std::string&, std::uint32_t) override { ++cues; }
  void Sleep(std::uint32_t milliseconds) override {
    ++sleeps;
    AdvanceMilliseconds(milliseconds);
  }
  void MsgBox(const std::string&, const std::string&) override { ++boxes; }
  int cues = 0;
  int sleeps = 0;
  int boxes = 0;
};

// The game on the quiet platform in a program folder with the level given, recorded as the
// desktop's --record records it, past start-up and its first title frame: the title's sound has
// played, as in every run.
struct QuietGame {
  explicit QuietGame(const std::vector<std::string>& level) {
    folder.WriteSpriteSheet();
    folder.WriteFile("leveldata/level1.gob", JoinLines(level));
    folder.WriteFile("leveldata/level2.gob", JoinLines(level));
    std::string error;
    if (!recorder.WriteAlongTo((folder.Path() / "game.replay").string(), error)) ADD_FAILURE() << error;
    form.Start_Up();
    form.Game_Frame();
  }
  static HeadlessPlatform::Options Options(const TempProgramFolder& folder) {
    HeadlessPlatform::Options options;
    options.programFolder = folder.Path().string();
    return options;
  }
  TempProgramFolder folder;
  QuietPlatform platform{Options(folder)};
  frmGobbler form{platform};
  replay::Recorder recorder{platform};
};

}  // namespace

void* operator new(std::size_t size) {
  if (void* block = CountedMalloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

TEST(Allocations, APlayFrameAllocatesNothingAtAnySizeOrDifficulty) {
  for (const DifficultyRules& rules : kDifficulties) {
    SCOPED_TRACE(MenuItemName(rules.item));
    QuietGame game(BoxedGhostsLevel());
    game.platform.PushMenu(rules.item);
    game.form.Game_Frame();
    ASSERT_EQ(game.form.bInPlay, True);

    // Left along the bottom row, then up the left side to the special food in the corner: dots,
    // the chomp and super mode on the way.
    const std::pair<int, int> turns[] = {{10, KeyCode::Up}, {30, KeyCode::Right}, {50, KeyCode::Down}};
    for (const ScreenSize& size : kScreenSizes) {
      game.platform.PushMenu(size.item);
      game.form.Game_Frame();  // resizing the game area allocates its picture, once
      for (int frame = 0; frame < 100; ++frame) {
        for (const auto& [when, key] : turns)
          if (frame == when) game.platform.PushKey(key);
        ASSERT_EQ(AllocationsOf([&] { game.form.Game_Frame(); }), 0)
            << "frame " << frame << " at " << MenuItemName(size.item);
        ASSERT_EQ(game.form.bInPlay, True) << "the game ended at frame " << frame << " at " << MenuItemName(size.item);
      }
    }
    EXPECT_GT(game.platform.cues, 50) << "the hero hardly ate";
  }
}

// The frame where play meets an event, and the title frames after it.
TEST(Allocations, TheFramesOfADeathALevelsEndAndAnEatenGhostAllocateNothing) {
  struct Case {
    const char* event;
    std::function<void(frmGobbler&)> prepare;
    std::function<bool(const QuietGame&)> happened;
  };
  const auto meetInTheCorridor = [](frmGobbler& form) {
    PlaceHero(form, 5, 3, 1);
    PlaceGhost(form, 0, 7, 3, 0);
  };
  const Case cases[] = {
      {"a death", meetInTheCorridor,
       [](const QuietGame& game) { return game.form.bInPlay == False && game.platform.sleeps == 3; }},
      {"a level's end", [](frmGobbler& form) { form.globals.gFoodsLeft = 0; },
       [](const QuietGame& game) { return game.form.bInPlay == False && game.platform.boxes == 1; }},
      // A frightened ghost glides a fifth of a cell a step: the hero steps onto its cell.
      {"an eaten ghost",
       [](frmGobbler& form) {
         form.Eat_SpecialFood();
         PlaceHero(form, 5, 3, 1);
         PlaceGhost(form, 0, 6, 3, 0);
       },
       [](const QuietGame& game) { return game.form.bInPlay == True && game.form.Ghosts[0].ghAlive == False; }},
  };
  for (const Case& c : cases) {
    QuietGame game(BoxedGhostsLevel(kCorridor));
    game.platform.PushKey(KeyCode::Enter);
    game.form.Game_Frame();
    ASSERT_EQ(game.form.bInPlay, True) << c.event;
    c.prepare(game.form);
    EXPECT_EQ(AllocationsOf([&] { game.form.Game_Frame(); }), 0) << "the frame of " << c.event;
    ASSERT_TRUE(c.happened(game)) << c.event << " did not happen";
    for (int frame = 1; frame <= 3; ++frame)
      EXPECT_EQ(AllocationsOf([&] { game.form.Game_Frame(); }), 0) << "frame " << frame << " after " << c.event;
  }
}

// The game area as a platform shows it: a picture that changed is copied, one that did not is
// only compared; neither allocates while the size stays.
TEST(Allocations, UpdatingTheShownGameAreaAllocatesNothing) {
  QuietGame game(BoxedGhostsLevel());
  ShownGameArea shown;
  ASSERT_TRUE(shown.Update(game.platform)) << "the first picture is new";
  bool changed = false;
  EXPECT_EQ(AllocationsOf([&] {
              game.form.picGame.Pixel(105, 95) ^= 0xFFFFFF;
              changed = shown.Update(game.platform);
            }),
            0);
  EXPECT_TRUE(changed);
  EXPECT_EQ(AllocationsOf([&] { changed = shown.Update(game.platform); }), 0);
  EXPECT_FALSE(changed);
}

// The SDL window painting the game area, under SDL's dummy drivers.
TEST(Allocations, PaintingTheSdlWindowAllocatesNothing) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  ASSERT_EQ(SDL_SetMemoryFunctions(CountedMalloc, CountedCalloc, CountedRealloc, std::free), 0) << SDL_GetError();
  ImGui::SetAllocatorFunctions(CountedImGuiAlloc, ImGuiFree);
  SdlPlatform platform;
  Surface picGame = PatternSurface(210, 190);
  platform.ShowGameArea(&picGame);
  platform.SetGameAreaSize(210, 190);
  for (int i = 0; i < 5; ++i) platform.Paint();  // the window's first pictures set up what paints need

  for (int frame = 0; frame < 3; ++frame) {
    const std::uint64_t presents = platform.Presents();
    picGame.Pixel(frame, 0) ^= 0xFFFFFF;
    EXPECT_EQ(AllocationsOf([&] { platform.Paint(); }), 0) << "a picture that changed, frame " << frame;
    EXPECT_EQ(platform.Presents(), presents + 1);
    EXPECT_EQ(AllocationsOf([&] { platform.Paint(); }), 0) << "the same picture again, frame " << frame;
    EXPECT_EQ(platform.Presents(), presents + 1);
  }
  platform.ShowGameArea(nullptr);
}

}  // namespace
