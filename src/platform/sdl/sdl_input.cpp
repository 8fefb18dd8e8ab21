// The SDL platform's input: window events, keys and game controllers become queued messages;
// nothing here calls the game.
#include <imgui.h>

#include <algorithm>

#include "sdl_platform.h"

namespace {

// A game controller's buttons as the game knows them.
struct PadButtonName {
  Uint8 button;  // SDL_GameControllerButton
  PadButton name;
};
constexpr PadButtonName kPadButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::DpadLeft}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::DpadRight},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::DpadUp},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::DpadDown},
    {SDL_CONTROLLER_BUTTON_START, PadButton::Start},        {SDL_CONTROLLER_BUTTON_A, PadButton::A},
    {SDL_CONTROLLER_BUTTON_BACK, PadButton::Pause},
};

// SDL's axis units: -32768 to 32767.
constexpr double kAxisRange = 32768.0;

// The virtual-key code a Windows window would report for the key, or 0 for keys the game
// never sees.
int WindowsKeyCode(SDL_Keycode key, Uint16 modifiers) {
  // With NumLock off the keypad's 4, 6, 8 and 2 are the arrows they are printed with.
  if ((modifiers & KMOD_NUM) == 0) {
    switch (key) {
      case SDLK_KP_4:
        return KeyCode::Left;
      case SDLK_KP_6:
        return KeyCode::Right;
      case SDLK_KP_8:
        return KeyCode::Up;
      case SDLK_KP_2:
        return KeyCode::Down;
      default:
        break;
    }
  }
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return 112 + (key - SDLK_F1);
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 97 + (key - SDLK_KP_1);
  switch (key) {
    case SDLK_LEFT:
      return KeyCode::Left;
    case SDLK_UP:
      return KeyCode::Up;
    case SDLK_RIGHT:
      return KeyCode::Right;
    case SDLK_DOWN:
      return KeyCode::Down;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return KeyCode::Enter;
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_ESCAPE:
      return KeyCode::Escape;
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_TAB:
      return 9;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return 16;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return 17;
    case SDLK_LALT:
    case SDLK_RALT:
      return 18;
    case SDLK_PAUSE:
      return 19;
    case SDLK_PAGEUP:
      return 33;
    case SDLK_PAGEDOWN:
      return 34;
    case SDLK_END:
      return 35;
    case SDLK_HOME:
      return 36;
    case SDLK_INSERT:
      return 45;
    case SDLK_DELETE:
      return 46;
    case SDLK_KP_0:
      return 96;
    default:
      return 0;
  }
}

// Windows' shift-state bits of a key message: 1 Shift, 2 Ctrl, 4 Alt.
int ShiftState(Uint16 modifiers) {
  return ((modifiers & KMOD_SHIFT) != 0 ? 1 : 0) | ((modifiers & KMOD_CTRL) != 0 ? 2 : 0) |
         ((modifiers & KMOD_ALT) != 0 ? 4 : 0);
}

}  // namespace

std::optional<Message> SdlPlatform::NextMessage() {
  PumpEvents();
  HoldWhileMenuOpen();
  return Platform::NextMessage();
}

void SdlPlatform::HoldWhileMenuOpen() {
  // A close request ends the wait: the window closes with its menu.
  while (MenuOpen() && !CloseQueued()) {
    Paint();
    cues_.Rest(SDL_GetTicks64());
    WaitAndPump(kUiFrameMs);
  }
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
      // On the game area, with no menu or box over it (the policy sees them), a click resumes.
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        const SDL_Point at{event.button.x, event.button.y};
        const SDL_Rect gameArea = GameAreaPlace();
        if (SDL_PointInRect(&at, &gameArea)) Carry(InputPolicy::Clicked(WhatIsOpen()));
      }
      mouse_.x = static_cast<float>(event.button.x);
      mouse_.y = static_cast<float>(event.button.y);
      mouse_.down = event.type == SDL_MOUSEBUTTONDOWN;
      mouseFramePending_ = true;
      framesWanted_ = std::max(framesWanted_, 2);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) Queue(InputPolicy::CloseRequested());
      // The player looked away: a notification took the keyboard, or the window went down.
      // Its menus close, as a window's do: and Alt released as the keyboard left (Alt+Tab) reached
      // the bar just before this came.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST || event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
        Queue(InputPolicy::LookedAway());
        LeaveMenuBar();
      }
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) mouse_.x = mouse_.y = -1.0f;
      framesWanted_ = std::max(framesWanted_, 1);
      shown_.stale = true;  // exposed, resized, moved: the window may have lost its pixels
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      shown_.stale = true;
      break;
    case SDL_QUIT:  // a signal to end, as from the desktop's log-out
      Queue(InputPolicy::CloseRequested());
      break;
    case SDL_KEYDOWN:
      Carry(input_.KeyDown({WindowsKeyCode(event.key.keysym.sym, event.key.keysym.mod), event.key.repeat != 0,
                            (event.key.keysym.mod & KMOD_ALT) != 0, ShiftState(event.key.keysym.mod)},
                           WhatIsOpen()));
      break;
    case SDL_KEYUP:
      Carry(input_.KeyUp(WindowsKeyCode(event.key.keysym.sym, event.key.keysym.mod), WhatIsOpen()));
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

void SdlPlatform::Carry(const InputOutcome& outcome) {
  Queue(outcome);
  if (outcome.closeBox) {
    box_.closeRequested = true;
    framesWanted_ = std::max(framesWanted_, 2);
  }
  if (outcome.closeMenus) MenuBack();
  if (outcome.menuKey != MenuKey::None) CarryMenuKey(outcome.menuKey, outcome.menu);
  if (outcome.toggleFullScreen) ToggleFullScreen();
}

WindowState SdlPlatform::WhatIsOpen() const { return {box_.open, MenuOpen(), ShowsPaused()}; }

void SdlPlatform::HandlePadButton(const SDL_ControllerButtonEvent& button) {
  for (const PadButtonName& mapping : kPadButtons)
    if (mapping.button == button.button) Carry(input_.PadButtonDown(mapping.name, WhatIsOpen()));
}

void SdlPlatform::HandlePadAxis(const SDL_ControllerAxisEvent& axis) {
  if (axis.axis != SDL_CONTROLLER_AXIS_LEFTX && axis.axis != SDL_CONTROLLER_AXIS_LEFTY) return;
  Pad& pad = pads_[axis.which];
  (axis.axis == SDL_CONTROLLER_AXIS_LEFTX ? pad.stickX : pad.stickY) = axis.value;
  Carry(input_.PadStickMoved(pad.stick, pad.stickX / kAxisRange, pad.stickY / kAxisRange, WhatIsOpen()));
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
  return imguiReady_ && !box_.open && (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId) || BarHasKeys());
}
