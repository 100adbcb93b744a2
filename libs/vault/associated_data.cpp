// The associated data bound into every seal: a fixed prefix, then each
// (label, value) pair as two length-prefixed byte strings.
#include <cstring>

#include "vault/internal.h"
#include "vault/sealed_blob.h"

namespace tessary::vault {
namespace {

constexpr std::string_view kPrefix = "qlvault/1";

}  // namespace

Bytes build_associated_data(std::span<const std::pair<std::string_view, std::string_view>> pairs) {
  using internal::kLengthPrefixSize;
  std::size_t size = kPrefix.size();
  for (const auto& [label, value] : pairs)
    size += 2 * kLengthPrefixSize + label.size() + value.size();
  Bytes out(size);
  std::memcpy(out.data(), kPrefix.data(), kPrefix.size());
  std::uint8_t* at = out.data() + kPrefix.size();
  for (const auto& [label, value] : pairs) {
    at = internal::put_length_prefixed(at, label);
    at = internal::put_length_prefixed(at, value);
  }
  return out;
}

Bytes build_associated_data(
    std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
  return build_associated_data(
      std::span<const std::pair<std::string_view, std::string_view>>(pairs.begin(), pairs.size()));
}

}  // namespace tessary::vault
