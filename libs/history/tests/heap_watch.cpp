/*
 * Replaces global new and delete with counting versions so tests can read the heap's live and peak
 * bytes and learn whether any freed block held a given text. Each allocation is zeroed over its
 * whole usable size and added to the live count, and the peak is raised to match; each release
 * subtracts the same usable size and, while a watch is armed, scans the block for the text before
 * freeing it. Tests call reset_peak before measuring, and watch_freed_blocks_for before and
 * stop_watching after the code they check.
 */
#include "history/tests/heap_watch.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tessary::testing::heap {
namespace {

std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};
std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_found{0};
// At most 64 bytes are watched; watch_freed_blocks_for aborts on a longer or empty text.
char g_text[64];
std::size_t g_text_size = 0;

void* allocate(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  // The usable size is counted both here and in release, so live bytes return to where they were
  // after each pair.
  const std::size_t size_given = malloc_usable_size(p);
  // Blocks start clean, so that only what was written into a block since it
  // was handed out can be found in it when it is freed.
  std::memset(p, 0, size_given);
  const std::size_t now = g_live.fetch_add(size_given) + size_given;
  std::size_t peak = g_peak.load();
  // compare_exchange_weak reloads peak on failure, so the loop ends once the stored peak is at
  // least now.
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
  return p;
}

void release(void* p) {
  if (p == nullptr) return;
  const std::size_t size = malloc_usable_size(p);
  if (g_watching.load() && memmem(p, size, g_text, g_text_size) != nullptr) ++g_found;
  g_live.fetch_sub(size);
  std::free(p);
}

}  // namespace

std::size_t live_bytes() { return g_live.load(); }
std::size_t peak_bytes() { return g_peak.load(); }
void reset_peak() { g_peak.store(g_live.load()); }

void watch_freed_blocks_for(std::string_view text) {
  if (text.empty() || text.size() > sizeof g_text) std::abort();
  std::memcpy(g_text, text.data(), text.size());
  g_text_size = text.size();
  g_found.store(0);
  g_watching.store(true);
}
void stop_watching() { g_watching.store(false); }
std::size_t freed_blocks_holding_text() { return g_found.load(); }

}  // namespace tessary::testing::heap

using tessary::testing::heap::allocate;
using tessary::testing::heap::release;

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
