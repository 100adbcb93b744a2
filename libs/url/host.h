// Host tests that the safety components share: how a host is shown in the
// address bar (homograph protection), whether it is loopback or on a private
// network, and its registrable domain. All are pure functions that never fail.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessary::url {

// Why the Unicode form of a host was refused.
enum class HomographReason : std::uint8_t {
  MixedScripts = 0,
  WholeScriptConfusable = 1,
  ToUnicodeFailed = 2,
};
// The byte that stands for "no reason" in a one-byte field.
inline constexpr std::uint8_t kNoHomographReason = 0xFF;

struct HostDisplay {
  // The Unicode form of the host, or the host exactly as given when the
  // Unicode form was refused.
  std::string text;
  bool forced_punycode = false;
  std::optional<HomographReason> reason;
  friend bool operator==(const HostDisplay&, const HostDisplay&) = default;
};

// The homograph check; the host is expected in lower case.
HostDisplay check_host_homograph(std::string_view host);

// localhost, *.localhost, 127.0.0.0/8 and ::1. Brackets and letter case are
// accepted.
bool is_loopback_host(std::string_view host);
// Loopback, local, *.local, 10/8, 172.16/12, 192.168/16, 169.254/16, fc00::/7
// and fe80::/10.
bool is_private_host(std::string_view host);

// Strict address texts: four decimal numbers 0-255 without leading zeros;
// the RFC 4291 text form without brackets or zone.
std::optional<std::uint32_t> parse_strict_ipv4(std::string_view text);
bool is_strict_ipv6(std::string_view text);

// The registrable domain of a host by the Public Suffix List: the public
// suffix and the label in front of it, as a copy of that part of the host.
// Absent for IP addresses, bracketed hosts and public suffixes themselves.
// Labels are compared byte for byte (a label in capitals matches no rule), and
// a trailing "." is kept in the result. In a host longer than any DNS name
// (253 bytes), no tail longer than that counts as a public suffix.
std::optional<std::string> registrable_domain(std::string_view host);

}  // namespace tessary::url
