// SPDX-License-Identifier: Apache-2.0
#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>

#ifndef BARCODE2D_VERSION
// Turns the arguments into options with CLI11 and tells from the environment whether a display can
// be had. A parse ends either with options and code 0, or with no options and the code to exit
// with, CLI11 having printed its help, version or error. The display check is a call of its own
// and reads nothing but environment variables.
#define BARCODE2D_VERSION "0.0.0"
#endif

CommandLineResult ParseCommandLine(int argc, char** argv) {
  CLI::App app{"barcode2d: reads QR Code symbols from a camera or a picture and writes them as BMP, PNG or SVG pictures"};
  app.set_version_flag("--version", std::string("barcode2d ") + BARCODE2D_VERSION);
  BarcodeOptions options;
  app.add_option("--camera", options.cameraDevices,
                 "the camera: a Video4Linux2 device such as /dev/video0, or replay:DIR to play a folder's pictures; "
                 "given more than once, the first that opens is used")
      ->type_name("DEVICE")
      ->allow_extra_args(false);  // one device a --camera: the picture after it stays the picture
  // Kept for needs() below, which makes --timeout without --oneshot a parse error.
  CLI::Option* oneShot =
      app.add_flag("--oneshot", options.oneShot, "read at once; print the first symbol's text and exit");
  app.add_option("--timeout", options.timeoutSeconds, "with --oneshot: exit with status 1 after S seconds")
      ->type_name("S")
      ->check(CLI::PositiveNumber)
      ->check(CLI::Validator(
          [](std::string& text) {
            // "nan" and "inf" pass the check above.
            const double value = std::strtod(text.c_str(), nullptr);
            // To CLI11 an empty string means that the value passes; any other text is the error it
            // prints.
            return std::isfinite(value) ? std::string() : "not a number of seconds: " + text;
          },
          "", "finite"))
      ->needs(oneShot);
  app.add_option("PICTURE", options.picturePath, "picture to decode at start: BMP, JPEG, PNG, GIF or WebP (its first frame)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // exit() prints the message and gives 0 for help and version. Every other outcome becomes 2,
    // apart from the 1 that an expired --timeout ends with.
    const int rc = app.exit(e);
    return {std::nullopt, rc == 0 ? 0 : 2};
  }
  return {options, 0};
}

std::optional<std::string> MissingDisplay() {
  // A variable set to an empty text counts as not set.
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  if (set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return std::nullopt;
  return "no display: DISPLAY and WAYLAND_DISPLAY are not set (run it on a desktop, or set "
         "QT_QPA_PLATFORM=offscreen to run without one)";
}
