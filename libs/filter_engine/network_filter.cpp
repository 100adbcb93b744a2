// Parsing of one network rule: "@@" exception marker, the "|", "||" and
// final "|" anchors, the host of a "||" rule, and the "$" option list.

#include "filter_engine/network_filter.h"

#include <re2/re2.h>

#include <algorithm>
#include <bit>

#include "filter_engine/idna.h"
#include "filter_engine/seahash.h"

namespace tessary::filter_engine {
namespace {

using M = NetworkFilterMask;
using F = NetworkFilterFlags;

const RE2& removeparam_value_re() {
  static const RE2 re("^[a-zA-Z0-9_\\-]+$");
  return re;
}

bool contains_any(std::string_view text, std::string_view chars) {
  return text.find_first_of(chars) != std::string_view::npos;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (x != b[i]) return false;
  }
  return true;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The position of the ":" before a port at the end of a rule's host (one
// or more digits after a host name or a bracketed address), or npos.
std::size_t port_colon(std::string_view host) {
  const std::size_t colon = host.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == host.size())
    return std::string_view::npos;
  for (char c : host.substr(colon + 1))
    if (c < '0' || c > '9') return std::string_view::npos;
  const std::string_view name = host.substr(0, colon);
  const bool bracketed = name.starts_with('[') && name.ends_with(']');
  if (!bracketed && name.find(':') != std::string_view::npos) return std::string_view::npos;
  return colon;
}

void sort_unique(std::vector<std::uint64_t>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

enum class OptionKind : std::uint8_t {
  Domain,
  ThirdParty,
  FirstParty,
  Important,
  MatchCase,
  BadFilter,
  Tag,
  Redirect,      // "redirect", "rewrite"
  RedirectRule,  // "redirect-rule"
  Csp,
  RemoveParam,
  GenericHide,
  Document,
  All,
  Type,  // one request type; `type_bit` says which
  Method,
};

struct Option {
  OptionKind kind;
  bool negated = false;
  std::string_view value;  // empty when absent
  std::uint32_t type_bit = 0;
  // Domain: the hashed entries; Method: the parsed methods.
  std::vector<std::uint64_t> domains;
  std::vector<std::uint64_t> not_domains;
  std::vector<MethodListEntry> methods;
};

struct NameEntry {
  std::string_view name;
  OptionKind kind;
  std::uint32_t type_bit;
};

constexpr NameEntry kOptionNames[] = {
    {"domain", OptionKind::Domain, 0},
    {"from", OptionKind::Domain, 0},
    {"third-party", OptionKind::ThirdParty, 0},
    {"3p", OptionKind::ThirdParty, 0},
    {"first-party", OptionKind::FirstParty, 0},
    {"1p", OptionKind::FirstParty, 0},
    {"important", OptionKind::Important, 0},
    {"match-case", OptionKind::MatchCase, 0},
    {"badfilter", OptionKind::BadFilter, 0},
    {"tag", OptionKind::Tag, 0},
    {"redirect", OptionKind::Redirect, 0},
    {"rewrite", OptionKind::Redirect, 0},
    {"redirect-rule", OptionKind::RedirectRule, 0},
    {"csp", OptionKind::Csp, 0},
    {"removeparam", OptionKind::RemoveParam, 0},
    {"generichide", OptionKind::GenericHide, 0},
    {"ghide", OptionKind::GenericHide, 0},
    {"document", OptionKind::Document, 0},
    {"doc", OptionKind::Document, 0},
    {"all", OptionKind::All, 0},
    {"image", OptionKind::Type, M::FromImage},
    {"media", OptionKind::Type, M::FromMedia},
    {"object", OptionKind::Type, M::FromObject},
    {"object-subrequest", OptionKind::Type, M::FromObject},
    {"other", OptionKind::Type, M::FromOther},
    {"ping", OptionKind::Type, M::FromPing},
    {"beacon", OptionKind::Type, M::FromPing},
    {"script", OptionKind::Type, M::FromScript},
    {"stylesheet", OptionKind::Type, M::FromStylesheet},
    {"css", OptionKind::Type, M::FromStylesheet},
    {"subdocument", OptionKind::Type, M::FromSubdocument},
    {"frame", OptionKind::Type, M::FromSubdocument},
    {"xmlhttprequest", OptionKind::Type, M::FromXmlHttpRequest},
    {"xhr", OptionKind::Type, M::FromXmlHttpRequest},
    {"websocket", OptionKind::Type, M::FromWebsocket},
    {"font", OptionKind::Type, M::FromFont},
    {"method", OptionKind::Method, 0},
};

// Reads the "domain=" value: "|"-separated entries, "~" for negated ones,
// "/.../" entries skipped. Entries are hashed in ASCII lower case, as source
// hosts are; an entity entry "name.*" is hashed as written and meets the
// "name.*" hashes of a source host (see `Request::source_hostname_hashes`).
Expected<void, NetworkFilterError> read_domain_list(std::string_view value, Option& option) {
  std::size_t pos = 0;
  while (true) {
    const std::size_t bar = value.find('|', pos);
    std::string_view entry = value.substr(pos, bar == std::string_view::npos ? value.npos : bar - pos);
    const bool negated = !entry.empty() && entry.front() == '~';
    if (negated) entry.remove_prefix(1);
    const bool is_regex = !entry.empty() && entry.front() == '/' && entry.back() == '/';
    if (!is_regex)
      (negated ? option.not_domains : option.domains).push_back(seahash(ascii_lower(entry)));
    if (bar == std::string_view::npos) break;
    pos = bar + 1;
  }
  if (option.domains.empty() && option.not_domains.empty())
    return NetworkFilterError::NoSupportedDomains;
  sort_unique(option.domains);
  sort_unique(option.not_domains);
  return {};
}

// Reads one option of the "$" list and checks its own rule.
Expected<Option, NetworkFilterError> read_option(std::string_view text) {
  bool negated = false;
  while (!text.empty() && text.front() == '~') {
    text.remove_prefix(1);
    negated = true;
  }
  std::string_view name = text;
  std::string_view value;
  if (const std::size_t eq = text.find('='); eq != std::string_view::npos) {
    name = text.substr(0, eq);
    value = text.substr(eq + 1);
  }
  const NameEntry* entry = nullptr;
  for (const NameEntry& e : kOptionNames)
    if (e.name == name) entry = &e;
  if (entry == nullptr) return NetworkFilterError::UnknownOption;

  Option option{entry->kind, negated, value, entry->type_bit, {}, {}, {}};
  switch (entry->kind) {
    case OptionKind::Domain:
      TRY(read_domain_list(value, option));
      option.negated = false;  // a "~" before the name means nothing
      break;
    case OptionKind::ThirdParty:
    case OptionKind::FirstParty:
    case OptionKind::Type:
      break;
    case OptionKind::Important:
      if (negated) return NetworkFilterError::NegatedImportant;
      break;
    case OptionKind::MatchCase:
      if (negated) return NetworkFilterError::NegatedMatchCase;
      break;
    case OptionKind::BadFilter:
      if (negated) return NetworkFilterError::NegatedBadFilter;
      break;
    case OptionKind::Tag:
      if (negated) return NetworkFilterError::NegatedTag;
      break;
    case OptionKind::Redirect:
    case OptionKind::RedirectRule:
      if (negated) return NetworkFilterError::NegatedRedirect;
      if (value.empty()) return NetworkFilterError::EmptyRedirect;
      break;
    case OptionKind::Csp:
      option.negated = false;
      break;
    case OptionKind::RemoveParam:
      if (negated) return NetworkFilterError::NegatedRemoveParam;
      if (value.empty()) return NetworkFilterError::EmptyRemoveParam;
      if (!is_valid_removeparam_value(value)) return NetworkFilterError::InvalidRemoveParam;
      break;
    case OptionKind::GenericHide:
      if (negated) return NetworkFilterError::NegatedGenericHide;
      break;
    case OptionKind::Document:
      if (negated) return NetworkFilterError::NegatedDocument;
      break;
    case OptionKind::All:
      if (negated) return NetworkFilterError::NegatedAll;
      break;
    case OptionKind::Method:
      if (negated || value.empty()) return NetworkFilterError::UnknownOption;
      option.methods = parse_method_list(value);
      if (option.methods.empty()) return NetworkFilterError::UnknownOption;
      break;
  }
  return option;
}

std::uint32_t method_bit(FilterMethod method) {
  switch (method) {
    case FilterMethod::Get:
      return M::MethodGet;
    case FilterMethod::Head:
      return M::MethodHead;
    case FilterMethod::Post:
      return M::MethodPost;
  }
  return 0;
}

constexpr std::uint64_t kIdentityMultiplier = 0xf1357aea2e62a9c5ULL;

struct IdentityHasher {
  std::uint64_t h = 0;
  void add(std::uint64_t x) { h = (h + x) * kIdentityMultiplier; }
  void add_text(std::string_view text) {
    add(text.size());
    add(seahash(text));
  }
};

}  // namespace

bool is_valid_removeparam_value(std::string_view value) {
  return RE2::FullMatch(re2::StringPiece(value.data(), value.size()), removeparam_value_re());
}

std::vector<MethodListEntry> parse_method_list(std::string_view value) {
  std::vector<MethodListEntry> out;
  std::size_t pos = 0;
  while (pos <= value.size()) {
    const std::size_t bar = value.find('|', pos);
    std::string_view piece = value.substr(pos, bar == std::string_view::npos ? value.npos : bar - pos);
    pos = bar == std::string_view::npos ? value.size() + 1 : bar + 1;
    if (piece.empty()) continue;
    const bool negated = piece.front() == '~';
    if (negated) piece.remove_prefix(1);
    if (ascii_iequals(piece, "get")) {
      out.push_back({!negated, FilterMethod::Get});
    } else if (ascii_iequals(piece, "head")) {
      out.push_back({!negated, FilterMethod::Head});
    } else if (ascii_iequals(piece, "post")) {
      out.push_back({!negated, FilterMethod::Post});
    }
  }
  return out;
}

Expected<NetworkFilter, NetworkFilterError> NetworkFilter::parse(std::string_view line, bool debug) {
  const bool exception = line.starts_with("@@");
  std::string_view text = exception ? line.substr(2) : line;

  // Options: everything after the last "$".
  std::vector<Option> options;
  if (const std::size_t dollar = text.rfind('$'); dollar != std::string_view::npos) {
    std::string_view list = text.substr(dollar + 1);
    text = text.substr(0, dollar);
    std::size_t pos = 0;
    while (true) {
      const std::size_t comma = list.find(',', pos);
      TRY_ASSIGN(Option option,
                 read_option(list.substr(pos, comma == std::string_view::npos ? list.npos : comma - pos)));
      options.push_back(std::move(option));
      if (comma == std::string_view::npos) break;
      pos = comma + 1;
    }
  }

  // Checks over all options.
  bool has_csp = false;
  bool has_type_option = false;
  bool has_redirect = false;
  bool has_redirect_rule = false;
  bool has_removeparam = false;
  for (const Option& o : options) {
    has_csp |= o.kind == OptionKind::Csp;
    has_type_option |= o.kind == OptionKind::Type || o.kind == OptionKind::Document ||
                       o.kind == OptionKind::All;
    has_redirect |= o.kind == OptionKind::Redirect;
    has_redirect_rule |= o.kind == OptionKind::RedirectRule;
    has_removeparam |= o.kind == OptionKind::RemoveParam;
  }
  if (has_csp && has_type_option) return NetworkFilterError::CspWithType;
  if (int{has_csp} + int{has_redirect} + int{has_redirect_rule} + int{has_removeparam} > 1)
    return NetworkFilterError::MultipleModifiers;

  NetworkFilter filter;
  std::uint32_t mask = (exception ? M::IsException : 0) | M::FromHttp | M::FromHttps |
                       M::ThirdParty | M::FirstParty;
  std::uint8_t flags = 0;
  // Request types and methods the options name, and those they exclude
  // with "~".
  std::uint32_t types = 0;
  std::uint32_t not_types = 0;
  std::uint32_t methods = 0;
  std::uint32_t not_methods = 0;
  for (Option& o : options) {
    switch (o.kind) {
      case OptionKind::Domain:
        if (!o.domains.empty()) filter.opt_domains = std::move(o.domains);
        if (!o.not_domains.empty()) filter.opt_not_domains = std::move(o.not_domains);
        break;
      case OptionKind::ThirdParty:
        mask &= o.negated ? ~M::ThirdParty : ~M::FirstParty;
        break;
      case OptionKind::FirstParty:
        mask &= o.negated ? ~M::FirstParty : ~M::ThirdParty;
        break;
      case OptionKind::Important:
        mask |= M::IsImportant;
        break;
      case OptionKind::MatchCase:
        mask |= M::MatchCase;
        break;
      case OptionKind::BadFilter:
        flags |= F::BadFilter;
        break;
      case OptionKind::Tag:
        filter.tag = std::string(o.value);
        break;
      case OptionKind::Redirect:
        flags |= F::Redirect | F::RedirectAlsoBlocks;
        filter.modifier_option = std::string(o.value);
        break;
      case OptionKind::RedirectRule:
        flags |= F::Redirect;
        filter.modifier_option = std::string(o.value);
        break;
      case OptionKind::Csp:
        flags |= F::Csp;
        mask |= M::FromDocument;
        if (!o.value.empty()) filter.modifier_option = std::string(o.value);
        break;
      case OptionKind::RemoveParam:
        flags |= F::RemoveParam;
        filter.modifier_option = std::string(o.value);
        break;
      case OptionKind::GenericHide:
        flags |= F::GenericHide;
        break;
      case OptionKind::Document:
        types |= M::FromDocument;
        break;
      case OptionKind::All:
        types |= M::AllTypes;
        break;
      case OptionKind::Type:
        (o.negated ? not_types : types) |= o.type_bit;
        break;
      case OptionKind::Method:
        for (const MethodListEntry& m : o.methods) (m.positive ? methods : not_methods) |= method_bit(m.method);
        break;
    }
  }

  // Request types.
  mask |= types;
  if ((types & M::AllTypes) != 0) {
    if ((not_types & M::NetworkTypes) != 0 && !has_removeparam) mask |= M::NetworkTypes;
  } else if (has_removeparam) {
    mask |= M::FromDocument | M::FromSubdocument | M::FromXmlHttpRequest;
  } else {
    mask |= M::NetworkTypes;
  }

  // Anchors.
  std::size_t dropped = 0;
  if (text.starts_with("||")) {
    mask |= M::IsHostnameAnchor;
    dropped = 2;
  } else if (text.starts_with("|")) {
    mask |= M::IsLeftAnchor;
    dropped = 1;
  }
  bool ended_with_bar = false;
  if (text.size() > dropped && text.ends_with('|')) {
    mask |= M::IsRightAnchor;
    ended_with_bar = true;
    text.remove_suffix(1);
  }
  text.remove_prefix(dropped);
  if (contains_any(text, "*^")) mask |= M::IsRegex;
  if (text.size() >= 2 && text.front() == '/' && text.back() == '/') {
    mask |= M::IsCompleteRegex;
  } else if ((mask & M::MatchCase) != 0) {
    return NetworkFilterError::MatchCaseWithoutRegex;
  }

  // The host of a "||" rule.
  std::string port_pattern;  // holds the pattern of a rule that ends with its port
  std::string_view host;
  bool has_host = false;
  std::string_view pattern = text;
  if ((mask & M::IsHostnameAnchor) != 0) {
    has_host = true;
    if (!contains_any(text, "*^")) {
      const std::size_t slash = text.find('/');
      if (slash == std::string_view::npos) {
        host = text;
        pattern = {};
      } else {
        host = text.substr(0, slash);
        pattern = text.substr(slash);
        mask |= M::IsLeftAnchor;
      }
    } else {
      const std::size_t at = text.find_first_of("/^*");
      if (text[at] == '*') mask |= M::IsHostnameRegex;
      host = text.substr(0, at);
      const std::string_view rest = text.substr(at);
      if (rest == "^") {
        pattern = {};
        mask &= ~M::IsRegex;
        mask |= M::IsRightAnchor;
      } else {
        pattern = rest;
        mask |= M::IsLeftAnchor;
        if (contains_any(rest, "*^")) {
          mask |= M::IsRegex;
        } else {
          mask &= ~M::IsRegex;
        }
      }
    }
    // "||host:port": the port is compared with what follows the request's
    // host, so the filter host stays a host name and the request must have
    // that port, and only it (a port that ends the rule is followed by a
    // separator or the end).
    if (const std::size_t colon = port_colon(host); colon != std::string_view::npos) {
      std::string_view after_host = text.substr(colon);
      if (after_host.size() == host.size() - colon && !ended_with_bar) {
        port_pattern = std::string(after_host) + "^";
        after_host = port_pattern;
      }
      if (!ended_with_bar) mask &= ~M::IsRightAnchor;
      mask |= M::IsLeftAnchor;
      host = host.substr(0, colon);
      pattern = after_host;
    }
  }

  // Pattern cleanup.
  if (pattern.ends_with('*')) pattern.remove_suffix(1);
  if (!pattern.empty() && pattern.front() == '*') {
    pattern.remove_prefix(1);
    mask &= ~M::IsLeftAnchor;
  }
  if ((mask & M::IsLeftAnchor) != 0) {
    std::uint32_t schemes = 0;
    if (pattern == "http://") {
      schemes = M::FromHttp;
    } else if (pattern == "https://") {
      schemes = M::FromHttps;
    } else if (pattern == "http*://") {
      schemes = M::FromHttp | M::FromHttps;
    } else if (pattern == "ws://") {
      schemes = M::FromWebsocket;
    }
    if (schemes != 0) {
      pattern = {};
      mask &= ~(M::IsLeftAnchor | M::FromHttp | M::FromHttps);
      mask |= schemes;
    }
  }
  if (!pattern.empty()) {
    if (contains_any(pattern, "*^")) {
      mask |= M::IsRegex;
    } else {
      mask &= ~M::IsRegex;
    }
    // A "/.../" pattern is kept as written: its letters may be part of
    // escapes ("\W", "\D") whose meaning their case decides.
    const bool keep_case = (mask & (M::MatchCase | M::IsCompleteRegex)) != 0;
    filter.pattern = FilterPattern::one(keep_case ? std::string(pattern) : ascii_lower(pattern));
  }
  if (has_host) {
    std::optional<std::string> ascii = idna_to_ascii(host);
    if (!ascii) return NetworkFilterError::Punycode;
    filter.hostname = std::move(*ascii);
  }

  // Checks and the final mask.
  if ((flags & F::GenericHide) != 0 && !exception) return NetworkFilterError::GenericHideWithoutException;
  if (exception && has_removeparam) return NetworkFilterError::RemoveParamWithException;
  if (types == 0 && not_types == 0 && (mask & M::IsHostnameAnchor) != 0 &&
      (mask & M::IsRightAnchor) != 0 && !ended_with_bar && !has_removeparam) {
    mask |= M::AllTypes;
  }
  mask &= ~not_types & M::Defined;
  if (methods != 0 || not_methods != 0) {
    mask |= methods;
    if (methods == 0) mask |= M::Methods;
    mask &= ~not_methods & M::Defined;
  }
  if ((flags & F::GenericHide) != 0 && (mask & M::Methods) != 0) return NetworkFilterError::GenericHideWithMethod;

  if (debug) filter.raw_line = std::string(line);
  filter.id = seahash(line);
  filter.mask = mask;
  filter.flags = flags;
  return filter;
}

std::uint64_t NetworkFilter::identity() const {
  IdentityHasher h;
  h.add(mask);
  h.add(flags & ~F::BadFilter);
  if (modifier_option) h.add_text(*modifier_option);
  // Each domain list is preceded by its length, so that the same site in
  // the positive list and in the negated list gives different identities.
  h.add(opt_domains ? opt_domains->size() : 0);
  if (opt_domains)
    for (std::uint64_t d : *opt_domains) h.add(d);
  h.add(opt_not_domains ? opt_not_domains->size() : 0);
  if (opt_not_domains)
    for (std::uint64_t d : *opt_not_domains) h.add(d);
  switch (pattern.kind) {
    case FilterPattern::Kind::Empty:
      break;
    case FilterPattern::Kind::One:
      h.add_text(pattern.strings.empty() ? std::string_view() : std::string_view(pattern.strings[0]));
      break;
    case FilterPattern::Kind::Several:
      h.add(pattern.strings.size());
      for (const std::string& s : pattern.strings) h.add_text(s);
      break;
  }
  if (hostname) h.add_text(*hostname);
  return std::rotl(h.h, 26);
}

std::string_view network_filter_error_name(NetworkFilterError error) {
  switch (error) {
    case NetworkFilterError::FilterParse: return "FilterParse";
    case NetworkFilterError::NegatedBadFilter: return "NegatedBadFilter";
    case NetworkFilterError::NegatedImportant: return "NegatedImportant";
    case NetworkFilterError::NegatedMatchCase: return "NegatedMatchCase";
    case NetworkFilterError::NegatedRedirect: return "NegatedRedirect";
    case NetworkFilterError::NegatedTag: return "NegatedTag";
    case NetworkFilterError::NegatedGenericHide: return "NegatedGenericHide";
    case NetworkFilterError::NegatedDocument: return "NegatedDocument";
    case NetworkFilterError::NegatedAll: return "NegatedAll";
    case NetworkFilterError::GenericHideWithoutException: return "GenericHideWithoutException";
    case NetworkFilterError::GenericHideWithMethod: return "GenericHideWithMethod";
    case NetworkFilterError::EmptyRedirect: return "EmptyRedirect";
    case NetworkFilterError::EmptyRemoveParam: return "EmptyRemoveParam";
    case NetworkFilterError::NegatedRemoveParam: return "NegatedRemoveParam";
    case NetworkFilterError::RemoveParamWithException: return "RemoveParamWithException";
    case NetworkFilterError::InvalidRemoveParam: return "InvalidRemoveParam";
    case NetworkFilterError::MultipleModifiers: return "MultipleModifiers";
    case NetworkFilterError::UnknownOption: return "UnknownOption";
    case NetworkFilterError::Punycode: return "Punycode";
    case NetworkFilterError::CspWithType: return "CspWithType";
    case NetworkFilterError::MatchCaseWithoutRegex: return "MatchCaseWithoutRegex";
    case NetworkFilterError::NoSupportedDomains: return "NoSupportedDomains";
  }
  return "Unknown";
}

}  // namespace tessary::filter_engine
