#include "core/fill_ahead.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <new>
#include <optional>
#include <thread>
#include <vector>

namespace mv {
namespace {

// Five pieces through three buffers, on a second thread and in the caller's: the caller sees the
// pieces in order, the last one included, and a buffer it holds is not filled again meanwhile.
TEST(FillAhead, HandsEveryPieceOverInOrderWithOrWithoutAThread) {
  for (const bool threaded : {false, true}) {
    SCOPED_TRACE(threaded);
    std::array<int, 3> buffers{};
    int made = 0;
    FillAhead ahead(buffers.size(), [&](std::size_t i) {
      buffers[i] = ++made;
      return made < 5;
    }, threaded);
    EXPECT_EQ(ahead.Threaded(), threaded);
    std::vector<int> seen;
    while (const std::optional<std::size_t> i = ahead.Next()) {
      ASSERT_LT(*i, buffers.size());
      const int piece = buffers[*i];
      std::this_thread::sleep_for(std::chrono::milliseconds(2));  // room for the filler to overrun
      EXPECT_EQ(buffers[*i], piece);
      seen.push_back(piece);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(ahead.Next());
  }
}

// The caller stops early: the filler, which would go on for ever, stops with it.
TEST(FillAhead, DestroyingItStopsTheFiller) {
  std::array<int, 2> buffers{};
  {
    FillAhead ahead(buffers.size(), [&](std::size_t i) {
      ++buffers[i];
      return true;
    }, true);
    ASSERT_TRUE(ahead.Next());
    ASSERT_TRUE(ahead.Next());
  }
  SUCCEED();
}

// A failed allocation on the filling thread comes out of the caller's Next after the pieces
// filled before it, as it would have in the caller's own thread.
TEST(FillAhead, AFailedAllocationWhileFillingReachesTheCaller) {
  std::array<int, 2> buffers{};
  int made = 0;
  FillAhead ahead(buffers.size(), [&](std::size_t i) -> bool {
    if (made == 2) throw std::bad_alloc();
    buffers[i] = ++made;
    return true;
  }, true);
  ASSERT_TRUE(ahead.Threaded());
  EXPECT_EQ(buffers[*ahead.Next()], 1);
  EXPECT_EQ(buffers[*ahead.Next()], 2);
  EXPECT_THROW(ahead.Next(), std::bad_alloc);
}

}  // namespace
}  // namespace mv
