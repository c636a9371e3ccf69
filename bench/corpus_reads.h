// Who reads each corpus picture, by its text: the numbers of the per-folder
// table of read counts.
#pragma once

#include <vector>

#include "bench/corpus.h"

struct CorpusPictureReads {
  bool ladder = false;  // ours: the reading ladder (QrReadSymbol)
  bool zxing = false;
  bool zbar = false;
};

// One record per corpus picture; a picture without its text is read by none.
std::vector<CorpusPictureReads> ReadCorpus(const std::vector<CorpusPicture>& corpus);

// Pictures read of every folder and in total, ours beside zxing-cpp's and
// ZBar's, as a Markdown table.
void PrintFolderTable(const std::vector<CorpusPicture>& corpus, const std::vector<CorpusPictureReads>& reads);
