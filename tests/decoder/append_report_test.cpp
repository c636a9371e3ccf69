// SPDX-License-Identifier: Apache-2.0
// The lines a reader shows for structured-append parts and joined messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/append_report.h"

using namespace qr2d::engine;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A part's segment stream: its header, then its characters in one byte segment.
Bytes Part(int position, int total, std::uint8_t parity, const std::string& text) {
  // Position and total share a byte, four bits each, the total stored less one: position 1 of 3
  // gives 0x12, position 15 of 16 gives 0xFF. The segment's length takes two bytes whose high byte
  // is fixed at 0, so text must stay below 256 bytes.
  Bytes s = {3, static_cast<std::uint8_t>(position << 4 | (total - 1)), parity,
             4, 0, static_cast<std::uint8_t>(text.size())};
  s.insert(s.end(), text.begin(), text.end());
  s.push_back(0);
  return s;
}

// XOR over the bytes of the whole message, not of one part; an empty message gives 0.
std::uint8_t Parity(const std::string& message) {
  std::uint8_t p = 0;
  for (const char c : message) p ^= static_cast<std::uint8_t>(c);
  return p;
}

// A stream that does not split fails the test but still yields an empty string, so the empty
// optional is not dereferenced. ASSERT_TRUE would not compile here, since it returns without a
// value.
std::string Line(const Bytes& stream) {
  const auto segments = SplitSegmentStream(stream);
  EXPECT_TRUE(segments.has_value());
  return segments ? SymbolLine(*segments) : std::string();
}

// Positions are stored from 0 and shown from 1. A part without text keeps its prefix, trailing
// blank included.
TEST(SymbolLine, NamesAPartBeforeItsText) {
  EXPECT_EQ(Line({4, 0, 3, 'a', 'b', 'c', 0}), "abc");
  EXPECT_EQ(Line(Part(1, 3, 0x41, "abc")), "part 2 of 3: abc");
  EXPECT_EQ(Line(Part(15, 16, 0, "")), "part 16 of 16: ");
}

TEST(JoinMessage, JoinsOnlyWhatIsWholeAndTrue) {
  // "é" is C3 A9 in UTF-8, cut between the first and the second part.
  const std::string message = "caf\xC3\xA9 au lait";
  const std::uint8_t parity = Parity(message);
  // Neither of the first two parts is valid UTF-8 alone, so the text comes out right only if bytes
  // are joined before they are read as characters.
  const Bytes first = Part(0, 3, parity, "caf\xC3"), second = Part(1, 3, parity, "\xA9 au"),
              third = Part(2, 3, parity, " lait");
  struct Case {
    const char* name;
    std::vector<Bytes> parts;  // added in this order
    std::optional<std::string> text;
    std::string problem;
  };
  // The first case adds one symbol twice, which is no conflict; the fourth adds a different symbol
  // for a position already held, which is. In the last, "abcd" has parity 0x04, not the announced
  // 0x55.
  const Case cases[] = {
      {"all three, in another order", {third, first, second, first}, message, ""},
      {"one missing", {third, first}, std::nullopt, "part 2 of 3 missing"},
      {"two missing", {second}, std::nullopt, "parts 1, 3 of 3 missing"},
      {"two symbols for one part", {first, second, third, Part(2, 3, parity, " noir")}, std::nullopt,
       "two different symbols for one part"},
      {"the parity they announce is not theirs",
       {Part(0, 2, 0x55, "ab"), Part(1, 2, 0x55, "cd")}, std::nullopt,
       "the joined parts do not have the parity they announce"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppendJoiner joiner;
    for (const Bytes& p : c.parts) joiner.Add(p);
    // Even conflicting parts must gather under one message, and front() below needs at least one.
    ASSERT_EQ(joiner.Messages().size(), 1u);
    const JoinedMessage joined = JoinMessage(joiner.Messages().front());
    EXPECT_EQ(joined.text, c.text);
    EXPECT_EQ(joined.problem, c.problem);
  }
}

// One picture after another through one joiner: what each shows.
struct Picture {
  std::vector<Bytes> symbols;
  // Only what this picture newly shows; a part seen before adds no line.
  std::vector<std::string> lines;
  // One entry for each message with parts in hand: what it lacks, or how joining went.
  std::vector<std::string> partStatus;
  // True once a message has all its parts, even with a wrong parity, or a symbol that is no part
  // was read.
  bool finished;
  // One flag for each entry of symbols, in the same order; false for a part already held.
  std::vector<bool> fresh;
};

// With oneMessage a single joiner lives through all pictures, so their order matters; without it
// each picture gets an empty joiner and nothing carries over.
void ReadOutInTurn(const char* name, bool oneMessage, const std::vector<Picture>& pictures) {
  SCOPED_TRACE(name);
  AppendJoiner joiner;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    SCOPED_TRACE("picture " + std::to_string(i + 1));
    const Picture& p = pictures[i];
    std::vector<SymbolToShow> symbols;
    for (const Bytes& s : p.symbols) symbols.push_back({s, Line(s)});
    AppendJoiner fresh;
    const SymbolsReadOut out = ReadOutSymbols(symbols, oneMessage ? joiner : fresh, oneMessage);
    EXPECT_EQ(out.lines, p.lines);
    EXPECT_EQ(out.partStatus, p.partStatus);
    EXPECT_EQ(out.finished, p.finished);
    EXPECT_EQ(out.fresh, p.fresh);
  }
}

TEST(ReadOutSymbols, ACameraJoinsOneMessageAtATime) {
  const Bytes m1 = Part(0, 3, Parity("abcdef"), "ab"), m2 = Part(1, 3, Parity("abcdef"), "cd"),
              m3 = Part(2, 3, Parity("abcdef"), "ef");
  const Bytes n1 = Part(0, 3, Parity("uvwxyz"), "uv"), n2 = Part(1, 3, Parity("uvwxyz"), "wx"),
              n3 = Part(2, 3, Parity("uvwxyz"), "yz");
  const Bytes plain = {4, 0, 5, 'h', 'e', 'l', 'l', 'o', 0};
  // Both messages use the same positions and total, so the parity must tell them apart: 0x07 for
  // "abcdef", 0x0F for "uvwxyz".
  ASSERT_NE(Parity("abcdef"), Parity("uvwxyz"));
  // The third picture brings the last two parts out of order and shows the joined text in place of
  // their own lines.
  ReadOutInTurn("parts as they come", true,
                {
                    {{m1}, {"part 1 of 3: ab"}, {"parts 2, 3 of 3 missing"}, false, {true}},
                    {{m1}, {}, {"parts 2, 3 of 3 missing"}, false, {false}},  // seen before
                    {{m3, m2}, {"abcdef"}, {"all 3 parts joined"}, true, {true, true}},
                    {{m3}, {"part 3 of 3: ef"}, {"parts 1, 2 of 3 missing"}, false, {true}},  // done with
                });
  // Each newcomer drops what was held, so n2 counts as fresh again in the last picture after "zz"
  // displaced it.
  ReadOutInTurn("a part of another message starts afresh", true,
                {
                    {{m1}, {"part 1 of 3: ab"}, {"parts 2, 3 of 3 missing"}, false, {true}},
                    {{n2}, {"part 2 of 3: wx"}, {"parts 1, 3 of 3 missing"}, false, {true}},
                    {{Part(0, 2, 0x11, "zz")}, {"part 1 of 2: zz"}, {"part 2 of 2 missing"}, false, {true}},
                    {{n1, n2, n3}, {"uvwxyz"}, {"all 3 parts joined"}, true, {true, true, true}},
                });
  // Total and parity match the held message here, and only the text at position 0 differs. The
  // held "cd" goes too, so part 2 is missing again.
  ReadOutInTurn("another symbol for a position taken starts afresh", true,
                {
                    {{m1, m2}, {"part 1 of 3: ab", "part 2 of 3: cd"}, {"part 3 of 3 missing"}, false, {true, true}},
                    {{Part(0, 3, Parity("abcdef"), "xy")}, {"part 1 of 3: xy"}, {"parts 2, 3 of 3 missing"}, false,
                     {true}},
                });
  // The plain symbol's line comes first although it was read second.
  ReadOutInTurn("a symbol that is no part ends the reading", true,
                {
                    {{m1, plain}, {"hello", "part 1 of 3: ab"}, {"parts 2, 3 of 3 missing"}, true, {true, true}},
                });
}

TEST(ReadOutSymbols, APictureJoinsWhatItHolds) {
  const Bytes m1 = Part(0, 3, Parity("abcdef"), "ab"), m2 = Part(1, 3, Parity("abcdef"), "cd"),
              m3 = Part(2, 3, Parity("abcdef"), "ef");
  const Bytes n1 = Part(0, 3, Parity("uvwxyz"), "uv");
  const Bytes plain = {4, 0, 5, 'h', 'e', 'l', 'l', 'o', 0};
  // The second picture holds two messages at once, each with its own status. The third holds m1
  // alone, and the parts from the picture before do not complete it.
  ReadOutInTurn("pictures on their own", false,
                {
                    {{m3, plain, m1}, {"hello", "part 3 of 3: ef", "part 1 of 3: ab"}, {"part 2 of 3 missing"}, true,
                     {true, true, true}},
                    {{m2, n1, m1, m3}, {"abcdef", "part 1 of 3: uv"}, {"all 3 parts joined", "parts 2, 3 of 3 missing"},
                     true, {true, true, true, true}},
                    {{m1}, {"part 1 of 3: ab"}, {"parts 2, 3 of 3 missing"}, false, {true}},
                });
  // "abcd" has parity 0x04, so flipping the lowest bit announces 0x05.
  const std::uint8_t wrong = Parity("abcd") ^ 1;
  ReadOutInTurn("parts of a wrong parity stay parts", false,
                {
                    {{Part(0, 2, wrong, "ab"), Part(1, 2, wrong, "cd")},
                     {"part 1 of 2: ab", "part 2 of 2: cd"},
                     {"the joined parts do not have the parity they announce"},
                     true,
                     {true, true}},
                });
}

}  // namespace
