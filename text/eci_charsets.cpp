// SPDX-License-Identifier: Apache-2.0
#include "text/eci_charsets.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace qr2d::engine {

namespace {

struct EciEntry {
  std::uint32_t eci;
  const char* iconvName;
  const char* name;  // as given on the command line; nullptr: no name of its own
};

// AIM ECI assignments. 0 and 2 are code page 437, 1 and 3 ISO-8859-1 (the
// pairs differ only in the legacy GLI tables). GB18030 is written as 29
// (once "GB 2312"), which readers know; 32, its newer number, is read too. Shift JIS is read as CP932,
// which keeps ASCII as ASCII where glibc's SHIFT_JIS turns 5C into a yen sign.
constexpr std::array<EciEntry, 35> kEcis = {{
    {0, "CP437", nullptr},           {1, "ISO-8859-1", nullptr},     {2, "CP437", "cp437"},
    {3, "ISO-8859-1", "iso-8859-1"}, {4, "ISO-8859-2", "iso-8859-2"}, {5, "ISO-8859-3", "iso-8859-3"},
    {6, "ISO-8859-4", "iso-8859-4"}, {7, "ISO-8859-5", "iso-8859-5"}, {8, "ISO-8859-6", "iso-8859-6"},
    {9, "ISO-8859-7", "iso-8859-7"}, {10, "ISO-8859-8", "iso-8859-8"}, {11, "ISO-8859-9", "iso-8859-9"},
    {12, "ISO-8859-10", "iso-8859-10"}, {13, "ISO-8859-11", "iso-8859-11"}, {15, "ISO-8859-13", "iso-8859-13"},
    {16, "ISO-8859-14", "iso-8859-14"}, {17, "ISO-8859-15", "iso-8859-15"}, {18, "ISO-8859-16", "iso-8859-16"},
    {20, "CP932", "shift_jis"},      {21, "CP1250", "windows-1250"}, {22, "CP1251", "windows-1251"},
    {23, "CP1252", "windows-1252"},  {24, "CP1256", "windows-1256"}, {25, "UTF-16BE", "utf-16be"},
    {26, "UTF-8", "utf-8"},          {27, "ASCII", "us-ascii"},      {28, "BIG5", "big5"},
    {29, "GB18030", "gb18030"},       {30, "EUC-KR", "euc-kr"},       {31, "GBK", "gbk"},
    {32, "GB18030", nullptr},      {33, "UTF-16LE", "utf-16le"},   {34, "UTF-32BE", "utf-32be"},
    {35, "UTF-32LE", "utf-32le"},    {170, "ASCII", nullptr},
}};

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

const char* EciCharset(std::uint32_t eci) {
  for (const EciEntry& e : kEcis)
    if (e.eci == eci) return e.iconvName;
  return nullptr;
}

std::optional<std::uint32_t> EciForName(std::string_view name) {
  const std::string lower = Lower(name);
  for (const EciEntry& e : kEcis)
    if (e.name != nullptr && lower == e.name) return e.eci;
  // A few other spellings people use.
  if (lower == "utf8") return 26;
  if (lower == "sjis" || lower == "shift-jis" || lower == "cp932") return 20;
  if (lower == "latin1" || lower == "latin-1") return 3;
  if (lower == "ascii") return 27;
  if (lower == "gb2312") return 29;
  if (!lower.empty() && lower.size() <= 6 && std::all_of(lower.begin(), lower.end(), ::isdigit))
    return static_cast<std::uint32_t>(std::stoul(lower));
  return std::nullopt;
}

std::string_view EciNameList() {
  return "utf-8|iso-8859-1..16|shift_jis|windows-1250|windows-1251|windows-1252|windows-1256|utf-16be|utf-16le|"
         "us-ascii|big5|gb2312|gb18030|gbk|euc-kr|cp437|NUMBER";
}

}  // namespace qr2d::engine
