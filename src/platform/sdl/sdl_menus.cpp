// The SDL platform's menu bar and message box, drawn with ImGui from the game's menu table.
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "sdl_platform.h"

// --- Menus ---

const char* SdlPlatform::StartMenus() {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the game writes nothing to disk
  io.LogFilename = nullptr;
  // The menus' keys (CarryMenuKey) move through them as ImGui's keyboard navigation.
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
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
  baseStyle_ = style;
  if (!ImGui_ImplSDL2_InitForSDLRenderer(window_)) {
    ImGui::DestroyContext();
    return "cannot start the menus";
  }
  if (!ImGui_ImplSDLRenderer_Init(renderer_)) {
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    return "cannot draw the menus";
  }
  imguiReady_ = true;
  return nullptr;
}

void SdlPlatform::StopMenus() {
  if (!imguiReady_) return;
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  imguiReady_ = false;
}

void SdlPlatform::ScaleMenus(int scale) {
  if (!imguiReady_ || scale == menuScale_) return;
  menuScale_ = scale;
  // Whole multiples of the font's pixels, drawn nearest pixel (the renderer's scale quality):
  // the letters stay crisp.
  ImGui::GetStyle() = baseStyle_;
  ImGui::GetStyle().ScaleAllSizes(static_cast<float>(scale));
  ImGui::GetIO().FontGlobalScale = static_cast<float>(scale);
  framesWanted_ = std::max(framesWanted_, 2);
}

void SdlPlatform::SetMenuChecked(MenuItem item, bool checked) {
  Platform::SetMenuChecked(item, checked);
  framesWanted_ = std::max(framesWanted_, 1);
}

void SdlPlatform::RunUiFrame() {
  // In full screen the menus follow the display the window fills, as large as it is now.
  if (fullScreen_) {
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    ScaleMenus(MenuScaleFor(outputHeight));
  }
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
  DrawPauseNotice();
  DrawMessageBox();
  ImGui::Render();
  FitClient();  // around the bar as this frame drew it
}

void SdlPlatform::ShowStatus(const GameStatus& status) {
  // A window that sizes itself to its text shows from its second frame on.
  if (status.paused != ShowsPaused()) framesWanted_ = std::max(framesWanted_, 2);
  Platform::ShowStatus(status);
}

void SdlPlatform::ShowNotice(std::optional<std::string> notice) {
  if (notice == notice_) return;
  notice_ = std::move(notice);
  framesWanted_ = std::max(framesWanted_, 2);  // a window that sizes itself to its text shows from its second frame on
}

void SdlPlatform::DrawPauseNotice() {
  if (!notice_ && !ShowsPaused()) return;
  const std::string_view text = notice_ ? std::string_view(*notice_) : kPausedNoticeKeys;
  const SDL_Rect place = GameAreaPlace();
  if (place.w <= 0 || place.h <= 0) return;
  // Over the middle of the game area, as wide as it allows: at 1:2 it is only 105 pixels wide.
  const float width = static_cast<float>(place.w);
  ImGui::SetNextWindowPos(ImVec2(place.x + width * 0.5f, place.y + place.h * 0.5f), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), ImVec2(width, static_cast<float>(place.h)));
  constexpr ImGuiWindowFlags kNotice = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                       ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize;
  if (ImGui::Begin("###paused", nullptr, kNotice)) {
    ImGui::PushTextWrapPos(width - 2.0f * ImGui::GetStyle().WindowPadding.x);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
  }
  ImGui::End();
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
  int menu = 0;         // the bar's menus, counted
  openMenu_ = -1;
  for (std::size_t i = 0; i < kMenuBar.size(); ++i) {
    const MenuEntry& entry = kMenuBar[i];
    // Captions are string literals, so their views end in a terminating zero.
    const char* caption = entry.caption.data();
    switch (entry.kind) {
      case MenuEntry::Kind::Menu:
      case MenuEntry::Kind::Submenu:
        if (closedDepth > 0) {
          ++closedDepth;
        } else if (entry.kind == MenuEntry::Kind::Submenu && !SubmenuFitsBeside(i) ? BeginMenuBelow(caption)
                                                                                   : ImGui::BeginMenu(caption)) {
          // An open menu's header is not the last item any more; it has not moved either.
          entryRects_[i].frame = uiFrame_;
          if (entry.kind == MenuEntry::Kind::Menu) openMenu_ = menu;
        } else {
          entryRects_[i] = ItemRect();
          closedDepth = 1;
        }
        if (entry.kind == MenuEntry::Kind::Menu) ++menu;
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
          // A replay's check marks are its own, and its commands too.
          const bool chosen = ImGui::MenuItem(caption, nullptr, MenuChecked(item), !watching_);
          entryRects_[i] = ItemRect();
          if (chosen) Carry(InputPolicy::MenuChosen(item, WhatIsOpen()));
        }
        break;
      case MenuEntry::Kind::Command:
        if (closedDepth == 0) {
          const bool offered = *entry.command != WindowCommand::SaveReplay || (sessionReplay_ && !watching_);
          const bool chosen = ImGui::MenuItem(caption, nullptr, false, offered);
          entryRects_[i] = ItemRect();
          if (chosen) Carry(InputPolicy::CommandChosen(*entry.command, WhatIsOpen()));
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

// --- The menus from the keyboard ---
// ImGui's keyboard navigation marks, opens, closes and chooses; a menu key of the policy becomes
// its keys, each down for one UI frame and up the next, all before the window is painted again.

namespace {
constexpr const char* kBarWindow = "##MainMenuBar";  // the window ImGui's main menu bar draws in
constexpr int kMenuDepth = 3;                        // the bar, its menus and their submenus
}  // namespace

bool SdlPlatform::BarHasKeys() const {
  // The bar's own layer, marked from the keyboard: a click leaves it unmarked, with the game.
  const ImGuiContext& ui = *ImGui::GetCurrentContext();
  return ui.NavWindow != nullptr && ui.NavWindow == ImGui::FindWindowByName(kBarWindow) &&
         ui.NavLayer == ImGuiNavLayer_Menu && !ui.NavDisableHighlight;
}

void SdlPlatform::PressUiKey(ImGuiKey key) {
  ImGuiIO& io = ImGui::GetIO();
  bool& down = io.KeysDown[io.KeyMap[key]];
  down = true;
  RunUiFrame();
  down = false;
  RunUiFrame();
  framesWanted_ = std::max(framesWanted_, 2);  // a menu that opened shows from its second frame
}

void SdlPlatform::CarryMenuKey(MenuKey key, int menu) {
  if (!imguiReady_) return;
  switch (key) {
    case MenuKey::None:
      break;
    case MenuKey::ReachBar:
      ReachMenuBar(0);
      break;
    case MenuKey::LeaveBar:
      LeaveMenuBar();
      break;
    case MenuKey::OpenMenu:
      ReachMenuBar(menu);
      PressUiKey(ImGuiKey_DownArrow);
      break;
    case MenuKey::Up:
      PressUiKey(ImGuiKey_UpArrow);
      break;
    case MenuKey::Down:
      PressUiKey(ImGuiKey_DownArrow);
      break;
    case MenuKey::Left:
    case MenuKey::Right: {
      // Out of a menu of the bar, the mark lands on the next title: its menu opens in turn.
      const bool menuWasOpen = openMenu_ >= 0;
      PressUiKey(key == MenuKey::Left ? ImGuiKey_LeftArrow : ImGuiKey_RightArrow);
      RunUiFrame();  // ImGui hands a move out of a bar's menu to the bar a frame later
      if (menuWasOpen && openMenu_ < 0 && BarHasKeys()) PressUiKey(ImGuiKey_DownArrow);
      break;
    }
    case MenuKey::Choose:
      PressUiKey(ImGuiKey_Space);  // ImGui's key for activating; its Enter is for text
      break;
  }
}

void SdlPlatform::ReachMenuBar(int menu) {
  LeaveMenuBar();
  // ImGui's own way to a window's menu layer: Alt pressed and released alone, with the window
  // focused as Alt is released (the main menu bar gives the focus away at every frame's end
  // while its menu layer is not in use). The first title is marked; the arrows take the mark
  // to the menu asked for.
  ImGuiIO& io = ImGui::GetIO();
  io.KeyAlt = true;
  RunUiFrame();
  ImGui::SetWindowFocus(kBarWindow);
  io.KeyAlt = false;
  RunUiFrame();
  for (int i = 0; i < menu; ++i) PressUiKey(ImGuiKey_RightArrow);
}

void SdlPlatform::LeaveMenuBar() {
  if (!imguiReady_) return;
  for (int level = 0; level < kMenuDepth && MenuOpen(); ++level) PressUiKey(ImGuiKey_Escape);
}

void SdlPlatform::MenuBack() {
  if (!imguiReady_) return;
  // A bar menu closed from the keyboard leaves its title marked, the bar with the keys; one the
  // mouse opened gives them back to the game at once.
  const int closing = openMenu_;
  const bool fromKeyboard = !ImGui::GetCurrentContext()->NavDisableHighlight;
  PressUiKey(ImGuiKey_Escape);
  if (fromKeyboard && closing >= 0 && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) ReachMenuBar(closing);
}

float SdlPlatform::SubmenuWidth(std::size_t submenu) const {
  int widest = 0;
  int depth = 0;
  for (std::size_t i = submenu + 1; i < kMenuBar.size() && depth >= 0; ++i) {
    const MenuEntry::Kind kind = kMenuBar[i].kind;
    if (kind == MenuEntry::Kind::End) {
      --depth;
    } else {
      if (depth == 0 && entryRects_[i].frame != 0) widest = std::max(widest, entryRects_[i].rect.w);
      if (kind == MenuEntry::Kind::Submenu) ++depth;
    }
  }
  return widest > 0 ? static_cast<float>(widest) + 2.0f * ImGui::GetStyle().WindowPadding.x : 0.0f;
}

bool SdlPlatform::SubmenuFitsBeside(std::size_t submenu) const {
  const float width = SubmenuWidth(submenu);
  const float left = ImGui::GetWindowPos().x;
  const float right = left + ImGui::GetWindowWidth();
  return right + width <= ImGui::GetIO().DisplaySize.x || left - width >= 0.0f;
}

bool SdlPlatform::BeginMenuBelow(const char* caption) {
  // ImGui sets a submenu beside its menu, over it where neither side has room, and only what a
  // menu bar opens below it: for the length of the call the entry's row stands as a menu bar.
  ImGuiWindow* menu = ImGui::GetCurrentWindow();
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float top = at.y - std::floor(style.ItemSpacing.y * 0.5f);
  const float bottom = at.y + ImGui::GetTextLineHeight() + std::ceil(style.ItemSpacing.y * 0.5f);
  ImGui::PushClipRect(ImVec2(menu->Pos.x, top), ImVec2(menu->Pos.x + menu->Size.x, bottom), true);
  menu->DC.MenuBarAppending = true;
  // Half the padding above and below its entries: the whole window may be only 114 pixels high.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding,
                      ImVec2(style.WindowPadding.x, std::floor(style.WindowPadding.y * 0.5f)));
  const bool open = ImGui::BeginMenu(caption);
  ImGui::PopStyleVar();
  menu->DC.MenuBarAppending = false;
  // ImGui::PopClipRect, for the menu, which an open submenu no longer is the current window of.
  menu->DrawList->PopClipRect();
  menu->ClipRect = menu->DrawList->_ClipRectStack.back();
  return open;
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
  box_ = MessageBoxState{true, false, text, title.empty() ? std::string(kApplicationTitle) : title};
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
  if (ImGui::BeginPopupModal(
          id.c_str(), nullptr,
          ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings)) {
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
