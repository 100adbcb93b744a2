// Feeds arbitrary bytes through the line handling, the request reader and the
// dispatcher, line by line as the request loop does, on fresh in-memory
// profiles for every input, and checks the answers, not only that nothing
// crashes:
// - every answer is one JSON line {"id", "result"} or {"id", "error"} whose
//   id is the request's ("unknown" for a request that could not be read),
//   and an error object holds its seven keys in their order;
// - once a profile is locked, every store method naming it answers
//   ProfileLocked (the target asks each one itself);
// - a visit acknowledged is found by a search naming its URL whenever its
//   profile is unlocked, also after it was locked and unlocked again or
//   unlocked a second time: without a data directory a profile's history
//   lasts as long as the process (asked right away and again at the end);
// - a checked parameter (every optional parameter but the few whose default
//   is as strong as anything they could say) is never taken as absent when
//   given, not null, with a JSON type it can never be read as: the request
//   fails.
// A broken rule traps, so that libFuzzer reports the input.
//
// "$1" to "$9" in a line stand for the id of the first to ninth profile that
// this input created, so that one input can create a profile, unlock it,
// record, search and lock it (see fuzz/corpus/request and fuzz/request.dict).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/text.h"
#include "core/request.h"
#include "core/run_core.h"
#include "core/startup.h"

namespace {

namespace core = tessary::core;
namespace json = tessary::json;

[[noreturn]] void violation(const char* rule) {
  std::fprintf(stderr, "request_fuzz: broken rule: %s\n", rule);
  __builtin_trap();
}

void check(bool holds, const char* rule) {
  if (!holds) violation(rule);
}

core::CoreState& state() {
  static std::unique_ptr<core::CoreState> s = [] {
    auto r = core::start_core(std::nullopt);
    check(r.ok(), "the core starts without a data directory");
    return std::move(r).value();
  }();
  return *s;
}

// Every input starts as a new process would: no profile, no session, the
// DNS modes of start-up. The state is put back at the end of the input that
// changed it, so that what an input allocates is freed within it and
// libFuzzer does not take the kept state for a leak (its leak check scans the
// whole heap). The profiles are opened afresh only after an input that may
// have added one, which costs more than most inputs; the filter engine never
// changes and is kept.
void reset(core::CoreState& s, bool profiles_touched) {
  if (profiles_touched) {
    auto profiles = core::open_profiles(std::nullopt);
    check(profiles.ok(), "in-memory profiles open");
    *s.profiles.lock() = std::move(*profiles);
  }
  *s.open_dns_modes.write() = tessary::dns::initial_open_dns_modes();
}

constexpr std::array<std::string_view, 7> kErrorKeys = {
    "code", "message", "severity", "retryable", "recommended_action", "correlation_id",
    "diagnostics"};

// The methods that work on a profile's session and need it unlocked.
constexpr std::array<std::string_view, 9> kStoreMethods = {
    "history.addVisit",          "history.search",
    "bookmark.add",              "permissions.check",
    "permissions.recordDecision", "permissions.dashboard",
    "certificates.grantException", "certificates.checkException",
    "certificates.evaluatePins"};

bool is_store_method(std::string_view method) {
  for (std::string_view m : kStoreMethods)
    if (m == method) return true;
  return false;
}

// Parameters that must be refused when given (not null) with a JSON kind
// other than the ones listed; a value of a listed kind may still be refused.
struct CheckedParam {
  std::string_view method;
  std::string_view key;
  std::array<json::Kind, 3> kinds;  // repeats stand for fewer kinds
};
constexpr json::Kind kText = json::Kind::String;
constexpr json::Kind kFlag = json::Kind::Bool;
constexpr json::Kind kNegative = json::Kind::Int;  // a non-negative integer is UInt
constexpr json::Kind kUInt = json::Kind::UInt;
constexpr json::Kind kFloat = json::Kind::Float;
constexpr json::Kind kObject = json::Kind::Object;
constexpr json::Kind kArray = json::Kind::Array;
constexpr std::array<CheckedParam, 24> kCheckedParams = {{
    {"profile.create", "passphrase", {kText, kText, kText}},
    {"profile.create", "kek_b64", {kText, kText, kText}},
    {"profile.create", "profile_type", {kText, kObject, kObject}},
    {"profile.unlock", "passphrase", {kText, kText, kText}},
    {"profile.unlock", "kek_b64", {kText, kText, kText}},
    {"history.addVisit", "recording_enabled", {kFlag, kFlag, kFlag}},
    {"profile.pipelinePolicy", "profile_type", {kText, kObject, kObject}},
    {"proxy.effectiveChromium", "profile_proxy", {kObject, kArray, kArray}},
    {"proxy.effectiveChromium", "container_proxy", {kObject, kArray, kArray}},
    {"blocking.classify", "first_party", {kText, kText, kText}},
    {"blocking.classify", "request_type", {kText, kText, kText}},
    {"permissions.check", "container_id", {kText, kText, kText}},
    {"permissions.recordDecision", "container_id", {kText, kText, kText}},
    {"downloads.classify", "source_scheme", {kText, kText, kText}},
    {"downloads.classify", "mime", {kText, kText, kText}},
    {"downloads.classify", "source_had_cert_error", {kFlag, kFlag, kFlag}},
    {"downloads.classify", "policy", {kObject, kArray, kArray}},
    {"certificates.grantException", "minutes", {kNegative, kUInt, kFloat}},
    {"certificates.grantException", "port", {kUInt, kFloat, kFloat}},
    {"certificates.grantException", "error_kind", {kText, kText, kText}},
    {"certificates.grantException", "hsts", {kFlag, kFlag, kFlag}},
    {"certificates.checkException", "port", {kUInt, kFloat, kFloat}},
    {"update.check", "platform", {kText, kText, kText}},
    {"update.buildRequest", "platform", {kText, kText, kText}},
}};

// True when `params` gives a checked parameter of `method` a kind it can
// never be read as.
bool has_unreadable_checked_param(std::string_view method, const json::Value& params) {
  for (const CheckedParam& checked : kCheckedParams) {
    if (checked.method != method) continue;
    const json::Value* value = params.find(checked.key);
    if (value == nullptr || value->is_null()) continue;
    bool readable = false;
    for (json::Kind kind : checked.kinds) readable = readable || value->kind() == kind;
    if (!readable) return true;
  }
  return false;
}

const std::string* string_member(const json::Value& value, std::string_view key) {
  const json::Value* member = value.find(key);
  return member != nullptr ? member->if_string() : nullptr;
}

void check_error_object(const json::Value& value) {
  const json::Object* error = value.if_object();
  check(error != nullptr && error->size() == kErrorKeys.size(), "an error has seven keys");
  std::size_t i = 0;
  for (const auto& [key, member] : *error) {
    check(key == kErrorKeys[i], "an error's keys come in their order");
    if (key == "retryable") {
      check(member.is_bool(), "retryable is a boolean");
    } else if (key == "diagnostics") {
      const json::Object* diagnostics = member.if_object();
      check(diagnostics != nullptr, "diagnostics is an object");
      for (const auto& [name, text] : *diagnostics) check(text.is_string(), "diagnostics hold texts");
    } else {
      check(member.is_string(), "an error's texts are strings");
    }
    ++i;
  }
  check(!string_member(value, "code")->empty(), "an error has a code");
}

// One answer, read back after its frame was checked.
struct Answer {
  json::Value doc;
  const json::Value* result = nullptr;  // exactly one of result and error
  const json::Value* error = nullptr;

  std::string_view code() const {
    return error ? std::string_view(*string_member(*error, "code")) : std::string_view();
  }
};

Answer read_answer(const std::string& out, std::string_view id) {
  check(!out.empty() && out.back() == '\n' && out.find('\n') == out.size() - 1,
        "an answer is one line");
  auto parsed = json::parse(std::string_view(out).substr(0, out.size() - 1));
  check(parsed.ok() && parsed->is_object(), "an answer is a JSON object");
  Answer answer{std::move(*parsed)};
  const json::Object& members = *answer.doc.if_object();
  check(members.size() == 2, "an answer has two members");
  const auto& [first_key, first] = *members.begin();
  check(first_key == "id" && first.is_string() && *first.if_string() == id,
        "an answer carries the request's id");
  const auto& [second_key, second] = *(members.begin() + 1);
  if (second_key == "error") {
    check_error_object(second);
    answer.error = &second;
  } else {
    check(second_key == "result", "an answer holds a result or an error");
    answer.result = &second;
  }
  return answer;
}

struct Visit {
  std::string url;
  std::string id;
};

class Session {
 public:
  explicit Session(core::CoreState& s) : state_(s) {}

  void run_line(std::string_view raw) {
    std::string line = expand_profile_ids(raw);
    out_.clear();
    auto outcome = core::process_line(state_, line, out_);
    if (outcome == core::LineOutcome::NotUtf8) {
      stopped_ = true;
      return;
    }
    if (outcome == core::LineOutcome::Skipped) return;

    std::string_view text = line;
    if (text.ends_with('\n')) text.remove_suffix(1);
    if (text.ends_with('\r')) text.remove_suffix(1);
    auto request = core::parse_request(text);
    if (!request.ok()) {
      Answer answer = read_answer(out_, "unknown");
      check(answer.code() == "ProtocolViolation" &&
                string_member(*answer.error, "message")->starts_with("Malformed request: "),
            "an unreadable request is answered as malformed");
      return;
    }
    check(json::parse(text).ok(), "only JSON text is read as a request");
    Answer answer = read_answer(out_, request->id);
    if (request->method == "profile.create" || request->method == "profile.unlock")
      profiles_touched_ = true;
    if (has_unreadable_checked_param(request->method, request->params))
      check(answer.error != nullptr, "an unreadable protective parameter is refused");
    follow(request->method, request->params, answer);
  }

  bool stopped() const { return stopped_; }
  bool profiles_touched() const { return profiles_touched_; }

  // Every visit of a profile that is unlocked now is found by one search.
  void check_visits_kept() {
    for (const auto& [profile_id, visits] : visits_) {
      if (visits.empty() || locked_.contains(profile_id)) continue;
      json::Object params;
      params.set("profile_id", json::Value(profile_id));
      params.set("query", json::Value(std::string()));
      params.set("limit", json::Value(std::int64_t{1} << 32));
      Answer answer = probe("history.search", std::move(params));
      if (answer.doc.is_null()) continue;
      check(answer.result != nullptr, "an unlocked profile's history can be searched");
      for (const Visit& visit : visits) check(found(answer, visit), "an acknowledged visit is kept");
    }
  }

 private:
  // Replaces "$1".."$9" by the ids of the profiles created so far.
  std::string expand_profile_ids(std::string_view raw) const {
    std::string line;
    line.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '$' && i + 1 < raw.size() && raw[i + 1] >= '1' && raw[i + 1] <= '9') {
        std::size_t n = static_cast<std::size_t>(raw[i + 1] - '1');
        if (n < created_.size()) {
          line += created_[n];
          ++i;
          continue;
        }
      }
      line += raw[i];
    }
    return line;
  }

  // Updates what this input knows of its profiles from one answered request
  // and checks the answer against it.
  void follow(std::string_view method, const json::Value& params, const Answer& answer) {
    const std::string* profile_id = string_member(params, "profile_id");
    if (method == "profile.create" && answer.result != nullptr) {
      const std::string* id = string_member(*answer.result, "profile_id");
      check(id != nullptr, "a created profile has an id");
      created_.push_back(*id);
      visits_[*id].clear();
      return;
    }
    if (profile_id == nullptr) return;
    if (method == "profile.unlock" && answer.result != nullptr) {
      // The profile's stores are the ones it had: its visits are all kept.
      locked_.erase(*profile_id);
      visits_[*profile_id];
      return;
    }
    if (method == "profile.lock" && answer.result != nullptr) {
      locked_.insert(*profile_id);
      check_locked(*profile_id);
      return;
    }
    if (!is_store_method(method)) return;
    if (locked_.contains(*profile_id)) {
      check(answer.error != nullptr, "a locked profile's stores answer nothing");
      return;
    }
    if (answer.result == nullptr) return;
    auto open = visits_.find(*profile_id);
    check(open != visits_.end(), "only a profile created or unlocked here has open stores");
    if (method != "history.addVisit") return;
    const std::string* visit_id = string_member(*answer.result, "visit_id");
    const std::string* url = string_member(params, "url");
    if (visit_id == nullptr || url == nullptr) return;  // recording was off
    record_visit(*profile_id, open->second, Visit{*url, *visit_id});
  }

  void record_visit(const std::string& profile_id, std::vector<Visit>& visits, Visit visit) {
    bool known = false;
    for (const Visit& v : visits) {
      if (v.url != visit.url) continue;
      check(v.id == visit.id, "a URL visited again keeps its visit id");
      known = true;
    }
    json::Object params;
    params.set("profile_id", json::Value(profile_id));
    params.set("query", json::Value(visit.url));
    params.set("limit", json::Value(std::int64_t{1} << 32));
    Answer answer = probe("history.search", std::move(params));
    if (!answer.doc.is_null()) {
      check(answer.result != nullptr, "a search naming a visited URL succeeds");
      check(found(answer, visit), "a search naming a visited URL finds it");
    }
    if (!known) visits.push_back(std::move(visit));
  }

  static bool found(const Answer& answer, const Visit& visit) {
    const json::Value* results = answer.result->find("results");
    check(results != nullptr && results->is_array(), "a search answers its results");
    for (const json::Value& entry : *results->if_array()) {
      const std::string* url = string_member(entry, "url");
      const std::string* id = string_member(entry, "id");
      if (url != nullptr && id != nullptr && *url == visit.url && *id == visit.id) return true;
    }
    return false;
  }

  // Asks every store method, with valid parameters, about a locked profile.
  void check_locked(const std::string& profile_id) {
    for (std::string_view method : kStoreMethods) {
      json::Object params;
      params.set("profile_id", json::Value(profile_id));
      params.set("url", json::Value(std::string("https://probe.test/")));
      params.set("query", json::Value(std::string()));
      params.set("origin", json::Value(std::string("https://probe.test")));
      params.set("permission", json::Value(std::string("camera")));
      params.set("decision", json::Value(std::string("allow")));
      params.set("host", json::Value(std::string("probe.test")));
      Answer answer = probe(method, std::move(params));
      if (answer.doc.is_null()) continue;
      check(answer.code() == "ProfileLocked", "a locked profile's stores answer ProfileLocked");
    }
  }

  // Sends one request of the target's own; a null document when its line
  // cannot be sent (a profile id or URL that is not UTF-8).
  Answer probe(std::string_view method, json::Object params) {
    json::Object request;
    request.set("id", json::Value(std::string("probe")));
    request.set("method", json::Value(std::string(method)));
    request.set("params", json::Value(std::move(params)));
    std::string line = json::to_string(json::Value(std::move(request)), json::KeyOrder::AsStored);
    line += '\n';
    std::string out;
    if (core::process_line(state_, line, out) != core::LineOutcome::Answered) return {};
    return read_answer(out, "probe");
  }

  core::CoreState& state_;
  std::string out_;
  bool stopped_ = false;
  bool profiles_touched_ = false;  // a profile may have been added or opened
  std::vector<std::string> created_;
  std::set<std::string> locked_;  // locked here and not unlocked since
  std::map<std::string, std::vector<Visit>> visits_;  // acknowledged, per profile of this input
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  core::CoreState& s = state();
  Session session(s);
  std::string_view input(reinterpret_cast<const char*>(data), size);
  while (!input.empty() && !session.stopped()) {
    std::size_t nl = input.find('\n');
    std::size_t len = nl == std::string_view::npos ? input.size() : nl + 1;
    session.run_line(input.substr(0, len));
    input.remove_prefix(len);
  }
  session.check_visits_kept();
  reset(s, session.profiles_touched());
  return 0;
}
