/*
 * Tests the visit store: record_visit files each URL once under a hash of its exact text, counting
 * repeat visits and keeping the latest time and the first title. search_history opens every sealed
 * row with the keyring, newest first, and keeps those whose case-folded URL or title holds the
 * case-folded query, up to a limit. Each fixture migrates a fresh in-memory database and pairs it
 * with a keyring of random key, so ids and sealed bytes differ from run to run. Several tests
 * write rows by hand or replace the table to reach the error paths. The last two tests use a file:
 * two connections recording at once, and a reopen that migrates again.
 */
#include "history/history_store.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>

#include <gtest/gtest.h>

#include "history/sealed_payload.h"
#include "history/tests/store_fixture.h"
#include "test_support/temp_dir.h"

namespace tessary::history {
namespace {

using namespace history::testing;

class HistoryStoreTest : public ::testing::Test {
 protected:
  // Every test needs the visits table, so migration runs before each one; a failed migration stops
  // the test there.
  void SetUp() override { ASSERT_TRUE(migrate_history(db).ok()); }

  std::string record(std::string_view url, std::string_view title, std::int64_t at) {
    // The final true enables history; with false the call stores nothing and answers an empty
    // optional.
    auto id = record_visit(db, keyring, url, title, at, true);
    EXPECT_TRUE(id.ok()) << id.error().message;
    // Falls back to an empty string both on an error and when no id came back, so callers can
    // compare ids without checking first.
    return id.ok() && id->has_value() ? **id : std::string();
  }

  // The default limit of 100 is more than any test here records, so the result is cut only where a
  // test passes its own limit.
  std::vector<HistoryEntry> search(std::string_view query, std::uint64_t limit = 100) {
    auto found = search_history(db, keyring, query, limit);
    EXPECT_TRUE(found.ok()) << found.error().message;
    return found.ok() ? *found : std::vector<HistoryEntry>();
  }

  static std::vector<std::string> urls(const std::vector<HistoryEntry>& entries) {
    std::vector<std::string> out;
    for (const HistoryEntry& e : entries) out.push_back(e.url);
    return out;
  }

  // A fresh in-memory database per test, so no rows carry over between tests.
  storage::Connection db = memory_database();
  // keyring_for draws a random key, so only this keyring opens the records written in this test.
  vault::UnlockedKeyring keyring = keyring_for("2f0c6f4e-9a51-4c43-9f5e-1d1c3cfa0b11");
};

TEST_F(HistoryStoreTest, RepeatedVisitsCountOnOneRowAndKeepTheFirstRecord) {
  const std::string first = record("https://a.example/", "First title", 300);
  // The id the store hands out is expected to be 36 characters long.
  EXPECT_EQ(first.size(), 36U);
  // A later visit to the same URL answers the id of the first record.
  EXPECT_EQ(record("https://a.example/", "Second title", 500), first);
  // Time 400 is older than the 500 already stored, so this visit only raises the count.
  EXPECT_EQ(record("https://a.example/", "", 400), first);  // reported late: counted only
  EXPECT_EQ(count_rows(db, "visits"), 1);
  const auto found = search("");
  ASSERT_EQ(found.size(), 1U);
  // Traced: times 300, 500 and 400 leave 500, the count is 3, and the title stays the first one
  // even though a later visit gave another.
  EXPECT_EQ(found[0], (HistoryEntry{first, "https://a.example/", "First title", 500, 3}));
}

TEST_F(HistoryStoreTest, ARowKeepsTheLatestOfItsVisitTimes) {
  struct Case {
    const char* url;
    std::vector<std::int64_t> times;  // in the order they are reported
    std::int64_t kept;
  };
  // Each URL is distinct, so the cases share one table without touching each other's rows.
  const Case cases[] = {
      {"https://late.example/", {2000, 1000}, 2000},
      {"https://in-order.example/", {1000, 2000}, 2000},
      {"https://twice-late.example/", {300, 500, 400, 100}, 500},
      {"https://same.example/", {700, 700}, 700},
      {"https://before-1970.example/", {-5, -10}, -5},
      {"https://extremes.example/", {INT64_MAX, INT64_MIN}, INT64_MAX},
  };
  for (const Case& c : cases) {
    // The title is empty for every visit, so only the URL can match the search below.
    for (std::int64_t at : c.times) record(c.url, "", at);
    // Searching for the whole URL finds only its own row, since no case URL contains another.
    const auto found = search(c.url);
    ASSERT_EQ(found.size(), 1U) << c.url;
    EXPECT_EQ(found[0].visited_at, c.kept) << c.url;
    // Every reported visit counts, late or not, so the count equals the number of times listed.
    EXPECT_EQ(found[0].visit_count, static_cast<std::int64_t>(c.times.size())) << c.url;
  }
}

// Visits of one time come with the URL recorded first last; a later visit
// at that time moves no URL among them, and the order does not hang on the
// database's statistics.
TEST_F(HistoryStoreTest, VisitsOfOneTimeComeWithTheLatestRecordedUrlFirst) {
  // a, b and c get rows at time 100 in that order.
  for (const char* url : {"https://a.example/", "https://b.example/", "https://c.example/"}) record(url, "", 100);
  // f gets its row after c, first at time 50.
  record("https://f.example/", "", 50);
  // This raises f's time to 100, so f now ties with a, b and c and, its row being the newest of
  // them, comes first.
  record("https://f.example/", "", 100);
  // A second visit to b at the same time changes nothing in the order among the ties.
  record("https://b.example/", "", 100);
  record("https://g.example/", "", 200);
  record("https://z.example/", "", 10);
  const std::vector<std::string> expected = {"https://g.example/", "https://f.example/", "https://c.example/",
                                             "https://b.example/", "https://a.example/", "https://z.example/"};
  EXPECT_EQ(urls(search("")), expected);
  // ANALYZE gathers statistics that can change the query plan; the same order afterwards shows the
  // order is not left to the plan.
  ASSERT_TRUE(db.execute_batch("ANALYZE").ok());
  EXPECT_EQ(urls(search("")), expected);
}

TEST_F(HistoryStoreTest, URLsAreHashedExactlyAsGiven) {
  record("https://a.example/", "", 1);
  // Each of these URLs differs from the first only by case, a trailing slash or percent-encoding,
  // and each must get its own row.
  record("https://A.example/", "", 2);
  record("https://a.example", "", 3);
  record("https://a.example/%7E", "", 4);
  record("https://a.example/~", "", 5);
  EXPECT_EQ(count_rows(db, "visits"), 5);

  std::set<std::string> hashes;
  auto statement = db.prepare("SELECT url_hash FROM visits");
  while (*statement->step()) {
    const std::string hash = *statement->column_text(0);
    // Each hash is 64 lowercase hex characters.
    EXPECT_EQ(hash.size(), 64U);
    EXPECT_EQ(hash.find_first_not_of("0123456789abcdef"), std::string::npos);
    hashes.insert(hash);
  }
  EXPECT_EQ(hashes.size(), 5U);
  // The stored hash equals what the keyring computes for the exact URL under the History kind.
  EXPECT_EQ(hashes.count(keyring.url_hash(vault::StoreKind::History, "https://a.example/")), 1U);
}

TEST_F(HistoryStoreTest, DisabledHistoryTouchesNothing) {
  record("https://kept.example/", "", 10);
  for (const char* url : {"https://kept.example/", "https://new.example/"}) {
    // With history disabled, neither an existing URL nor a new one is touched, and the answer is
    // an empty optional rather than an error.
    auto id = record_visit(db, keyring, url, "t", 20, false);
    ASSERT_TRUE(id.ok());
    EXPECT_EQ(*id, std::nullopt);
  }
  const auto found = search("");
  ASSERT_EQ(found.size(), 1U);
  EXPECT_EQ(found[0].visit_count, 1);
  // The kept row still shows its one visit at time 10, not the disabled visit at 20.
  EXPECT_EQ(found[0].visited_at, 10);
}

TEST_F(HistoryStoreTest, SearchMatchesUrlThenTitleAfterLowerCasingBoth) {
  record("https://news.example/sport", "Match report", 10);
  record("https://docs.example/guide", "Installing the TOOL", 30);
  record("https://shop.example/", "\xce\xbf\xce\xb4\xcf\x85\xcf\x83\xcf\x83\xce\xb5\xcf\x85\xcf\x82", 20);
  record("https://tool.example/", "nothing", 40);

  // TOOL matches tool.example by URL and the docs page by its title; results come newest first, 40
  // before 30.
  EXPECT_EQ(urls(search("TOOL")),
            (std::vector<std::string>{"https://tool.example/", "https://docs.example/guide"}));
  EXPECT_EQ(urls(search("report")), (std::vector<std::string>{"https://news.example/sport"}));
  // ΟΔΥΣΣΕΥΣ finds οδυσσευς: every sigma folds alike.
  EXPECT_EQ(urls(search("\xce\x9f\xce\x94\xce\xa5\xce\xa3\xce\xa3\xce\x95\xce\xa5\xce\xa3")),
            (std::vector<std::string>{"https://shop.example/"}));
  // A query found in no URL or title gives an empty result, not an error.
  EXPECT_TRUE(search("absent").empty());
  // A limit of 2 keeps the two newest matches of the empty query, the rows at 40 and 30.
  EXPECT_EQ(urls(search("", 2)),
            (std::vector<std::string>{"https://tool.example/", "https://docs.example/guide"}));
  // A limit of 0 answers nothing even though every row matches.
  EXPECT_TRUE(search("", 0).empty());
  // Every URL holds example, and the limit of 1000 cuts nothing, so all four rows come back.
  EXPECT_EQ(search("example", 1000).size(), 4U);
}

// Query and texts are compared case-folded, so a query in capitals finds a
// title in capitals that goes on past it, whatever form its sigmas take.
TEST_F(HistoryStoreTest, SearchFoldsCaseAndEverySigmaMatchesEveryOther) {
  struct Case {
    const char* title;
    const char* query;
    bool found;
  };
  const Case cases[] = {
      {"\xce\x9a\xce\x91\xce\xa3\xce\xa4\xce\xa1\xce\x9f", "\xce\x9a\xce\x91\xce\xa3",
       true},  // ΚΑΣΤΡΟ, ΚΑΣ
      {"\xce\x9f\xce\x94\xce\x9f\xce\xa3\xce\xa4\xce\xa1\xce\xa9\xce\xa3\xce\x99\xce\x91",
       "\xce\x9f\xce\x94\xce\x9f\xce\xa3", true},  // ΟΔΟΣΤΡΩΣΙΑ, ΟΔΟΣ
      {"\xce\x9f\xce\x94\xce\x9f\xce\xa3", "\xce\xbf\xce\xb4\xce\xbf\xcf\x82",
       true},  // ΟΔΟΣ, οδος
      {"\xce\xba\xce\xb1\xcf\x83\xcf\x84\xcf\x81\xce\xbf", "\xce\x9a\xce\x91\xce\xa3",
       true},  // καστρο, ΚΑΣ
      {"Stra\xc3\x9f" "enbau", "STRASSE", true},  // Straßenbau
      {"STRASSE", "stra\xc3\x9f" "e", true},
      {"Installing the TOOL", "tool", true},
      {"\xce\x9a\xce\x91\xce\xa3\xce\xa4\xce\xa1\xce\x9f", "\xce\x9a\xce\x91\xce\xa8",
       false},  // ΚΑΣΤΡΟ, ΚΑΨ
  };
  int i = 0;
  for (const Case& c : cases) {
    // Each case gets a URL of its own, so the check below looks only for that case's row among all
    // those recorded so far.
    const std::string url = "https://folded.example/" + std::to_string(i++);
    // i was already raised in the line above, so the visit times run 1 to 8.
    record(url, c.title, i);
    const std::vector<std::string> found = urls(search(c.query));
    const bool hit = std::find(found.begin(), found.end(), url) != found.end();
    EXPECT_EQ(hit, c.found) << c.title << " / " << c.query;
  }
}

TEST_F(HistoryStoreTest, TheSealedRecordHoldsTheVisitBlob) {
  // The URL holds a quote and the title a newline, so the sealed JSON must escape both.
  const std::string id = record("https://a.example/?q=\"x\"", "Title\n", 1);
  auto statement = db.prepare("SELECT sealed FROM visits WHERE id = ?1");
  ASSERT_TRUE(statement->bind_text(1, id).ok());
  ASSERT_TRUE(*statement->step());
  const std::string sealed = *statement->column_blob(0);
  // The sealed record is itself JSON, opening with a version field of 1 and then the n field.
  EXPECT_EQ(sealed.rfind("{\"v\":1,\"n\":\"", 0), 0U);
  auto plain = keyring.open_record(vault::StoreKind::History, id, sealed);
  ASSERT_TRUE(plain.ok());
  // The plaintext is the visit JSON with the quote and newline escaped.
  EXPECT_EQ(*plain, R"({"url":"https://a.example/?q=\"x\"","title":"Title\n"})");
  // Opening under the Bookmarks kind fails, so a record opens only under the kind it was sealed
  // for.
  EXPECT_FALSE(keyring.open_record(vault::StoreKind::Bookmarks, id, sealed).ok());
}

TEST_F(HistoryStoreTest, ARecordOfAnotherProfileFailsEverySearch) {
  record("https://mine.example/", "", 1);
  // The other profile has its own database, keyring and random key.
  storage::Connection other_db = memory_database();
  ASSERT_TRUE(migrate_history(other_db).ok());
  vault::UnlockedKeyring other = keyring_for("5b7c7a0e-1d2f-4c61-8e4e-4c3f0a9c2d10");
  ASSERT_TRUE(record_visit(other_db, other, "https://theirs.example/", "", 2, true).ok());
  auto row = other_db.prepare("SELECT id, url_hash, sealed, visited_at FROM visits");
  ASSERT_TRUE(*row->step());
  // The foreign row is copied into this database as it stands, sealed bytes included, under its
  // own id and hash.
  auto insert = db.prepare("INSERT INTO visits (id, url_hash, sealed, visited_at) VALUES (?1, ?2, ?3, ?4)");
  ASSERT_TRUE(insert->bind_text(1, *row->column_text(0)).ok());
  ASSERT_TRUE(insert->bind_text(2, *row->column_text(1)).ok());
  ASSERT_TRUE(insert->bind_blob(3, *row->column_blob(2)).ok());
  ASSERT_TRUE(insert->bind_int64(4, *row->column_int64(3)).ok());
  ASSERT_TRUE(insert->run().ok());

  // Each query fails, even one that would match nothing and with a limit of 1, so every row is
  // opened before any filtering or cutting.
  for (const char* query : {"", "mine", "nothing at all"}) {
    auto found = search_history(db, keyring, query, 1);
    ASSERT_FALSE(found.ok()) << query;
    EXPECT_EQ(found.error().code, ErrorCode::CryptoFailure);
    EXPECT_EQ(found.error().message, "A stored record failed authentication and was not decrypted.");
  }
}

TEST_F(HistoryStoreTest, RowsAreReadAndOpenedInTurnSoTheFirstBadRowNamesTheFailure) {
  // A table written by other hands, without the declared storage classes:
  // the latest row does not authenticate; an older one holds its sealed
  // record as TEXT. The row met first decides the error.
  ASSERT_TRUE(db.execute_batch("DROP TABLE visits; CREATE TABLE visits (id, url_hash, sealed, "
                               "visited_at, visit_count DEFAULT 1)")
                  .ok());
  // record works on the untyped table too, since it declares the same columns.
  const std::string id = record("https://latest.example/", "", 5);
  auto tamper = db.prepare("UPDATE visits SET sealed = ?1 WHERE id = ?2");
  // Sealed under another id, the record fails to open under this row's id.
  auto foreign = keyring.seal_record(vault::StoreKind::History, "another-id", R"({"url":"u","title":""})");
  ASSERT_TRUE(tamper->bind_blob(1, *foreign).ok() && tamper->bind_text(2, id).ok() &&
              tamper->run().ok());
  // The older row is at time 1 and holds its sealed record as TEXT; the tampered row at time 5 is
  // met first, so its CryptoFailure wins over the TEXT row's error.
  ASSERT_TRUE(db.execute_batch("INSERT INTO visits (id, url_hash, sealed, visited_at) "
                               "VALUES ('older', 'h', 'text', 1)")
                  .ok());
  auto found = search_history(db, keyring, "", 10);
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error().code, ErrorCode::CryptoFailure);
  EXPECT_EQ(found.error().message, "A stored record failed authentication and was not decrypted.");
}

TEST_F(HistoryStoreTest, ARecordThatIsNotAVisitBlobFailsTheSearch) {
  const std::string id = record("https://a.example/", "t", 1);
  // A sealed JSON without a title opens but is not a visit.
  auto sealed = keyring.seal_record(vault::StoreKind::History, id, R"({"url":"u"})");
  auto update = db.prepare("UPDATE visits SET sealed = ?1");
  ASSERT_TRUE(update->bind_blob(1, *sealed).ok() && update->run().ok());
  auto found = search_history(db, keyring, "", 10);
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error().code, ErrorCode::CryptoFailure);
  EXPECT_EQ(found.error().message, "decode visit");
  EXPECT_EQ(found.error().diagnostics.at("cause"), "missing field `title` at line 1 column 11");
}

TEST_F(HistoryStoreTest, AFailedLookupIsAnErrorAndNeverADuplicateRow) {
  const std::string id = record("https://a.example/", "t", 1);
  {
    // Reads of visits.url_hash now fail to prepare, so looking up an existing URL fails.
    DenyColumnReads deny(db, "visits", "url_hash");
    auto again = record_visit(db, keyring, "https://a.example/", "t", 2, true);
    ASSERT_FALSE(again.ok());
    // The failed lookup becomes a StorageFailure; the store does not treat it as an absent URL and
    // insert a second row.
    EXPECT_EQ(again.error().code, ErrorCode::StorageFailure);
    EXPECT_EQ(again.error().message, "The local database could not complete an operation.");
    EXPECT_NE(again.error().diagnostics.at("cause").find("prohibited"), std::string::npos);
    // A new URL fails too, since it must be looked up before it is inserted.
    auto fresh = record_visit(db, keyring, "https://b.example/", "t", 2, true);
    EXPECT_FALSE(fresh.ok());
  }
  // The deny has ended here, and the table still holds only the first row.
  EXPECT_EQ(count_rows(db, "visits"), 1);
  const auto found = search("");
  ASSERT_EQ(found.size(), 1U);
  EXPECT_EQ(found[0].visit_count, 1);
  // With reads allowed again, the URL maps to its original id.
  EXPECT_EQ(record("https://a.example/", "t", 3), id);
}

TEST_F(HistoryStoreTest, DatabaseFailuresAreStorageFailures) {
  record("https://a.example/", "t", 1);
  // Without the table both search and record fail at the database.
  ASSERT_TRUE(db.execute_batch("DROP TABLE visits").ok());
  auto found = search_history(db, keyring, "", 10);
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error().code, ErrorCode::StorageFailure);
  // The cause keeps the database's own message.
  EXPECT_NE(found.error().diagnostics.at("cause").find("no such table"), std::string::npos);
  EXPECT_FALSE(record_visit(db, keyring, "https://a.example/", "t", 1, true).ok());
}

// Two connections to one history.db recording the same URLs at once: each
// URL is one row counted by both, and both answer its one visit id.
TEST(HistoryOnDisk, TwoConnectionsRecordingAtOnceFileEachUrlOnce) {
  // Both connections record the same 60 URLs, each once.
  constexpr int kUrls = 60;
  tessary::testing::TempDir temp;
  const std::string path = temp.file("history.db");
  vault::UnlockedKeyring keyring = keyring_for("c7d1e2f3-a4b5-4c6d-8e7f-9a0b1c2d3e4f");
  std::mutex answers_mutex;
  std::map<std::string, std::set<std::string>> ids_by_url;
  // The lambda runs on two threads at once; answers_mutex guards the shared map.
  on_two_connections_at_once(path, migrate_history, [&](storage::Connection& db) {
    for (int i = 0; i < kUrls; ++i) {
      const std::string url = "https://race.example/" + std::to_string(i);
      // Both threads record URL i at the same time, 100 + i.
      auto id = record_visit(db, keyring, url, "", 100 + i, true);
      ASSERT_TRUE(id.ok()) << id.error().message;
      const std::lock_guard lock(answers_mutex);
      // Both threads file the ids they were given under the URL; one id per URL means both
      // received the same row.
      ids_by_url[url].insert(**id);
    }
  });
  auto db = storage::open_database_file(path);
  ASSERT_TRUE(db.ok());
  EXPECT_EQ(count_rows(*db, "visits"), kUrls);
  auto found = search_history(*db, keyring, "race.example", 1000);
  ASSERT_TRUE(found.ok());
  for (const HistoryEntry& entry : *found) {
    // Two connections each recorded every URL once, so each row counts 2.
    EXPECT_EQ(entry.visit_count, 2) << entry.url;
    EXPECT_EQ(ids_by_url[entry.url], std::set<std::string>{entry.id}) << entry.url;
  }
}

TEST(HistoryMigration, AFileIsCreatedOnceAndReopenedAsCurrent) {
  tessary::testing::TempDir temp;
  const std::string path = temp.file("history.db");
  // One keyring serves both openings, since keyring_for picks a new random key on each call.
  vault::UnlockedKeyring keyring = keyring_for("p");
  {
    auto db = storage::open_database_file(path);
    ASSERT_TRUE(db.ok());
    // The first migration creates the schema in the new file.
    ASSERT_TRUE(migrate_history(*db).ok());
    ASSERT_TRUE(record_visit(*db, keyring, "https://kept.example/", "Kept", 7, true).ok());
  }
  auto db = storage::open_database_file(path);
  ASSERT_TRUE(db.ok());
  // Migrating a file already current must succeed and add nothing.
  ASSERT_TRUE(migrate_history(*db).ok());
  // A single row in schema_version shows the second migration recorded no new version.
  EXPECT_EQ(count_rows(*db, "schema_version"), 1);
  auto found = search_history(*db, keyring, "kept", 10);
  ASSERT_TRUE(found.ok());
  ASSERT_EQ(found->size(), 1U);
  EXPECT_EQ((*found)[0].title, "Kept");
}

}  // namespace
}  // namespace tessary::history
