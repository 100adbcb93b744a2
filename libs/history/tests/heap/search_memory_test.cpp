// What a search holds and what it leaves behind, seen through the heap: its
// peak does not grow with the history, and no decrypted text reaches freed
// memory.
#include <gtest/gtest.h>

#include "history/history_store.h"
#include "history/tests/heap_watch.h"
#include "history/tests/store_fixture.h"
#include "history/visit_search.h"

namespace tessary::history {
namespace {

using namespace history::testing;
namespace heap = tessary::testing::heap;

// Titles of 256 KiB make one more decrypted title plainly visible in the heap peak; 160 of them
// make 40 MiB.
constexpr std::size_t kTitleBytes = std::size_t{256} << 10;

struct History {
  storage::Connection db = memory_database();
  vault::UnlockedKeyring keyring = keyring_for("61d3a0f2-4b7e-4c1a-8e25-93f0b7d4c6a8");
};

// Visit i is stamped at time i, so the newest visits have the highest numbers.
void fill(History& h, int visits) {
  ASSERT_TRUE(migrate_history(h.db).ok());
  const std::string title(kTitleBytes, 't');
  for (int i = 0; i < visits; ++i) {
    ASSERT_TRUE(record_visit(h.db, h.keyring, "https://large.example/" + std::to_string(i), title,
                             i, true)
                    .ok());
  }
}

// The most heap bytes the search had alive at once beyond what was alive
// before it.
std::size_t search_peak(History& h, std::string_view query, std::uint64_t limit) {
  // Resetting the peak to the live bytes makes peak minus before exactly what the search added at
  // its height.
  const std::size_t before = heap::live_bytes();
  heap::reset_peak();
  auto found = search_history(h.db, h.keyring, query, limit);
  EXPECT_TRUE(found.ok());
  return heap::peak_bytes() - before;
}

TEST(SearchMemory, ThePeakIsBoundedByTheLimitNotByTheHistory) {
  constexpr int kSmall = 40;
  constexpr int kLarge = 160;  // 40 MiB of titles
  History small;
  History large;
  fill(small, kSmall);
  fill(large, kLarge);
  struct Case {
    const char* name;
    const char* query;
    std::uint64_t limit;
  };
  const Case cases[] = {
      {"a query that finds nothing", "absent", 20},
      {"every visit matches, three answered", "", 3},
      {"a limit of zero", "", 0},
  };
  for (const Case& c : cases) {
    const std::size_t small_peak = search_peak(small, c.query, c.limit);
    const std::size_t large_peak = search_peak(large, c.query, c.limit);
    // The larger history may cost at most two titles more than the smaller one and under half its
    // titles, so the search cannot be holding every decrypted row at once.
    EXPECT_LE(large_peak, small_peak + 2 * kTitleBytes) << c.name;
    EXPECT_LT(large_peak, kLarge * kTitleBytes / 2) << c.name;
  }
}

TEST(SearchMemory, DecryptedTextIsWipedBeforeItsMemoryIsFreed) {
  const std::string marker = "Marker-title-9f2c41d7-seen-only-by-the-search";
  History h;
  ASSERT_TRUE(migrate_history(h.db).ok());
  // Every third title carries the marker, 200 in all, so every case's limit is reached.
  for (int i = 0; i < 600; ++i) {
    const std::string title = i % 3 == 0 ? marker + " " + std::to_string(i) : "Other";
    ASSERT_TRUE(record_visit(h.db, h.keyring, "https://w.example/" + std::to_string(i), title, i,
                             true)
                    .ok());
  }
  struct Case {
    const char* name;
    VisitSearchOptions options;
    std::uint64_t limit;
  };
  const Case cases[] = {
      {"default batches and threads", {}, 50},
      {"small batches on four threads", {7, std::size_t{1} << 20, 4}, 100},
      {"answer smaller than the matches in a batch", {4096, std::size_t{4} << 20, 3}, 2},
  };
  for (const Case& c : cases) {
    // The watch is armed before the statement is prepared, so every block freed by the search, the
    // wipe and the destructors is scanned.
    heap::watch_freed_blocks_for(marker);
    {
      auto select = h.db.prepare(
          "SELECT id, sealed, visited_at, visit_count FROM visits ORDER BY visited_at DESC");
      auto found = run_visit_search(*select, h.keyring, FoldedQuery("marker"), c.limit, c.options);
      ASSERT_TRUE(found.ok());
      ASSERT_EQ(found->size(), c.limit);
      // Wiping the entries before they leave scope at the closing brace is what keeps the marker
      // out of freed blocks.
      wipe_entries(*found);
    }
    heap::stop_watching();
    EXPECT_EQ(heap::freed_blocks_holding_text(), 0U) << c.name;
  }

  // The watch sees an answer dropped without its wipe.
  heap::watch_freed_blocks_for(marker);
  { EXPECT_FALSE(search_history(h.db, h.keyring, "marker", 5)->empty()); }
  heap::stop_watching();
  EXPECT_GT(heap::freed_blocks_holding_text(), 0U);
}

}  // namespace
}  // namespace tessary::history
