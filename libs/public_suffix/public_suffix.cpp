#include "public_suffix/public_suffix.h"

#include "common/ascii.h"
#include "common/dns_name.h"
#include "public_suffix/public_suffix_list.h"
#include "public_suffix/public_suffix_table.h"

namespace tessary {
namespace {

// Where the tails worth looking up begin: the first label start from which
// the tail is at most kLongestDomainName bytes (0 for a name no longer than
// that), or npos when even the last label is longer.
std::size_t first_candidate_tail(std::string_view name) {
  if (name.size() <= kLongestDomainName) return 0;
  const std::size_t dot = name.find('.', name.size() - kLongestDomainName - 1);
  return dot == std::string_view::npos ? std::string_view::npos : dot + 1;
}

// Whether the table answers for `name` as libpsl would: ASCII without NUL.
// libpsl reads a NUL as the end of the name, and converts a name with other
// bytes to its ASCII form first.
bool table_answers_for(std::string_view name) {
  return is_ascii(name) && name.find('\0') == std::string_view::npos;
}

}  // namespace

std::size_t public_suffix_start(std::string_view name) {
  // libpsl would read the tails of a name ending in "." as fully qualified
  // names; the empty last label matches no rule instead.
  if (name.ends_with('.')) return name.size();
  const std::size_t first = first_candidate_tail(name);
  if (first == std::string_view::npos) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? 0 : dot + 1;
  }
  const std::string_view candidates = name.substr(first);
  if (const PublicSuffixTable* table = PublicSuffixTable::system();
      table != nullptr && table_answers_for(candidates))
    return first + table->public_suffix_start(candidates);
  return first + library_public_suffix_start(candidates);
}

std::optional<std::size_t> registrable_domain_start(std::string_view name) {
  return domain_start_before_suffix(name, public_suffix_start(name));
}

}  // namespace tessary
