// SPDX-License-Identifier: Apache-2.0
// Who reads each corpus picture, by its text: the numbers of the per-folder
// table of read counts.
#pragma once

#include <vector>

#include "bench/corpus.h"

struct CorpusPictureReads {
  bool ladder = false;  // ours: the reading ladder (QrReadSymbol)
  bool ladderOtherText = false;  // the ladder read a symbol, but its text is another
  bool zxing = false;
  bool zbar = false;
};

// One record per corpus picture; a picture without its text is read by none.
std::vector<CorpusPictureReads> ReadCorpus(const std::vector<CorpusPicture>& corpus);

// Pictures read of every folder and in total, ours beside zxing-cpp's and
// ZBar's, as a Markdown table.
void PrintFolderTable(const std::vector<CorpusPicture>& corpus, const std::vector<CorpusPictureReads>& reads);

// The pictures the ladder does not read, each marked with the peers that do
// and whether the ladder read it as another text.
void PrintMissedPictures(const std::vector<CorpusPicture>& corpus, const std::vector<CorpusPictureReads>& reads);
