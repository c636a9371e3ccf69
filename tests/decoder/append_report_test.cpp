// The lines a reader shows for structured-append parts and joined messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/append_report.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A part's segment stream: its header, then its characters in one byte segment.
Bytes Part(int position, int total, std::uint8_t parity, const std::string& text) {
  Bytes s = {3, static_cast<std::uint8_t>(position << 4 | (total - 1)), parity,
             4, 0, static_cast<std::uint8_t>(text.size())};
  s.insert(s.end(), text.begin(), text.end());
  s.push_back(0);
  return s;
}

std::uint8_t Parity(const std::string& message) {
  std::uint8_t p = 0;
  for (const char c : message) p ^= static_cast<std::uint8_t>(c);
  return p;
}

std::string Line(const Bytes& stream) {
  const auto segments = SplitSegmentStream(stream);
  EXPECT_TRUE(segments.has_value());
  return segments ? SymbolLine(*segments) : std::string();
}

TEST(SymbolLine, NamesAPartBeforeItsText) {
  EXPECT_EQ(Line({4, 0, 3, 'a', 'b', 'c', 0}), "abc");
  EXPECT_EQ(Line(Part(1, 3, 0x41, "abc")), "part 2 of 3: abc");
  EXPECT_EQ(Line(Part(15, 16, 0, "")), "part 16 of 16: ");
}

TEST(JoinMessage, JoinsOnlyWhatIsWholeAndTrue) {
  // "é" is C3 A9 in UTF-8, cut between the first and the second part.
  const std::string message = "caf\xC3\xA9 au lait";
  const std::uint8_t parity = Parity(message);
  const Bytes first = Part(0, 3, parity, "caf\xC3"), second = Part(1, 3, parity, "\xA9 au"),
              third = Part(2, 3, parity, " lait");
  struct Case {
    const char* name;
    std::vector<Bytes> parts;  // added in this order
    std::optional<std::string> text;
    std::string problem;
  };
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
    ASSERT_EQ(joiner.Messages().size(), 1u);
    const JoinedMessage joined = JoinMessage(joiner.Messages().front());
    EXPECT_EQ(joined.text, c.text);
    EXPECT_EQ(joined.problem, c.problem);
  }
}

}  // namespace
