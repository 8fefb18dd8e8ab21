// Prints the one table of `make bench` from the results bench/run.sh gathered in one run:
//   bench_table FRAMES.json SIM.json LOOP.json SPIN.json FULL_SCREEN.json [WEB.json]
// FRAMES and SIM are Google Benchmark JSON (medians of interleaved repetitions), LOOP, SPIN and
// FULL_SCREEN the reports of game_loop_bench, game_loop_bench --spin and --full-screen, WEB the
// browser build's (web_bench.mjs). Each
// figure stands beside the one it is measured against, with the aim and whether it was met; the
// misses are listed at the end.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "shell/screen_sizes.h"

namespace {

using nlohmann::json;

// Throws when the file cannot be opened, and json::parse throws on malformed text; either
// exception reaches main's catch, which prints it and returns 1.
json ReadJson(const char* path) {
  std::ifstream file(path);
  if (!file) throw std::runtime_error(std::string("cannot open ") + path);
  return json::parse(file);
}

// The median entry of a benchmark's repetitions, or nullptr.
const json* FindMedian(const json& results, const std::string& name) {
  // Without a "benchmarks" array there is nothing to search, so every row built from these results
  // reads "not measured".
  const auto benchmarks = results.find("benchmarks");
  if (benchmarks == results.end() || !benchmarks->is_array()) return nullptr;
  // Only the aggregate entry named "median" matches; single repetitions carry no aggregate_name,
  // so a run made without repetitions finds nothing. The pointer returned points into `results`
  // and lives only as long as it does.
  for (const json& entry : *benchmarks)
    if (entry.value("run_name", "") == name && entry.value("aggregate_name", "") == "median") return &entry;
  return nullptr;
}

// A benchmark's median processor time in microseconds, and its label.
struct Timing {
  // Processor time, not wall time, converted from the entry's own time unit.
  double us = 0.0;
  std::string label;
};

// Looks up the median entry by its full run name, such as "BM_PlayFrame/2", and scales cpu_time to
// microseconds.
std::optional<Timing> Median(const json& results, const std::string& name) {
  const json* entry = FindMedian(results, name);
  if (entry == nullptr) return std::nullopt;
  const std::string unit = entry->value("time_unit", "ns");
  // A missing time_unit counts as nanoseconds; any unit other than ns, us or ms is scaled as
  // seconds. For example, cpu_time 2500 in "ns" gives 2.5 us.
  const double perUnit = unit == "ns" ? 1e-3 : unit == "us" ? 1.0 : unit == "ms" ? 1e3 : 1e6;
  return Timing{entry->value("cpu_time", 0.0) * perUnit, entry->value("label", "")};
}

// Google Benchmark writes user counters as top-level keys of the entry, so the counter is read by
// its name, such as "frames/s".
std::optional<double> MedianCounter(const json& results, const std::string& name, const std::string& counter) {
  const json* entry = FindMedian(results, name);
  if (entry == nullptr || !entry->contains(counter)) return std::nullopt;
  return (*entry)[counter].get<double>();
}

// Collects rows in the order the *Rows functions add them and prints them all at once, followed by
// the list of misses.
class Table {
 public:
  // One row: what was measured, its figure, what it stands against, the aim, and the verdict
  // (empty when the row has no aim).
  void Row(const std::string& what, const std::string& figure, const std::string& against, const std::string& aim,
           std::optional<bool> met, const std::string& miss = "") {
    // The verdict follows the optional: no value gives an empty cell, true gives "met" and false
    // gives "NOT met". Every row has exactly five cells, which Print indexes without checking.
    rows_.push_back({what, figure, against, aim, !met ? "" : *met ? "met" : "NOT met"});
    // The miss line is only kept for a false verdict, so rows without an aim never appear under
    // "Missed".
    if (met && !*met) misses_.push_back(what + ": " + miss);
  }
  // A missing result counts as a miss, so the summary never claims "Every aim met" while a figure
  // is absent.
  void Missing(const std::string& what) { Row(what, "not measured", "", "", false, "no result"); }

  void Print() const {
    // Column widths are the longest cell in each column over the header and every row.
    std::size_t widths[5] = {0, 0, 0, 0, 0};
    const auto widen = [&](const std::vector<std::string>& cells) {
      for (std::size_t i = 0; i < 5; ++i) widths[i] = std::max(widths[i], cells[i].size());
    };
    const std::vector<std::string> header = {"measured", "figure", "against", "aim", "verdict"};
    widen(header);
    for (const auto& row : rows_) widen(row);
    const auto line = [&](const std::vector<std::string>& cells) {
      std::string text;
      for (std::size_t i = 0; i < 5; ++i) {
        // Each cell is padded to its column width, the last one included; the padding left
        // trailing at the end of the line is then stripped.
        text += cells[i] + std::string(widths[i] - cells[i].size(), ' ');
        if (i < 4) text += "  ";
      }
      while (!text.empty() && text.back() == ' ') text.pop_back();
      std::cout << text << "\n";
    };
    line(header);
    // The rule's length is the sum of the widths plus 8, the four two-space gaps between the five
    // columns. For example, widths summing to 60 give a rule 68 characters long.
    std::size_t total = 8;
    for (const std::size_t width : widths) total += width;
    std::cout << std::string(total, '-') << "\n";
    for (const auto& row : rows_) line(row);
    std::cout << "\n";
    // With no misses, a single closing line replaces the list.
    if (misses_.empty()) {
      std::cout << "Every aim met.\n";
      return;
    }
    std::cout << "Missed:\n";
    for (const std::string& miss : misses_) std::cout << "  " << miss << "\n";
  }

 private:
  std::vector<std::vector<std::string>> rows_;
  std::vector<std::string> misses_;
};

// Formats one double into a 64-byte buffer; longer output is cut short by snprintf. Lines that
// need several values are built by joining several Format calls.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// One row per screen size. The benchmark argument is the index into kScreenSizes, so both run
// names end in "/index".
void FrameRows(Table& table, const json& frames) {
  for (std::size_t size = 0; size < kScreenSizes.size(); ++size) {
    const std::string arg = "/" + std::to_string(size);
    const auto frame = Median(frames, "BM_PlayFrame" + arg);
    const auto copy = Median(frames, "BM_MemcpyFrame" + arg);
    // The size's menu caption names the row; the benchmark label with the pixel size is added only
    // once both timings exist.
    const std::string what = "play frame composed, " + std::string(MenuItemCaption(kScreenSizes[size].item));
    if (!frame || !copy) {
      table.Missing(what);
      continue;
    }
    // For example, a 48 us frame beside a 12 us memcpy gives 4.0x. That misses the aim, and the
    // miss reads "4.0x of memcpy, 1.3x over the aim".
    const double ratio = frame->us / copy->us;
    table.Row(what + " (" + frame->label + ")", Format("%.1f us", frame->us),
              Format("memcpy of the frame %.1f us", copy->us) + Format(" (%.2fx)", ratio), "within 3x of memcpy",
              ratio <= 3.0, Format("%.1fx of memcpy", ratio) + Format(", %.1fx over the aim", ratio / 3.0));
  }
}

void StretchRows(Table& table, const json& frames) {
  // The arguments are the destination size in percent of the back buffer and match the run names
  // BM_StretchBlt/300 and BM_SdlSoftStretch/300, then /50.
  for (const auto& [arg, what] : {std::pair{"/300", "StretchBlt 210x190 to 630x570 (3:1)"},
                                  std::pair{"/50", "StretchBlt 210x190 to 105x95 (1:2)"}}) {
    const auto ours = Median(frames, std::string("BM_StretchBlt") + arg);
    const auto sdl = Median(frames, std::string("BM_SdlSoftStretch") + arg);
    if (!ours || !sdl) {
      table.Missing(what);
      continue;
    }
    // The aim is met when ratio <= 1, so a tie with SDL counts as met.
    const double ratio = ours->us / sdl->us;
    table.Row(what, Format("%.1f us", ours->us), Format("SDL_SoftStretch %.1f us", sdl->us) + Format(" (%.2fx)", ratio),
              "no slower than SDL", ratio <= 1.0, Format("%.2fx of SDL's time", ratio));
  }
}

void LoopRows(Table& table, const json& loop, const json& spin) {
  // game_loop_bench writes cpu_percent only when frames were timed, so its absence in either
  // report leaves one missing row for all the loop figures.
  if (!loop.contains("cpu_percent") || !spin.contains("cpu_percent")) {
    table.Missing("game loop under Xvfb");
    return;
  }
  const double cpu = loop["cpu_percent"].get<double>();
  const double spinCpu = spin["cpu_percent"].get<double>();
  // Two conditions must both hold. For example, 0.4 % beside a spinning loop at 60 % passes (40 <
  // 60), but the same 0.4 % beside 30 % fails the second test.
  const bool cpuMet = cpu < 1.0 && cpu * 100.0 < spinCpu;
  // The third column shows the spinning share as a fraction, such as "1/150" for 0.4 % beside 60
  // %; a zero game figure prints "1/0".
  table.Row(Format("game loop, paused play, %.0f s in a real window", loop["run_seconds"].get<double>()),
            Format("%.2f %% of a core", cpu),
            Format("spinning loop %.1f %%", spinCpu) + Format(" (1/%.0f)", cpu > 0.0 ? spinCpu / cpu : 0.0),
            "under 1 %, under 1/100 of spinning", cpuMet, Format("%.2f %% of a core", cpu));
  // Median, p99 and max lateness in one cell, used for the game's report and the spinning one
  // alike.
  const auto lateness = [](const json& report) {
    return Format("%.2f", report["late_median_ms"].get<double>()) +
           Format(" / %.2f", report["late_p99_ms"].get<double>()) +
           Format(" / %.2f ms", report["late_max_ms"].get<double>());
  };
  // Only the game's p99 is judged; the spinning figures stand beside it for comparison.
  const double p99 = loop["late_p99_ms"].get<double>();
  table.Row(Format("frame start after due, median / p99 / max (%.0f frames)", loop["frames_timed"].get<double>()),
            lateness(loop), "spinning " + lateness(spin), "p99 within 2 ms", p99 <= 2.0, Format("p99 %.2f ms", p99));
  // The report writes -1 when no title frame was painted, and the default is also -1, so an absent
  // key and an unpainted frame both read as missing.
  const double firstFrame = loop.value("first_title_frame_ms", -1.0);
  if (firstFrame < 0.0)
    table.Missing("start-up to the first title frame shown");
  else
    table.Row("start-up to the first title frame shown", Format("%.0f ms", firstFrame), "", "within 150 ms",
              firstFrame <= 150.0, Format("%.0f ms", firstFrame));
  // A missing key reads as 0 MB.
  const double memory = loop.value("peak_memory_mb", 0.0);
  table.Row("peak memory of the game", Format("%.1f MB", memory), "", "under 60 MB", memory < 60.0,
            Format("%.1f MB", memory));
}

// The paused game in full screen on a 1920x1080 display, beside the same game in its window.
void FullScreenRow(Table& table, const json& fullScreen, const json& loop) {
  // The row is judged only when the report says the switch to full screen took place; otherwise
  // one missing row stands in its place.
  if (!fullScreen.contains("cpu_percent") || !fullScreen.value("full_screen", false)) {
    table.Missing("game loop, paused play, full screen 1920x1080");
    return;
  }
  const double cpu = fullScreen["cpu_percent"].get<double>();
  // A [width, height] pair: where the game area was placed at the latest timed frame.
  const json& shown = fullScreen["game_area_shown"];
  // Against the windowed game's share; a windowed report without cpu_percent shows 0.00 % there.
  table.Row("game loop, paused play, full screen 1920x1080 (game area " + std::to_string(shown[0].get<int>()) + "x" +
                std::to_string(shown[1].get<int>()) + ")",
            Format("%.2f %% of a core", cpu), Format("in a window %.2f %%", loop.value("cpu_percent", 0.0)),
            "under 1 %", cpu < 1.0, Format("%.2f %% of a core", cpu));
}

// Both counters come from the untraced run and the frame rate also from the traced one; all three
// must exist, or one missing row stands for the group.
void SimRows(Table& table, const json& sim) {
  const auto fps = MedianCounter(sim, "BM_Sim/play_no_trace", "frames/s");
  const auto share = MedianCounter(sim, "BM_Sim/play_no_trace", "play share");
  const auto traced = MedianCounter(sim, "BM_Sim/play_trace", "frames/s");
  if (!fps || !share || !traced) {
    table.Missing("gobbler-sim play");
    return;
  }
  // The play share is a fraction, so 0.85 prints as 85 %; with no aim the verdict is left empty
  // and the row is never a miss.
  table.Row(Format("gobbler-sim on level 1, %.0f %% play frames", *share * 100.0), Format("%.0f frames/s", *fps),
            Format("with the trace %.0f frames/s", *traced), "", std::nullopt);
}

// A replay's link: the autopilot's 1,500-frame game; and the games the watch mode keeps along its
// long replay.
void LinkRow(Table& table, const json& link) {
  // The link length is the judged figure, met when under 2,000 characters; the replay's size in
  // bytes stands beside it.
  const double characters = link["link_characters"].get<double>();
  table.Row(Format("replay link of the autopilot's %.0f-frame game", link["frames"].get<double>()),
            Format("%.0f characters", characters), Format("replay %.0f bytes", link["replay_bytes"].get<double>()),
            "under 2,000 characters", characters < 2000.0, Format("%.0f characters", characters));
  // Without kept_games only the link row is added.
  if (!link.contains("kept_games")) return;
  // The watch mode's games kept along the long replay for its jumps, at each screen size: the
  // memory a phone gives them, and what keeping them adds to the pass through the replay.
  for (const json& kept : link["kept_games"]) {
    // For example, 12,582,912 bytes is 12.0 MiB, under the 16 MiB aim.
    const double mib = kept["bytes"].get<double>() / (1024.0 * 1024.0);
    // Kept games at that size; the per-game KiB in the third column divides the bytes by this
    // count.
    const double games = kept["games"].get<double>();
    const double passMs = kept["pass_ms"].get<double>();
    // The pass time without keeping games gives the base that passMs is compared with in the third
    // column.
    const double noneMs = kept["pass_ms_keeping_none"].get<double>();
    table.Row(Format("watch mode: the games kept along the %.0f-frame replay at ", link["seek_frames"].get<double>()) +
                  kept["size"].get<std::string>(),
              Format("%.1f MiB", mib),
              Format("%.0f games of ", games) + Format("%.0f KiB", kept["bytes"].get<double>() / games / 1024.0) +
                  Format("; the pass that keeps them %.0f ms", passMs) + Format(", %.0f ms keeping none", noneMs),
              "under 16 MiB", mib < 16.0, Format("%.1f MiB", mib));
  }
}

// The browser build as make web-run serves it, and Lighthouse's view of it.
void WebRows(Table& table, const json& web) {
  // The three sections read without further checks must all be present; otherwise one missing row
  // stands for the whole browser build.
  if (!web.contains("site_bytes") || !web.contains("lighthouse") || !web.contains("coverage")) {
    table.Missing("browser build");
    return;
  }
  const json& bytes = web["site_bytes"];
  // Judged on the brotli size, with "1 MB" taken as 1,024 KiB; the gzip and plain sizes are only
  // shown.
  const double brotli = bytes["brotli"].get<double>() / 1024.0;
  table.Row("browser build, the whole site as sent with brotli", Format("%.0f KiB", brotli),
            Format("gzip %.0f KiB", bytes["gzip"].get<double>() / 1024.0) +
                Format(", plain %.0f KiB", bytes["plain"].get<double>() / 1024.0),
            "under 1 MB", brotli < 1024.0, Format("%.0f KiB", brotli));
  const json& firstFrame = web["first_title_frame_ms"];
  // The median over several page loads, whose count is named in the row.
  const double firstFrameMs = firstFrame["median"].get<double>();
  table.Row("page load to the first title frame, headless Chromium, median of " +
                std::to_string(firstFrame["loads"].get<int>()),
            Format("%.0f ms", firstFrameMs), "", "within 150 ms", firstFrameMs <= 150.0,
            Format("%.0f ms", firstFrameMs));
  const double cpu = web["paused_cpu_percent"].get<double>();
  table.Row(Format("page's processor use, paused game, %.0f s", web["paused_seconds"].get<double>()),
            Format("%.2f %% of a core", cpu), "", "under 1 %", cpu < 1.0, Format("%.2f %% of a core", cpu));
  const double desktopArea = web["coverage"]["desktop_area_percent"].get<double>();
  table.Row("the game at 1:1 on a 1920x1080 page: its share of the page", Format("%.0f %%", desktopArea), "",
            "at least 45 %", desktopArea >= 45.0, Format("%.0f %%", desktopArea));
  const double phoneWidth = web["coverage"]["phone_width_percent"].get<double>();
  table.Row("the game at 1:1 on a 390x844 phone: its share of the width", Format("%.0f %%", phoneWidth), "",
            "at least 80 %", phoneWidth >= 80.0, Format("%.0f %%", phoneWidth));

  // The editor figures are optional; without both sections the editor gets a single missing row.
  if (web.contains("editor_paint_ms") && web.contains("editor_bytes")) {
    const json& paint = web["editor_paint_ms"];
    const double p95 = paint["p95"].get<double>();
    table.Row("maze editor: a painted cell to the joined, checked, redrawn maze, p95 of " +
                  std::to_string(paint["paints"].get<int>()),
              Format("%.1f ms", p95),
              Format("median %.1f ms", paint["median"].get<double>()) +
                  Format(", longest %.1f ms", paint["max"].get<double>()),
              "under 16 ms", p95 < 16.0, Format("%.1f ms", p95));
    const json& added = web["editor_bytes"];
    // The room, markup and style add up to the judged figure; the room alone is repeated in the
    // third column.
    const double editorKiB =
        (added["room"].get<double>() + added["markup"].get<double>() + added["style"].get<double>()) / 1024.0;
    table.Row("maze editor: its room, markup and style as sent with brotli", Format("%.1f KiB", editorKiB),
              Format("room %.1f KiB; its C++ in the wasm not counted", added["room"].get<double>() / 1024.0),
              "under 60 KiB", editorKiB < 60.0, Format("%.1f KiB", editorKiB));
  } else {
    table.Missing("maze editor");
  }

  const json& lighthouse = web["lighthouse"];
  const std::string lighthouseRun =
      "Lighthouse " + lighthouse["version"].get<std::string>() + ", mobile, simulated 4G: ";
  // Each score with its aim, and in a miss the audits of its category that fell short.
  for (const auto& [key, category, aim] :
       {std::tuple{"performance", "performance", 95}, std::tuple{"accessibility", "accessibility", 100},
        std::tuple{"best_practices", "best-practices", 100}}) {
    // The JSON key differs from the category name for best practices ("best_practices" against
    // "best-practices"), hence both in the tuple.
    const int score = lighthouse[key].get<int>();
    std::string shortfalls;
    for (const json& shortfall : lighthouse["shortfalls"]) {
      const std::string text = shortfall.get<std::string>();
      // Shortfalls are strings prefixed with "category: ". The prefix is stripped and the rest
      // joined, so "accessibility: color contrast" becomes " (short: color contrast", closed with
      // ")" in the miss text.
      if (text.starts_with(std::string(category) + ": "))
        shortfalls += (shortfalls.empty() ? " (short: " : "; ") + text.substr(std::string(category).size() + 2);
    }
    // A full-score aim reads "100" and any other reads "at least N"; both are judged by score >=
    // aim.
    table.Row(lighthouseRun + category, std::to_string(score), "",
              aim == 100 ? "100" : "at least " + std::to_string(aim), score >= aim,
              std::to_string(score) + (shortfalls.empty() ? "" : shortfalls + ")"));
  }
  // Read here but added last, after the optional replay-jump row, so time to interactive closes
  // the table.
  const double interactive = lighthouse["interactive_ms"].get<double>() / 1000.0;
  if (web.contains("replay_jump")) {
    const json& jump = web["replay_jump"];
    const double ms = jump["median_ms"].get<double>();
    table.Row("watch mode: a jump from the first frame to the last of " + Format("%.0f", jump["frames"].get<double>()) +
                  ", median of " + std::to_string(jump["jumps"].get<int>()),
              Format("%.0f ms", ms), "", "under 100 ms", ms < 100.0, Format("%.0f ms", ms));
  }
  table.Row(lighthouseRun + "time to interactive", Format("%.1f s", interactive), "", "under 4 s", interactive < 4.0,
            Format("%.1f s", interactive));
}

}  // namespace

int main(int argc, char** argv) {
  // Six result files are required and a seventh, the browser build's, is optional. A wrong count
  // prints the usage and exits with 2.
  if (argc != 7 && argc != 8) {
    std::cerr << "usage: bench_table FRAMES.json SIM.json LOOP.json SPIN.json FULL_SCREEN.json LINK.json [WEB.json]\n";
    return 2;
  }
  try {
    const json frames = ReadJson(argv[1]);
    const json sim = ReadJson(argv[2]);
    const json loop = ReadJson(argv[3]);
    const json spin = ReadJson(argv[4]);
    const json fullScreen = ReadJson(argv[5]);
    const json link = ReadJson(argv[6]);
    // The calls below fix the order of the rows in the printed table.
    Table table;
    FrameRows(table, frames);
    StretchRows(table, frames);
    LoopRows(table, loop, spin);
    FullScreenRow(table, fullScreen, loop);
    SimRows(table, sim);
    LinkRow(table, link);
    // The browser file is read only when given; a file that cannot be read still ends the whole
    // run with status 1.
    if (argc == 8) WebRows(table, ReadJson(argv[7]));
    // Printing happens only after every file was read and every row was built, so an exception
    // leaves no partial table.
    table.Print();
  } catch (const std::exception& error) {
    std::cerr << "bench_table: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
