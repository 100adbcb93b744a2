#include "filter_engine/plain_host_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace tessary::filter_engine {
namespace {

// Every byte value at every place of hosts shorter and longer than a block,
// read from texts cut at every length, so that the block scan's whole
// blocks, its last block read from the end and its copied short texts all
// find the first stop where the plain loop does.
TEST(PlainHostScan, BlockScanAgreesWithThePlainLoop) {
  const std::string base = "static.cdn.example-site.com.au";
  for (int value = 0; value < 256; ++value) {
    for (std::size_t at = 0; at < base.size(); ++at) {
      std::string full = base;
      full[at] = static_cast<char>(value);
      for (std::size_t size = at; size <= full.size(); ++size) {
        // A copy of exactly `size` bytes, so that reading past it is caught
        // by the sanitizers.
        const std::string text = full.substr(0, size);
        SCOPED_TRACE(testing::Message() << "byte " << value << " at " << at << " of " << size);
        const std::size_t expected = at < size && kPlainHostStops[static_cast<unsigned char>(value)] ? at : size;
        ASSERT_EQ(plain_host_length_scalar(text.data(), text.size()), expected);
        ASSERT_EQ(plain_host_length(text.data(), text.size()), expected);
      }
    }
  }
}

}  // namespace
}  // namespace tessary::filter_engine
