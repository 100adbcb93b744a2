// The one state object that every request handler works on.
#pragma once

#include <cstdint>

#include "blocking/blocking_engine.h"
#include "common/guarded.h"
#include "dns/open_modes.h"
#include "sessions/profile_session.h"

namespace tessary::core {

// The filter engine's four counters, as reported by core.health.
using EngineStats = blocking::EngineStats;

using GuardedDnsModes = SharedGuarded<dns::OpenDnsModes>;

class CoreState {
 public:
  CoreState(sessions::ProfilesState profiles_state, blocking::BlockingEngine blocking)
      : engine_stats(blocking.stats),
        profiles(std::move(profiles_state)),
        filter_engine_(std::move(blocking.engine)) {}

  // Fixed at start-up.
  const EngineStats engine_stats;
  // The DNS modes the front end has open, reachable only through their
  // reader-writer lock: read beside other readers, replaced whole by one
  // writer. Every process starts with system alone.
  GuardedDnsModes open_dns_modes{dns::initial_open_dns_modes()};
  // The registry and the open sessions, reachable only through their lock:
  // a profile-scoped handler takes it with its session lookup
  // (sessions::lock_open_session) and holds it until its answer exists.
  sessions::GuardedProfiles profiles;

  // Built once at start-up from the built-in list; it guards its own
  // regular-expression cache, so no state lock is taken around it.
  const filter_engine::FilterEngine& filter_engine() const { return filter_engine_; }

 private:
  filter_engine::FilterEngine filter_engine_;
};

}  // namespace tessary::core
