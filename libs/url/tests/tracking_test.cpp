/*
 * Tests strip_tracking_query, which takes the strip settings, an optional page host and an
 * address. It returns the address without its tracking query pairs, together with the removed
 * names in query order. The rows cover which names match, how kept pairs are written back, the
 * untouched return when nothing goes, and the settings' extra names, exempt hosts and on/off
 * switch.
 */
#include <gtest/gtest.h>

#include "url/tracking.h"

namespace tessary::url {
namespace {

using Names = std::vector<std::string>;

// removed lists names decoded and as written in the address, in query order, with duplicates kept
// ("utm_source" twice).
struct Row {
  const char* address;
  const char* expected;
  Names removed;
};

TEST(StripTracking, DefaultSettings) {
  const TrackingStripSettings settings;
  // By default, names starting "utm_", "mc_", "itm_", "piwik_" or "matomo_", and names such as
  // gclid, fbclid and int_cmp, go in any letter case. "ga_" goes but "ga" stays, and state and
  // signature stay. An empty pair is dropped and a bare "flag" becomes "flag=". The fragment
  // survives, and a query left empty loses its "?".
  const Row rows[] = {
      {"https://shop.example/item?utm_source=x&gclid=y&page=2", "https://shop.example/item?page=2",
       {"utm_source", "gclid"}},
      {"https://e.example/?UTM_Source=a&ga_=b&ga=c", "https://e.example/?ga=c", {"UTM_Source", "ga_"}},
      {"https://e.example/?state=1&signature=2&fbclid=3", "https://e.example/?state=1&signature=2",
       {"fbclid"}},
      {"https://e.example/p?utm_medium=a&fbclid=b#top", "https://e.example/p#top", {"utm_medium", "fbclid"}},
      // Kept pairs are written back decoded and re-encoded.
      {"https://e.example/?q=a%20b&&flag&utm_id=1&x=%7e", "https://e.example/?q=a+b&flag=&x=%7E",
       {"utm_id"}},
      {"https://e.example/?n%61me=v&%75tm_source=1", "https://e.example/?name=v", {"utm_source"}},
      {"https://e.example/?mc_eid=1&MC_CID=2&int_cmp=3&itm_x=4&piwik_a=5&matomo_b=6",
       "https://e.example/", {"mc_eid", "MC_CID", "int_cmp", "itm_x", "piwik_a", "matomo_b"}},
      {"https://e.example/?utm_source=a&utm_source=b", "https://e.example/", {"utm_source", "utm_source"}},
      // Kept pairs keep their bytes, UTF-8 or not; a removed name that is
      // not UTF-8 is reported as text.
      {"https://example.com/p?q=%FF%FE&utm_source=1", "https://example.com/p?q=%FF%FE", {"utm_source"}},
      {"https://e.example/?%C3%A9%FF=%E2%82&x=caf%C3%A9+%e9&gclid=1",
       "https://e.example/?%C3%A9%FF=%E2%82&x=caf%C3%A9+%E9", {"gclid"}},
      {"https://e.example/?utm_%FF=1&a=%80", "https://e.example/?a=%80", {"utm_\xEF\xBF\xBD"}},
      // Nothing removed: the text comes back byte for byte, unnormalised.
      {"  HTTPS://Example.COM:443/a/../b?page=1  ", "  HTTPS://Example.COM:443/a/../b?page=1  ", {}},
      {"https://e.example/?a=%20", "https://e.example/?a=%20", {}},
      // Only http and https addresses with a query are looked at.
      {"ftp://e.example/?utm_source=x", "ftp://e.example/?utm_source=x", {}},
      {"file:///x?utm_source=x", "file:///x?utm_source=x", {}},
      {"foo://e.example/?utm_source=x", "foo://e.example/?utm_source=x", {}},
      {"https://e.example/#utm_source=x", "https://e.example/#utm_source=x", {}},
      {"not an address?utm_source=x", "not an address?utm_source=x", {}},
      // The address is re-serialised when something goes.
      {" http://E.example:80/a/./b?gclid=1 ", "http://e.example/a/b", {"gclid"}},
  };
  for (const Row& row : rows) {
    // No page host is given, so no exempt host can apply.
    StripResult r = strip_tracking_query(settings, std::nullopt, row.address);
    EXPECT_EQ(r.url, row.expected) << row.address;
    EXPECT_EQ(r.removed, row.removed) << row.address;
  }
}

TEST(StripTracking, SettingsListsAndSwitch) {
  TrackingStripSettings settings;
  // Extra names match in any case ("Ref" removes "ref" and "REF"), yet a listed "state" or "SIG"
  // still leaves state and sig in place.
  settings.extra_params = {"Ref", "state", "SIG"};
  StripResult r = strip_tracking_query(settings, std::nullopt,
                                       "https://e.example/?ref=1&REF=2&state=3&sig=4&other=5");
  EXPECT_EQ(r.url, "https://e.example/?state=3&sig=4&other=5");
  EXPECT_EQ(r.removed, (Names{"ref", "REF"}));

  // The exemption follows the page host argument, not the address: it matches regardless of case,
  // a trailing dot on the page host defeats it, and without a page host the address is stripped.
  settings.exempt_hosts = {"Example.ORG"};
  const char* address = "https://example.org/?utm_source=1";
  EXPECT_EQ(strip_tracking_query(settings, "example.org", address).url, address);
  EXPECT_EQ(strip_tracking_query(settings, "example.org.", address).url, "https://example.org/");
  EXPECT_EQ(strip_tracking_query(settings, std::nullopt, address).url, "https://example.org/");

  // With the switch off, the address comes back unchanged and nothing is reported removed.
  settings.enabled = false;
  EXPECT_EQ(strip_tracking_query(settings, std::nullopt, address).url, address);
  EXPECT_TRUE(strip_tracking_query(settings, std::nullopt, address).removed.empty());
}

}  // namespace
}  // namespace tessary::url
