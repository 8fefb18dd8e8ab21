// The cue rules every platform's sound keeps, on an output that only notes what it is asked.
#include "platform/cue_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Files by path: those missing from `problems` load; the others are refused with that reason
// ("" for a refusal that gives none, as the browser's decoder does).
class NotedOutput : public SoundOutput {
 public:
  explicit NotedOutput(std::map<std::string, std::string> problems) : problems_(std::move(problems)) {}

  // Logs the request first, so a refused load still shows in `calls`; a path missing from the map
  // loads, any other sets `problem` to its mapped reason, even "", and fails.
  bool Load(const std::string& path, std::string& problem) override {
    calls.push_back("load " + path);
    const auto found = problems_.find(path);
    if (found == problems_.end()) return true;
    problem = found->second;
    return false;
  }
  void StartCue(const std::string& path) override { calls.push_back("cue " + path); }
  void StartAlert() override { calls.push_back("alert"); }
  void Silence() override { calls.push_back("silence"); }
  // Never playing and always awake, so nothing but the requests noted in `calls` can shape what
  // the rules do.
  bool Playing() const override { return false; }
  bool Wake() override { return true; }
  void Rest() override {}

  // Every request in order; the test compares the whole list, so a request added or dropped
  // anywhere breaks it.
  std::vector<std::string> calls;

 private:
  std::map<std::string, std::string> problems_;
};

TEST(CueRules, AFileThatCannotPlayRingsTheAlertAndItsReasonIsToldOnce) {
  NotedOutput output({{"missing.wav", "it does not exist"}, {"undecodable.wav", ""}});
  std::vector<std::string> told;
  CueRules rules(output, [&told](const std::string& text) { told.push_back(text); });

  for (const char* path :
       {"good.wav", "missing.wav", "missing.wav", "", "undecodable.wav", "good.wav", "missing.wav", "undecodable.wav"})
    rules.Play(path);

  // Each path is loaded once and its outcome kept: the second "missing.wav" rings the alert with
  // no new load, the second "good.wav" cues without loading, and "" only silences.
  EXPECT_EQ(output.calls,
            (std::vector<std::string>{"load good.wav", "cue good.wav", "load missing.wav", "alert", "alert", "silence",
                                      "load undecodable.wav", "alert", "cue good.wav", "alert", "alert"}));
  EXPECT_EQ(told, std::vector<std::string>{"missing.wav: it does not exist; the alert plays in its place"})
      << "each file's reason once; a refusal without one is not told";
}

TEST(WavFileProblem, SaysWhyBytesAreNoWavFileACueMayPlay) {
  // A RIFF WAVE header, then chunks: "fmt " of 16 bytes, "data" of 4.
  const auto chunk = [](const std::string& id, std::uint32_t length, std::size_t bytes) {
    std::string text = id;
    // The length goes out little-endian, low byte first: 16 becomes 0x10, 0, 0, 0.
    for (int i = 0; i < 4; ++i) text.push_back(static_cast<char>(length >> (8 * i)));
    return text + std::string(bytes, '\0');
  };
  // The explicit size of 12 keeps the embedded NUL bytes, which a string built from the bare
  // literal would stop at.
  const std::string riff("RIFF\x24\0\0\0WAVE", 12);
  const std::string format = chunk("fmt ", 16, 16);
  const std::string data = chunk("data", 4, 4);
  struct Case {
    const char* what;
    std::string bytes;
    const char* problem;
  };
  // The "LIST" chunk claims 3 bytes but holds 4, the padding to an even size; the second "data"
  // chunk claims 5 bytes but holds 4.
  const Case cases[] = {
      {"a format, then data", riff + format + data, ""},
      {"an odd chunk padded to an even size", riff + format + chunk("LIST", 3, 4) + data, ""},
      {"nothing", "", "it is not a WAV file"},
      {"another RIFF file", std::string("RIFF\x24\0\0\0AVI ", 12) + format + data, "it is not a WAV file"},
      {"cut inside a chunk's header", riff + format + data + "da", "it ends inside a chunk's header"},
      {"data longer than the file", riff + format + chunk("data", 5, 4),
       "a chunk of it claims more bytes than the file holds"},
      {"data before the format", riff + data + format, "its sound data comes before its format"},
      {"a format alone", riff + format, "it holds no sound data"},
  };
  // An empty problem means the bytes make a WAV file a cue may play.
  for (const Case& c : cases)
    EXPECT_EQ(WavFileProblem(std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end())), c.problem) << c.what;
}

}  // namespace
