// SPDX-License-Identifier: Apache-2.0
// The command line of barcode2d, parsed before any window exists so that
// --help and --version work without a display.
#pragma once

#include <optional>
#include <string>
#include <vector>

// What the command line asks of the dialog; the camera and picture options
// are acted on by the decode side.
struct BarcodeOptions {
  // --camera DEVICE, as often as wanted: the first that opens is used; none:
  // the default camera.
  std::vector<std::string> cameraDevices;
  bool oneShot = false;       // --oneshot
  double timeoutSeconds = 0;  // --timeout S; 0: none
  std::string picturePath;    // optional PICTURE argument
};

struct CommandLineResult {
  std::optional<BarcodeOptions> options;  // empty: exit with exitCode
  int exitCode = 0;
};

// Prints help, version or errors itself.
CommandLineResult ParseCommandLine(int argc, char** argv);

// Empty when a display (or a Qt platform) is available; else the reason.
std::optional<std::string> MissingDisplay();
