// SPDX-License-Identifier: Apache-2.0
#include "bench/api_inputs.h"

#include <qr2d/qr2d.h>

#include <cstdio>

#include "bench/camera_scene.h"

namespace {

// Builds grey test pictures together with what they are known to hold, from corpus files,
// generated scenes, label sheets or plain arithmetic. Contents are stored as exact bytes or as
// text, and the expectation and count functions read both lists back, so a picture with neither
// counts as holding no known symbol. Colour sources go through GreyFromBgr first, while patterns
// and label sheets are grey from the start.
constexpr std::uint32_t kDeskSeed = 4711;

ApiPicture Pattern(int width, int height, auto&& dark) {
  ApiPicture p;
  p.grey = {width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.grey.pixels[static_cast<std::size_t>(y) * width + x] = dark(x, y) ? 20 : 235;
  return p;
}

}  // namespace

// The results point into picture, so it must outlive them and its two lists must stay unchanged
// meanwhile.
std::vector<ExpectedRead> Expectations(const ApiPicture& picture) {
  std::vector<ExpectedRead> expected;
  for (const auto& b : picture.bytes) expected.push_back({.bytes = &b});
  for (const auto& t : picture.texts) expected.push_back({.text = &t});
  return expected;
}

std::size_t SymbolsPresent(const ApiPicture& picture) { return picture.bytes.size() + picture.texts.size(); }

std::vector<ApiPicture> CorpusPictures(const std::vector<CorpusPicture>& corpus) {
  std::vector<ApiPicture> pictures;
  for (const CorpusPicture& c : corpus)
    if (c.text) pictures.push_back({GreyFromBgr(c.picture), {}, {*c.text}});
  return pictures;
}

std::vector<ApiPicture> KindPictures(std::span<const corpus::Kind> kinds, int perKind, std::uint32_t seed) {
  std::vector<ApiPicture> pictures;
  for (const corpus::Kind kind : kinds)
    for (const corpus::Shot& shot : corpus::GenerateKind(kind, perKind, seed)) {
      ApiPicture p{GreyFromBgr(corpus::Render(shot.scene)), {}, {}};
      for (const std::string& b : shot.expected) p.bytes.emplace_back(b.begin(), b.end());
      pictures.push_back(std::move(p));
    }
  return pictures;
}

ApiPicture DeskFrame(int width, int height, std::optional<double> modulePx) {
  // The label takes no random draws in CameraScene, so frames of one size share the same desk and
  // noise with or without a symbol.
  if (!modulePx) return {GreyFromBgr(CameraScene(width, height, kDeskSeed)), {}, {}};
  char text[96];
  std::snprintf(text, sizeof text, "https://talmora.example/desk?frame=%dx%d&item=58213", width, height);
  const auto matrix = qr2d::encode(text);
  if (!matrix) return {};
  const SceneLabel label{matrix->modules(), matrix->size(), *modulePx, 12, 0.05, 0.6, 0.62};
  return {GreyFromBgr(CameraScene(width, height, kDeskSeed, label)), {}, {NormalisedText(text)}};
}

std::optional<ApiPicture> LabelSheetPicture(const qrtest::LabelSheetLayout& layout) {
  std::optional<qrtest::LabelSheet> sheet = qrtest::RenderLabelSheet(layout);
  if (!sheet) return std::nullopt;
  return ApiPicture{{sheet->width, sheet->height, std::move(sheet->grey)}, {}, std::move(sheet->texts)};
}

ApiPicture Checkerboard(int width, int height, int side) {
  return Pattern(width, height, [side](int x, int y) { return (x / side + y / side) % 2 == 0; });
}

ApiPicture FinderStripes(int width, int height, int unit) {
  // Dark 1, light 1, dark 3, light 1, dark 1, light 1: a period of 8 units.
  static constexpr bool kDark[8] = {true, false, true, true, true, false, true, false};
  // With unit 2, x 0-1 is dark, 2-3 light, 4-9 dark, 10-11 light, 12-13 dark, 14-15 light, and x
  // 16 starts again. unit must be above zero.
  return Pattern(width, height, [unit](int x, int) { return kDark[x / unit % 8]; });
}
