// Watching a replay: the recorded game played again on the headless platform, frame by frame.
#include <algorithm>

#include "replay/replay.h"

namespace replay {

namespace {

// A New Game command starts a game whatever is on screen; Enter only from the title.
bool StartsAGame(const Message& message) {
  return message.kind == Message::Kind::MenuCommand &&
         (message.item == MenuItem::mnuEasy || message.item == MenuItem::mnuNormal ||
          message.item == MenuItem::mnuHard);
}

}  // namespace

// keepEvery is raised to at least 1, because KeepIfDue takes next_ modulo it; a script with no
// replay header plays with a default-constructed one.
Player::Player(Script script, std::string programFolder, int keepEvery)
    : replay_(script.replay.value_or(ReplayHeader{})),
      feed_(std::move(script.events)),
      programFolder_(std::move(programFolder)),
      kept_(std::make_shared<KeptGames>(KeptGames{std::max(keepEvery, 1), {}})) {
  Restart();
}

// Shares the companion's store of kept games, so a snapshot taken by either player lets the other
// jump to it; the events are copied and the game starts afresh from start-up.
Player::Player(Companion, const Player& companion)
    : replay_(companion.replay_),
      feed_(companion.feed_.Events()),
      programFolder_(companion.programFolder_),
      kept_(companion.kept_) {
  Restart();
}

Player::~Player() = default;

void Player::Restart() {
  // The form was built on the old platform, so it is destroyed before that platform is replaced.
  form_.reset();
  HeadlessPlatform::Options options;
  options.programFolder = programFolder_;
  options.seed = replay_.seed;
  options.timesOfDay = ReplayRun(replay_, programFolder_).timesOfDay;
  platform_ = std::make_unique<HeadlessPlatform>(options);
  if (replay_.maze) platform_->SetLevelText(kReplayMazeName, *replay_.maze);
  // pauses_ is set only while Step runs a frame, so sleeps and message boxes during start-up reach
  // no one.
  platform_->duringSleep = [this](std::uint32_t milliseconds) {
    if (pauses_) pauses_(milliseconds, form_->picGame, {});
  };
  platform_->duringBox = [this](const std::string& text, const std::string&) {
    if (pauses_) pauses_(kBoxShownMs, form_->picGame, text);
  };
  form_ = std::make_unique<frmGobbler>(*platform_);
  feed_.Rewind();
  next_ = 0;
  exitCode_.reset();
  // The script's start-up messages are queued before Start_Up, which may read them; if the program
  // exits during start-up, the player is ended at once.
  for (const ScriptEvent& event : feed_.Serve(kStartUpFrame)) platform_->PushMessage(event.message);
  try {
    form_->Start_Up();
  } catch (const ProgramEnded& ended) {
    exitCode_ = ended.exitCode;
  }
  // next_ is 0 here, so frame 0 is kept unless start-up ended the program.
  KeepIfDue();
}

// With every = 50, the states before frames 0, 50, 100 and so on are kept; a frame already kept,
// perhaps by a companion or an earlier pass, is not taken again, and an ended game is never kept.
void Player::KeepIfDue() {
  if (Ended() || next_ % kept_->every != 0 || kept_->byFrame.contains(next_)) return;
  kept_->byFrame.emplace(next_, KeptGame{platform_->TakeSnapshot(), form_->TakeSnapshot()});
}

void Player::Step(const PauseShower& pauses) {
  if (Ended()) return;
  // Cleared so that the platform's events hold only this frame's, which WatchScreen::Sound reads.
  platform_->events.clear();
  for (const ScriptEvent& event : feed_.Serve(next_)) platform_->PushMessage(event.message);
  pauses_ = pauses;
  try {
    form_->Game_Frame();
  } catch (const ProgramEnded& ended) {
    exitCode_ = ended.exitCode;
  }
  pauses_ = {};
  // next_ advances even when the program ended in this frame.
  ++next_;
  KeepIfDue();
}

// upper_bound finds the first kept frame after `frame`, and the one before it is the nearest at or
// before: with 0, 50 and 100 kept, 73 goes to 50. When next_ already lies between that frame and
// the target, stepping on costs less, so nothing is restored.
void Player::JumpNear(int frame) {
  frame = std::clamp(frame, 0, replay_.frames);
  const auto after = kept_->byFrame.upper_bound(frame);
  // Nothing kept: start-up ended the program, and the player stands at the start.
  if (after == kept_->byFrame.begin()) return;
  const auto& [at, game] = *std::prev(after);
  if (at <= next_ && next_ <= frame) return;
  platform_->Restore(game.platform);
  form_->Restore(game.form);
  feed_.ServeFrom(at);
  next_ = at;
  // Kept states never come from an ended game, so the restored one is running.
  exitCode_.reset();
}

// JumpNear lands on a kept frame at or before the target, and the frames between are then played;
// the loop stops early if the program ends.
void Player::Seek(int frame) {
  frame = std::clamp(frame, 0, replay_.frames);
  JumpNear(frame);
  while (next_ < frame && !Ended()) Step();
}

// An estimate: for each kept game it counts the snapshot objects and the capacity of their
// containers, but not the text each logged error holds outside its string object.
std::size_t Player::KeptBytes() const {
  std::size_t bytes = 0;
  for (const auto& [frame, game] : kept_->byFrame) {
    const HeadlessPlatform::Snapshot& platform = game.platform;
    bytes += sizeof(frame) + sizeof(platform) + platform.platform.queue.size() * sizeof(Message) +
             platform.loggedErrors.capacity() * sizeof(std::string) +
             platform.events.capacity() * sizeof(HeadlessPlatform::Event) + game.form.Bytes();
  }
  return bytes;
}

// The method is const, so the finder does all the stepping and this player stays where it is.
std::vector<int> Player::GameStarts() const {
  GameStartFinder finder(*this);
  while (finder.Step()) {
  }
  return finder.Starts();
}

bool GameStartFinder::Step() {
  if (probe_.Ended()) return false;
  // Enter starts a game only from the title: a play of its own tells which Enter found it.
  const int frame = probe_.Next();
  const bool wasInPlay = probe_.Form().bInPlay == True;
  const auto due = probe_.NextFrameEvents();
  const bool commanded =
      std::any_of(due.begin(), due.end(), [](const ScriptEvent& event) { return StartsAGame(event.message); });
  probe_.Step();
  // Counted as a start when a New Game command was due, or when play began this frame from a state
  // out of play.
  if (commanded || (!wasInPlay && probe_.Form().bInPlay == True)) starts_.push_back(frame);
  return !probe_.Ended();
}

// --- Watch ---

void Watch::Command(WatchCommand command, double nowMs) {
  switch (command) {
    case WatchCommand::PlayOrPause:
      // On an ended replay, play restarts from frame 0; otherwise the pause is toggled. Either way
      // the next frame is due at once.
      if (player_.Ended()) {
        player_.Seek(0);  // play again from the start
        paused_ = false;
      } else {
        paused_ = !paused_;
      }
      dueMs_ = nowMs;
      break;
    case WatchCommand::StepFrame:
      // A step is counted only while paused with frames left; MsUntilDue then returns 0 even
      // though paused.
      if (Paused() && !player_.Ended()) ++stepsAsked_;
      break;
    case WatchCommand::Faster:
    case WatchCommand::Slower:
      // The speed index stays within 0 and kSpeeds.size() - 1; max(speed_, 1) - 1 keeps the
      // unsigned index from wrapping below 0.
      speed_ = command == WatchCommand::Faster ? std::min(speed_ + 1, kSpeeds.size() - 1)
                                               : std::max<std::size_t>(speed_, 1) - 1;
      // Brings the next frame forward when the new period is shorter, so speeding up takes effect
      // at once; it never pushes a due frame later.
      dueMs_ = std::min(dueMs_, nowMs + PeriodMs());
      break;
    case WatchCommand::Restart:
      JumpTo(0, nowMs);
      break;
    case WatchCommand::End:
      over_ = true;
      break;
  }
}

// Steps still asked for are dropped, and the frame after the jump is due one period later.
void Watch::JumpTo(int frame, double nowMs) {
  player_.Seek(frame);
  stepsAsked_ = 0;
  dueMs_ = nowMs + PeriodMs();
}

// No value means nothing will come due without a command: the watch is over, or paused with no
// steps asked.
std::optional<double> Watch::MsUntilDue(double nowMs) const {
  if (over_) return std::nullopt;
  if (stepsAsked_ > 0) return 0.0;
  if (Paused()) return std::nullopt;
  return std::max(0.0, dueMs_ - nowMs);
}

bool Watch::Tick(double nowMs, const Player::PauseShower& shower) {
  const std::optional<double> wait = MsUntilDue(nowMs);
  if (!wait || *wait > 0) return false;
  if (stepsAsked_ > 0) --stepsAsked_;
  // As the game times its frames: the next one is due a period after this one began.
  dueMs_ = nowMs + PeriodMs();
  const double speed = Speed();
  // Pauses are shown divided by the speed: at speed 2, a 1000 ms sleep is shown for 500 ms.
  player_.Step([&](std::uint32_t milliseconds, const Surface& picture, std::string_view words) {
    if (shower) shower(static_cast<std::uint32_t>(milliseconds / speed), picture, words);
  });
  return true;
}

// --- WatchScreen ---

void WatchScreen::Show(const Player& player) {
  const HeadlessPlatform& game = player.Game();
  window_.ShowGameArea(&player.Form().picGame);
  // The window is resized only when the game area's size differs from the window's.
  if (game.GameAreaWidth() != window_.GameAreaWidth() || game.GameAreaHeight() != window_.GameAreaHeight()) {
    window_.SetGameAreaSize(game.GameAreaWidth(), game.GameAreaHeight());
    // The game sized its window in its own twips: the same pixels here.
    window_.SetWindowSize(game.WindowWidthTwips() / game.TwipsPerPixelX() * window_.TwipsPerPixelX(),
                          game.WindowHeightTwips() / game.TwipsPerPixelY() * window_.TwipsPerPixelY());
  }
  for (const MenuEntry& entry : kMenuBar)
    if (entry.item && window_.MenuChecked(*entry.item) != game.MenuChecked(*entry.item))
      window_.SetMenuChecked(*entry.item, game.MenuChecked(*entry.item));
}

void WatchScreen::Sound(const Player& player) {
  const auto events = player.FrameEvents();
  // played_ counts the frame's events already passed on, so each sound plays once however often
  // Sound is called; an empty name stays empty rather than being joined to the program path.
  for (; played_ < events.size(); ++played_)
    if (events[played_].kind == HeadlessPlatform::Event::Kind::Sound)
      window_.sndPlaySoundA(events[played_].text.empty() ? "" : window_.AppPath() + events[played_].text,
                            static_cast<std::uint32_t>(events[played_].number));
}

}  // namespace replay
