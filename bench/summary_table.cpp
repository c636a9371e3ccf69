// SPDX-License-Identifier: Apache-2.0
#include "bench/summary_table.h"

#include <cstdio>
#include <fstream>
#include <thread>

namespace {

// Gathers the median of each repeated benchmark and prints the medians as fixed-width text tables.
// ReportRuns fills the map while the benchmarks run, so the Print functions are useful only
// afterwards. They rebuild benchmark names such as "decode/" + set + "/ours" and look them up with
// Find, so a name must match its registration exactly. A name that did not run gives a null
// pointer, which the cell formatters turn into "-", so a filtered run still prints whole tables.
double ToMicroseconds(double value, benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kNanosecond: return value / 1e3;
    case benchmark::kMicrosecond: return value;
    case benchmark::kMillisecond: return value * 1e3;
    case benchmark::kSecond: return value * 1e6;
  }
  // The switch has no default; a unit outside the four cases comes back unscaled.
  return value;
}

// Takes the first "model name" line only, as the file repeats it for each logical CPU. The + 2
// skips the colon and the space after it. Where the file cannot be opened or has no such line, the
// loop ends and the fallback is returned.
std::string CpuModel() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  return "unknown CPU";
}

// "12.3" per picture, with "!" when the peer or we did not read every picture.
std::string Cell(const SummaryReporter::Median* m) {
  if (m == nullptr) return "-";
  char text[32];
  // 2460 microseconds an iteration over 200 pictures gives "12.3". A benchmark without a
  // "pictures" counter has 0 here; dividing by 1 then shows the time of the whole iteration, which
  // is what the encode rows rely on.
  const double perPicture = m->microseconds / (m->pictures > 0 ? m->pictures : 1);
  std::snprintf(text, sizeof text, "%.1f%s", perPicture, m->read < 1 ? "!" : "");
  return text;
}

// Compares whole iterations, not single pictures, so both benchmarks must cover the same work in
// an iteration. 300 against 400 microseconds gives "0.75": below 1, ours is the faster. The check
// on the peer's time keeps a zero out of the division.
std::string Ratio(const SummaryReporter::Median* ours, const SummaryReporter::Median* peer) {
  if (ours == nullptr || peer == nullptr || peer->microseconds <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", ours->microseconds / peer->microseconds);
  return text;
}

// "12.3" per picture, without the mark.
std::string Time(const SummaryReporter::Median* m) {
  if (m == nullptr) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", m->microseconds / (m->pictures > 0 ? m->pictures : 1));
  return text;
}

// "38/40": pictures read of the set.
std::string ReadCount(const SummaryReporter::Median* m) {
  if (m == nullptr) return "-";
  char text[32];
  // read is a share, so it is multiplied back into a count: 0.95 of 40 pictures gives "38/40". The
  // format rounds to the nearest whole number, which absorbs the floating-point error of the
  // share.
  std::snprintf(text, sizeof text, "%.0f/%.0f", m->read * m->pictures, m->pictures);
  return text;
}

// "12.3": the median time of one picture.
std::string MedianTime(const SummaryReporter::Median* m) {
  if (m == nullptr) return "-";
  char text[32];
  // Without a "median" counter perPicture is 0, and the cell shows "0.0", not "-".
  std::snprintf(text, sizeof text, "%.1f", m->perPicture);
  return text;
}

// Like Ratio, but of the median pictures, so a few very slow pictures do not decide the result. A
// peer without a "median" counter has 0 here and gives "-".
std::string MedianRatio(const SummaryReporter::Median* ours, const SummaryReporter::Median* peer) {
  if (ours == nullptr || peer == nullptr || peer->perPicture <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", ours->perPicture / peer->perPicture);
  return text;
}

// "171/179": pictures read; "1/1 16/108" where the pictures hold more
// symbols than there are pictures: then the symbols read of those present.
std::string ApiReadCount(const SummaryReporter::Median* m) {
  if (m == nullptr) return "-";
  std::string text = ReadCount(m);
  // present is 0 where the benchmark does not report it, and equals pictures where each holds one
  // symbol; both cases leave the picture count alone.
  if (m->present > m->pictures) {
    char symbols[32];
    std::snprintf(symbols, sizeof symbols, " %.0f/%.0f", m->symbols, m->present);
    text += symbols;
  }
  return text;
}

// The sum over the set: microseconds a pass.
std::string SumTime(const SummaryReporter::Median* m) {
  if (m == nullptr) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", m->microseconds);
  return text;
}

// The pointer leads into the reporter's own map, so it must not outlive the reporter. A later
// report under the same name changes the values it points to.
const SummaryReporter::Median* Find(const SummaryReporter& reporter, const std::string& name) {
  const auto it = reporter.Medians().find(name);
  return it == reporter.Medians().end() ? nullptr : &it->second;
}

}  // namespace

// The base class is called first so that the usual console output still appears; the loop then
// only picks out what the tables need.
void SummaryReporter::ReportRuns(const std::vector<Run>& reports) {
  ConsoleReporter::ReportRuns(reports);
  for (const Run& run : reports) {
    // Single repetitions and the other aggregates, such as mean and stddev, are passed over. The
    // library computes aggregates only for repeated benchmarks, so a run with one repetition
    // leaves the map empty and the tables full of "-".
    if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median" || run.error_occurred) continue;
    Median m;
    // The adjusted time is per iteration in the unit the benchmark chose. Converting it here lets
    // entries with different units be divided by each other.
    m.microseconds = ToMicroseconds(run.GetAdjustedRealTime(), run.time_unit);
    // Counters are optional. One that is missing leaves its field at 0, which the formatters and
    // the loops below take as not given.
    if (const auto it = run.counters.find("pictures"); it != run.counters.end()) m.pictures = it->second;
    // A missing "read" counts as everything read, not as the field's default of 0; otherwise Cell
    // would put "!" on benchmarks that have nothing to read.
    if (const auto it = run.counters.find("read"); it != run.counters.end()) m.read = it->second;
    else m.read = 1;
    if (const auto it = run.counters.find("median"); it != run.counters.end()) m.perPicture = it->second;
    if (const auto it = run.counters.find("peerMedian"); it != run.counters.end()) m.peerPerPicture = it->second;
    if (const auto it = run.counters.find("symbols"); it != run.counters.end()) m.symbols = it->second;
    if (const auto it = run.counters.find("present"); it != run.counters.end()) m.present = it->second;
    // function_name leaves out the suffixes the library adds for arguments and repetitions, so the
    // key is the plain name that Find is given. A later median with the same name replaces the
    // earlier one.
    medians_[run.run_name.function_name] = m;
  }
}

void PrintSummaryTable(const SummaryReporter& reporter, const std::vector<std::string>& decodeSets,
                       const std::vector<int>& encodeVersions, const std::vector<LadderRow>& ladderRows) {
  const auto find = [&](const std::string& name) { return Find(reporter, name); };
  // The repetition count and "one thread" are fixed text, not taken from the runs, so they must be
  // changed along with the benchmark setup. The CPU count may print as 0, which the standard
  // library returns when it cannot tell.
  std::printf("\nMachine: %s, %u logical CPUs; one thread. Medians of 5 repetitions.\n", CpuModel().c_str(),
              std::thread::hardware_concurrency());
  std::printf("\nDecode, microseconds per picture (\"!\": not every picture read)\n");
  // The column widths are repeated in the row format of the loop below; change both together or
  // the columns drift apart. The same holds for the other tables.
  std::printf("%-12s %8s %10s %10s %8s %10s %8s\n", "set", "pictures", "ours", "zxing-cpp", "ours/zx", "ZBar",
              "ours/zb");
  for (const std::string& set : decodeSets) {
    const auto* ours = find("decode/" + set + "/ours");
    const auto* zxing = find("decode/" + set + "/zxing");
    const auto* zbar = find("decode/" + set + "/zbar");
    // The picture count comes from our entry alone, so it shows 0 when only the peers ran.
    std::printf("%-12s %8.0f %10s %10s %8s %10s %8s\n", set.c_str(), ours ? ours->pictures : 0, Cell(ours).c_str(),
                Cell(zxing).c_str(), Ratio(ours, zxing).c_str(), Cell(zbar).c_str(), Ratio(ours, zbar).c_str());
  }
  std::printf("\nEncode, level M, automatic mask, microseconds per symbol\n");
  std::printf("%-12s %10s %12s %10s\n", "version", "ours", "libqrencode", "ours/qre");
  for (const int v : encodeVersions) {
    // Version 7 gives "encode/v7/", completed to "encode/v7/ours" and "encode/v7/qrencode".
    const std::string prefix = "encode/v" + std::to_string(v) + "/";
    const auto* ours = find(prefix + "ours");
    const auto* peer = find(prefix + "qrencode");
    std::printf("%-12d %10s %12s %10s\n", v, Cell(ours).c_str(), Cell(peer).c_str(), Ratio(ours, peer).c_str());
  }
  if (ladderRows.empty()) return;
  std::printf("\nReading ladder (QrReadSymbol) beside the first pass (QrDecodeImage) and the peers, microseconds per\n"
              "picture and pictures read (the exact bytes or the text, where the set knows them)\n");
  std::printf("%-24s %8s %7s %8s %8s %7s %8s %8s %7s %8s %8s\n", "set", "ladder", "read", "first", "read",
              "lad/1st", "zxing", "read", "lad/zx", "ZBar", "read");
  for (const LadderRow& row : ladderRows) {
    const auto* ladder = find("decode/" + row.set + "/ladder");
    // The first pass is the same "/ours" entry that the decode table shows.
    const auto* first = find("decode/" + row.set + "/ours");
    const auto* zxing = find("decode/" + row.set + "/zxing");
    const auto* zbar = find("decode/" + row.set + "/zbar");
    std::printf("%-24s %8s %7s %8s %8s %7s %8s %8s %7s %8s %8s\n", row.label.c_str(), Time(ladder).c_str(),
                ReadCount(ladder).c_str(), Time(first).c_str(), ReadCount(first).c_str(), Ratio(ladder, first).c_str(),
                Time(zxing).c_str(), ReadCount(zxing).c_str(), Ratio(ladder, zxing).c_str(), Time(zbar).c_str(),
                ReadCount(zbar).c_str());
  }
}

void PrintMedianTable(const SummaryReporter& reporter, const std::vector<LadderRow>& rows) {
  // The two time columns have different sources: Time divides the iteration's time by the
  // pictures, while MedianTime prints the value the benchmark computed itself.
  std::printf("\nReading ladder beside the peers: microseconds per picture, the mean over the set and the median\n"
              "picture, and pictures read (the text, where the set knows it); the ratios are of the medians\n");
  std::printf("%-24s %8s %8s %7s %8s %8s %7s %8s %8s %7s %7s %7s\n", "set", "ladder", "median", "read", "zxing",
              "median", "read", "ZBar", "median", "read", "med/zx", "med/zb");
  for (const LadderRow& row : rows) {
    const auto* ladder = Find(reporter, "decode/" + row.set + "/ladder");
    const auto* zxing = Find(reporter, "decode/" + row.set + "/zxing");
    const auto* zbar = Find(reporter, "decode/" + row.set + "/zbar");
    std::printf("%-24s %8s %8s %7s %8s %8s %7s %8s %8s %7s %7s %7s\n", row.label.c_str(), Time(ladder).c_str(),
                MedianTime(ladder).c_str(), ReadCount(ladder).c_str(), Time(zxing).c_str(), MedianTime(zxing).c_str(),
                ReadCount(zxing).c_str(), Time(zbar).c_str(), MedianTime(zbar).c_str(), ReadCount(zbar).c_str(),
                MedianRatio(ladder, zxing).c_str(), MedianRatio(ladder, zbar).c_str());
  }
  // A second loop, so that these free-form lines follow the finished table instead of breaking its
  // columns.
  for (const LadderRow& row : rows) {
    const auto* inTurn = Find(reporter, "decode/" + row.set + "/ladder+zxing");
    // Skips sets without such a benchmark or without its "peerMedian" counter, and so also guards
    // the division below. Here one entry holds both sides: 30.0 and 40.0 print a ratio of 0.75.
    if (inTurn == nullptr || inTurn->peerPerPicture <= 0) continue;
    std::printf("%-24s read in turn with zxing-cpp, a pass each: median %.1f and %.1f, med/zx %.2f\n",
                row.label.c_str(), inTurn->perPicture, inTurn->peerPerPicture,
                inTurn->perPicture / inTurn->peerPerPicture);
  }
}

void PrintApiTable(const SummaryReporter& reporter, const std::vector<ApiRow>& rows) {
  std::printf(
      "\nThe public API: microseconds a set takes (the sum over its pictures, a pass) and its median picture, and\n"
      "pictures read (the text or bytes, where the set knows them; any symbol, where it holds none), then, where\n"
      "pictures hold several symbols, the symbols read of those present\n"
      "  ours:         qr2d::Decoder::decode(view), default DecodeOptions, a Grey8 view, the Decoder reused\n"
      "                (\"RGB24\" rows: the same grey levels given as an RGB24 view)\n"
      "  ReadBarcode:  ZXing::ReadBarcode   (zxing-cpp 1.4) QR Code only, default hints otherwise,\n"
      "  ReadBarcodes: ZXing::ReadBarcodes  an ImageView of ImageFormat::Lum over the same grey pixels\n"
      "  the ratios are ours / ReadBarcode, of the medians and of the sums\n");
  std::printf("%-29s %4s %12s %8s %15s %12s %8s %15s %12s %8s %15s %6s %6s\n", "set", "pics", "ours", "median",
              "read", "ReadBarcode", "median", "read", "ReadBarcodes", "median", "read", "med/RB", "sum/RB");
  for (const ApiRow& row : rows) {
    const std::string prefix = "api/" + row.set + "/";
    // Only our side changes with the pixel format; an RGB24 row shows the same peer entries as the
    // grey row of its set.
    const auto* ours = Find(reporter, prefix + (row.rgb ? "decode-rgb24" : "decode"));
    const auto* one = Find(reporter, prefix + "ReadBarcode");
    const auto* all = Find(reporter, prefix + "ReadBarcodes");
    // The picture count falls back to the ReadBarcode entry when ours did not run, then to 0. The
    // last two columns can disagree: the first compares median pictures, the second the time of
    // the whole pass.
    std::printf("%-29s %4.0f %12s %8s %15s %12s %8s %15s %12s %8s %15s %6s %6s\n", row.label.c_str(),
                ours ? ours->pictures : one ? one->pictures : 0, SumTime(ours).c_str(), MedianTime(ours).c_str(),
                ApiReadCount(ours).c_str(), SumTime(one).c_str(), MedianTime(one).c_str(), ApiReadCount(one).c_str(),
                SumTime(all).c_str(), MedianTime(all).c_str(), ApiReadCount(all).c_str(),
                MedianRatio(ours, one).c_str(), Ratio(ours, one).c_str());
  }
}

void PrintFamilyEncodeTable(const SummaryReporter& reporter, const std::vector<FamilyEncodeRow>& rows) {
  std::printf("\nEncode Micro QR and rMQR, microseconds per symbol (the text of the mode filling the share\n"
              "of the symbol's data bits; the mask chosen automatically where the symbology has a choice)\n");
  std::printf("%-12s %-8s %5s %5s %8s %12s %9s %8s %9s\n", "symbol", "mode", "chars", "fill", "ours",
              "libqrencode", "ours/qre", "zint", "ours/zint");
  for (const FamilyEncodeRow& row : rows) {
    const std::string prefix = "encode/" + row.name + "/";
    const auto* ours = Find(reporter, prefix + "ours");
    // With the flag off the column shows "-" without a lookup, even if an entry of that name
    // exists.
    const auto* qrencode = row.qrencode ? Find(reporter, prefix + "qrencode") : nullptr;
    const auto* zint = Find(reporter, prefix + "zint");
    // fill is a share, so 0.85 prints as "85%".
    std::printf("%-12s %-8s %5d %4.0f%% %8s %12s %9s %8s %9s\n", row.name.c_str(), row.mode.c_str(), row.characters,
                100 * row.fill, Time(ours).c_str(), Time(qrencode).c_str(), Ratio(ours, qrencode).c_str(),
                Time(zint).c_str(), Ratio(ours, zint).c_str());
  }
}
