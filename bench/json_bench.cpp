// The JSON reader and writer alone, on typical request lines and results;
// then whole lines through the core (read, dispatch, answer written).
#include <benchmark/benchmark.h>

#include "common/json.h"
#include "core/request.h"
#include "core/response.h"
#include "core/run_core.h"
#include "core/startup.h"

namespace {

// The smallest request: an id and a method, with no params, so it measures the fixed cost of
// reading a request line.
const std::string kHealth = R"({"id":"42","method":"core.health"})";
const std::string kVisit =
    R"({"id":"7f9c2ba4-e88f-41a4-a4c3-6b1d5e1f9a00","method":"history.addVisit","params":{"profile_id":"3b7e1f2a-9c4d-4e8f-a1b2-c3d4e5f60718","url":"https://www.example.com/articles/2026/12/privacy-in-practice?utm_source=news&ref=home","title":"Privacy in practice \u2014 a field guide","visited_at":1765540000,"recording_enabled":true}})";

void BM_ParseRequestHealth(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tessary::core::parse_request(kHealth));
  // Iterations times the line length lets the report show bytes per second; with the same line
  // each time, the totals of the benchmarks are comparable per byte.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kHealth.size()));
}
BENCHMARK(BM_ParseRequestHealth);

void BM_ParseRequestVisit(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tessary::core::parse_request(kVisit));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kVisit.size()));
}
BENCHMARK(BM_ParseRequestVisit);

void BM_ParseGeneric(benchmark::State& state) {
  // The same line as BM_ParseRequestVisit, through the generic JSON reader alone, so the two
  // figures compare the generic tree with reading a request.
  for (auto _ : state) benchmark::DoNotOptimize(tessary::json::parse(kVisit));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kVisit.size()));
}
BENCHMARK(BM_ParseGeneric);

void BM_WriteHealthResponse(benchmark::State& state) {
  using tessary::json::Object;
  using tessary::json::Value;
  // The result is built once before the loop, so only writing the answer line is timed.
  Object engine;
  engine.set("allow_rules", 0);
  engine.set("lists_loaded", 1);
  engine.set("network_rules", 276);
  engine.set("user_rules", 0);
  Object result;
  result.set("ok", true);
  result.set("engine", Value(std::move(engine)));
  Value v(std::move(result));
  std::string out;
  for (auto _ : state) {
    // The string lives outside the loop and is cleared each time, so the timing is of writing the
    // line rather than of creating a new string.
    out.clear();
    tessary::core::write_result_line(out, "42", v);
    // Passing the buffer to DoNotOptimize keeps the compiler from dropping the write as unused.
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_WriteHealthResponse);

void BM_WriteErrorResponse(benchmark::State& state) {
  // The error is made once before the loop, like the result above, so only the error line's
  // writing is timed.
  auto e = tessary::core_error_new(tessary::ErrorCode::ProtocolViolation, "Unknown method: x");
  std::string out;
  for (auto _ : state) {
    out.clear();
    tessary::core::write_error_line(out, "42", e);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_WriteErrorResponse);

// One whole line through the core, from text to answer, for the cheapest
// method and for the one every network request of a page makes.
void process_lines(benchmark::State& state, const std::vector<std::string>& lines) {
  // The core is started once for the whole benchmark; start-up cost is not in the timed loop.
  auto core = tessary::core::start_core(std::nullopt);
  if (!core.ok()) {
    // Returning before the loop means no iterations run and the benchmark is reported as skipped.
    state.SkipWithError("the core did not start");
    return;
  }
  std::string out;
  std::size_t next = 0;
  for (auto _ : state) {
    out.clear();
    tessary::core::process_line(**core, lines[next], out);
    // Cycles through the lines in order: with four lines, next goes 0, 1, 2, 3, 0 and so on; with
    // one line it stays 0. The vector must not be empty.
    next = next + 1 == lines.size() ? 0 : next + 1;
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_ProcessLineHealth(benchmark::State& state) { process_lines(state, {kHealth}); }
BENCHMARK(BM_ProcessLineHealth);

void BM_ProcessLineClassify(benchmark::State& state) {
  // Four requests taken in turn, with different hosts, first parties and request types (script,
  // script, image, xhr), so the figure is a mean over the mix.
  process_lines(
      state,
      {R"({"id":"1","method":"blocking.classify","params":{"url":"https://www.google-analytics.com/analytics.js","first_party":"https://news.example.org/world/","request_type":"script"}})",
       R"({"id":"2","method":"blocking.classify","params":{"url":"https://news.example.org/static/js/app.bundle.4c1e.js","first_party":"https://news.example.org/world/","request_type":"script"}})",
       R"({"id":"3","method":"blocking.classify","params":{"url":"https://img.news.example.org/2026/08/02/photo-large-1600x900.jpg","first_party":"https://news.example.org/world/","request_type":"image"}})",
       R"({"id":"4","method":"blocking.classify","params":{"url":"https://ib.adnxs.com/ut/v3/prebid","first_party":"https://shop.example.com/","request_type":"xhr"}})"});
}
BENCHMARK(BM_ProcessLineClassify);

}  // namespace
