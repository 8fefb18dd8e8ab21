// The SDL platform's menu bar and message box, drawn with ImGui from the game's menu table.
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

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
}

void SdlPlatform::ShowStatus(const GameStatus& status) {
  // A window that sizes itself to its text shows from its second frame on.
  if (status.paused != ShowsPaused()) framesWanted_ = std::max(framesWanted_, 2);
  Platform::ShowStatus(status);
}

void SdlPlatform::DrawPauseNotice() {
  if (!ShowsPaused()) return;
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
    ImGui::TextUnformatted(kPausedNotice.data(), kPausedNotice.data() + kPausedNotice.size());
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
          // Closing the bar's menu closes its submenus with it.
          if (closeMenusAsked_ && entry.kind == MenuEntry::Kind::Menu) ImGui::CloseCurrentPopup();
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
          const bool chosen = ImGui::MenuItem(caption, nullptr, MenuChecked(item));
          entryRects_[i] = ItemRect();
          if (chosen) Carry(InputPolicy::MenuChosen(item, WhatIsOpen()));
        }
        break;
      case MenuEntry::Kind::Separator:
        if (closedDepth == 0) ImGui::Separator();
        break;
    }
  }
  closeMenusAsked_ = false;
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
