// Substring search whose cost is linear in the text and the needle whatever
// they hold, so that no query and no stored text can make a search slow: a
// needle of a million "a" and one "b" over two million "a" costs a few
// million steps, not a trillion.
//
// The needle is cut once, when the search is made, at a critical position:
// one where the repetition seen on either side of the cut is as long as the
// needle's own period. Each window of the text is then compared with the
// right part of the needle first, left to right, and with the left part
// second, right to left. A mismatch in the right part moves the window past
// every byte compared; once the right part matched, the window moves by the
// period (a periodic needle, remembering the part known to match) or by more
// than either part (any other needle). No move passes over an occurrence, and
// every byte of the text is compared a bounded number of times. Windows are
// looked for by a byte of the needle that is rare in URLs and titles (with
// memchr), and those whose byte at the cut differs are passed before any
// comparing: both only skip windows that hold no occurrence, and each skip
// starts past every byte compared before it.
//
// Preparing costs time linear in the needle and no memory beyond it; a search
// allocates nothing. A needle searched in many texts is prepared once.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace tessary::history {

class SubstringSearch {
 public:
  explicit SubstringSearch(std::string needle);

  const std::string& needle() const { return needle_; }

  // The position of the first occurrence of the needle in `text`, or
  // std::string_view::npos. The empty needle occurs at 0 in every text.
  std::size_t find_in(std::string_view text) const {
    const std::size_t size = needle_.size();
    if (size == 0) return 0;
    if (text.size() < size) return std::string_view::npos;
    // Most texts of a search lack the anchor byte: one look ends them.
    const void* const anchor =
        std::memchr(text.data() + anchor_, needle_[anchor_], text.size() - size + 1);
    if (anchor == nullptr) return std::string_view::npos;
    const std::size_t at =
        static_cast<std::size_t>(static_cast<const char*>(anchor) - text.data()) - anchor_;
    // Texts that match mostly do so at their first such window; comparing
    // it whole, once per text, costs no more than reading the text.
    if (std::memcmp(text.data() + at, needle_.data(), size) == 0) return at;
    return find_from(text, at);
  }

 private:
  // The first window from `at` to `last` whose bytes at the cut and at the
  // anchor equal the needle's, or npos.
  std::size_t next_candidate(std::string_view text, std::size_t at, std::size_t last) const;
  // The search from the window at `at` on, whose anchor byte matches.
  std::size_t find_from(std::string_view text, std::size_t at) const;

  std::string needle_;
  // The length of the needle's left part; the right part is never empty.
  std::size_t cut_ = 0;
  // The position of a byte of the needle that is rare in URLs and titles
  // (the cut's own byte when none is rarer): windows are looked for by it.
  std::size_t anchor_ = 0;
  // How far the window moves once the right part matched and the left did
  // not, and how many of the needle's first bytes are then known to match
  // (the needle's period and the rest of the needle for a periodic needle;
  // more than either part and none for any other).
  std::size_t shift_after_right_match_ = 1;
  std::size_t known_after_shift_ = 0;
};

}  // namespace tessary::history
