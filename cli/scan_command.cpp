// SPDX-License-Identifier: Apache-2.0
// qr2d scan: a camera's frames decoded without a window, as the dialog's
// recognition does (the newest frame five times a second, the same reading
// ladder), each new text printed once.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "capture/driver_factory.h"
#include "capture/frame_format.h"
#include "cli/commands.h"
#include "cli/symbol_json.h"
#include "engine/read_symbol.h"
#include "image/frame_image.h"
#include "text/segment_text.h"
#include "text/terminal_safe.h"

using namespace qr2d::engine;

namespace {

using Clock = std::chrono::steady_clock;

// The dialog's recognition timer.
constexpr auto kDecodePeriod = std::chrono::milliseconds(200);
// A text seen again within this time is the same sighting, not printed again.
constexpr auto kRepeatWindow = std::chrono::seconds(3);

constexpr int kExitRead = 0;
constexpr int kExitNothingRead = 1;  // --timeout passed without a symbol
constexpr int kExitUsage = 2;
constexpr int kExitCameraFailed = 3;  // the camera cannot be opened or set up
constexpr int kExitCameraLost = 4;    // it stopped while streaming

struct ScanOptions {
  std::string camera = "/dev/video0";
  bool oneshot = false;
  double timeout = 0;  // seconds; 0 runs until interrupted
  bool json = false;
};

// The newest frame, handed from the capture thread to the decoding loop.
class NewestFrame {
 public:
  void Put(std::span<const std::uint8_t> frame) {
    std::lock_guard lock(m_lock);
    m_frame.assign(frame.begin(), frame.end());
    ++m_serial;
  }
  void Lose(const std::string& reason) {
    std::lock_guard lock(m_lock);
    m_lost = reason.empty() ? std::string("the device stopped") : reason;
    m_changed.notify_all();
  }
  // Waits until `until` or the camera is lost; copies a frame newer than
  // `serial` into out. False once the camera is lost (reason set).
  bool Take(Clock::time_point until, std::uint64_t& serial, std::vector<std::uint8_t>& out, std::string& reason) {
    std::unique_lock lock(m_lock);
    m_changed.wait_until(lock, until, [this] { return !m_lost.empty(); });
    if (!m_lost.empty()) {
      reason = m_lost;
      return false;
    }
    if (m_serial != serial) {
      out = m_frame;
      serial = m_serial;
    } else {
      out.clear();
    }
    return true;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<std::uint8_t> m_frame;
  std::uint64_t m_serial = 0;
  std::string m_lost;
};

void Print(const ScanOptions& o, const std::string& text, const QrSymbolRead& symbol,
           const std::vector<DecodedSegment>& segments) {
  if (o.json) {
    std::fputs(JsonLine(SymbolJson(symbol.family, symbol.info, segments, symbol.corners)).c_str(), stdout);
  } else {
    const std::string line = (isatty(STDOUT_FILENO) ? EscapeForTerminal(text) : text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  std::fflush(stdout);
}

int RunScan(const ScanOptions& o) {
  if (o.timeout < 0) {
    std::fprintf(stderr, "qr2d scan: --timeout needs a number of seconds, 0 or more, not %g\n", o.timeout);
    return kExitUsage;
  }
  std::unique_ptr<CaptureDriver> driver = MakeCaptureDriver(o.camera);
  BITMAPINFOHEADER format{};
  // The drivers' reasons name the device or folder themselves.
  if (!driver->Connect(CaptureRequest{}, format)) {
    std::fprintf(stderr, "qr2d scan: %s\n", driver->Error().c_str());
    return kExitCameraFailed;
  }
  const FrameLayout layout = format.biCompression == kCompressionRgb ? FrameLayout::Bgr24 : FrameLayout::Packed422;
  auto newest = std::make_shared<NewestFrame>();
  FrameSink sink;
  sink.frame = [newest](std::span<const std::uint8_t> frame) { newest->Put(frame); };
  sink.lost = [newest](const std::string& reason) { newest->Lose(reason); };
  if (!driver->StartStreaming(sink)) {
    std::fprintf(stderr, "qr2d scan: %s\n", driver->Error().c_str());
    driver->Disconnect();
    return kExitCameraFailed;
  }

  const Clock::time_point start = Clock::now();
  const auto deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.timeout));
  std::map<std::string, Clock::time_point> lastSeen;
  QrDecodeWorkspace ws;
  std::vector<std::uint8_t> frame;
  std::uint64_t serial = 0;
  int status = kExitNothingRead;
  // A decode slower than the period delays the next tick; ticks are not made up for.
  for (Clock::time_point tick = start + kDecodePeriod;; tick = std::max(tick + kDecodePeriod, Clock::now())) {
    if (o.timeout > 0 && tick > deadline) tick = deadline;
    std::string reason;
    if (!newest->Take(tick, serial, frame, reason)) {
      std::fprintf(stderr, "qr2d scan: %s\n", reason.c_str());
      status = kExitCameraLost;
      break;
    }
    if (o.timeout > 0 && Clock::now() >= deadline) break;
    DibImage image;
    if (frame.empty() || !FrameToDibImage(layout, format.biWidth, format.biHeight, frame, image)) continue;
    std::vector<QrSymbolRead> symbols;
    if (QrReadSymbols(ws, image.Pixels().data(), image.Width(), image.Height(), kQrOutputText, symbols) != QR_OK)
      continue;
    const Clock::time_point now = Clock::now();
    for (const QrSymbolRead& symbol : symbols) {
      const auto segments = SplitSegmentStream(std::span(symbol.output).first(static_cast<std::size_t>(symbol.length)));
      if (!segments) continue;
      const std::string text = SegmentText(*segments);
      const auto seen = lastSeen.find(text);
      const bool repeated = seen != lastSeen.end() && now - seen->second < kRepeatWindow;
      lastSeen[text] = now;
      if (repeated) continue;
      Print(o, text, symbol, *segments);
      status = kExitRead;
    }
    if (o.oneshot && status == kExitRead) break;
  }
  driver->Disconnect();
  return status;
}

}  // namespace

void AddScanCommand(CLI::App& app, UsageWords& words) {
  auto o = std::make_shared<ScanOptions>();
  CLI::App* cmd = app.add_subcommand("scan", "decode a camera's frames without a window, printing each new text once");
  words.Needs(
      cmd->add_option("--camera", o->camera, "the camera: a Video4Linux2 device, or replay:DIR to play a folder's pictures")
          ->type_name("/dev/videoN|replay:DIR")
          ->capture_default_str(),
      "a camera: a device such as /dev/video0, or replay:DIR");
  cmd->add_flag("--oneshot", o->oneshot, "exit after the first text");
  words.Needs(cmd->add_option("--timeout", o->timeout, "give up after S seconds (exit status 1 when nothing was read)")
                  ->type_name("S"),
              "a number of seconds, 0 or more");
  cmd->add_flag("--json", o->json, "one JSON object a line for each text");
  cmd->callback([o] { std::exit(RunScan(*o)); });
}
