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

// Bytes of folded URLs and titles, the most common first. The lead bytes of
// UTF-8 sequences come before them all (a text in another script is half
// lead bytes); any other byte not listed is rarer than every listed one.
// Only speed depends on it: windows are looked for by the needle's rarest
// byte.
constexpr std::string_view kCommonFirst = " etaoinsr/.hlcdpmu-0123456789gf:bwy=&?_vkxjqz";

std::size_t commonness(char byte) {
  if (static_cast<unsigned char>(byte) >= 0xc0) return kCommonFirst.size() + 1;
  const std::size_t rank = kCommonFirst.find(byte);
  return rank == std::string_view::npos ? 0 : kCommonFirst.size() - rank;
}

// The position of the needle's rarest byte, the earliest of equals.
std::size_t rarest_byte(std::string_view needle) {
  std::size_t rarest = 0;
  for (std::size_t i = 1; i < needle.size(); ++i) {
    if (commonness(needle[i]) < commonness(needle[rarest])) rarest = i;
  }
  return rarest;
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
  const std::size_t rarest = rarest_byte(needle_);
  anchor_ = commonness(needle_[rarest]) < commonness(needle_[cut_]) ? rarest : cut_;
}

std::size_t SubstringSearch::next_candidate(std::string_view text, std::size_t at,
                                            std::size_t last) const {
  while (at <= last) {
    const char* const first = text.data() + at + anchor_;
    const void* const found = std::memchr(first, needle_[anchor_], last - at + 1);
    if (found == nullptr) return kNotFound;
    at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) - anchor_;
    if (text[at + cut_] == needle_[cut_]) return at;
    ++at;
  }
  return kNotFound;
}

std::size_t SubstringSearch::find_from(std::string_view text, std::size_t at) const {
  const std::size_t size = needle_.size();
  const std::size_t last = text.size() - size;  // the last window's start
  std::size_t known = 0;  // the needle's first bytes known to match at `at`
  if (text[at + cut_] != needle_[cut_]) {
    at = next_candidate(text, at + 1, last);
    if (at == kNotFound) return kNotFound;
  }
  for (;;) {
    // The window matches at the cut, or the left part is known to match.
    std::size_t i = known > cut_ ? known : cut_ + 1;
    while (i < size && needle_[i] == text[at + i]) ++i;
    if (i < size) {
      at += i - cut_ + 1;
      known = 0;
    } else {
      i = cut_;
      while (i > known && needle_[i - 1] == text[at + i - 1]) --i;
      if (i <= known) return at;
      at += shift_after_right_match_;
      known = known_after_shift_;
    }
    if (at > last) return kNotFound;
    if (known <= cut_) {
      // A window whose byte at the cut differs would move on by one, and
      // one whose anchor byte differs holds no occurrence: such windows are
      // passed at once. The next scan still starts past every byte compared
      // so far, as it would have, so the search stays linear.
      const std::size_t candidate = next_candidate(text, at, last);
      if (candidate == kNotFound) return kNotFound;
      if (candidate != at) known = 0;
      at = candidate;
    }
  }
}

}  // namespace tessary::history
