// SPDX-License-Identifier: Apache-2.0
// What a decoded text holds, from texts as phones, generators and address
// books write them: every format's escapes, folding and encodings, fields in
// any order or missing, names in other scripts; a text that breaks its
// format's rules is plain text, and no text, however cut short, breaks the
// parser.
#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "text/content_fields.h"
#include "text/content_syntax.h"
#include "text/symbol_content.h"

using namespace qr2d::engine;

namespace {

using Strings = std::vector<std::string>;
using Fields = std::vector<std::pair<std::string, ContentValue>>;

// Checks what the content parser makes of a text by comparing two printed lists of fields. A table
// row goes through ExpectCases, which sends its text through ParseSymbolContent and ContentFields
// in FieldsOf, prints the result and the expected fields with Shown, and compares the two strings.
// Field order and value types therefore count as much as the values. The last test leaves the
// tables and feeds in the beginnings of sample texts, asking only that the strings that come out
// are UTF-8.
struct Case {
  const char* name;
  std::string text;
  Fields fields;  // as ContentFields names them, "type" first
};

// Line breaks become \n and \r, so a field stays on one line of the printout, and a quote or
// backslash gets a backslash before it, so two different strings cannot print alike. The text a"b
// prints as "a\"b". Other bytes, UTF-8 among them, pass through unchanged.
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
  }
  return out + "\"";
}

// One line a field, values as JSON writes them: a failure shows the fields
// that differ.
std::string Shown(const Fields& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    out += name + ": ";
    // A variant holds one alternative at a time, so at most one of these four branches prints.
    // Strings are quoted and the other types are not, so a bool true and the string "true" come
    // out differently and a field of the wrong type fails.
    if (const auto* s = std::get_if<std::string>(&value)) out += Quoted(*s);
    if (const auto* b = std::get_if<bool>(&value)) out += *b ? "true" : "false";
    if (const auto* d = std::get_if<double>(&value)) {
      // to_chars writes the shortest digits that read back as the same double, so equal texts mean
      // equal numbers: 183.0 prints as 183, and 48.2010 as 48.201. It adds no terminating zero,
      // hence the append up to the returned end; 32 characters are room enough for a double in
      // this form.
      char digits[32];
      out.append(digits, std::to_chars(digits, digits + sizeof digits, *d).ptr);
    }
    if (const auto* list = std::get_if<Strings>(&value)) {
      out += "[";
      // The separator goes before every item but the first, and an empty list prints as [], which
      // still differs from a field that is missing.
      for (std::size_t i = 0; i < list->size(); ++i) out += (i == 0 ? "" : ", ") + Quoted((*list)[i]);
      out += "]";
    }
    out += "\n";
  }
  return out;
}

// Runs the whole path from text to named fields and keeps the order ContentFields gives them in,
// since the expected lists are written in that order.
Fields FieldsOf(std::string_view text) {
  Fields out;
  for (const ContentField& f : ContentFields(ParseSymbolContent(text))) out.emplace_back(f.name, f.value);
  return out;
}

// EXPECT_EQ lets the loop go on after a failure, so one run reports every failing row of a table;
// the row's name is what tells them apart in the output.
void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(Shown(FieldsOf(c.text)), Shown(c.fields)) << c.name;
}

// What a text that fits no format must give: the type alone. A parser that also reported the
// fields it had read before giving up would fail against this.
const Fields kText = {{"type", std::string("text")}};

TEST(SymbolContent, Links) {
  ExpectCases({
      {"https", "https://example.com/path?q=1&r=2#top", {{"type", std::string("url")}, {"url", std::string("https://example.com/path?q=1&r=2#top")}}},
      {"upper case, as alphanumeric mode holds it", "HTTP://EXAMPLE.COM/ABC", {{"type", std::string("url")}, {"url", std::string("HTTP://EXAMPLE.COM/ABC")}}},
      {"another scheme", "rtsp://camera.local:554/stream", {{"type", std::string("url")}, {"url", std::string("rtsp://camera.local:554/stream")}}},
      {"a bare www host", "www.example.org/page", {{"type", std::string("url")}, {"url", std::string("http://www.example.org/page")}}},
      {"a line break after it", "  https://example.com\r\n", {{"type", std::string("url")}, {"url", std::string("https://example.com")}}},
      {"a host in Japanese", "https://例え.jp/パス", {{"type", std::string("url")}, {"url", std::string("https://例え.jp/パス")}}},
      {"words around a link", "see https://example.com", kText},
      {"a link and words", "https://example.com is ours", kText},
      {"no host", "http://", kText},
      {"no authority", "file:///etc/passwd", kText},
      {"www without a domain", "www.example", kText},
      {"a bare domain", "example.com", kText},
      {"the slashes missing", "http//example.com", kText},
  });
}

TEST(SymbolContent, WifiNetworks) {
  // Builds the expected list in the order ContentFields uses. An empty password or security adds
  // no field, so P: with nothing after it must look the same as no P at all, while hidden is
  // expected even when the text does not mention it.
  auto wifi = [](std::string ssid, std::string password, std::string security, bool hidden) {
    Fields f = {{"type", std::string("wifi")}, {"ssid", ssid}};
    if (!password.empty()) f.emplace_back("password", password);
    if (!security.empty()) f.emplace_back("security", security);
    f.emplace_back("hidden", hidden);
    return f;
  };
  ExpectCases({
      {"the common form", "WIFI:T:WPA;S:mynetwork;P:mypass;;", wifi("mynetwork", "mypass", "WPA", false)},
      {"every escape, one ';' at the end", R"(WIFI:T:WPA;S:My\;Net,\"x\"\:\\;P:p\;a\:ss;H:true;)",
       wifi(R"(My;Net,"x":\)", "p;a:ss", "WPA", true)},
      {"keys in any order and case", "wifi:s:Cafe;t:WEP;p:abc;h:TRUE;;", wifi("Cafe", "abc", "WEP", true)},
      {"an open network", "WIFI:S:open;;", wifi("open", "", "", false)},
      {"nopass, an empty password", "WIFI:T:nopass;S:Guest;P:;H:false;;", wifi("Guest", "", "nopass", false)},
      {"quoted because they read as hex", R"(WIFI:S:"ABCD";T:WPA;P:"1234";;)", wifi("ABCD", "1234", "WPA", false)},
      {"an escaped quote stays", R"(WIFI:S:\"q\";;)", wifi(R"("q")", "", "", false)},
      {"names in other scripts", "WIFI:S:Café 咖啡馆;T:WPA;P:pässwörd;;", wifi("Café 咖啡馆", "pässwörd", "WPA", false)},
      {"no closing semicolons", "WIFI:T:WPA;S:home;P:secret", wifi("home", "secret", "WPA", false)},
      {"the first of a repeated key", "WIFI:S:first;S:second;;", wifi("first", "", "", false)},
      {"no network name", "WIFI:T:WPA;P:secret;;", kText},
      {"a field without a key", "WIFI:S:home;garbage;;", kText},
      {"nothing after the prefix", "WIFI:", kText},
  });
}

// The comma in N splits family and given name, and the order of the result depends on the script:
// Doe,John becomes John Doe, but 山田,太郎 keeps the family name first. An escaped comma or semicolon
// does not split, so O\;Brien\, Pat is a single name. Empty address parts vanish, which turns ,,12
// Main St,Springfield,,12345,US into four parts joined by a comma and a space. SOUND and NOTE have
// no field, so a card with only a note counts as plain text.
TEST(SymbolContent, Mecards) {
  ExpectCases({
      {"every field, repeated phones",
       R"(MECARD:N:Doe,John;TEL:+1 555 0100;TEL:+1 555 0199;EMAIL:john@example.com;)"
       R"(ADR:,,12 Main St,Springfield,,12345,US;ORG:ACME;URL:http\://example.com;NOTE:x;;)",
       {{"type", std::string("contact")},
        {"name", std::string("John Doe")},
        {"phones", Strings{"+1 555 0100", "+1 555 0199"}},
        {"emails", Strings{"john@example.com"}},
        {"addresses", Strings{"12 Main St, Springfield, 12345, US"}},
        {"organisation", std::string("ACME")},
        {"urls", Strings{"http://example.com"}}}},
      {"a Japanese name", "MECARD:N:山田,太郎;SOUND:ﾔﾏﾀﾞ,ﾀﾛｳ;TEL:03-1234-5678;EMAIL:taro@example.jp;;",
       {{"type", std::string("contact")},
        {"name", std::string("山田 太郎")},
        {"phones", Strings{"03-1234-5678"}},
        {"emails", Strings{"taro@example.jp"}}}},
      {"escaped separators in a name", R"(mecard:n:O\;Brien\, Pat;;)",
       {{"type", std::string("contact")}, {"name", std::string("O;Brien, Pat")}}},
      {"a phone alone, no closing semicolons", "MECARD:TEL:0123456",
       {{"type", std::string("contact")}, {"phones", Strings{"0123456"}}}},
      {"nothing a contact shows", "MECARD:NOTE:only a note;;", kText},
      {"empty", "MECARD:;;", kText},
  });
}

// Several steps must happen in the right order before a value is split. A fold loses its line
// break and one space, so Love, break, space, lace reads Lovelace, and a quoted-printable line
// ending in = continues on the next. Decoded bytes that are not UTF-8 are expected as Latin-1 even
// when no charset is named, so =E7 gives ç. Without FN the name is put together from N:
// Lovelace;Ada;King;Lady; reads Lady Ada King Lovelace, but a Korean name keeps its family name
// first. Group prefixes such as item1. and a tel: in front of a number are dropped. A missing END
// is tolerated, yet lines after END are ignored.
TEST(SymbolContent, Vcards) {
  ExpectCases({
      {"3.0 as segno writes it, several phones",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;John\r\nFN:John Doe\r\nORG:ACME\\; Inc\r\nEMAIL:a@b.c\r\nEMAIL:x@y.z\r\n"
       "TEL:+1\r\nTEL:+2\r\nTEL;TYPE=FAX:3\r\nURL:http://x\r\nURL:https://y\r\nTITLE:Boss\r\n"
       "ADR:;;Main St 1;Berlin;;101;DE\r\nGEO:1.5;2.5\r\nNOTE:hi\\,\nthere\r\nEND:VCARD\r\n",
       {{"type", std::string("contact")},
        {"name", std::string("John Doe")},
        {"phones", Strings{"+1", "+2", "3"}},
        {"emails", Strings{"a@b.c", "x@y.z"}},
        {"addresses", Strings{"Main St 1, Berlin, 101, DE"}},
        {"organisation", std::string("ACME; Inc")},
        {"urls", Strings{"http://x", "https://y"}}}},
      {"2.1: quoted-printable, a soft line break, bare parameters",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=B6rg\r\n"
       "TEL;CELL:+49 170 1234567\r\nTEL;WORK;VOICE:+49 30 123456\r\n"
       "ADR;HOME;ENCODING=QUOTED-PRINTABLE:;;Hauptstra=C3=9Fe =\r\n1;Berlin;;10115;Germany\r\nEND:VCARD",
       {{"type", std::string("contact")},
        {"name", std::string("Jörg Müller")},
        {"phones", Strings{"+49 170 1234567", "+49 30 123456"}},
        {"addresses", Strings{"Hauptstraße 1, Berlin, 10115, Germany"}}}},
      {"2.1: Latin-1 named, and unnamed",
       "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Ren=E9 Dupont\n"
       "ORG;QUOTED-PRINTABLE:Fran=E7ois & Fils\nEND:VCARD",
       {{"type", std::string("contact")},
        {"name", std::string("René Dupont")},
        {"organisation", std::string("François & Fils")}}},
      {"4.0: folded lines, groups, quoted parameters, a tel: URI, a photo",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ada Love\r\n lace\r\nitem1.EMAIL;TYPE=INTERNET:ada@example.org\r\n"
       "item1.X-ABLabel:work\r\nTEL;VALUE=uri;TYPE=\"voice,cell\":tel:+44-20-7946-0000\r\n"
       "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQ\r\n AAAQABAAD\r\n"
       "ORG:Analytical Engines Ltd.;Research\r\nURL:https://ada.example\r\nEND:VCARD\r\n",
       {{"type", std::string("contact")},
        {"name", std::string("Ada Lovelace")},
        {"phones", Strings{"+44-20-7946-0000"}},
        {"emails", Strings{"ada@example.org"}},
        {"organisation", std::string("Analytical Engines Ltd., Research")},
        {"urls", Strings{"https://ada.example"}}}},
      {"N without FN, in reading order", "BEGIN:VCARD\nVERSION:3.0\nN:Lovelace;Ada;King;Lady;\nEND:VCARD",
       {{"type", std::string("contact")}, {"name", std::string("Lady Ada King Lovelace")}}},
      {"N without FN, family name first in Korean", "BEGIN:VCARD\nVERSION:3.0\nN:김;민준;;;\nEND:VCARD",
       {{"type", std::string("contact")}, {"name", std::string("김 민준")}}},
      {"an escaped comma in an address", "begin:vcard\nadr:;;1 Rue de la Paix\\, Bât. A;Paris;;75002;France\nend:vcard",
       {{"type", std::string("contact")}, {"addresses", Strings{"1 Rue de la Paix, Bât. A, Paris, 75002, France"}}}},
      {"cut short before END", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Grace Hopper\r\nTEL:+1 555",
       {{"type", std::string("contact")}, {"name", std::string("Grace Hopper")}, {"phones", Strings{"+1 555"}}}},
      {"nothing after END counts", "BEGIN:VCARD\nFN:A\nEND:VCARD\nTEL:123",
       {{"type", std::string("contact")}, {"name", std::string("A")}}},
      {"no fields", "BEGIN:VCARD\r\nVERSION:3.0\r\nEND:VCARD", kText},
      {"another word", "BEGIN:VCARDS\nFN:A\nEND:VCARDS", kText},
  });
}

// Coordinates are compared as doubles, and altitude appears only when a third number is given.
// Parameters after the semicolon leave no field, while q is decoded as a form value: + becomes a
// space and %2C a comma, unlike in the mailto cases. One bad part spoils the whole text, whether
// it is a latitude over 90, an exponent, a fourth number or the broken escape %ZZ, so no row
// expects a place with its query left out.
TEST(SymbolContent, Places) {
  ExpectCases({
      {"latitude and longitude", "geo:37.786971,-122.399677",
       {{"type", std::string("geo")}, {"latitude", 37.786971}, {"longitude", -122.399677}}},
      {"an altitude, upper case", "GEO:48.2010,16.3695,183",
       {{"type", std::string("geo")}, {"latitude", 48.201}, {"longitude", 16.3695}, {"altitude", 183.0}}},
      {"parameters", "geo:48.198634,16.371648;crs=wgs84;u=40",
       {{"type", std::string("geo")}, {"latitude", 48.198634}, {"longitude", 16.371648}}},
      {"a place to search for", "geo:0,0?q=1600+Amphitheatre+Parkway%2C+Mountain+View",
       {{"type", std::string("geo")},
        {"latitude", 0.0},
        {"longitude", 0.0},
        {"query", std::string("1600 Amphitheatre Parkway, Mountain View")}}},
      {"a latitude beyond the pole", "geo:91,0", kText},
      {"words for numbers", "geo:north,east", kText},
      {"an exponent", "geo:1e3,2", kText},
      {"four numbers", "geo:1,2,3,4", kText},
      {"a broken escape in the query", "geo:0,0?q=%ZZ", kText},
  });
}

// The number keeps its hyphens and its ;ext=42 as written, but percent escapes are decoded first,
// so %2B4930123 becomes +4930123. Letters where digits belong, or nothing after the colon, give
// plain text.
TEST(SymbolContent, PhoneNumbers) {
  ExpectCases({
      {"international", "tel:+1-201-555-0123", {{"type", std::string("tel")}, {"number", std::string("+1-201-555-0123")}}},
      {"an extension stays", "TEL:+1-201-555-0123;ext=42",
       {{"type", std::string("tel")}, {"number", std::string("+1-201-555-0123;ext=42")}}},
      {"percent-escaped", "tel:%2B4930123", {{"type", std::string("tel")}, {"number", std::string("+4930123")}}},
      {"words", "tel:call me", kText},
      {"nothing", "tel:", kText},
  });
}

// Two formats lead to the same fields. In mailto, commas separate the recipients, an address may
// come from the query's to instead of the path, and %0A in the body becomes a line break. A + is
// not a space here: 1+1 stays 1+1. The escape %E9 alone is not UTF-8, and it makes the entire text
// plain rather than just losing the subject. MATMSG undoes its backslashes after splitting, so
// Order\; urgent is one subject. Both need an address, and nobody, having no @, is not one.
TEST(SymbolContent, EmailMessages) {
  ExpectCases({
      {"mailto as segno writes it",
       "mailto:a@b.c,d@e.f?cc=c@c.c&bcc=b@b.b&subject=Hi%20there%20%26%20you%3F&body=Line1%0ALine2%20%C3%BC",
       {{"type", std::string("email")},
        {"to", Strings{"a@b.c", "d@e.f"}},
        {"cc", Strings{"c@c.c"}},
        {"bcc", Strings{"b@b.b"}},
        {"subject", std::string("Hi there & you?")},
        {"body", std::string("Line1\nLine2 ü")}}},
      {"'+' is itself, the scheme in upper case", "MAILTO:info@example.com?SUBJECT=1+1",
       {{"type", std::string("email")}, {"to", Strings{"info@example.com"}}, {"subject", std::string("1+1")}}},
      {"the address in the query", "mailto:?to=x@y.z&subject=hi",
       {{"type", std::string("email")}, {"to", Strings{"x@y.z"}}, {"subject", std::string("hi")}}},
      {"MATMSG with escapes", R"(MATMSG:TO:info@example.com;SUB:Order\; urgent;BODY:Please call\: 555;;)",
       {{"type", std::string("email")},
        {"to", Strings{"info@example.com"}},
        {"subject", std::string("Order; urgent")},
        {"body", std::string("Please call: 555")}}},
      {"no address", "mailto:", kText},
      {"not an address", "mailto:nobody", kText},
      {"a subject that is not UTF-8", "mailto:a@b.c?subject=%E9", kText},
      {"MATMSG without TO", "MATMSG:SUB:x;BODY:y;;", kText},
  });
}

// SMSTO splits at the first colon after the number only, so the body Hello: are you there? keeps
// its own colon. The sms form takes its body from the query and decodes %20. Two numbers stay
// together in one string, commas included, where the e-mail cases expect a list. No body means no
// body field rather than an empty one, and a word such as mum in the number's place gives plain
// text.
TEST(SymbolContent, TextMessages) {
  ExpectCases({
      {"SMSTO, a ':' in the body", "SMSTO:+15551234567:Hello: are you there?",
       {{"type", std::string("sms")},
        {"number", std::string("+15551234567")},
        {"body", std::string("Hello: are you there?")}}},
      {"SMSTO without a body", "smsto:12345", {{"type", std::string("sms")}, {"number", std::string("12345")}}},
      {"sms: with a body", "sms:+15105550101?body=hello%20there",
       {{"type", std::string("sms")}, {"number", std::string("+15105550101")}, {"body", std::string("hello there")}}},
      {"sms: to two numbers", "sms:+15105550101,+15105550102",
       {{"type", std::string("sms")}, {"number", std::string("+15105550101,+15105550102")}}},
      {"a name for a number", "SMSTO:mum:hi", kText},
      {"nothing", "sms:", kText},
  });
}

// Basic dates and times are rewritten with separators: 20240315T093000Z becomes
// 2024-03-15T09:30:00Z, and 20241224 becomes 2024-12-24 with no time added. A time with a TZID
// comes out without zone or offset, and a date in another form passes through unchanged. Nesting
// matters in the calendar row: DESCRIPTION inside VALARM must not become the event's, yet the
// SUMMARY after END:VALARM still belongs to the event. An event with no fields is plain text, as
// is a calendar that holds no event.
TEST(SymbolContent, CalendarEvents) {
  ExpectCases({
      {"an event alone, escapes",
       "BEGIN:VEVENT\r\nSUMMARY:Team meeting\r\nDTSTART:20240315T093000Z\r\nDTEND:20240315T103000Z\r\n"
       "LOCATION:Room 4\\, Building B\r\nDESCRIPTION:Agenda:\\nBudget\r\nEND:VEVENT",
       {{"type", std::string("event")},
        {"summary", std::string("Team meeting")},
        {"start", std::string("2024-03-15T09:30:00Z")},
        {"end", std::string("2024-03-15T10:30:00Z")},
        {"location", std::string("Room 4, Building B")},
        {"description", std::string("Agenda:\nBudget")}}},
      {"in a calendar, a date, an alarm's fields left out",
       "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//x//y\nBEGIN:VEVENT\nDTSTART;VALUE=DATE:20241224\nBEGIN:VALARM\n"
       "DESCRIPTION:Reminder\nEND:VALARM\nSUMMARY:Heiligabend 🎄\nEND:VEVENT\nEND:VCALENDAR",
       {{"type", std::string("event")}, {"summary", std::string("Heiligabend 🎄")}, {"start", std::string("2024-12-24")}}},
      {"a local time in a zone; a folded summary",
       "BEGIN:VEVENT\nSUMMARY:Sommer\n fest\nDTSTART;TZID=Europe/Berlin:20240601T180000\nEND:VEVENT",
       {{"type", std::string("event")}, {"summary", std::string("Sommerfest")}, {"start", std::string("2024-06-01T18:00:00")}}},
      {"a date in another form stays", "BEGIN:VEVENT\nDTSTART:2024-06-01\nEND:VEVENT",
       {{"type", std::string("event")}, {"start", std::string("2024-06-01")}}},
      {"a calendar without an event", "BEGIN:VCALENDAR\nVERSION:2.0\nEND:VCALENDAR", kText},
      {"an empty event", "BEGIN:VEVENT\nEND:VEVENT", kText},
  });
}

// Near misses and ordinary texts, where guessing a format would be wrong. In the last row W is not
// a hex digit, so the escape \xFE ends before it; the two stray bytes in front of an otherwise
// valid network make the text plain.
TEST(SymbolContent, PlainText) {
  ExpectCases({
      {"words", "Hello, world", kText},
      {"nothing", "", kText},
      {"digits", "4901234567894", kText},
      {"a prefix without its colon", "WIFI", kText},
      {"not UTF-8", "\xFF\xFEWIFI:S:x;;", kText},
  });
}

// Every sample above cut short, as a damaged or overfull symbol leaves it:
// no crash, no read past the end, every field still UTF-8.
TEST(SymbolContent, EveryTruncationParses) {
  // Chosen so that cuts fall inside the delicate spots: after a backslash, within a percent or =C3
  // escape, between the two halves of a soft line break, inside a quoted parameter, in a nested
  // block and in the middle of a multi-byte character.
  const char* const samples[] = {
      R"(WIFI:T:WPA;S:My\;Net,\"x\"\:\\;P:p\;a\:ss;H:true;)",
      R"(MECARD:N:Doe,John;TEL:+1 555 0100;ADR:,,12 Main St,Springfield;URL:http\://example.com;;)",
      "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=B6rg\r\n"
      "ADR;ENCODING=QUOTED-PRINTABLE:;;Hauptstra=C3=9Fe =\r\n1;Berlin\r\nTEL;TYPE=\"a:b\":1\r\nEND:VCARD",
      "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:20240315T093000Z\nSUMMARY:x\\n\n y\nEND:VEVENT\nEND:VCALENDAR",
      "geo:0,0?q=1600+Amphitheatre%2C",
      "mailto:a@b.c,d@e.f?cc=c@c.c&subject=Hi%20there%C3%BC&body=x",
      "MATMSG:TO:a@b.c;SUB:x\\;y;BODY:z;;",
      "sms:+15105550101?body=hello%20there",
      "SMSTO:+1555:body",
      "tel:%2B4930123;ext=1",
      "https://例え.jp/パス",
  };
  for (const std::string sample : samples) {
    for (std::size_t n = 0; n <= sample.size(); ++n) {
      // Copying n bytes, instead of viewing them inside sample, keeps the rest of the sample out
      // of reach: a parser running past the end would not find the matching characters there and
      // appear to work.
      const std::string cut = sample.substr(0, n);
      // No type or value is expected here, since a cut may leave a shorter valid text or plain
      // text. Strings and the items of lists are checked; bools and numbers have no encoding that
      // could break.
      for (const ContentField& f : ContentFields(ParseSymbolContent(cut))) {
        if (const auto* s = std::get_if<std::string>(&f.value)) {
          EXPECT_TRUE(IsUtf8(*s)) << cut;
        } else if (const auto* list = std::get_if<Strings>(&f.value)) {
          for (const std::string& s : *list) EXPECT_TRUE(IsUtf8(s)) << cut;
        }
      }
    }
  }
}

}  // namespace
