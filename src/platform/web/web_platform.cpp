#include "web_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/regular_file.h"

namespace {

// The page's side of each call lives in site/page.js as GobblerPage.
EM_JS(void, page_build_menus, (const char* table), { GobblerPage.buildMenus(UTF8ToString(table)); });
EM_JS(void, page_build_touch_pad, (const char* table), { GobblerPage.buildTouchPad(UTF8ToString(table)); });
EM_JS(void, page_set_checked, (const char* name, int checked), {
  GobblerPage.setChecked(UTF8ToString(name), checked != 0);
});
EM_JS(void, page_present, (const std::uint32_t* pixels, int width, int height), {
  GobblerPage.present(HEAPU32.subarray(pixels >> 2, (pixels >> 2) + width * height), width, height);
});
EM_JS(void, page_close_box, (), { GobblerPage.closeBox(); });
// Escape in the menus: the page closes one level at a time, as a menubar does.
EM_JS(void, page_close_menus, (), { GobblerPage.escapeMenus(); });
EM_JS(void, page_toggle_full_screen, (), { GobblerPage.toggleFullScreen(); });
EM_JS(int, page_menu_open, (), { return GobblerPage.menuOpen() ? 1 : 0; });
EM_ASYNC_JS(void, page_wait_for_menus_closed, (), { await GobblerPage.menusClosed(); });
EM_JS(void, page_show_paused, (const char* notice), { GobblerPage.showPaused(notice ? UTF8ToString(notice) : null); });
EM_JS(void, page_show_score_line, (int level, int score, int lives), { GobblerPage.showScoreLine(level, score, lives); });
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

// A game controller's buttons by their index in the browser's standard mapping.
struct PadButtonIndex {
  int index;
  PadButton button;
};
constexpr PadButtonIndex kStandardPadButtons[] = {
    {14, PadButton::DpadLeft}, {15, PadButton::DpadRight}, {12, PadButton::DpadUp},
    {13, PadButton::DpadDown}, {9, PadButton::Start},      {0, PadButton::A},
    {8, PadButton::Pause},
};

// The direction pad a touch screen shows, in the page's reading order: each button's place in
// the pad's grid, its caption and its name for a screen reader.
struct TouchPadButton {
  PadButton button;
  const char* place;  // the grid area of page.css
  const char* caption;
  const char* name;
};
constexpr TouchPadButton kTouchPad[] = {
    {PadButton::DpadUp, "up", "\u25B2", "Up"},        {PadButton::DpadLeft, "left", "\u25C0", "Left"},
    {PadButton::Pause, "pause", "\u275A\u275A", "Pause"}, {PadButton::DpadRight, "right", "\u25B6", "Right"},
    {PadButton::DpadDown, "down", "\u25BC", "Down"},
};

// The touch pad as the page reads it: one button a line, "place|caption|name".
std::string TouchPadText() {
  std::string text;
  for (const TouchPadButton& button : kTouchPad)
    text += std::string(button.place) + "|" + button.caption + "|" + button.name + "\n";
  return text;
}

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
}

void WebPlatform::BuildWindow() {
  page_build_touch_pad(TouchPadText().c_str());
  page_build_menus(MenuTableText().c_str());
  const std::array<bool, kMenuItemCount> checked = InitialCheckMarks();
  for (const MenuEntry& entry : kMenuBar)
    if (entry.item) page_set_checked(std::string(entry.name).c_str(), checked[static_cast<std::size_t>(*entry.item)] ? 1 : 0);
}

WebPlatform::~WebPlatform() {
  active_ = nullptr;
  page_show_paused(nullptr);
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
  HoldUntil(QueryPerformanceCounter() +
            static_cast<std::int64_t>(ConvertTicks(static_cast<std::uint64_t>(ticks),
                                                   static_cast<std::uint64_t>(ticksPerSecond), kCounterFrequency)));
}

void WebPlatform::HoldUntil(std::int64_t deadline) {
  Paint();
  const std::int64_t start = QueryPerformanceCounter();
  if (deadline - start >= CueRules::kRestHeadroomMs * (kCounterFrequency / 1000))
    cues_.Rest(static_cast<std::uint64_t>(emscripten_get_now()));
  // One sleep to the deadline; the browser runs the page meanwhile, which only queues input.
  for (std::int64_t now = start; now < deadline; now = QueryPerformanceCounter())
    emscripten_sleep(
        static_cast<unsigned>(CeilMilliseconds(static_cast<std::uint64_t>(deadline - now), kCounterFrequency)));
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

// --- Input ---

WindowState WebPlatform::WhatIsOpen() const { return {boxOpen_, page_menu_open() != 0, ShowsPaused()}; }

void WebPlatform::Carry(const InputOutcome& outcome) {
  Queue(outcome);
  if (outcome.closeBox) page_close_box();
  if (outcome.closeMenus) page_close_menus();
  if (outcome.toggleFullScreen) page_toggle_full_screen();
}

bool WebPlatform::KeyDown(const KeyPress& key) {
  const InputOutcome outcome = input_.KeyDown(key, WhatIsOpen());
  Carry(outcome);
  return outcome.taken;
}

void WebPlatform::KeyUp(int keyCode) { input_.KeyUp(keyCode); }

void WebPlatform::PadButtonDown(int button) {
  for (const PadButtonIndex& mapping : kStandardPadButtons)
    if (mapping.index == button) Carry(input_.PadButtonDown(mapping.button, WhatIsOpen()));
}

void WebPlatform::PadStickMoved(int pad, double x, double y) {
  Carry(input_.PadStickMoved(sticks_[pad], x, y, WhatIsOpen()));
}

bool WebPlatform::FingerMoved(double dx, double dy) {
  const InputOutcome outcome = InputPolicy::FingerMoved(dx, dy, WhatIsOpen());
  Carry(outcome);
  return outcome.taken;
}

void WebPlatform::Tapped() { Carry(InputPolicy::Tapped(WhatIsOpen())); }

void WebPlatform::TouchPadButtonDown(int button) {
  if (button >= 0 && button < static_cast<int>(std::size(kTouchPad)))
    Carry(input_.PadButtonDown(kTouchPad[button].button, WhatIsOpen()));
}

void WebPlatform::MenuChosen(MenuItem item) { Carry(InputPolicy::MenuChosen(item, WhatIsOpen())); }

void WebPlatform::LookedAway() { Carry(InputPolicy::LookedAway()); }

void WebPlatform::Play(const Message& message) {
  switch (message.kind) {
    case Message::Kind::KeyDown:
      KeyDown({message.keyCode, false, false});
      KeyUp(message.keyCode);
      break;
    case Message::Kind::MenuCommand:
      MenuChosen(message.item);
      break;
    case Message::Kind::LostFocus:
      LookedAway();
      break;
    case Message::Kind::Close:
      Carry(InputPolicy::CloseRequested());
      break;
  }
}

// --- The window ---

std::optional<Message> WebPlatform::NextMessage() {
  while (page_menu_open() != 0) {
    Paint();
    page_wait_for_menus_closed();
  }
  return Platform::NextMessage();
}

void WebPlatform::ShowStatus(const GameStatus& status) {
  if (status.paused != ShowsPaused()) page_show_paused(status.paused ? std::string(kPausedNotice).c_str() : nullptr);
  // The score line for a screen reader, only when it says something new.
  const GameStatus& shown = Status();
  if (status.inPlay && (!shown.inPlay || status.level != shown.level || status.score != shown.score ||
                        status.lives != shown.lives))
    page_show_score_line(status.level, status.score, status.lives);
  Platform::ShowStatus(status);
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

double WebPlatform::Timer() const {
  return options_.timeOfDay.value_or(std::clamp(page_time_of_day(), 0.0, 86399.999999));
}

// --- What the page calls: each raw input, handed to the platform of the game that runs ---

extern "C" {

EMSCRIPTEN_KEEPALIVE int gobbler_key_down(int keyCode, int repeat, int alt) {
  WebPlatform* platform = WebPlatform::Active();
  return platform != nullptr && platform->KeyDown({keyCode, repeat != 0, alt != 0}) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void gobbler_key_up(int keyCode) {
  if (WebPlatform* platform = WebPlatform::Active()) platform->KeyUp(keyCode);
}

EMSCRIPTEN_KEEPALIVE void gobbler_pad_button(int button) {
  if (WebPlatform* platform = WebPlatform::Active()) platform->PadButtonDown(button);
}

EMSCRIPTEN_KEEPALIVE void gobbler_pad_stick(int pad, double x, double y) {
  if (WebPlatform* platform = WebPlatform::Active()) platform->PadStickMoved(pad, x, y);
}

EMSCRIPTEN_KEEPALIVE int gobbler_finger_moved(double dx, double dy) {
  WebPlatform* platform = WebPlatform::Active();
  return platform != nullptr && platform->FingerMoved(dx, dy) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void gobbler_tapped() {
  if (WebPlatform* platform = WebPlatform::Active()) platform->Tapped();
}

EMSCRIPTEN_KEEPALIVE void gobbler_touch_pad_button(int button) {
  if (WebPlatform* platform = WebPlatform::Active()) platform->TouchPadButtonDown(button);
}

EMSCRIPTEN_KEEPALIVE void gobbler_menu_chosen(int item) {
  WebPlatform* platform = WebPlatform::Active();
  if (platform != nullptr && item >= 0 && item < kMenuItemCount) platform->MenuChosen(static_cast<MenuItem>(item));
}

EMSCRIPTEN_KEEPALIVE void gobbler_looked_away() {
  if (WebPlatform* platform = WebPlatform::Active()) platform->LookedAway();
}

}  // extern "C"
