/*
 * Tests pin pattern matching and pin evaluation. They cover which presented field each pin type
 * reads, strict Base64 decoding, precedence of exact over wildcard pins, store order among
 * candidates, undecodable pin values, expiry, and the events each call appends to the store. The
 * outcomes helper reduces the event log to its outcomes, so a test can check the sequence of
 * events a call left.
 */
#include "certificates/certificate_pins.h"

#include <gtest/gtest.h>

namespace tessary::certificates {
namespace {

// A fixed clock for the pin expiry checks.
constexpr UnixSeconds kNow = 1'700'000'000;

// Standard Base64 of three different 32-byte digests.
constexpr const char* kZeros = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
constexpr const char* kOnes = "//////////////////////////////////////////8=";
constexpr const char* kCounting = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";

// created_at is set to 1 and note is left empty; neither takes part in evaluation.
CertificatePin pin(std::string id, std::string pattern, PinType type, std::string value,
                   std::optional<UnixSeconds> expires_at = std::nullopt) {
  return {std::move(id), std::move(pattern), type, std::move(value), 1, expires_at, std::nullopt};
}

std::vector<PinEventOutcome> outcomes(const CertificateStore& store) {
  std::vector<PinEventOutcome> out;
  for (const PinEvent& e : store.pin_events) out.push_back(e.outcome);
  return out;
}

// The hosts here are already normalized. "*." leaves only "." as the suffix, which "example.com"
// does not end with. "*x.com" has no dot after the star, so it is compared exactly and "ax.com" is
// not equal to it.
TEST(PinPattern, ExactAndWildcardMatching) {
  struct Case {
    const char* pattern;
    const char* host;
    bool matches;
  } cases[] = {
      {"example.com", "example.com", true},
      {"example.com", "www.example.com", false},
      {"Example.com", "example.com", false},  // patterns are not normalized
      {"*.example.com", "www.example.com", true},
      {"*.example.com", "a.b.example.com", true},
      {"*.example.com", "example.com", false},
      {"*.example.com", ".example.com", false},
      {"*.example.com", "badexample.com", false},
      {"*.", "example.com", false},
      {"*", "*", true},  // too short to be a wildcard: compared exactly
      {"*x.com", "ax.com", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pin_pattern_matches(c.pattern, c.host), c.matches) << c.pattern << " " << c.host;
  }
}

// With no pin for the host and none expired, nothing is logged.
TEST(EvaluatePins, EmptyStoreAnswersNoPinsAndLogsNothing) {
  CertificateStore store;
  PresentedCertificate presented{kZeros, kOnes, {kCounting}};
  EXPECT_EQ(evaluate_certificate_pins(store, "example.com", presented, kNow),
            PinEvaluation{NoPinsForHost{}});
  EXPECT_TRUE(store.pin_events.empty());
}

// The pin always holds kCounting, and a case passes only when the field its type reads holds that
// text. For CaSpkiSha256, one matching chain entry is enough even beside an entry that does not
// decode.
TEST(EvaluatePins, EachPinTypeComparesItsOwnPresentedValue) {
  struct Case {
    PinType type;
    PresentedCertificate presented;
    bool passes;
  } cases[] = {
      {PinType::SpkiSha256, {kCounting, "", {}}, true},
      {PinType::SpkiSha256, {"", kCounting, {kCounting}}, false},
      {PinType::CertSha256Fingerprint, {"", kCounting, {}}, true},
      {PinType::CertSha256Fingerprint, {kCounting, kZeros, {kCounting}}, false},
      {PinType::CaSpkiSha256, {kCounting, kCounting, {"not base64", kOnes, kCounting}}, true},
      {PinType::CaSpkiSha256, {kCounting, kCounting, {kZeros, kOnes}}, false},
      // Strict decoding: missing padding, stray bits, white space.
      {PinType::SpkiSha256, {"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8", "", {}}, false},
      {PinType::SpkiSha256, {"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh9=", "", {}}, false},
      {PinType::SpkiSha256, {" AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=", "", {}}, false},
      // The same bytes but one shorter.
      {PinType::SpkiSha256, {"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHg==", "", {}}, false},
  };
  for (const Case& c : cases) {
    CertificateStore store;
    store.pins.push_back(pin("p1", "example.com", c.type, kCounting));
    PinEvaluation result = evaluate_certificate_pins(store, "example.com", c.presented, kNow);
    if (c.passes) {
      EXPECT_EQ(result, PinEvaluation{PinPass{"p1"}}) << pin_type_name(c.type);
      EXPECT_EQ(outcomes(store), std::vector{PinEventOutcome::Matched});
    } else {
      // With a single candidate, the violation lists exactly store.pins, under the normalized
      // host.
      EXPECT_EQ(result, (PinEvaluation{PinViolation{store.pins, "example.com"}}))
          << pin_type_name(c.type);
      EXPECT_EQ(outcomes(store), std::vector{PinEventOutcome::Violation});
    }
  }
}

TEST(EvaluatePins, ExactPinsShadowWildcardPins) {
  CertificateStore store;
  store.pins.push_back(pin("wild", "*.example.com", PinType::SpkiSha256, kOnes));
  store.pins.push_back(pin("exact", "www.example.com", PinType::SpkiSha256, kZeros));
  store.pins.push_back(pin("other", "other.example.com", PinType::SpkiSha256, kOnes));
  PresentedCertificate presented{kOnes, "", {}};

  PinEvaluation www = evaluate_certificate_pins(store, " WWW.Example.com. ", presented, kNow);
  EXPECT_EQ(www, (PinEvaluation{PinViolation{{store.pins[1]}, "www.example.com"}}));
  ASSERT_EQ(store.pin_events.size(), 1u);
  EXPECT_EQ(store.pin_events[0], (PinEvent{"www.example.com", kNow, PinEventOutcome::Violation}));

  // Without an exact pin the wildcard applies.
  EXPECT_EQ(evaluate_certificate_pins(store, "mail.example.com", presented, kNow),
            PinEvaluation{PinPass{"wild"}});
  // The wildcard does not cover the domain itself.
  EXPECT_EQ(evaluate_certificate_pins(store, "example.com", presented, kNow),
            PinEvaluation{NoPinsForHost{}});
  // The mail.example.com pass added a Matched event; example.com had no candidate and added
  // nothing.
  EXPECT_EQ(store.pin_events.size(), 2u);
}

// "a" differs from the presented leaf key value, and "b" matches the presented certificate
// fingerprint. "c" would also match the leaf key, but it comes after "b".
TEST(EvaluatePins, FirstMatchingCandidateInStoreOrderWins) {
  CertificateStore store;
  store.pins.push_back(pin("a", "example.com", PinType::SpkiSha256, kZeros));
  store.pins.push_back(pin("b", "example.com", PinType::CertSha256Fingerprint, kOnes));
  store.pins.push_back(pin("c", "example.com", PinType::SpkiSha256, kCounting));
  PresentedCertificate presented{kCounting, kOnes, {}};
  EXPECT_EQ(evaluate_certificate_pins(store, "example.com", presented, kNow),
            PinEvaluation{PinPass{"b"}});
}

TEST(EvaluatePins, UndecodablePinIsSkippedButReportedInViolation) {
  CertificateStore store;
  store.pins.push_back(pin("broken", "example.com", PinType::SpkiSha256, "%%%%"));
  store.pins.push_back(pin("empty", "example.com", PinType::SpkiSha256, ""));
  store.pins.push_back(pin("good", "example.com", PinType::SpkiSha256, kZeros));

  // An empty presented value was not supplied: it matches nothing, not even
  // an empty pin value.
  PresentedCertificate nothing{"", "", {""}};
  // Both undecodable pins are still listed in the violation, in store order, beside the good one.
  EXPECT_EQ(evaluate_certificate_pins(store, "example.com", nothing, kNow),
            (PinEvaluation{PinViolation{store.pins, "example.com"}}));

  // Skipping the two broken pins lets the later good pin pass.
  PresentedCertificate good{kZeros, "", {}};
  EXPECT_EQ(evaluate_certificate_pins(store, "example.com", good, kNow),
            PinEvaluation{PinPass{"good"}});
}

TEST(EvaluatePins, ExpiredPinsAreLoggedAndSkipped) {
  CertificateStore store;
  // The exact pin expires at kNow. The wildcard "*.com", which covers example.com, expires one
  // second later.
  store.pins.push_back(pin("old", "example.com", PinType::SpkiSha256, kZeros, kNow));
  store.pins.push_back(pin("wild", "*.com", PinType::SpkiSha256, kOnes, kNow + 1));
  PresentedCertificate presented{kZeros, "", {}};

  // At its expiry time the exact pin no longer counts, so the wildcard applies.
  EXPECT_EQ(evaluate_certificate_pins(store, "example.com", presented, kNow),
            (PinEvaluation{PinViolation{{store.pins[1]}, "example.com"}}));
  EXPECT_EQ(outcomes(store),
            (std::vector{PinEventOutcome::PinExpired, PinEventOutcome::Violation}));

  // One second earlier the exact pin is live and passes.
  store.pin_events.clear();
  EXPECT_EQ(evaluate_certificate_pins(store, "example.com", presented, kNow - 1),
            PinEvaluation{PinPass{"old"}});
  EXPECT_EQ(outcomes(store), std::vector{PinEventOutcome::Matched});

  // With every pin expired: one expiry event and no verdict event.
  store.pin_events.clear();
  EXPECT_EQ(evaluate_certificate_pins(store, "example.com", presented, kNow + 1),
            PinEvaluation{NoPinsForHost{}});
  ASSERT_EQ(store.pin_events.size(), 1u);
  // The event carries the normalized host and the time of the evaluation.
  EXPECT_EQ(store.pin_events[0], (PinEvent{"example.com", kNow + 1, PinEventOutcome::PinExpired}));
}

TEST(PinTypeName, WireTexts) {
  EXPECT_EQ(pin_type_name(PinType::SpkiSha256), "spki_sha256");
  EXPECT_EQ(pin_type_name(PinType::CertSha256Fingerprint), "cert_sha256_fingerprint");
  EXPECT_EQ(pin_type_name(PinType::CaSpkiSha256), "ca_spki_sha256");
}

}  // namespace
}  // namespace tessary::certificates
