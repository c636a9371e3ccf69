// SPDX-License-Identifier: Apache-2.0
// The lexical pieces the formats of symbol contents share: keys matched
// without regard to case, MECARD's backslash-escaped KEY:value fields, URI
// percent-escapes and queries, phone numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qr2d::engine {

bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
std::string UpperAscii(std::string_view s);
std::string_view TrimSpace(std::string_view s);  // ASCII white space at either end
bool IsUtf8(std::string_view s);
int HexDigitValue(char c);  // 0..15, or -1 for a character that is no hex digit

// The pieces of `s` between separators.
std::vector<std::string_view> Split(std::string_view s, char separator);

// The pieces of `s` between separators that no backslash escapes; the pieces
// keep their escapes.
std::vector<std::string_view> SplitUnescaped(std::string_view s, char separator);

// Backslash escapes taken off: "\;" is ";", "\\" is "\". With `lineBreaks`
// (vCard, iCalendar) "\n" and "\N" are a line break. A lone backslash at the
// end stays.
std::string Unescape(std::string_view s, bool lineBreaks = false);

// The parts that are not empty, with `between` between them.
std::string JoinNonEmpty(const std::vector<std::string>& parts, std::string_view between);

struct KeyedField {
  std::string key;         // upper case
  std::string_view value;  // still escaped
};

// "KEY:value;KEY:value;;" as WIFI, MECARD and MATMSG write them, in order.
// Empty when a field lacks its key.
std::optional<std::vector<KeyedField>> SplitKeyedFields(std::string_view s);

// The value of the first field of `key`, still escaped; empty when there is
// none.
std::string_view FieldValue(const std::vector<KeyedField>& fields, std::string_view key);

// %XX decoded, and with `plusIsSpace` (HTML forms' queries) '+' as a space.
// Empty when an escape is broken or what it gives is not UTF-8.
std::optional<std::string> PercentDecode(std::string_view s, bool plusIsSpace = false);

struct QueryParameter {
  std::string name;        // lower case
  std::string_view value;  // still percent-escaped
};

// "a=1&b=2", the part of a URI after '?'.
std::vector<QueryParameter> SplitQuery(std::string_view query);

// Whether the text holds kana, Han or Hangul: names in these scripts are
// written family name first.
bool HasEastAsianLetters(std::string_view utf8);

// Digits with the signs people write between them: + - . ( ) / * # , and
// spaces; at least one digit.
bool IsPhoneNumber(std::string_view s);

}  // namespace qr2d::engine
