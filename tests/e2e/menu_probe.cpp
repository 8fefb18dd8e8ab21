// Helper of the end-to-end tests, run under SDL's dummy video driver:
//   menu_probe [--full-screen-height HEIGHT] OUTDIR WORD...
// prints where the menus are (shell assignments: BAR_HEIGHT, BAR_WIDTH, FILE_X, FILE_Y, QUIT_X,
// QUIT_Y, MENU_SCALE)
// and writes OUTDIR/WORD.pbm, each word drawn in ImGui's font as dark text on a light ground,
// one bit per pixel, so a screenshot of the real window can be searched for the words. With
// --full-screen-height, all as in full screen on a display that many pixels high, where the
// menus grow.
//   menu_probe --screen-size WIDTH HEIGHT CHECKED OUTDIR
// lays the window out around a WIDTH by HEIGHT game area, with the check mark of the Screen
// Size menu on the item CHECKED (mnuTimesHalf, ...), opens Settings > Screen Size as a player
// does, and prints where it all is (BAR_HEIGHT, BAR_WIDTH, and NAME_X NAME_Y NAME_W NAME_H,
// window pixels, for Settings, ScreenSz and the four size items). It writes what the player
// should see there as PPM pictures: OUTDIR/ScreenSz.ppm, the Screen Size entry once Settings
// is open (the pointer still on Settings), and OUTDIR/ITEM.ppm, the row of each size item once
// the submenu is open (the pointer gone from the window).
//   menu_probe --screen-sizes
// prints the game's screen sizes in the order of the menu, one a line: ITEM WIDTH HEIGHT CAPTION,
// and "start" after the size the game starts at.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include "platform/sdl/sdl_platform.h"
#include "shell/screen_sizes.h"

namespace {

SDL_Point Centre(const SDL_Rect& rect) { return {rect.x + rect.w / 2, rect.y + rect.h / 2}; }

void PushClick(SDL_Window* window, SDL_Point at) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.windowID = SDL_GetWindowID(window);
  event.motion.x = at.x;
  event.motion.y = at.y;
  SDL_PushEvent(&event);
  for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    event = SDL_Event{};
    event.type = type;
    event.button.windowID = SDL_GetWindowID(window);
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = at.x;
    event.button.y = at.y;
    SDL_PushEvent(&event);
  }
}

void PushLeave(SDL_Window* window) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = SDL_GetWindowID(window);
  event.window.event = SDL_WINDOWEVENT_LEAVE;
  SDL_PushEvent(&event);
}

// Lets the platform take the pushed events and draw until the menus have settled (as the wait
// between frames does: the game's message step would hold while a menu is open).
void Settle(SdlPlatform& platform) {
  for (int i = 0; i < 4; ++i) platform.WaitForMessages(0, 1);
}

bool PrintMenuPositions(int scale) {
  SdlPlatform platform;
  platform.ScaleMenus(scale);
  Settle(platform);
  const std::optional<SDL_Rect> file = platform.MenuEntryRect("File");
  if (!file) return false;
  PushClick(platform.Window(), Centre(*file));
  Settle(platform);
  const std::optional<SDL_Rect> quit = platform.MenuEntryRect("mnuQuit");
  if (!quit) return false;
  std::cout << "BAR_HEIGHT=" << platform.MenuBarHeight() << "\nBAR_WIDTH=" << platform.MenuBarWidth() << "\nFILE_X=" << Centre(*file).x
            << "\nFILE_Y=" << Centre(*file).y << "\nQUIT_X=" << Centre(*quit).x << "\nQUIT_Y=" << Centre(*quit).y
            << "\nMENU_SCALE=" << scale << "\n";
  return true;
}

// Draws each word alone in ImGui's default font and writes its ink as a PBM file.
bool WriteWords(const std::string& folder, int count, char** words, int scale) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 200 * scale, 40 * scale, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (renderer == nullptr) return false;
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::GetIO().FontGlobalScale = static_cast<float>(scale);
  ImGui::StyleColorsLight();
  ImGui::GetStyle().Colors[ImGuiCol_WindowBg] = ImVec4(1, 1, 1, 1);
  ImGui_ImplSDL2_InitForSDLRenderer(window);
  ImGui_ImplSDLRenderer_Init(renderer);
  bool ok = true;
  for (int w = 0; w < count && ok; ++w) {
    ImVec2 min, max;
    for (int frame = 0; frame < 2; ++frame) {  // the first frame only sizes the window
      ImGui_ImplSDLRenderer_NewFrame();
      ImGui_ImplSDL2_NewFrame();
      ImGui::NewFrame();
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(200.0f * scale, 40.0f * scale));
      ImGui::Begin("word", nullptr, ImGuiWindowFlags_NoDecoration);
      ImGui::TextUnformatted(words[w]);
      min = ImGui::GetItemRectMin();
      max = ImGui::GetItemRectMax();
      ImGui::End();
      ImGui::Render();
      SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
      SDL_RenderClear(renderer);
      ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    }
    const SDL_Rect rect{static_cast<int>(min.x), static_cast<int>(min.y), static_cast<int>(max.x - min.x),
                        static_cast<int>(max.y - min.y)};
    std::vector<Uint32> pixels(static_cast<std::size_t>(rect.w * rect.h));
    ok = SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_RGB888, pixels.data(), rect.w * 4) == 0;
    std::ofstream out(folder + "/" + words[w] + ".pbm");
    out << "P1\n" << rect.w << " " << rect.h << "\n";
    for (int y = 0; y < rect.h; ++y) {
      for (int x = 0; x < rect.w; ++x)
        out << (((pixels[static_cast<std::size_t>(y * rect.w + x)] >> 8) & 0xFF) < 0x80 ? "1 " : "0 ");
      out << "\n";
    }
    ok = ok && out.good();
  }
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return ok;
}

void PrintRect(std::string_view name, const SDL_Rect& rect) {
  std::cout << name << "_X=" << rect.x << "\n"
            << name << "_Y=" << rect.y << "\n"
            << name << "_W=" << rect.w << "\n"
            << name << "_H=" << rect.h << "\n";
}

bool WritePpm(const std::string& path, const Surface& picture, const SDL_Rect& rect) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << rect.w << " " << rect.h << "\n255\n";
  for (int y = rect.y; y < rect.y + rect.h; ++y)
    for (int x = rect.x; x < rect.x + rect.w; ++x) {
      const std::uint32_t pixel = picture.Pixel(x, y);
      const char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)};
      out.write(rgb, 3);
    }
  return out.good();
}

Surface Crop(const Surface& picture, const SDL_Rect& rect) {
  Surface part(rect.w, rect.h);
  for (int y = 0; y < rect.h; ++y)
    for (int x = 0; x < rect.w; ++x) part.Pixel(x, y) = picture.Pixel(rect.x + x, rect.y + y);
  return part;
}

struct SizeMenu {
  int barHeight = 0;
  int barWidth = 0;
  SDL_Rect settings{};
  SDL_Rect screenSize{};
  Surface screenSizeEntry;  // as shown once Settings is open
  SDL_Point screenSizeClick{};
  std::array<SDL_Rect, kScreenSizes.size()> rows{};
  ImVec2 padding;  // of the menus' windows
  Surface window;  // once the submenu is open and the pointer has left
};

// Opens Settings > Screen Size in a window around a width by height game area, with the check
// mark on the size item checked (none when checked is empty), clicking Screen Size at the
// point given (its centre when none is).
std::optional<SizeMenu> OpenSizeMenu(int width, int height, const std::string& checked,
                                     std::optional<SDL_Point> screenSizeClick) {
  SdlPlatform platform;
  for (const ScreenSize& size : kScreenSizes) platform.SetMenuChecked(size.item, checked == MenuItemName(size.item));
  platform.Paint();
  SizeMenu menu;
  menu.barHeight = platform.MenuBarHeight();
  menu.barWidth = platform.MenuBarWidth();
  menu.padding = ImGui::GetStyle().WindowPadding;
  // The client area the game should get: the game area under the bar, never narrower than the bar.
  SDL_SetWindowSize(platform.Window(), std::max(width, menu.barWidth), menu.barHeight + height);
  platform.Paint();

  const std::optional<SDL_Rect> settings = platform.MenuEntryRect("Settings");
  if (!settings) return std::nullopt;
  menu.settings = *settings;
  PushClick(platform.Window(), Centre(menu.settings));
  Settle(platform);
  const std::optional<SDL_Rect> screenSize = platform.MenuEntryRect("ScreenSz");
  if (!screenSize) return std::nullopt;
  menu.screenSize = *screenSize;
  menu.screenSizeEntry = Crop(platform.CaptureWindow(), menu.screenSize);
  menu.screenSizeClick = screenSizeClick.value_or(Centre(menu.screenSize));
  PushClick(platform.Window(), menu.screenSizeClick);
  Settle(platform);
  PushLeave(platform.Window());
  Settle(platform);
  for (std::size_t i = 0; i < kScreenSizes.size(); ++i) {
    const std::optional<SDL_Rect> row = platform.MenuEntryRect(MenuItemName(kScreenSizes[i].item));
    if (!row) return std::nullopt;
    menu.rows[i] = *row;
  }
  menu.window = platform.CaptureWindow();
  return menu;
}

// A point of the Screen Size entry that its submenu leaves free once open. Where the window is
// narrow the submenu opens over its parent, and a click anywhere else on the entry would land
// on a size item.
std::optional<SDL_Point> UncoveredPoint(const SizeMenu& menu) {
  constexpr int kMargin = 2;  // the submenu's border and a pixel to spare
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (const SDL_Rect& row : menu.rows) {
    left = std::min(left, row.x - static_cast<int>(menu.padding.x) - kMargin);
    top = std::min(top, row.y - static_cast<int>(menu.padding.y) - kMargin);
    right = std::max(right, row.x + row.w + static_cast<int>(menu.padding.x) + kMargin);
    bottom = std::max(bottom, row.y + row.h + static_cast<int>(menu.padding.y) + kMargin);
  }
  const SDL_Rect& entry = menu.screenSize;
  const int y = entry.y + entry.h / 2;
  if (y < top || y >= bottom) return Centre(entry);
  const int leftGap = left - entry.x;
  const int rightGap = entry.x + entry.w - right;
  if (std::max(leftGap, rightGap) <= 0) return std::nullopt;
  return leftGap >= rightGap ? SDL_Point{entry.x + leftGap / 2, y} : SDL_Point{right + rightGap / 2, y};
}

int PrintScreenSizeMenu(int width, int height, const std::string& checked, const std::string& folder) {
  if (std::none_of(kScreenSizes.begin(), kScreenSizes.end(),
                   [&](const ScreenSize& size) { return MenuItemName(size.item) == checked; })) {
    std::cerr << "menu_probe: " << checked << " is not a screen size item\n";
    return 2;
  }
  // Once to see where the submenu opens, then as the test will click.
  const std::optional<SizeMenu> first = OpenSizeMenu(width, height, checked, std::nullopt);
  const std::optional<SDL_Point> click = first ? UncoveredPoint(*first) : std::nullopt;
  if (first && !click) {
    std::cerr << "menu_probe: the Screen Size submenu covers its whole entry\n";
    return 1;
  }
  const std::optional<SizeMenu> menu = OpenSizeMenu(width, height, checked, click);
  const std::optional<SizeMenu> unchecked = OpenSizeMenu(width, height, "", click);
  if (!first || !menu || !unchecked) {
    std::cerr << "menu_probe: the Screen Size menu was not drawn\n";
    return 1;
  }
  // The test is only as good as the difference a check mark makes: exactly the checked row
  // must look different from the same menu without any check mark.
  for (std::size_t i = 0; i < kScreenSizes.size(); ++i) {
    const std::string_view name = MenuItemName(kScreenSizes[i].item);
    const bool same = menu->rows[i].x == unchecked->rows[i].x && menu->rows[i].y == unchecked->rows[i].y &&
                      Crop(menu->window, menu->rows[i]).pixels == Crop(unchecked->window, unchecked->rows[i]).pixels;
    if (same == (checked == name)) {
      std::cerr << "menu_probe: the row of " << name << (same ? " does not show" : " changes without")
                << " its check mark\n";
      return 1;
    }
  }

  std::cout << "BAR_HEIGHT=" << menu->barHeight << "\nBAR_WIDTH=" << menu->barWidth << "\n";
  PrintRect("Settings", menu->settings);
  PrintRect("ScreenSz", menu->screenSize);
  std::cout << "ScreenSz_CLICK_X=" << menu->screenSizeClick.x << "\nScreenSz_CLICK_Y=" << menu->screenSizeClick.y
            << "\n";
  bool ok = WritePpm(folder + "/ScreenSz.ppm", menu->screenSizeEntry, {0, 0, menu->screenSize.w, menu->screenSize.h});
  for (std::size_t i = 0; i < kScreenSizes.size(); ++i) {
    const std::string name(MenuItemName(kScreenSizes[i].item));
    PrintRect(name, menu->rows[i]);
    ok = ok && WritePpm(folder + "/" + name + ".ppm", menu->window, menu->rows[i]);
  }
  if (!ok) {
    std::cerr << "menu_probe: cannot write the pictures to " << folder << "\n";
    return 1;
  }
  return 0;
}

void PrintScreenSizes() {
  for (const ScreenSize& size : kScreenSizes)
    std::cout << MenuItemName(size.item) << " " << size.width << " " << size.height << " " << MenuItemCaption(size.item)
              << (size.item == kStartScreenSize.item ? " start" : "") << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: menu_probe [--full-screen-height HEIGHT] OUTDIR WORD...\n"
                 "       menu_probe --screen-size WIDTH HEIGHT CHECKED OUTDIR\n"
                 "       menu_probe --screen-sizes\n";
    return 2;
  }
  if (std::string(argv[1]) == "--screen-sizes") {
    PrintScreenSizes();
    return 0;
  }
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);  // the probe plays nothing
  if (std::string(argv[1]) == "--screen-size") {
    if (argc != 6) {
      std::cerr << "usage: menu_probe --screen-size WIDTH HEIGHT CHECKED OUTDIR\n";
      return 2;
    }
    try {
      return PrintScreenSizeMenu(std::atoi(argv[2]), std::atoi(argv[3]), argv[4], argv[5]);
    } catch (const ProgramEnded& ended) {
      return ended.exitCode;
    }
  }
  int scale = 1;
  if (std::string(argv[1]) == "--full-screen-height") {
    if (argc < 4) {
      std::cerr << "usage: menu_probe --full-screen-height HEIGHT OUTDIR WORD...\n";
      return 2;
    }
    scale = SdlPlatform::MenuScaleFor(std::atoi(argv[2]));
    argv += 2;
    argc -= 2;
  }
  try {
    if (!PrintMenuPositions(scale)) {
      std::cerr << "menu_probe: the menus were not drawn\n";
      return 1;
    }
  } catch (const ProgramEnded& ended) {
    return ended.exitCode;
  }
  if (!WriteWords(argv[1], argc - 2, argv + 2, scale)) {
    std::cerr << "menu_probe: cannot draw the words: " << SDL_GetError() << "\n";
    return 1;
  }
  return 0;
}
