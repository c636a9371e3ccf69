// SPDX-License-Identifier: Apache-2.0
// The sub-commands of qr2d; each registers its options, the words for what
// each option takes, and its handler.
#pragma once

#include <CLI/CLI.hpp>

#include "cli/usage_words.h"

void AddEncodeCommand(CLI::App& app, UsageWords& words);
void AddDecodeCommand(CLI::App& app, UsageWords& words);
void AddScanCommand(CLI::App& app, UsageWords& words);
