// SPDX-License-Identifier: Apache-2.0
// Writing a file so that a failure never costs the user the file that was
// there: the new contents go to a temporary file beside it, which replaces
// it only once it is complete.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace qr2d::engine {

// Writes bytes to path, creating it or replacing it whole. A regular file
// (or a link to one, or a name not yet taken) is replaced through a
// temporary file in the same folder, unnamed until it is complete (a named
// one, created exclusively, where the file system has no unnamed ones),
// with the permissions a new file gets (0666 less the umask) or those of
// the file it replaces, written, flushed to the disk and renamed over it.
// A file the user may not write is refused (EACCES), as the shell refuses
// it. Anything else (a terminal, /dev/null, a FIFO) is written in place:
// there is no file to keep. So is a writable file in a folder where no new
// file may be made, its old bytes written back where the new ones do not
// all go in. False, errno set, when anything fails; the target is then as
// it was and no temporary file is left.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace qr2d::engine
