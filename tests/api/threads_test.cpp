// SPDX-License-Identifier: Apache-2.0
// Eight threads, each with its own Decoder, read the same pictures at once
// and agree with one thread reading them alone. Run under ThreadSanitizer by
// `./dev tsan`.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/pictures.h"
#include "qr2d/qr2d.h"

namespace {

TEST(Threads, EightDecodersInEightThreadsAgree) {
  std::vector<apitest::Picture> pictures;
  std::vector<std::string> expected;
  for (int i = 0; i < 6; ++i) {
    const std::string text = "thread picture " + std::to_string(i) + std::string(i * 20, 'x');
    auto m = qr2d::encode(text, {.level = static_cast<qr2d::Level>(i % 4)});
    ASSERT_TRUE(m);
    const auto format = i % 2 == 0 ? qr2d::PixelFormat::Grey8 : qr2d::PixelFormat::RGB24;
    pictures.push_back(apitest::Convert(apitest::DrawSymbol(*m, 2 + i % 2), format, qr2d::RowOrder::TopDown, 0));
    expected.push_back(text);
  }
  constexpr int kThreads = 8;
  constexpr int kRounds = 3;
  // Sized before the first thread starts, so the outer vector never moves. Each thread appends
  // only to its own seen[t], which is why no lock is needed.
  std::vector<std::vector<std::string>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      qr2d::Decoder decoder;
      for (int round = 0; round < kRounds; ++round)
        for (std::size_t i = 0; i < pictures.size(); ++i) {
          // The start is shifted by t, so the threads differ in their order; with six pictures,
          // threads 6 and 7 start where 0 and 1 do.
          const auto& pic = pictures[(i + t) % pictures.size()];
          auto r = decoder.decode(pic.view);
          // A failed or empty read still adds one entry, so positions stay in step with the
          // rounds.
          seen[t].push_back(r && !r->empty() ? r->front().text : std::string("error: ") + r.message());
        }
    });
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), kRounds * pictures.size());
    // Follows the same shift: for thread 2, entry k = 10 is picture (10 % 6 + 2) % 6 = 0.
    for (std::size_t k = 0; k < seen[t].size(); ++k)
      EXPECT_EQ(seen[t][k], expected[(k % pictures.size() + t) % pictures.size()]) << "thread " << t;
  }
}

}  // namespace
