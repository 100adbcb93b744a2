// The one state object that every request handler works on.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>

namespace tessary::core {

// The filter engine's four counters, as reported by core.health.
struct EngineStats {
  std::uint64_t lists_loaded = 0;
  std::uint64_t network_rules = 0;
  std::uint64_t user_rules = 0;
  std::uint64_t allow_rules = 0;
};

// Profile state shared by the profile-scoped handlers; guarded by
// CoreState::profiles_mutex.
struct ProfilesState {
  std::optional<std::string> data_dir;
};

struct CoreState {
  EngineStats engine_stats;
  std::shared_mutex open_dns_modes_mutex;
  std::mutex profiles_mutex;
  ProfilesState profiles;
};

}  // namespace tessary::core
