// Tokens: the SeaHash of each run of token characters in a text. Requests
// and filters are indexed by them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessary::filter_engine {

inline constexpr std::size_t kTokenBufferSize = 256;

// A fixed-room buffer of tokens with its count; appending past its room is
// a broken invariant.
class TokenBuffer {
 public:
  void push(std::uint64_t token);
  void clear() { count_ = 0; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::uint64_t operator[](std::size_t i) const { return tokens_[i]; }
  const std::uint64_t* begin() const { return tokens_.data(); }
  const std::uint64_t* end() const { return tokens_.data() + count_; }

 private:
  // Only the first `count_` are set: a buffer made per request is not
  // cleared first.
  std::array<std::uint64_t, kTokenBufferSize> tokens_;
  std::size_t count_ = 0;
};

// Token characters: ASCII letters and digits, "%", and every other
// character that is Unicode Alphabetic or Numeric.
bool is_token_char(char32_t c);

// The tokens at the edges of a text that are left out.
struct TokenEdges {
  bool skip_first = false;  // a token starting at byte 0
  bool skip_last = false;   // a token running to the end
};

// Appends the tokens of `text` to `buffer`: runs of token characters of at
// least two bytes that neither follow nor precede a "*", but for the edge
// tokens `edges` leaves out. Stops once the buffer holds 255 tokens.
void tokenize(std::string_view text, TokenEdges edges, TokenBuffer& buffer);

}  // namespace tessary::filter_engine
