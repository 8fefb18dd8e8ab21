#include "app/command_line.h"

#include <algorithm>
#include <string_view>

namespace {

struct Option {
  std::string_view name;       // "--level"
  std::string_view valueName;  // what follows it, "FILE"; empty for an option without a value
  std::string_view help;
  void (*apply)(CommandLine& commandLine, const std::string& value);
};

constexpr Option kOptions[] = {
    {"--level", "FILE", "play the level file FILE in every new game, whatever level it names next",
     [](CommandLine& commandLine, const std::string& file) { commandLine.run.levelFile = file; }},
    {"--help", "", "show this help and end",
     [](CommandLine& commandLine, const std::string&) { commandLine.action = CommandLine::Action::Help; }},
};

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
    if (!option->valueName.empty() && value.empty())
      return Failed(std::string(name) + " needs a " + std::string(option->valueName));
    option->apply(commandLine, value);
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
    usage += "  " + shown + std::string(width - shown.size() + 2, ' ') + std::string(option.help) + "\n";
  }
  return usage;
}
