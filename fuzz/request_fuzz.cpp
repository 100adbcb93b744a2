// Feeds arbitrary bytes through the line handling, the request reader and the
// dispatcher, line by line as the request loop does, and checks that every
// answer is one well-formed JSON line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "common/json.h"
#include "core/run_core.h"
#include "core/startup.h"

namespace {

tessary::core::CoreState& state() {
  static std::unique_ptr<tessary::core::CoreState> s = [] {
    auto r = tessary::core::start_core(std::nullopt);
    if (!r.ok()) std::abort();
    return std::move(r).value();
  }();
  return *s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string out;
  while (!input.empty()) {
    std::size_t nl = input.find('\n');
    std::size_t len = nl == std::string_view::npos ? input.size() : nl + 1;
    std::string_view line = input.substr(0, len);
    input.remove_prefix(len);
    out.clear();
    auto outcome = tessary::core::process_line(state(), line, out);
    if (outcome == tessary::core::LineOutcome::NotUtf8) break;
    if (outcome == tessary::core::LineOutcome::Skipped) continue;
    // The answer is a single line holding one JSON object.
    if (out.empty() || out.back() != '\n' || out.find('\n') != out.size() - 1) std::abort();
    auto parsed = tessary::json::parse(std::string_view(out).substr(0, out.size() - 1));
    if (!parsed.ok() || !parsed->is_object()) std::abort();
  }
  return 0;
}
