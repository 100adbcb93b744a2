// The filter engine's own small URL parser for request addresses. It is
// deliberately lenient: it finds the scheme and the host, decodes percent
// escapes in the host of a special scheme, converts a non-ASCII host to ASCII
// and percent-encodes user information. Letter case of an ASCII host is kept.
// Where leniency would let one address pass for another it reads as the URL
// Standard does: tabs and newlines anywhere in the address are dropped first;
// IP addresses (an IPv6 address in brackets, a host of a special scheme that
// ends in a number) are written in their one text ("[::1]", "127.0.0.1")
// whatever their spelling, an IPv4-mapped address as the IPv4 address it
// stands for ("[::ffff:7f00:1]" as "127.0.0.1"); and what follows the host of
// a special address (port, path, query, fragment) is taken as the URL parser
// (url/url.h) writes it out, with no default or empty port, backslashes as
// slashes, "." and ".." segments resolved and its bytes percent-encoded,
// unless it is written so already. An address that the URL parser refuses (an
// invalid port, say), and every address of another scheme, keeps what follows
// its host exactly as given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tessary::filter_engine {

struct ParsedUrl {
  std::string serialization;
  // Length of the scheme (the bytes before the first ":").
  std::size_t scheme_end = 0;
  // Byte positions of the host in `serialization`.
  std::size_t host_start = 0;
  std::size_t host_end = 0;
  // Byte positions of the registrable domain in `serialization`; it always
  // lies within the host (the whole host when the suffix list gives none).
  std::size_t domain_start = 0;
  std::size_t domain_end = 0;
  // Byte position of the host's public suffix in `serialization`, when the
  // suffix list gives the host a registrable domain.
  std::optional<std::size_t> public_suffix_start;

  std::string_view scheme() const { return std::string_view(serialization).substr(0, scheme_end); }
  std::string_view host() const {
    return std::string_view(serialization).substr(host_start, host_end - host_start);
  }
  std::string_view domain() const {
    return std::string_view(serialization).substr(domain_start, domain_end - domain_start);
  }
};

// The registrable domains of the last few hosts looked up, for a parser
// called over and over on one thread: the requests of a page go to a handful
// of hosts again and again, and the suffix-list lookup costs more than the
// rest of the parse. An answer depends on nothing but the host and the
// process's suffix list, which is loaded once and never changes, so a kept
// answer never goes stale.
class RecentDomains {
 public:
  // The registrable domain of `host` (start, length) by the suffix list:
  // the public suffix plus the label before it. Nothing when there is none:
  // the host is a public suffix itself, is not a valid domain name, or is
  // longer than kLongestDomainName. A trailing "." stays outside the
  // lookup.
  std::optional<std::pair<std::size_t, std::size_t>> registrable_domain(std::string_view host);

 private:
  static constexpr std::size_t kKept = 8;
  static constexpr std::size_t kLongestKept = 64;  // longer hosts are rare; looked up each time
  struct Kept {
    std::size_t size = 0;
    char host[kLongestKept];
    std::optional<std::pair<std::size_t, std::size_t>> domain;
  };
  std::array<Kept, kKept> kept_;
  std::size_t used_ = 0;  // entries filled so far, then kKept
  std::size_t next_ = 0;
};

// How much of an address a parse writes into its serialization: all of
// it, or up to the end of its host (for a page address, of which only the
// host counts; what follows the host is then left out).
enum class ParseReach : std::uint8_t { WholeAddress, ThroughHost };

// Nothing when the text has no valid scheme, has the "file" scheme, has a
// non-ASCII host that IDNA rejects, has an escaped host that the URL
// Standard's host parser refuses once decoded, or has a host that should be
// an IP address and is none: one in brackets that is no IPv6 address, or
// one of a special scheme that ends in a number and is no IPv4 address.
std::optional<ParsedUrl> parse_url(std::string_view text);
// The same into `url`, whose buffer is reused (a parser called once per
// request keeps one ParsedUrl and allocates only for a longer address than
// it has seen), looking registrable domains up through `domains`; false
// where the above gives nothing, `url` then unspecified.
bool parse_url(std::string_view text, ParsedUrl& url, RecentDomains& domains,
               ParseReach reach = ParseReach::WholeAddress);

}  // namespace tessary::filter_engine
