// Watching a replay: the recorded game played again on the headless platform, frame by frame.
#include <algorithm>

#include "replay/replay.h"

namespace replay {

namespace {

bool StartsAGame(const Message& message) {
  return message.kind == Message::Kind::MenuCommand &&
         (message.item == MenuItem::mnuEasy || message.item == MenuItem::mnuNormal ||
          message.item == MenuItem::mnuHard);
}

}  // namespace

Player::Player(Script script, std::string programFolder)
    : replay_(script.replay.value_or(ReplayHeader{})),
      events_(std::move(script.events)),
      programFolder_(std::move(programFolder)) {
  std::stable_sort(events_.begin(), events_.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  Restart();
}

Player::~Player() = default;

void Player::Restart() {
  form_.reset();
  HeadlessPlatform::Options options;
  options.programFolder = programFolder_;
  options.seed = replay_.seed;
  options.timesOfDay = ReplayRun(replay_, programFolder_).timesOfDay;
  platform_ = std::make_unique<HeadlessPlatform>(options);
  platform_->duringSleep = [this](std::uint32_t milliseconds) {
    if (pauses_) pauses_(milliseconds, form_->picGame);
  };
  form_ = std::make_unique<frmGobbler>(*platform_);
  nextEvent_ = 0;
  next_ = 0;
  exitCode_.reset();
  for (; nextEvent_ < events_.size() && events_[nextEvent_].frame == kStartUpFrame; ++nextEvent_)
    platform_->PushMessage(events_[nextEvent_].message);
  try {
    form_->Start_Up();
  } catch (const ProgramEnded& ended) {
    exitCode_ = ended.exitCode;
  }
}

void Player::Step(const PauseShower& pauses) {
  if (Ended()) return;
  platform_->events.clear();
  for (; nextEvent_ < events_.size() && events_[nextEvent_].frame == next_; ++nextEvent_)
    platform_->PushMessage(events_[nextEvent_].message);
  pauses_ = pauses;
  try {
    form_->Game_Frame();
  } catch (const ProgramEnded& ended) {
    exitCode_ = ended.exitCode;
  }
  pauses_ = {};
  ++next_;
}

void Player::Seek(int frame) {
  frame = std::clamp(frame, 0, replay_.frames);
  if (frame < next_) Restart();
  while (next_ < frame && !Ended()) Step();
}

std::vector<int> Player::GameStarts() const {
  // A game starts where a New Game command is served, or Enter on the title: a play of its own
  // tells which Enter found the title.
  Player probe(Script{events_, replay_}, programFolder_);
  std::vector<int> starts;
  while (!probe.Ended()) {
    const int frame = probe.Next();
    const bool wasInPlay = probe.Form().bInPlay == True;
    bool commanded = false;
    for (std::size_t i = probe.nextEvent_; i < events_.size() && events_[i].frame == frame; ++i)
      commanded = commanded || StartsAGame(events_[i].message);
    probe.Step();
    if (commanded || (!wasInPlay && probe.Form().bInPlay == True)) starts.push_back(frame);
  }
  return starts;
}

}  // namespace replay
