// What the game asks of its platform. The game's code calls only this class (and the surface
// functions of surface.h); the SDL window, the headless test platform and the browser implement
// it. In the browser a call that waits gives the page back while it waits (Asyncify suspends the
// game's stack), so the page's own events run in between: Sleep, WaitForMessages, MsgBox,
// NextMessage while a menu is open, and sndPlaySoundA when it first loads a sound or wakes the
// audio. Those calls alone may suspend.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "bitmap.h"
#include "input_policy.h"
#include "items.h"
#include "menu.h"
#include "message.h"
#include "surface.h"

class GlyphFont;

// The application's title: the window's caption, and the title of a message box that names none.
inline constexpr std::string_view kApplicationTitle = "Gobbler";

// The game area at 1:1, in pixels: the whole maze, 21 cells of 10 by 19. The game's back buffer
// is this size, and a window opens at it before the game sizes it.
inline constexpr int kGameAreaWidth = 210;
inline constexpr int kGameAreaHeight = 190;

// The folder of the program's levels inside the program folder, as the game's literals name it.
inline constexpr std::string_view kLevelFolder = "\\leveldata\\";

// The game as the window tells of it beside the game area.
struct GameStatus {
  bool inPlay = false;
  bool paused = false;     // a game in play stands paused
  int level = 0;           // the maze in play, by the number of its file (3 for level3.gob); 0 before one
  std::int32_t score = 0;  // the score line's figures
  int lives = 0;
  bool operator==(const GameStatus&) const = default;
};

// What the window says over a paused game, in the words of what the player holds: a keyboard
// and a mouse, or a touch screen.
inline constexpr std::string_view kPausedNoticeKeys = "Paused: press P or click to resume";
inline constexpr std::string_view kPausedNoticeTouch = "Paused: tap to resume";

// A window's frame, caption and menu bar as the game allows for them, in pixels: the game sizes
// its window this much larger than its game area, and a platform takes it off again.
inline constexpr int kWindowFrameWidth = 5;
inline constexpr int kWindowFrameHeight = 48;

// What decides a game, as the platform hands it over, told to whoever keeps the session (a
// replay): the frames, every message served at a frame's message step (inside a handler too),
// and the time of day the game mixes into the generator. The platform calls these and nothing
// else; each call costs the watcher what it makes of it.
class SessionWatcher {
 public:
  virtual ~SessionWatcher() = default;
  // Frame `frame` begins; its message step comes next. Frames count from 0; what start-up serves
  // belongs to frame -1.
  virtual void FrameBegins(int frame) = 0;
  virtual void MessageServed(int frame, const Message& message) = 0;
  // The game mixed this time of day into the generator during `frame`.
  virtual void TimeMixedIn(int frame, double secondsSinceMidnight) = 0;
};

// The time of day the game reads, in whole ticks of this many a second: what a single-precision
// number of seconds since midnight holds exactly all day long.
inline constexpr int kTimeOfDayTicksPerSecond = 128;
inline constexpr std::int64_t kTimeOfDayTicks = std::int64_t{86400} * kTimeOfDayTicksPerSecond;

// Thrown by Platform::End: nothing of the game runs after it; main() and tests catch it.
struct ProgramEnded {
  int exitCode;
};

// Flags of sndPlaySoundA.
inline constexpr std::uint32_t SND_ASYNC = 1;
inline constexpr std::uint32_t SND_LOOP = 8;

class Platform {
 public:
  explicit Platform(std::uint64_t randomSeed) : seed_(randomSeed), random_(randomSeed) {}
  virtual ~Platform() = default;
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // --- Clocks and pauses ---
  // Counts per second of the high-resolution counter; false when there is no such counter.
  virtual bool QueryPerformanceFrequency(std::int64_t& frequency) = 0;
  virtual std::int64_t QueryPerformanceCounter() = 0;
  // Milliseconds since some fixed moment; wraps after 49.7 days.
  virtual std::uint32_t timeGetTime() = 0;
  // Holds the game for that long. The window stays painted; input only queues.
  virtual void Sleep(std::uint32_t milliseconds) = 0;
  // Gives the processor away until input arrives or `ticks` of a clock running at
  // `ticksPerSecond` have passed, whichever is first. Input is queued, never served here.
  virtual void WaitForMessages(std::int64_t ticks, std::int64_t ticksPerSecond) = 0;

  // --- Sound ---
  // Starts the named sound and returns at once; a new sound replaces the one playing, a missing
  // file plays the default alert, and the empty name with SND_ASYNC | SND_LOOP stops all sound.
  virtual void sndPlaySoundA(const std::string& name, std::uint32_t flags) = 0;

  // --- The window ---
  // The game's frame `frame` begins (counted from 0): its message step comes next.
  void BeginFrame();
  // The next queued message, oldest first; nullopt when none is waiting. While a menu of the bar
  // is open it first waits for the menu to close, as a desktop window's own menu loop holds its
  // program: the window stays painted and the menus live, and the command chosen is served then.
  virtual std::optional<Message> NextMessage();
  virtual void SetMenuChecked(MenuItem item, bool checked);
  bool MenuChecked(MenuItem item) const { return checked_[static_cast<std::size_t>(item)]; }
  // A modal box with an OK button; returns when the player has closed it. The key or click
  // that closes it never reaches the game.
  virtual void MsgBox(const std::string& text, const std::string& title) = 0;
  // What the game tells the window after every frame, for what the window shows beside the game
  // area, never in it: the paused notice, and the score line as a screen reader reads it.
  virtual void ShowStatus(const GameStatus& status) { status_ = status; }
  const GameStatus& Status() const { return status_; }
  bool ShowsPaused() const { return status_.paused; }
  // Twips (1/1440 inch) per screen pixel.
  virtual int TwipsPerPixelX() const = 0;
  virtual int TwipsPerPixelY() const = 0;
  // The visible game area: the platform shows this surface under the menu bar and keeps it
  // painted. The surface belongs to the game and must outlive its use here.
  void ShowGameArea(const Surface* picGame) { gameArea_ = picGame; }
  void SetGameAreaSize(int widthPixels, int heightPixels);
  virtual void SetWindowSize(std::int32_t widthTwips, std::int32_t heightTwips) = 0;

  // --- Runtime services ---
  // The folder that holds the program, without a trailing separator.
  virtual std::string AppPath() const = 0;
  // The time of day as the game reads it: seconds since midnight in whole 1/128 s, read from the
  // clock once a frame (every reading within a frame is the same).
  double Timer();
  // Loads a BMP file, (0, 0) at its top left. The game's literals use backslashes.
  virtual LoadedPicture LoadPicture(const std::string& gamePath) const;
  // The back buffer's font, or nullptr when none could be opened (text is then not drawn).
  virtual const GlyphFont* BackBufferFont() const = 0;
  // Reports a problem on stderr. Every line the game and its platforms write there comes
  // through here (or WriteErrorLine where no platform exists yet).
  virtual void LogError(const std::string& text);
  // Ends the program with that exit code; nothing of the game runs after it.
  [[noreturn]] virtual void End(int exitCode);

  // Mixes the time of day into the generator's state: equal times never repeat a draw.
  void Randomize(double secondsSinceMidnight);
  // A uniform draw in [0, 1).
  double Rnd();
  // The generator's seed, as the platform was made.
  std::uint64_t Seed() const { return seed_; }

  // Tells `watcher` what decides the game from now on, in place of any other. It must outlive
  // its watch, or end it: Unwatch ends it, if it is still the one watching.
  void Watch(SessionWatcher* watcher) { watcher_ = watcher; }
  void Unwatch(const SessionWatcher* watcher) {
    if (watcher_ == watcher) watcher_ = nullptr;
  }

  // What of a game in progress the platform holds: its generator, the queued input, the frame,
  // the time of day read, the check marks and the status shown, the game area's size and the
  // input's meaning. Not what the platform is made with (its seed, its level), nor whom it tells
  // nor what it shows by address.
  struct Snapshot {
    std::mt19937_64 random;
    std::deque<Message> queue;
    int frame;
    std::optional<std::pair<int, double>> timeOfDay;
    std::array<bool, kMenuItemCount> checked;
    GameStatus status;
    int gameAreaWidth;
    int gameAreaHeight;
    InputPolicy input;
  };
  Snapshot TakeSnapshot() const;
  // Takes up the game of a snapshot of this platform, or of one made as it was.
  void Restore(const Snapshot& snapshot);

  // Opens a text file of at most maxBytes for reading by items: the file TextFilePath names.
  std::optional<ItemReader> OpenTextFile(const std::string& gamePath, std::uintmax_t maxBytes,
                                         std::string& error) const;
  // A level that every level of the program's level folder stands for: each new game loads it,
  // whatever level the game asks for (gobbler --level FILE, a maze drawn in the page, a replay's
  // maze). The file (of this system, at most maxBytes) is read once, here: a session plays one
  // maze, which its replay can hold. One that cannot be read is reported as each game loads it.
  void SetLevelFile(const std::string& path, std::uintmax_t maxBytes);
  // The same, for a level's text held in memory; `name` stands for its file in messages.
  void SetLevelText(std::string name, std::string text);
  // The level's text when one is set and could be read; nullptr otherwise.
  const std::string* LevelText() const;
  // The file of this system that the game's literal (with backslashes) names: the level set in
  // place of the program's levels when one is set.
  std::string TextFilePath(const std::string& gamePath) const;

  // The game's backslash literal as a path of this system.
  static std::string NativePath(const std::string& gamePath);

  // What the game has shown and asked for: its game area and that area's size in pixels.
  const Surface* GameArea() const { return gameArea_; }
  int GameAreaWidth() const { return gameAreaWidth_; }
  int GameAreaHeight() const { return gameAreaHeight_; }
  // How much of the game area shows: the size the game set, within its surface; 0 by 0 while
  // the game shows none.
  int VisibleGameAreaWidth() const;
  int VisibleGameAreaHeight() const;

 protected:
  // Seconds since midnight, with their fraction, from the platform's clock.
  virtual double ClockTimeOfDay() const = 0;

  // Input arrives here in arrival order; NextMessage hands it out.
  void Queue(const Message& message) { queue_.push_back(message); }
  std::size_t QueuedMessages() const { return queue_.size(); }
  // True when the player asked to close the window and the game has not been told yet.
  bool CloseQueued() const;
  // Queues what the policy made of an input for the game; the platform carries out the rest of
  // the outcome (the box, full screen).
  void Queue(const InputOutcome& outcome) {
    if (outcome.message) Queue(*outcome.message);
  }

  InputPolicy input_;  // what the player's input means

 private:
  std::uint64_t seed_;
  std::mt19937_64 random_;
  std::deque<Message> queue_;
  int frame_ = -1;                                   // the frame in progress; -1 during start-up
  std::optional<std::pair<int, double>> timeOfDay_;  // the frame that read the clock, and what it read
  SessionWatcher* watcher_ = nullptr;
  std::array<bool, kMenuItemCount> checked_ = InitialCheckMarks();
  const Surface* gameArea_ = nullptr;
  // The level every level stands for: its name, and its text or why it could not be read.
  struct LevelOverride {
    std::string name;
    std::optional<std::string> text;
    std::string problem;
  };
  std::optional<LevelOverride> level_;
  GameStatus status_;
  int gameAreaWidth_ = kGameAreaWidth;  // the game area as the window opens, before start-up sizes it
  int gameAreaHeight_ = kGameAreaHeight;
};

// The game area as a platform last put it on screen, so that a picture that stays the same is
// shown once: a platform shows the game area again only when Update says it changed.
class ShownGameArea {
 public:
  // Copies the visible part of the platform's game area when it differs from the copy, in its
  // pixels or its size; true then. The copy's memory is kept while the size stays.
  bool Update(const Platform& platform);
  const Surface& Picture() const { return picture_; }

 private:
  Surface picture_;
};

// A seed for a real platform's random generator, new in every run: the system's entropy mixed
// with the clock.
std::uint64_t MakeSeed();

// Writes one line on stderr, "gobbler: " and the text.
void WriteErrorLine(const std::string& text);

// `ticks` of a clock at ticksPerSecond in counts of a clock at frequency, rounded up.
std::uint64_t ConvertTicks(std::uint64_t ticks, std::uint64_t ticksPerSecond, std::uint64_t frequency);
// `ticks` of a clock at frequency in whole milliseconds, rounded up, at least 1.
int CeilMilliseconds(std::uint64_t ticks, std::uint64_t frequency);
