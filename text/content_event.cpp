// SPDX-License-Identifier: Apache-2.0
// A calendar event: BEGIN:VEVENT ... END:VEVENT, alone or the first one of a
// BEGIN:VCALENDAR. Its dates in iCalendar's form (20240315, 20240315T093000Z)
// are given in ISO 8601's (2024-03-15, 2024-03-15T09:30:00Z).
#include "text/content_formats.h"
#include "text/content_lines.h"
#include "text/content_syntax.h"

namespace qr2d::engine {

namespace {

// Reads a calendar event out of content lines. ParseEvent starts at the first line and
// ParseCalendar after the first BEGIN:VEVENT it finds; both leave the gathering of fields to
// EventOf, which passes dates through IsoDate. Both want their text to begin at a line end, so a
// prefix that runs on into a longer word is refused.
bool AllDigits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Gives back unchanged what is not in one of the two forms, such as 20240315T0930 without seconds.
// In 20240315T093000Z the date is at 0 to 7, the T at 8, the time at 9 to 14 and the zone from 15.
// Only digits are checked, not whether the date exists.
std::string IsoDate(const std::string& value) {
  const std::string_view v = value;
  if (v.size() < 8 || !AllDigits(v.substr(0, 8))) return value;
  std::string iso = std::string(v.substr(0, 4)) + "-" + std::string(v.substr(4, 2)) + "-" + std::string(v.substr(6, 2));
  if (v.size() == 8) return iso;
  // substr throws when it starts beyond the end, and the length is only checked on the next line,
  // hence the cap.
  const std::string_view zone = v.substr(std::min<std::size_t>(15, v.size()));
  if (v.size() < 15 || v[8] != 'T' || !AllDigits(v.substr(9, 6)) || !(zone.empty() || zone == "Z")) return value;
  return iso + "T" + std::string(v.substr(9, 2)) + ":" + std::string(v.substr(11, 2)) + ":" +
         std::string(v.substr(13, 2)) + std::string(zone);
}

// The lines from BEGIN:VEVENT's next one on: the event's until END:VEVENT.
std::optional<SymbolContent> EventOf(const std::vector<ContentLine>& lines, std::size_t first) {
  SymbolContent c;
  c.type = ContentType::kEvent;
  EventContent& e = c.event;
  int nested = 0;  // a VALARM's fields are not the event's
  for (std::size_t i = first; i < lines.size(); ++i) {
    const ContentLine& line = lines[i];
    if (line.name == "BEGIN") ++nested;
    // The count goes down within the test: the END of a VALARM finds 1, leaves 0 and reading goes
    // on, while the event's own END finds 0 and stops it. What the END names is not compared.
    if (line.name == "END" && nested-- == 0) break;
    if (nested > 0 || line.name == "END") continue;
    std::string value = ValueText(line.value);
    std::string* field = line.name == "SUMMARY"       ? &e.summary
                         : line.name == "DTSTART"     ? &e.start
                         : line.name == "DTEND"       ? &e.end
                         : line.name == "LOCATION"    ? &e.location
                         : line.name == "DESCRIPTION" ? &e.description
                                                      : nullptr;
    // The first non-empty value of a field stays; later ones are ignored.
    if (field != nullptr && field->empty()) *field = line.name.starts_with("DT") ? IsoDate(value) : std::move(value);
  }
  // A place, an end or a description alone makes no event.
  if (e.summary.empty() && e.start.empty()) return std::nullopt;
  return c;
}

}  // namespace

std::optional<SymbolContent> ParseEvent(std::string_view text) {
  if (!AtLineEnd(text)) return std::nullopt;
  return EventOf(ReadContentLines(text), 0);
}

std::optional<SymbolContent> ParseCalendar(std::string_view text) {
  if (!AtLineEnd(text)) return std::nullopt;
  const std::vector<ContentLine> lines = ReadContentLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].name == "BEGIN" && EqualsNoCase(TrimSpace(lines[i].value), "VEVENT")) return EventOf(lines, i + 1);
  return std::nullopt;
}

}  // namespace qr2d::engine
