/*
 * Builds the command line with its three subcommands, parses it, and turns exceptions that escape
 * into a message and an exit status.
 */
#include <cstdio>
#include <exception>
#include <new>

#include "cli/commands.h"

namespace {

// A failure no command caught: said in words, never an abort.
constexpr int kExitInternal = 70;

int Run(int argc, char** argv) {
  CLI::App app{"qr2d: encode and decode QR Code symbols"};
  app.set_version_flag("-V,--version", "qr2d " QR2D_VERSION);
  app.require_subcommand(1);
  AddEncodeCommand(app);
  AddDecodeCommand(app);
  AddScanCommand(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int rc = app.exit(e);
    // CLI11 throws for --help and --version too, with code 0; its other codes are folded into 2.
    return rc == 0 ? 0 : 2;  // usage errors exit with 2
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
