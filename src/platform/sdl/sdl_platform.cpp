#include "sdl_platform.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <random>

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

namespace {

constexpr int kInitialGameWidth = 210;
constexpr int kInitialGameHeight = 190;
// The frame a Windows window would draw around the game area: the game sizes its window by it.
constexpr int kFrameWidth = 5;
constexpr int kFrameHeight = 48;
// Longest sleep while a menu is open or ImGui still wants frames (about 60 pictures a second).
constexpr int kUiFrameMs = 16;
// Longest sleep in a message box with nothing to draw; only a safety net, input wakes it.
constexpr int kIdleWakeMs = 500;
constexpr int kSoundRestHeadroomMs = 100;  // time left in a wait that may close the sound device
constexpr const char* kTitle = "Gobbler";
// The left stick counts as an arrow key once pushed past half way, and rests again under a
// quarter: a stick wobbling about one mark sends nothing new.
constexpr int kStickPressed = 16384;
constexpr int kStickReleased = 8192;

// A game controller's buttons as the keys they stand for.
struct PadButtonKey {
  Uint8 button;  // SDL_GameControllerButton
  int keyCode;
};
constexpr PadButtonKey kPadButtonKeys[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, KeyCode::Left}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KeyCode::Right},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, KeyCode::Up},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, KeyCode::Down},
    {SDL_CONTROLLER_BUTTON_START, KeyCode::Enter},    {SDL_CONTROLLER_BUTTON_A, KeyCode::Enter},
};

std::uint64_t MakeSeed() {
  std::random_device device;
  const auto now = static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  return (std::uint64_t{device()} << 32) ^ device() ^ now;
}

// The virtual-key code a Windows window would report for the key, or 0 for keys the game
// never sees.
int WindowsKeyCode(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return 112 + (key - SDLK_F1);
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 97 + (key - SDLK_KP_1);
  switch (key) {
    case SDLK_LEFT: return KeyCode::Left;
    case SDLK_UP: return KeyCode::Up;
    case SDLK_RIGHT: return KeyCode::Right;
    case SDLK_DOWN: return KeyCode::Down;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Enter;
    case SDLK_SPACE: return 32;
    case SDLK_ESCAPE: return 27;
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return 16;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return 17;
    case SDLK_LALT:
    case SDLK_RALT: return 18;
    case SDLK_PAUSE: return 19;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    case SDLK_END: return 35;
    case SDLK_HOME: return 36;
    case SDLK_INSERT: return 45;
    case SDLK_DELETE: return 46;
    case SDLK_KP_0: return 96;
    default: return 0;
  }
}

// Windows' shift-state bits of a key message: 1 Shift, 2 Ctrl, 4 Alt.
int ShiftState(Uint16 modifiers) {
  return ((modifiers & KMOD_SHIFT) != 0 ? 1 : 0) | ((modifiers & KMOD_CTRL) != 0 ? 2 : 0) |
         ((modifiers & KMOD_ALT) != 0 ? 4 : 0);
}

int CeilMilliseconds(std::uint64_t ticks, std::uint64_t frequency) {
  const double ms = std::ceil(static_cast<double>(ticks) * 1000.0 / static_cast<double>(frequency));
  return static_cast<int>(std::clamp(ms, 1.0, 1.0e9));
}

// ticks of a clock at ticksPerSecond in counts of a clock at frequency, rounded up.
std::uint64_t ConvertTicks(std::uint64_t ticks, std::uint64_t ticksPerSecond, std::uint64_t frequency) {
  const std::uint64_t whole = ticks / ticksPerSecond;
  const std::uint64_t rest = ticks % ticksPerSecond;
  const long double part = static_cast<long double>(rest) * frequency / ticksPerSecond;
  return whole * frequency + static_cast<std::uint64_t>(std::ceil(part));
}

int TwipsPerPixel(float dotsPerInch) {
  if (!(dotsPerInch > 0.0f)) return 15;
  return std::max(1, static_cast<int>(std::lround(1440.0 / dotsPerInch)));
}

}  // namespace

SdlPlatform::SdlPlatform() : Platform(MakeSeed()) {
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
    std::cerr << "gobbler: " << text << std::endl;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kTitle, text.c_str(), nullptr);
    SDL_Quit();
    throw ProgramEnded{1};
  };
  if (SDL_Init(SDL_INIT_VIDEO) != 0) fail("cannot start SDL video");
  // Pads already plugged in announce themselves as added, like those plugged in later.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    LogError(std::string("game controllers cannot be used: ") + SDL_GetError());

  clientWidth_ = kInitialGameWidth;
  clientHeight_ = kInitialGameHeight;
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, clientWidth_, clientHeight_,
                             SDL_WINDOW_SHOWN);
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

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the game writes nothing to disk
  io.LogFilename = nullptr;
  ImGui::StyleColorsLight();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 0.0f;
  style.PopupRounding = 0.0f;
  style.FrameRounding = 0.0f;
  style.DisplaySafeAreaPadding = ImVec2(0.0f, 0.0f);  // the bar starts at the window's corner
  // Opaque menus with crisp lines: the game's picture must not shine through them.
  style.Colors[ImGuiCol_PopupBg].w = 1.0f;
  style.AntiAliasedLines = false;
  style.AntiAliasedLinesUseTex = false;
  style.AntiAliasedFill = false;
  if (!ImGui_ImplSDL2_InitForSDLRenderer(window_)) {
    ImGui::DestroyContext();
    fail("cannot start the menus");
  }
  if (!ImGui_ImplSDLRenderer_Init(renderer_)) {
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    fail("cannot draw the menus");
  }
  imguiReady_ = true;

  // One frame measures the menu bar; then the client takes its size around the game area.
  RunUiFrame();
  ResizeClient(kInitialGameWidth, menuBarHeight_ + kInitialGameHeight);
  Paint();
}

SdlPlatform::~SdlPlatform() {
  for (const auto& [id, pad] : pads_)
    if (pad.controller != nullptr) SDL_GameControllerClose(pad.controller);
  if (imguiReady_) {
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
  }
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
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
  // Closing a quiet sound device waits for its thread, some tens of milliseconds: only where
  // the wait is long enough to hide it.
  const std::uint64_t start = SDL_GetPerformanceCounter();
  if (deadline > start && CeilMilliseconds(deadline - start, counterFrequency_) >= kSoundRestHeadroomMs)
    cues_.Rest(SDL_GetTicks64());
  for (;;) {
    const std::uint64_t now = SDL_GetPerformanceCounter();
    if (now >= deadline) return;
    const bool woke = WaitAndPump(WaitLimitMs(CeilMilliseconds(deadline - now, counterFrequency_)));
    if (woke || framesWanted_ > 0 || MenuOpen()) Paint();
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

std::optional<Message> SdlPlatform::NextMessage() {
  PumpEvents();
  if (queue_.empty()) return std::nullopt;
  const Message message = queue_.front();
  queue_.pop_front();
  return message;
}

bool SdlPlatform::PumpEvents() {
  // The pads: what they did since the last wake becomes events, plugging in and out too.
  SDL_GameControllerUpdate();
  bool any = false;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    any = true;
    HandleEvent(event);
  }
  // ImGui sees the last button change at once, so the click of a menu item is queued now.
  if (mouseFramePending_) RunUiFrame();
  return any;
}

void SdlPlatform::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEMOTION:
      mouse_.x = static_cast<float>(event.motion.x);
      mouse_.y = static_cast<float>(event.motion.y);
      framesWanted_ = std::max(framesWanted_, 1);
      break;
    case SDL_MOUSEWHEEL:  // scrolls a long message
      if (imguiReady_) ImGui::GetIO().MouseWheel += static_cast<float>(event.wheel.y);
      framesWanted_ = std::max(framesWanted_, 1);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.button != SDL_BUTTON_LEFT) break;
      // A press and its release can arrive together: ImGui must see each state for one frame.
      if (mouseFramePending_) RunUiFrame();
      mouse_.x = static_cast<float>(event.button.x);
      mouse_.y = static_cast<float>(event.button.y);
      mouse_.down = event.type == SDL_MOUSEBUTTONDOWN;
      mouseFramePending_ = true;
      framesWanted_ = std::max(framesWanted_, 2);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) Queue(Message::CloseRequest());
      // The player looked away: a notification took the keyboard, or the window went down.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST || event.window.event == SDL_WINDOWEVENT_MINIMIZED)
        Queue(Message::FocusLost());
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) mouse_.x = mouse_.y = -1.0f;
      framesWanted_ = std::max(framesWanted_, 1);
      break;
    case SDL_QUIT:  // a signal to end, as from the desktop's log-out
      Queue(Message::CloseRequest());
      break;
    case SDL_KEYDOWN:
      HandleKey(event.key);
      break;
    case SDL_KEYUP:
      if (event.key.keysym.sym == swallowedKey_) swallowedKey_ = SDLK_UNKNOWN;
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      HandlePadButton(event.cbutton);
      break;
    case SDL_CONTROLLERAXISMOTION:
      HandlePadAxis(event.caxis);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      OpenPad(event.cdevice.which);  // a device index
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      ClosePad(event.cdevice.which);  // an instance id
      break;
    default:
      break;
  }
}

void SdlPlatform::HandleKey(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  if (box_.open) {
    if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER || sym == SDLK_ESCAPE) {
      // The box takes its closing key: the game never sees it, nor its repeats.
      box_.closeRequested = true;
      swallowedKey_ = sym;
      framesWanted_ = std::max(framesWanted_, 2);
      return;
    }
  } else if (MenuOpen()) {
    return;  // keys belong to the open menu
  }
  if (key.repeat != 0 && sym == swallowedKey_) return;
  const int code = WindowsKeyCode(sym);
  if (code == 0) return;
  Message message = Message::Key(code);
  message.shift = ShiftState(key.keysym.mod);
  Queue(message);
}

void SdlPlatform::HandlePadButton(const SDL_ControllerButtonEvent& button) {
  for (const PadButtonKey& mapping : kPadButtonKeys) {
    if (mapping.button != button.button) continue;
    if (box_.open && mapping.keyCode == KeyCode::Enter) {
      // Like Enter, the button closes the message box and goes no further.
      box_.closeRequested = true;
      framesWanted_ = std::max(framesWanted_, 2);
      return;
    }
    if (!MenuOpen()) Queue(Message::Key(mapping.keyCode));
    return;
  }
}

void SdlPlatform::HandlePadAxis(const SDL_ControllerAxisEvent& axis) {
  if (axis.axis != SDL_CONTROLLER_AXIS_LEFTX && axis.axis != SDL_CONTROLLER_AXIS_LEFTY) return;
  Pad& pad = pads_[axis.which];
  (axis.axis == SDL_CONTROLLER_AXIS_LEFTX ? pad.stickX : pad.stickY) = axis.value;
  const int across = std::abs(pad.stickX);
  const int along = std::abs(pad.stickY);
  int key = pad.stickKey;
  if (std::max(across, along) < kStickReleased) {
    key = 0;
  } else if (std::max(across, along) >= kStickPressed) {
    // The stronger push wins; SDL's y grows downwards, as the maze's does.
    key = across >= along ? (pad.stickX < 0 ? KeyCode::Left : KeyCode::Right)
                          : (pad.stickY < 0 ? KeyCode::Up : KeyCode::Down);
  }
  if (key == pad.stickKey) return;
  pad.stickKey = key;
  // A push is one key press; holding the stick there sends no more.
  if (key != 0 && !MenuOpen()) Queue(Message::Key(key));
}

void SdlPlatform::OpenPad(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (controller == nullptr) {
    LogError(std::string("cannot open a game controller: ") + SDL_GetError());
    return;
  }
  Pad& pad = pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller))];
  if (pad.controller != nullptr) {
    SDL_GameControllerClose(controller);  // announced twice: SDL counted our second open
    return;
  }
  pad.controller = controller;
}

void SdlPlatform::ClosePad(SDL_JoystickID id) {
  const auto pad = pads_.find(id);
  if (pad == pads_.end()) return;
  if (pad->second.controller != nullptr) SDL_GameControllerClose(pad->second.controller);
  pads_.erase(pad);
}

bool SdlPlatform::MenuOpen() const {
  return imguiReady_ && !box_.open && ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
}

// --- Menus ---

void SdlPlatform::SetMenuChecked(MenuItem item, bool checked) {
  checked_[static_cast<std::size_t>(item)] = checked;
  framesWanted_ = std::max(framesWanted_, 1);
}

bool SdlPlatform::MenuChecked(MenuItem item) const { return checked_[static_cast<std::size_t>(item)]; }

void SdlPlatform::RunUiFrame() {
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // The backend reads SDL's global mouse state; the events we received are what counts (they
  // also drive the menus when the window has no focus, or no display at all).
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = mouse_.x >= 0.0f ? ImVec2(mouse_.x, mouse_.y) : ImVec2(-FLT_MAX, -FLT_MAX);
  io.MouseDown[0] = mouse_.down;
  io.MouseDown[1] = io.MouseDown[2] = false;
  if (io.DeltaTime <= 0.0f) io.DeltaTime = 1.0e-6f;
  mouseFramePending_ = false;
  if (framesWanted_ > 0) --framesWanted_;
  ++uiFrame_;

  ImGui::NewFrame();
  DrawMenuBar();
  DrawMessageBox();
  ImGui::Render();
}

SdlPlatform::EntryRect SdlPlatform::ItemRect() const {
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  const SDL_Rect rect{static_cast<int>(std::floor(min.x)), static_cast<int>(std::floor(min.y)),
                      static_cast<int>(std::ceil(max.x - min.x)), static_cast<int>(std::ceil(max.y - min.y))};
  return EntryRect{rect, uiFrame_};
}

void SdlPlatform::DrawMenuBar() {
  // A flat bar, like a window's own menu; the menus that drop from it keep their borders.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  const bool barShown = ImGui::BeginMainMenuBar();
  ImGui::PopStyleVar();
  if (!barShown) return;
  int closedDepth = 0;  // > 0 while walking the entries of a closed menu
  for (std::size_t i = 0; i < kMenuBar.size(); ++i) {
    const MenuEntry& entry = kMenuBar[i];
    // Captions are string literals, so their views end in a terminating zero.
    const char* caption = entry.caption.data();
    switch (entry.kind) {
      case MenuEntry::Kind::Menu:
      case MenuEntry::Kind::Submenu:
        if (closedDepth > 0) {
          ++closedDepth;
        } else if (ImGui::BeginMenu(caption)) {
          // An open menu's header is not the last item any more; it has not moved either.
          entryRects_[i].frame = uiFrame_;
        } else {
          entryRects_[i] = ItemRect();
          closedDepth = 1;
        }
        break;
      case MenuEntry::Kind::End:
        if (closedDepth > 0)
          --closedDepth;
        else
          ImGui::EndMenu();
        break;
      case MenuEntry::Kind::Item:
        if (closedDepth == 0) {
          const MenuItem item = *entry.item;
          const bool chosen = ImGui::MenuItem(caption, nullptr, checked_[static_cast<std::size_t>(item)]);
          entryRects_[i] = ItemRect();
          // Choosing only asks the game; the game sets the check marks it wants.
          if (chosen && !box_.open) Queue(Message::Menu(item));
        }
        break;
      case MenuEntry::Kind::Separator:
        if (closedDepth == 0) ImGui::Separator();
        break;
    }
  }
  menuBarWidth_ = static_cast<int>(std::ceil(ImGui::GetCursorPosX()));
  menuBarHeight_ = static_cast<int>(std::ceil(ImGui::GetWindowHeight()));
  ImGui::EndMainMenuBar();
}

std::optional<SDL_Rect> SdlPlatform::MenuEntryRect(std::string_view name) const {
  for (std::size_t i = 0; i < kMenuBar.size(); ++i)
    if (kMenuBar[i].name == name && entryRects_[i].frame == uiFrame_ && uiFrame_ != 0) return entryRects_[i].rect;
  return std::nullopt;
}

// --- Message box ---

std::optional<SDL_Rect> SdlPlatform::MessageBoxButtonRect() const {
  if (okButtonRect_.frame != uiFrame_ || uiFrame_ == 0) return std::nullopt;
  return okButtonRect_.rect;
}

void SdlPlatform::MsgBox(const std::string& text, const std::string& title) {
  std::cerr << (title.empty() ? kTitle : title) << ": " << text << std::endl;
  box_ = MessageBoxState{true, false, text, title.empty() ? std::string(kTitle) : title};
  framesWanted_ = std::max(framesWanted_, 2);
  while (box_.open) {
    Paint();
    if (!box_.open) break;
    WaitAndPump(WaitLimitMs(kIdleWakeMs));
  }
  Paint();  // the window without the box
}

void SdlPlatform::DrawMessageBox() {
  if (!box_.open) return;
  const std::string id = box_.title + "###message";
  if (!ImGui::IsPopupOpen(id.c_str())) ImGui::OpenPopup(id.c_str());

  // As wide as the window allows: at 1:1 the window is only 210 pixels wide, at 1:2 even less.
  // Text that is still too tall scrolls above the OK button, which always shows.
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const float width = std::max(display.x - 4.0f, 60.0f);
  const float chrome = 2.0f * ImGui::GetFrameHeight() + 2.0f * style.WindowPadding.y + style.ItemSpacing.y;
  const float textRoom = std::max(display.y - 4.0f - chrome, ImGui::GetTextLineHeight());
  const float textHeight =
      ImGui::CalcTextSize(box_.text.c_str(), nullptr, false, width - 2.0f * style.WindowPadding.x).y;
  ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0.0f), ImVec2(width, FLT_MAX));
  bool close = box_.closeRequested;
  if (ImGui::BeginPopupModal(id.c_str(), nullptr,
                             ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings)) {
    const bool scrolls = textHeight > textRoom;
    if (scrolls) ImGui::BeginChild("text", ImVec2(0.0f, textRoom));
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(box_.text.c_str());
    ImGui::PopTextWrapPos();
    if (scrolls) ImGui::EndChild();
    constexpr float kButtonWidth = 60.0f;
    ImGui::SetCursorPosX(std::max((ImGui::GetWindowWidth() - kButtonWidth) * 0.5f, 0.0f));
    if (ImGui::Button("OK", ImVec2(kButtonWidth, 0.0f))) close = true;
    okButtonRect_ = ItemRect();
    if (close) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
  if (close) box_.open = false;
}

// --- The window ---

void SdlPlatform::SetGameAreaSize(int widthPixels, int heightPixels) {
  gameAreaWidth_ = std::max(0, widthPixels);
  gameAreaHeight_ = std::max(0, heightPixels);
}

void SdlPlatform::SetWindowSize(std::int32_t widthTwips, std::int32_t heightTwips) {
  // The game sizes a Windows window; here the window manager draws the frame, so only the
  // client is ours: the game area under the menu bar.
  const auto pixels = [](std::int32_t twips, int perPixel) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / perPixel));
  };
  const int width = pixels(widthTwips, twipsPerPixelX_) - kFrameWidth;
  const int height = pixels(heightTwips, twipsPerPixelY_) - kFrameHeight + menuBarHeight_;
  ResizeClient(width, height);
  Paint();
}

void SdlPlatform::ResizeClient(int width, int height) {
  width = std::max(width, std::max(menuBarWidth_, 1));
  height = std::max(height, menuBarHeight_ + 1);
  if (width == clientWidth_ && height == clientHeight_) return;
  clientWidth_ = width;
  clientHeight_ = height;
  SDL_SetWindowSize(window_, width, height);
  framesWanted_ = std::max(framesWanted_, 1);
}

void SdlPlatform::Compose() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (gameArea_ != nullptr && gameArea_->width > 0 && gameArea_->height > 0) {
    if (texture_ == nullptr || textureWidth_ != gameArea_->width || textureHeight_ != gameArea_->height) {
      if (texture_ != nullptr) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, gameArea_->width,
                                   gameArea_->height);
      textureWidth_ = gameArea_->width;
      textureHeight_ = gameArea_->height;
    }
    const int width = std::min(gameAreaWidth_, gameArea_->width);
    const int height = std::min(gameAreaHeight_, gameArea_->height);
    if (texture_ != nullptr && width > 0 && height > 0) {
      SDL_UpdateTexture(texture_, nullptr, gameArea_->pixels.data(), gameArea_->width * 4);
      const SDL_Rect source{0, 0, width, height};
      const SDL_Rect target{0, menuBarHeight_, width, height};
      SDL_RenderCopy(renderer_, texture_, &source, &target);
    }
  }
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

void SdlPlatform::Paint() {
  RunUiFrame();
  Compose();
  SDL_RenderPresent(renderer_);
}

Surface SdlPlatform::CaptureWindow() {
  RunUiFrame();
  Compose();
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  Surface picture(width, height);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, picture.pixels.data(), width * 4) != 0)
    LogError(std::string("cannot read the window back: ") + SDL_GetError());
  for (std::uint32_t& pixel : picture.pixels) pixel &= 0x00FFFFFFu;
  SDL_RenderPresent(renderer_);
  return picture;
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

double SdlPlatform::Timer() const {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const double fraction =
      std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(seconds)).count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + std::clamp(fraction, 0.0, 0.999999);
}

LoadedPicture SdlPlatform::LoadPicture(const std::string& gamePath) const { return LoadBmpFile(NativePath(gamePath)); }
