// parse_address: typed or handed text to a ParsedAddress.

#include "url/address.h"

#include "common/ascii.h"
#include "common/text.h"
#include "common/url_scheme.h"
#include "url/encoding.h"
#include "url/host_display.h"
#include "url/host_tests.h"
#include "url/public_suffix.h"
#include "url/url.h"

namespace tessary::url {
namespace {

// Walks the text one code point at a time; decode_utf8 advances pos, so the loop needs no
// increment of its own.
bool has_control_character(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (is_control_character(decode_utf8(text, pos))) return true;
  }
  return false;
}

CoreError invalid_url(std::string_view message) {
  return core_error_new(ErrorCode::InvalidUrl, message);
}

}  // namespace

// The comparisons are exact, so an upper-case scheme falls through to External, the same class
// every unknown scheme gets.
SchemeClass classify_scheme(std::string_view scheme) {
  if (scheme == "http" || scheme == "https") return SchemeClass::Web;
  if (scheme == "file") return SchemeClass::LocalFile;
  if (scheme == "data") return SchemeClass::Data;
  if (scheme == "blob") return SchemeClass::Blob;
  if (scheme == "about" || scheme == "tessary") return SchemeClass::Internal;
  if (scheme == "pindara" || scheme == "quorlane" || scheme == "sorvane" || scheme == "lumbrel")
    return SchemeClass::Vesk;
  return SchemeClass::External;
}

std::string_view scheme_class_name(SchemeClass scheme_class) {
  switch (scheme_class) {
    case SchemeClass::Web: return "web";
    case SchemeClass::LocalFile: return "localfile";
    case SchemeClass::Data: return "data";
    case SchemeClass::Blob: return "blob";
    case SchemeClass::Internal: return "internal";
    case SchemeClass::Vesk: return "vesk";
    case SchemeClass::External: return "external";
  }
  return "external";
}

Result<ParsedAddress> parse_address(std::string_view text) {
  std::string valid;
  // Ill-formed bytes become U+FFFD first; `valid` lives until the function returns, so every view
  // taken from `text` below stays good.
  if (!is_valid_utf8(text)) {
    valid = utf8_decode_lossy(text);
    text = valid;
  }
  // Trimming works on the repaired text, and an input made only of white space ends up empty here
  // and is refused.
  std::string_view trimmed = trim_unicode_white_space(text);
  if (trimmed.empty()) return invalid_url("The address is empty.");
  if (has_control_character(trimmed)) return invalid_url("The address contains control characters.");

  auto url = Url::parse(trimmed);
  // The parser's own error survives only as a diagnostic; the message shown is the same for every
  // parse failure.
  if (!url) {
    return with_diagnostic(invalid_url("The address could not be understood."), "parse_error",
                           parse_error_text(url.error()));
  }

  ParsedAddress address;
  address.href = std::string(url->href());
  address.scheme = std::string(url->scheme());  // the parser lowers it
  address.scheme_class = classify_scheme(address.scheme);

  // The empty host of file addresses and of "scheme://" counts as none.
  if (url->has_host() && !url->host().empty()) {
    std::string host(url->host());
    while (!host.empty() && host.back() == '.') host.pop_back();
    ascii_lower_in_place(host);
    address.display_host = check_host_homograph(host);
    address.registrable_domain = registrable_domain(host);
    address.is_private = is_private_host(host);
    address.host = std::move(host);
  }

  // Web addresses count as trustworthy over https, or over http to a loopback host; data, blob,
  // Vesk and external schemes never do.
  switch (address.scheme_class) {
    case SchemeClass::Internal:
    case SchemeClass::LocalFile:
      address.trustworthy = true;
      break;
    case SchemeClass::Web:
      address.trustworthy =
          address.scheme == "https" || (address.host && is_loopback_host(*address.host));
      break;
    default:
      address.trustworthy = false;
      break;
  }

  // A written port wins; otherwise the scheme's default from default_port is used, which can leave
  // the port absent.
  address.port = url->port() ? url->port() : default_port(address.scheme);
  return address;
}

}  // namespace tessary::url
