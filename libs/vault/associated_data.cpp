// The associated data bound into every seal: a fixed prefix, then each
// (label, value) pair as two length-prefixed byte strings.
#include "vault/sealed_blob.h"

namespace tessary::vault {
namespace {

constexpr std::string_view kPrefix = "qlvault/1";

// Writes `text` at `pos`, preceded by its length when `with_length`.
void put(Bytes& out, std::size_t& pos, std::string_view text, bool with_length) {
  if (with_length) {
    auto n = static_cast<std::uint32_t>(text.size());
    for (int shift = 0; shift < 32; shift += 8) out[pos++] = static_cast<std::uint8_t>(n >> shift);
  }
  for (char c : text) out[pos++] = static_cast<std::uint8_t>(c);
}

}  // namespace

Bytes build_associated_data(std::span<const std::pair<std::string_view, std::string_view>> pairs) {
  std::size_t size = kPrefix.size();
  for (const auto& [label, value] : pairs) size += 8 + label.size() + value.size();
  Bytes out(size);
  std::size_t pos = 0;
  put(out, pos, kPrefix, false);
  for (const auto& [label, value] : pairs) {
    put(out, pos, label, true);
    put(out, pos, value, true);
  }
  return out;
}

Bytes build_associated_data(
    std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
  return build_associated_data(
      std::span<const std::pair<std::string_view, std::string_view>>(pairs.begin(), pairs.size()));
}

}  // namespace tessary::vault
