// SPDX-License-Identifier: Apache-2.0
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/usage_words.h"

namespace {

// A failure no command caught: said in words, never an abort.
constexpr int kExitInternal = 70;
constexpr int kExitUsage = 2;

int Run(int argc, char** argv) {
  // Named here: the usage line and the messages say "qr2d", not the path it was started by.
  CLI::App app{"qr2d: encode and decode QR Code symbols", "qr2d"};
  app.set_version_flag("-V,--version", "qr2d " QR2D_VERSION);
  app.require_subcommand(1);
  UsageWords words;
  AddEncodeCommand(app, words);
  AddDecodeCommand(app, words);
  AddScanCommand(app, words);
  for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; }))
    command->set_version_flag("-V,--version", "qr2d " QR2D_VERSION);
  if (const auto unknown = UnknownCommand(app, argc, argv)) {
    std::fprintf(stderr, "%s\n", unknown->c_str());
    return kExitUsage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
    std::fprintf(stderr, "%s\n", words.Message(app, e, std::vector<std::string>(argv + 1, argv + argc)).c_str());
    return kExitUsage;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("qr2d: not enough memory\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qr2d: %s\n", e.what());
  }
  return kExitInternal;
}
