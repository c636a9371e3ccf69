// SPDX-License-Identifier: Apache-2.0
// The side-by-side table printed after the Google Benchmark run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// The console output, plus the median of every repeated benchmark kept by name.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  struct Median {
    double microseconds = 0;  // per iteration
    double pictures = 0;      // decode: pictures per iteration
    double read = 0;          // decode: share read
    double perPicture = 0;    // decode: median over the pictures, microseconds
    double peerPerPicture = 0;  // decode in turn with a peer: the peer's median
    double symbols = 0;         // public API: symbols read per pass
    double present = 0;         // public API: symbols the set's pictures hold, where known
  };

  void ReportRuns(const std::vector<Run>& reports) override;
  const std::map<std::string, Median>& Medians() const { return medians_; }

 private:
  std::map<std::string, Median> medians_;
};

// A row of the reading-ladder table: the set and the label it is shown by.
struct LadderRow {
  std::string set;
  std::string label;
};

// Decode rows for the sets, encode rows for the versions, and the machine;
// then the reading ladder (QrReadSymbol) beside the first pass and the peers,
// with the pictures read, for the ladder rows.
void PrintSummaryTable(const SummaryReporter& reporter, const std::vector<std::string>& decodeSets,
                       const std::vector<int>& encodeVersions, const std::vector<LadderRow>& ladderRows = {});

// The ladder beside the peers on the sets, each with its mean and its median
// time per picture and the pictures read.
void PrintMedianTable(const SummaryReporter& reporter, const std::vector<LadderRow>& rows);

// A row of the public API table: the set and the label it is shown by; an
// RGB24 row shows our decode of the set's pictures given as RGB24 beside the
// peers' reads of the same pictures in grey.
struct ApiRow {
  std::string set;
  std::string label;
  bool rgb = false;
};

// qr2d::Decoder::decode beside zxing-cpp's ReadBarcode and ReadBarcodes: the
// sum over each set and its median picture, the pictures read (and symbols
// read, where pictures hold several) and the ratios to ReadBarcode.
void PrintApiTable(const SummaryReporter& reporter, const std::vector<ApiRow>& rows);

// A row of the Micro QR and rMQR encode table: encode/<name>/ours beside
// /zint and, where qrencode is set, /qrencode; the text's mode, its
// characters and the share of the symbol's data bits it fills.
struct FamilyEncodeRow {
  std::string name;
  std::string mode;
  int characters = 0;
  double fill = 0;
  bool qrencode = false;
};

// Our Micro QR and rMQR encoders beside libqrencode and libzint, with the
// ratios; "-" for a peer not built in.
void PrintFamilyEncodeTable(const SummaryReporter& reporter, const std::vector<FamilyEncodeRow>& rows);
