#include "actors/CGobbler.h"

#include <algorithm>
#include <charconv>

#include "actors/sprite_sheet.h"

namespace {

// The score line across the top of the maze, pixels from the left.
constexpr int kScoreCaptionX = 0;
constexpr int kScoreX = 35;
constexpr int kLivesCaptionX = 70;
constexpr int kLivesX = 100;

// Writes at most `count` characters of a number in decimal, with no blank or leading zero.
void DrawNumber(Surface& picBG, int x, Integer value, int count) {
  char digits[8];
  const auto [end, status] = std::to_chars(digits, digits + sizeof digits, value);
  TextOutA(picBG, x, 0, digits, std::min(count, static_cast<int>(end - digits)));
}

}  // namespace

void CGobbler::Draw_Gobbler(Surface& picBG, const Surface& Bmps) const {
  BitBlt(picBG, pScreenX, pScreenY, SpriteSheet::kCellSize, SpriteSheet::kCellSize, Bmps, pBltX, 0, RasterOp::SRCCOPY);
  Draw_Score(picBG);
  Draw_Lives(picBG);
}

void CGobbler::Draw_Score(Surface& picBG) const {
  TextOutA(picBG, kScoreCaptionX, 0, "Score", 5);
  DrawNumber(picBG, kScoreX, pScore, 5);  // every digit of a score up to 32767
}

void CGobbler::Draw_Lives(Surface& picBG) const {
  TextOutA(picBG, kLivesCaptionX, 0, "Lives", 5);
  DrawNumber(picBG, kLivesX, pLives, 1);
}
