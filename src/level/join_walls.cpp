#include "level/join_walls.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "level/wall_pieces.h"
#include "platform/items.h"

namespace {

// Every code but the path and the gate is a wall.
bool IsWall(int code) { return !OpenToGhosts(code); }

// Where each line of text starts, in bytes; line 1 is at index 0. Lines end at LF, as the item
// reader counts them.
std::vector<std::size_t> LineStarts(const std::string& text) {
  std::vector<std::size_t> starts = {0};
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') starts.push_back(i + 1);
  return starts;
}

}  // namespace

int JoinWalls(MazeGrid<Integer>& map) {
  // Joining keeps every cell a wall or not, so the cells already rewritten still count as walls.
  const auto wallAt = [&map](int x, int y) { return !InsideMaze(x, y) || IsWall(map[x][y]); };
  int changed = 0;
  for (int y = 0; y < kMazeRows; ++y)
    for (int x = 0; x < kMazeColumns; ++x) {
      if (!IsWall(map[x][y])) continue;
      using namespace WallPieces;
      const int neighbours = (wallAt(x, y - 1) ? kUp : 0) | (wallAt(x + 1, y) ? kRight : 0) |
                             (wallAt(x, y + 1) ? kDown : 0) | (wallAt(x - 1, y) ? kLeft : 0);
      const auto piece = static_cast<Integer>(CodeOf(neighbours));
      if (map[x][y] == piece) continue;
      map[x][y] = piece;
      ++changed;
    }
  return changed;
}

std::variant<JoinedLevel, LevelError> JoinWalls(const std::string& text) {
  ItemReader items(text);
  const LevelResult result = ParseLevel(items);
  if (const LevelError* error = std::get_if<LevelError>(&result)) return *error;
  const LevelData& level = std::get<LevelData>(result);

  MazeGrid<Integer> map{};  // cells the rows do not reach are paths, as after a fresh start
  ApplyMapRows(level, map);
  JoinWalls(map);

  const std::vector<std::size_t> lines = LineStarts(text);
  JoinedLevel joined{text, 0};
  for (std::size_t y = 0; y < level.mapRows.size(); ++y) {
    const MapRow& row = level.mapRows[y];
    if (row.codes.empty()) continue;
    // The row's first code in the file: at its place, or just after the quote of a quoted row.
    std::size_t at =
        lines[static_cast<std::size_t>(row.place.line - 1)] + static_cast<std::size_t>(row.place.column - 1);
    if (text[at] == '"') ++at;
    if (text.compare(at, row.codes.size(), row.codes) != 0)
      return LevelError{row.place, "map row " + std::to_string(y) + " is not where it was read from"};
    for (std::size_t x = 0; x < row.codes.size(); ++x) {
      const char code = static_cast<char>('0' + map[x][y]);
      if (joined.text[at + x] == code) continue;
      joined.text[at + x] = code;
      ++joined.changedCells;
    }
  }
  return joined;
}

bool JoinWallsInFile(const std::string& path, int& changedCells, std::string& problem) {
  changedCells = 0;
  std::error_code status;
  if (!std::filesystem::is_regular_file(path, status)) {
    problem = std::filesystem::exists(path, status) ? "not a file" : "no such file";
    return false;
  }
  std::string text;
  {
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
      problem = "cannot read the file";
      return false;
    }
  }
  const auto result = JoinWalls(text);
  if (const LevelError* error = std::get_if<LevelError>(&result)) {
    problem = Describe(*error);
    return false;
  }
  const JoinedLevel& joined = std::get<JoinedLevel>(result);
  changedCells = joined.changedCells;
  if (joined.changedCells == 0) return true;

  // Through a temporary file beside it, so an interrupted run never leaves half a level.
  const std::filesystem::path temporary = path + ".joining";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(joined.text.data(), static_cast<std::streamsize>(joined.text.size()));
    if (!out.flush()) {
      out.close();
      std::filesystem::remove(temporary, status);
      problem = "cannot write " + temporary.string();
      return false;
    }
  }
  std::filesystem::permissions(temporary, std::filesystem::status(path, status).permissions(), status);
  std::filesystem::rename(temporary, path, status);
  if (status) {
    problem = "cannot replace the file: " + status.message();
    std::filesystem::remove(temporary, status);
    return false;
  }
  return true;
}
