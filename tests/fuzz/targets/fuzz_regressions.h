// SPDX-License-Identifier: Apache-2.0
// Inputs that once cost a target seconds or hundreds of megabytes, made by
// code rather than kept as files: a progressive JPEG of 20000 scans and small
// files claiming 100-megapixel pictures. The replay test runs them, and
// qr_fuzz_seeds puts them beside the seeds, so that a fuzzer run under its
// -timeout and memory limits reports them should they come back.
#pragma once

#include <string_view>
#include <vector>

#include "targets/fuzz_seeds.h"

std::vector<FuzzSeed> MakeFuzzRegressions(std::string_view target);
