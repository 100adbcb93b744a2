/*
 * Ranks DNS modes by a fixed strictness and picks the strictest of the open ones, keeping the
 * earliest among equals.
 */
#include "dns/effective_mode.h"

namespace tessary::dns {

int dns_mode_strictness(DnsMode::Kind kind) {
  switch (kind) {
    case DnsMode::Kind::System: return 0;
    case DnsMode::Kind::DohAttempt: return 1;
    case DnsMode::Kind::VeskDns: return 2;
    case DnsMode::Kind::DohStrict: return 3;
  }
  // Reached only for a kind outside the four named ones, which ranks as system.
  return 0;
}

DnsMode effective_dns_mode(std::span<const DnsMode> open_modes) {
  if (open_modes.empty()) return DnsMode::system();
  const DnsMode* choice = &open_modes.front();
  for (const DnsMode& mode : open_modes.subspan(1)) {
    // Strictly greater only, so the earliest of equals stays chosen.
    if (dns_mode_strictness(mode.kind) > dns_mode_strictness(choice->kind)) choice = &mode;
  }
  return *choice;
}

}  // namespace tessary::dns
