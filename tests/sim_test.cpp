// gobbler-sim on the shipped program folder (gb.bmp, leveldata/level1.gob): the trace's keys and
// values, replays, input served in its frames, pictures, and the errors that stop a run.
#include "sim.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "fixtures.h"
#include "replay/link.h"

namespace {

using Json = nlohmann::ordered_json;  // keeps the trace's key order, which the tests check

// The outcome of one in-process run: exit code, both streams as text, and the trace parsed into
// one JSON value per line.
struct SimRun {
  int exitCode = 0;
  std::string out;          // standard output: the trace
  std::string err;          // standard error
  std::vector<Json> lines;  // the trace, line by line
};

// Each line of text is parsed as its own JSON document; a line that is not JSON makes Json::parse
// throw, which fails the calling test.
std::vector<Json> ParseLines(const std::string& text) {
  std::vector<Json> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(Json::parse(line));
  return lines;
}

// gobbler-sim in-process on the shipped program folder, the trace on standard output and
// `script` as its input file; `args` come last, so they override.
SimRun RunSim(const std::vector<std::string>& args, const std::string& script = "") {
  // The scratch folder holds the input file while sim::Main reads it and is removed when RunSim
  // returns.
  TempProgramFolder scratch;
  // "--trace -" sends the trace to the `out` stream passed to sim::Main, so the test reads it
  // without a file.
  std::vector<std::string> all = {"--data", GOBBLER_PROGRAM_DIR, "--trace", "-"};
  if (!script.empty()) {
    scratch.WriteFile("input.txt", script);
    all.insert(all.end(), {"--input", (scratch.Path() / "input.txt").string()});
  }
  all.insert(all.end(), args.begin(), args.end());
  std::ostringstream out;
  std::ostringstream err;
  SimRun run;
  // Every call puts --data first, so the default data path given here has no effect on the run.
  run.exitCode = sim::Main(all, "/the/default/is/not/used", out, err);
  run.out = out.str();
  run.err = err.str();
  // Skipped on empty output so back() is never called on an empty string; a run that fails before
  // frame 0 writes nothing.
  if (!run.out.empty()) {
    EXPECT_EQ(run.out.back(), '\n') << "every trace line ends with a line end";
  }
  run.lines = ParseLines(run.out);
  return run;
}

// ordered_json keeps insertion order, so the vector lists the keys in the order the trace wrote
// them.
std::vector<std::string> Keys(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// The first line where two traces differ, for the failure message.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::istringstream inA(a), inB(b);
  std::string lineA, lineB;
  for (int n = 0;; ++n) {
    const bool moreA = static_cast<bool>(std::getline(inA, lineA));
    const bool moreB = static_cast<bool>(std::getline(inB, lineB));
    if (!moreA && !moreB) return "none";
    // When one text has fewer lines, the shorter side is shown as "(none)" against the other's
    // next line.
    if (lineA != lineB || moreA != moreB)
      return "line " + std::to_string(n) + ":\n  " + (moreA ? lineA : "(none)") + "\n  " + (moreB ? lineB : "(none)");
  }
}

// The order every trace line must carry its top-level keys in.
const char* const kTopKeys[] = {"frame",      "bInPlay",      "bPaused",       "bSoundOn",   "gLevel",
                                "gFoodsLeft", "gScreenWidth", "gScreenHeight", "SuperTimer", "gbSuperMode",
                                "Difficulty", "Gobbler",      "Ghosts",        "Foods",      "events"};

// Each trace key of the "Gobbler" object with the member it must equal, in the order the object
// lists them.
constexpr std::pair<const char*, Integer CGobbler::*> kHeroFields[] = {
    {"pSrcX", &CGobbler::pSrcX},           {"pSrcY", &CGobbler::pSrcY},
    {"pScreenX", &CGobbler::pScreenX},     {"pScreenY", &CGobbler::pScreenY},
    {"pDirection", &CGobbler::pDirection}, {"pBltX", &CGobbler::pBltX},
    {"pFrame", &CGobbler::pFrame},         {"pScore", &CGobbler::pScore},
    {"pLives", &CGobbler::pLives},         {"pbSuperGobbler", &CGobbler::pbSuperGobbler},
};
// The same pairing for each object in "Ghosts", in key order.
constexpr std::pair<const char*, Integer CGhosts::*> kGhostFields[] = {
    {"ghSrcX", &CGhosts::ghSrcX},
    {"ghSrcY", &CGhosts::ghSrcY},
    {"ghScreenX", &CGhosts::ghScreenX},
    {"ghScreenY", &CGhosts::ghScreenY},
    {"ghDirection", &CGhosts::ghDirection},
    {"ghFrame", &CGhosts::ghFrame},
    {"ghBltX", &CGhosts::ghBltX},
    {"ghColorPointer", &CGhosts::ghColorPointer},
    {"ghAlive", &CGhosts::ghAlive},
    {"gReleaseCounter", &CGhosts::gReleaseCounter},
    {"gReleaseFlag", &CGhosts::gReleaseFlag},
};

// Three frames with no input, so the game never starts: every line shows the title state, and
// frame 0 alone carries the beginning sound.
TEST(SimTrace, EveryLineCarriesTheKeysInOrderWithTheirTypes) {
  const SimRun run = RunSim({"--frames", "3"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // One trace line per frame, so --frames 3 gives exactly three lines.
  ASSERT_EQ(run.lines.size(), 3u);
  const std::vector<std::string> topKeys(std::begin(kTopKeys), std::end(kTopKeys));
  for (std::size_t i = 0; i < run.lines.size(); ++i) {
    const Json& line = run.lines[i];
    SCOPED_TRACE("frame " + std::to_string(i) + ": " + line.dump());
    EXPECT_EQ(Keys(line), topKeys);
    // The frame counter starts at 0 and matches the line's index.
    EXPECT_EQ(line["frame"], i);
    for (const char* flag : {"bInPlay", "bPaused", "bSoundOn", "gbSuperMode"})
      EXPECT_TRUE(line[flag] == True || line[flag] == False) << flag << " is a flag, -1 or 0";
    for (const char* number : {"gLevel", "gFoodsLeft", "gScreenWidth", "gScreenHeight", "SuperTimer"})
      EXPECT_TRUE(line[number].is_number_integer()) << number;
    EXPECT_EQ(line["Difficulty"], 0) << "Easy until another is chosen";
    EXPECT_TRUE(line["Gobbler"].is_null()) << "no hero before the first game";
    EXPECT_EQ(line["Ghosts"], Json::array()) << "no ghost before the first level";
    ASSERT_TRUE(line["Foods"].is_array());
    // Foods is 19 strings of 21 characters, one string per maze row, with '1' where a cell holds
    // food.
    ASSERT_EQ(line["Foods"].size(), 19u);
    for (const Json& row : line["Foods"]) EXPECT_EQ(row, std::string(21, '0')) << "no food before the first level";
    EXPECT_TRUE(line["events"].is_array());
  }
  EXPECT_EQ(run.lines[0]["bSoundOn"], True);
  EXPECT_EQ(run.lines[0]["gScreenWidth"], 210);
  // Compared as dumped text, so both key order (sound, then flags) and the escaped backslashes of
  // the path are checked.
  EXPECT_EQ(run.lines[0]["events"].dump(), R"([{"sound":"\\sounds\\GAMEBEGINNING.wav","flags":1}])");
  // The beginning sound is an event of frame 0 only; later frames start with an empty list.
  EXPECT_EQ(run.lines[1]["events"], Json::array());
}

// What the form holds after a frame, as the trace must show it.
struct FormState {
  // The form's fields copied once per frame, so they can be matched against that frame's trace
  // line afterwards.
  Integer bInPlay;
  // Empty before the first game, which the trace shows as null.
  std::optional<CGobbler> hero;
  std::vector<CGhosts> ghosts;
  MazeGrid<Integer> foods;
};

// RunGame calls the callback once after each frame with the frame number, the form and the
// platform; the copies it keeps are matched one for one against the trace lines.
TEST(SimTrace, AFrameInPlayShowsTheHeroTheGhostsAndTheFoodsAsTheFormHoldsThem) {
  sim::Options options;
  options.dataDir = GOBBLER_PROGRAM_DIR;
  options.frames = 12;
  // Each script line is "FRAME kind argument": Easy from the menu at frame 0, then a turn at
  // frames 2, 5 and 8.
  std::istringstream script("0 menu mnuEasy\n2 key Left\n5 key Up\n8 key Right\n");
  std::ostringstream trace;
  std::vector<FormState> seen;
  const int exitCode = sim::RunGame(options, replay::ParseScript(script, "script").events, &trace,
                                    [&](int, const frmGobbler& form, const HeadlessPlatform&) {
                                      seen.push_back({form.bInPlay, form.Gobbler, form.Ghosts, form.Foods});
                                    });
  ASSERT_EQ(exitCode, 0);
  const std::vector<Json> lines = ParseLines(trace.str());
  // One callback per traced frame, so index f in `seen` and in `lines` name the same frame.
  ASSERT_EQ(lines.size(), seen.size());

  int framesInPlay = 0;
  for (std::size_t f = 0; f < lines.size(); ++f) {
    const Json& line = lines[f];
    const FormState& form = seen[f];
    SCOPED_TRACE("frame " + std::to_string(f) + ": " + line.dump());
    EXPECT_EQ(line["bInPlay"], form.bInPlay);
    // Hero, ghosts and foods are checked only on frames in play; other frames are checked for
    // bInPlay alone.
    if (form.bInPlay != True) continue;
    ++framesInPlay;

    ASSERT_TRUE(form.hero.has_value());
    const Json& hero = line["Gobbler"];
    ASSERT_TRUE(hero.is_object());
    std::vector<std::string> heroKeys;
    for (const auto& [name, field] : kHeroFields) {
      heroKeys.push_back(name);
      // The member pointer reads the named field from the copied hero.
      EXPECT_EQ(hero[name], (*form.hero).*field) << name;
    }
    // Checked after the loop, so the key order is compared against kHeroFields as well as the
    // values.
    EXPECT_EQ(Keys(hero), heroKeys);

    ASSERT_FALSE(form.ghosts.empty()) << "level 1 has ghosts";
    ASSERT_EQ(line["Ghosts"].size(), form.ghosts.size());
    for (std::size_t g = 0; g < form.ghosts.size(); ++g) {
      std::vector<std::string> ghostKeys;
      for (const auto& [name, field] : kGhostFields) {
        ghostKeys.push_back(name);
        EXPECT_EQ(line["Ghosts"][g][name], form.ghosts[g].*field) << "ghost " << g << ", " << name;
      }
      EXPECT_EQ(Keys(line["Ghosts"][g]), ghostKeys) << "ghost " << g;
    }

    // Row y from the top, column x from the left.
    int foods = 0;
    for (int y = 0; y < kMazeRows; ++y) {
      // The trace stores the maze row by row, while form.foods is indexed column first, as
      // foods[x][y].
      const std::string row = line["Foods"][y];
      ASSERT_EQ(row.size(), 21u);
      for (int x = 0; x < kMazeColumns; ++x) {
        // Cell (3, 5), for example, is form.foods[3][5] and character 3 of row string 5.
        EXPECT_EQ(row[x], form.foods[x][y] == True ? '1' : '0') << "cell (" << x << ", " << y << ")";
        foods += row[x] == '1';
      }
    }
    // Counts '1' cells over the whole grid, so a trace of all zeros on a frame in play fails.
    EXPECT_GT(foods, 0) << "level 1 is laid with food";
  }
  EXPECT_GT(framesInPlay, 0);
}

// Two runs with seed 7 and the same script, which mixes turns, a screen size, a pause at 40 undone
// at 44 and a new game at 90, must write identical bytes.
TEST(SimTrace, TheSameSeedAndInputGiveTheSameTraceByteForByte) {
  const std::string script =
      "0 menu mnuEasy\n3 key Left\n9 key Up\n14 menu mnuTimesTwo\n20 key Down\n31 key Right\n40 menu mnuPause\n"
      "44 menu mnuPause\n60 key Left\n90 menu mnuEasy\n";
  const SimRun first = RunSim({"--frames", "250", "--seed", "7"}, script);
  const SimRun second = RunSim({"--frames", "250", "--seed", "7"}, script);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.lines.size(), 250u);
  // Whole strings are compared; on a failure FirstDifference points at the first line that
  // differs.
  EXPECT_TRUE(first.out == second.out) << "first difference: " << FirstDifference(first.out, second.out);
}

// With only File > New Game > Easy, two seeds must lead to different ghost positions within 60
// frames.
TEST(SimTrace, AnotherSeedChangesTheGhostsPaths) {
  const std::string script = "0 menu mnuEasy\n";
  const SimRun one = RunSim({"--frames", "60", "--seed", "1"}, script);
  const SimRun two = RunSim({"--frames", "60", "--seed", "2"}, script);
  ASSERT_EQ(one.lines.size(), two.lines.size());
  ASSERT_FALSE(one.lines.empty());
  // A menu event at frame 0 takes effect in frame 0, so the first line is already in play.
  ASSERT_EQ(one.lines[0]["bInPlay"], True) << "File > New Game > Easy started no game";
  bool moved = false;
  bool differ = false;
  for (std::size_t f = 0; f < one.lines.size(); ++f) {
    // `moved` notes any frame whose ghosts differ from frame 0's; `differ` notes any frame where
    // the two seeds' ghosts differ.
    moved = moved || one.lines[f]["Ghosts"] != one.lines[0]["Ghosts"];
    differ = differ || one.lines[f]["Ghosts"] != two.lines[f]["Ghosts"];
  }
  EXPECT_TRUE(moved) << "the ghosts stood still for 60 frames";
  EXPECT_TRUE(differ) << "seeds 1 and 2 gave the ghosts the same paths for 60 frames";
}

// Each case runs 10 frames on its script and then reads values from chosen frames' lines by JSON
// pointer.
TEST(SimInput, EachEventTakesEffectInTheFrameItNames) {
  struct Check {
    int frame;
    const char* pointer;   // into the frame's trace line
    const char* expected;  // JSON
  };
  struct Case {
    const char* name;
    const char* script;
    int exitCode;
    // Less than 10 when the script ends the run early: closing at frame 6 leaves frames 0 to 6,
    // seven lines.
    std::size_t lineCount;  // of a 10-frame run
    std::vector<Check> checks;
  };
  // The same event list frame 0 shows when sound is on.
  const char* const kBeginning = R"([{"sound":"\\sounds\\GAMEBEGINNING.wav","flags":1}])";
  // Widths follow from 210 by 190: TimesTwo gives 420 by 380, ThreeTimesOne 630 by 570. At frame
  // 6, TimesHalf then TimesTwo run in file order, leaving 420. Sound off at frame 0 drops the
  // beginning sound until sound is turned on at 3.
  const Case cases[] = {
      {"a screen size, in CR LF lines with a comment and blank lines",
       "# grow at frame 4\r\n\r\n   \r\n4 menu mnuTimesTwo\r\n",
       0,
       10,
       {{3, "/gScreenWidth", "210"},
        {4, "/gScreenWidth", "420"},
        {4, "/gScreenHeight", "380"},
        {9, "/gScreenWidth", "420"}}},
      {"lines out of frame order; two events of a frame in file order",
       "6 menu mnuTimesHalf\n2 menu mnuThreeTimesOne\n6 menu mnuTimesTwo\n",
       0,
       10,
       {{1, "/gScreenWidth", "210"},
        {2, "/gScreenWidth", "630"},
        {5, "/gScreenHeight", "570"},
        {6, "/gScreenWidth", "420"}}},
      {"sounds off before the first title, on again later",
       "0 menu mnuSoundOff\n3 menu mnuSoundOn\n",
       0,
       10,
       {{0, "/bSoundOn", "0"},
        {0, "/events", "[]"},
        {2, "/bSoundOn", "0"},
        {3, "/bSoundOn", "-1"},
        {3, "/events", kBeginning}}},
      {"pause and resume",
       "2 menu mnuPause\n5 menu mnuPause\n",
       0,
       10,
       {{1, "/bPaused", "0"}, {2, "/bPaused", "-1"}, {4, "/bPaused", "-1"}, {5, "/bPaused", "0"}}},
      {"key codes by number", "1 key 65\n2 key 13\n", 0, 10, {{1, "/gScreenWidth", "210"}}},
      {"the close button",
       "6 close\n",
       0,
       7,
       {{5, "/events", "[]"}, {6, "/events", R"([{"sound":"","flags":9},{"end":0}])"}}},
      {"File > Quit", "3 menu mnuQuit\n", 0, 4, {{3, "/events", R"([{"end":0}])"}}},
  };
  // The expected JSON is parsed and dumped again so its spacing in the case text does not matter,
  // only its value.
  for (const Case& c : cases) {
    const SimRun run = RunSim({"--frames", "10"}, c.script);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.err;
    ASSERT_EQ(run.lines.size(), c.lineCount) << c.name;
    for (const Check& check : c.checks) {
      // at() throws rather than reading past the end if a check names a frame the run did not
      // reach.
      const Json& line = run.lines.at(static_cast<std::size_t>(check.frame));
      EXPECT_EQ(line.at(Json::json_pointer(check.pointer)).dump(), Json::parse(check.expected).dump())
          << c.name << ": frame " << check.frame << ", " << check.pointer;
    }
  }
}

// A PNG file as 0x00RRGGBB pixels.
Surface LoadPng(const std::filesystem::path& file) {
  // IMG_Load failing gives an empty Surface; the loaded picture is converted to RGB888, where each
  // pixel is a 32-bit word whose top byte is dropped by the mask.
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> loaded(IMG_Load(file.c_str()), &SDL_FreeSurface);
  if (!loaded) return {};
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> rgb(
      SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB888, 0), &SDL_FreeSurface);
  Surface picture(rgb->w, rgb->h);
  for (int y = 0; y < rgb->h; ++y) {
    // Rows are found through pitch, which can be larger than width times four.
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch);
    for (int x = 0; x < rgb->w; ++x) picture.Pixel(x, y) = row[x] & 0xFFFFFF;
  }
  return picture;
}

// --png-frames "0,3-4" picks frame 0 and the range 3 to 4, so three of the six frames are written,
// each at the screen size of its frame.
TEST(SimPictures, ThePngsAreTheFramesAsPresentedAtTheirScreenSizes) {
  TempProgramFolder scratch;
  const std::filesystem::path dir = scratch.Path() / "pictures" / "run";  // made by the run
  const sim::Options options = sim::ParseArguments(
      {"--data", GOBBLER_PROGRAM_DIR, "--frames", "6", "--png", dir.string(), "--png-frames", "0,3-4"}, "");
  std::istringstream script("2 menu mnuTimesTwo\n3 menu mnuEasy\n4 menu mnuTimesHalf\n");
  struct Shown {
    Surface picGame;
    Surface picBG;
    Integer bInPlay;
  };
  std::vector<Shown> shown;
  ASSERT_EQ(sim::RunGame(options, replay::ParseScript(script, "script").events, nullptr,
                         [&](int, const frmGobbler& form, const HeadlessPlatform& platform) {
                           // The platform's game area is the form's picGame, so the callback's
                           // copy of picGame is the picture the PNG must hold.
                           ASSERT_EQ(platform.GameArea(), &form.picGame);
                           shown.push_back({form.picGame, form.picBG, form.bInPlay});
                         }),
            0);
  // The callback ran once for each of the six frames.
  ASSERT_EQ(shown.size(), 6u);

  std::set<std::string> written;
  // The exact set of names is compared, so a picture of frame 1, 2 or 5 would also fail.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) written.insert(entry.path().filename().string());
  EXPECT_EQ(written, (std::set<std::string>{"frame-00000.png", "frame-00003.png", "frame-00004.png"}));

  struct Expected {
    int frame;
    int width;
    int height;
  };
  // Frame 0 has the starting size, 210 by 190; TimesTwo at 2 gives 420 by 380 at 3; TimesHalf at 4
  // gives 105 by 95.
  for (const Expected& e : {Expected{0, 210, 190}, Expected{3, 420, 380}, Expected{4, 105, 95}}) {
    // PngPath gives the file name for a frame, as in the set above.
    const Surface png = LoadPng(sim::PngPath(dir, e.frame));
    const Shown& frame = shown[static_cast<std::size_t>(e.frame)];
    ASSERT_EQ(png.width, e.width) << "frame " << e.frame;
    ASSERT_EQ(png.height, e.height) << "frame " << e.frame;
    bool coloured = false;  // red and blue differ somewhere, so swapped channels would show
    for (int y = 0; y < png.height; ++y)
      for (int x = 0; x < png.width; ++x) {
        const std::uint32_t pixel = png.Pixel(x, y);
        // Red is bits 16 to 23 and blue bits 0 to 7 of the word.
        coloured = coloured || ((pixel >> 16) & 0xFF) != (pixel & 0xFF);
        // Every pixel must equal the game area the form held after that frame.
        ASSERT_EQ(pixel, frame.picGame.Pixel(x, y)) << "frame " << e.frame << ", pixel (" << x << ", " << y << ")";
      }
    EXPECT_TRUE(coloured) << "frame " << e.frame;
  }
  // In play the picture is the back buffer, here at 2:1.
  if (shown[3].bInPlay == True) {
    // At 2:1 each back-buffer pixel fills a 2 by 2 block: PNG pixel (5, 7) comes from picBG pixel
    // (2, 3).
    const Surface png = LoadPng(sim::PngPath(dir, 3));
    for (int y = 0; y < png.height; ++y)
      for (int x = 0; x < png.width; ++x)
        ASSERT_EQ(png.Pixel(x, y), shown[3].picBG.Pixel(x / 2, y / 2)) << "frame 3, pixel (" << x << ", " << y << ")";
  }
}

// Each case must fail before any frame runs: exit code 2, the reason and the usage line on
// standard error, and nothing on standard output.
TEST(SimErrors, BadArgumentsExitWith2AndSayWhy) {
  TempProgramFolder scratch;
  const std::string dir = scratch.Path().string();
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // Among them, a seed of 2 to the 64th does not fit and is refused like a negative one, and
  // --png-frames without --png is refused.
  const Case cases[] = {
      {{"--frames", "ten"}, "--frames: expected a whole number from 0, found \"ten\""},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames="}, "--frames needs a value"},
      {{"--seed", "-1"}, "--seed: expected a whole number"},
      {{"--seed", "18446744073709551616"}, "--seed: expected a whole number"},
      {{"--speed", "2"}, "unknown option \"--speed\""},
      {{"trace.jsonl"}, "unexpected argument \"trace.jsonl\""},
      {{"--png", dir, "--png-frames", "1-"}, "--png-frames \"1-\""},
      {{"--png", dir, "--png-frames", "0,,4"}, "--png-frames \"0,,4\""},
      {{"--png", dir, "--png-frames", "5-3"}, "runs backwards"},
      {{"--png-frames", "3"}, "--png-frames needs --png DIR"},
      {{"--input", dir + "/no-such-input.txt"}, "cannot read " + dir + "/no-such-input.txt"},
      {{"--input", replay::EncodeLink("https://x/", replay::LinkKind::Maze, "0")},
       "the link: a link to a maze, not to a replay"},
      {{"--input", "https://x/#replay=AAAA"}, "the link: the link is cut short or damaged"},
      {{"--trace", dir + "/no/such/folder/trace.jsonl"}, "cannot write the trace file"},
  };
  // `what` joins the arguments so a failure names the case.
  for (const Case& c : cases) {
    std::string what;
    for (const std::string& arg : c.args) what += arg + " ";
    const SimRun run = RunSim(c.args);
    EXPECT_EQ(run.exitCode, 2) << what;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << what << "\nstderr: " << run.err;
    EXPECT_NE(run.err.find("usage: gobbler-sim"), std::string::npos) << what;
    EXPECT_EQ(run.out, "") << what << ": nothing ran";
  }
}

TEST(SimErrors, BadInputLinesExitWith2NamingTheLine) {
  struct Case {
    const char* script;
    int line;
    const char* says;
  };
  // A keys line is "keys FRAME KEY +N KEY ..."; in the last case 2147483000 + 600 = 2147483600 is
  // accepted, but adding 48 more gives 2147483648, one above the largest 32-bit int.
  const Case cases[] = {
      {"0 key Space\n", 1, "unknown key \"Space\""},
      {"2 key 256\n", 1, "unknown key \"256\""},
      {"# warm up\n\n3 jump\n", 3, "unknown event \"jump\""},
      {"5 menu mnuPause\n\t\n7 Menu mnuPause\n", 3, "unknown event \"Menu\""},
      {"1 menu mnuEasy\nx menu mnuEasy\n", 2, "expected a frame number"},
      {"-1 close\n", 1, "expected a frame number"},
      {"99999999999 close\n", 1, "expected a frame number"},
      {"2 menu mnuNew\n", 1, "unknown menu item \"mnuNew\""},
      {"2 close now\n", 1, "expected FRAME close"},
      {"2 key\n", 1, "expected FRAME key NAME"},
      {"2 menu mnuEasy mnuPause\n", 1, "expected FRAME menu ITEM"},
      {"2\n", 1, "expected key, menu, close or focus-lost"},
      {"0 key Enter\nkeys\n", 2, "expected keys, the frame it starts in and the keys by their letters"},
      {"keys 12\n", 1, "expected keys, the frame it starts in and the keys by their letters"},
      {"keys L U\n", 1, "expected a frame number (a whole number from 0, or start), found \"L\""},
      {"keys -3 L\n", 1, "expected a frame number (a whole number from 0, or start), found \"-3\""},
      {"keys 3 L +2 X\n", 1, "unknown key \"X\" in a keys line (L, R, U, D or E"},
      {"keys 3 L +2 Left\n", 1, "unknown key \"Left\" in a keys line"},
      {"keys 3 L 65\n", 1, "unknown key \"65\" in a keys line"},
      {"keys 3 L -2 U\n", 1, "unknown key \"-2\" in a keys line"},
      {"keys 3 L +2\n", 1, "expected a key after \"+2\" (was the line cut short?)"},
      {"keys 3 L +\n", 1, "expected +N, a number of frames to move on, found \"+\""},
      {"keys 3 L ++2 U\n", 1, "expected +N, a number of frames to move on, found \"++2\""},
      {"keys 3 L +99999999999 U\n", 1, "expected +N, a number of frames to move on, found \"+99999999999\""},
      {"keys 2147483000 L +600 U +48 R\n", 1, "\"+48\" moves on past the last frame there can be"},
  };
  for (const Case& c : cases) {
    const SimRun run = RunSim({}, c.script);
    EXPECT_EQ(run.exitCode, 2) << c.script;
    // RunSim always writes the script to a file named input.txt, so each message begins with that
    // name.
    const std::string where = "input.txt, line " + std::to_string(c.line) + ": ";
    EXPECT_NE(run.err.find(where + c.says), std::string::npos) << c.script << "\nstderr: " << run.err;
    EXPECT_EQ(run.out, "") << c.script << ": nothing ran";
  }
}

// A replay of the shipped levels: seed 9, its own clock, Enter at frame 2, and 30 frames.
std::string ShippedReplay(int frames = 30) {
  // LevelsDigest is taken from the shipped folder, so the replay's levels line matches the levels
  // the run loads.
  return "replay 1\nseed 9\nlevels " + replay::LevelsDigest(GOBBLER_PROGRAM_DIR) +
         "\ntime 4147293 +26 +25\n2 key Enter\n9 key Up\nframes " + std::to_string(frames) + "\n";
}

TEST(SimReplays, AReplayPlaysItsOwnFramesSeedAndClockUnlessTheFramesAreGiven) {
  // With no --frames the replay's own "frames 30" sets the length.
  const SimRun own = RunSim({}, ShippedReplay());
  EXPECT_EQ(own.exitCode, 0) << own.err;
  ASSERT_EQ(own.lines.size(), 30u) << "the replay's frames, not the default 100";
  // Enter at frame 2 starts a game in that frame, -1 being True.
  EXPECT_EQ(own.lines[2]["bInPlay"], -1);

  // The same events as a plain script, with the replay's seed: the clock alone differs.
  const SimRun plain = RunSim({"--seed", "9", "--frames", "30"}, "2 key Enter\n9 key Up\n");
  // Same seed, same events and same length; only the replay's time line is absent from the plain
  // run.
  EXPECT_NE(own.out, plain.out) << "the replay's time of day steers the wandering ghosts";

  const SimRun fewer = RunSim({"--frames", "12"}, ShippedReplay());
  ASSERT_EQ(fewer.lines.size(), 12u);
  // Stopping after 12 frames must leave a byte-for-byte prefix of the full 30-frame trace.
  EXPECT_EQ(fewer.out, own.out.substr(0, fewer.out.size()));
}

TEST(SimReplays, AReplayOfOtherLevelsOrRulesOrFramesBeyondItsEndExitsWith2SayingSo) {
  struct Case {
    std::string replay;
    const char* says;
  };
  // Each replay is rejected for a single reason: a digest other than the shipped one, rules
  // version 2, an event at frame 40 past "frames 30", or a frame count above 1000000.
  const Case cases[] = {
      {"replay 1\nseed 9\nlevels 0123456789abcdef\nframes 30\n", "a replay of a game on other levels"},
      {"replay 2\nseed 9\n", "a replay of another version of the game's rules"},
      {"replay 1\nseed 9\nlevels 0123456789abcdef\n40 key Up\nframes 30\n", "beyond the replay's 30 frames"},
      {"replay 1\nseed 9\nlevels 0123456789abcdef\nframes 2000000\n", "expected a frame count from 0 to 1000000"},
  };
  // As with bad arguments, nothing may run: exit 2 and an empty trace.
  for (const Case& c : cases) {
    const SimRun run = RunSim({}, c.replay);
    EXPECT_EQ(run.exitCode, 2) << c.replay;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.replay << "\nstderr: " << run.err;
    EXPECT_EQ(run.out, "") << c.replay << ": nothing ran";
  }
}

// Without gb.bmp the game itself ends at start-up, so this is exit code 1 with a trace, not an
// argument error.
TEST(SimErrors, AMissingDataFolderIsTheGamesOwnBoxAndExitCode) {
  TempProgramFolder scratch;
  const std::filesystem::path missing = scratch.Path() / "nowhere";
  const SimRun run = RunSim({"--data", missing.string()});
  EXPECT_EQ(run.exitCode, 1);
  // Frame 0 is still traced, and the run stops after it.
  ASSERT_EQ(run.lines.size(), 1u) << "start-up ended the program: frame 0's line alone";
  const Json& line = run.lines[0];
  EXPECT_EQ(line["frame"], 0);
  EXPECT_TRUE(line["Gobbler"].is_null());
  const Json& events = line["events"];
  ASSERT_EQ(events.size(), 2u) << events.dump();
  // The message box event lists its text before its title; the text must contain the path to
  // gb.bmp.
  EXPECT_EQ(Keys(events[0]), (std::vector<std::string>{"messageBox", "title"}));
  EXPECT_NE(events[0]["messageBox"].get<std::string>().find((missing / "gb.bmp").string()), std::string::npos)
      << events[0].dump();
  EXPECT_EQ(events[0]["title"], "Gobbler");
  EXPECT_EQ(events[1].dump(), R"({"end":1})");
}

TEST(SimErrors, AFaultyLevelEndsTheRunInTheFrameThatLoadsIt) {
  TempProgramFolder folder;
  // gb.bmp is copied so start-up succeeds and only the level file is faulty.
  std::filesystem::copy_file(std::filesystem::path(GOBBLER_PROGRAM_DIR) / "gb.bmp", folder.Path() / "gb.bmp");
  folder.WriteFile("leveldata/level1.gob", "[Not a level]\r\n");
  // The game starts at frame 2, the frame in which the level is read.
  const SimRun run = RunSim({"--data", folder.Path().string()}, "2 menu mnuEasy\n");
  EXPECT_EQ(run.exitCode, 1);
  // Frames 0, 1 and 2 are traced, and the run ends in frame 2.
  ASSERT_EQ(run.lines.size(), 3u);
  const Json& events = run.lines[2]["events"];
  ASSERT_GE(events.size(), 2u);
  // The message box comes second to last, right before the end event; earlier events of that frame
  // are not checked.
  EXPECT_EQ(events[events.size() - 2].dump(),
            R"({"messageBox":"There was a problem with the initialization file!","title":"Error."})");
  EXPECT_EQ(events.back().dump(), R"({"end":1})");
}

// The program itself, started from the build: its own folder is its default data folder and
// its exit status is the run's.
TEST(SimProgram, RunsOnItsOwnFolderAndExitsWithTheRunsStatus) {
  // The input file lives in scratch for the whole loop, as each case's command may name it.
  TempProgramFolder scratch;
  const std::string script = "0 menu mnuEasy\n4 key Up\n7 menu mnuTimesHalf\n12 key Left\n";
  scratch.WriteFile("input.txt", script);
  const std::string input = (scratch.Path() / "input.txt").string();
  struct Case {
    std::string args;
    int exitCode;
  };
  // Exit 0 on a good run, 1 when the data folder is missing, 2 when the arguments are refused.
  const Case cases[] = {
      {"--frames 30 --seed 3 --input '" + input + "' --trace -", 0},
      {"--data '" + (scratch.Path() / "nowhere").string() + "' --frames 3", 1},
      {"--frames -3", 2},
  };
  for (const Case& c : cases) {
    // The shell runs the built program with each path in single quotes and discards standard
    // error, so only the trace reaches the pipe.
    const std::string command = std::string("'") + GOBBLER_SIM + "' " + c.args + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr) << command;
    std::string out;
    char buffer[4096];
    while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int status = pclose(pipe);
    // A run killed by a signal fails here rather than being read as an exit code.
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << command;
    if (c.exitCode == 0) {
      // The program had no --data, so its own folder must give the same trace as the shipped
      // folder does in process.
      const SimRun inProcess = RunSim({"--frames", "30", "--seed", "3"}, script);
      EXPECT_TRUE(out == inProcess.out) << "first difference: " << FirstDifference(out, inProcess.out);
    }
  }
}

}  // namespace
