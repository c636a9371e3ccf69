// SPDX-License-Identifier: Apache-2.0
// Extended Channel Interpretations: the assignment numbers of the character
// sets a QR Code symbol may announce, and their names for iconv and people.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qr2d::engine {

// The iconv name of an ECI's character set; nullptr for an ECI we do not know
// (or one that names no character set, as 899, binary data).
const char* EciCharset(std::uint32_t eci);

// The ECI of a character set name as people write it ("utf-8", "shift_jis",
// "iso-8859-5", "windows-1251", "gb18030", ... any case), or a plain
// assignment number ("26"); empty for a name we do not know.
std::optional<std::uint32_t> EciForName(std::string_view name);

// The names EciForName knows, for a usage text: "utf-8|iso-8859-1|...".
std::string_view EciNameList();

}  // namespace qr2d::engine
