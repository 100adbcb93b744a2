// The filter engine: every network filter of the given lists in one
// read-only store, checked against requests. Built once; only the
// regular-expression cache inside changes afterwards, behind the engine's
// mutex, which a check holds from start to end.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "filter_engine/engine_buffer.h"
#include "filter_engine/filter_set.h"
#include "filter_engine/network_matchers.h"
#include "filter_engine/regex_manager.h"
#include "filter_engine/request.h"
#include "filter_engine/resource_storage.h"

namespace tessary::filter_engine {

// Whether a filter matched, and what is known about it: a store built
// without debug mode gives no details.
struct FilterMatchState {
  bool matched = false;
  std::optional<MatchedFilter> details;
};

struct CheckResult {
  std::optional<std::string> redirect;       // a "data:" URL of the redirect resource
  std::optional<std::string> rewritten_url;  // the URL with removed query parameters
  FilterMatchState filter;                   // the blocking filter
  FilterMatchState exception;                // the exception filter
  bool important = false;                    // the blocking filter is "important"
};

// What a check already knows besides the request.
struct CheckOptions {
  // A blocking verdict was reached elsewhere: no blocking list is consulted
  // (the important filters aside) and exceptions are looked for.
  bool already_matched = false;
  // Look for exceptions even when no blocking filter matched.
  bool force_check_exceptions = false;
};

// How the store is built.
struct BuildOptions {
  // Fuse the token-less filters of a list that share a mask into one stored
  // filter (never those of the removeparam list), so that a request tries
  // one filter where it would try each.
  bool fuse_tokenless_filters = false;
};

class FilterEngine {
 public:
  // Parses every line of every list and writes the store. Never fails:
  // lines that yield no filter are counted as unused.
  static FilterEngine from_filter_set(FilterSet set, BuildOptions options);

  FilterEngine(FilterEngine&&) noexcept = default;
  FilterEngine& operator=(FilterEngine&&) noexcept = default;

  // Decides what the engine says about one request (see check_request.cpp);
  // a redirect names one of the engine's own resources.
  CheckResult check_request(const Request& request, CheckOptions options = {}) const;

  const EngineBuffer& storage() const { return *storage_; }
  // The redirect resources; empty unless a caller adds some.
  InMemoryResourceStorage& resources() { return resources_; }

  // Runs `f` with the regular-expression cache, under the engine's mutex.
  template <class F>
  auto with_regex_manager(F&& f) const {
    std::lock_guard lock(regex_->mutex);
    return f(regex_->manager);
  }

  // Tags whose tagged filters apply; empty unless a caller adds some.
  std::set<std::string> enabled_tags;

 private:
  struct GuardedRegexManager {
    std::mutex mutex;
    RegexManager manager;
  };

  explicit FilterEngine(std::shared_ptr<const EngineBuffer> storage);

  std::shared_ptr<const EngineBuffer> storage_;
  std::unique_ptr<GuardedRegexManager> regex_;
  InMemoryResourceStorage resources_;
};

}  // namespace tessary::filter_engine
