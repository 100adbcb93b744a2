#include "filter_engine/serialized_tail_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "url/url.h"

namespace tessary::filter_engine {
namespace {

// Whether the URL parser writes the tail of an address of its host
// unchanged.
bool url_parser_keeps(std::string_view tail) {
  const std::string input = "https://h.example" + std::string(tail);
  auto written = url::Url::parse(input);
  return written.ok() && written->href() == input;
}

// Both scans answer as the URL parser writes the tail cut to each length
// from `shortest` on (the cut copies are exactly their size, so that
// reading past them is caught by the sanitizers).
void expect_scans(std::string_view tail, std::size_t shortest = 0) {
  SCOPED_TRACE(testing::Message() << '"' << tail << '"');
  for (std::size_t size = shortest; size <= tail.size(); ++size) {
    const std::string cut(tail.substr(0, size));
    const bool expected = url_parser_keeps(cut);
    ASSERT_EQ(is_serialized_tail_scalar(cut.data(), cut.size()), expected) << "cut to " << size;
    ASSERT_EQ(is_serialized_tail(cut.data(), cut.size()), expected) << "cut to " << size;
    // Behind a host, as the request parser looks at it.
    const std::string address = "https://h.example" + cut;
    ASSERT_EQ(is_serialized_tail(address.data(), address.size() - cut.size(), address.size()), expected)
        << "behind a host, cut to " << size;
  }
}

// Every byte value at every place of tails shorter and longer than a
// sixteen-byte block, in the path, the query and the fragment: the block
// scan's whole blocks, its last block read from the end and its copied
// short texts decide as the plain loop does, and both as the URL parser
// writes the tail.
TEST(SerializedTailScan, EveryByteAtEveryPlaceAsTheUrlParserWritesIt) {
  const std::string_view bases[] = {
      "/static/js/main.c53ebc90.js?page=21&limit=20#top",
      "/a/b?q#f",
      "/p",
  };
  for (std::string_view base : bases) {
    for (int value = 0; value < 256; ++value) {
      for (std::size_t at = 1; at < base.size(); ++at) {
        std::string tail(base);
        tail[at] = static_cast<char>(value);
        expect_scans(tail, at + 1);
      }
    }
  }
}

// Every path of up to five bytes from the pieces of dot segments, slashes
// and the ends of a path: "." and ".." segments in every spelling are
// found, and nothing that only looks like one.
TEST(SerializedTailScan, DotSegmentsInEverySpellingAsTheUrlParserWritesThem) {
  const std::string_view alphabet = "/.%2eEx?#\\";
  std::string tail = "/";
  // Counts in base alphabet.size() through every text of each length.
  for (std::size_t length = 1; length <= 5; ++length) {
    std::string digits(length, 0);
    while (true) {
      tail.resize(1);
      for (char d : digits) tail.push_back(alphabet[static_cast<unsigned char>(d)]);
      const bool expected = url_parser_keeps(tail);
      ASSERT_EQ(is_serialized_tail_scalar(tail.data(), tail.size()), expected) << tail;
      ASSERT_EQ(is_serialized_tail(tail.data(), tail.size()), expected) << tail;
      std::size_t i = 0;
      while (i < length && ++digits[i] == static_cast<char>(alphabet.size())) digits[i++] = 0;
      if (i == length) break;
    }
  }
}

// Sixteen-byte blocks: a "/" that ends one block and a "." or "%" that
// begins the next still make a dot segment.
TEST(SerializedTailScan, DotSegmentsAcrossBlocks) {
  for (std::size_t slash = 0; slash < 40; ++slash) {
    for (std::string_view segment : {".", "..", "%2e", "%2E.", ".x", "%41"}) {
      std::string tail(slash + 1, 'a');
      tail[0] = '/';
      tail += '/';
      tail += segment;
      tail += "/z?q";
      expect_scans(tail);
    }
  }
}

}  // namespace
}  // namespace tessary::filter_engine
