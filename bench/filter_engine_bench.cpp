// The filter engine: building it from the built-in starter list (done at
// every start) and classifying requests, over a mix of blocked and allowed
// requests, the way blocking.classify does.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "blocking/blocking_engine.h"
#include "blocking/classify.h"
#include "blocking/starter_list.h"
#include "filter_engine/request.h"

namespace {

using tessary::blocking::BlockingEngine;

// Builds the engine from the built-in starter lists alone, with both other build arguments empty,
// and moves it out of the result. Every benchmark that calls it needs a working engine, so a
// failed build aborts the whole run instead of timing an error path.
BlockingEngine starter_engine() {
  auto built = tessary::blocking::build_filter_engine(tessary::blocking::builtin_filter_lists(), {}, {});
  if (!built.ok()) std::abort();
  return std::move(built).value();
}

void BM_BuildStarterEngine(benchmark::State& state) {
  // Each iteration builds a complete engine and drops it at the end of the loop body, so the
  // measured time covers both construction and destruction.
  for (auto _ : state) {
    BlockingEngine engine = starter_engine();
    benchmark::DoNotOptimize(engine);
  }
}
BENCHMARK(BM_BuildStarterEngine)->Unit(benchmark::kMicrosecond);

// A synthetic list of `n` host rules and a share of path and option rules,
// to show how the build grows with the list.
void BM_BuildSyntheticList(benchmark::State& state) {
  // The rule count comes from the registered arguments, 10,000 or 100,000.
  const auto n = static_cast<int>(state.range(0));
  std::string text;
  for (int i = 0; i < n; ++i) {
    switch (i % 4) {
      case 0: text += "||tracker" + std::to_string(i) + ".example^\n"; break;
      case 1: text += "||cdn" + std::to_string(i) + ".example/px/" + std::to_string(i) + "/\n"; break;
      case 2: text += "||ads" + std::to_string(i) + ".example^$third-party\n"; break;
      default: text += "/banner-" + std::to_string(i) + "/*.gif\n"; break;
    }
  }
  // The list is assembled once, before the timed loop, so generating the text is not part of the
  // measurement.
  tessary::blocking::FilterList list;
  list.id = "synthetic";
  list.qualified_id = "subscription:synthetic";
  list.kind = tessary::blocking::FilterListKind::Subscription;
  list.text = text;
  for (auto _ : state) {
    auto built = tessary::blocking::build_filter_engine({list}, {}, {});
    benchmark::DoNotOptimize(built);
  }
  // Items are counted as rules, so the reported rate is rules built per second. At n = 10,000 and
  // 3 iterations that is 30,000 items.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BuildSyntheticList)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Holds one request as classify receives it: the URL, the page it was loaded from, and the request
// type as a text name.
struct Sample {
  const char* url;
  const char* first_party;
  const char* type;
};

// Roughly a third blocked, the rest ordinary page resources.
const std::vector<Sample>& samples() {
  // The function-local static is built on the first call and then shared by both request
  // benchmarks, which receive it by reference.
  static const std::vector<Sample> s = {
      {"https://www.google-analytics.com/analytics.js", "https://news.example.org/world/", "script"},
      {"https://www.googletagmanager.com/gtm.js?id=GTM-ABC123", "https://news.example.org/world/", "script"},
      {"https://securepubads.g.doubleclick.net/tag/js/gpt.js", "https://news.example.org/world/", "script"},
      {"https://ib.adnxs.com/ut/v3/prebid", "https://news.example.org/world/", "xhr"},
      {"https://www.facebook.com/tr?id=123&ev=PageView&noscript=1", "https://shop.example.com/", "image"},
      {"https://static.hotjar.com/c/hotjar-123.js?sv=6", "https://shop.example.com/", "script"},
      {"https://bat.bing.com/action/0?ti=1&Ver=2", "https://shop.example.com/cart", "ping"},
      {"https://cdn.example.net/lib/coinhive.min.js", "https://games.example/", "script"},
      {"https://imasdk.googleapis.com/js/sdkloader/ima3.js", "https://www.cbsnews.com/live/", "script"},
      {"https://news.example.org/static/css/site.7f3a.css", "https://news.example.org/world/", "stylesheet"},
      {"https://news.example.org/static/js/app.bundle.4c1e.js", "https://news.example.org/world/", "script"},
      {"https://img.news.example.org/2026/08/02/photo-large-1600x900.jpg", "https://news.example.org/world/", "image"},
      {"https://fonts.gstatic.com/s/inter/v12/UcC73FwrK3iLTeHuS_fvQtMwCp50KnMa1ZL7.woff2", "https://news.example.org/", "font"},
      {"https://api.news.example.org/v2/articles?section=world&page=2", "https://news.example.org/world/", "xhr"},
      {"https://shop.example.com/products/blue-shirt?size=m&color=blue", "https://shop.example.com/", "document"},
      {"https://cdn.shopify-like.example/s/files/1/0001/product.png?v=16", "https://shop.example.com/", "image"},
      {"https://www.youtube-nocookie.example/embed/abc123", "https://blog.example.net/post", "subdocument"},
      {"https://code.jquery.example/jquery-3.7.1.min.js", "https://blog.example.net/post", "script"},
      {"https://video.example.org/hls/stream/segment-00042.ts", "https://video.example.org/watch", "media"},
      {"https://maps.example.com/tiles/12/2048/1361.png", "https://travel.example/", "image"},
      {"https://wss.chat.example.com/socket", "https://chat.example.com/", "websocket"},
      {"https://checkout.example.com/api/cart/items", "https://checkout.example.com/", "fetch"},
  };
  return s;
}

void BM_ClassifyRequestMix(benchmark::State& state) {
  // The engine is built before the timed loop, so only classification is measured.
  const BlockingEngine engine = starter_engine();
  const std::vector<Sample>& mix = samples();
  std::size_t i = 0;
  std::size_t blocked = 0;
  for (auto _ : state) {
    const Sample& s = mix[i];
    // Steps through the 22 samples in a cycle. After index 21 it wraps back to 0, so every sample
    // is classified equally often over whole cycles.
    i = (i + 1) % mix.size();
    auto result = tessary::blocking::classify_request(engine.engine, s.url, s.first_party, s.type, "GET");
    // A failed classification counts as not blocked.
    if (result.ok() && result->blocked) ++blocked;
    benchmark::DoNotOptimize(result);
  }
  // The counter is the fraction of timed iterations that were blocked. For example, if 7 of the 22
  // samples are blocked, full cycles give 7/22 ≈ 0.32.
  state.counters["blocked_share"] =
      benchmark::Counter(static_cast<double>(blocked) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ClassifyRequestMix);

// The engine's request alone (address parse, tokens, source page, party):
// the part of every classify that does not depend on the lists.
void BM_BuildRequestMix(benchmark::State& state) {
  const std::vector<Sample>& mix = samples();
  std::size_t i = 0;
  for (auto _ : state) {
    const Sample& s = mix[i];
    i = (i + 1) % mix.size();
    // Builds the request only. The type name is mapped through `engine_request_type` and the
    // method is fixed to Get, so no engine or list is involved.
    auto request = tessary::filter_engine::Request::create(s.url, s.first_party,
                                                           tessary::blocking::engine_request_type(s.type),
                                                           tessary::filter_engine::RequestMethod::Get);
    benchmark::DoNotOptimize(request);
  }
}
BENCHMARK(BM_BuildRequestMix);

}  // namespace

// Expands to a `main` that parses the benchmark flags and runs every benchmark registered above.
BENCHMARK_MAIN();
