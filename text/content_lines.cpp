// SPDX-License-Identifier: Apache-2.0
#include "text/content_lines.h"

#include <algorithm>
#include <optional>

#include "text/charset.h"
#include "text/content_syntax.h"

namespace qr2d::engine {

namespace {

// Reads the NAME;PARAM:value lines that cards and calendars are written in. ReadContentLines cuts
// the text into physical lines, joins continued ones, reads the head before the colon and decodes
// quoted-printable values to UTF-8. The values it returns are still escaped; callers finish them
// with ValueText, or with ValueParts where ';' separates parts. Lines without a colon, without a
// name or with a binary value are dropped.
std::vector<std::string_view> PhysicalLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
    lines.push_back(text.substr(0, end));
    std::size_t next = end;
    if (next < text.size() && text[next] == '\r') ++next;
    // CR LF counts as one line end, and so does either character alone. An empty line in between
    // stays as an empty entry, but a final line end adds none.
    if (next < text.size() && text[next] == '\n') ++next;
    text.remove_prefix(next);
  }
  return lines;
}

// Parameter values may be quoted and hold ':' and ';' (TYPE="work,voice").
std::vector<std::string_view> SplitOutsideQuotes(std::string_view s, char separator) {
  // Gives at least one piece, even for an empty text, which ReadHead relies on when it takes the
  // front one.
  std::vector<std::string_view> pieces;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') quoted = !quoted;
    if (s[i] == separator && !quoted) {
      pieces.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  pieces.push_back(s.substr(start));
  return pieces;
}

// Finds the ':' that ends a line's head, outside quotes, as the line grows:
// each call goes on from where the last one stopped.
class ColonSearch {
 public:
  // Must be given the same line each time, grown only at its end, as the position and the quote
  // state carry over. This keeps a value folded over many lines from being searched from its start
  // at each of them. A colon found is not stepped over, so asking again gives it again.
  std::size_t In(std::string_view line) {
    for (; next_ < line.size(); ++next_) {
      if (line[next_] == '"') quoted_ = !quoted_;
      if (line[next_] == ':' && !quoted_) return next_;
    }
    return std::string_view::npos;
  }

 private:
  std::size_t next_ = 0;
  bool quoted_ = false;
};

std::string_view Unquoted(std::string_view s) {
  s = TrimSpace(s);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

struct Head {
  std::string name;
  bool quotedPrintable = false;
  bool binary = false;
  std::string charset;
};

// NAME;PARAM=value;PARAM: vCard 2.1 also writes bare parameters (TEL;CELL,
// QUOTED-PRINTABLE).
Head ReadHead(std::string_view head) {
  const std::vector<std::string_view> pieces = SplitOutsideQuotes(head, ';');
  Head h;
  std::string_view name = TrimSpace(pieces.front());
  // Drops a group name: "item1.TEL" becomes "TEL".
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
  h.name = UpperAscii(name);
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    const std::size_t equals = pieces[i].find('=');
    const std::string key = UpperAscii(TrimSpace(pieces[i].substr(0, equals)));
    // A bare parameter stands as its own value, so ";QUOTED-PRINTABLE" and
    // ";ENCODING=QUOTED-PRINTABLE" pass the same tests below. The view may point into key, which
    // lives as long as this round of the loop.
    const std::string_view value = equals == std::string_view::npos ? key : Unquoted(pieces[i].substr(equals + 1));
    if (equals != std::string_view::npos && key == "CHARSET") h.charset = value;
    if (equals == std::string_view::npos || key == "ENCODING") {
      if (EqualsNoCase(value, "QUOTED-PRINTABLE")) h.quotedPrintable = true;
      if (EqualsNoCase(value, "B") || EqualsNoCase(value, "BASE64")) h.binary = true;
    }
  }
  return h;
}

// "=XX" a byte; an '=' that starts no such pair stays.
std::string DecodeQuotedPrintable(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '=' && i + 2 < s.size() && HexDigitValue(s[i + 1]) >= 0 && HexDigitValue(s[i + 2]) >= 0) {
      // "=41" gives 4 * 16 + 1 = 65, the letter A.
      out += static_cast<char>(HexDigitValue(s[i + 1]) * 16 + HexDigitValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Decoded bytes in the character set named, else UTF-8, else (as 2.1 cards
// from old phones are) Latin-1.
std::string ToUtf8(const std::string& bytes, const std::string& charset) {
  // A character set that iconv does not know, or that the bytes do not fit, falls through to the
  // guesses below.
  if (!charset.empty() && !EqualsNoCase(charset, "UTF-8"))
    if (std::optional<std::string> converted = ConvertCharset(charset.c_str(), "UTF-8", bytes)) return *converted;
  if (IsUtf8(bytes)) return bytes;
  return ConvertCharset("ISO-8859-1", "UTF-8", bytes).value_or(std::string());
}

}  // namespace

bool AtLineEnd(std::string_view rest) { return rest.empty() || rest.front() == '\r' || rest.front() == '\n'; }

std::vector<ContentLine> ReadContentLines(std::string_view text) {
  const std::vector<std::string_view> lines = PhysicalLines(text);
  std::vector<ContentLine> out;
  for (std::size_t i = 0; i < lines.size();) {
    std::string line(lines[i++]);
    std::optional<Head> head;
    ColonSearch search;
    std::size_t colon = std::string::npos;
    while (i < lines.size()) {
      // The head has to be known as soon as its colon is in, because it decides whether a '=' at
      // the line's end is a soft break or part of the value.
      if (!head && (colon = search.In(line)) != std::string::npos) head = ReadHead(line.substr(0, colon));
      if (head && head->quotedPrintable && line.ends_with('=')) {
        line.pop_back();  // a soft line break: the next line goes on whatever it starts with
        line += lines[i++];
      } else if (lines[i].starts_with(' ') || lines[i].starts_with('\t')) {
        // A folded line: only the one space or tab that marks the fold is removed, further ones
        // belong to the value.
        line += lines[i++].substr(1);
      } else {
        break;
      }
    }
    // The loop ends without searching the piece joined last, or a text's last line, so the colon
    // may still be found here.
    if (!head) colon = search.In(line);
    if (colon == std::string::npos) continue;
    if (!head) head = ReadHead(line.substr(0, colon));
    // Tested only now, so that the continuation lines of a binary value are used up with it and
    // not read as lines of their own.
    if (head->name.empty() || head->binary) continue;
    const std::string value = line.substr(colon + 1);
    out.push_back({head->name, head->quotedPrintable ? ToUtf8(DecodeQuotedPrintable(value), head->charset) : value});
  }
  return out;
}

std::string ValueText(std::string_view value) { return Unescape(TrimSpace(value), true); }

std::vector<std::string> ValueParts(std::string_view value) {
  std::vector<std::string> parts;
  // Split before unescaping: once unescaped, a ';' within a part would look like a separator.
  for (const std::string_view p : SplitUnescaped(value, ';')) parts.push_back(ValueText(p));
  return parts;
}

}  // namespace qr2d::engine
