// SPDX-License-Identifier: Apache-2.0
#include "bench/corpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "bench/expected_read.h"
#include "image/picture_file.h"

using namespace qr2d::engine;

namespace {

// Walks a folder tree for pictures, decodes each one and pairs it with the text file of the same
// stem beside it. The paths are sorted before anything is loaded, so the order of the records does
// not depend on the file system. A picture that fails to decode is dropped, while one without a
// text file stays, with its text unset.
std::optional<std::string> ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::vector<CorpusPicture> LoadCorpus(const std::string& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // The error_code overloads report instead of throwing; an error ends the walk, and what was
  // found until then is still loaded.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const auto ext = it->path().extension();
    if (ext == ".png" || ext == ".jpg") files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  std::vector<CorpusPicture> pictures;
  for (const auto& file : files) {
    DibImage image;
    if (!ReadPictureFile(file, image).Ok()) continue;
    const auto px = image.Pixels();
    const std::optional<std::string> text = ReadText(std::filesystem::path(file).replace_extension(".txt"));
    pictures.push_back({file.lexically_relative(folder).string(), file.parent_path().lexically_relative(folder).string(),
                        {image.Width(), image.Height(), std::vector<std::uint8_t>(px.begin(), px.end())},
                        text ? std::optional(NormalisedText(*text)) : std::nullopt});
  }
  return pictures;
}
