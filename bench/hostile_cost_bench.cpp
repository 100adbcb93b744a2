// What hostile callers can cost the core. Through the pipe against the built
// core: the time of one request of each method with about 1 MiB in its text
// parameters (hosts of many labels, long paths, long ids and names, a
// history query that almost matches a title twice its size), and the peak
// memory of the process after 2,000 refused permission decisions that each
// carry a 1 MiB container id. In the library: the time of one
// certificate-exception grant with 10,000 and with 500,000 exceptions held.
// Usage: hostile_cost_bench [MiB per request, default 1] [--skip-memory]
// (run it with 1 and 4 to see that each request's cost grows linearly).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "certificates/certificate_exceptions.h"
#include "core_process.h"

using tessary::protocol::CoreSession;
using tessary::protocol::kTestKey;

namespace {

// The size of the text of each request: 1 MiB unless the command line says
// otherwise.
std::size_t g_request_bytes = 1 << 20;

// Wall-clock seconds elapsed since `start`, on the steady clock, as a fractional number.
double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Concatenates `piece` `times` times after a single reservation. For example, repeat("a.", 3)
// gives "a.a.a.", and times = 0 gives an empty string.
std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// "a.a.a....com": 524,288 one-letter ASCII labels.
std::string many_labels() { return repeat("a.", g_request_bytes / 2) + "com"; }
// 262,144 labels of a Cyrillic letter and a Latin one, the IDNA case.
std::string many_idna_labels() { return repeat("\xD0\xB0" "b.", g_request_bytes / 4) + "com"; }
// A single word of `g_request_bytes` letters, which is 1,048,576 characters at the default size.
std::string long_word() { return std::string(g_request_bytes, 'x'); }

// Returns the first "profile_id" value found in an answer line. Every profile-bound request
// depends on this id, so an answer without one ends the process with status 1 and prints its first
// 200 characters.
std::string profile_id_of(const std::string& line) {
  std::smatch m;
  if (!std::regex_search(line, m, std::regex("\"profile_id\":\"([^\"]*)\""))) {
    std::fprintf(stderr, "unexpected answer: %.200s\n", line.c_str());
    std::exit(1);
  }
  return m[1];
}

// Reads the VmHWM line of `/proc/<pid>/status`. `strtol` skips the padding after the colon, so
// "VmHWM:   5120 kB" gives 5120. Returns -1 when the line is missing or the file cannot be read.
long peak_rss_kib(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// One timed request: `name` labels the output row and `line` is the request text sent to the core.
struct Case {
  std::string name;
  std::string line;
};

// One request per method, each with about 1 MiB of text; a few methods get a
// second case for another parameter.
std::vector<Case> one_mib_requests(const std::string& pid) {
  // At 1 MiB, `hosts` is 524,288 "a." pieces plus "com" (1,048,579 bytes). `idna` uses 4-byte
  // pieces: the 2-byte Cyrillic letter, "b" and a dot, repeated 262,144 times. Repeated pieces
  // elsewhere are divided by their own length so each request stays near the size limit. For
  // example, "utm_source=x&page=1&" is 20 bytes, so it is repeated 52,428 times.
  const std::string hosts = many_labels();
  const std::string idna = many_idna_labels();
  const std::string word = long_word();
  const std::string site = "https://" + hosts + "/";
  const std::string idna_site = "https://" + idna + "/";
  const std::string query = "https://example.com/?" + repeat("utm_source=x&page=1&", g_request_bytes / 20);
  const std::string path = "https://example.com/" + repeat("a/", g_request_bytes / 2);
  // The profile_id field, ready to splice into the params of every profile-bound method.
  const std::string p = R"("profile_id":")" + pid + "\"";
  auto req = [](const std::string& method, const std::string& params) {
    return R"({"id":"b","method":")" + method + R"(","params":{)" + params + "}}";
  };
  // Keys and values are inserted without escaping, so every value must avoid raw quotes and
  // backslashes. The update manifest is therefore written with \" so that it arrives as a JSON
  // string holding JSON.
  auto str = [](const std::string& key, const std::string& value) {
    return "\"" + key + "\":\"" + value + "\"";
  };
  // The divisors match the piece lengths: {"mode":"vesk_dns"}, is 20 bytes,
  // {"suffix":"corp.example"}, is 26, "AAAA", is 7, "xn--d1aqf." is 10, "k=v&" is 4, and "1," is
  // 2. The long-title visit is listed before the near-match search so that the search has that
  // title to scan.
  return {
      {"core.health", req("core.health", str("pad", word))},
      {"profile.create (name)", req("profile.create", str("display_name", word) + "," + str("kek_b64", kTestKey))},
      {"profile.create (passphrase)", req("profile.create", str("display_name", "n") + "," + str("passphrase", word))},
      {"profile.list", req("profile.list", str("pad", word))},
      {"profile.unlock", req("profile.unlock", str("profile_id", word) + "," + str("passphrase", word))},
      {"profile.lock", req("profile.lock", str("profile_id", word))},
      {"history.addVisit (host)", req("history.addVisit", p + "," + str("url", site) + "," + str("title", word))},
      {"history.addVisit (path)", req("history.addVisit", p + "," + str("url", path))},
      {"history.search", req("history.search", p + "," + str("query", word))},
      // A query that almost matches a title twice its size: a search that
      // compared the query in full at every place would cost the square of
      // their size.
      {"history.addVisit (long title)", req("history.addVisit", p + "," + str("url", "https://long.example/") + "," + str("title", repeat("a", 2 * g_request_bytes)))},
      {"history.search (almost the title)", req("history.search", p + "," + str("query", repeat("a", g_request_bytes - 1) + "b"))},
      {"bookmark.add", req("bookmark.add", p + "," + str("url", site) + "," + str("title", word))},
      {"profile.pipelinePolicy", req("profile.pipelinePolicy", str("profile_type", word))},
      {"dns.setOpenModes (many modes)", req("dns.setOpenModes", R"("modes":[)" + repeat(R"({"mode":"vesk_dns"},)", g_request_bytes / 20) + R"({"mode":"system"}])")},
      {"dns.setOpenModes", req("dns.setOpenModes", R"("modes":[{"mode":"doh_attempt","resolver_url":")" + site + R"("}])")},
      {"dns.effectiveMode", req("dns.effectiveMode", str("pad", word))},
      {"proxy.effectiveChromium (bypass list)", req("proxy.effectiveChromium",
                                      R"("profile_proxy":{"config":{"kind":"http","host":"p.lan","port":8080},"bypass":[)" +
                                          repeat(R"({"suffix":"corp.example"},)", g_request_bytes / 26) + R"("local_network"]})")},
      {"proxy.effectiveChromium (host)", req("proxy.effectiveChromium",
                                      R"("profile_proxy":{"config":{"kind":"http","host":")" + hosts +
                                          R"(","port":8080},"bypass":[{"suffix":")" + hosts + R"("}]})")},
      {"blocking.classify (IDNA url)", req("blocking.classify", str("url", idna_site) + "," + str("first_party", "https://example.com/"))},
      {"blocking.classify (url)", req("blocking.classify", str("url", site) + "," + str("first_party", "https://example.com/"))},
      {"permissions.check (IDNA origin)", req("permissions.check", p + "," + str("origin", idna_site) + R"(,"permission":"camera")")},
      {"permissions.check", req("permissions.check", p + "," + str("origin", site) + "," + str("container_id", word) + R"(,"permission":"camera")")},
      {"permissions.recordDecision", req("permissions.recordDecision", p + "," + str("origin", site) + "," + str("container_id", word) + R"(,"permission":"usb","decision":"allow")")},
      {"permissions.dashboard", req("permissions.dashboard", p)},
      {"downloads.classify (dots)", req("downloads.classify", str("filename", hosts + ".exe"))},
      {"downloads.classify", req("downloads.classify", str("filename", word + ".exe") + "," + str("mime", word) + "," + str("source_scheme", word))},
      {"certificates.grantException", req("certificates.grantException", p + "," + str("host", hosts) + "," + str("error_kind", word))},
      {"certificates.checkException", req("certificates.checkException", p + "," + str("host", hosts) + "," + str("error_kind", word))},
      {"certificates.evaluatePins (chain)", req("certificates.evaluatePins", p + "," + str("host", "a.example") + R"(,"chain_spki_sha256_b64":[)" + repeat(R"("AAAA",)", g_request_bytes / 7) + R"("AAAA"])")},
      {"certificates.evaluatePins", req("certificates.evaluatePins", p + "," + str("host", hosts) + "," + str("leaf_spki_sha256_b64", word))},
      {"url.inspect (IDNA labels)", req("url.inspect", str("text", idna_site))},
      {"url.inspect (ASCII labels)", req("url.inspect", str("text", site))},
      {"url.inspect (one IDNA label)", req("url.inspect", str("text", "https://" + repeat("\xD0\xB4", g_request_bytes / 2) + ".com/"))},
      {"url.inspect (one xn-- label)", req("url.inspect", str("text", "https://xn--" + repeat("a", g_request_bytes) + "-7sb.com/"))},
      {"url.inspect (xn-- labels)", req("url.inspect", str("text", "https://" + repeat("xn--d1aqf.", g_request_bytes / 10) + "com/"))},
      {"url.inspect (path)", req("url.inspect", str("text", path))},
      {"url.inspect (search words)", req("url.inspect", str("text", repeat("a ", g_request_bytes / 2)))},
      {"url.strip (labels)", req("url.strip", str("url", site + "?utm_source=x"))},
      {"url.strip (query)", req("url.strip", str("url", query))},
      {"url.isThirdParty", req("url.isThirdParty", str("top_level_host", hosts) + "," + str("resource_host", "b." + hosts))},
      {"url.isThirdParty (IDNA)", req("url.isThirdParty", str("top_level_host", idna) + "," + str("resource_host", idna))},
      {"vesk.review", req("vesk.review", str("url", "pindara://open?" + repeat("k=v&", g_request_bytes / 4)))},
      {"vesk.review (host)", req("vesk.review", str("url", "pindara://" + hosts + "/open?sig=1"))},
      {"update.check (manifest)", req("update.check", str("manifest_json", R"({\"notes\":[)" + repeat("1,", g_request_bytes / 2) + R"(1]})") + "," + str("signature_b64", "AAAA") + "," + str("current_version", "1.0.0"))},
      {"update.check", req("update.check", str("manifest_json", word) + "," + str("signature_b64", word) + "," + str("current_version", word))},
      {"update.buildRequest", req("update.buildRequest", str("current_version", word) + "," + str("platform", word))},
      // Last: the source-host hashing of the filter engine.
      {"blocking.classify (first party)", req("blocking.classify", str("url", "https://ads.example.com/a.js") + "," + str("first_party", site))},
  };
}

// A single core session serves every case, and a profile is created first so profile-bound methods
// get a real id. Each time runs from sending the request to receiving its answer, pipe transfer
// included, and the first 60 characters of the answer are printed.
void time_requests() {
  CoreSession core;
  const std::string pid = profile_id_of(core.call(
      R"({"id":"p","method":"profile.create","params":{"display_name":"Bench","kek_b64":")" + kTestKey + "\"}}"));
  // The size in the header is `g_request_bytes >> 20`, so the default prints "one 1 MiB request".
  std::printf("%-36s %12s  answer\n", ("one " + std::to_string(g_request_bytes >> 20) + " MiB request").c_str(), "ms");
  for (const Case& c : one_mib_requests(pid)) {
    auto start = std::chrono::steady_clock::now();
    std::string answer = core.call(c.line);
    std::printf("%-36s %12.1f  %.60s\n", c.name.c_str(), seconds_since(start) * 1000, answer.c_str());
    // Flushing after each row shows progress even if a later case takes a long time.
    std::fflush(stdout);
  }
}

// 2,000 refused decisions, each with a 1 MiB container id, sent in batches so
// the pipe stays full.
void audit_peak_memory() {
  // A fresh core process is used, so the peak left by the timed requests does not count here. The
  // baseline is read after the profile exists.
  CoreSession core;
  const std::string pid = profile_id_of(core.call(
      R"({"id":"p","method":"profile.create","params":{"display_name":"Bench","kek_b64":")" + kTestKey + "\"}}"));
  const long before = peak_rss_kib(core.pid());
  // The line carries its own trailing newline because it goes out through `send`. Its container id
  // is fixed at 1 MiB, whatever size the command line chose.
  const std::string line = R"({"id":"r","method":"permissions.recordDecision","params":{"profile_id":")" + pid +
                           R"(","origin":"https://example.com/","permission":"usb","decision":"allow","container_id":")" +
                           std::string(1 << 20, 'c') + "\"}}\n";
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 2000; ++i) {
    core.send(line);
    std::string answer = core.read_line();
    // Each answer is read before the next request is sent. Any answer without PermissionDenied
    // ends the run with status 1.
    if (answer.find("PermissionDenied") == std::string::npos) {
      std::fprintf(stderr, "unexpected answer: %.200s\n", answer.c_str());
      std::exit(1);
    }
  }
  // VmHWM is in KiB, so dividing by 1024 gives MiB. For example, 204,800 KiB prints as 200.0.
  std::printf("\naudit queue: 2,000 refused decisions with a 1 MiB container id: peak %.1f MiB "
              "(%.1f MiB before), %.1f s\n",
              peak_rss_kib(core.pid()) / 1024.0, before / 1024.0, seconds_since(start));
}

// Grants of distinct hosts: the time of one grant once `held` exceptions are
// stored.
double grant_microseconds(std::size_t held) {
  using namespace tessary::certificates;
  // Uses the same container type as the store's exceptions field, built fresh on every call, so
  // the two measured sizes share no state.
  decltype(CertificateStore::exceptions) exceptions;
  auto grant = [&](std::size_t i) {
    // Every grant uses a distinct host ("host<i>.example") on port 443, with the same error kind,
    // duration and temporary scope.
    ExceptionRequest request{"host" + std::to_string(i) + ".example", 443, "unknown", 3600,
                             ExceptionScope::Temporary};
    // Uses a fixed clock value for every grant. Any refused grant ends the process with status 1.
    if (!grant_certificate_exception(exceptions, request, 1'700'000'000, false).ok()) std::exit(1);
  };
  // Fills the container to `held` exceptions without timing.
  for (std::size_t i = 0; i < held; ++i) grant(i);
  constexpr std::size_t kTimed = 2000;
  auto start = std::chrono::steady_clock::now();
  // The timed grants use indices held to held + 1999, so each one adds a new host instead of
  // repeating one, and the container grows by 2,000 while being timed.
  for (std::size_t i = 0; i < kTimed; ++i) grant(held + i);
  // Average microseconds per timed grant: total seconds × 1,000,000 / 2,000.
  return seconds_since(start) * 1e6 / kTimed;
}

}  // namespace

// Any argument that parses as a positive number sets the size in MiB, so "4" gives 4 << 20 =
// 4,194,304 bytes. Other arguments parse to 0 and are ignored unless they are --skip-memory.
int main(int argc, char** argv) {
  bool skip_memory = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--skip-memory") == 0) {
      skip_memory = true;
    } else if (const long mib = std::strtol(argv[i], nullptr, 10); mib > 0) {
      g_request_bytes = static_cast<std::size_t>(mib) << 20;
    }
  }
  // Runs the pipe timings, then the in-library grant timings, then the memory run last unless it
  // was skipped.
  time_requests();
  const double small = grant_microseconds(10'000);
  // Holds 50 times more exceptions than the first measurement. A printed ratio near 1 means the
  // cost of one grant did not grow with the number held.
  const double large = grant_microseconds(500'000);
  std::printf("\ncertificates.grantException in the library: %.2f us at 10k exceptions, %.2f us at "
              "500k (ratio %.2f)\n",
              small, large, large / small);
  if (!skip_memory) audit_peak_memory();
  return 0;
}
