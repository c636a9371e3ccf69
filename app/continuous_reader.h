// SPDX-License-Identifier: Apache-2.0
// Reads the camera's frames on a thread of its own, one at a time, so that
// the preview never waits for the reader: a frame offered while another is
// read waits, and a newer one takes its place. Each reading comes back on
// the window's thread.
#pragma once

#include <QObject>
#include <QThread>
#include <memory>
#include <optional>
#include <vector>

#include "app/codec.h"
#include "engine/read_symbol.h"
#include "image/dib_image.h"

struct FrameReading {
  qr2d::engine::DibImage frame;
  qr2d::engine::QrResult result = qr2d::engine::QR_OK;
  std::vector<qr2d::engine::QrSymbolRead> symbols;
};

class ContinuousReader : public QObject {
  Q_OBJECT
 public:
  // codec's reads all run on the reader's thread while it reads; stop()
  // hands it back.
  explicit ContinuousReader(Codec& codec, QObject* parent = nullptr);
  ~ContinuousReader() override;

  void offer(qr2d::engine::DibImage frame);
  // The waiting frame and any reading still to come are dropped; returns
  // once the codec is no longer in use.
  void stop();
  // A frame is being read.
  bool busy() const { return busy_; }

 signals:
  void frameRead(const FrameReading& reading);

 private:
  void send(qr2d::engine::DibImage frame);
  void finished(unsigned round, const std::shared_ptr<FrameReading>& reading);

  Codec& codec_;
  QThread thread_;
  QObject* worker_;  // lives on thread_
  bool busy_ = false;
  unsigned round_ = 0;  // readings of an earlier round are stale
  std::optional<qr2d::engine::DibImage> waiting_;
};
