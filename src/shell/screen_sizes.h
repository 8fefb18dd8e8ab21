// The back buffer and the sizes the Screen Size menu shows it at. Tests, benchmarks and the
// end-to-end scripts (through menu_probe) take the sizes from here.
#pragma once

#include <array>

#include "platform/menu.h"
#include "platform/platform.h"
#include "platform/types.h"

// The back buffer is the whole maze: the game area at 1:1.
inline constexpr int kBackBufferWidth = kGameAreaWidth;
inline constexpr int kBackBufferHeight = kGameAreaHeight;

struct ScreenSize {
  MenuItem item;
  Long width;  // of the game area, pixels
  Long height;
};

// In the order of the Screen Size menu.
inline constexpr std::array<ScreenSize, 4> kScreenSizes = {{
    {MenuItem::mnuTimesHalf, kBackBufferWidth / 2, kBackBufferHeight / 2},
    {MenuItem::mnuTimesOne, kBackBufferWidth, kBackBufferHeight},
    {MenuItem::mnuTimesTwo, 2 * kBackBufferWidth, 2 * kBackBufferHeight},
    {MenuItem::mnuThreeTimesOne, 3 * kBackBufferWidth, 3 * kBackBufferHeight},
}};

// The size the game starts at.
inline constexpr ScreenSize kStartScreenSize = kScreenSizes[1];
