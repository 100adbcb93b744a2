#include "history/substring_search.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

namespace tessary::history {

namespace {

constexpr std::size_t kNotFound = std::string_view::npos;

// The greatest suffix of a needle in one order of bytes, and the period of
// that suffix.
struct GreatestSuffix {
  std::size_t start = 0;
  std::size_t period = 1;
};

// Reads the best suffix so far and a rival suffix side by side from their
// starts. A rival that falls behind is dropped together with the starts it
// read past (none of them can be greater); one that pulls ahead becomes the
// best; while they agree, the best's period is confirmed one byte at a time.
// start + rival + offset grows at every step and stays below twice the
// needle's length, so this is linear in the needle.
template <class Before>
GreatestSuffix greatest_suffix(std::string_view needle, Before before) {
  GreatestSuffix best;
  std::size_t rival = 1;
  std::size_t offset = 0;
  while (rival + offset < needle.size()) {
    const auto ours = static_cast<unsigned char>(needle[best.start + offset]);
    const auto theirs = static_cast<unsigned char>(needle[rival + offset]);
    if (before(theirs, ours)) {
      rival += offset + 1;
      offset = 0;
      best.period = rival - best.start;
    } else if (theirs != ours) {
      best.start = rival;
      best.period = 1;
      rival = best.start + 1;
      offset = 0;
    } else if (offset + 1 == best.period) {
      rival += best.period;
      offset = 0;
    } else {
      ++offset;
    }
  }
  return best;
}

}  // namespace

SubstringSearch::SubstringSearch(std::string needle) : needle_(std::move(needle)) {
  if (needle_.empty()) return;
  // Of the greatest suffixes in the byte order and in its reverse, the one
  // that starts later starts at a critical position.
  const GreatestSuffix in_order = greatest_suffix(needle_, std::less<unsigned char>());
  const GreatestSuffix reversed = greatest_suffix(needle_, std::greater<unsigned char>());
  const GreatestSuffix& later = in_order.start > reversed.start ? in_order : reversed;
  cut_ = later.start;
  const std::size_t size = needle_.size();
  // The right part's period is the whole needle's when the left part repeats
  // at that distance. The cut then lies within the first period, so a left
  // part that fails to match still leaves the last size - period bytes
  // matched, and they are the needle's first ones at the next window.
  if (std::memcmp(needle_.data(), needle_.data() + later.period, cut_) == 0) {
    shift_after_right_match_ = later.period;
    known_after_shift_ = size - later.period;
  } else {
    shift_after_right_match_ = std::max(cut_, size - cut_) + 1;
    known_after_shift_ = 0;
  }
}

std::size_t SubstringSearch::next_candidate(std::string_view text, std::size_t at,
                                            std::size_t last) const {
  const char* const first = text.data() + at + cut_;
  const void* const found = std::memchr(first, needle_[cut_], last - at + 1);
  if (found == nullptr) return kNotFound;
  return static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) - cut_;
}

std::size_t SubstringSearch::find_in(std::string_view text) const {
  const std::size_t size = needle_.size();
  if (size == 0) return 0;
  if (text.size() < size) return kNotFound;
  const std::size_t last = text.size() - size;  // the last window's start
  std::size_t at = 0;
  std::size_t known = 0;  // the needle's first bytes known to match at `at`
  while (at <= last) {
    std::size_t i = known;
    if (known <= cut_) {
      // A window whose byte at the cut differs would move on by one: every
      // such window is passed at once.
      const std::size_t candidate = next_candidate(text, at, last);
      if (candidate == kNotFound) return kNotFound;
      if (candidate != at) known = 0;
      at = candidate;
      i = cut_ + 1;
    }
    while (i < size && needle_[i] == text[at + i]) ++i;
    if (i < size) {
      at += i - cut_ + 1;
      known = 0;
      continue;
    }
    i = cut_;
    while (i > known && needle_[i - 1] == text[at + i - 1]) --i;
    if (i <= known) return at;
    at += shift_after_right_match_;
    known = known_after_shift_;
  }
  return kNotFound;
}

}  // namespace tessary::history
