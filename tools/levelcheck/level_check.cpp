/*
 * Checks a parsed level for faults the parser accepts but play would trip on. CheckLevelFile opens
 * and parses the file, turns a parse failure into a single error, and otherwise runs LevelChecker.
 * The checker lays the map rows over an all-zero grid, then each check reads that grid and the
 * parsed level and appends to the caller's findings through Report. Messages point at the file
 * position of the cell involved, or at the last map row for cells the rows never write. Run calls
 * the checks in a fixed order, so findings come out grouped by check.
 */
#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "level_check.h"

namespace {

// The pen: an eaten ghost restarts on the first cell and leaves from the second to the third.
constexpr CellXY kPenStart = {7, 7};
constexpr CellXY kPenExit = {13, 7};
constexpr CellXY kReleaseCell = {13, 5};

// Holds a reference to the caller's vector, so findings land there directly and the Report must
// not outlive it.
struct Report {
  std::vector<Finding>& findings;

  void Error(FilePlace place, const std::string& text) { findings.push_back({Finding::Kind::Error, place, text}); }
  void Warning(FilePlace place, const std::string& text) { findings.push_back({Finding::Kind::Warning, place, text}); }
};

std::string CellName(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

class LevelChecker {
 public:
  LevelChecker(const LevelData& level, const std::filesystem::path& path, Report& report)
      : level_(level), path_(path), report_(report) {
    ApplyMapRows(level_, map_);  // cells the rows do not reach count as 0, as after a fresh start
  }

  void Run() {
    CheckMapSize();
    CheckBorder();
    CheckTiles();
    CheckStartCells();
    CheckReach();
    CheckPen();
    CheckNextLevel();
  }

 private:
  bool Written(int x, int y) const {
    // True only when the file gives a character for this cell; cells past a short or missing row
    // keep their fresh-start value of 0.
    return y < static_cast<int>(level_.mapRows.size()) && x < static_cast<int>(level_.mapRows[y].codes.size());
  }
  // Where cell (x, y) is written in the file, or the map's last row when the map does not reach it.
  FilePlace PlaceOf(int x, int y) const {
    // One character per cell, so x = 5 in a row starting at column 3 is at column 8.
    if (Written(x, y)) return {level_.mapRows[y].place.line, level_.mapRows[y].place.column + x};
    return LastRowPlace();
  }
  // With no map rows at all, the place falls back to {1, 1}.
  FilePlace LastRowPlace() const { return level_.mapRows.empty() ? FilePlace{1, 1} : level_.mapRows.back().place; }

  // Reports each cell for which `faulty` holds as "what at (x, y): why"; the cells the map
  // does not reach are reported together, once.
  template <typename Faulty>
  void ReportCells(Faulty faulty, const std::string& what, const std::string& why) {
    // Unwritten faulty cells are counted rather than reported one by one, so a map missing whole
    // rows yields a single message, e.g. three such cells give "at (x, y) and 2 more cells".
    int unwritten = 0;
    std::string first;
    for (int y = 0; y < kMazeRows; ++y)
      for (int x = 0; x < kMazeColumns; ++x) {
        if (!faulty(x, y)) continue;
        if (Written(x, y)) {
          report_.Error(PlaceOf(x, y), what + " at " + CellName(x, y) + ": " + why);
        } else if (unwritten++ == 0) {
          first = CellName(x, y);
        }
      }
    if (unwritten == 1)
      report_.Error(LastRowPlace(), what + " at " + first + ", which the map does not reach (open after a fresh start): " + why);
    if (unwritten > 1)
      report_.Error(LastRowPlace(), what + " at " + first + " and " + std::to_string(unwritten - 1) +
                                        " more cells the map does not reach (open after a fresh start): " + why);
  }

  static bool OnBorder(int x, int y) { return x == 0 || y == 0 || x == kMazeColumns - 1 || y == kMazeRows - 1; }

  void CheckMapSize() {
    int rows = 0;
    for (const MapRow& row : level_.mapRows)
      if (!row.codes.empty()) rows = static_cast<int>(&row - level_.mapRows.data()) + 1;
    if (rows < kMazeRows)
      report_.Warning(LastRowPlace(), "the map has " + std::to_string(rows) + " rows, not " + std::to_string(kMazeRows) +
                                          ": the rows below keep what the previous level left there");
    for (int y = 0; y < rows; ++y) {
      const MapRow& row = level_.mapRows[y];
      if (row.codes.size() < static_cast<std::size_t>(kMazeColumns))
        report_.Warning(row.place, "map row " + std::to_string(y) + " has " + std::to_string(row.codes.size()) +
                                       " characters, not 21: the cells after it keep what the previous level left there");
    }
  }

  void CheckBorder() {
    ReportCells([&](int x, int y) { return OnBorder(x, y) && OpenToGhosts(map_[x][y]); },
                "the border is open", "actors there would look outside the maze");
  }

  void CheckTiles() {
    for (int y = 0; y < kMazeRows; ++y)
      for (int x = 0; x < kMazeColumns; ++x)
        if (map_[x][y] >= 21 && map_[x][y] <= 37)
          report_.Warning(PlaceOf(x, y), "tile " + std::to_string(map_[x][y]) + " at " + CellName(x, y) +
                                             " shows a food or actor picture, not a wall");
    for (std::size_t i = 0; i < level_.ghostColors.size(); ++i) {
      const int color = level_.ghostColors[i];
      if (std::find(SpriteSheet::kGhostColors.begin(), SpriteSheet::kGhostColors.end(), color) == SpriteSheet::kGhostColors.end())
        report_.Warning(level_.ghostColorPlaces[i], "ghost " + std::to_string(i) + " has colour " + std::to_string(color) +
                                                        ": only 0, 2 and 4 are ghost pictures");
    }
  }

  void CheckStartCells() {
    const auto inside = [&](const PlacedCell& start, const std::string& who) {
      // A start on the border is reported and its tile test skipped, so one bad start gives one
      // error.
      if (!OnBorder(start.cell.X, start.cell.Y)) return true;
      report_.Error(start.place, who + " starts on the border at " + CellName(start.cell.X, start.cell.Y));
      return false;
    };
    const PlacedCell& hero = level_.heroCell;
    if (inside(hero, "the hero") && !OpenToHero(map_[hero.cell.X][hero.cell.Y]))
      report_.Error(hero.place, "the hero starts on tile " + std::to_string(map_[hero.cell.X][hero.cell.Y]) + " at " +
                                    CellName(hero.cell.X, hero.cell.Y) + ", not on a path");
    for (std::size_t i = 0; i < level_.ghostCells.size(); ++i) {
      const PlacedCell& ghost = level_.ghostCells[i];
      if (inside(ghost, "ghost " + std::to_string(i)) && !OpenToGhosts(map_[ghost.cell.X][ghost.cell.Y]))
        report_.Error(ghost.place, "ghost " + std::to_string(i) + " starts in a wall at " +
                                       CellName(ghost.cell.X, ghost.cell.Y));
    }
    for (const PlacedCell& food : level_.specialFoods)
      if (!OpenToHero(map_[food.cell.X][food.cell.Y]))
        report_.Error(food.place, "the special food at " + CellName(food.cell.X, food.cell.Y) +
                                      " is not on a path: it can never be eaten");
  }

  // Every cell reachable from `from` through cells that `open` lets pass.
  template <typename Open>
  MazeGrid<bool> Reach(CellXY from, Open open) const {
    MazeGrid<bool> seen{};
    std::vector<CellXY> todo = {from};
    // The start is marked even if `open` would refuse it; neighbours are bounds-checked before the
    // grid is indexed.
    seen[from.X][from.Y] = true;
    while (!todo.empty()) {
      const CellXY cell = todo.back();
      todo.pop_back();
      // The casts are needed because cell.X - 1 is computed as int.
      const std::array<CellXY, 4> next = {{{static_cast<Integer>(cell.X - 1), cell.Y},
                                           {static_cast<Integer>(cell.X + 1), cell.Y},
                                           {cell.X, static_cast<Integer>(cell.Y - 1)},
                                           {cell.X, static_cast<Integer>(cell.Y + 1)}}};
      for (const CellXY& n : next) {
        if (n.X < 0 || n.Y < 0 || n.X >= kMazeColumns || n.Y >= kMazeRows) continue;
        if (seen[n.X][n.Y] || !open(map_[n.X][n.Y])) continue;
        seen[n.X][n.Y] = true;
        todo.push_back(n);
      }
    }
    return seen;
  }

  void CheckReach() {
    const CellXY hero = level_.heroCell.cell;
    // Only a hero start on a path is flooded from; a start off a path is already an error from
    // CheckStartCells.
    if (!OpenToHero(map_[hero.X][hero.Y])) return;
    const MazeGrid<bool> reached = Reach(hero, OpenToHero);
    // Each cell the hero could enter but never reaches is reported as an unreachable dot.
    ReportCells([&](int x, int y) { return OpenToHero(map_[x][y]) && !reached[x][y]; },
                "the hero cannot reach the dot", "the level could never be completed");
  }

  void CheckPen() {
    if (!OpenToGhosts(map_[kPenStart.X][kPenStart.Y]))
      report_.Error(PlaceOf(kPenStart.X, kPenStart.Y), "the pen cell " + CellName(kPenStart.X, kPenStart.Y) +
                                                           ", where eaten ghosts restart, is closed to ghosts");
    else if (!Reach(kPenStart, OpenToGhosts)[kPenExit.X][kPenExit.Y])
      report_.Error(PlaceOf(kPenExit.X, kPenExit.Y), "ghosts cannot get from the pen cell " +
                                                         CellName(kPenStart.X, kPenStart.Y) + " to " +
                                                         CellName(kPenExit.X, kPenExit.Y) + ", where they are released");
    // Tested whether or not the pen checks above passed.
    if (!OpenToGhosts(map_[kReleaseCell.X][kReleaseCell.Y]))
      report_.Error(PlaceOf(kReleaseCell.X, kReleaseCell.Y),
                    "the cell " + CellName(kReleaseCell.X, kReleaseCell.Y) + ", where released ghosts land, is closed to ghosts");
  }

  void CheckNextLevel() {
    // Level id 0 names level1.gob, any other id its own number, e.g. 3 gives "level3.gob", looked
    // for in this level's folder.
    const std::string next = "level" + std::to_string(level_.levelId == 0 ? 1 : level_.levelId) + ".gob";
    if (!std::filesystem::is_regular_file(path_.parent_path() / next))
      report_.Error(level_.levelIdPlace, "the next game loads " + next + ", which is not beside this level: the game would end");
  }

  const LevelData& level_;
  std::filesystem::path path_;
  Report& report_;
  // All 0 before the constructor body lays the map rows over it.
  MazeGrid<Integer> map_{};
};

}  // namespace

std::vector<Finding> CheckLevelFile(const std::string& path) {
  std::vector<Finding> findings;
  Report report{findings};
  std::string problem;
  std::optional<ItemReader> file = ItemReader::Open(path, kLevelFileMaxBytes, problem);
  if (!file) {
    // {0, 0} marks a fault with no place in the file, such as one that cannot be opened.
    report.Error({0, 0}, problem);
    return findings;
  }
  const LevelResult result = ParseLevel(*file);
  // A parse error ends the check here, since the checks need a complete LevelData.
  if (const LevelError* error = std::get_if<LevelError>(&result))
    report.Error(error->place, error->reason);
  else
    LevelChecker(std::get<LevelData>(result), path, report).Run();
  return findings;
}
