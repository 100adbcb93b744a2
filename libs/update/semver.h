// Semantic versions (Semantic Versioning 2.0.0): parsing and the total order
// used to decide updates.
//
// The order is the standard precedence (major, minor and patch numerically,
// then the pre-release identifiers) followed by the build metadata, which here
// breaks ties between otherwise equal versions, so that two different version
// texts are never equal.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessary::update {

struct SemVer {
  std::uint64_t major_number = 0;
  std::uint64_t minor_number = 0;
  std::uint64_t patch_number = 0;
  // The dot-separated identifiers after "-" and after "+"; empty when absent.
  std::vector<std::string> pre_release;
  std::vector<std::string> build;
};

// Parses "MAJOR.MINOR.PATCH[-PRE][+BUILD]". The three numbers are unsigned
// 64-bit without leading zeros; identifiers are non-empty runs of ASCII
// letters, digits and "-", and digits-only pre-release identifiers have no
// leading zeros. No other character (no "v", no white space) is allowed.
std::optional<SemVer> parse_semver(std::string_view text);

// The order described above.
std::strong_ordering compare_versions(const SemVer& a, const SemVer& b);

}  // namespace tessary::update
