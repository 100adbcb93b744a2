// Parsing of one network rule: "@@" exception marker, the "|", "||" and
// final "|" anchors, the host of a "||" rule, and the "$" option list.

#include "filter_engine/network_filter.h"

#include <re2/re2.h>

#include <algorithm>
#include <bit>

#include "common/ascii.h"
#include "common/url_host.h"
#include "filter_engine/idna.h"
#include "filter_engine/seahash.h"

namespace tessary::filter_engine {
namespace {

using Mask = NetworkFilterMask;
using Flags = NetworkFilterFlags;

const RE2& removeparam_value_re() {
  static const RE2 re("^[a-zA-Z0-9_\\-]+$");
  return re;
}

// The position of the first byte of `text` that is one of `chars` (a few
// bytes), or npos. One pass over the text: find_first_of looks each byte up
// in `chars` with a library call, which dominates the parse of a long list.
std::size_t first_of(std::string_view text, std::string_view chars) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    for (const char c : chars)
      if (text[i] == c) return i;
  }
  return std::string_view::npos;
}

bool contains_any(std::string_view text, std::string_view chars) {
  return first_of(text, chars) != std::string_view::npos;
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

// A rule names a host as requests and pages carry it (see url_parser.h):
// an IPv6 address in brackets is written compressed and in lower case
// ("[0:0::1]" as "[::1]"), and an IPv4-mapped address as the IPv4 address
// it stands for ("[::ffff:7f00:1]" as "127.0.0.1"), by the writer requests
// use. Every other host stays as written: IPv4 text and a final dot are
// read as text, so "||142.91.159." is a prefix of hosts and
// "||adservice.google." names every top-level domain.
void write_bracketed_host_as_requests_do(std::string& host) {
  if (!host.starts_with('[')) return;
  std::string written;
  if (append_bracketed_ipv6_unmapped(written, host)) host = std::move(written);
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
    {"image", OptionKind::Type, Mask::FromImage},
    {"media", OptionKind::Type, Mask::FromMedia},
    {"object", OptionKind::Type, Mask::FromObject},
    {"object-subrequest", OptionKind::Type, Mask::FromObject},
    {"other", OptionKind::Type, Mask::FromOther},
    {"ping", OptionKind::Type, Mask::FromPing},
    {"beacon", OptionKind::Type, Mask::FromPing},
    {"script", OptionKind::Type, Mask::FromScript},
    {"stylesheet", OptionKind::Type, Mask::FromStylesheet},
    {"css", OptionKind::Type, Mask::FromStylesheet},
    {"subdocument", OptionKind::Type, Mask::FromSubdocument},
    {"frame", OptionKind::Type, Mask::FromSubdocument},
    {"xmlhttprequest", OptionKind::Type, Mask::FromXmlHttpRequest},
    {"xhr", OptionKind::Type, Mask::FromXmlHttpRequest},
    {"websocket", OptionKind::Type, Mask::FromWebsocket},
    {"font", OptionKind::Type, Mask::FromFont},
    {"method", OptionKind::Method, 0},
};

// A "domain=" entry as a page host is carried: in its ASCII form by IDNA,
// as the host of a "||" rule is ("bücher.de" as "xn--bcher-kva.de",
// full-width letters and "。" as their ASCII forms), a bracketed address as
// requests write it. An entry that IDNA refuses can name no page; it is
// kept as written, in ASCII lower case.
std::string domain_entry_host(std::string_view entry) {
  std::optional<std::string> ascii = idna_to_ascii(entry);
  std::string host = ascii ? std::move(*ascii) : ascii_lowered(entry);
  write_bracketed_host_as_requests_do(host);
  return host;
}

// Reads the "domain=" value: "|"-separated entries, "~" for negated ones,
// "/.../" entries skipped. Entries are hashed as page hosts are
// (`domain_entry_host`); an entity entry "name.*" is hashed with its ".*"
// and meets the "name.*" hashes of a source host (see
// `Request::source_hostname_hashes`).
Expected<void, NetworkFilterError> read_domain_list(std::string_view value, Option& option) {
  std::size_t pos = 0;
  while (true) {
    const std::size_t bar = value.find('|', pos);
    std::string_view entry = value.substr(pos, bar == std::string_view::npos ? value.npos : bar - pos);
    const bool negated = !entry.empty() && entry.front() == '~';
    if (negated) entry.remove_prefix(1);
    const bool is_regex = !entry.empty() && entry.front() == '/' && entry.back() == '/';
    if (!is_regex)
      (negated ? option.not_domains : option.domains).push_back(seahash(domain_entry_host(entry)));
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
      return Mask::MethodGet;
    case FilterMethod::Head:
      return Mask::MethodHead;
    case FilterMethod::Post:
      return Mask::MethodPost;
  }
  return 0;
}

// One rule on its way through the parse: what each step reads and leaves
// for the next ones.
struct RuleParse {
  explicit RuleParse(std::string_view rule_line)
      : exception(rule_line.starts_with("@@")), text(exception ? rule_line.substr(2) : rule_line) {
    mask = (exception ? Mask::IsException : 0) | Mask::FromHttp | Mask::FromHttps | Mask::ThirdParty |
           Mask::FirstParty;
  }

  bool exception;          // "@@"
  std::string_view text;   // the rule between "@@" and its options, narrowed step by step
  NetworkFilter filter;    // domains, tag, modifier option, pattern and host as they are read
  std::uint32_t mask = 0;  // NetworkFilterMask bits
  std::uint8_t flags = 0;  // NetworkFilterFlags bits
  // Request types and methods the options name, and those they exclude
  // with "~".
  std::uint32_t types = 0;
  std::uint32_t not_types = 0;
  std::uint32_t methods = 0;
  std::uint32_t not_methods = 0;
  bool removes_params = false;  // "removeparam"
  bool ended_with_bar = false;  // a final "|"
  bool has_host = false;        // a "||" rule
  std::string_view host;
  std::string_view pattern;
  std::string port_pattern;  // holds the pattern of a rule that ends with its port
};

// The options after the last "$", each read and checked on its own; `text`
// keeps what comes before them.
Expected<std::vector<Option>, NetworkFilterError> read_options(std::string_view& text) {
  std::vector<Option> options;
  const std::size_t dollar = text.rfind('$');
  if (dollar == std::string_view::npos) return options;
  const std::string_view list = text.substr(dollar + 1);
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
  return options;
}

// Options that cannot stand together: "csp" with a request type, and more
// than one option that carries the rule's modifier.
Expected<void, NetworkFilterError> check_option_combination(const std::vector<Option>& options) {
  bool has_csp = false;
  bool has_type_option = false;
  int modifiers = 0;
  for (const Option& o : options) {
    has_csp |= o.kind == OptionKind::Csp;
    has_type_option |= o.kind == OptionKind::Type || o.kind == OptionKind::Document ||
                       o.kind == OptionKind::All;
    modifiers += o.kind == OptionKind::Csp || o.kind == OptionKind::Redirect ||
                 o.kind == OptionKind::RedirectRule || o.kind == OptionKind::RemoveParam;
  }
  if (has_csp && has_type_option) return NetworkFilterError::CspWithType;
  if (modifiers > 1) return NetworkFilterError::MultipleModifiers;
  return {};
}

// Each option's effect on the mask, the flags and the filter, in order (a
// later "tag" or "domain=" replaces an earlier one).
void apply_options(std::vector<Option>& options, RuleParse& rule) {
  NetworkFilter& filter = rule.filter;
  for (Option& o : options) {
    switch (o.kind) {
      case OptionKind::Domain:
        if (!o.domains.empty()) filter.opt_domains = std::move(o.domains);
        if (!o.not_domains.empty()) filter.opt_not_domains = std::move(o.not_domains);
        break;
      case OptionKind::ThirdParty:
        rule.mask &= o.negated ? ~Mask::ThirdParty : ~Mask::FirstParty;
        break;
      case OptionKind::FirstParty:
        rule.mask &= o.negated ? ~Mask::FirstParty : ~Mask::ThirdParty;
        break;
      case OptionKind::Important:
        rule.mask |= Mask::IsImportant;
        break;
      case OptionKind::MatchCase:
        rule.mask |= Mask::MatchCase;
        break;
      case OptionKind::BadFilter:
        rule.flags |= Flags::BadFilter;
        break;
      case OptionKind::Tag:
        filter.tag = std::string(o.value);
        break;
      case OptionKind::Redirect:
        rule.flags |= Flags::Redirect | Flags::RedirectAlsoBlocks;
        filter.modifier_option = std::string(o.value);
        break;
      case OptionKind::RedirectRule:
        rule.flags |= Flags::Redirect;
        filter.modifier_option = std::string(o.value);
        break;
      case OptionKind::Csp:
        rule.flags |= Flags::Csp;
        rule.mask |= Mask::FromDocument;
        if (!o.value.empty()) filter.modifier_option = std::string(o.value);
        break;
      case OptionKind::RemoveParam:
        rule.flags |= Flags::RemoveParam;
        rule.removes_params = true;
        filter.modifier_option = std::string(o.value);
        break;
      case OptionKind::GenericHide:
        rule.flags |= Flags::GenericHide;
        break;
      case OptionKind::Document:
        rule.types |= Mask::FromDocument;
        break;
      case OptionKind::All:
        rule.types |= Mask::AllTypes;
        break;
      case OptionKind::Type:
        (o.negated ? rule.not_types : rule.types) |= o.type_bit;
        break;
      case OptionKind::Method:
        for (const MethodListEntry& m : o.methods)
          (m.positive ? rule.methods : rule.not_methods) |= method_bit(m.method);
        break;
    }
  }
}

// The request types the rule applies to: those named, or every network
// type when none is (a "removeparam" rule: documents, frames and requests
// from scripts). Excluded types are taken out in finish_mask.
void apply_request_types(RuleParse& rule) {
  rule.mask |= rule.types;
  if ((rule.types & Mask::AllTypes) != 0) {
    if ((rule.not_types & Mask::NetworkTypes) != 0 && !rule.removes_params) rule.mask |= Mask::NetworkTypes;
  } else if (rule.removes_params) {
    rule.mask |= Mask::FromDocument | Mask::FromSubdocument | Mask::FromXmlHttpRequest;
  } else {
    rule.mask |= Mask::NetworkTypes;
  }
}

// The "||" or "|" at the start and the "|" at the end, and what kind of
// pattern remains: with "*" or "^", or a whole "/.../" expression.
Expected<void, NetworkFilterError> read_anchors(RuleParse& rule) {
  std::string_view& text = rule.text;
  std::size_t dropped = 0;
  if (text.starts_with("||")) {
    rule.mask |= Mask::IsHostnameAnchor;
    dropped = 2;
  } else if (text.starts_with("|")) {
    rule.mask |= Mask::IsLeftAnchor;
    dropped = 1;
  }
  if (text.size() > dropped && text.ends_with('|')) {
    rule.mask |= Mask::IsRightAnchor;
    rule.ended_with_bar = true;
    text.remove_suffix(1);
  }
  text.remove_prefix(dropped);
  if (contains_any(text, "*^")) rule.mask |= Mask::IsRegex;
  if (text.size() >= 2 && text.front() == '/' && text.back() == '/') {
    rule.mask |= Mask::IsCompleteRegex;
  } else if ((rule.mask & Mask::MatchCase) != 0) {
    return NetworkFilterError::MatchCaseWithoutRegex;
  }
  rule.pattern = text;
  return {};
}

// The host of a "||" rule and the pattern after it: the host runs to the
// first "/" (or "^" or "*", which make what follows a pattern with
// separators or wildcards); a port after the host goes with the pattern.
void read_host_and_pattern(RuleParse& rule) {
  if ((rule.mask & Mask::IsHostnameAnchor) == 0) return;
  const std::string_view text = rule.text;
  rule.has_host = true;
  if (!contains_any(text, "*^")) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
      rule.host = text;
      rule.pattern = {};
    } else {
      rule.host = text.substr(0, slash);
      rule.pattern = text.substr(slash);
      rule.mask |= Mask::IsLeftAnchor;
    }
  } else {
    const std::size_t at = first_of(text, "/^*");
    if (text[at] == '*') rule.mask |= Mask::IsHostnameRegex;
    rule.host = text.substr(0, at);
    const std::string_view rest = text.substr(at);
    if (rest == "^") {
      rule.pattern = {};
      rule.mask &= ~Mask::IsRegex;
      rule.mask |= Mask::IsRightAnchor;
    } else {
      rule.pattern = rest;
      rule.mask |= Mask::IsLeftAnchor;
      if (contains_any(rest, "*^")) {
        rule.mask |= Mask::IsRegex;
      } else {
        rule.mask &= ~Mask::IsRegex;
      }
    }
  }
  // "||host:port": the port is compared with what follows the request's
  // host, so the filter host stays a host name and the request must have
  // that port, and only it (a port that ends the rule is followed by a
  // separator or the end).
  if (const std::size_t colon = port_colon(rule.host); colon != std::string_view::npos) {
    std::string_view after_host = text.substr(colon);
    if (after_host.size() == rule.host.size() - colon && !rule.ended_with_bar) {
      rule.port_pattern = std::string(after_host) + "^";
      after_host = rule.port_pattern;
    }
    if (!rule.ended_with_bar) rule.mask &= ~Mask::IsRightAnchor;
    rule.mask |= Mask::IsLeftAnchor;
    rule.host = rule.host.substr(0, colon);
    rule.pattern = after_host;
  }
}

// Wildcards at the pattern's ends go (a leading one frees its start); a
// pattern that only names a scheme becomes that scheme's bits; what remains
// is stored, in small letters unless its case matters.
void clean_up_pattern(RuleParse& rule) {
  std::string_view& pattern = rule.pattern;
  if (pattern.ends_with('*')) pattern.remove_suffix(1);
  if (!pattern.empty() && pattern.front() == '*') {
    pattern.remove_prefix(1);
    rule.mask &= ~Mask::IsLeftAnchor;
  }
  if ((rule.mask & Mask::IsLeftAnchor) != 0) {
    std::uint32_t schemes = 0;
    if (pattern == "http://") {
      schemes = Mask::FromHttp;
    } else if (pattern == "https://") {
      schemes = Mask::FromHttps;
    } else if (pattern == "http*://") {
      schemes = Mask::FromHttp | Mask::FromHttps;
    } else if (pattern == "ws://") {
      schemes = Mask::FromWebsocket;
    }
    if (schemes != 0) {
      pattern = {};
      rule.mask &= ~(Mask::IsLeftAnchor | Mask::FromHttp | Mask::FromHttps);
      rule.mask |= schemes;
    }
  }
  if (pattern.empty()) return;
  if (contains_any(pattern, "*^")) {
    rule.mask |= Mask::IsRegex;
  } else {
    rule.mask &= ~Mask::IsRegex;
  }
  // A "/.../" pattern is kept as written: its letters may be part of
  // escapes ("\W", "\D") whose meaning their case decides.
  const bool keep_case = (rule.mask & (Mask::MatchCase | Mask::IsCompleteRegex)) != 0;
  rule.filter.pattern = FilterPattern::one(keep_case ? std::string(pattern) : ascii_lowered(pattern));
}

// The host in its ASCII form, a bracketed address as requests write it.
Expected<void, NetworkFilterError> convert_host(RuleParse& rule) {
  if (!rule.has_host) return {};
  std::optional<std::string> ascii = idna_to_ascii(rule.host);
  if (!ascii) return NetworkFilterError::Punycode;
  write_bracketed_host_as_requests_do(*ascii);
  rule.filter.hostname = std::move(*ascii);
  return {};
}

// The checks that need the whole rule, then the last bits of the mask: a
// "||host^" rule naming no type also applies to documents; excluded types
// and the methods.
Expected<void, NetworkFilterError> finish_mask(RuleParse& rule) {
  if ((rule.flags & Flags::GenericHide) != 0 && !rule.exception)
    return NetworkFilterError::GenericHideWithoutException;
  if (rule.exception && rule.removes_params) return NetworkFilterError::RemoveParamWithException;
  if (rule.types == 0 && rule.not_types == 0 && (rule.mask & Mask::IsHostnameAnchor) != 0 &&
      (rule.mask & Mask::IsRightAnchor) != 0 && !rule.ended_with_bar && !rule.removes_params) {
    rule.mask |= Mask::AllTypes;
  }
  rule.mask &= ~rule.not_types & Mask::Defined;
  if (rule.methods != 0 || rule.not_methods != 0) {
    rule.mask |= rule.methods;
    if (rule.methods == 0) rule.mask |= Mask::Methods;
    rule.mask &= ~rule.not_methods & Mask::Defined;
  }
  if ((rule.flags & Flags::GenericHide) != 0 && (rule.mask & Mask::Methods) != 0)
    return NetworkFilterError::GenericHideWithMethod;
  return {};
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
  RuleParse rule(line);
  TRY_ASSIGN(std::vector<Option> options, read_options(rule.text));
  TRY(check_option_combination(options));
  apply_options(options, rule);
  apply_request_types(rule);
  TRY(read_anchors(rule));
  read_host_and_pattern(rule);
  clean_up_pattern(rule);
  TRY(convert_host(rule));
  TRY(finish_mask(rule));

  NetworkFilter filter = std::move(rule.filter);
  if (debug) filter.raw_line = std::string(line);
  filter.id = seahash(line);
  filter.mask = rule.mask;
  filter.flags = rule.flags;
  return filter;
}

std::uint64_t NetworkFilter::identity() const {
  IdentityHasher h;
  h.add(mask);
  h.add(flags & ~Flags::BadFilter);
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
