/*
 * Parses the arguments against one table of options and builds the usage text from the same table,
 * so an option added to kOptions is both accepted and shown. Each argument is matched by its name
 * up to any '='. Its value comes after the '=' or from a next argument that does not start with
 * "--", and the option's lambda stores that value in the CommandLine. After the loop, options that
 * cannot go together are refused, and a maze link given to --level is decoded into a held level.
 */
#include "app/command_line.h"

#include <algorithm>
#include <string_view>

#include "replay/link.h"

namespace {

struct Option {
  std::string_view name;       // "--level"
  std::string_view valueName;  // what follows it, "FILE"; empty for an option without a value
  std::string_view help;
  // Stores the option's value in the command line; an option without a value gets an empty string.
  void (*apply)(CommandLine& commandLine, const std::string& value);
};

constexpr Option kOptions[] = {
    {"--level", "FILE", "play the level file FILE (or a maze link) in every new game, whatever level it\nnames next",
     [](CommandLine& commandLine, const std::string& file) { commandLine.run.levelFile = file; }},
    {"--record", "FILE", "write the session's replay to FILE as the game goes",
     [](CommandLine& commandLine, const std::string& file) { commandLine.run.recordFile = file; }},
    {"--replay", "FILE",
     "show the replay in FILE (or a replay link) instead of playing: Space plays and pauses,\n"
     "Right steps, + and - change the speed, Home starts again, Escape ends",
     [](CommandLine& commandLine, const std::string& file) { commandLine.replay = file; }},
    {"--help", "", "show this help and end",
     [](CommandLine& commandLine, const std::string&) { commandLine.action = CommandLine::Action::Help; }},
};

// Each failure carries Action::Error with default RunOptions and an empty replay, so nothing
// parsed before the error reaches the caller.
CommandLine Failed(std::string error) { return {CommandLine::Action::Error, {}, std::move(error)}; }

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine commandLine;
  std::vector<std::string_view> given;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!argument.starts_with("--")) return Failed("unexpected argument \"" + argument + "\"");
    const std::size_t equals = argument.find('=');
    const std::string_view name = std::string_view(argument).substr(0, equals);
    const Option* option = std::find_if(std::begin(kOptions), std::end(kOptions),
                                        [&](const Option& candidate) { return candidate.name == name; });
    if (option == std::end(kOptions)) return Failed("unknown option " + std::string(name));
    // The table's own name is kept, so a repeat is found whether it is written as --level=A or as
    // --level A.
    if (std::find(given.begin(), given.end(), option->name) != given.end())
      return Failed(std::string(name) + " is given twice");
    given.push_back(option->name);

    std::string value;
    if (option->valueName.empty()) {
      if (equals != std::string::npos) return Failed(std::string(name) + " takes no value");
    } else if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size() && !arguments[i + 1].starts_with("--")) {
      value = arguments[++i];
    }
    // An empty value written out, as in --level=, fails here too.
    if (!option->valueName.empty() && value.empty())
      return Failed(std::string(name) + " needs a " + std::string(option->valueName));
    option->apply(commandLine, value);
  }
  if (!commandLine.replay.empty() && (!commandLine.run.levelFile.empty() || !commandLine.run.recordFile.empty()))
    return Failed("--replay shows a replay and plays no game: it goes with no --level or --record");
  // A maze link is read here, so that one that cannot be is told as any argument is.
  if (replay::IsLink(commandLine.run.levelFile)) {
    try {
      replay::Link link = replay::DecodeLink(commandLine.run.levelFile);
      if (link.kind != replay::LinkKind::Maze)
        return Failed("--level takes a maze link, not a replay link (--replay shows one)");
      commandLine.run.heldLevel = HeldLevel{kMazeLinkName, std::move(link.text)};
      // The link is cleared from levelFile so that RunForm sets no level file from it, only the
      // held level.
      commandLine.run.levelFile.clear();
    } catch (const replay::LinkError& error) {
      return Failed(std::string("--level: ") + error.what());
    }
  }
  return commandLine;
}

std::string Usage() {
  std::string usage =
      "usage: gobbler [OPTION]...\n"
      "The arcade maze game, in a window. Every new game opens the next maze of the program's\n"
      "leveldata folder, unless --level gives one.\n\n"
      "Options:\n";
  const auto synopsis = [](const Option& option) {
    return std::string(option.name) + (option.valueName.empty() ? "" : " " + std::string(option.valueName));
  };
  std::size_t width = 0;
  for (const Option& option : kOptions) width = std::max(width, synopsis(option).size());
  for (const Option& option : kOptions) {
    const std::string shown = synopsis(option);
    // Pads each synopsis to the longest plus two spaces. With a width of 13 ("--record FILE"),
    // "--help" gets 9 spaces, so every help starts at column width + 4 = 17, where continued help
    // lines also start.
    usage += "  " + shown + std::string(width - shown.size() + 2, ' ');
    // A help of more lines than one goes on under its first.
    for (const char c : option.help) usage += c == '\n' ? "\n" + std::string(width + 4, ' ') : std::string(1, c);
    usage += "\n";
  }
  return usage;
}
