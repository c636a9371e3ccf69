// Once the workspace has grown to a picture, locating a symbol in further
// pictures of that size allocates nothing. Counted by replacing the global
// operator new in this test program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/encoder.h"
#include "engine/locator/locate_symbol.h"
#include "tests/locator/support/render.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

render::Picture Frame(int version) {
  std::vector<std::uint8_t> data(static_cast<std::size_t>(QrDataCodewords(version, 1) - 4), 0x5a);
  std::vector<std::uint8_t> matrix(kQrMaxModules);
  QrSymbolInfo info{};
  info.ecLevel = 1;
  info.mask = kQrMaskAuto;
  info.codingType = kQrModeByte;
  int size = 0;
  if (QrEncoding(info, data, matrix, size) != QR_OK) return {};
  render::Options o;
  o.width = 320, o.height = 240;
  o.moduleSize = 180.0 / (size + 8);
  o.rotation = 6;
  return render::RenderSymbol(matrix, size, o);
}

}  // namespace

TEST(Allocation, NoneWhenLocatingOnceTheWorkspaceHasGrown) {
  std::vector<render::Picture> frames = {Frame(1), Frame(3), Frame(7), render::Uniform(320, 240, 255, 255, 255)};
  QrLocatorWorkspace ws;
  std::vector<std::uint8_t> matrix;
  for (const auto& f : frames) QrLocateSymbol(ws, f.pixels.data(), f.width, f.height, matrix);  // growth
  ASSERT_GT(QrLocateSymbol(ws, frames[2].pixels.data(), 320, 240, matrix), 0);
  for (const auto& f : frames) {
    const long before = allocations.load();
    QrLocateSymbol(ws, f.pixels.data(), f.width, f.height, matrix);
    EXPECT_EQ(allocations.load() - before, 0);
  }
}
