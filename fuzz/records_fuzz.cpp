// Feeds arbitrary bytes to every reader of data that the core did not write
// itself in this run: the stored records (sealed blobs, keyrings, policy
// sets, visit records), update manifests, and filter-list text compiled into
// an engine and matched against a few requests. The first byte picks the
// reader; nothing may crash, hang or leak whatever the rest holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "blocking/blocking_engine.h"
#include "blocking/classify.h"
#include "blocking/filter_list.h"
#include "common/json.h"
#include "history/sealed_payload.h"
#include "profile_types/policy_set_json.h"
#include "update/manifest_reader.h"
#include "vault/keyring.h"
#include "vault/sealed_blob.h"

namespace {

void filter_list(std::string_view text) {
  tessary::blocking::FilterList list;
  list.kind = tessary::blocking::FilterListKind::LocalFile;
  list.id = "fuzz";
  list.qualified_id = "local file:fuzz";
  list.text = std::string(text);
  list.sha256_hex = tessary::blocking::list_text_sha256_hex(text);
  auto built = tessary::blocking::build_filter_engine({list}, {}, {});
  if (!built.ok()) return;
  static constexpr std::string_view kRequests[][3] = {
      {"https://ads.example.com/banner.js?utm_source=x", "https://news.example.org/", "script"},
      {"https://example.org/", "", "document"},
      {"wss://tracker.test:8443/socket", "https://tracker.test/", "websocket"},
      {"https://cdn.example.net/a/b/c.png", "https://example.net/", "image"},
  };
  for (const auto& r : kRequests)
    (void)tessary::blocking::classify_request(built->engine, r[0], r[1], r[2], "GET");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 6) {
    case 0: (void)tessary::vault::SealedBlob::from_json(text); break;
    case 1: (void)tessary::vault::SealedKeyring::from_json(text); break;
    case 2: (void)tessary::profiles::read_policy_set(text); break;
    case 3: (void)tessary::history::read_visit_blob(text); break;
    case 4:
      if (auto v = tessary::json::parse(text); v.ok()) (void)tessary::update::read_update_manifest(*v);
      break;
    case 5: filter_list(text); break;
  }
  return 0;
}
