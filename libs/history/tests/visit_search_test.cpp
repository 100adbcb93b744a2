// A search in batches on several threads answers exactly what opening and
// matching every row in turn answers: the same entries, in the same order
// (ties in the visit time included), cut at the same limit, and the same
// error when rows are bad.
#include "history/visit_search.h"

#include <limits>

#include <gtest/gtest.h>

#include "history/history_store.h"
#include "history/case_fold.h"
#include "history/sealed_payload.h"
#include "history/tests/store_fixture.h"

namespace tessary::history {
namespace {

using namespace history::testing;

// Newest first; rows that share a visit time come in whatever order the database gives, and the
// reference and the search under test read the same statement text, so they meet the same order.
constexpr const char* kSelect =
    "SELECT id, sealed, visited_at, visit_count FROM visits ORDER BY visited_at DESC";

// The search as the store did it on one thread: every row read and opened in
// turn, then the entries walked in order.
Result<std::vector<HistoryEntry>> search_in_turn(storage::Connection& db,
                                                 const vault::UnlockedKeyring& keyring,
                                                 std::string_view query, std::uint64_t limit) {
  // The query is folded once, and each URL and title is folded before comparing.
  const std::string needle = fold_case(query);
  auto select = db.prepare(kSelect);
  EXPECT_TRUE(select.ok());
  std::vector<HistoryEntry> entries;
  while (*select->step()) {
    const std::string id = *select->column_text(0);
    // TRY_ASSIGN returns the open error at once, so the first row in order that fails to open
    // decides the result.
    TRY_ASSIGN(const std::string plaintext,
               keyring.open_record(vault::StoreKind::History, id, *select->column_blob(1)));
    // A record that opens but is not a visit is flagged as a test failure here; the tests hand
    // this reference only rows that decode.
    auto blob = read_visit_blob(plaintext);
    EXPECT_TRUE(blob.ok());
    entries.push_back(HistoryEntry{id, blob->url, blob->title, *select->column_int64(2),
                                   *select->column_int64(3)});
  }
  // Filtering starts only after every row has been read and opened, so a bad row fails the search
  // even past the limit, and even with a limit of 0.
  std::vector<HistoryEntry> result;
  for (HistoryEntry& entry : entries) {
    // Checked before matching, so a limit of 0 gives an empty result.
    if (result.size() >= limit) break;
    if (fold_case(entry.url).find(needle) != std::string::npos ||
        fold_case(entry.title).find(needle) != std::string::npos) {
      result.push_back(std::move(entry));
    }
  }
  return result;
}

// A named set of options passed unchanged to run_visit_search.
struct Layout {
  const char* name;
  VisitSearchOptions options;
};

// The default, and layouts that put batch boundaries and threads everywhere.
const Layout kLayouts[] = {
    {"default", {}},
    {"one row a batch, three threads", {1, std::size_t{1} << 20, 3}},
    {"five rows a batch, two threads", {5, std::size_t{1} << 20, 2}},
    {"batches closed by bytes, eight threads", {4096, 2000, 8}},
    {"one thread", {4096, std::size_t{4} << 20, 1}},
};

class VisitSearchTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(migrate_history(db).ok()); }

  // Expects an id back, since history is enabled here.
  std::string record(const std::string& url, const std::string& title, std::int64_t at) {
    auto id = record_visit(db, keyring, url, title, at, true);
    EXPECT_TRUE(id.ok() && id->has_value());
    return id.ok() && id->has_value() ? **id : std::string();
  }

  // A row written by other hands: `sealed` as given.
  void insert(const std::string& id, const std::string& sealed, std::int64_t at) {
    // ?1 fills both id and url_hash, giving each hand-written row a hash of its own without
    // computing one.
    auto insert = db.prepare(
        "INSERT INTO visits (id, url_hash, sealed, visited_at) VALUES (?1, ?1, ?2, ?3)");
    ASSERT_TRUE(insert->bind_text(1, id).ok() && insert->bind_blob(2, sealed).ok() &&
                insert->bind_int64(3, at).ok() && insert->run().ok());
  }

  std::string seal(const std::string& id, const std::string& plaintext) {
    return *keyring.seal_record(vault::StoreKind::History, id, plaintext);
  }

  Result<std::vector<HistoryEntry>> search(std::string_view query, std::uint64_t limit,
                                           const VisitSearchOptions& options) {
    auto select = db.prepare(kSelect);
    EXPECT_TRUE(select.ok());
    // A new statement each call, so each search reads from the first row; the query is folded once
    // into FoldedQuery.
    return run_visit_search(*select, keyring, FoldedQuery(query), limit, options);
  }

  storage::Connection db = memory_database();
  vault::UnlockedKeyring keyring = keyring_for("0b8d3c52-7f0e-4a3e-9d51-6c2b4e1f7a90");
};

TEST_F(VisitSearchTest, AnswersWhatOpeningEveryRowInTurnAnswers) {
  // Four visits share each visit time, so ties come in the database's order.
  const char* const titles[] = {
      "Plain title",
      "\xc3\x9cNIC\xc3\x98" "DE Stra\xc3\x9f" "e",  // ÜNICØDE Straße
      "\xce\x9f\xce\x94\xce\xa5\xce\xa3\xce\xa3\xce\x95\xce\xa5\xce\xa3",  // ΟΔΥΣΣΕΥΣ
      "\xe2\x84\xaa" "elvin and \xc4\xb0stanbul",                  // Kelvin sign, capital I with dot
      "Quote \" backslash \\ and\nnewline",                        // needs escapes
      "",
  };
  // i / 4 puts four visits at each time from 1000 to 1044, cycling five hosts and six titles.
  for (int i = 0; i < 180; ++i) {
    record("https://site" + std::to_string(i % 5) + ".EXAMPLE/page/" + std::to_string(i),
           titles[i % 6], 1000 + i / 4);
  }
  // Adds a fifth visit at time 1020, which rows 80 to 83 already hold.
  record("https://site1.EXAMPLE/page/7", "again", 1020);  // a second visit moves the row
  // Records in the other forms a reader accepts: the array form of a visit,
  // and sealed blobs written in another key order, white space and version.
  insert("array-form", seal("array-form", R"(["https://array.example/","Array Title"])"), 1010);
  insert("keys-reordered", seal("keys-reordered", R"({"title":"Reordered","url":"https://r.example/"})"),
         1010);
  std::string spaced = seal("spaced", R"({"url":"https://spaced.example/","title":"Spaced"})");
  // A space after the first byte of the sealed record, which opens its JSON, tests that a reader
  // accepts white space there.
  spaced.insert(1, " ");
  insert("spaced", spaced, 1010);
  std::string version = seal("version", R"({"url":"https://v.example/","title":"Version"})");
  // Changes the version field from 1 to 255 in the sealed record.
  version.replace(version.find("\"v\":1"), 5, "\"v\":255");
  insert("version", version, 1030);

  const char* const queries[] = {"",        "example", "PAGE/1",  "stra\xc3\x9f" "e",
                                 "\xce\xbf\xce\xb4\xcf\x85\xcf\x83\xcf\x83\xce\xb5\xcf\x85\xcf\x82",
                                 "kelvin",  "i\xcc\x87stanbul", "\"",  "title",
                                 "nothing at all"};
  // 0 and the largest uint64 test both ends: nothing kept, and no cut at all.
  const std::uint64_t limits[] = {0, 1, 3, 7, 50, 1000, std::numeric_limits<std::uint64_t>::max()};
  for (const char* query : queries) {
    for (const std::uint64_t limit : limits) {
      // The reference answer is computed once per query and limit, and every layout must match it
      // exactly, order included.
      auto expected = search_in_turn(db, keyring, query, limit);
      ASSERT_TRUE(expected.ok());
      for (const Layout& layout : kLayouts) {
        auto found = search(query, limit, layout.options);
        ASSERT_TRUE(found.ok()) << found.error().message;
        EXPECT_EQ(*found, *expected) << "query \"" << query << "\", limit " << limit << ", "
                                     << layout.name;
      }
      // The store's own search must also give the reference answer.
      auto stored = search_history(db, keyring, query, limit);
      ASSERT_TRUE(stored.ok());
      EXPECT_EQ(*stored, *expected) << query << " " << limit;
    }
  }
}

TEST_F(VisitSearchTest, TheFirstBadRowInOrderFailsTheSearchWhateverTheLimit) {
  // Without the declared storage classes, so that a row may hold its sealed
  // record as TEXT.
  ASSERT_TRUE(db.execute_batch("DROP TABLE visits; CREATE TABLE visits (id, url_hash, sealed, "
                               "visited_at, visit_count DEFAULT 1)")
                  .ok());
  // One kind of fault for each error the search can give on a bad row.
  enum class Fault { NotAuthentic, NotAVisit, NotSealedJson, NotABlob };
  struct Bad {
    // Counted from the newest row; row 0 holds time 100 and row 39 time 61.
    int row;  // position in the search's order
    Fault fault;
  };
  struct Case {
    const char* name;
    std::vector<Bad> bad;
    Fault expected;
  };
  // In each case with two bad rows, the one earlier in order wins, whichever was listed first.
  const Case cases[] = {
      {"one row that does not authenticate", {{30, Fault::NotAuthentic}}, Fault::NotAuthentic},
      {"the earlier of two rows decides", {{30, Fault::NotAuthentic}, {5, Fault::NotAVisit}},
       Fault::NotAVisit},
      {"a row that is not a BLOB before one that does not open",
       {{2, Fault::NotABlob}, {1, Fault::NotSealedJson}}, Fault::NotSealedJson},
      {"the very first row", {{0, Fault::NotABlob}, {1, Fault::NotAuthentic}}, Fault::NotABlob},
      {"the very last row", {{39, Fault::NotAVisit}}, Fault::NotAVisit},
      {"neighbours in one batch", {{12, Fault::NotAVisit}, {11, Fault::NotAuthentic}},
       Fault::NotAuthentic},
  };
  const auto expect_fault = [](const Result<std::vector<HistoryEntry>>& found, Fault fault,
                               const std::string& where) {
    ASSERT_FALSE(found.ok()) << where;
    const CoreError& error = found.error();
    switch (fault) {
      case Fault::NotAuthentic:
        EXPECT_EQ(error.message, "A stored record failed authentication and was not decrypted.")
            << where;
        break;
      case Fault::NotAVisit: EXPECT_EQ(error.message, "decode visit") << where; break;
      case Fault::NotSealedJson:
        // Plain bytes that are not a sealed JSON give the general cryptographic message instead of
        // the authentication one.
        EXPECT_EQ(error.message, "A cryptographic operation failed.") << where;
        break;
      // A TEXT value where a BLOB is expected is an error of the database layer, so only the code
      // is checked.
      case Fault::NotABlob: EXPECT_EQ(error.code, ErrorCode::StorageFailure) << where; break;
    }
  };
  for (const Case& c : cases) {
    // Each case starts from a clean table of 40 good rows.
    ASSERT_TRUE(db.execute_batch("DELETE FROM visits").ok());
    std::vector<std::string> ids;
    for (int i = 0; i < 40; ++i) {
      ids.push_back(record("https://row.example/" + std::to_string(i), "Row", 100 - i));
    }
    for (const Bad& bad : c.bad) {
      const std::string& id = ids[static_cast<std::size_t>(bad.row)];
      auto update = db.prepare("UPDATE visits SET sealed = ?1 WHERE id = ?2");
      ASSERT_TRUE(update->bind_text(2, id).ok());
      switch (bad.fault) {
        case Fault::NotAuthentic:
          // Sealed under another id, so the record fails authentication under this row's id.
          ASSERT_TRUE(update->bind_blob(1, seal("another-id", R"({"url":"u","title":""})")).ok());
          break;
        // Sealed under the row's own id, so it opens, but it lacks a title.
        case Fault::NotAVisit: ASSERT_TRUE(update->bind_blob(1, seal(id, R"({"url":"u"})")).ok()); break;
        case Fault::NotSealedJson: ASSERT_TRUE(update->bind_blob(1, "not json").ok()); break;
        case Fault::NotABlob: ASSERT_TRUE(update->bind_text(1, "text").ok()); break;
      }
      ASSERT_TRUE(update->run().ok());
    }
    // Limits 0 and 1 must fail too, even when the bad row is the last, so each search opens every
    // row before cutting at the limit.
    for (const std::uint64_t limit : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{100}}) {
      // The store searches with the empty query and the layouts with row, which matches every URL;
      // the query decides nothing, only the rows in order.
      expect_fault(search_history(db, keyring, "", limit), c.expected,
                   std::string(c.name) + ", default layout");
      for (const Layout& layout : kLayouts) {
        expect_fault(search("row", limit, layout.options), c.expected,
                     std::string(c.name) + ", " + layout.name);
      }
    }
  }
}

TEST(ReadPlainVisitBlob, ReadsOnlyWhatTheFullReaderReadsToTheSameTexts) {
  const char* const texts[] = {
      R"({"url":"https://a.example/","title":"A"})",
      R"({"url":"","title":""})",
      "{\"url\":\"https://\xc3\xa9.example/\",\"title\":\"\xce\xa3\"}",
      // Left to the full reader:
      R"({"url":"a\"b","title":""})",
      R"({"url":"a","title":"b\\n"})",
      "{\"url\":\"a\",\"title\":\"b\nc\"}",
      "{\"url\":\"\xff\",\"title\":\"\"}",
      R"({"title":"t","url":"u"})",
      R"( {"url":"u","title":"t"})",
      R"({"url":"u","title":"t"} )",
      R"({"url":"u","title":"t","x":1})",
      R"({"url":"u","title":"})",
      R"({"url":"u"})",
      R"(["u","t"])",
      "",
  };
  for (const char* text : texts) {
    const std::optional<VisitBlobView> plain = read_plain_visit_blob(text);
    // A text the plain reader leaves alone is not checked against the full reader.
    if (!plain) continue;
    // Anything the plain reader accepts, the full reader must accept too, with the same URL and
    // title.
    auto full = read_visit_blob(text);
    ASSERT_TRUE(full.ok()) << text;
    EXPECT_EQ(plain->url, full->url) << text;
    EXPECT_EQ(plain->title, full->title) << text;
  }
  // The plain reader must take the simple texts, multi-byte UTF-8 included, or it would leave
  // every record to the full reader.
  EXPECT_TRUE(read_plain_visit_blob(texts[0]).has_value());
  EXPECT_TRUE(read_plain_visit_blob(texts[2]).has_value());
  // An escaped quote and a byte that is not valid UTF-8 are left to the full reader.
  EXPECT_FALSE(read_plain_visit_blob(texts[3]).has_value());
  EXPECT_FALSE(read_plain_visit_blob(texts[6]).has_value());
}

}  // namespace
}  // namespace tessary::history
