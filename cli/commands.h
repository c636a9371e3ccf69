// The sub-commands of qr2d; each registers its options and its handler.
#pragma once

#include <CLI/CLI.hpp>

void AddEncodeCommand(CLI::App& app);
void AddDecodeCommand(CLI::App& app);
void AddScanCommand(CLI::App& app);
