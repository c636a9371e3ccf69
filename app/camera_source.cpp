// SPDX-License-Identifier: Apache-2.0
#include "app/camera_source.h"

namespace {

CameraSource SystemCameras() {
  return {[] { return ListCaptureDevices(); }, QStringLiteral("/dev")};
}

CameraSource& Current() {
  static CameraSource source = SystemCameras();  // changed only by tests, on the user-interface thread
  return source;
}

}  // namespace

CameraSource SetCameraSource(CameraSource source) {
  CameraSource previous = std::move(Current());
  Current() = source.list ? std::move(source) : SystemCameras();
  return previous;
}

const CameraSource& CurrentCameraSource() { return Current(); }
