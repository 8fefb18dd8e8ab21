/*
 * Turns the text sources into the sprite sheet. ReadPalette fills a character-to-colour map,
 * ReadPictures turns each "[name] WxH" block into an Image checked against the fixed layout, and
 * Compose copies every picture to each of its places on a black sheet. The layout is built once
 * and shared by the header checks and by composition. The palette has to be read before any
 * picture file, because each row character is looked up in it as the rows are read. LoadSheet runs
 * these steps for a folder in that order.
 */
#include "sprite_source.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

#include "actors/sprite_sheet.h"
#include "level/wall_pieces.h"

namespace Assets {
namespace {

// The "file:line: " prefix that every SourceError message here starts with, e.g. "a.pix:12: ".
std::string Where(const std::string& file, int line) { return file + ":" + std::to_string(line) + ": "; }

// A character as a message shows it: 'Q', or its code when it would not print.
std::string Shown(char c) {
  const auto code = static_cast<unsigned char>(c);
  // Codes 33 to 126 are the printable characters other than space; space, tab, other control bytes
  // and bytes above 126 come out as e.g. "code 0x09".
  if (code > 32 && code < 127) return std::string("'") + c + "'";
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "code 0x%02x", code);
  return buffer;
}

// Splits text into lines without their ends; CR LF and LF both end a line.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  // The loop stops once text is empty, so a trailing newline adds no empty line, while a last line
  // without one is still kept; e.g. "a\r\nb\n" gives "a" and "b".
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Only the one CR before the LF is dropped, so CR LF files read the same as LF files.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view Trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsIgnored(std::string_view line) {
  const std::string_view t = Trimmed(line);
  // Leading blanks are skipped first, so an indented '#' line is ignored too.
  return t.empty() || t.front() == '#';
}

// Parses all of s as a decimal number in 1..9999; false when it is anything else.
bool ParseSize(std::string_view s, int& value) {
  // At most four characters keeps the value at or below 9999; a leading '+' or blank makes
  // from_chars fail, while "-5" and "0" parse but fail the value > 0 test.
  if (s.empty() || s.size() > 4) return false;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  return error == std::errc() && end == s.data() + s.size() && value > 0;
}

const Placement* FindPlacement(std::string_view name) {
  // A linear search of the shared layout, done once per picture header.
  for (const Placement& placement : SheetLayout())
    if (placement.name == name) return &placement;
  return nullptr;
}

std::vector<Placement> MakeLayout() {
  using namespace SpriteSheet;
  // Each strip picture is one kCellSize square in sheet row 0, starting at x.
  const auto cell = [](const char* name, int x) { return Placement{name, kCellSize, kCellSize, {{x, 0}}}; };
  std::vector<Placement> layout;
  layout.push_back(cell("path", CellX(0)));
  layout.push_back(cell("dot", kDotX));
  layout.push_back(cell("special_food", kSpecialFoodX));
  layout.push_back(cell("gate", CellX(kGateTile)));
  const char* const headings[] = {"left", "right", "up", "down"};
  // Names run hero_<heading>_1 and _2; phase 2 sits one cell right of phase 1, so heading h uses
  // kHeroX[h] and kHeroX[h] + kCellSize.
  for (std::size_t h = 0; h < kHeroX.size(); ++h)
    for (int phase = 0; phase < 2; ++phase)
      layout.push_back(cell(("hero_" + std::string(headings[h]) + "_" + std::to_string(phase + 1)).c_str(),
                            kHeroX[h] + kCellSize * phase));
  const char* const looks[] = {"normal", "frightened", "green"};
  // looks[c] names entry c of kGhostColors; its two phases take adjacent cells, starting
  // kGhostColors[c] cells past kGhostX.
  for (std::size_t c = 0; c < kGhostColors.size(); ++c)
    for (int phase = 0; phase < 2; ++phase)
      layout.push_back(cell(("ghost_" + std::string(looks[c]) + "_" + std::to_string(phase + 1)).c_str(),
                            kGhostX + kCellSize * (kGhostColors[c] + phase)));
  // The title and the death frames are not square cells: each takes its size and corner from its
  // own rectangle.
  layout.push_back({"title", kTitle.width, kTitle.height, {{kTitle.x, kTitle.y}}});
  for (std::size_t d = 0; d < kDeath.size(); ++d)
    layout.push_back({"death_" + std::to_string(d + 1), kDeath[d].width, kDeath[d].height, {{kDeath[d].x, kDeath[d].y}}});

  // The joining wall pieces, then a plain block in whatever strip cell is still free.
  static_assert(CellX(WallPieces::CodeOf(WallPieces::kPieces - 1)) < kDotX, "the wall pieces run into the pictures");
  // Wall piece n goes to the strip cell of its code; the static_assert above checks at compile
  // time that the last piece's cell lies left of kDotX.
  for (int neighbours = 0; neighbours < WallPieces::kPieces; ++neighbours)
    layout.push_back(cell(WallPieces::PictureName(neighbours).c_str(), CellX(WallPieces::CodeOf(neighbours))));
  // Collects the x of every square picture already in row 0, so that "wall" gets only the strip
  // cells left over; e.g. if everything but cell k is claimed, wall gets the one place (CellX(k),
  // 0).
  std::set<int> taken;
  for (const Placement& placement : layout)
    for (const auto& [x, y] : placement.places)
      if (y == 0 && placement.height == kCellSize) taken.insert(x);
  // One picture with many places, so a single drawing fills every free strip cell.
  Placement wall{"wall", kCellSize, kCellSize, {}};
  for (int k = 0; k < kStripCells; ++k)
    if (!taken.contains(CellX(k))) wall.places.push_back({CellX(k), 0});
  layout.push_back(wall);
  return layout;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The stream is checked on opening and again after reading, so a file that opens but fails while
  // being read is reported too; an empty file gives empty text.
  if (!in) throw SourceError(path.string() + ": cannot be read");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw SourceError(path.string() + ": cannot be read");
  return text;
}

}  // namespace

const std::vector<Placement>& SheetLayout() {
  // Built on the first call and kept; later calls return the same vector, so the pointers
  // FindPlacement hands out stay valid.
  static const std::vector<Placement> layout = MakeLayout();
  return layout;
}

void SpriteSources::ReadPalette(std::string_view text, const std::string& file) {
  const std::vector<std::string_view> lines = Lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    const std::string_view line = lines[i];
    if (IsIgnored(line)) continue;
    // "C RRGGBB", then an optional note after a blank.
    const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    // Character at column 0, one space at 1, six hex digits at 2 to 7, then the end of the line or
    // a blank before the note; "Y ffff00 yellow" passes, "Y  ffff00" fails. The line is not
    // trimmed, so an indented colour line fails.
    const bool well_formed = line.size() >= 8 && line[1] == ' ' && std::all_of(line.begin() + 2, line.begin() + 8, hex) &&
                             (line.size() == 8 || line[8] == ' ' || line[8] == '\t');
    if (!well_formed) throw SourceError(Where(file, number) + "expected a colour line like \"Y ffff00\"");
    const char c = line[0];
    // '[' would start a picture header; blanks, control bytes and bytes above 126 are refused as
    // well.
    if (c == '[' || static_cast<unsigned char>(c) <= 32 || static_cast<unsigned char>(c) >= 127)
      throw SourceError(Where(file, number) + Shown(c) + " cannot be a colour character");
    if (palette_.contains(c)) throw SourceError(Where(file, number) + "colour character " + Shown(c) + " given twice");
    unsigned value = 0;
    // The six digits were already checked as hex, so value holds 0xRRGGBB and the uint8_t casts
    // keep the low byte of each shift: ffff00 gives r 255, g 255, b 0.
    std::from_chars(line.data() + 2, line.data() + 8, value, 16);
    palette_[c] = {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                   static_cast<std::uint8_t>(value)};
  }
}

void SpriteSources::ReadPictures(std::string_view text, const std::string& file) {
  const std::vector<std::string_view> lines = Lines(text);
  std::size_t i = 0;
  std::size_t picture_end = 0;  // the line after the last row of the latest picture
  while (i < lines.size()) {
    const int number = static_cast<int>(i) + 1;
    const std::string_view line = Trimmed(lines[i]);
    // i now points at the line after the header, where the row loop starts.
    ++i;
    if (IsIgnored(line)) continue;

    // The header: "[name] WIDTHxHEIGHT".
    const std::size_t close = line.find(']');
    // Without ']' size is empty, so the test below fails on times and reports a bad header.
    const std::string_view size = close == std::string_view::npos ? "" : Trimmed(line.substr(close + 1));
    const std::size_t times = size.find('x');
    int width = 0;
    int height = 0;
    // The hint is added only when this bad header line comes right after the previous picture's
    // last row (i was already advanced, hence i - 1), the usual sign of a picture with more rows
    // than its header gives.
    if (line.front() != '[' || close == std::string_view::npos || times == std::string_view::npos ||
        !ParseSize(size.substr(0, times), width) || !ParseSize(size.substr(times + 1), height))
      throw SourceError(Where(file, number) + "expected a picture header \"[name] WIDTHxHEIGHT\"" +
                        (picture_end > 0 && picture_end == i - 1 ? " (or is the picture above taller than its header says?)" : ""));
    // The name is exactly the text between '[' and the first ']', blanks included, so "[ dot]"
    // matches no placement.
    const std::string name(line.substr(1, close - 1));
    const Placement* placement = FindPlacement(name);
    if (placement == nullptr) throw SourceError(Where(file, number) + "no picture of the sheet is named '" + name + "'");
    if (width != placement->width || height != placement->height)
      throw SourceError(Where(file, number) + "picture '" + name + "' is " + std::to_string(placement->width) + "x" +
                        std::to_string(placement->height) + " in the sheet, not " + std::to_string(width) + "x" +
                        std::to_string(height));
    // pictures_ spans every file read so far, so a duplicate in a later file names the earlier
    // file and line.
    if (const auto found = pictures_.find(name); found != pictures_.end())
      throw SourceError(Where(file, number) + "picture '" + name + "' was already given at " + found->second.file + ":" +
                        std::to_string(found->second.line));

    Picture picture{file, number, {width, height, {}}};
    picture.image.pixels.reserve(static_cast<std::size_t>(width * height));
    for (int row = 0; row < height; ++row, ++i) {
      // Rows themselves are not trimmed; a row ends the picture early when the lines run out, the
      // line is empty or all blanks, or it starts with '['.
      const bool ended = i >= lines.size() || Trimmed(lines[i]).empty() || lines[i].front() == '[';
      if (ended)
        throw SourceError(Where(file, number) + "picture '" + name + "' ends after " + std::to_string(row) + " of " +
                          std::to_string(height) + " rows");
      const std::string_view pixels = lines[i];
      const int row_number = static_cast<int>(i) + 1;
      // Width is measured on the raw line, so blanks count as pixels; they then fail the palette
      // lookup, since ReadPalette never accepts space or tab.
      if (static_cast<int>(pixels.size()) != width)
        throw SourceError(Where(file, row_number) + "row is " + std::to_string(pixels.size()) + " pixels long, picture '" +
                          name + "' is " + std::to_string(width) + " wide");
      for (std::size_t column = 0; column < pixels.size(); ++column) {
        const auto colour = palette_.find(pixels[column]);
        if (colour == palette_.end())
          throw SourceError(Where(file, row_number) + "column " + std::to_string(column + 1) + ": " + Shown(pixels[column]) +
                            " is not in the palette");
        picture.image.pixels.push_back(colour->second);
      }
    }
    // Stored only after every row is read, so a picture that throws never enters pictures_.
    pictures_.emplace(name, std::move(picture));
    // Remembered for the header hint above.
    picture_end = i;
  }
}

Image SpriteSources::Compose(const std::string& folder) const {
  using namespace SpriteSheet;
  // Starts all black at kMinWidth by kMinHeight; any area no placement covers stays black.
  Image sheet{kMinWidth, kMinHeight, std::vector<Rgb>(static_cast<std::size_t>(kMinWidth * kMinHeight), Rgb{0, 0, 0})};
  for (const Placement& placement : SheetLayout()) {
    const auto found = pictures_.find(placement.name);
    // ReadPictures accepts only names in the layout, so each stored picture is used and only a
    // missing one can fail here.
    if (found == pictures_.end()) throw SourceError(folder + ": no picture named '" + placement.name + "'");
    const Picture& picture = found->second;
    // The maze is drawn by OR onto black, so an open path has to add nothing.
    if (placement.name == "path" &&
        std::any_of(picture.image.pixels.begin(), picture.image.pixels.end(), [](Rgb p) { return p != Rgb{0, 0, 0}; }))
      throw SourceError(Where(picture.file, picture.line) + "picture 'path' must be all black");
    // Each picture is copied once per place; sheet pixel (left + x, top + y) sits at (top + y) *
    // sheet.width + left + x, e.g. left 16, top 0, x 2, y 1 on a 256-wide sheet gives index 274.
    for (const auto& [left, top] : placement.places)
      for (int y = 0; y < placement.height; ++y)
        for (int x = 0; x < placement.width; ++x)
          sheet.pixels[static_cast<std::size_t>((top + y) * sheet.width + left + x)] = picture.image.At(x, y);
  }
  return sheet;
}

Image LoadSheet(const std::filesystem::path& folder) {
  SpriteSources sources;
  const std::filesystem::path palette = folder / "palette.txt";
  // The palette comes first because ReadPictures looks up every row character in it.
  sources.ReadPalette(ReadFile(palette), palette.string());
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // The error_code overloads turn a listing failure into a SourceError with the folder named, not
  // a filesystem_error.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->path().extension() == ".pix") files.push_back(it->path());
  if (error) throw SourceError(folder.string() + ": cannot be listed: " + error.message());
  // Sorted by path, so pictures are read in name order and the same file is reported for a
  // duplicate on every run.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) sources.ReadPictures(ReadFile(file), file.string());
  return sources.Compose(folder.string());
}

}  // namespace Assets
