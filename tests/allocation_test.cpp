// A play frame allocates nothing: every frame of play at every screen size runs with a counting
// allocator that must count zero. The program's only allocator is the one below.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "fixtures.h"

namespace {

bool gCounting = false;
long gAllocations = 0;

// The headless platform, recording nothing, so that only the game's own allocations count.
class QuietPlatform : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  void sndPlaySoundA(const std::string&, std::uint32_t) override { ++cues; }
  int cues = 0;
};

}  // namespace

void* operator new(std::size_t size) {
  if (gCounting) ++gAllocations;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

TEST(Allocations, APlayFrameAllocatesNothingAtAnySize) {
  TempProgramFolder folder;
  folder.WriteSpriteSheet();
  folder.WriteFile("leveldata/level1.gob", JoinLines(BoxedGhostsLevel()));
  HeadlessPlatform::Options options;
  options.programFolder = folder.Path().string();
  QuietPlatform platform(options);
  frmGobbler form(platform);
  form.Start_Up();
  platform.PushKey(KeyCode::Enter);
  form.Game_Frame();
  ASSERT_EQ(form.bInPlay, True);

  // Left along the bottom row, then up the left side to the special food in the corner: dots,
  // the chomp and super mode on the way.
  const std::pair<int, int> turns[] = {{10, KeyCode::Up}, {30, KeyCode::Right}, {50, KeyCode::Down}};
  for (const ScreenSize& size : kScreenSizes) {
    platform.PushMenu(size.item);
    form.Game_Frame();  // resizing the game area allocates its picture, once
    for (int frame = 0; frame < 100; ++frame) {
      for (const auto& [when, key] : turns)
        if (frame == when) platform.PushKey(key);
      gAllocations = 0;
      gCounting = true;
      form.Game_Frame();
      gCounting = false;
      ASSERT_EQ(gAllocations, 0) << "frame " << frame << " at " << MenuItemName(size.item);
      ASSERT_EQ(form.bInPlay, True) << "the game ended at frame " << frame << " at " << MenuItemName(size.item);
    }
  }
  EXPECT_GT(platform.cues, 50) << "the hero hardly ate";
}

}  // namespace
