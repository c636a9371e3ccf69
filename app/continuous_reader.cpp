// SPDX-License-Identifier: Apache-2.0
#include "app/continuous_reader.h"

#include <QMetaObject>

using namespace qr2d::engine;

// Reads frames on a thread of its own, one at a time, with at most one more waiting. offer() sends
// a frame or leaves it waiting, the worker runs the codec on it, and finished(), back on this
// object's thread, emits the result and sends the waiting frame. busy_, waiting_ and round_ have
// no lock, so offer() and stop() must be called on this object's thread.
ContinuousReader::ContinuousReader(Codec& codec, QObject* parent)
    : QObject(parent), codec_(codec), worker_(new QObject) {
  thread_.setObjectName(QStringLiteral("frame reader"));
  worker_->moveToThread(&thread_);
  connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
  thread_.start();
}

ContinuousReader::~ContinuousReader() {
  stop();
  thread_.quit();
  thread_.wait();
}

void ContinuousReader::offer(DibImage frame) {
  if (busy_) {
    // A newer frame replaces the waiting one: if 2 and 3 arrive while 1 is being read, 3 is read
    // next and 2 is dropped.
    waiting_ = std::move(frame);
    return;
  }
  send(std::move(frame));
}

void ContinuousReader::send(DibImage frame) {
  busy_ = true;
  auto reading = std::make_shared<FrameReading>();
  reading->frame = std::move(frame);
  const unsigned round = round_;
  QMetaObject::invokeMethod(worker_, [this, round, reading] {
    reading->result = codec_.readSymbols(reading->frame, reading->symbols);
    // With this object as the context: dropped if the reader is gone by then.
    QMetaObject::invokeMethod(this, [this, round, reading] { finished(round, reading); }, Qt::QueuedConnection);
  }, Qt::QueuedConnection);
}

void ContinuousReader::finished(unsigned round, const std::shared_ptr<FrameReading>& reading) {
  // Drops a reading sent before stop(): sent in round 0, it arrives when round_ is 1. busy_ is
  // left alone, as it may belong to a reading sent since.
  if (round != round_) return;
  busy_ = false;
  emit frameRead(*reading);
  // A slot of frameRead may have called offer() or stop(), so the state is tested again after the
  // signal.
  if (waiting_ && !busy_ && round == round_) {
    DibImage next = std::move(*waiting_);
    waiting_.reset();
    send(std::move(next));
  }
}

// Once this returns, the worker no longer uses codec_. Called on the worker's own thread, the
// blocking call would wait for itself.
void ContinuousReader::stop() {
  ++round_;
  waiting_.reset();
  if (!busy_) return;
  // Returns once the worker has finished the reading in hand.
  QMetaObject::invokeMethod(worker_, [] {}, Qt::BlockingQueuedConnection);
  busy_ = false;
}
