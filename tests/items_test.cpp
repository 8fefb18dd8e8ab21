/*
 * Checks ItemReader, which splits level text into items. A line end or a comma closes an item,
 * blanks before an item are skipped, and quotes group an item and are dropped. The reader keeps
 * each item's line and column, and Open reads a file under a byte limit and reports why it refused
 * one.
 */
#include "platform/items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"

namespace {

struct ItemsCase {
  const char* name;
  std::string text;
  std::vector<std::string> items;
};

// Reads until ReadItem yields no item, which leaves the reader at its end.
std::vector<std::string> ReadAll(ItemReader& reader) {
  std::vector<std::string> items;
  while (std::optional<std::string> item = reader.ReadItem()) items.push_back(*item);
  return items;
}

TEST(ItemReader, SplitsTextIntoItems) {
  const ItemsCase cases[] = {
      {"CR LF line ends", "[LevelID]\r\n1\r\n", {"[LevelID]", "1"}},
      {"LF line ends", "[LevelID]\n1\n", {"[LevelID]", "1"}},
      {"no line end after the last item", "a\r\nb", {"a", "b"}},
      {"a comma ends an item", "a,b\r\nc", {"a", "b", "c"}},
      {"blanks before an item are skipped", "   [Map]\r\n\t 7", {"[Map]", "7"}},
      {"blanks inside and after an item stay", "09 07 \r\n", {"09 07 "}},
      {"a quoted item loses its quotes", "\"a, b\",c\r\n", {"a, b", "c"}},
      {"text after the closing quote is dropped", "\"a\"xyz,b\r\n", {"a", "b"}},
      {"an unclosed quote runs to the end", "\"abc", {"abc"}},
      {"a blank line is an empty item", "a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"a comma at the line end", "a,\r\nb", {"a", "", "b"}},
      {"a lone CR belongs to the item", "a\rb\r\n", {"a\rb"}},
      {"an empty text has no items", "", {}},
  };
  // AtEnd after the last item shows that no input was left unread, including trailing line ends.
  for (const ItemsCase& c : cases) {
    ItemReader reader(c.text);
    EXPECT_EQ(ReadAll(reader), c.items) << c.name;
    EXPECT_TRUE(reader.AtEnd()) << c.name;
  }
}

TEST(ItemReader, TellsWhereEachItemBegins) {
  ItemReader reader("first\r\n  second,third\nfourth");
  // Columns count from 1 after leading blanks are skipped: "second" begins at column 3, and
  // "third" at column 10, just past the comma after "second". A lone LF ends a line just as CR LF
  // does.
  const std::vector<std::pair<int, int>> expected = {{1, 1}, {2, 3}, {2, 10}, {3, 1}};
  for (const auto& [line, column] : expected) {
    ASSERT_TRUE(reader.ReadItem());
    EXPECT_EQ(reader.ItemLine(), line);
    EXPECT_EQ(reader.ItemColumn(), column);
  }
  EXPECT_FALSE(reader.ReadItem());
}

TEST(ItemReader, OpensFilesAndReportsMissingOnes) {
  TempProgramFolder folder;
  folder.WriteFile("leveldata/level1.gob", "[Ruvazav Gobbler Initailization File V1.0]\r\n[LevelID]\r\n");
  std::string error;
  std::optional<ItemReader> reader = ItemReader::Open((folder.Path() / "leveldata/level1.gob").string(), 1000, error);
  ASSERT_TRUE(reader) << error;
  EXPECT_EQ(ReadAll(*reader), (std::vector<std::string>{"[Ruvazav Gobbler Initailization File V1.0]", "[LevelID]"}));

  // The reason follows the file's name, which its reader says.
  EXPECT_FALSE(ItemReader::Open((folder.Path() / "leveldata/level9.gob").string(), 1000, error));
  // The error gives only the reason; the file's name is not part of it.
  EXPECT_EQ(error, "it does not exist");
  EXPECT_FALSE(ItemReader::Open(folder.Path().string(), 1000, error)) << "a folder is not a text file";
  EXPECT_EQ(error, "it is not a file");
}

TEST(ItemReader, RefusesAFileLargerThanItsLimit) {
  TempProgramFolder folder;
  folder.WriteFile("full.gob", std::string(100, 'a'));
  std::string error;
  // The limit is inclusive: 100 bytes pass a limit of 100 but fail a limit of 99, and the error
  // names the limit.
  EXPECT_TRUE(ItemReader::Open((folder.Path() / "full.gob").string(), 100, error)) << "exactly the limit: " << error;
  EXPECT_FALSE(ItemReader::Open((folder.Path() / "full.gob").string(), 99, error));
  EXPECT_NE(error.find("larger than 99 bytes"), std::string::npos) << error;
}

}  // namespace
