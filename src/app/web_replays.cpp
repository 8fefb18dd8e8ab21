// The page's replays: the session's replay handed to the page for Share, and the watch mode, in
// which the replay core plays a replay on its headless platform and the page's window shows it
// as the game shows itself: its picture and size on the canvas, its check marks, its sounds
// through Web Audio, its pauses and boxes for their time at the chosen speed. The page's side is
// src/platform/web/site/replays.js.
#include "app/web_replays.h"

#include <emscripten.h>

#include <algorithm>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/web/web_platform.h"

namespace {

// The page's side of each call: GobblerPage, from site/replays.js.
EM_JS(void, page_take_session_replay, (const char* text), { GobblerPage.takeSessionReplay(UTF8ToString(text)); });
// The replay a link to the page carries, once unpacked: its size in bytes, or -1 for none (the
// page has said why when the link could not be read); then its text.
EM_ASYNC_JS(int, page_link_replay_size, (), {
  const text = await GobblerPage.linkReplay();
  return text === null ? -1 : lengthBytesUTF8(text);
});
EM_JS(void, page_link_replay_text, (char* buffer, int size), { stringToUTF8(GobblerPage.linkReplayText(), buffer, size); });
EM_JS(void, page_replay_refused, (const char* reason), { GobblerPage.replayRefused(UTF8ToString(reason)); });
EM_JS(void, page_watch_began, (int frames), { GobblerPage.watchBegan(frames); });
EM_JS(void, page_watch_state, (int frame, double speed, int paused, int ended), {
  GobblerPage.watchState(frame, speed, paused != 0, ended != 0);
});
EM_JS(void, page_watch_game_starts, (const int* frames, int count), {
  GobblerPage.watchGameStarts(Array.from(HEAP32.subarray(frames >> 2, (frames >> 2) + count)));
});
EM_JS(void, page_watch_words, (const char* words), { GobblerPage.watchWords(words ? UTF8ToString(words) : null); });
EM_JS(void, page_watch_ended, (), { GobblerPage.watchEnded(); });

// A long task (a far jump, finding where the games start) hands the browser back this often, so
// that the page stays live whatever the replay holds.
constexpr double kYieldMs = 30;
// The longest wait between looks at the controls.
constexpr double kIdleMs = 50;

std::optional<replay::Recorder> session;
std::optional<int> jumpAsked;  // the frame the watch bar's slider asks for, the latest

// Hands the browser back when a long task has held it for kYieldMs since `since`.
void YieldNowAndThen(double& since) {
  if (emscripten_get_now() - since < kYieldMs) return;
  emscripten_sleep(0);
  since = emscripten_get_now();
}

// Plays to `frame` from the kept game nearest before it, or from where it is when that is nearer.
void SeekYielding(replay::Player& player, int frame) {
  player.JumpNear(frame);
  double since = emscripten_get_now();
  while (player.Next() < frame && !player.Ended()) {
    player.Step();
    YieldNowAndThen(since);
  }
}

// Plays the finder on for about `milliseconds`: true once it has played the whole replay.
bool FindGameStarts(replay::GameStartFinder& finder, double milliseconds) {
  const double until = emscripten_get_now() + milliseconds;
  while (emscripten_get_now() < until)
    if (!finder.Step()) return true;
  return false;
}

// The replay in `text`, read and checked against the site's levels; nullopt when the page has
// been told why it cannot be shown.
std::optional<replay::Script> ReadReplay(const std::string& text, const std::string& source) {
  try {
    std::istringstream in(text);
    replay::Script script = replay::ParseScript(in, source);
    if (!script.replay) throw replay::InputError(source + ": an input script, not a replay (it has no replay line)");
    replay::CheckPlayedOn(*script.replay, kWebProgramFolder, source);
    return script;
  } catch (const replay::InputError& error) {
    page_replay_refused(error.what());
    return std::nullopt;
  }
}

}  // namespace

std::optional<replay::Recorder>& PageSession() { return session; }

void WatchOnPage(const std::string& text, const std::string& source, bool fromLastGameStart) {
  const std::optional<replay::Script> script = ReadReplay(text, source);
  if (!script) return;
  WebPlatform window;
  window.StartWatching();
  replay::Player player(*script, kWebProgramFolder);
  // Plays the replay through in the background, keeping games along it for the bar's jumps.
  replay::GameStartFinder finder(player);
  bool startsShown = false;
  const auto showStarts = [&] {
    if (startsShown || !FindGameStarts(finder, fromLastGameStart ? kYieldMs : kYieldMs / 4)) return;
    page_watch_game_starts(finder.Starts().data(), static_cast<int>(finder.Starts().size()));
    startsShown = true;
  };
  if (fromLastGameStart) {
    while (!startsShown) {
      showStarts();
      emscripten_sleep(0);
    }
    if (!finder.Starts().empty()) SeekYielding(player, finder.Starts().back());
  }
  page_watch_began(player.Frames());
  replay::Watch watch(player);
  replay::WatchScreen screen(window);
  const auto show = [&] {
    screen.Show(player);
    window.Paint();
  };
  bool wordsShown = false;
  const auto tell = [&] {
    page_watch_state(player.Next(), watch.Speed(), watch.Paused() ? 1 : 0, player.Ended() ? 1 : 0);
  };
  // A pause or a box of a frame: its picture (and words) for its time at this speed.
  const replay::Player::PauseShower shower = [&](std::uint32_t milliseconds, const Surface&, std::string_view words) {
    show();
    screen.Sound(player);
    page_watch_words(words.empty() ? nullptr : std::string(words).c_str());
    wordsShown = !words.empty();
    window.Sleep(milliseconds);
  };
  for (;;) {
    show();
    if (wordsShown) page_watch_words(nullptr);
    wordsShown = false;
    tell();
    while (const std::optional<WatchCommand> command = window.NextWatchCommand())
      watch.Command(*command, emscripten_get_now());
    if (watch.Over()) break;
    if (const std::optional<int> frame = std::exchange(jumpAsked, std::nullopt)) {
      SeekYielding(player, *frame);
      watch.JumpTo(*frame, emscripten_get_now());
      continue;
    }
    showStarts();
    screen.BeginFrame();
    if (watch.Tick(emscripten_get_now(), shower)) {
      screen.Sound(player);
      continue;
    }
    const std::optional<double> due = watch.MsUntilDue(emscripten_get_now());
    window.WaitForMessages(static_cast<std::int64_t>(std::min(due.value_or(kIdleMs), kIdleMs) * 1000), 1'000'000);
  }
  page_watch_ended();
}

void WatchPageLink() {
  const int size = page_link_replay_size();
  if (size < 0) return;
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  page_link_replay_text(text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(size));
  WatchOnPage(text, "the link", false);
}

// --- What the page calls ---

extern "C" {

// The session's replay so far, handed to the page (takeSessionReplay); empty before any run.
EMSCRIPTEN_KEEPALIVE void gobbler_session_replay() { page_take_session_replay(session ? session->Text().c_str() : ""); }

// The game in play ends as a Quit ends it, at its next message step or wait, so that the last
// game can be watched in its place.
EMSCRIPTEN_KEEPALIVE void gobbler_leave_game() { WebPlatform::EndRun(0); }

// A control of the watch bar, by its place in WatchCommand.
EMSCRIPTEN_KEEPALIVE void gobbler_watch_control(int command) {
  WebPlatform* platform = WebPlatform::Active();
  if (platform != nullptr && command >= 0 && command <= static_cast<int>(WatchCommand::End))
    platform->UseWatchControl(static_cast<WatchCommand>(command));
}

// The watch bar's slider: `frame` is the next to play.
EMSCRIPTEN_KEEPALIVE void gobbler_watch_jump(int frame) {
  if (frame < 0) return;
  jumpAsked = frame;
  if (WebPlatform* platform = WebPlatform::Active()) platform->WakeWait();
}

}  // extern "C"
