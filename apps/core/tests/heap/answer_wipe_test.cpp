// A history search answered through the request frame leaves no copy of the
// decrypted text in freed memory: the entries, the result value and the
// growing response line are all wiped before they are let go of. The line
// itself is the caller's to wipe once sent.
#include <gtest/gtest.h>

#include <regex>

#include "core/run_core.h"
#include "core/startup.h"
#include "history/tests/heap_watch.h"

namespace tessary::core {
namespace {

namespace heap = tessary::testing::heap;

std::string answer(CoreState& state, const std::string& line) {
  std::string out;
  EXPECT_EQ(process_line(state, line, out), LineOutcome::Answered);
  return out;
}

TEST(AnswerWipe, ASearchLeavesNoDecryptedTextInFreedMemory) {
  auto state = start_core(std::nullopt);
  ASSERT_TRUE(state.ok());
  CoreState& core = **state;
  const std::string created = answer(
      core, R"({"id":"1","method":"profile.create","params":{"display_name":"P",)"
            R"("kek_b64":"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="}})");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(created, m, std::regex("\"profile_id\":\"([0-9a-f-]{36})\"")))
      << created;
  const std::string profile = m[1];
  // Titles long enough to live on the heap, and short ones that a string
  // keeps inside itself (and a move copies).
  const std::string marker = "Marker-title-51c0e9aa-seen-only-by-the-search";
  const std::string short_marker = "Tiny-7c1e";
  for (int i = 0; i < 40; ++i) {
    answer(core, R"({"id":"2","method":"history.addVisit","params":{"profile_id":")" + profile +
                     R"(","url":"https://w.example/)" + std::to_string(i) + R"(","title":")" +
                     (i % 2 == 0 ? marker : short_marker) + R"("}})");
  }

  struct Case {
    const char* name;
    std::string marker;
    const char* params;
    std::size_t answered;
  };
  const Case cases[] = {
      {"a few answers", marker, R"("query":"MARKER","limit":3)", 3},
      {"every match", marker, R"("query":"marker")", 20},
      {"short titles", short_marker, R"("query":"tiny")", 20},
  };
  for (const Case& c : cases) {
    std::string line;
    heap::watch_freed_blocks_for(c.marker);
    line = answer(core, R"({"id":"3","method":"history.search","params":{"profile_id":")" +
                            profile + "\"," + c.params + "}}");
    heap::stop_watching();
    EXPECT_EQ(heap::freed_blocks_holding_text(), 0U) << c.name;
    std::size_t found = 0;
    for (std::size_t at = line.find(c.marker); at != std::string::npos;
         at = line.find(c.marker, at + 1)) {
      ++found;
    }
    EXPECT_EQ(found, c.answered) << c.name;
  }
}

}  // namespace
}  // namespace tessary::core
