// The parsed address's accessors, origin and the query and fragment setters.

#include "common/address_input.h"
#include "common/text.h"
#include "url/encoding.h"
#include "url/url.h"

namespace tessary::url {
namespace {

// Setter input: valid UTF-8 without tabs and newlines.
std::string clean_setter_input(std::string_view text) {
  const std::string valid = is_valid_utf8(text) ? std::string(text) : utf8_decode_lossy(text);
  std::string kept;
  return std::string(without_tabs_and_newlines(valid, kept));
}

}  // namespace

std::string_view Url::username() const {
  if (!has_host()) return {};
  return std::string_view(href_).substr(scheme_end_ + 3, username_end_ - scheme_end_ - 3);
}

std::string_view Url::password() const {
  if (!has_host() || username_end_ >= host_start_ || href_[username_end_] != ':') return {};
  return std::string_view(href_).substr(username_end_ + 1, host_start_ - username_end_ - 2);
}

std::string_view Url::host() const {
  return std::string_view(href_).substr(host_start_, host_end_ - host_start_);
}

std::string_view Url::path() const {
  std::uint32_t end = query_start_ != kAbsent      ? query_start_
                      : fragment_start_ != kAbsent ? fragment_start_
                                                   : static_cast<std::uint32_t>(href_.size());
  return std::string_view(href_).substr(path_start_, end - path_start_);
}

std::optional<std::string_view> Url::query() const {
  if (query_start_ == kAbsent) return std::nullopt;
  std::uint32_t end = fragment_start_ != kAbsent ? fragment_start_ : static_cast<std::uint32_t>(href_.size());
  return std::string_view(href_).substr(query_start_ + 1, end - query_start_ - 1);
}

std::optional<std::string_view> Url::fragment() const {
  if (fragment_start_ == kAbsent) return std::nullopt;
  return std::string_view(href_).substr(fragment_start_ + 1);
}

std::string Url::origin() const {
  std::string_view s = scheme();
  if (s == "blob") {
    auto inner = Url::parse(path());
    if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) return inner->origin();
    return "null";
  }
  if (s == "http" || s == "https" || s == "ws" || s == "wss" || s == "ftp") {
    std::string out(s);
    out += "://";
    out += host();
    if (port_) {
      out.push_back(':');
      out += std::to_string(*port_);
    }
    return out;
  }
  return "null";
}

void Url::set_query(std::optional<std::string_view> query) {
  std::string text;
  if (query) {
    text.push_back('?');
    percent_encode_append(text, clean_setter_input(*query),
                          special_ ? EncodeSet::SpecialQuery : EncodeSet::Query);
  }
  const std::uint32_t start =
      query_start_ != kAbsent ? query_start_
      : fragment_start_ != kAbsent ? fragment_start_ : static_cast<std::uint32_t>(href_.size());
  const std::uint32_t end =
      fragment_start_ != kAbsent ? fragment_start_ : static_cast<std::uint32_t>(href_.size());
  href_.replace(start, end - start, text);
  query_start_ = query ? start : kAbsent;
  if (fragment_start_ != kAbsent) fragment_start_ = start + static_cast<std::uint32_t>(text.size());
}

void Url::set_fragment(std::optional<std::string_view> fragment) {
  const std::uint32_t start =
      fragment_start_ != kAbsent ? fragment_start_ : static_cast<std::uint32_t>(href_.size());
  href_.resize(start);
  if (fragment) {
    href_.push_back('#');
    percent_encode_append(href_, clean_setter_input(*fragment), EncodeSet::Fragment);
    fragment_start_ = start;
  } else {
    fragment_start_ = kAbsent;
  }
}

}  // namespace tessary::url
