// Registrable domains by the Public Suffix List: the process's table of the
// list, and libpsl over the same list for names the table does not take.

#include "url/public_suffix.h"

#include <libpsl.h>

#include "common/public_suffix_list.h"
#include "common/public_suffix_table.h"
#include "url/ip_address.h"

namespace tessary::url {
namespace {

// Whether `candidate` (a NUL-terminated tail of the looked-up host) is a
// public suffix. libpsl compares labels byte for byte, applies wildcard and
// exception rules, and treats a single unknown label as a suffix.
bool is_public_suffix(const psl_ctx_t* ctx, const char* candidate, std::string_view text) {
  if (text.find('\0') != std::string_view::npos)
    return text.find('.') == std::string_view::npos;  // no rule holds a NUL
  if (ctx == nullptr) return text.find('.') == std::string_view::npos;
  return psl_is_public_suffix2(ctx, candidate, PSL_TYPE_ANY) != 0;
}

// The longest name the DNS can carry, without its final dot. No public
// suffix is longer: the list's rules are names, and a wildcard label is one
// label of such a name.
constexpr std::size_t kLongestName = 253;

// Where the tails worth looking up begin: the first label start from which
// the tail is at most kLongestName bytes. For a name that long or shorter
// that is its start, so such names are looked up exactly as the list says.
// In a longer name (only hostile input has one) a longer tail is never
// taken for a public suffix, even where a wildcard rule would let a huge
// label through; this keeps a lookup to a few hundred bytes however many
// labels the host has, instead of one lookup over the rest of the host per
// label.
std::size_t first_candidate_tail(std::string_view domain) {
  if (domain.size() <= kLongestName) return 0;
  const std::size_t dot = domain.find('.', domain.size() - kLongestName - 1);
  return dot == std::string_view::npos ? std::string_view::npos : dot + 1;
}

// Whether the table answers for `name` as libpsl would: ASCII without NUL.
// libpsl reads a NUL as the end of the name, and converts a name with other
// bytes to its ASCII form first.
bool table_answers_for(std::string_view name) {
  for (char c : name)
    if (c == '\0' || static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The length of the public suffix at the end of `domain`: the longest tail
// made of whole labels that is a public suffix.
std::size_t public_suffix_length(std::string_view domain) {
  // An empty last label matches no rule and stands as an empty suffix;
  // libpsl would read its tails as fully qualified names instead.
  if (domain.ends_with('.')) return 0;
  const std::size_t first = first_candidate_tail(domain);
  // A last label longer than any name stands as the suffix by the implicit
  // rule.
  if (first == std::string_view::npos) {
    const std::size_t dot = domain.rfind('.');
    return dot == std::string_view::npos ? domain.size() : domain.size() - dot - 1;
  }
  const std::string_view candidates = domain.substr(first);
  if (const PublicSuffixTable* table = PublicSuffixTable::system();
      table != nullptr && table_answers_for(candidates)) {
    return candidates.size() - table->public_suffix_start(candidates);
  }
  const std::string copy(candidates);  // terminated for libpsl
  const psl_ctx_t* ctx = public_suffix_list();
  std::size_t start = 0;
  while (true) {
    std::size_t dot = copy.find('.', start);
    if (dot == std::string::npos) {
      // The last label stands as a suffix by the implicit rule (an empty
      // last label gives an empty suffix).
      return copy.size() - start;
    }
    // A tail whose first label is empty matches no rule.
    if (dot != start) {
      std::string_view tail = std::string_view(copy).substr(start);
      if (is_public_suffix(ctx, copy.c_str() + start, tail)) return tail.size();
    }
    start = dot + 1;
  }
}

}  // namespace

std::optional<std::string> registrable_domain(std::string_view host) {
  if (host.starts_with('[')) return std::nullopt;
  if (parse_strict_ipv4(host) || is_strict_ipv6(host)) return std::nullopt;
  std::string_view lookup = host;
  std::size_t suffix_len = 0;
  if (lookup.ends_with('.')) {
    lookup.remove_suffix(1);
    suffix_len = 1;
  }
  suffix_len += public_suffix_length(lookup);
  if (suffix_len == 0 || suffix_len > host.size() || host.size() < suffix_len + 2)
    return std::nullopt;
  // The suffix's own leading dot, then the label in front of it.
  const std::size_t suffix_dot = host.size() - suffix_len - 1;
  const std::size_t label_dot = host.rfind('.', suffix_dot == 0 ? 0 : suffix_dot - 1);
  if (suffix_dot == 0 || label_dot == std::string_view::npos || label_dot >= suffix_dot)
    return std::string(host);
  return std::string(host.substr(label_dot + 1));
}

}  // namespace tessary::url
