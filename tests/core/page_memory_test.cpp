/*
 * Tests PageMemory: Map rounds every request up to whole kLargePage units, whether or not large
 * pages are asked for. It returns zeroed, writable memory aligned to 4096 bytes and adds the
 * mapped size to MappedBytes until Unmap takes it away. Requests it cannot serve give nullptr with
 * nothing counted.
 */
#include "core/page_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace mv {
namespace {

TEST(PageMemory, MapsWholeLargePagesOfZerosAndCountsThemUntilGivenBack) {
  // Checks compare against this starting total, so other mappings alive in the process do not
  // disturb them.
  const std::size_t before = PageMemory::MappedBytes();
  // Each case gives the bytes asked for, the page choice and the expected mapped size; for
  // example, kLargePage + 1 bytes need two large pages.
  const struct {
    std::size_t bytes;
    bool largePages;
    std::size_t mapped;
  } kCases[] = {
      {1, false, PageMemory::kLargePage},
      {PageMemory::kLargePage, true, PageMemory::kLargePage},
      {PageMemory::kLargePage + 1, false, 2 * PageMemory::kLargePage},
      {5 * PageMemory::kLargePage - 8, true, 5 * PageMemory::kLargePage},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.bytes);
    std::size_t mapped = 0;
    auto* memory = static_cast<unsigned char*>(PageMemory::Map(c.bytes, c.largePages, mapped));
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(mapped, c.mapped);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % 4096, 0U);
    EXPECT_EQ(PageMemory::MappedBytes(), before + c.mapped);
    EXPECT_EQ(memory[0], 0);
    EXPECT_EQ(memory[c.bytes - 1], 0);
    std::memset(memory, 0x5a, c.bytes);  // writable to the last byte asked for
    PageMemory::Unmap(memory, mapped);
    EXPECT_EQ(PageMemory::MappedBytes(), before);
  }
}

// A mapping the system refuses (or one no size can describe) answers nullptr; nothing throws.
TEST(PageMemory, ARefusedMappingAnswersNothing) {
  const std::size_t before = PageMemory::MappedBytes();
  for (const std::size_t bytes : {std::size_t{0}, std::numeric_limits<std::size_t>::max() / 2,
                                  std::numeric_limits<std::size_t>::max()}) {
    SCOPED_TRACE(bytes);
    // Starting at 7 proves that Map writes 0 into mapped on refusal instead of leaving the old
    // value.
    std::size_t mapped = 7;
    EXPECT_EQ(PageMemory::Map(bytes, false, mapped), nullptr);
    EXPECT_EQ(mapped, 0U);
  }
  EXPECT_EQ(PageMemory::MappedBytes(), before);
}

}  // namespace
}  // namespace mv
