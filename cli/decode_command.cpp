#include "cli/commands.h"

void AddDecodeCommand(CLI::App& app) {
  app.add_subcommand("decode", "decode QR Code symbols (not available yet)")->callback([] {
    std::fprintf(stderr, "qr2d decode: not available yet\n");
    std::exit(2);
  });
}
