/*
 * Parses a level's text and, when it parses, runs a fixed series of checks over its map, start
 * cells, pen and next level, collecting each finding as an error or a warning with its place in
 * the file and, where there is one, its cell. LevelChecker lays the map rows over an all-zero grid
 * first, so every check sees the cells the rows do not reach as a fresh start leaves them. Every
 * check appends to one findings vector through Report, so the findings come back in the order Run
 * calls the checks. A level that does not parse yields its single format error and no checks.
 * CheckLevelFile also reports a next level missing from the file's folder; CheckLevel does so only
 * when given a lookup.
 */
#include "level/level_check.h"

#include <algorithm>
#include <array>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The pen: an eaten ghost restarts on the first cell and leaves from the second to the third.
constexpr CellXY kPenStart = {7, 7};
constexpr CellXY kPenExit = {13, 7};
constexpr CellXY kReleaseCell = {13, 5};

// A ghost that starts within this many of the hero's steps could catch the hero in the game's
// first second, before the player has had a moment to steer.
constexpr int kGhostNearHeroSteps = 5;

// Marks a cell the step search never reached; real counts start at 0, so -1 cannot be mistaken for
// one.
constexpr int kUnreached = -1;

// Holds the caller's vector by reference, so the vector must outlive every check that reports into
// it.
struct Report {
  std::vector<Finding>& findings;

  void Error(FilePlace place, std::optional<CellXY> cell, const std::string& text) {
    findings.push_back({Finding::Kind::Error, place, cell, text});
  }
  void Warning(FilePlace place, std::optional<CellXY> cell, const std::string& text) {
    findings.push_back({Finding::Kind::Warning, place, cell, text});
  }
};

std::string CellName(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }
std::string CellName(CellXY cell) { return CellName(cell.X, cell.Y); }
CellXY Cell(int x, int y) { return {static_cast<Integer>(x), static_cast<Integer>(y)}; }

class LevelChecker {
 public:
  // Keeps references to the level, the lookup and the report, so all three must outlive the
  // checker; Check builds it as a temporary within one expression.
  LevelChecker(const LevelData& level, const LevelFileExists& levelFileExists, Report& report)
      : level_(level), levelFileExists_(levelFileExists), report_(report) {
    ApplyMapRows(level_, map_);  // cells the rows do not reach count as 0, as after a fresh start
  }

  // The reach and near-hero checks skip a hero who is not on a path, which CheckStartCells has
  // already reported, so the order keeps that case to one error.
  void Run() {
    CheckMapSize();
    CheckBorder();
    CheckTiles();
    CheckStartCells();
    CheckReach();
    CheckGhostsNearHero();
    CheckPen();
    CheckNextLevel();
  }

 private:
  // A cell is written only when its row exists and that row's codes reach column x; an empty row
  // writes no cell.
  bool Written(int x, int y) const {
    return y < static_cast<int>(level_.mapRows.size()) && x < static_cast<int>(level_.mapRows[y].codes.size());
  }
  // Where cell (x, y) is written in the file, or the map's last row when the map does not reach it.
  FilePlace PlaceOf(int x, int y) const {
    // The cell's column in the file is the row's column plus x: a row placed at column 5 puts cell
    // 3 at column 8.
    if (Written(x, y)) return {level_.mapRows[y].place.line, level_.mapRows[y].place.column + x};
    return LastRowPlace();
  }
  FilePlace PlaceOf(CellXY cell) const { return PlaceOf(cell.X, cell.Y); }
  FilePlace LastRowPlace() const { return level_.mapRows.empty() ? FilePlace{1, 1} : level_.mapRows.back().place; }

  // Reports each cell for which `faulty` holds as "what at (x, y): why"; the cells the map
  // does not reach are reported together, once, on the first of them.
  template <typename Faulty>
  void ReportCells(Faulty faulty, const std::string& what, const std::string& why) {
    // Only the first unwritten faulty cell is kept; the rest are counted, so a missing row of 21
    // open cells gives one error, "at (x, y) and 20 more cells".
    int unwritten = 0;
    CellXY first;
    for (int y = 0; y < kMazeRows; ++y)
      for (int x = 0; x < kMazeColumns; ++x) {
        if (!faulty(x, y)) continue;
        if (Written(x, y)) {
          report_.Error(PlaceOf(x, y), Cell(x, y), what + " at " + CellName(x, y) + ": " + why);
        } else if (unwritten++ == 0) {
          first = Cell(x, y);
        }
      }
    if (unwritten == 1)
      report_.Error(
          LastRowPlace(), first,
          what + " at " + CellName(first) + ", which the map does not reach (open after a fresh start): " + why);
    if (unwritten > 1)
      report_.Error(LastRowPlace(), first,
                    what + " at " + CellName(first) + " and " + std::to_string(unwritten - 1) +
                        " more cells the map does not reach (open after a fresh start): " + why);
  }

  static bool OnBorder(int x, int y) { return x == 0 || y == 0 || x == kMazeColumns - 1 || y == kMazeRows - 1; }

  void CheckMapSize() {
    int rows = 0;
    for (const MapRow& row : level_.mapRows)
      if (!row.codes.empty()) rows = static_cast<int>(&row - level_.mapRows.data()) + 1;
    if (rows < kMazeRows)
      report_.Warning(LastRowPlace(), Cell(0, rows),
                      "the map has " + std::to_string(rows) + " rows, not " + std::to_string(kMazeRows) +
                          ": the rows below keep what the previous level left there");
    for (int y = 0; y < rows; ++y) {
      const MapRow& row = level_.mapRows[y];
      // The warning points at the first missing column of the short row.
      if (row.codes.size() < static_cast<std::size_t>(kMazeColumns))
        report_.Warning(row.place, Cell(static_cast<int>(row.codes.size()), y),
                        "map row " + std::to_string(y) + " has " + std::to_string(row.codes.size()) +
                            " characters, not 21: the cells after it keep what the previous level left there");
    }
  }

  void CheckBorder() {
    // Unwritten border cells hold 0 and are reported together, as open after a fresh start.
    ReportCells([&](int x, int y) { return OnBorder(x, y) && OpenToGhosts(map_[x][y]); }, "the border is open",
                "actors there would look outside the maze");
  }

  void CheckTiles() {
    for (int y = 0; y < kMazeRows; ++y)
      for (int x = 0; x < kMazeColumns; ++x)
        if (map_[x][y] >= 21 && map_[x][y] <= 37)
          report_.Warning(PlaceOf(x, y), Cell(x, y),
                          "tile " + std::to_string(map_[x][y]) + " at " + CellName(x, y) +
                              " shows a food or actor picture, not a wall");
    // The colours, their places and the ghost cells are read by the same index, so the three lists
    // must be equally long.
    for (std::size_t i = 0; i < level_.ghostColors.size(); ++i) {
      const int color = level_.ghostColors[i];
      if (std::find(SpriteSheet::kGhostColors.begin(), SpriteSheet::kGhostColors.end(), color) ==
          SpriteSheet::kGhostColors.end())
        report_.Warning(level_.ghostColorPlaces[i], level_.ghostCells[i].cell,
                        "ghost " + std::to_string(i) + " has colour " + std::to_string(color) +
                            ": only 0, 2 and 4 are ghost pictures");
    }
  }

  void CheckStartCells() {
    // Reports a start on the border and answers false, so that start's tile is not tested and gets
    // only one error.
    const auto inside = [&](const PlacedCell& start, const std::string& who) {
      if (!OnBorder(start.cell.X, start.cell.Y)) return true;
      report_.Error(start.place, start.cell, who + " starts on the border at " + CellName(start.cell));
      return false;
    };
    const PlacedCell& hero = level_.heroCell;
    if (inside(hero, "the hero") && !OpenToHero(map_[hero.cell.X][hero.cell.Y]))
      report_.Error(hero.place, hero.cell,
                    "the hero starts on tile " + std::to_string(map_[hero.cell.X][hero.cell.Y]) + " at " +
                        CellName(hero.cell) + ", not on a path");
    for (std::size_t i = 0; i < level_.ghostCells.size(); ++i) {
      const PlacedCell& ghost = level_.ghostCells[i];
      if (inside(ghost, "ghost " + std::to_string(i)) && !OpenToGhosts(map_[ghost.cell.X][ghost.cell.Y]))
        report_.Error(ghost.place, ghost.cell,
                      "ghost " + std::to_string(i) + " starts in a wall at " + CellName(ghost.cell));
    }
    // Special foods are tested only for lying on a path, not for the border.
    for (const PlacedCell& food : level_.specialFoods)
      if (!OpenToHero(map_[food.cell.X][food.cell.Y]))
        report_.Error(food.place, food.cell,
                      "the special food at " + CellName(food.cell) + " is not on a path: it can never be eaten");
  }

  // The fewest steps from `from` to every cell through cells that `open` lets pass; kUnreached
  // where there is no way.
  template <typename Open>
  MazeGrid<int> Steps(CellXY from, Open open) const {
    // A breadth-first search: each cell enters the queue once, when first reached, so its count is
    // the fewest steps; the start counts 0 whatever its own tile.
    MazeGrid<int> steps;
    for (auto& column : steps) column.fill(kUnreached);
    std::deque<CellXY> todo = {from};
    steps[from.X][from.Y] = 0;
    while (!todo.empty()) {
      const CellXY cell = todo.front();
      todo.pop_front();
      const std::array<CellXY, 4> next = {Cell(cell.X - 1, cell.Y), Cell(cell.X + 1, cell.Y), Cell(cell.X, cell.Y - 1),
                                          Cell(cell.X, cell.Y + 1)};
      for (const CellXY& n : next) {
        // InsideMaze is tested first, so cells just outside the maze are never indexed.
        if (!InsideMaze(n.X, n.Y) || steps[n.X][n.Y] != kUnreached || !open(map_[n.X][n.Y])) continue;
        steps[n.X][n.Y] = steps[cell.X][cell.Y] + 1;
        todo.push_back(n);
      }
    }
    return steps;
  }

  bool HeroOnPath() const { return OpenToHero(map_[level_.heroCell.cell.X][level_.heroCell.cell.Y]); }

  void CheckReach() {
    if (!HeroOnPath()) return;
    // Every cell open to the hero that this search leaves at kUnreached is a dot the hero can
    // never eat.
    const MazeGrid<int> steps = Steps(level_.heroCell.cell, OpenToHero);
    ReportCells([&](int x, int y) { return OpenToHero(map_[x][y]) && steps[x][y] == kUnreached; },
                "the hero cannot reach the dot", "the level could never be completed");
  }

  // Counted as the hero walks, from its start: a ghost on the gate or behind it is no threat
  // at once.
  void CheckGhostsNearHero() {
    if (!HeroOnPath()) return;
    const MazeGrid<int> steps = Steps(level_.heroCell.cell, OpenToHero);
    for (std::size_t i = 0; i < level_.ghostCells.size(); ++i) {
      const PlacedCell& ghost = level_.ghostCells[i];
      // A ghost on a tile the hero cannot enter is left at kUnreached and skipped; a ghost 5 steps
      // away is warned of, one 6 away is not.
      const int away = steps[ghost.cell.X][ghost.cell.Y];
      if (away == kUnreached || away > kGhostNearHeroSteps) continue;
      report_.Warning(ghost.place, ghost.cell,
                      "ghost " + std::to_string(i) + " starts at " + CellName(ghost.cell) + ", " +
                          std::to_string(away) + (away == 1 ? " step" : " steps") +
                          " from the hero's start: it could catch the hero before the player can steer");
    }
  }

  void CheckPen() {
    // The way out of the pen is searched only when its start is open; the release cell is checked
    // either way.
    if (!OpenToGhosts(map_[kPenStart.X][kPenStart.Y]))
      report_.Error(PlaceOf(kPenStart), kPenStart,
                    "the pen cell " + CellName(kPenStart) + ", where eaten ghosts restart, is closed to ghosts");
    else if (Steps(kPenStart, OpenToGhosts)[kPenExit.X][kPenExit.Y] == kUnreached)
      report_.Error(PlaceOf(kPenExit), kPenExit,
                    "ghosts cannot get from the pen cell " + CellName(kPenStart) + " to " + CellName(kPenExit) +
                        ", where they are released");
    if (!OpenToGhosts(map_[kReleaseCell.X][kReleaseCell.Y]))
      report_.Error(PlaceOf(kReleaseCell), kReleaseCell,
                    "the cell " + CellName(kReleaseCell) + ", where released ghosts land, is closed to ghosts");
  }

  void CheckNextLevel() {
    // An empty lookup, as CheckLevel may be given, skips this check.
    if (!levelFileExists_) return;
    // Level id 0 leads to level1.gob; any other id names the file itself, so id 3 leads to
    // level3.gob.
    const std::string next = "level" + std::to_string(level_.levelId == 0 ? 1 : level_.levelId) + ".gob";
    if (!levelFileExists_(next))
      report_.Error(level_.levelIdPlace, std::nullopt,
                    "the next game loads " + next + ", which is not beside this level: the game would end");
  }

  const LevelData& level_;
  const LevelFileExists& levelFileExists_;
  Report& report_;
  // Starts all zero so that the cells the rows do not reach read as 0.
  MazeGrid<Integer> map_{};
};

// The findings for the level the items hold.
std::vector<Finding> Check(ItemReader& items, const LevelFileExists& levelFileExists) {
  std::vector<Finding> findings;
  Report report{findings};
  const LevelResult result = ParseLevel(items);
  // A parse error becomes one error with no cell, and no check runs on a level that did not parse.
  if (const LevelError* error = std::get_if<LevelError>(&result))
    report.Error(error->place, std::nullopt, error->reason);
  else
    LevelChecker(std::get<LevelData>(result), levelFileExists, report).Run();
  return findings;
}

}  // namespace

std::vector<Finding> CheckLevel(const std::string& text, const LevelFileExists& levelFileExists) {
  ItemReader items(text);
  return Check(items, levelFileExists);
}

std::vector<Finding> CheckLevelFile(const std::string& path) {
  std::string problem;
  std::optional<ItemReader> items = ItemReader::Open(path, kLevelFileMaxBytes, problem);
  // A file that cannot be opened gives one error at place (0, 0) with the opener's reason.
  if (!items) return {{Finding::Kind::Error, {0, 0}, std::nullopt, problem}};
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // The lookup holds the folder by reference; it is used only while Check runs.
  return Check(*items, [&folder](const std::string& fileName) {
    std::error_code status;
    // With the error_code form, a failed lookup reads as a missing file instead of throwing.
    return std::filesystem::is_regular_file(folder / fileName, status);
  });
}
