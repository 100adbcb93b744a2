// The one state object that every request handler works on.
#pragma once

#include <cstdint>
#include <mutex>
#include <shared_mutex>

#include "dns/open_modes.h"
#include "sessions/profile_session.h"

namespace tessary::core {

// The filter engine's four counters, as reported by core.health.
struct EngineStats {
  std::uint64_t lists_loaded = 0;
  std::uint64_t network_rules = 0;
  std::uint64_t user_rules = 0;
  std::uint64_t allow_rules = 0;
};

class CoreState {
 public:
  explicit CoreState(sessions::ProfilesState profiles) : profiles_(std::move(profiles)) {}

  EngineStats engine_stats;
  std::shared_mutex open_dns_modes_mutex;
  // The DNS modes the front end has open; read under a shared lock of
  // open_dns_modes_mutex, replaced whole under an exclusive one. Every
  // process starts with system alone.
  dns::OpenDnsModes open_dns_modes = dns::initial_open_dns_modes();
  // Taken by every profile-scoped handler around its session lookup and work.
  std::mutex profiles_mutex;

  // Only under profiles_mutex.
  sessions::ProfilesState& profiles() { return profiles_; }

 private:
  sessions::ProfilesState profiles_;
};

}  // namespace tessary::core
