// SPDX-License-Identifier: Apache-2.0
// The content lines of vCard (2.1, 3.0, 4.0) and iCalendar: NAME;PARAM=x:value,
// lines folded with a line break and a space or tab, a group before the name
// ("item1.TEL"), and in vCard 2.1 quoted-printable values whose soft line
// breaks end a line in '='.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qr2d::engine {

struct ContentLine {
  std::string name;   // upper case, without its group
  std::string value;  // unfolded, quoted-printable decoded into UTF-8, still backslash-escaped
};

// Whether the text after "BEGIN:VCARD" starts the next line, as it does
// unless the word goes on ("BEGIN:VCARDS").
bool AtLineEnd(std::string_view rest);

// Lines without a name and a ':' are left out, and so are binary values
// (ENCODING=B or BASE64: photos, sounds, keys).
std::vector<ContentLine> ReadContentLines(std::string_view text);

// A text value: "\n" a line break, "\," a comma, "\;" a semicolon.
std::string ValueText(std::string_view value);

// A structured value's parts (N, ADR, ORG), split at unescaped ';', each
// one's text.
std::vector<std::string> ValueParts(std::string_view value);

}  // namespace qr2d::engine
