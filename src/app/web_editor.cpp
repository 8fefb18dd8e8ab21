// The page's maze editor, the game's side: the level text the page wrote is read through the
// game's own bounded reader, its walls joined, checked by the level designer's checker and drawn
// with the game's tiles as a new game shows them; the page gets the level back as JSON with the
// findings, and the picture.
#include "app/web_editor.h"

#include <emscripten.h>

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "actors/sprite_sheet.h"
#include "level/join_walls.h"
#include "level/level_check.h"
#include "level/level_file.h"
#include "platform/bitmap.h"
#include "platform/items.h"
#include "platform/surface.h"
#include "platform/web/web_platform.h"

namespace {

EM_JS(void, page_editor_checked, (const char* json, const std::uint32_t* pixels, int width, int height), {
  GobblerPage.editorChecked(
      UTF8ToString(json), pixels ? HEAPU32.subarray(pixels >> 2, (pixels >> 2) + width * height) : null, width, height);
});

const Surface* SpriteSheetPicture() {
  static std::optional<LoadedPicture> sheet;
  if (!sheet) sheet = LoadBmpFile(std::string(kWebProgramFolder) + "/gb.bmp");
  return sheet->error.empty() ? &sheet->surface : nullptr;
}

void DrawCell(Surface& picture, const CellXY& cell, const Surface& sheet, int sourceX, RasterOp op) {
  BitBlt(picture, SpriteSheet::CellX(cell.X), SpriteSheet::CellX(cell.Y), SpriteSheet::kCellSize,
         SpriteSheet::kCellSize, sheet, sourceX, 0, op);
}

// The maze as a new game first shows it: the tiles painted onto black, a dot on every path cell
// (a special food in place of its dot), the hero facing left and the ghosts in their colours.
Surface DrawLevel(const LevelData& level, const MazeGrid<Integer>& map, const Surface& sheet) {
  Surface picture(kMazeColumns * SpriteSheet::kCellSize, kMazeRows * SpriteSheet::kCellSize);
  for (Integer y = 0; y < kMazeRows; ++y)
    for (Integer x = 0; x < kMazeColumns; ++x) {
      DrawCell(picture, {x, y}, sheet, SpriteSheet::CellX(map[x][y]), RasterOp::SRCPAINT);
      if (map[x][y] == 0) DrawCell(picture, {x, y}, sheet, SpriteSheet::kDotX, RasterOp::SRCCOPY);
    }
  for (const PlacedCell& food : level.specialFoods)
    if (map[food.cell.X][food.cell.Y] == 0)
      DrawCell(picture, food.cell, sheet, SpriteSheet::kSpecialFoodX, RasterOp::SRCCOPY);
  DrawCell(picture, level.heroCell.cell, sheet, SpriteSheet::kHeroX[0], RasterOp::SRCCOPY);
  for (std::size_t i = 0; i < level.ghostCells.size(); ++i)
    DrawCell(picture, level.ghostCells[i].cell, sheet,
             SpriteSheet::kGhostX + SpriteSheet::kCellSize * level.ghostColors[i], RasterOp::SRCCOPY);
  return picture;
}

nlohmann::json CellJson(const CellXY& cell) { return nlohmann::json::array({cell.X, cell.Y}); }

nlohmann::json LevelJson(const LevelData& level, const MazeGrid<Integer>& map) {
  nlohmann::json ghosts = nlohmann::json::array();
  for (std::size_t i = 0; i < level.ghostCells.size(); ++i)
    ghosts.push_back({{"color", level.ghostColors[i]}, {"cell", CellJson(level.ghostCells[i].cell)}});
  nlohmann::json foods = nlohmann::json::array();
  for (const PlacedCell& food : level.specialFoods) foods.push_back(CellJson(food.cell));
  nlohmann::json rows = nlohmann::json::array();
  for (int y = 0; y < kMazeRows; ++y) {
    std::string row;
    for (int x = 0; x < kMazeColumns; ++x) row += static_cast<char>('0' + map[x][y]);
    rows.push_back(row);
  }
  return {{"levelId", level.levelId},
          {"ghosts", ghosts},
          {"hero", CellJson(level.heroCell.cell)},
          {"foods", foods},
          {"map", rows}};
}

nlohmann::json FindingsJson(const std::vector<Finding>& findings) {
  nlohmann::json list = nlohmann::json::array();
  for (const Finding& finding : findings)
    list.push_back({{"error", finding.kind == Finding::Kind::Error},
                    {"line", finding.place.line},
                    {"column", finding.place.column},
                    {"cell", finding.cell ? CellJson(*finding.cell) : nlohmann::json()},
                    {"text", finding.text}});
  return list;
}

bool ShippedLevelExists(const std::string& fileName) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(std::string(kWebProgramFolder) + "/leveldata/" + fileName, ignored);
}

}  // namespace

extern "C" {

// Reads the editor's file as the game reads a level; a file it cannot read comes back as
// {"problem": why}. Otherwise its walls are joined and {"level", "findings"} comes back with the
// picture of the joined level.
EMSCRIPTEN_KEEPALIVE void gobbler_editor_check() {
  std::string problem;
  std::optional<ItemReader> file = ItemReader::Open(kEditorLevelFile, kLevelFileMaxBytes, problem);
  if (!file) {
    page_editor_checked(nlohmann::json({{"problem", problem}}).dump().c_str(), nullptr, 0, 0);
    return;
  }
  std::variant<JoinedLevel, LevelError> joined = JoinWalls(file->Text());
  if (const LevelError* error = std::get_if<LevelError>(&joined)) {
    page_editor_checked(nlohmann::json({{"problem", Describe(*error)}}).dump().c_str(), nullptr, 0, 0);
    return;
  }
  const std::string& text = std::get<JoinedLevel>(joined).text;
  ItemReader reader(text);
  const LevelData level = std::get<LevelData>(ParseLevel(reader));
  MazeGrid<Integer> map{};
  ApplyMapRows(level, map);
  const nlohmann::json answer = {{"level", LevelJson(level, map)},
                                 {"findings", FindingsJson(CheckLevel(text, ShippedLevelExists))}};
  const Surface* sheet = SpriteSheetPicture();
  if (sheet == nullptr) {
    page_editor_checked(answer.dump().c_str(), nullptr, 0, 0);
    return;
  }
  const Surface picture = DrawLevel(level, map, *sheet);
  page_editor_checked(answer.dump().c_str(), picture.pixels.data(), picture.width, picture.height);
}

}  // extern "C"
