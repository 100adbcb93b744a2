/*
 * Tests two entry points. inspect_text decides whether typed text is an address or a search, and
 * reports its scheme, scheme class and the host to show. review_vesk_link takes a link of a small
 * family of custom schemes apart into scheme, action, parameters, signature and expiry, and
 * attaches warnings. Each table row runs through its function once, and every expectation streams
 * the input, so a failing row names itself. Other schemes and text that does not parse come back
 * as errors, not as reviews.
 */
#include <gtest/gtest.h>

#include "url/inspect.h"
#include "url/vesk_link.h"

namespace tessary::url {
namespace {

// A single word, several words and the empty text are searches, while "example.com" alone is an
// address; adding a blank and a word turns it back into a search. The scheme and shown host come
// out lower-cased ("Example.com" gives "example.com"), and only the Web class gets a display host.
// Of the two Punycode hosts, one keeps its ASCII form with forced_punycode set, and the other
// shows in Unicode as the row writes it.
TEST(InspectText, AddressOrSearch) {
  struct Row {
    const char* text;
    std::optional<std::string> scheme;
    std::optional<SchemeClass> scheme_class;
    std::optional<std::string> display_host;
    bool forced;
    bool is_search;
  };
  const Row rows[] = {
      {"how to bake bread", {}, {}, {}, false, true},
      {"bread", {}, {}, {}, false, true},
      {"example.com", {}, {}, {}, false, false},
      {"example.com recipes", {}, {}, {}, false, true},
      {"", {}, {}, {}, false, true},
      {"https://Example.com/x", "https", SchemeClass::Web, "example.com", false, false},
      {"file:///tmp/a.txt", "file", SchemeClass::LocalFile, {}, false, false},
      {"about:blank", "about", SchemeClass::Internal, {}, false, false},
      {"https://xn--80ak6aa92e.com/", "https", SchemeClass::Web, "xn--80ak6aa92e.com", true, false},
      {"https://xn--mnchen-3ya.de/", "https", SchemeClass::Web, "m\xC3\xBCnchen.de", false, false},
  };
  for (const Row& row : rows) {
    TextInspection r = inspect_text(row.text);
    EXPECT_EQ(r.scheme, row.scheme) << row.text;
    EXPECT_EQ(r.scheme_class, row.scheme_class) << row.text;
    EXPECT_EQ(r.display_host, row.display_host) << row.text;
    EXPECT_EQ(r.forced_punycode, row.forced) << row.text;
    EXPECT_EQ(r.is_search, row.is_search) << row.text;
  }
}

TEST(VeskLink, SignedLinkWithHostAction) {
  // Both exp and sig are present, so is_signed is true and expiry holds the exp value as text, yet
  // signature_valid stays false. The warnings come in a fixed order: the action warning first,
  // then the unverified-signature warning.
  auto r = review_vesk_link("quorlane://open?a=1&exp=1700000000&sig=abc");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->scheme, "quorlane");
  EXPECT_EQ(r->action, "open");
  std::vector<FormPair> expected = {{"a", "1"}, {"exp", "1700000000"}, {"sig", "abc"}};
  EXPECT_EQ(r->parameters, expected);
  EXPECT_TRUE(r->is_signed);
  EXPECT_EQ(r->expiry, "1700000000");
  EXPECT_FALSE(r->signature_valid);
  EXPECT_EQ(r->warnings, (std::vector<std::string>{
                             "This quorlane:// link asks Tessary to take an action. Review it before confirming.",
                             "This link's signature is not verified; its origin cannot be confirmed."}));
  EXPECT_EQ(r->token, "quorlane://open?a=1&exp=1700000000&sig=abc");
}

// The last warning of every review is one of these two texts, chosen by is_signed.
constexpr const char* kNotSigned = "This link is not signed; its origin cannot be verified.";
constexpr const char* kSignatureNotVerified =
    "This link's signature is not verified; its origin cannot be confirmed.";

TEST(VeskLink, ActionsAndSignatures) {
  struct Row {
    const char* link;
    const char* scheme;
    const char* action;
    bool is_signed;
    std::optional<std::string> expiry;
  };
  // The scheme is lower-cased ("PINDARA" gives "pindara") but the action keeps its case ("OpEn").
  // The action comes from the host, else from the first path segment, and is empty when there is
  // neither. Only a parameter named exactly "sig" or "signature" signs a link, so "Sig" and
  // "SIGNATURE" do not, but an empty "signature=" does. The first exp wins and is form-decoded
  // ("a+b" gives "a b"). Surrounding blanks are ignored for parsing, yet the token keeps them.
  const Row rows[] = {
      {"pindara:///approve/item", "pindara", "approve", false, {}},
      {"PINDARA:/approve", "pindara", "approve", false, {}},
      {"sorvane:opaque-thing?sig=1", "sorvane", "opaque-thing", true, {}},
      // An opaque path names its action like any other path.
      {"pindara:delete-profile?id=1", "pindara", "delete-profile", false, {}},
      {"quorlane:wipe/all/data", "quorlane", "wipe", false, {}},
      {"lumbrel:?sig=1", "lumbrel", "", true, {}},
      {"sorvane://", "sorvane", "", false, {}},
      {"lumbrel://OpEn/x?Sig=1&SIGNATURE=2", "lumbrel", "OpEn", false, {}},
      {"lumbrel://x?signature=&exp=a+b&exp=2", "lumbrel", "x", true, "a b"},
      {"  quorlane://go  ", "quorlane", "go", false, {}},
  };
  for (const Row& row : rows) {
    auto r = review_vesk_link(row.link);
    ASSERT_TRUE(r.ok()) << row.link;
    EXPECT_EQ(r->scheme, row.scheme) << row.link;
    EXPECT_EQ(r->action, row.action) << row.link;
    EXPECT_EQ(r->is_signed, row.is_signed) << row.link;
    EXPECT_EQ(r->expiry, row.expiry) << row.link;
    // No signature is checked, so every link is told to have an unverified
    // origin, in words that fit whether it carries a signature or not.
    EXPECT_FALSE(r->signature_valid) << row.link;
    // Every row gets exactly two warnings, and only the last is checked here.
    ASSERT_EQ(r->warnings.size(), 2u) << row.link;
    EXPECT_EQ(r->warnings.back(), row.is_signed ? kSignatureNotVerified : kNotSigned) << row.link;
    EXPECT_EQ(r->token, row.link);
  }
  // A link without a query yields no parameters at all.
  auto unsigned_link = review_vesk_link("pindara://x");
  ASSERT_TRUE(unsigned_link.ok());
  EXPECT_TRUE(unsigned_link->parameters.empty());
}

// The action is shown decoded, as parameters are, so that escapes cannot
// hide what a link asks for; only percent escapes are decoded, since the
// action is a host or a path segment, not form data.
TEST(VeskLink, ActionIsPercentDecoded) {
  // The path is cut into segments before decoding, so "%2F" decodes to a "/" inside the action
  // ("wipe/all"). Bytes that do not form UTF-8 become U+FFFD. A "+" stays a "+", malformed escapes
  // ("%2", "%zz") stay as written, and decoding runs once only ("%2541" gives "%41"). Raw UTF-8
  // passes unchanged.
  const struct {
    const char* link;
    const char* action;
  } rows[] = {
      {"pindara://%64elete/x", "delete"},                  // host
      {"pindara:///%64elete/x", "delete"},                 // path
      {"pindara:%64elete-profile?id=1", "delete-profile"},  // opaque path
      {"quorlane://%44%45%4c%45%54%45", "DELETE"},
      {"sorvane:/wipe%2Fall/data", "wipe/all"},
      {"lumbrel://%C3%A9t%C3%A9", "\xC3\xA9t\xC3\xA9"},
      {"lumbrel://caf\xC3\xA9", "caf\xC3\xA9"},
      {"pindara://%FF", "\xEF\xBF\xBD"},
      {"pindara:x%E2%82", "x\xEF\xBF\xBD"},
      {"pindara:///a+b", "a+b"},
      {"pindara:///%2", "%2"},
      {"pindara://%zz", "%zz"},
      {"pindara:///%2541", "%41"},
  };
  for (const auto& row : rows) {
    auto r = review_vesk_link(row.link);
    ASSERT_TRUE(r.ok()) << row.link;
    EXPECT_EQ(r->action, row.action) << row.link;
    EXPECT_EQ(r->token, row.link);
  }
}

// What a link's action, parameters and expiry show cannot read as
// something else: characters that would not show as themselves stay as
// written, whichever part of the link holds them.
TEST(VeskLink, HiddenCharactersStayEscaped) {
  // Escapes that would decode to an invisible or direction-changing character stay escaped in the
  // action, in parameter names and values, and in the expiry. Escapes that decode to characters
  // that show, such as the é in "note" or the no-break space inside a value, are decoded.
  auto r = review_vesk_link(
      "pindara://%E2%80%AEeteled/?to=%E2%80%AEmoc.knab&n%0Aame=a%C2%A0b&exp=1%E2%80%8B7&note=caf%C3%A9");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->action, "%E2%80%AEeteled");
  const std::vector<FormPair> expected = {{"to", "%E2%80%AEmoc.knab"},
                                          {"n%0Aame", "a\xC2\xA0" "b"},
                                          {"exp", "1%E2%80%8B7"},
                                          {"note", "caf\xC3\xA9"}};
  EXPECT_EQ(r->parameters, expected);
  EXPECT_EQ(r->expiry, "1%E2%80%8B7");

  // The same rule holds for the action whether it sits in the host, a path or an opaque path.
  const struct {
    const char* link;
    const char* action;
  } actions[] = {
      {"pindara://delete%0A/", "delete%0A"},
      {"pindara://de%00lete/", "de%00lete"},
      {"pindara:///%E2%81%A7x%E2%81%A9", "%E2%81%A7x%E2%81%A9"},
      {"pindara:de%C2%ADlete", "de%C2%ADlete"},
      {"quorlane://ok%E2%80%A8", "ok%E2%80%A8"},
  };
  for (const auto& row : actions) {
    auto review = review_vesk_link(row.link);
    ASSERT_TRUE(review.ok()) << row.link;
    EXPECT_EQ(review->action, row.action) << row.link;
  }
  // A name that hides a character is not the name it shows.
  auto hidden_sig = review_vesk_link("pindara://x?si%E2%80%8Bg=1");
  ASSERT_TRUE(hidden_sig.ok());
  EXPECT_FALSE(hidden_sig->is_signed);
}

// A web address parses but is not in the family, so it is rejected with a fixed message, Error
// severity, a recommended action and no diagnostics. Text that does not parse gives InvalidUrl
// instead.
TEST(VeskLink, Rejections) {
  auto other = review_vesk_link("https://example.com/?sig=1");
  ASSERT_FALSE(other.ok());
  EXPECT_EQ(other.error().code, ErrorCode::VeskLinkRejected);
  EXPECT_EQ(other.error().message, "This is not a Quorlane-family link.");
  EXPECT_EQ(other.error().severity, Severity::Error);
  EXPECT_EQ(other.error().recommended_action, "This link failed validation and was not opened.");
  EXPECT_TRUE(other.error().diagnostics.empty());

  auto garbage = review_vesk_link("not a link");
  ASSERT_FALSE(garbage.ok());
  EXPECT_EQ(garbage.error().code, ErrorCode::InvalidUrl);

  // A no-break space in front is trimmed by the address check but not by
  // the second, untrimmed parse.
  auto nbsp = review_vesk_link("\xC2\xA0pindara://open");
  ASSERT_FALSE(nbsp.ok());
  EXPECT_EQ(nbsp.error().code, ErrorCode::VeskLinkRejected);
  // The message tells this case apart from a foreign scheme, though both share the code
  // VeskLinkRejected.
  EXPECT_EQ(nbsp.error().message, "The link could not be parsed.");
}

}  // namespace
}  // namespace tessary::url
