#include "bench/summary_table.h"

#include <cstdio>
#include <fstream>
#include <thread>

namespace {

double ToMicroseconds(double value, benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kNanosecond: return value / 1e3;
    case benchmark::kMicrosecond: return value;
    case benchmark::kMillisecond: return value * 1e3;
    case benchmark::kSecond: return value * 1e6;
  }
  return value;
}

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
  const double perPicture = m->microseconds / (m->pictures > 0 ? m->pictures : 1);
  std::snprintf(text, sizeof text, "%.1f%s", perPicture, m->read < 1 ? "!" : "");
  return text;
}

std::string Ratio(const SummaryReporter::Median* ours, const SummaryReporter::Median* peer) {
  if (ours == nullptr || peer == nullptr || peer->microseconds <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", ours->microseconds / peer->microseconds);
  return text;
}

}  // namespace

void SummaryReporter::ReportRuns(const std::vector<Run>& reports) {
  ConsoleReporter::ReportRuns(reports);
  for (const Run& run : reports) {
    if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median" || run.error_occurred) continue;
    Median m;
    m.microseconds = ToMicroseconds(run.GetAdjustedRealTime(), run.time_unit);
    if (const auto it = run.counters.find("pictures"); it != run.counters.end()) m.pictures = it->second;
    if (const auto it = run.counters.find("read"); it != run.counters.end()) m.read = it->second;
    else m.read = 1;
    medians_[run.run_name.function_name] = m;
  }
}

void PrintSummaryTable(const SummaryReporter& reporter, const std::vector<std::string>& decodeSets,
                       const std::vector<int>& encodeVersions) {
  const auto find = [&](const std::string& name) -> const SummaryReporter::Median* {
    const auto it = reporter.Medians().find(name);
    return it == reporter.Medians().end() ? nullptr : &it->second;
  };
  std::printf("\nMachine: %s, %u logical CPUs; one thread. Medians of 5 repetitions.\n", CpuModel().c_str(),
              std::thread::hardware_concurrency());
  std::printf("\nDecode, microseconds per picture (\"!\": not every picture read)\n");
  std::printf("%-12s %8s %10s %10s %8s %10s %8s\n", "set", "pictures", "ours", "zxing-cpp", "ours/zx", "ZBar",
              "ours/zb");
  for (const std::string& set : decodeSets) {
    const auto* ours = find("decode/" + set + "/ours");
    const auto* zxing = find("decode/" + set + "/zxing");
    const auto* zbar = find("decode/" + set + "/zbar");
    std::printf("%-12s %8.0f %10s %10s %8s %10s %8s\n", set.c_str(), ours ? ours->pictures : 0, Cell(ours).c_str(),
                Cell(zxing).c_str(), Ratio(ours, zxing).c_str(), Cell(zbar).c_str(), Ratio(ours, zbar).c_str());
  }
  std::printf("\nEncode, level M, automatic mask, microseconds per symbol\n");
  std::printf("%-12s %10s %12s %10s\n", "version", "ours", "libqrencode", "ours/qre");
  for (const int v : encodeVersions) {
    const std::string prefix = "encode/v" + std::to_string(v) + "/";
    const auto* ours = find(prefix + "ours");
    const auto* peer = find(prefix + "qrencode");
    std::printf("%-12d %10s %12s %10s\n", v, Cell(ours).c_str(), Cell(peer).c_str(), Ratio(ours, peer).c_str());
  }
}
