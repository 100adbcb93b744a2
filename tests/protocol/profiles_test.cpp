// The main road end to end: profiles are created, listed, unlocked and locked;
// history and bookmarks are recorded, searched and found again after a
// restart with the same data directory.
#include <gtest/gtest.h>
#include <signal.h>

#include <ctime>
#include <filesystem>
#include <regex>

#include "core_process.h"
#include "error_lines.h"
#include "test_support/temp_dir.h"

namespace tessary::protocol {
namespace {

using testing::TempDir;

// Drives a core process over its line protocol and checks the profile, history and bookmark
// methods by comparing response lines. Each request goes through call, which wraps a method name
// and raw params text into an object whose id is always "r"; generated ids are pulled from earlier
// answers with text_field and reused in later expectations. Tests that pass --data-dir with a
// TempDir close one CoreSession and open a second on the same directory to check what persists.
// The others run without a data directory, so their stores last only as long as that process.
const std::string kOtherKey = "HxwdHhscHRobGhkYFxYVFBMSERAPDg0MCwoJCAcGBQQDAgEAAA==";

// The value of "key":"..." in a response line.
std::string text_field(const std::string& line, const std::string& key) {
  std::smatch m;
  // The key is pasted into the pattern unescaped, so it must hold no regex metacharacters. The
  // value stops at the first quote, so an escaped quote cuts it short. Absent or non-string values
  // give "", as with "visit_id":null, and the 36-character size checks then fail.
  if (!std::regex_search(line, m, std::regex("\"" + key + "\":\"([^\"]*)\""))) return "";
  return m[1];
}

// Builds a field fragment, not an object, so it can be spliced inside braces beside other fields:
// key_secret("K") gives "kek_b64":"K".
std::string key_secret(const std::string& key) { return "\"kek_b64\":\"" + key + "\""; }

std::string call(CoreSession& core, const std::string& method, const std::string& params) {
  // params is spliced unchanged and must be a JSON value on its own, such as "{}", "null" or an
  // object. The fixed id is why every expected line begins {"id":"r".
  return core.call(R"({"id":"r","method":")" + method + R"(","params":)" + params + "}");
}

TEST(ProfileMethods, CreateListUnlockLock) {
  // One directory serves both sessions below; the second session sees only what the first left on
  // disk.
  TempDir dir;
  RunOptions options;
  options.args = {"--data-dir", dir.str()};
  // Declared outside the inner block so the generated ids can still be used after the first core
  // has gone.
  std::string alice, bob;
  {
    // The block's end destroys this session, which is what makes the later session a restart.
    CoreSession core(options);
    // A fresh directory lists no profiles.
    EXPECT_EQ(call(core, "profile.list", "{}"), R"({"id":"r","result":{"profiles":[]}})");
    alice = create_profile(core, "Alice", key_secret(kTestKey));
    // Bob has an empty name, a hardened type, a passphrase and a kek_b64 that is not base64.
    // Creation still succeeds, and after the restart Bob opens with the passphrase alone.
    bob = create_profile(core, "", "\"passphrase\":\"correct horse\",\"kek_b64\":\"not base64!\",\"profile_type\":\"hardened\"");
    // "null" params are accepted by profile.list just like "{}".
    std::string listed = call(core, "profile.list", "null");
    // The answer's fields come in name order, so the whole fragment for one profile can be matched
    // in one piece.
    EXPECT_NE(listed.find(R"("display_name":"Alice","id":")" + alice + R"(","locked":false,"profile_type":"standard"})"), std::string::npos) << listed;
    EXPECT_NE(listed.find(R"("display_name":"","id":")" + bob + R"(","locked":false,"profile_type":"hardened"})"), std::string::npos) << listed;

    // Locking is idempotent: a second lock of the same profile answers the same.
    EXPECT_EQ(call(core, "profile.lock", R"({"profile_id":")" + alice + "\"}"), R"({"id":"r","result":{"locked":true}})");
    EXPECT_EQ(call(core, "profile.lock", R"({"profile_id":")" + alice + "\"}"), R"({"id":"r","result":{"locked":true}})");
    // An id that names no profile still answers locked:true, not an error.
    EXPECT_EQ(call(core, "profile.lock", R"({"profile_id":"nobody"})"), R"({"id":"r","result":{"locked":true}})");
    // While locked, history is refused with the shared locked error line.
    EXPECT_EQ(call(core, "history.search", R"({"profile_id":")" + alice + R"(","query":""})"), locked_line("r"));
    listed = call(core, "profile.list", "{}");
    // A locked profile is listed with display_name null, so its name is hidden until it is opened.
    EXPECT_NE(listed.find(R"("display_name":null,"id":")" + alice + R"(","locked":true)"), std::string::npos) << listed;

    // A wrong key changes nothing; the right one opens.
    std::string wrong = call(core, "profile.unlock", R"({"profile_id":")" + alice + "\"," + key_secret(kOtherKey.substr(0, 43)) + "}");
    // The other key is cut to 43 characters, the unpadded form the parameter checks accept. The
    // request gets past them and fails only when opening the keyring, with CryptoFailure.
    EXPECT_NE(wrong.find("\"code\":\"CryptoFailure\""), std::string::npos) << wrong;
    // The failed unlock leaves the profile exactly as locked as before.
    EXPECT_EQ(call(core, "history.search", R"({"profile_id":")" + alice + R"(","query":""})"), locked_line("r"));
    // With the key it was created with, the same profile opens.
    EXPECT_EQ(call(core, "profile.unlock", R"({"profile_id":")" + alice + "\"," + key_secret(kTestKey) + "}"),
              R"({"id":"r","result":{"unlocked":true}})");
    // Without any secret a random key is tried: it opens nothing.
    std::string none = call(core, "profile.unlock", R"({"profile_id":")" + bob + "\"}");
    // Bob is still open from creation, yet a second unlock is checked against the keyring and
    // fails. Only the message is matched, not the whole line.
    EXPECT_NE(none.find("\"message\":\"The profile keyring could not be opened.\""), std::string::npos) << none;
  }
  // After a restart every profile is listed locked, without its name.
  CoreSession core(options);
  // A new core on the same directory.
  std::string listed = call(core, "profile.list", "{}");
  // After the restart no name is known, because nothing has been unlocked yet.
  EXPECT_NE(listed.find(R"("display_name":null,"id":")" + alice + R"(","locked":true)"), std::string::npos) << listed;
  EXPECT_NE(listed.find(R"("display_name":null,"id":")" + bob + R"(","locked":true)"), std::string::npos) << listed;
  // The passphrase given at creation still opens Bob after the restart, so the passphrase-based
  // keyring was written to disk.
  EXPECT_EQ(call(core, "profile.unlock", R"({"profile_id":")" + bob + R"(","passphrase":"correct horse"})"),
            R"({"id":"r","result":{"unlocked":true}})");
}

TEST(ProfileMethods, ParameterErrors) {
  // No data directory: profiles made here vanish with the process.
  CoreSession core;
  // One refused request: method, raw params, and the exact violation message expected.
  struct Row {
    std::string method, params, message;
  } rows[] = {
      {"profile.create", "{}", "Missing string parameter `display_name`."},
      {"profile.create", R"({"display_name":"x","kek_b64":"AAAA AAAA"})", "`kek_b64` is not valid base64."},
      {"profile.create", R"({"display_name":"x","kek_b64":"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh-"})", "`kek_b64` is not valid base64."},
      {"profile.create", R"({"display_name":"x","kek_b64":""})", "`kek_b64` must decode to 32 bytes."},
      {"profile.create", R"({"display_name":"x","kek_b64":"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8g"})", "`kek_b64` must decode to 32 bytes."},
      {"profile.unlock", R"({"kek_b64":"x"})", "Missing string parameter `profile_id`."},
      {"profile.lock", R"({"profile_id":7})", "Missing string parameter `profile_id`."},
      {"history.addVisit", R"({"profile_id":"p"})", "Missing string parameter `url`."},
      {"history.search", R"({"profile_id":"p","query":null})", "Missing string parameter `query`."},
      {"bookmark.add", R"({"url":"https://a.test/"})", "Missing string parameter `profile_id`."},
      // A secret, type or flag that cannot be read is refused: read as absent
      // it would make a profile nobody can unlock, a standard profile where
      // another was asked for, or record a visit that was to be left out.
      {"profile.create", R"({"display_name":"x","passphrase":123456})", "Invalid parameter `passphrase`."},
      {"profile.create", R"({"display_name":"x","passphrase":true})", "Invalid parameter `passphrase`."},
      {"profile.create", R"({"display_name":"x","passphrase":["a"]})", "Invalid parameter `passphrase`."},
      {"profile.create", R"({"display_name":"x","kek_b64":5})", "Invalid parameter `kek_b64`."},
      {"profile.create", R"({"display_name":"x","passphrase":"p","kek_b64":{}})", "Invalid parameter `kek_b64`."},
      {"profile.create", R"({"display_name":"x","profile_type":"Hardened"})", "Invalid parameter `profile_type`."},
      {"profile.create", R"({"display_name":"x","profile_type":"bogus"})", "Invalid parameter `profile_type`."},
      {"profile.create", R"({"display_name":"x","profile_type":7})", "Invalid parameter `profile_type`."},
      {"profile.create", R"({"display_name":"x","profile_type":{"hardened":1}})", "Invalid parameter `profile_type`."},
      // Read in order: the name, the type, then the secret.
      {"profile.create", R"({"profile_type":7,"passphrase":1})", "Missing string parameter `display_name`."},
      {"profile.create", R"({"display_name":"x","profile_type":7,"passphrase":1})", "Invalid parameter `profile_type`."},
      {"profile.unlock", R"({"profile_id":"p","passphrase":false})", "Invalid parameter `passphrase`."},
      {"profile.unlock", R"({"profile_id":"p","kek_b64":[]})", "Invalid parameter `kek_b64`."},
      {"profile.unlock", R"({"passphrase":false})", "Missing string parameter `profile_id`."},
      {"history.addVisit", R"({"profile_id":"p","url":"u","recording_enabled":"false"})", "Invalid parameter `recording_enabled`."},
      {"history.addVisit", R"({"profile_id":"p","url":"u","recording_enabled":0})", "Invalid parameter `recording_enabled`."},
      {"history.addVisit", R"({"profile_id":"p","recording_enabled":0})", "Missing string parameter `url`."},
      {"history.search", R"({"profile_id":"p","limit":-1})", "Missing string parameter `query`."},
  };
  // Every row must produce the violation line for id "r" and nothing else. The params are printed
  // on failure to tell the rows apart.
  for (const auto& r : rows) EXPECT_EQ(call(core, r.method, r.params), violation_line("r", r.message)) << r.params;
  // 43 characters without padding that make 32 bytes are a key.
  std::string line = call(core, "profile.create", R"({"display_name":"x","kek_b64":")" + kTestKey.substr(0, 43) + "\"}");
  // Only a profile_id in the answer is checked; the listing below shows this "x" profile exists.
  EXPECT_NE(line.find("profile_id"), std::string::npos) << line;
  // Null stands for no profile type, or no secret: the standard type and a
  // random key. Refused requests created nothing.
  std::string made = call(core, "profile.create",
                          R"({"display_name":"t","profile_type":null,"passphrase":null,"kek_b64":null})");
  // Null is read as absent for the type and both secrets, so this request is not refused.
  EXPECT_NE(made.find("profile_id"), std::string::npos) << made;
  std::string listed = call(core, "profile.list", "{}");
  EXPECT_NE(listed.find(R"("display_name":"t",)"), std::string::npos) << listed;
  // No profile in this session is hardened. Neither the null type nor any refused request left a
  // hardened profile behind.
  EXPECT_EQ(listed.find("hardened"), std::string::npos) << listed;
  // First and last positions agree only when "x" appears once or not at all. So of all the "x"
  // requests, at most the 43-character create made a profile.
  EXPECT_EQ(listed.find(R"("display_name":"x",)"), listed.rfind(R"("display_name":"x",)")) << listed;
}

TEST(HistoryMethods, RecordSearchAndBookmark) {
  CoreSession core;
  std::string p = create_profile(core, "Carol", key_secret(kTestKey));
  // The profile field, reused inside every later params object.
  std::string pid = R"("profile_id":")" + p + "\"";
  // Non-ASCII URL and title, to be found later through a lowercase query.
  std::string first = call(core, "history.addVisit", "{" + pid + R"(,"url":"https://news.test/Σ","title":"ΣΊΣΥΦΟΣ News","visited_at":100})");
  std::string visit_id = text_field(first, "visit_id");
  // 36 characters is the length of a hyphenated UUID-style id.
  ASSERT_EQ(visit_id.size(), 36u) << first;
  // A second visit to the same URL returns the first visit_id: visits to one URL share one entry.
  EXPECT_EQ(call(core, "history.addVisit", "{" + pid + R"(,"url":"https://news.test/Σ","visited_at":200})"),
            R"({"id":"r","result":{"visit_id":")" + visit_id + "\"}}");
  // With recording off, visit_id is null and nothing is stored; the full listing below confirms
  // it.
  EXPECT_EQ(call(core, "history.addVisit", "{" + pid + R"(,"url":"https://off.test/","recording_enabled":false})"),
            R"({"id":"r","result":{"visit_id":null}})");
  // A flag that cannot be read records nothing; null is no flag.
  EXPECT_EQ(call(core, "history.addVisit", "{" + pid + R"(,"url":"https://refused.test/","recording_enabled":"false"})"),
            invalid_line("r", "recording_enabled"));
  // A null flag is treated as no flag, so this visit is recorded at time 120.
  EXPECT_NE(call(core, "history.addVisit", "{" + pid + R"(,"url":"https://null.test/","recording_enabled":null,"visited_at":120})")
                .find("\"visit_id\":\""),
            std::string::npos);
  // The answer is not checked; this entry, at 150, serves the ordering check below.
  call(core, "history.addVisit", "{" + pid + R"(,"url":"https://other.test/","title":"Other","visited_at":150})");
  // A title that is not a text is stored as none: the visit is kept.
  EXPECT_NE(call(core, "history.addVisit", "{" + pid + R"(,"url":"https://untitled.test/","title":7,"visited_at":110})")
                .find("\"visit_id\":\""),
            std::string::npos);

  // The lowercase query with a final sigma finds the capital title. The entry reports two visits
  // and the later time, 200.
  EXPECT_EQ(call(core, "history.search", "{" + pid + R"(,"query":"σίσυφος"})"),
            R"({"id":"r","result":{"results":[{"id":")" + visit_id +
                R"(","title":"ΣΊΣΥΦΟΣ News","url":"https://news.test/Σ","visit_count":2,"visited_at":200}]}})");
  // A limit of -1 still returns every entry checked below.
  std::string all = call(core, "history.search", "{" + pid + R"(,"query":"","limit":-1})");
  // news.test, last seen at 200, comes before other.test at 150.
  EXPECT_LT(all.find("news.test"), all.find("other.test")) << all;  // latest first
  EXPECT_EQ(all.find("off.test"), std::string::npos);
  EXPECT_EQ(all.find("refused.test"), std::string::npos);
  EXPECT_NE(all.find("null.test"), std::string::npos);
  EXPECT_NE(all.find(R"("title":"","url":"https://untitled.test/")"), std::string::npos) << all;
  // A limit of 0 returns an empty list, not all results.
  EXPECT_EQ(call(core, "history.search", "{" + pid + R"(,"query":"","limit":0})"), R"({"id":"r","result":{"results":[]}})");
  // A whole number is read by its value, however it is written.
  const std::string latest = call(core, "history.search", "{" + pid + R"(,"query":"","limit":1})");
  // Every spelling has the value 1, so each must give the same single latest entry.
  for (const std::string limit : {"1.0", "1e0", "10e-1", "1.000000000000000000000", "0.0000000000000000000001e22"})
    EXPECT_EQ(call(core, "history.search", "{" + pid + R"(,"query":"","limit":)" + limit + "}"), latest) << limit;
  // A fraction, however close to a whole number its double comes, counts as
  // no limit: the default 50 finds every visit.
  const std::string unlimited = call(core, "history.search", "{" + pid + R"(,"query":""})");
  // 1e-400 underflows to zero as a double, yet it is not written as a whole number, so it too
  // means no limit.
  for (const std::string limit : {"0.9999999999999999999", "1.0000000000000000001", "1e-400"})
    EXPECT_EQ(call(core, "history.search", "{" + pid + R"(,"query":"","limit":)" + limit + "}"), unlimited) << limit;
  // 2.5e2 is the whole number 250, so it is taken as the visit time.
  call(core, "history.addVisit", "{" + pid + R"(,"url":"https://news.test/Σ","visited_at":2.5e2})");
  // A third visit, now the latest at 250.
  EXPECT_NE(call(core, "history.search", "{" + pid + R"(,"query":"news"})").find(R"("visit_count":3,"visited_at":250})"),
            std::string::npos);

  std::string added = call(core, "bookmark.add", "{" + pid + R"(,"url":"https://news.test/","title":"News"})");
  // The new id is read from the answer first, so the exact-match check can include it.
  std::string bookmark_id = text_field(added, "bookmark_id");
  EXPECT_EQ(added, R"({"id":"r","result":{"bookmark_id":")" + bookmark_id + R"(","status":"added"}})");
  // The same URL again, even without a title, reports the first bookmark's id as a duplicate.
  EXPECT_EQ(call(core, "bookmark.add", "{" + pid + R"(,"url":"https://news.test/"})"),
            R"({"id":"r","result":{"bookmark_id":")" + bookmark_id + R"(","status":"duplicate"}})");
  // A non-string title does not stop the bookmark being added.
  EXPECT_NE(call(core, "bookmark.add", "{" + pid + R"(,"url":"https://untitled.test/","title":["T"]})")
                .find(R"("status":"added")"),
            std::string::npos);

  // Without a data directory a repeated unlock finds the same stores.
  call(core, "profile.unlock", "{" + pid + "," + key_secret(kTestKey) + "}");
  // After the extra unlock, the latest entry is still the news visit, with count 3 and time 250:
  // the in-memory stores were kept.
  EXPECT_EQ(call(core, "history.search", "{" + pid + R"(,"query":"","limit":1})"),
            R"({"id":"r","result":{"results":[{"id":")" + visit_id +
                R"(","title":"ΣΊΣΥΦΟΣ News","url":"https://news.test/Σ","visit_count":3,"visited_at":250}]}})");

  // A time that is no whole number of seconds is taken as now: the visit is
  // kept, and is the latest.
  const std::string late = call(core, "history.addVisit", "{" + pid + R"(,"url":"https://late.test/","visited_at":1.5})");
  // 1.5 is not whole, so it is replaced by the current time and stored.
  EXPECT_NE(late.find("\"visit_id\":\""), std::string::npos) << late;
  // The current time is far later than the 250 used above, so this visit now sorts first.
  EXPECT_NE(call(core, "history.search", "{" + pid + R"(,"query":"","limit":1})").find("https://late.test/"),
            std::string::npos);
  // So is one whose double is whole though its digits are not.
  for (const std::string written : {"4503599627370495.5", "1699999999.99999999999", "1e-400"}) {
    // Each URL differs by the spelling's length: 18, 22 and 6 give now18, now22 and now6.
    const std::string url = "https://now" + std::to_string(written.size()) + ".test/";
    // The second-resolution clock read before and after the call bounds the stored time if it was
    // taken as now.
    const std::time_t before = std::time(nullptr);
    call(core, "history.addVisit", "{" + pid + R"(,"url":")" + url + R"(","visited_at":)" + written + "}");
    const std::time_t after = std::time(nullptr);
    // The query is the URL itself; search matches URLs as well as titles.
    const std::string found = call(core, "history.search", "{" + pid + R"(,"query":")" + url + R"("})");
    std::smatch at;
    // Takes the first visited_at in the answer; the distinct URL keeps it to the one visit.
    ASSERT_TRUE(std::regex_search(found, at, std::regex(R"("visited_at":(\d+))"))) << found;
    EXPECT_GE(std::stoll(at[1]), before) << written;
    EXPECT_LE(std::stoll(at[1]), after) << written;
  }
}

// Without a data directory a profile's history and bookmarks live as long
// as the process: locked, they answer ProfileLocked; unlocked again, or
// unlocked a second time while open, they are all still there.
TEST(HistoryMethods, InMemoryStoresOutliveLocksAndUnlocks) {
  // Runs once with a lock and unlock, and once with only a second unlock while the profile is
  // still open.
  for (const bool lock_first : {true, false}) {
    CoreSession core;
    const std::string p = create_profile(core, "Erin", key_secret(kTestKey));
    const std::string pid = R"("profile_id":")" + p + "\"";
    const std::string visit_id = text_field(
        call(core, "history.addVisit", "{" + pid + R"(,"url":"https://kept.test/","title":"Kept","visited_at":100})"),
        "visit_id");
    const std::string bookmark_id =
        text_field(call(core, "bookmark.add", "{" + pid + R"(,"url":"https://kept.test/"})"), "bookmark_id");
    // Both ids must have been returned before anything later can be compared against them.
    ASSERT_EQ(visit_id.size(), 36u);
    ASSERT_EQ(bookmark_id.size(), 36u);
    if (lock_first) {
      call(core, "profile.lock", "{" + pid + "}");
      EXPECT_EQ(call(core, "history.search", "{" + pid + R"(,"query":""})"), locked_line("r"));
      // Bookmarks are refused while locked too, so the duplicate check later cannot come from an
      // add made here.
      EXPECT_EQ(call(core, "bookmark.add", "{" + pid + R"(,"url":"https://kept.test/"})"), locked_line("r"));
    }
    ASSERT_EQ(call(core, "profile.unlock", "{" + pid + "," + key_secret(kTestKey) + "}"),
              R"({"id":"r","result":{"unlocked":true}})");
    // The earlier visit_id comes back, so the entry from before the unlock is still there.
    EXPECT_EQ(call(core, "history.addVisit", "{" + pid + R"(,"url":"https://kept.test/","visited_at":300})"),
              R"({"id":"r","result":{"visit_id":")" + visit_id + "\"}}");
    // The title given on the first visit survives a later visit that gave none.
    EXPECT_EQ(call(core, "history.search", "{" + pid + R"(,"query":""})"),
              R"({"id":"r","result":{"results":[{"id":")" + visit_id +
                  R"(","title":"Kept","url":"https://kept.test/","visit_count":2,"visited_at":300}]}})");
    // The bookmark from before is still found, as a duplicate.
    EXPECT_EQ(call(core, "bookmark.add", "{" + pid + R"(,"url":"https://kept.test/"})"),
              R"({"id":"r","result":{"bookmark_id":")" + bookmark_id + R"(","status":"duplicate"}})");
  }
}

// A visit reported late is counted but leaves the latest time in place.
TEST(HistoryMethods, AVisitReportedLateKeepsTheLatestTime) {
  CoreSession core;
  const std::string pid = R"("profile_id":")" + create_profile(core, "Gus", key_secret(kTestKey)) + "\"";
  const std::string visit_id = text_field(
      call(core, "history.addVisit", "{" + pid + R"(,"url":"https://late.test/","visited_at":2000})"), "visit_id");
  // An older time still merges into the same entry.
  EXPECT_EQ(call(core, "history.addVisit", "{" + pid + R"(,"url":"https://late.test/","visited_at":1000})"),
            R"({"id":"r","result":{"visit_id":")" + visit_id + "\"}}");
  // The count rises to 2, but visited_at stays at 2000. The title is "" because no visit gave one.
  EXPECT_EQ(call(core, "history.search", "{" + pid + R"(,"query":"late"})"),
            R"({"id":"r","result":{"results":[{"id":")" + visit_id +
                R"(","title":"","url":"https://late.test/","visit_count":2,"visited_at":2000}]}})");
}

// A query in capitals finds a title in capitals that goes on past it, every
// sigma matching every other.
TEST(HistoryMethods, SearchFoldsCase) {
  CoreSession core;
  const std::string pid = R"("profile_id":")" + create_profile(core, "Fay", key_secret(kTestKey)) + "\"";
  call(core, "history.addVisit", "{" + pid + R"(,"url":"https://castle.test/","title":"ΚΑΣΤΡΟ","visited_at":2000})");
  call(core, "history.addVisit", "{" + pid + R"(,"url":"https://road.test/","title":"ΟΔΟΣΤΡΩΣΙΑ","visited_at":1500})");
  // Ids are random, so expected results write "*" for them and the answers are masked the same way
  // before comparing.
  const std::string castle = R"({"id":"*","title":"ΚΑΣΤΡΟ","url":"https://castle.test/","visit_count":1,"visited_at":2000})";
  const std::string road = R"({"id":"*","title":"ΟΔΟΣΤΡΩΣΙΑ","url":"https://road.test/","visit_count":1,"visited_at":1500})";
  // The results text is the inside of the results array; empty means no match.
  const struct {
    const char* query;
    std::string results;
  } rows[] = {
      {"ΚΑΣ", castle},
      {"κας", castle},
      {"ΟΔΟΣ", road},
      {"οδος", road},
      {"ΣΤΡ", castle + "," + road},
      {"ΚΑΨ", ""},
  };
  for (const auto& r : rows) {
    const std::string found = call(core, "history.search", "{" + pid + R"(,"query":")" + r.query + "\"}");
    // Only 36-character hex-and-hyphen ids are masked; the request id "r" is too short to match.
    EXPECT_EQ(std::regex_replace(found, std::regex(R"("id":"[0-9a-f-]{36}")"), R"("id":"*")"),
              R"({"id":"r","result":{"results":[)" + r.results + "]}}")
        << r.query;
  }
}

// A query of a mebibyte that almost matches titles of two, ASCII and not:
// the search is linear in both, so it answers at once, and so does the next.
TEST(HistoryMethods, AMebibyteQueryOverTwoMebibyteTitlesIsAnswered) {
  // 1 MiB query and 2 MiB titles.
  constexpr std::size_t kQuery = std::size_t{1} << 20;
  constexpr std::size_t kTitle = std::size_t{2} << 20;
  CoreSession core;
  const std::string pid = R"("profile_id":")" + create_profile(core, "Hal", key_secret(kTestKey)) + "\"";
  const std::string ascii_title(kTitle, 'a');
  // The two-byte Ä in front makes this title non-ASCII, so the folding path is exercised; an
  // all-'a' run follows.
  const std::string folded_title = "\xc3\x84" + ascii_title;  // Ä
  const std::string ascii_id = text_field(
      call(core, "history.addVisit", "{" + pid + R"(,"url":"https://ascii.test/","title":")" + ascii_title + R"(","visited_at":200})"),
      "visit_id");
  const std::string folded_id = text_field(
      call(core, "history.addVisit", "{" + pid + R"(,"url":"https://folded.test/","title":")" + folded_title + R"(","visited_at":100})"),
      "visit_id");
  ASSERT_EQ(ascii_id.size(), 36u);
  ASSERT_EQ(folded_id.size(), 36u);

  // 2^20-1 'A's then 'B': the 'A's match the titles once case is folded, and only the final 'B'
  // fails. This is the worst case for a quadratic search.
  EXPECT_EQ(call(core, "history.search", "{" + pid + R"(,"query":")" + std::string(kQuery - 1, 'A') + R"(B"})"),
            R"({"id":"r","result":{"results":[]}})");
  // 2^20 'A's fold to a run both titles contain, so both match, the later at 200 first.
  const std::string both = call(core, "history.search", "{" + pid + R"(,"query":")" + std::string(kQuery, 'A') + "\"}");
  const std::string expected = R"({"id":"r","result":{"results":[{"id":")" + ascii_id + R"(","title":")" + ascii_title +
                               R"(","url":"https://ascii.test/","visit_count":1,"visited_at":200},{"id":")" + folded_id +
                               R"(","title":")" + folded_title +
                               R"(","url":"https://folded.test/","visit_count":1,"visited_at":100}]}})";
  // EXPECT_TRUE rather than EXPECT_EQ, so a failure prints 200 characters instead of megabytes.
  EXPECT_TRUE(both == expected) << both.substr(0, 200);
  // A lowercase ä prefix matches the folded title's Ä, but the trailing 'B' still fails, so
  // nothing is found.
  EXPECT_EQ(call(core, "history.search", "{" + pid + R"(,"query":"\u00e4)" + std::string(kQuery - 1, 'A') + R"(B"})"),
            R"({"id":"r","result":{"results":[]}})");
}

TEST(HistoryMethods, KeptAcrossRestartAndSurviveAKill) {
  TempDir dir;
  RunOptions options;
  options.args = {"--data-dir", dir.str()};
  std::string p;
  // Many writes before the kill, so the check covers more than a single record.
  constexpr int kVisits = 200;
  {
    CoreSession core(options);
    p = create_profile(core, "Dave", key_secret(kTestKey));
    // Visit times 1000 to 1199 keep every entry distinct.
    for (int i = 0; i < kVisits; ++i) {
      std::string line = call(core, "history.addVisit",
                              R"({"profile_id":")" + p + R"(","url":"https://site.test/)" +
                                  std::to_string(i) + R"(","visited_at":)" + std::to_string(1000 + i) + "}");
      // ASSERT stops at the first refused write, since the restart checks would mean nothing after
      // one.
      ASSERT_NE(line.find("visit_id"), std::string::npos) << line;
    }
    call(core, "bookmark.add", R"({"profile_id":")" + p + R"(","url":"https://kept.test/"})");
    core.kill_hard();  // no orderly shutdown: what was answered must be on disk
  }
  CoreSession core(options);
  // After the restart the profile starts locked.
  EXPECT_EQ(call(core, "history.search", R"({"profile_id":")" + p + R"(","query":""})"), locked_line("r"));
  ASSERT_EQ(call(core, "profile.unlock", R"({"profile_id":")" + p + "\"," + key_secret(kTestKey) + "}"),
            R"({"id":"r","result":{"unlocked":true}})");
  // A limit of 1000 is above the 200 entries, so none are cut off.
  std::string found = call(core, "history.search", R"({"profile_id":")" + p + R"(","query":"site.test","limit":1000})");
  for (int i = 0; i < kVisits; ++i)
    EXPECT_NE(found.find("https://site.test/" + std::to_string(i) + "\""), std::string::npos) << i;
  // A duplicate answer proves the bookmark written before the kill is still on disk.
  EXPECT_NE(call(core, "bookmark.add", R"({"profile_id":")" + p + R"(","url":"https://kept.test/"})").find("duplicate"),
            std::string::npos);
}

}  // namespace
}  // namespace tessary::protocol
