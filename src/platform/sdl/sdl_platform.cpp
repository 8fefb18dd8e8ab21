// The SDL platform's window and its waits: opening and sizing the window, painting the game
// area under the menu bar, the clocks, pauses and the wait for the next frame.
#include "sdl_platform.h"

#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <utility>

namespace {

constexpr Uint32 kX11ShutdownGraceMs = 50;  // see ~SdlPlatform

int TwipsPerPixel(float dotsPerInch) {
  if (!(dotsPerInch > 0.0f)) return 15;
  return std::max(1, static_cast<int>(std::lround(1440.0 / dotsPerInch)));
}

}  // namespace

SdlPlatform::SdlPlatform() : Platform(MakeSeed()), cues_([this](const std::string& text) { LogError(text); }) {
  std::string fontError;
  font_ = GlyphFont::Load(GlyphFont::kPixelSize, fontError);
  if (!font_) LogError(fontError + "; the score line is not drawn");

  // Software rendering: the picture is small, and SDL would otherwise load GL for nothing.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Left to SDL, an open pad would make every wait poll each millisecond: we read the pads
  // ourselves whenever we wake (PumpEvents).
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  // The close button is a request to the game, which decides whether to end.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The first click on a window without focus still reaches the menus.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");

  const auto fail = [this](const std::string& what) {
    const std::string text = what + ": " + SDL_GetError();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    LogError(text);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, std::string(kApplicationTitle).c_str(), text.c_str(), nullptr);
    SDL_Quit();
    throw ProgramEnded{1};
  };
  if (SDL_Init(SDL_INIT_VIDEO) != 0) fail("cannot start SDL video");
  // Without a display to reach, SDL falls back on its offscreen driver, where the game would play
  // unseen for good. Only a test asks for a driver without a display (SDL_VIDEODRIVER).
  if (SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr && std::string_view(SDL_GetCurrentVideoDriver()) == "offscreen") {
    const char* display = SDL_getenv("DISPLAY");
    SDL_SetError("no display could be reached (DISPLAY %s%s)", display != nullptr ? "is " : "is not set",
                 display != nullptr ? display : "");
    fail("cannot open the game window");
  }
  // Pads already plugged in announce themselves as added, like those plugged in later.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    LogError(std::string("game controllers cannot be used: ") + SDL_GetError());

  clientWidth_ = roomWidth_ = kGameAreaWidth;
  clientHeight_ = roomHeight_ = kGameAreaHeight;
  window_ = SDL_CreateWindow(std::string(kApplicationTitle).c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                             clientWidth_, clientHeight_, SDL_WINDOW_SHOWN);
  if (window_ == nullptr) fail("cannot open the game window");
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) fail("cannot draw in the game window");

  float horizontalDpi = 0.0f;
  float verticalDpi = 0.0f;
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  if (SDL_GetDisplayDPI(display, nullptr, &horizontalDpi, &verticalDpi) != 0) horizontalDpi = verticalDpi = 0.0f;
  twipsPerPixelX_ = TwipsPerPixel(horizontalDpi);
  twipsPerPixelY_ = TwipsPerPixel(verticalDpi);
  counterFrequency_ = SDL_GetPerformanceFrequency();

  const char* menusFailed = StartMenus();
  if (menusFailed != nullptr) fail(menusFailed);

  // One frame measures the menu bar and fits the client around it and the game area.
  RunUiFrame();
  Paint();
}

SdlPlatform::~SdlPlatform() {
  for (const auto& [id, pad] : pads_)
    if (pad.controller != nullptr) SDL_GameControllerClose(pad.controller);
  StopMenus();
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
  // SDL's X11 driver wakes its own waits by sending an event to the window over a second
  // connection. The X server may read the window's destruction on the main connection before
  // that event, and then reports the window gone on the second one as SDL closes it, which ends
  // the program with an error. Hidden first, the window is destroyed once the server has had a
  // moment to take what is already on its way.
  if (std::string_view(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "") == "x11") {
    SDL_HideWindow(window_);
    SDL_Delay(kX11ShutdownGraceMs);
  }
  SDL_DestroyWindow(window_);
  SDL_Quit();
}

// --- Clocks and pauses ---

bool SdlPlatform::QueryPerformanceFrequency(std::int64_t& frequency) {
  frequency = static_cast<std::int64_t>(counterFrequency_);
  return true;
}

std::int64_t SdlPlatform::QueryPerformanceCounter() { return static_cast<std::int64_t>(SDL_GetPerformanceCounter()); }

std::uint32_t SdlPlatform::timeGetTime() { return static_cast<std::uint32_t>(SDL_GetTicks()); }

void SdlPlatform::Sleep(std::uint32_t milliseconds) {
  HoldUntil(SDL_GetPerformanceCounter() + ConvertTicks(milliseconds, 1000, counterFrequency_));
}

void SdlPlatform::WaitForMessages(std::int64_t ticks, std::int64_t ticksPerSecond) {
  const std::uint64_t start = SDL_GetPerformanceCounter();
  if (ticks <= 0 || ticksPerSecond <= 0) {
    Paint();
    PumpEvents();
    return;
  }
  // Rounded up: waking before the frame is due would only make the loop wait again.
  HoldUntil(start + ConvertTicks(static_cast<std::uint64_t>(ticks), static_cast<std::uint64_t>(ticksPerSecond),
                                 counterFrequency_));
}

void SdlPlatform::HoldUntil(std::uint64_t deadline) {
  // Input that arrives is only queued: the game serves it when its next frame is due, so
  // there is nothing to gain by returning before the time is up.
  Paint();
  const std::uint64_t start = SDL_GetPerformanceCounter();
  if (deadline > start && CeilMilliseconds(deadline - start, counterFrequency_) >= CueRules::kRestHeadroomMs)
    cues_.Rest(SDL_GetTicks64());
  for (;;) {
    const std::uint64_t now = SDL_GetPerformanceCounter();
    if (now >= deadline) return;
    const bool woke = WaitAndPump(WaitLimitMs(CeilMilliseconds(deadline - now, counterFrequency_)));
    if (woke || framesWanted_ > 0 || MenuOpen()) Paint();
    if (!watchCommands_.empty()) return;  // a replay's control acts at once
  }
}

int SdlPlatform::WaitLimitMs(int wantedMs) const {
  if (framesWanted_ > 0 || MenuOpen()) return std::min(wantedMs, kUiFrameMs);
  return wantedMs;
}

bool SdlPlatform::WaitAndPump(int timeoutMs) {
  SDL_Event event;
  const bool woken = SDL_WaitEventTimeout(&event, timeoutMs) != 0;
  if (woken) HandleEvent(event);
  return PumpEvents() || woken;
}

// --- Sound ---

void SdlPlatform::sndPlaySoundA(const std::string& name, std::uint32_t flags) { cues_.Play(NativePath(name), flags); }

// --- Input ---

// --- The window ---

void SdlPlatform::SetWindowSize(std::int32_t widthTwips, std::int32_t heightTwips) {
  // The game sizes a Windows window; here the window manager draws the frame, so only the
  // client is ours: the game area under the menu bar.
  const auto pixels = [](std::int32_t twips, int perPixel) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / perPixel));
  };
  roomWidth_ = std::max(1, pixels(widthTwips, twipsPerPixelX_) - kWindowFrameWidth);
  roomHeight_ = std::max(1, pixels(heightTwips, twipsPerPixelY_) - kWindowFrameHeight);
  FitClient();
  Paint();
}

void SdlPlatform::FitClient() {
  // In full screen the room is only kept: leaving it fits the window around the bar as the
  // window draws it, not the larger full-screen one.
  if (fullScreen_) return;
  const int width = std::max(roomWidth_, std::max(menuBarWidth_, 1));
  const int height = menuBarHeight_ + roomHeight_;
  if (width == clientWidth_ && height == clientHeight_) return;
  const bool grows = width > clientWidth_ || height > clientHeight_;
  const int display = SDL_GetWindowDisplayIndex(window_);  // the one it is on before it grows
  clientWidth_ = width;
  clientHeight_ = height;
  SDL_SetWindowSize(window_, width, height);
  if (grows) KeepOnDisplay(display);
  framesWanted_ = std::max(framesWanted_, 1);
}

void SdlPlatform::KeepOnDisplay(int display) {
  SDL_Rect usable{};
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
  // The frame the window manager draws around the client (none without one).
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right);
  int x = 0;
  int y = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  // Moved back only as far as it must; a frame larger than the area keeps its top left corner,
  // the caption and the menu bar, on it.
  const int frameX = std::max(usable.x, std::min(x - left, usable.x + usable.w - (left + clientWidth_ + right)));
  const int frameY = std::max(usable.y, std::min(y - top, usable.y + usable.h - (top + clientHeight_ + bottom)));
  if (frameX + left != x || frameY + top != y) SDL_SetWindowPosition(window_, frameX + left, frameY + top);
}

void SdlPlatform::ToggleFullScreen() {
  fullScreen_ = !fullScreen_;
  if (SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    LogError(std::string("cannot change to or from full screen: ") + SDL_GetError());
    fullScreen_ = !fullScreen_;
    return;
  }
  if (!fullScreen_) {
    ScaleMenus(1);
    RunUiFrame();  // measures the bar at its window size, and fits the window around it
  }
  framesWanted_ = std::max(framesWanted_, 2);  // the next wait paints the new picture
  shown_.stale = true;
}

int SdlPlatform::MenuScaleFor(int displayHeight) {
  // As tall on the display as the bar is on a 720-line one: readable at arm's length.
  constexpr int kReferenceHeight = 720;
  return std::max(1, static_cast<int>(std::lround(static_cast<double>(displayHeight) / kReferenceHeight)));
}

SDL_Rect SdlPlatform::GameAreaPlace() const {
  const int width = VisibleGameAreaWidth();
  const int height = VisibleGameAreaHeight();
  if (!fullScreen_ || width <= 0 || height <= 0) return {0, menuBarHeight_, width, height};
  int outputWidth = 0;
  int outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  const int below = outputHeight - menuBarHeight_;  // the room under the menu bar
  const int scale = std::max(1, std::min(outputWidth / width, below / height));
  return {(outputWidth - scale * width) / 2, menuBarHeight_ + (below - scale * height) / 2, scale * width,
          scale * height};
}

void SdlPlatform::Compose() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  // The game area as PictureChanged last saw it: what is compared is what is shown.
  const Surface& gameArea = shown_.gameArea.Picture();
  if (gameArea.width > 0 && gameArea.height > 0) {
    if (texture_ == nullptr || textureWidth_ != gameArea.width || textureHeight_ != gameArea.height) {
      if (texture_ != nullptr) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, gameArea.width,
                                   gameArea.height);
      textureWidth_ = gameArea.width;
      textureHeight_ = gameArea.height;
    }
    if (texture_ != nullptr && shown_.place.w > 0 && shown_.place.h > 0) {
      SDL_UpdateTexture(texture_, nullptr, gameArea.pixels.data(), gameArea.width * 4);
      SDL_RenderCopy(renderer_, texture_, nullptr, &shown_.place);
    }
  }
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

void SdlPlatform::Paint() { Show(nullptr); }

Surface SdlPlatform::CaptureWindow() {
  Surface window;
  Show(&window);
  return window;
}

void SdlPlatform::Show(Surface* capture) {
  RunUiFrame();
  const bool changed = PictureChanged();
  if (!changed && capture == nullptr) return;
  // A capture of a window that shows nothing new composes the same picture again, unpresented.
  Compose();
  if (capture != nullptr) {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    *capture = Surface(width, height);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, capture->pixels.data(), width * 4) != 0)
      LogError(std::string("cannot read the window back: ") + SDL_GetError());
    for (std::uint32_t& pixel : capture->pixels) pixel &= 0x00FFFFFFu;
  }
  if (!changed) return;
  SDL_RenderPresent(renderer_);
  ++presents_;
}

bool SdlPlatform::PictureChanged() {
  bool changed = std::exchange(shown_.stale, false);
  const SDL_Rect place = GameAreaPlace();
  if (!SDL_RectEquals(&place, &shown_.place)) {
    shown_.place = place;
    changed = true;
  }
  if (shown_.gameArea.Update(*this)) changed = true;
  // clear and swap keep the buffers' memory: a paint allocates nothing once they have grown.
  std::vector<unsigned char>& menus = shown_.menusDrawing;
  menus.clear();
  const auto append = [&menus](const auto& buffer) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.Data);
    menus.insert(menus.end(), bytes, bytes + buffer.size_in_bytes());
  };
  if (const ImDrawData* drawData = ImGui::GetDrawData(); drawData != nullptr) {
    for (int i = 0; i < drawData->CmdListsCount; ++i) {
      append(drawData->CmdLists[i]->VtxBuffer);
      append(drawData->CmdLists[i]->IdxBuffer);
    }
  }
  if (menus != shown_.menus) {
    std::swap(menus, shown_.menus);
    changed = true;
  }
  return changed;
}

// --- Keeping the session, and watching a replay ---

void SdlPlatform::SetCaption(const std::string& caption) { SDL_SetWindowTitle(window_, caption.c_str()); }

namespace {

// The player's own data folder ($XDG_DATA_HOME, or ~/.local/share), where the game's replays go
// when asked; nullopt when there is none.
std::optional<std::filesystem::path> ReplayFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return std::filesystem::path(data) / "gobbler" / "replays";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/')
    return std::filesystem::path(home) / ".local" / "share" / "gobbler" / "replays";
  return std::nullopt;
}

// A new file's name in `folder` that tells when it was saved, never an older file's.
std::filesystem::path NewReplayFile(const std::filesystem::path& folder) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  std::filesystem::path file = folder / ("gobbler-" + std::string(stamp) + ".replay");
  for (int again = 2; std::filesystem::exists(file); ++again)
    file = folder / ("gobbler-" + std::string(stamp) + "-" + std::to_string(again) + ".replay");
  return file;
}

}  // namespace

void SdlPlatform::SaveReplay() {
  if (!sessionReplay_) return;
  const std::optional<std::filesystem::path> folder = ReplayFolder();
  std::string problem = "no folder for it: neither XDG_DATA_HOME nor HOME is set";
  if (folder) {
    std::error_code error;
    std::filesystem::create_directories(*folder, error);
    const std::filesystem::path file = NewReplayFile(*folder);
    const std::string text = sessionReplay_();
    std::ofstream out(file, std::ios::binary);
    if (!error && out.write(text.data(), static_cast<std::streamsize>(text.size())) && out.flush()) {
      MsgBox("This session's replay is saved as " + file.string() + "\n\n(gobbler --replay FILE shows it.)", "");
      return;
    }
    problem = "cannot write " + file.string() + (error ? ": " + error.message() : "");
  }
  LogError("the replay was not saved: " + problem);
  MsgBox("The replay was not saved: " + problem, "");
}

// --- Runtime services ---

std::string SdlPlatform::AppPath() const {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::canonical("/proc/self/exe", error);
  if (!error) return executable.parent_path().string();
  if (char* base = SDL_GetBasePath()) {
    std::string path = base;
    SDL_free(base);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
  }
  return ".";
}

double SdlPlatform::ClockTimeOfDay() const {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const double fraction = std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(seconds)).count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + std::clamp(fraction, 0.0, 0.999999);
}
