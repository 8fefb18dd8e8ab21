// The trace: the form's state after each frame, keyed by the game's own names, and the frame's
// requests to the platform.
#include <nlohmann/json.hpp>

#include "replay/replay.h"

namespace replay {

namespace {

using Json = nlohmann::ordered_json;  // keys stay in the order written
using Event = HeadlessPlatform::Event;

template <typename Record>
using Field = std::pair<const char*, Integer Record::*>;

// The hero's and a ghost's fields, in the trace's order.
constexpr Field<CGobbler> kHeroFields[] = {
    {"pSrcX", &CGobbler::pSrcX},           {"pSrcY", &CGobbler::pSrcY},
    {"pScreenX", &CGobbler::pScreenX},     {"pScreenY", &CGobbler::pScreenY},
    {"pDirection", &CGobbler::pDirection}, {"pBltX", &CGobbler::pBltX},
    {"pFrame", &CGobbler::pFrame},         {"pScore", &CGobbler::pScore},
    {"pLives", &CGobbler::pLives},         {"pbSuperGobbler", &CGobbler::pbSuperGobbler},
};
constexpr Field<CGhosts> kGhostFields[] = {
    {"ghSrcX", &CGhosts::ghSrcX},
    {"ghSrcY", &CGhosts::ghSrcY},
    {"ghScreenX", &CGhosts::ghScreenX},
    {"ghScreenY", &CGhosts::ghScreenY},
    {"ghDirection", &CGhosts::ghDirection},
    {"ghFrame", &CGhosts::ghFrame},
    {"ghBltX", &CGhosts::ghBltX},
    {"ghColorPointer", &CGhosts::ghColorPointer},
    {"ghAlive", &CGhosts::ghAlive},
    {"gReleaseCounter", &CGhosts::gReleaseCounter},
    {"gReleaseFlag", &CGhosts::gReleaseFlag},
};

// An object with the record's keys in order, every value 0.
template <typename Record, std::size_t N>
Json RecordObject(const Field<Record> (&fields)[N]) {
  Json object = Json::object();
  for (const auto& [name, member] : fields) object[name] = Integer{0};
  return object;
}

// Overwrites the values of an object made by RecordObject, in place and in order.
template <typename Record, std::size_t N>
void SetRecord(Json& object, const Record& record, const Field<Record> (&fields)[N]) {
  auto value = object.begin();
  for (const auto& [name, member] : fields) *value++ = record.*member;
}

Json EventJson(const Event& event) {
  switch (event.kind) {
    case Event::Kind::Sound:
      return Json{{"sound", event.text}, {"flags", event.number}};
    case Event::Kind::MessageBox:
      return Json{{"messageBox", event.text},
                  {"title", event.title.empty() ? std::string(::kApplicationTitle) : event.title}};
    case Event::Kind::Sleep:
      return Json{{"sleep", event.number}};
    case Event::Kind::End:
      return Json{{"end", event.number}};
  }
  return Json::object();
}

}  // namespace

// The line's document, kept from frame to frame: only its values change.
struct TraceWriter::Document {
  Json line = Json::object();
};

TraceWriter::TraceWriter() : document_(std::make_unique<Document>()) {
  Json& line = document_->line;
  for (const char* key : {"frame", "bInPlay", "bPaused", "bSoundOn", "gLevel", "gFoodsLeft", "gScreenWidth",
                          "gScreenHeight", "SuperTimer", "gbSuperMode", "Difficulty"})
    line[key] = 0;
  line["Gobbler"] = nullptr;
  line["Ghosts"] = Json::array();
  line["Foods"] = Json::array();
  for (int y = 0; y < kMazeRows; ++y) line["Foods"].push_back(std::string(kMazeColumns, '0'));
  line["events"] = Json::array();
}

TraceWriter::~TraceWriter() = default;

std::string TraceWriter::Line(int frame, const frmGobbler& form, std::span<const Event> events) {
  Json& line = document_->line;
  line["frame"] = frame;
  line["bInPlay"] = form.bInPlay;
  line["bPaused"] = form.bPaused;
  line["bSoundOn"] = form.bSoundOn;
  line["gLevel"] = form.globals.gLevel;
  line["gFoodsLeft"] = form.globals.gFoodsLeft;
  line["gScreenWidth"] = form.globals.gScreenWidth;
  line["gScreenHeight"] = form.globals.gScreenHeight;
  line["SuperTimer"] = form.SuperTimer;
  line["gbSuperMode"] = form.globals.gbSuperMode;
  line["Difficulty"] = static_cast<Integer>(form.Difficulty);

  Json& hero = line["Gobbler"];
  if (!form.Gobbler) {
    hero = nullptr;
  } else {
    if (hero.is_null()) hero = RecordObject(kHeroFields);
    SetRecord(hero, *form.Gobbler, kHeroFields);
  }

  Json& ghosts = line["Ghosts"];
  while (ghosts.size() > form.Ghosts.size()) ghosts.erase(ghosts.size() - 1);
  while (ghosts.size() < form.Ghosts.size()) ghosts.push_back(RecordObject(kGhostFields));
  for (std::size_t i = 0; i < form.Ghosts.size(); ++i) SetRecord(ghosts[i], form.Ghosts[i], kGhostFields);

  // Row y from the top, '1' where a food lies.
  Json& foods = line["Foods"];
  for (int y = 0; y < kMazeRows; ++y) {
    auto& row = foods[static_cast<std::size_t>(y)].get_ref<std::string&>();
    for (int x = 0; x < kMazeColumns; ++x) row[static_cast<std::size_t>(x)] = form.Foods[x][y] == True ? '1' : '0';
  }

  Json& list = line["events"];
  list.clear();
  for (const Event& event : events) list.push_back(EventJson(event));

  // A path in a message box need not be UTF-8: such bytes become U+FFFD instead of failing.
  return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace replay
