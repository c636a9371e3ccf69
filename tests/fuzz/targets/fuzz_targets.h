// SPDX-License-Identifier: Apache-2.0
// The fuzz target bodies. Each takes one input, runs it through the code under
// test and checks the results' invariants; a broken invariant aborts with a
// message (FuzzCheck), so libFuzzer and the replay test both see it. Each
// returns true when the input was accepted (a picture read, a symbol decoded,
// an encoding made), which lets the tests confirm that the seeds get through.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

using FuzzInput = std::span<const std::uint8_t>;
using FuzzBody = bool (*)(FuzzInput input);

bool FuzzBmpReader(FuzzInput input);
bool FuzzJpegReader(FuzzInput input);
bool FuzzPngReader(FuzzInput input);
bool FuzzGifReader(FuzzInput input);
bool FuzzWebpReader(FuzzInput input);
bool FuzzDecodeImage(FuzzInput input);
bool FuzzDecodeMatrix(FuzzInput input);
bool FuzzDecodeRmqrMatrix(FuzzInput input);
bool FuzzMicroDecodeMatrix(FuzzInput input);
bool FuzzParseData(FuzzInput input);
bool FuzzEncode(FuzzInput input);
bool FuzzRenderMatrix(FuzzInput input);
bool FuzzSymbolContent(FuzzInput input);

struct FuzzTarget {
  std::string_view name;  // also the folder of its seeds and regressions
  FuzzBody body;
};

inline constexpr FuzzTarget kFuzzTargets[] = {
    {"bmp_reader", FuzzBmpReader},
    {"jpeg_reader", FuzzJpegReader},
    {"png_reader", FuzzPngReader},
    {"gif_reader", FuzzGifReader},
    {"webp_reader", FuzzWebpReader},
    {"decode_image", FuzzDecodeImage},
    {"decode_matrix", FuzzDecodeMatrix},
    {"decode_rmqr_matrix", FuzzDecodeRmqrMatrix},
    {"micro_decode_matrix", FuzzMicroDecodeMatrix},
    {"parse_data", FuzzParseData},
    {"encode", FuzzEncode},
    {"render_matrix", FuzzRenderMatrix},
    {"symbol_content", FuzzSymbolContent},
};

// The target of that name, or nullptr.
const FuzzTarget* FindFuzzTarget(std::string_view name);
