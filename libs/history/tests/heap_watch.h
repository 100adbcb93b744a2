// Watches the heap of a test program: the bytes alive and their peak, and
// freed blocks that still held a given text. Link heap_watch.cpp into the
// program (it replaces the global allocation functions); one program, one
// watcher.
#pragma once

#include <cstddef>
#include <string_view>

namespace tessary::testing::heap {

// Bytes allocated through operator new and not yet freed.
std::size_t live_bytes();
// The most bytes alive at once since the last reset_peak().
std::size_t peak_bytes();
void reset_peak();

// From now on, every block freed is searched for `text` (at most 64 bytes)
// before it is freed; stop_watching() ends it. Blocks are handed out filled
// with zeros, so what is found was written while the block was in use.
void watch_freed_blocks_for(std::string_view text);
void stop_watching();
// How many freed blocks held the text since watching began.
std::size_t freed_blocks_holding_text();

}  // namespace tessary::testing::heap
