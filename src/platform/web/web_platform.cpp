// The browser platform's window, clocks and sound: the canvas and the page's menu bar, message
// box and notices, the waits that give the browser back (Asyncify), Web Audio under the shared
// cue rules. Its input is web_input.cpp's; the page's side of every call is GobblerPage
// (site/page.js and the rooms it gathers); the program is src/app/web_main.cpp.
#include "web_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/regular_file.h"

namespace {

// The page's side of each call: GobblerPage in site/page.js.
EM_JS(void, page_build_menus, (const char* table), { GobblerPage.buildMenus(UTF8ToString(table)); });
EM_JS(void, page_set_checked, (const char* name, int checked), {
  GobblerPage.setChecked(UTF8ToString(name), checked != 0);
});
EM_JS(void, page_present, (const std::uint32_t* pixels, int width, int height), {
  GobblerPage.present(HEAPU32.subarray(pixels >> 2, (pixels >> 2) + width * height), width, height);
});
// The paused notice in both wordings: the page shows the one of what the player holds.
EM_JS(void, page_show_paused, (const char* keys, const char* touch), {
  GobblerPage.showPaused(keys ? { keys: UTF8ToString(keys), touch: UTF8ToString(touch) } : null);
});
EM_JS(void, page_show_score_line, (int level, int score, int lives), { GobblerPage.showScoreLine(level, score, lives); });
EM_JS(void, page_frame_done, (), { GobblerPage.frameDone(); });
EM_JS(void, page_game_in_play, (int inPlay), { GobblerPage.gameInPlay(inPlay != 0); });
EM_ASYNC_JS(void, page_message_box, (const char* text, const char* title), {
  await GobblerPage.messageBox(UTF8ToString(text), UTF8ToString(title));
});
EM_JS(double, page_time_of_day, (), {
  const now = new Date();
  return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() + now.getMilliseconds() / 1000;
});
EM_ASYNC_JS(int, page_load_cue, (const char* path), { return await GobblerPage.loadCue(UTF8ToString(path)); });
EM_JS(void, page_start_cue, (const char* path), { GobblerPage.startCue(UTF8ToString(path)); });
EM_JS(void, page_make_alert, (const std::int16_t* samples, int count, int rate), {
  GobblerPage.makeAlert(HEAP16.subarray(samples >> 1, (samples >> 1) + count), rate);
});
EM_JS(int, page_sample_rate, (), { return GobblerPage.sampleRate(); });
EM_JS(void, page_start_alert, (), { GobblerPage.startAlert(); });
EM_JS(void, page_silence, (), { GobblerPage.silence(); });
EM_JS(int, page_playing, (), { return GobblerPage.playing() ? 1 : 0; });
EM_ASYNC_JS(int, page_wake_sound, (), { return await GobblerPage.wakeSound() ? 1 : 0; });
EM_JS(void, page_rest_sound, (), { GobblerPage.restSound(); });
// A wait for messages: over at its time, or as soon as WakeWait ends it.
EM_ASYNC_JS(void, page_wait_for_input, (double milliseconds), { await GobblerPage.waitForInput(milliseconds); });
EM_JS(void, page_wake_wait, (), { GobblerPage.wakeWait(); });

// The menu table as the page reads it: one entry a line, "kind|name|caption|item number" (-1
// for entries that are not items). An item right in a menu of the bar is a command (Pause,
// Quit); the items of a submenu are choices, one of them checked (a difficulty, a screen size,
// sounds on or off).
std::string MenuTableText() {
  std::string text;
  int depth = 0;
  for (const MenuEntry& entry : kMenuBar) {
    const char* kind = "";
    switch (entry.kind) {
      case MenuEntry::Kind::Menu:
        kind = "menu";
        ++depth;
        break;
      case MenuEntry::Kind::Submenu:
        kind = "submenu";
        ++depth;
        break;
      case MenuEntry::Kind::Item:
        kind = depth > 1 ? "choice" : "command";
        break;
      case MenuEntry::Kind::Command:
        continue;  // the desktop's own: the page keeps nothing, and shares a game by its link
      case MenuEntry::Kind::Separator:
        kind = "separator";
        break;
      case MenuEntry::Kind::End:
        kind = "end";
        --depth;
        break;
    }
    const int item = entry.item ? static_cast<int>(*entry.item) : -1;
    text += std::string(kind) + "|" + std::string(entry.name) + "|" + std::string(entry.caption) + "|" +
            std::to_string(item) + "\n";
  }
  return text;
}

}  // namespace

WebPlatform* WebPlatform::active_ = nullptr;

WebPlatform::WebPlatform(Options options) : Platform(options.seed.value_or(MakeSeed())), options_(options) {
  std::string fontError;
  font_ = GlyphFont::Load(GlyphFont::kPixelSize, fontError);
  if (!font_) LogError(fontError + "; the score line is not drawn");
  BuildWindow();
  active_ = this;
  if (options.firstCommand) MenuChosen(*options.firstCommand);
}

void WebPlatform::BuildWindow() {
  BuildTouchPad();
  page_build_menus(MenuTableText().c_str());
  const std::array<bool, kMenuItemCount> checked = InitialCheckMarks();
  for (const MenuEntry& entry : kMenuBar)
    if (entry.item) page_set_checked(std::string(entry.name).c_str(), checked[static_cast<std::size_t>(*entry.item)] ? 1 : 0);
}

WebPlatform::~WebPlatform() {
  active_ = nullptr;
  page_show_paused(nullptr, nullptr);
  page_silence();
}

// --- Clocks and pauses ---

bool WebPlatform::QueryPerformanceFrequency(std::int64_t& frequency) {
  frequency = kCounterFrequency;
  return true;
}

std::int64_t WebPlatform::QueryPerformanceCounter() {
  return static_cast<std::int64_t>(emscripten_get_now() * (kCounterFrequency / 1000));
}

std::uint32_t WebPlatform::timeGetTime() {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(emscripten_get_now()));
}

void WebPlatform::Sleep(std::uint32_t milliseconds) {
  HoldUntil(QueryPerformanceCounter() +
            static_cast<std::int64_t>(ConvertTicks(milliseconds, 1000, kCounterFrequency)));
}

void WebPlatform::WaitForMessages(std::int64_t ticks, std::int64_t ticksPerSecond) {
  if (ticks <= 0 || ticksPerSecond <= 0) {
    HoldUntil(QueryPerformanceCounter());  // paints, and waits for nothing
    return;
  }
  const auto wait = static_cast<std::int64_t>(ConvertTicks(static_cast<std::uint64_t>(ticks),
                                                           static_cast<std::uint64_t>(ticksPerSecond), kCounterFrequency));
  HoldUntil(QueryPerformanceCounter() + wait, true);
}

void WebPlatform::WakeWait() {
  woken_ = true;
  page_wake_wait();
}

void WebPlatform::HoldUntil(std::int64_t deadline, bool endsOnWake) {
  Paint();
  const std::int64_t start = QueryPerformanceCounter();
  if (deadline - start >= CueRules::kRestHeadroomMs * (kCounterFrequency / 1000))
    cues_.Rest(static_cast<std::uint64_t>(emscripten_get_now()));
  // One sleep to the deadline; the browser runs the page meanwhile, which only queues input (and
  // ends a wait for messages early by WakeWait).
  woken_ = false;
  for (std::int64_t now = start; now < deadline && !(endsOnWake && woken_); now = QueryPerformanceCounter()) {
    const auto milliseconds = CeilMilliseconds(static_cast<std::uint64_t>(deadline - now), kCounterFrequency);
    if (endsOnWake)
      page_wait_for_input(milliseconds);
    else
      emscripten_sleep(static_cast<unsigned>(milliseconds));
  }
  if (endAsked_) End(*endAsked_);
}

// --- Sound ---

void WebPlatform::sndPlaySoundA(const std::string& name, std::uint32_t) { cues_.Play(NativePath(name)); }

bool WebPlatform::Sound::Load(const std::string& path, std::string& problem) {
  // Read and checked here first, as the desktop does: the page's decoder gives no reason, and
  // refuses every file while the page has no audio.
  const FileContents file = ReadRegularFile(path, kSoundFileMaxBytes);
  if (file.problem != FileProblem::None) {
    problem = DescribeFileProblem(file.problem, kSoundFileMaxBytes);
    return false;
  }
  problem = WavFileProblem(file.bytes);
  return problem.empty() && page_load_cue(path.c_str()) != 0;
}

void WebPlatform::Sound::StartCue(const std::string& path) { page_start_cue(path.c_str()); }

void WebPlatform::Sound::StartAlert() {
  if (!alertMade_) {
    const int rate = page_sample_rate();
    const std::vector<std::int16_t> samples = AlertBeep(rate);
    page_make_alert(samples.data(), static_cast<int>(samples.size()), rate);
    alertMade_ = true;
  }
  page_start_alert();
}

void WebPlatform::Sound::Silence() { page_silence(); }

bool WebPlatform::Sound::Playing() const { return page_playing() != 0; }

bool WebPlatform::Sound::Wake() { return page_wake_sound() != 0; }

void WebPlatform::Sound::Rest() { page_rest_sound(); }

// --- The window ---

void WebPlatform::ShowStatus(const GameStatus& status) {
  if (status.paused != ShowsPaused()) {
    if (status.paused)
      page_show_paused(std::string(kPausedNoticeKeys).c_str(), std::string(kPausedNoticeTouch).c_str());
    else
      page_show_paused(nullptr, nullptr);
  }
  // The score line for a screen reader, only when it says something new.
  const GameStatus& shown = Status();
  if (status.inPlay && (!shown.inPlay || status.level != shown.level || status.score != shown.score ||
                        status.lives != shown.lives))
    page_show_score_line(status.level, status.score, status.lives);
  if (status.inPlay != shown.inPlay) page_game_in_play(status.inPlay ? 1 : 0);
  Platform::ShowStatus(status);
  // Every frame ends here: the page counts them, so a check that the game stood still can
  // first see that frames ran.
  page_frame_done();
  if (options_.frameShown) options_.frameShown();
}

void WebPlatform::SetMenuChecked(MenuItem item, bool checked) {
  Platform::SetMenuChecked(item, checked);
  page_set_checked(std::string(MenuItemName(item)).c_str(), checked ? 1 : 0);
}

void WebPlatform::MsgBox(const std::string& text, const std::string& title) {
  Paint();
  boxOpen_ = true;
  page_message_box(text.c_str(), (title.empty() ? std::string(kApplicationTitle) : title).c_str());
  boxOpen_ = false;
}

void WebPlatform::SetWindowSize(std::int32_t, std::int32_t) {
  // The page lays itself out around the canvas, which takes the game area's size when painted.
  Paint();
}

void WebPlatform::Present(const Surface& picture) {
  if (picture.width > 0 && picture.height > 0) page_present(picture.pixels.data(), picture.width, picture.height);
}

void WebPlatform::Paint() {
  if (shown_.Update(*this)) Present(shown_.Picture());
}

double WebPlatform::ClockTimeOfDay() const {
  return options_.timeOfDay.value_or(std::clamp(page_time_of_day(), 0.0, 86399.999999));
}
