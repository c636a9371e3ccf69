// SPDX-License-Identifier: Apache-2.0
#include "bench/corpus_reads.h"

#include <cstdio>
#include <map>
#include <string>

#include "bench/our_reads.h"
#include "bench/peers.h"

// Runs our ladder, zxing-cpp and ZBar over the corpus and prints the outcome as a table and as a
// list of misses. Records run parallel to the corpus: the one at index i belongs to picture i, and
// both printers pair them that way, stopping at the end of the shorter vector. One reader of ours
// and one ZBar scanner serve the whole run, and the two peers share one grey copy per picture.
std::vector<CorpusPictureReads> ReadCorpus(const std::vector<CorpusPicture>& corpus) {
  std::vector<CorpusPictureReads> reads;
  OurReader ours;
  const ZbarScanner scanner = MakeZbarQrScanner();
  for (const CorpusPicture& c : corpus) {
    CorpusPictureReads r;
    if (c.text) {
      const ExpectedRead expected{.text = &*c.text};
      const GreyPicture grey = GreyFromBgr(c.picture);
      r.ladder = LadderReads(ours, c.picture, expected);
      // The ladder runs again, with nothing expected, only after a miss; a picture read as its
      // text skips this second run.
      r.ladderOtherText = !r.ladder && LadderReads(ours, c.picture);
      r.zxing = ZxingReadsQr(grey, expected);
      r.zbar = ZbarReadsQr(scanner.get(), grey, expected);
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
    // Pictures without a text stay out of the denominators too, as no reader was tried on them.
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

void PrintMissedPictures(const std::vector<CorpusPicture>& corpus, const std::vector<CorpusPictureReads>& reads) {
  std::map<std::string, std::string> missed;  // folder: its pictures, in name order
  for (std::size_t i = 0; i < corpus.size() && i < reads.size(); ++i) {
    if (reads[i].ladder) continue;
    const CorpusPicture& c = corpus[i];
    std::string& line = missed[c.folder];
    line += line.empty() ? " " : ", ";
    // Cuts the folder and the separator after it: "qrcode-2/14.png" in "qrcode-2" loses 8 + 1
    // characters and leaves "14.png".
    line += c.name.substr(c.folder.empty() ? 0 : c.folder.size() + 1);
    std::string marks;
    for (const auto& [has, mark] : {std::pair{reads[i].ladderOtherText, "t"}, {reads[i].zxing, "z"}, {reads[i].zbar, "b"}})
      if (has) {
        if (!marks.empty()) marks += ' ';
        marks += mark;
      }
    if (!marks.empty()) line += " (" + marks + ")";
  }
  std::printf("\nCorpus pictures the ladder does not read (t: the ladder reads a symbol\n"
              "there with another text; z: zxing-cpp reads it; b: ZBar does)\n");
  for (const auto& [folder, line] : missed) std::printf("%s:%s\n", folder.c_str(), line.c_str());
}
