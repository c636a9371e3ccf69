// SPDX-License-Identifier: Apache-2.0
// A Symbol's header fields from symbols another encoder wrote: the ECI in
// force for each segment, the structured-append position, count and parity,
// and the symbology identifier they give; and the content of the payloads
// segno's helpers write.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "qr2d/qr2d.h"

namespace {

// Debian's Python, where python3-segno installs.
constexpr const char* kSegnoPython = "/usr/bin/python3";

// Importing the module in that very interpreter tests both at once: a missing Python and a missing
// segno each give a status other than zero, and the tests are then skipped.
bool HaveSegno() {
  const std::string probe = std::string(kSegnoPython) + " -c 'import segno' >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
}

// The module rows segno prints for a script ending in the symbols `qrs`,
// one blank line between symbols: each symbol as rows of '0' and '1'.
std::vector<std::vector<std::string>> SegnoSymbols(const std::string& script) {
  const std::string program = script +
                              "\nfor q in qrs:\n"
                              "    for row in q.matrix: print(''.join(str(b) for b in row))\n"
                              "    print()\n";
  // The program stands between double quotes in the shell, so a script must hold no double quote,
  // and a dollar sign or backtick would be expanded. The scripts here therefore quote their Python
  // strings with single quotes.
  const std::string command = std::string(kSegnoPython) + " -c \"" + program + "\"";
  std::FILE* p = popen(command.c_str(), "r");
  // The list starts with one empty symbol, so there is a last one for the first row to go to.
  std::vector<std::vector<std::string>> symbols(1);
  if (p == nullptr) return {};
  // The widest symbol has 177 modules, so a row and its line end fit, and each fgets gives one
  // whole row.
  char line[512];
  while (std::fgets(line, sizeof line, p) != nullptr) {
    std::string row(line);
    while (!row.empty() && (row.back() == '\n' || row.back() == '\r')) row.pop_back();
    if (row.empty()) {
      // A blank line ends a symbol. The next is opened only if this one has rows, so several blank
      // lines in a row add nothing.
      if (!symbols.back().empty()) symbols.emplace_back();
    } else {
      symbols.back().push_back(row);
    }
  }
  pclose(p);
  // The blank line after the last symbol has opened one more, which is dropped here. If the script
  // printed nothing, the list ends up empty and the callers' size checks fail.
  if (symbols.back().empty()) symbols.pop_back();
  return symbols;
}

// The rows drawn at 4 pixels a module with a quiet zone of 4, grey, top-down.
std::vector<qr2d::Symbol> Read(const std::vector<std::string>& rows) {
  constexpr int kScale = 4, kQuiet = 4;
  // Both quiet zones count: 21 rows give (21 + 8) x 4 = 116 pixels a side.
  const int n = static_cast<int>(rows.size()), side = (n + 2 * kQuiet) * kScale;
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(side) * side, 255);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int r = y / kScale - kQuiet, c = x / kScale - kQuiet;
      // The bounds must be tested before rows is indexed: for the first 16 pixels of each axis r
      // or c runs from -4 to -1.
      if (r >= 0 && c >= 0 && r < n && c < n && rows[r][c] == '1') grey[static_cast<std::size_t>(y) * side + x] = 0;
    }
  qr2d::Decoder decoder;
  const qr2d::ImageView view(grey.data(), grey.size(), side, side, qr2d::PixelFormat::Grey8);
  auto symbols = decoder.decode(view);
  EXPECT_TRUE(symbols) << symbols.message();
  return symbols ? *symbols : std::vector<qr2d::Symbol>{};
}

TEST(SymbolFields, EciIsInForceForTheSegmentsAfterIt) {
  if (!HaveSegno()) GTEST_SKIP() << "segno is not installed";
  // Without micro=False segno may choose a Micro QR code for data this short.
  const auto symbols =
      SegnoSymbols("import segno\nqrs = [segno.make('Жук', eci=True, encoding='utf-8', micro=False)]");
  ASSERT_EQ(symbols.size(), 1u);
  const auto read = Read(symbols[0]);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].text, "Жук");
  ASSERT_FALSE(read[0].segments.empty());
  for (const qr2d::Segment& s : read[0].segments) EXPECT_EQ(s.eci, 26);  // UTF-8
  // The digit tells whether the ECI protocol is in use: ]Q2 with it, and ]Q1 in the test below
  // without it.
  EXPECT_EQ(read[0].symbologyIdentifier, "]Q2");
  EXPECT_FALSE(read[0].structuredAppend.present());
  EXPECT_EQ(read[0].fnc1, qr2d::Fnc1::None);
}

TEST(SymbolFields, StructuredAppendPartsTellPositionCountAndOneParity) {
  if (!HaveSegno()) GTEST_SKIP() << "segno is not installed";
  const auto symbols = SegnoSymbols(
      "import segno\nqrs = segno.make_sequence('one message over three symbols, as segno splits it', "
      "symbol_count=3)");
  ASSERT_EQ(symbols.size(), 3u);
  // No parity byte is negative, so -1 marks that none has been seen. The first part sets the value
  // and the later ones must repeat it.
  int parity = -1;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto read = Read(symbols[static_cast<std::size_t>(i)]);
    ASSERT_EQ(read.size(), 1u);
    const qr2d::StructuredAppend& part = read[0].structuredAppend;
    EXPECT_TRUE(part.present());
    EXPECT_EQ(part.index, i);
    EXPECT_EQ(part.count, 3);
    if (parity < 0) parity = part.parity;
    EXPECT_EQ(part.parity, parity);
    // Being part of a series leaves the identifier as it is for a single symbol.
    EXPECT_EQ(read[0].symbologyIdentifier, "]Q1");
    for (const qr2d::Segment& s : read[0].segments) EXPECT_EQ(s.eci, qr2d::kNoEci);
  }
}

// segno's helpers write each format's payload from the fields given; the
// content read back is those fields.
TEST(SymbolFields, ContentIsWhatSegnosHelpersWereGiven) {
  if (!HaveSegno()) GTEST_SKIP() << "segno is not installed";
  // The names and passwords hold the separators of their own formats, so each payload can be read
  // only by undoing its escapes. The doubled backslash in the email's body reaches Python as \n
  // and becomes a real line break there.
  const auto symbols = SegnoSymbols(
      "import segno, segno.helpers as h\n"
      "data = [h.make_wifi_data(ssid='Café;Corner', password='p:w;d', security='WPA', hidden=True),\n"
      "  h.make_mecard_data(name='Doe,John', phone=['+1 555 0100', '+1 555 0199'], email='john@example.com',\n"
      "                     url='http://example.com', city='Springfield', country='US'),\n"
      "  h.make_vcard_data('Müller;Jörg', 'Jörg Müller', email=['j@example.de', 'jm@example.de'], phone='+49 30 1',\n"
      "                    org='ACME; Inc', url='https://acme.example', street='Hauptstraße 1', city='Berlin',\n"
      "                    zipcode='10115', country='DE'),\n"
      "  h.make_geo_data(37.786971, -122.399677),\n"
      "  h.make_make_email_data(to=['a@example.org', 'b@example.org'], cc='c@example.org', subject='Hi & bye?',\n"
      "                         body='Zeile 1\\nZeile 2'),\n"
      "  'plain words']\n"
      "qrs = [segno.make(d, encoding='utf-8', micro=False) for d in data]");
  ASSERT_EQ(symbols.size(), 6u);
  std::vector<qr2d::Content> read;
  for (const auto& rows : symbols) {
    const auto got = Read(rows);
    ASSERT_EQ(got.size(), 1u);
    read.push_back(got[0].content);
  }
  using Strings = std::vector<std::string>;
  EXPECT_EQ(read[0].type, qr2d::ContentType::Wifi);
  // In a Wi-Fi payload the semicolon ends a field, so the helper writes it escaped; the field read
  // back has no backslash.
  EXPECT_EQ(read[0].wifi.ssid, "Café;Corner");
  EXPECT_EQ(read[0].wifi.password, "p:w;d");
  EXPECT_EQ(read[0].wifi.security, "WPA");
  EXPECT_TRUE(read[0].wifi.hidden);

  EXPECT_EQ(read[1].type, qr2d::ContentType::Contact);
  // MECARD puts the family name first, before a comma; the content turns "Doe,John" round.
  EXPECT_EQ(read[1].contact.name, "John Doe");
  // The parentheses are needed where a list has two entries: the macro would take the comma inside
  // the braces for the end of its argument.
  EXPECT_EQ(read[1].contact.phones, (Strings{"+1 555 0100", "+1 555 0199"}));
  EXPECT_EQ(read[1].contact.emails, Strings{"john@example.com"});
  // Only the parts that were given are joined, with no empty places for the missing street and
  // postcode.
  EXPECT_EQ(read[1].contact.addresses, Strings{"Springfield, US"});
  EXPECT_EQ(read[1].contact.urls, Strings{"http://example.com"});

  EXPECT_EQ(read[2].type, qr2d::ContentType::Contact);
  // The name comes from the vCard's display name and not from its structured "Müller;Jörg".
  EXPECT_EQ(read[2].contact.name, "Jörg Müller");
  EXPECT_EQ(read[2].contact.phones, Strings{"+49 30 1"});
  EXPECT_EQ(read[2].contact.emails, (Strings{"j@example.de", "jm@example.de"}));
  // With every part given, the order is street, city, postcode, country.
  EXPECT_EQ(read[2].contact.addresses, Strings{"Hauptstraße 1, Berlin, 10115, DE"});
  EXPECT_EQ(read[2].contact.organisation, "ACME; Inc");
  EXPECT_EQ(read[2].contact.urls, Strings{"https://acme.example"});

  EXPECT_EQ(read[3].type, qr2d::ContentType::Geo);
  EXPECT_DOUBLE_EQ(read[3].geo.latitude, 37.786971);
  EXPECT_DOUBLE_EQ(read[3].geo.longitude, -122.399677);
  // The altitude is optional: one that was not given is absent and not zero.
  EXPECT_FALSE(read[3].geo.altitude);

  EXPECT_EQ(read[4].type, qr2d::ContentType::Email);
  EXPECT_EQ(read[4].email.to, (Strings{"a@example.org", "b@example.org"}));
  EXPECT_EQ(read[4].email.cc, Strings{"c@example.org"});
  // The ampersand and the question mark separate fields in a mailto address, so they survive only
  // by being percent-encoded and decoded again.
  EXPECT_EQ(read[4].email.subject, "Hi & bye?");
  EXPECT_EQ(read[4].email.body, "Zeile 1\nZeile 2");

  // Words that follow none of the formats are plain text, not an error.
  EXPECT_EQ(read[5].type, qr2d::ContentType::Text);
  EXPECT_STREQ(qr2d::contentTypeName(read[0].type), "wifi");
  EXPECT_STREQ(qr2d::contentTypeName(read[2].type), "contact");
  EXPECT_STREQ(qr2d::contentTypeName(read[5].type), "text");
}

}  // namespace
