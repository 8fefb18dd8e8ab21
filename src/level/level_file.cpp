/*
 * Reads a level file item by item in a fixed order of sections, filling a LevelData or stopping at
 * the first error with the line and column it concerns. LevelReader wraps the ItemReader and
 * remembers where the last item stood, so every failure can point at it. Its helpers throw
 * ParseFailure, which only ParseLevel catches and turns into a LevelError. ApplyMapRows copies the
 * read rows into a grid, and Describe formats an error for people.
 */
#include "level/level_file.h"

#include <charconv>
#include <optional>

namespace {

// The code of "X", the last map character allowed. TileCodeOf subtracts '0', so a character below
// "0" gives a negative code, and both ends of the range are checked.
constexpr int kLastTileCode = 40;

// Reading stops at the first error, which is thrown up to ParseLevel.
struct ParseFailure {
  LevelError error;
};

// Never returns: the throw unwinds to the catch in ParseLevel, so a caller may use a value right
// after the check that guards it.
[[noreturn]] void Fail(FilePlace place, std::string reason) { throw ParseFailure{{place, std::move(reason)}}; }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

class LevelReader {
 public:
  explicit LevelReader(ItemReader& items) : items_(items) {}

  // The next item; `expected` says what was to come, should the file end here.
  std::string Item(const std::string& expected) {
    std::optional<std::string> item = items_.ReadItem();
    if (!item) Fail(EndPlace(), "the file ends where " + expected + " should follow");
    // This is updated only after a successful read, so a failure at the end of the file reports
    // the line after the last item read.
    place_ = {items_.ItemLine(), items_.ItemColumn()};
    return *item;
  }

  void Section(const char* literal) {
    const std::string item = Item(std::string("the line ") + literal);
    // Section lines are compared whole, and any difference in spelling is an error at that line's
    // place.
    if (item != literal) Fail(place_, "expected the line " + std::string(literal) + ", found " + Quoted(item));
  }

  Integer Value(const std::string& what) {
    const std::string item = Item(what);
    return Number(item, place_, what);
  }

  PlacedCell Position(const std::string& what) {
    const std::string item = Item(what);
    if (item.empty()) Fail(place_, "expected " + what + ", found an empty line");
    // The first two characters are the column, the last two the row; anything between is ignored.
    const std::size_t rowStart = item.size() >= 2 ? item.size() - 2 : 0;
    const FilePlace columnPlace = place_;
    const FilePlace rowPlace = {place_.line, place_.column + static_cast<int>(rowStart)};
    // For "0518" the column is "05", 5, at the item's place, and the row is "18", 18, two columns
    // on. A one-character item such as "7" reads as column 7 and row 7, since both substrings are
    // the whole item.
    const Integer x = Number(item.substr(0, 2), columnPlace, "the column of " + what);
    const Integer y = Number(item.substr(rowStart), rowPlace, "the row of " + what);
    // The range checks come after both numbers parse, so a malformed row is reported before a
    // column that is out of range.
    if (x < 0 || x >= kMazeColumns) Fail(columnPlace, "column " + std::to_string(x) + " of " + what + " is outside the maze (0 to 20)");
    if (y < 0 || y >= kMazeRows) Fail(rowPlace, "row " + std::to_string(y) + " of " + what + " is outside the maze (0 to 18)");
    return {{x, y}, place_};
  }

  const FilePlace& Place() const { return place_; }
  bool AtEnd() const { return items_.AtEnd(); }

 private:
  // A whole decimal number with blanks around it, fitting 16 bits.
  static Integer Number(const std::string& text, FilePlace place, const std::string& what) {
    // Blanks and tabs around the digits are allowed, so " 12\t" gives 12. Text of only blanks gets
    // its own message.
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos) Fail(place, "expected " + what + ", found " + (text.empty() ? "an empty line" : "blanks"));
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // A leading plus is skipped by hand because from_chars accepts only a minus. A lone "+" leaves
    // begin equal to end and is refused below.
    if (*begin == '+') ++begin;
    Integer value = 0;
    const auto [stop, status] = std::from_chars(begin, end, value);
    // The width of Integer decides the range, so "40000" is reported as not fitting rather than as
    // malformed.
    if (status == std::errc::result_out_of_range)
      Fail(place, what + " " + Quoted(text) + " does not fit 16 bits (-32768 to 32767)");
    // The stop != end test catches trailing text inside the blanks, as in "12a" or "1 2".
    if (status != std::errc() || stop != end || begin == end)
      Fail(place, "expected " + what + " as a whole number, found " + Quoted(text));
    return value;
  }

  FilePlace EndPlace() const { return {place_.line + 1, 1}; }

  ItemReader& items_;
  FilePlace place_;
};

}  // namespace

LevelResult ParseLevel(ItemReader& items) {
  LevelReader reader(items);
  LevelData level;
  try {
    reader.Section(kLevelHeader);
    reader.Section("[LevelID]");
    level.levelId = reader.Value("the level number");
    level.levelIdPlace = reader.Place();

    reader.Section("[NumberOfGhosts]");
    const Integer ghosts = reader.Value("the number of ghosts");
    // This check comes before the loops, since the counts of colours and cells follow this number.
    // With at least one ghost, later code can use the ghost count minus one as the last index.
    if (ghosts < 1) Fail(reader.Place(), "a level needs at least one ghost, found " + std::to_string(ghosts));

    reader.Section("[GhostColors]");
    for (Integer i = 0; i < ghosts; ++i) {
      level.ghostColors.push_back(reader.Value("the colour of ghost " + std::to_string(i)));
      // The places are kept in step with the colours, one per ghost, so a finding about a colour
      // can point at its line.
      level.ghostColorPlaces.push_back(reader.Place());
    }
    reader.Section("[GhostXYPositions]");
    for (Integer i = 0; i < ghosts; ++i) level.ghostCells.push_back(reader.Position("the cell of ghost " + std::to_string(i)));

    reader.Section("[GobblerXYPosition]");
    level.heroCell = reader.Position("the hero's cell");

    reader.Section("[NumberOfSpecialFood]");
    const Integer specialFoods = reader.Value("the number of special foods");
    if (specialFoods < 0) Fail(reader.Place(), "the number of special foods cannot be " + std::to_string(specialFoods));
    reader.Section("[SpecialFoodXYPositions]");
    // Messages number special foods from 1, while ghosts are numbered from 0.
    for (Integer i = 1; i <= specialFoods; ++i)
      level.specialFoods.push_back(reader.Position("the cell of special food " + std::to_string(i)));

    reader.Section("[Map]");
    // Map rows run to the end of the file; an empty row writes no cell.
    while (!reader.AtEnd()) {
      MapRow row{reader.Item("a map row"), reader.Place()};
      const int rowIndex = static_cast<int>(level.mapRows.size());
      // Empty rows past the nineteenth are accepted, so blank lines at the end of the file do not
      // fail; a row with characters there does.
      if (!row.codes.empty() && rowIndex >= kMazeRows)
        Fail(row.place, "the map has more than " + std::to_string(kMazeRows) + " rows");
      if (row.codes.size() > static_cast<std::size_t>(kMazeColumns))
        Fail({row.place.line, row.place.column + kMazeColumns},
             "map row " + std::to_string(rowIndex) + " has more than " + std::to_string(kMazeColumns) + " characters");
      for (std::size_t k = 0; k < row.codes.size(); ++k) {
        const Integer code = TileCodeOf(row.codes[k]);
        // For example, '5' gives code 5, while a space gives a negative code and fails.
        if (code < 0 || code > kLastTileCode)
          Fail({row.place.line, row.place.column + static_cast<int>(k)},
               "map character " + Quoted(std::string(1, row.codes[k])) + " is not a tile (\"0\" to \"X\")");
      }
      level.mapRows.push_back(std::move(row));
    }
  } catch (const ParseFailure& failure) {
    // The partly filled level is dropped, and the caller gets only the error.
    return failure.error;
  }
  return level;
}

void ApplyMapRows(const LevelData& level, MazeGrid<Integer>& map) {
  for (std::size_t row = 0; row < level.mapRows.size(); ++row) {
    const std::string& codes = level.mapRows[row].codes;
    // The grid is indexed [x][y], so the character's position in its row is the first index. A row
    // shorter than 21 characters leaves the cells to its right untouched.
    for (std::size_t column = 0; column < codes.size(); ++column) map[column][row] = TileCodeOf(codes[column]);
  }
}

std::string Describe(const LevelError& error) {
  return "line " + std::to_string(error.place.line) + ", column " + std::to_string(error.place.column) + ": " +
         error.reason;
}
