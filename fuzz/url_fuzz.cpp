// Feeds arbitrary bytes to the address parser and to the four URL methods.
// Bad input must be an answer, never a crash, and the parser's output must
// be stable: a serialization parses back to itself, and the components put
// together again give the serialization. The filter engine must read an
// address of a special scheme as the address parser does: its verdict on
// the input is its verdict on the serialization, and on the address with
// its IPv4 address written as the IPv4-mapped address (or the other way
// round), as the request and as its page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "blocking/blocking_engine.h"
#include "blocking/classify.h"
#include "common/ascii.h"
#include "common/json.h"
#include "common/url_host.h"
#include "core/core_state.h"
#include "core/handlers/handlers.h"
#include "core/startup.h"
#include "url/address.h"
#include "url/encoding.h"
#include "url/host_display.h"
#include "url/host_tests.h"
#include "url/public_suffix.h"
#include "url/site.h"
#include "url/tracking.h"
#include "url/url.h"

namespace {

using tessary::url::Url;

void check(bool condition) {
  if (!condition) std::abort();
}

const Url& base(std::size_t index) {
  static const char* const kBases[] = {
      "https://u:p@h.example:81/a/b/c?q#f", "file:///C:/dir/file", "file://host/share/x",
      "foo://h/a/b",                        "foo:/a/b",            "about:blank",
      "sc:opaque?q",                        "foo:/.//x",
  };
  static const std::vector<Url> parsed = [] {
    std::vector<Url> v;
    for (const char* b : kBases) v.push_back(Url::parse(b).value());
    return v;
  }();
  return parsed[index % parsed.size()];
}

// The serialization rebuilt from the accessors, with its host written as
// `host` when one is given.
std::string recompose(const Url& url, std::optional<std::string_view> host = std::nullopt) {
  std::string out(url.scheme());
  out += ':';
  if (url.has_host()) {
    out += "//";
    if (url.has_credentials()) {
      out += url.username();
      if (!url.password().empty()) {
        out += ':';
        out += url.password();
      }
      out += '@';
    }
    out += host.value_or(url.host());
    if (url.port()) out += ":" + std::to_string(*url.port());
  } else if (!url.has_opaque_path() && url.path().starts_with("//")) {
    out += "/.";
  }
  out += url.path();
  if (auto q = url.query()) out += "?" + std::string(*q);
  if (auto f = url.fragment()) out += "#" + std::string(*f);
  return out;
}

void check_url(const Url& url) {
  for (char c : url.href()) check(static_cast<unsigned char>(c) < 0x80);
  check(recompose(url) == url.href());
  auto again = Url::parse(url.href());
  check(again.ok() && again->href() == url.href());
  (void)url.origin();
}

void check_parser(std::string_view input) {
  auto url = Url::parse(input);
  if (url.ok()) {
    check_url(*url);
    Url changed = *url;
    changed.set_query(input.substr(0, input.size() / 2));
    check_url(changed);
    changed.set_fragment(input.substr(input.size() / 2));
    check_url(changed);
    changed.set_query(std::nullopt);
    check_url(changed);
  }
  const Url& b = base(input.empty() ? 0 : static_cast<unsigned char>(input[0]));
  auto relative = Url::parse(input, &b);
  if (relative.ok()) check_url(*relative);

  auto pairs = tessary::url::form_urlencoded_parse(input);
  check(tessary::url::form_urlencoded_parse(tessary::url::form_urlencoded_serialize(pairs)) == pairs);
}

void check_address(std::string_view input) {
  auto address = tessary::url::parse_address(input);
  if (address.ok() && address->host) {
    for (char c : *address->host) check(!(c >= 'A' && c <= 'Z'));
    check(!address->host->ends_with('.'));
    check(address->display_host.has_value());
  }
  (void)tessary::url::check_host_homograph(input);
  (void)tessary::url::registrable_domain(input);
  (void)tessary::url::is_private_host(input);
  std::size_t half = input.size() / 2;
  check(tessary::url::same_site(input.substr(0, half), input.substr(half)) ==
        tessary::url::same_site(input.substr(half), input.substr(0, half)));
  // Letter case never decides whether two hosts are one site.
  check(tessary::url::same_site(input.substr(0, half), input.substr(half)) ==
        tessary::url::same_site(tessary::ascii_lowered(input.substr(0, half)), input.substr(half)));

  // Stripping twice removes nothing more.
  auto once = tessary::url::strip_tracking_query({}, std::nullopt, input);
  auto twice = tessary::url::strip_tracking_query({}, std::nullopt, once.url);
  check(twice.removed.empty() && twice.url == once.url);
  if (once.removed.empty()) check(once.url == input);
}

// Rules that look at every part of an address: paths, dot segments
// written out, ports, percent-encoded bytes of path, query and fragment,
// user information, a whole address, an exception; and IP addresses as
// hosts and pages, and the party of a request.
const tessary::filter_engine::FilterEngine& verdict_engine() {
  static const tessary::blocking::BlockingEngine* const engine = [] {
    auto built = tessary::blocking::build_filter_engine(
        {},
        {"||h.example/pagead/", "|https://h.example/x.js|", "/ads/*$script", "/a%20b/", "?q=%27",
         "#%60", ":8080/", "/\\/[a-z]+\\/x\\.js$/", "^ad^", "x.js|", "%ef%bf%bd", "u:p@",
         "/%2e", "|http://h.example/?", "||1.2.3.4^", "||10.0.0.1/ads/", "|https://127.0.0.1/x",
         "/p.gif$domain=1.2.3.4|10.0.0.1", "/own.js$~third-party", "/other.js$third-party"},
        {"||h.example/pagead/ok/", "||10.0.0.1/ads/ok/$~third-party"});
    if (!built.ok()) std::abort();
    return new tessary::blocking::BlockingEngine(std::move(built).value());
  }();
  return engine->engine;
}

std::optional<tessary::blocking::ClassifyResult> verdict(std::string_view url,
                                                         std::string_view page = "https://page.example/") {
  auto result = tessary::blocking::classify_request(verdict_engine(), url, page, "script", "GET");
  if (!result.ok()) return std::nullopt;
  return std::move(result).value();
}

// The serialization with its IPv4 address written as the IPv4-mapped
// address that stands for it, or its IPv4-mapped address as that IPv4
// address; nothing for any other host.
std::optional<std::string> other_form_of_address(const Url& url) {
  if (url.host_type() == tessary::url::HostType::Ipv4)
    return recompose(url, "[::ffff:" + std::string(url.host()) + "]");
  if (url.host_type() != tessary::url::HostType::Ipv6) return std::nullopt;
  const auto address = tessary::parse_bracketed_ipv6(url.host());
  check(address.has_value());
  const std::optional<std::uint32_t> ipv4 = tessary::mapped_ipv4(*address);
  if (!ipv4) return std::nullopt;
  return recompose(url, tessary::serialize_ipv4(*ipv4));
}

void check_verdicts(std::string_view input) {
  auto url = Url::parse(input);
  if (!url.ok() || !url->is_special() || url->scheme() == "file") return;
  check(verdict(input) == verdict(url->href()));
  // An IPv4 address and its IPv4-mapped address are one host: as the
  // request, as its page, and as both.
  const std::optional<std::string> other = other_form_of_address(*url);
  if (!other) return;
  check(verdict(input) == verdict(*other));
  check(verdict(input, input) == verdict(*other, input));
  check(verdict(input, input) == verdict(input, *other));
  check(verdict("https://cdn.example/p.gif", input) == verdict("https://cdn.example/p.gif", *other));
}

tessary::json::Value text_params(std::initializer_list<std::pair<const char*, std::string_view>> members) {
  tessary::json::Object params;
  for (const auto& [key, text] : members) params.set(key, tessary::json::Value(text));
  return tessary::json::Value(std::move(params));
}

// The four methods through their handlers, as requests carry them (JSON
// strings are valid UTF-8).
void check_methods(std::string_view input) {
  static std::unique_ptr<tessary::core::CoreState> core = [] {
    auto started = tessary::core::start_core(std::nullopt);
    if (!started.ok()) std::abort();
    return std::move(started).value();
  }();
  tessary::core::CoreState& state = *core;
  const std::string text = tessary::url::utf8_decode_lossy(input);
  auto ok_object = [](const tessary::core::HandlerResult& r) { return !r.ok() || r->is_object(); };

  check(ok_object(tessary::core::handle_url_inspect(state, text_params({{"text", text}}))));
  auto strip = tessary::core::handle_url_strip(state, text_params({{"url", text}}));
  check(ok_object(strip));
  if (!strip.ok()) check(strip.error().code == tessary::ErrorCode::InvalidUrl);
  std::size_t half = text.size() / 2;
  std::string_view view = text;
  check(ok_object(tessary::core::handle_url_is_third_party(
      state, text_params({{"top_level_host", view.substr(0, half)}, {"resource_host", view.substr(half)}}))));
  auto review = tessary::core::handle_vesk_review(state, text_params({{"url", text}}));
  check(ok_object(review));
  if (review.ok()) check(*review->find("token")->if_string() == text);
  // The result writes as one JSON text that reads back.
  if (review.ok()) check(tessary::json::parse(tessary::json::to_string(*review)).ok());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  check_parser(input);
  check_address(input);
  check_methods(input);
  check_verdicts(input);
  return 0;
}
