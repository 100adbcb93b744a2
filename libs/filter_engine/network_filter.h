// One parsed network rule of a filter list: the URL pattern, the mask of the
// requests it applies to and how the pattern is anchored, the kind flags that
// decide where the engine files it, its domain restrictions and option values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/expected.h"

namespace tessary::filter_engine {

// Bits of `NetworkFilter::mask`.
struct NetworkFilterMask {
  static constexpr std::uint32_t FromImage = 1u << 0;
  static constexpr std::uint32_t FromMedia = 1u << 1;
  static constexpr std::uint32_t FromObject = 1u << 2;
  static constexpr std::uint32_t FromOther = 1u << 3;
  static constexpr std::uint32_t FromPing = 1u << 4;
  static constexpr std::uint32_t FromScript = 1u << 5;
  static constexpr std::uint32_t FromStylesheet = 1u << 6;
  static constexpr std::uint32_t FromSubdocument = 1u << 7;
  static constexpr std::uint32_t FromWebsocket = 1u << 8;
  static constexpr std::uint32_t FromXmlHttpRequest = 1u << 9;
  static constexpr std::uint32_t FromFont = 1u << 10;
  static constexpr std::uint32_t FromHttp = 1u << 11;
  static constexpr std::uint32_t FromHttps = 1u << 12;
  static constexpr std::uint32_t IsImportant = 1u << 13;
  static constexpr std::uint32_t MatchCase = 1u << 14;
  static constexpr std::uint32_t ThirdParty = 1u << 16;
  static constexpr std::uint32_t FirstParty = 1u << 17;
  static constexpr std::uint32_t IsRegex = 1u << 18;
  static constexpr std::uint32_t IsLeftAnchor = 1u << 19;
  static constexpr std::uint32_t IsRightAnchor = 1u << 20;
  static constexpr std::uint32_t IsHostnameAnchor = 1u << 21;
  static constexpr std::uint32_t IsException = 1u << 22;
  static constexpr std::uint32_t IsCompleteRegex = 1u << 24;
  static constexpr std::uint32_t FromCspReport = 1u << 25;
  static constexpr std::uint32_t MethodGet = 1u << 26;
  static constexpr std::uint32_t MethodHead = 1u << 27;
  static constexpr std::uint32_t IsHostnameRegex = 1u << 28;
  static constexpr std::uint32_t FromDocument = 1u << 29;
  static constexpr std::uint32_t MethodPost = 1u << 30;

  // Groups.
  static constexpr std::uint32_t NetworkTypes = 0x7ffu;        // bits 0 to 10
  static constexpr std::uint32_t AllTypes = 0x200007ffu;       // network types and FromDocument
  static constexpr std::uint32_t Methods = 0x4c000000u;        // GET, HEAD, POST
  static constexpr std::uint32_t Defined = 0x7f7f7fffu;        // every bit in use
  // A rule that names nothing: all network types, both schemes, both parties.
  static constexpr std::uint32_t Plain = 0x31fffu;
  // A "||host^" rule (and a hosts-file line): Plain with both anchors and documents.
  static constexpr std::uint32_t HostRule = 0x20331fffu;
};

// Bits of `NetworkFilter::flags`.
struct NetworkFilterFlags {
  static constexpr std::uint8_t BadFilter = 0x01;
  static constexpr std::uint8_t RemoveParam = 0x02;
  static constexpr std::uint8_t GenericHide = 0x04;
  static constexpr std::uint8_t Csp = 0x08;
  static constexpr std::uint8_t Redirect = 0x10;
  static constexpr std::uint8_t RedirectAlsoBlocks = 0x20;
};

// Why a network rule was rejected.
enum class NetworkFilterError : std::uint8_t {
  FilterParse,
  NegatedBadFilter,
  NegatedImportant,
  NegatedMatchCase,
  NegatedRedirect,
  NegatedTag,
  NegatedGenericHide,
  NegatedDocument,
  NegatedAll,
  GenericHideWithoutException,
  GenericHideWithMethod,
  EmptyRedirect,
  EmptyRemoveParam,
  NegatedRemoveParam,
  RemoveParamWithException,
  InvalidRemoveParam,
  MultipleModifiers,
  UnknownOption,
  Punycode,
  CspWithType,
  MatchCaseWithoutRegex,
  NoSupportedDomains,
};

// The kind's name, e.g. "UnknownOption" (for test output and debugging).
std::string_view network_filter_error_name(NetworkFilterError error);

// The text a filter looks for. The parser makes Empty or One; Several comes
// only from fusing filters during the engine build.
struct FilterPattern {
  enum class Kind : std::uint8_t { Empty, One, Several };

  Kind kind = Kind::Empty;
  std::vector<std::string> strings;  // none for Empty, one for One

  static FilterPattern empty() { return {}; }
  static FilterPattern one(std::string text) { return {Kind::One, {std::move(text)}}; }
  static FilterPattern several(std::vector<std::string> texts) {
    return {Kind::Several, std::move(texts)};
  }

  bool is_empty() const { return kind == Kind::Empty; }

  friend bool operator==(const FilterPattern&, const FilterPattern&) = default;
};

struct NetworkFilter {
  FilterPattern pattern;
  // SeaHash of each positive / "~" "domain=" entry, ascending, no repeats;
  // absent when there is none.
  std::optional<std::vector<std::uint64_t>> opt_domains;
  std::optional<std::vector<std::uint64_t>> opt_not_domains;
  // The host of a "||" rule, ASCII form.
  std::optional<std::string> hostname;
  // The whole rule text; kept in debug mode only.
  std::optional<std::string> raw_line;
  // Value of "redirect", "rewrite", "redirect-rule", "csp" or "removeparam".
  std::optional<std::string> modifier_option;
  std::optional<std::string> tag;
  // SeaHash of the whole rule text.
  std::uint64_t id = 0;
  std::uint32_t mask = 0;  // NetworkFilterMask bits
  std::uint8_t flags = 0;  // NetworkFilterFlags bits

  // Parses one trimmed network rule.
  static Expected<NetworkFilter, NetworkFilterError> parse(std::string_view line, bool debug);

  // The identity under which a "badfilter" rule cancels this filter: a hash
  // over mask, flags (BadFilter cleared), modifier option, domain lists
  // (each preceded by its length), pattern and host name. Ignores `tag`,
  // `raw_line` and `id`.
  std::uint64_t identity() const;

  bool has_mask(std::uint32_t bits) const { return (mask & bits) != 0; }
  bool has_flag(std::uint8_t bits) const { return (flags & bits) != 0; }

  friend bool operator==(const NetworkFilter&, const NetworkFilter&) = default;
};

// True when a "removeparam" value is one or more ASCII letters, digits, "_"
// and "-".
bool is_valid_removeparam_value(std::string_view value);

// Method indexes yielded by `parse_method_list`.
enum class FilterMethod : std::uint8_t { Get = 0, Head = 1, Post = 2 };

struct MethodListEntry {
  bool positive = true;
  FilterMethod method = FilterMethod::Get;

  friend bool operator==(const MethodListEntry&, const MethodListEntry&) = default;
};

// The value of a "method=" option: "|"-separated names, "~" negates one;
// "get", "head", "post" in any ASCII case; other names are skipped.
std::vector<MethodListEntry> parse_method_list(std::string_view value);

}  // namespace tessary::filter_engine
