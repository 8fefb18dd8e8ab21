// Helper of the end-to-end tests, run under SDL's dummy video driver:
//   menu_probe OUTDIR WORD...
// prints where the menus are (shell assignments: BAR_HEIGHT, FILE_X, FILE_Y, QUIT_X, QUIT_Y)
// and writes OUTDIR/WORD.pbm, each word drawn in ImGui's font as dark text on a light ground,
// one bit per pixel, so a screenshot of the real window can be searched for the words.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include "platform/sdl/sdl_platform.h"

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

bool PrintMenuPositions() {
  SdlPlatform platform;
  platform.Paint();
  const std::optional<SDL_Rect> file = platform.MenuEntryRect("File");
  if (!file) return false;
  PushClick(platform.Window(), Centre(*file));
  platform.NextMessage();
  for (int i = 0; i < 3; ++i) platform.Paint();
  const std::optional<SDL_Rect> quit = platform.MenuEntryRect("mnuQuit");
  if (!quit) return false;
  std::cout << "BAR_HEIGHT=" << platform.MenuBarHeight() << "\nFILE_X=" << Centre(*file).x
            << "\nFILE_Y=" << Centre(*file).y << "\nQUIT_X=" << Centre(*quit).x << "\nQUIT_Y=" << Centre(*quit).y
            << "\n";
  return true;
}

// Draws each word alone in ImGui's default font and writes its ink as a PBM file.
bool WriteWords(const std::string& folder, int count, char** words) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 200, 40, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (renderer == nullptr) return false;
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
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
      ImGui::SetNextWindowSize(ImVec2(200, 40));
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
      for (int x = 0; x < rect.w; ++x) out << (((pixels[static_cast<std::size_t>(y * rect.w + x)] >> 8) & 0xFF) < 0x80 ? "1 " : "0 ");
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: menu_probe OUTDIR WORD...\n";
    return 2;
  }
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  try {
    if (!PrintMenuPositions()) {
      std::cerr << "menu_probe: the menus were not drawn\n";
      return 1;
    }
  } catch (const ProgramEnded& ended) {
    return ended.exitCode;
  }
  if (!WriteWords(argv[1], argc - 2, argv + 2)) {
    std::cerr << "menu_probe: cannot draw the words: " << SDL_GetError() << "\n";
    return 1;
  }
  return 0;
}
