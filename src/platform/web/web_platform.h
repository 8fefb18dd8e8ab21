// The browser's platform: the game area is a canvas, the menu bar and the message box are HTML,
// sound is Web Audio. The page (site/page.js) only queues what the player does; the game takes
// it from NextMessage once per frame. Waits and pauses give the browser back through Asyncify,
// so the game's blocking loop runs unchanged while the page stays live.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cue_rules.h"
#include "platform/font.h"
#include "platform/platform.h"

// Where the page puts the files it fetched from beside itself: gb.bmp, leveldata/, sounds/.
inline constexpr const char* kWebProgramFolder = "/gobbler";

class WebPlatform : public Platform {
 public:
  // Builds the page's menu bar and takes over the canvas.
  WebPlatform();
  ~WebPlatform() override;

  // The menu bar with the check marks a window opens with, before any game runs (its items do
  // nothing until one does).
  static void ShowMenuBar();

  // --- Platform ---
  bool QueryPerformanceFrequency(std::int64_t& frequency) override;
  std::int64_t QueryPerformanceCounter() override;
  std::uint32_t timeGetTime() override;
  void Sleep(std::uint32_t milliseconds) override;
  void WaitForMessages(std::int64_t ticks, std::int64_t ticksPerSecond) override;
  void sndPlaySoundA(const std::string& name, std::uint32_t flags) override;
  std::optional<Message> NextMessage() override;
  void SetMenuChecked(MenuItem item, bool checked) override;
  void MsgBox(const std::string& text, const std::string& title) override;
  int TwipsPerPixelX() const override { return kTwipsPerPixel; }
  int TwipsPerPixelY() const override { return kTwipsPerPixel; }
  void SetWindowSize(std::int32_t widthTwips, std::int32_t heightTwips) override;
  std::string AppPath() const override { return kWebProgramFolder; }
  double Timer() const override;
  const GlyphFont* BackBufferFont() const override { return font_.get(); }

 private:
  // A CSS pixel is 1/96 inch.
  static constexpr int kTwipsPerPixel = 15;
  // Counts per second of the high-resolution counter: microseconds of performance.now().
  static constexpr std::int64_t kCounterFrequency = 1'000'000;

  // Web Audio under the shared cue rules.
  class Sound : public SoundOutput {
   public:
    bool Load(const std::string& path) override;
    void StartCue(const std::string& path) override;
    void StartAlert() override;
    void Silence() override;
    bool Playing() const override;
    bool Wake() override;
    void Rest() override;

   private:
    bool alertMade_ = false;
  };

  // Shows the game area on the canvas when it changed since it was last shown.
  void Paint();
  // Moves what the page queued into the message queue, in arrival order.
  void TakeInput();
  // Paints, then gives the browser back until the counter reaches deadline; input only queues.
  void HoldUntil(std::int64_t deadline);

  std::unique_ptr<GlyphFont> font_;
  ShownGameArea shown_;  // the pixels last put on the canvas
  Sound sound_;
  CueRules cues_{sound_};
};
