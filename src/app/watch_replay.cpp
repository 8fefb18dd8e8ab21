#include "app/watch_replay.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/sdl/sdl_platform.h"
#include "replay/link.h"
#include "replay/replay.h"

namespace {

std::string SpeedName(double speed) {
  if (speed < 1) return "1/2";
  char text[16];
  std::snprintf(text, sizeof text, "%g", speed);
  return text;
}

// Real milliseconds since the window opened.
double NowMs(SdlPlatform& window) {
  std::int64_t frequency = 1;
  window.QueryPerformanceFrequency(frequency);
  return static_cast<double>(window.QueryPerformanceCounter()) * 1000.0 / static_cast<double>(frequency);
}

}  // namespace

int WatchReplay(const std::string& fileOrLink) {
  try {
    SdlPlatform window;
    const std::string name =
        replay::IsLink(fileOrLink) ? "a link" : std::filesystem::path(fileOrLink).filename().string();
    std::optional<replay::Player> player;
    try {
      replay::Script script = replay::ReadScript(fileOrLink);
      if (!script.replay)
        throw replay::InputError(fileOrLink + ": an input script, not a replay (it has no replay line)");
      replay::CheckPlayedOn(*script.replay, window.AppPath(), replay::IsLink(fileOrLink) ? "the link" : fileOrLink);
      player.emplace(std::move(script), window.AppPath());
    } catch (const replay::InputError& error) {
      window.LogError(error.what());
      window.MsgBox(std::string("This replay cannot be shown.\n\n") + error.what(), "Error.");
      return 1;
    }
    window.StartWatching();
    replay::Watch watch(*player);
    replay::WatchScreen screen(window);
    std::string caption;
    // The title bar says what the replay does, so that the picture stays the game's own; a box's
    // words alone are shown over it, as the game showed the box.
    const auto tell = [&](std::optional<std::string> words) {
      std::string now = "Gobbler replay: " + name + " (" + SpeedName(watch.Speed()) + "x)";
      if (player->Ended())
        now += ": ended (Space or Home plays it again, Escape ends)";
      else if (watch.Paused())
        now += ": paused (Space plays, Right steps a frame)";
      if (now != caption) window.SetCaption(caption = now);
      window.ShowNotice(std::move(words));
    };
    // A pause or a box of a frame: its picture (and words) for its time, the controls live.
    const replay::Player::PauseShower shower = [&](std::uint32_t milliseconds, const Surface&, std::string_view words) {
      screen.Show(*player);
      screen.Sound(*player);
      tell(words.empty() ? std::nullopt : std::optional<std::string>(words));
      window.Sleep(milliseconds);
    };
    for (;;) {
      screen.Show(*player);
      tell(std::nullopt);
      while (const std::optional<WatchCommand> command = window.NextWatchCommand())
        watch.Command(*command, NowMs(window));
      if (watch.Over()) return 0;
      const double now = NowMs(window);
      screen.BeginFrame();
      if (watch.Tick(now, shower)) {
        screen.Sound(*player);
        continue;
      }
      // Until the next frame is due, or a control is used; a paused replay only waits.
      const std::optional<double> due = watch.MsUntilDue(now);
      window.WaitForMessages(static_cast<std::int64_t>(due ? *due + 1 : 500.0), 1000);
    }
  } catch (const ProgramEnded& ended) {
    return ended.exitCode;
  }
}
