// history.addVisit, history.search, bookmark.add.

#include "common/time.h"
#include "core/handlers/handlers.h"
#include "core/params.h"
#include "history/bookmark_store.h"
#include "history/history_store.h"
#include "sessions/profile_session.h"

namespace tessary::core {
namespace {

constexpr std::uint64_t kDefaultSearchLimit = 50;

// Runs `work` with the open session of `profile_id` and its keyring, under
// the profiles lock and the keyring's read lock. A profile without a session
// or whose keyring has been emptied is locked.
template <class Work>
HandlerResult with_profile_keyring(CoreState& state, std::string_view profile_id, Work work) {
  TRY_ASSIGN(const sessions::OpenSession session,
             sessions::lock_open_session(state.profiles, profile_id));
  auto reader = session->unlocked->read_keyring();
  if (reader.keyring() == nullptr) return profile_locked_error();
  return work(*session, *reader.keyring());
}

json::Value single(std::string_view key, json::Value value) {
  json::Object o;
  o.set(std::string(key), std::move(value));
  return json::Value(std::move(o));
}

}  // namespace

json::Value visits_to_json(const std::vector<history::HistoryEntry>& entries) {
  json::Array items;
  items.reserve(entries.size());
  for (const auto& e : entries) {
    json::Object o;
    o.reserve(5);  // never regrown: a move of a short text would leave a copy behind
    insert_json_string(o, "id", e.id);
    insert_json_string(o, "title", e.title);
    insert_json_string(o, "url", e.url);
    insert_json_i64(o, "visit_count", e.visit_count);
    insert_json_i64(o, "visited_at", e.visited_at);
    items.emplace_back(std::move(o));
  }
  return json::Value(std::move(items));
}

HandlerResult handle_history_add_visit(CoreState& state, const json::Value& params) {
  TRY_ASSIGN(std::string_view profile_id, require_str_param(params, "profile_id"));
  TRY_ASSIGN(std::string_view url, require_str_param(params, "url"));
  // A title that is not a text is stored as none, and a time that is no
  // whole number of seconds as now (a front end may well send fractions of a
  // second): either way the visit itself is kept, under its own URL, and no
  // protection depends on its title or time.
  std::string_view title = optional_str_param(params, "title").value_or("");
  const std::int64_t visited_at = optional_i64_param(params, "visited_at").value_or(unix_seconds_now());
  // Read as absent, an unreadable flag would record what the caller asked to
  // keep out of history.
  TRY_ASSIGN(const std::optional<bool> recording, checked_bool_param(params, "recording_enabled"));

  return with_profile_keyring(
      state, profile_id,
      [&](sessions::ProfileSession& session, const vault::UnlockedKeyring& keyring) -> HandlerResult {
        TRY_ASSIGN(std::optional<std::string> visit_id,
                   history::record_visit(session.history(), keyring, url, title, visited_at,
                                         recording.value_or(true)));
        return single("visit_id", visit_id ? json::Value(std::move(*visit_id)) : json::Value());
      });
}

HandlerResult handle_history_search(CoreState& state, const json::Value& params) {
  TRY_ASSIGN(std::string_view profile_id, require_str_param(params, "profile_id"));
  TRY_ASSIGN(std::string_view query, require_str_param(params, "query"));
  // A limit that is no whole number from 0 up (-1 among them) is the
  // default: the answer goes to the caller that asked, so a longer list
  // weakens nothing.
  const std::uint64_t max_results = optional_u64_param(params, "limit").value_or(kDefaultSearchLimit);

  return with_profile_keyring(
      state, profile_id,
      [&](sessions::ProfileSession& session, const vault::UnlockedKeyring& keyring) -> HandlerResult {
        TRY_ASSIGN(auto entries, history::search_history(session.history(), keyring, query, max_results));
        json::Value results = visits_to_json(entries);
        history::wipe_entries(entries);  // the answer holds the only copy left
        return single("results", std::move(results));
      });
}

HandlerResult handle_bookmark_add(CoreState& state, const json::Value& params) {
  TRY_ASSIGN(std::string_view profile_id, require_str_param(params, "profile_id"));
  TRY_ASSIGN(std::string_view url, require_str_param(params, "url"));
  std::string_view title = optional_str_param(params, "title").value_or("");
  std::int64_t created_at = unix_seconds_now();

  return with_profile_keyring(
      state, profile_id,
      [&](sessions::ProfileSession& session, const vault::UnlockedKeyring& keyring) -> HandlerResult {
        TRY_ASSIGN(history::BookmarkAddResult added,
                   history::add_bookmark(session.bookmarks(), keyring, url, title, {}, std::nullopt,
                                         created_at));
        json::Object o;
        insert_json_string(o, "bookmark_id", added.bookmark_id);
        insert_json_string(o, "status", added.duplicate ? "duplicate" : "added");
        return json::Value(std::move(o));
      });
}

}  // namespace tessary::core
