// How a host is shown in the address bar: the homograph check.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessary::url {

// Why the Unicode form of a host was refused.
enum class HomographReason : std::uint8_t {
  MixedScripts = 0,
  WholeScriptConfusable = 1,
  ToUnicodeFailed = 2,
  // A label reads, letter for look-alike letter, as an ASCII name it is
  // not: once the marks that stand apart from their letters are read away,
  // or, when it passes the other tests, as it stands and no word of the
  // host's country written in that country's alphabet.
  AsciiLookalike = 3,
  // A label holds a character that Unicode does not recommend for
  // identifiers (small capitals, Canadian syllabics, dots and bullets),
  // other than an emoji or the middle dot of a Catalan "l·l".
  RestrictedCharacter = 4,
  // The Japanese long-vowel mark stands where it lengthens no kana and
  // passes for a hyphen.
  ProlongedSoundMarkOutsideKana = 5,
  // A label holds one mark twice in a row, or more than four marks in a
  // row, on one letter.
  StackedMarks = 6,
};
// The byte that stands for "no reason" in a one-byte field.
inline constexpr std::uint8_t kNoHomographReason = 0xFF;

struct HostDisplay {
  // The Unicode form of the host, or the host exactly as given when the
  // Unicode form was refused.
  std::string text;
  bool forced_punycode = false;
  std::optional<HomographReason> reason;
  friend bool operator==(const HostDisplay&, const HostDisplay&) = default;
};

// The homograph check; the host is expected in lower case. Never fails.
HostDisplay check_host_homograph(std::string_view host);

}  // namespace tessary::url
