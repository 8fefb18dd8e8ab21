// The desktop's font: the system's font for the score line, found with fontconfig and drawn
// unsmoothed with SDL_ttf, glyph by glyph, once.
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include "platform/font.h"

namespace {

// Returns the file path fontconfig picks for the family name. It returns an empty string if the
// configuration cannot load or the match has no file.
std::string MatchFontFile(const char* family) {
  std::string file;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
    FcChar8* path = nullptr;
    // The string belongs to match, so it is copied before match is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<char*>(path);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return file;
}

}  // namespace

std::unique_ptr<GlyphFont> GlyphFont::Load(int pixelSize, std::string& error) {
  const std::string file = MatchFontFile(kFamily);
  if (file.empty()) {
    error = "no font found for \"" + std::string(kFamily) + "\"";
    return nullptr;
  }
  // SDL_ttf is shut down again only if this call started it, so a caller's own initialisation is
  // left running.
  const bool ownsTtf = TTF_WasInit() == 0;
  if (ownsTtf && TTF_Init() != 0) {
    error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
    return nullptr;
  }
  TTF_Font* ttf = TTF_OpenFont(file.c_str(), pixelSize);
  if (ttf == nullptr) {
    error = "cannot open font " + file + ": " + TTF_GetError();
    if (ownsTtf) TTF_Quit();
    return nullptr;
  }
  TTF_SetFontHinting(ttf, TTF_HINTING_MONO);

  auto font = std::unique_ptr<GlyphFont>(new GlyphFont);
  font->pixelSize_ = pixelSize;
  for (int c = kFirst; c <= kLast; ++c) {
    // The glyph for code c is stored at index c - kFirst.
    Glyph& glyph = font->glyphs_[static_cast<std::size_t>(c - kFirst)];
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    TTF_GlyphMetrics(ttf, static_cast<Uint16>(c), &minX, &maxX, &minY, &maxY, &glyph.advance);
    // Solid rendering is the unsmoothed one: palette index 0 is background, anything else ink.
    SDL_Surface* rendered = TTF_RenderGlyph_Solid(ttf, static_cast<Uint16>(c), SDL_Color{255, 255, 255, 255});
    // A glyph that cannot be rendered keeps its advance from the metrics but gets no mask.
    if (rendered == nullptr) continue;
    glyph.width = rendered->w;
    glyph.height = rendered->h;
    glyph.mask.resize(static_cast<std::size_t>(rendered->w * rendered->h));
    SDL_LockSurface(rendered);
    for (int row = 0; row < rendered->h; ++row) {
      // Rows are stepped by pitch, not width, because a row may carry padding. If a glyph were 5
      // pixels wide with a pitch of 8, only bytes 0 to 4 of each row would be read.
      const auto* line = static_cast<const Uint8*>(rendered->pixels) + row * rendered->pitch;
      for (int col = 0; col < rendered->w; ++col)
        glyph.mask[static_cast<std::size_t>(row * rendered->w + col)] = line[col] != 0 ? 1 : 0;
    }
    SDL_UnlockSurface(rendered);
    SDL_FreeSurface(rendered);
  }
  // The font is needed only while the glyphs are being rendered. The masks do not depend on it
  // afterwards.
  TTF_CloseFont(ttf);
  if (ownsTtf) TTF_Quit();
  return font;
}
