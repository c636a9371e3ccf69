#include "bench/corpus_reads.h"

#include <cstdio>
#include <map>
#include <string>

#include "bench/our_reads.h"
#include "bench/peers.h"

std::vector<CorpusPictureReads> ReadCorpus(const std::vector<CorpusPicture>& corpus) {
  std::vector<CorpusPictureReads> reads;
  OurReader ours;
  const ZbarScanner scanner = MakeZbarQrScanner();
  for (const CorpusPicture& c : corpus) {
    CorpusPictureReads r;
    if (c.text) {
      const ExpectedRead expected{.text = &*c.text};
      const GreyPicture grey = GreyFromBgr(c.picture);
      r = {LadderReads(ours, c.picture, expected), ZxingReadsQr(grey, expected),
           ZbarReadsQr(scanner.get(), grey, expected)};
    }
    reads.push_back(r);
  }
  return reads;
}

void PrintFolderTable(const std::vector<CorpusPicture>& corpus, const std::vector<CorpusPictureReads>& reads) {
  struct Counts {
    int pictures = 0, ladder = 0, zxing = 0, zbar = 0;
    void Add(const CorpusPictureReads& r) {
      ++pictures;
      ladder += r.ladder, zxing += r.zxing, zbar += r.zbar;
    }
  };
  std::map<std::string, Counts> folders;  // in name order
  Counts total;
  for (std::size_t i = 0; i < corpus.size() && i < reads.size(); ++i) {
    if (!corpus[i].text) continue;
    folders[corpus[i].folder].Add(reads[i]);
    total.Add(reads[i]);
  }
  std::printf("\nCorpus pictures read per folder: the text, \"\\r\\n\" as \"\\n\" and trimmed, equal to NAME.txt\n");
  std::printf("| folder | ours | zxing-cpp | ZBar |\n|---|---|---|---|\n");
  const auto row = [](const std::string& name, const Counts& c) {
    std::printf("| %s | %d / %d | %d / %d | %d / %d |\n", name.c_str(), c.ladder, c.pictures, c.zxing, c.pictures,
                c.zbar, c.pictures);
  };
  for (const auto& [folder, counts] : folders) row(folder, counts);
  row("total", total);
}
