// SPDX-License-Identifier: Apache-2.0
#include "cli/usage_words.h"

#include <vector>

namespace {

// "qr2d", or "qr2d encode" for the command being parsed.
std::string CommandName(const CLI::App& app, const CLI::App& command) {
  // Compares addresses, not names: Message passes app itself when no command was chosen.
  return &command == &app ? app.get_name() : app.get_name() + " " + command.get_name();
}

// "encode, decode or scan".
std::string CommandList(const CLI::App& app) {
  // The filter accepts all commands; without one, get_subcommands would give just those that were
  // parsed.
  const std::vector<const CLI::App*> all = app.get_subcommands([](const CLI::App*) { return true; });
  std::string list;
  for (std::size_t i = 0; i < all.size(); ++i)
    list += (i == 0 ? "" : i + 1 == all.size() ? " or " : ", ") + all[i]->get_name();
  return list;
}

// The option's name as the command line gave it last ("--margin", "-m",
// "--margin=-1", "-m5"); else its letter where it has one.
std::string ShownName(const CLI::Option& option, const std::vector<std::string>& args) {
  // Searched from the end, so that the last of several spellings wins.
  for (auto arg = args.rbegin(); arg != args.rend(); ++arg) {
    // The "=" is part of the prefix so that "--margin=-1" matches margin but "--marginal" does
    // not.
    for (const std::string& l : option.get_lnames())
      if (*arg == "--" + l || arg->rfind("--" + l + "=", 0) == 0) return "--" + l;
    // A prefix is enough here because a value may be attached, as in "-m5"; the second test keeps
    // long options out.
    for (const std::string& letter : option.get_snames())
      if (arg->rfind("-" + letter, 0) == 0 && arg->rfind("--", 0) != 0) return "-" + letter;
  }
  // Reached when no argument matched, as for a positional, which has neither letter nor long name
  // and falls through to get_name(true).
  if (!option.get_snames().empty()) return "-" + option.get_snames().front();
  if (!option.get_lnames().empty()) return "--" + option.get_lnames().front();
  return option.get_name(true);
}

// Whether the parser's message is about a value of the option: it names the
// option as "--level: ...", "FILE is required" or "Could not convert: --timeout = x".
bool NamedBy(const CLI::Option& option, const CLI::Error& error) {
  const std::string name = option.get_name();
  const std::string what = error.what();
  // An empty name would make the searches below match messages about other options.
  if (name.empty()) return false;
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) return what == name + " is required";
  // The space before and the " = " after keep a name from matching inside a longer one.
  if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr)
    return what.find(" " + name + " = ") != std::string::npos;
  return (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr ||
          dynamic_cast<const CLI::ValidationError*>(&error) != nullptr) &&
         what.rfind(name + ":", 0) == 0;
}

// Joins the values with spaces, so that several read as they were typed.
std::string GivenValue(const CLI::Option& option) {
  std::string given;
  for (const std::string& value : option.results()) given += (given.empty() ? "" : " ") + value;
  return given.empty() ? std::string("an empty value") : given;
}

}  // namespace

// Keyed by the option's address, which Message looks up again among the command's options. The
// option is returned so that calls can be chained on it.
CLI::Option* UsageWords::Needs(CLI::Option* option, std::string words) {
  needs_[option] = std::move(words);
  return option;
}

// Goes from the specific to the general: surplus arguments, then a missing command, then options
// registered through Needs, and last the parser's own text. The option loop relies on NamedBy to
// find the one the error is about, since the error holds only a message.
std::string UsageWords::Message(const CLI::App& app, const CLI::Error& error,
                                const std::vector<std::string>& args) const {
  const std::vector<CLI::App*> chosen = app.get_subcommands();
  const CLI::App& command = chosen.empty() ? app : *chosen.front();
  const std::string name = CommandName(app, command);
  const std::string what = error.what();
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    const std::vector<std::string> extras = command.remaining();
    const std::string first = extras.empty() ? what : extras.front();
    // A leading dash means a mistyped option, as in "qr2d encode has no option --foo"; anything
    // else is a surplus argument.
    if (!first.empty() && first.front() == '-') return name + " has no option " + first;
    return name + ": " + first + " is one argument too many";
  }
  if (chosen.empty() && dynamic_cast<const CLI::RequiredError*>(&error) != nullptr)
    return name + " needs a command: " + CommandList(app);
  for (const CLI::Option* option : command.get_options()) {
    const auto words = needs_.find(option);
    if (words == needs_.end() || !NamedBy(*option, error)) continue;
    // A required option that is missing has no spelling or value to quote, so the registered words
    // stand alone.
    if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) return name + " needs " + words->second;
    const std::string needs = name + ": " + ShownName(*option, args) + " needs " + words->second;
    // Here the number of values is wrong, so none is quoted. A failed conversion goes on to name
    // it: "--timeout x" gives "qr2d scan: --timeout needs a number of seconds, 0 or more, not x".
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) return needs;
    return needs + ", not " + GivenValue(*option);
  }
  return name + ": " + what;
}

// Run calls this before parsing but after the commands are added, because it checks the first
// argument against them. nullopt leaves the decision to the parser, also when there are no
// arguments.
std::optional<std::string> UnknownCommand(const CLI::App& app, int argc, const char* const* argv) {
  if (argc < 2) return std::nullopt;
  const std::string given = argv[1];
  if (!given.empty() && given.front() == '-') {
    // The name is cut at "=" before the lookup; without one, find gives npos and substr keeps the
    // whole argument.
    if (given == "--" || app.get_option_no_throw(given.substr(0, given.find('='))) != nullptr) return std::nullopt;
    return app.get_name() + " has no option " + given + " (options follow the command: " + CommandList(app) + ")";
  }
  for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; }))
    if (command->get_name() == given) return std::nullopt;
  // An empty argument is put in words, since quoting it would leave a gap in the message.
  return app.get_name() + ": " + (given.empty() ? std::string("an empty argument") : given) +
         " is not a command; use " + CommandList(app);
}
