// SPDX-License-Identifier: Apache-2.0
// The words the dialog shows for the camera, as the users of this program
// know them (spelling included).
#pragma once

// Start failed: the camera cannot be opened or set up.
inline constexpr char kCaptureInitFailedText[] = " Video Capture Device Initialize Failed";
// Reading or grabbing while no camera streams (never started, or gone).
inline constexpr char kCaptureNotStartedText[] = "Video Capture Device Not Start Yet!";
// A grab before any frame arrived, or after the preview was switched off.
inline constexpr char kCaptureCannotGrabText[] = "Can Not Grab Picture From Video Stream, Try Again Please !";
// The grabbed still cannot be written to the temporary file.
inline constexpr char kCaptureTempFileFailedText[] = "Open Temp File Failed !";
