// How a host is shown in the address bar: its Unicode form, unless a label
// reads as an ASCII name once the marks that stand apart from its letters
// are read away, stacks marks on a letter, mixes scripts, is made only of
// letters that pass for Latin ones, reads as an ASCII name once each
// character is taken for what it looks like (and is not a word of the
// host's country written in its own alphabet), holds a character not meant
// for names, or uses the Japanese long-vowel mark as a hyphen; the ASCII
// ("xn--") form is shown then.

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/uset.h>
#include <unicode/uspoof.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <bitset>
#include <climits>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/ascii.h"
#include "common/confusable.h"
#include "common/text.h"
#include "url/host_display.h"
#include "url/idna.h"
#include "url/national_letters.h"

namespace tessary::url {
namespace {

// Letters of other scripts that look like Latin letters: Cyrillic, Greek
// and Armenian look-alikes, the script small l and the fullwidth Latin small
// letters. Only membership matters (Greek small nu stands twice).
constexpr std::u32string_view kConfusables =
    U"\u0430\u0435\u043E\u0440\u0441\u0445\u0443\u0456\u0458\u0455\u0501\u051B"
    U"\u03BD"
    U"\u051D\u04BD\u04BB\u04CF"
    U"\u0410\u0412\u0415\u041A\u041C\u041D\u041E\u0420\u0421\u0422\u0423\u0425\u0405\u0406\u0408"
    U"\u03BF\u03B1\u03B9\u03BA\u03BD\u03C1\u03C4\u03C5\u03C7\u03B3"
    U"\u0391\u0392\u0395\u0396\u0397\u0399\u039A\u039C\u039D\u039F\u03A1\u03A4\u03A5\u03A7"
    U"\u0585\u057D\u0581"
    U"\u2113"
    U"\uFF41\uFF42\uFF43\uFF44\uFF45\uFF46\uFF47\uFF48\uFF49\uFF4A\uFF4B\uFF4C\uFF4D"
    U"\uFF4E\uFF4F\uFF50\uFF51\uFF52\uFF53\uFF54\uFF55\uFF56\uFF57\uFF58\uFF59\uFF5A";
static_assert(kConfusables.size() == 86);

bool is_confusable(char32_t c) { return kConfusables.find(c) != std::u32string_view::npos; }

UScriptCode script_of(char32_t c) {
  UErrorCode status = U_ZERO_ERROR;
  UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &status);
  return U_SUCCESS(status) ? script : USCRIPT_UNKNOWN;
}

// A set of scripts, one bit per script code; ICU's codes stay below 200.
using ScriptSet = std::bitset<256>;

void add_script(ScriptSet& scripts, UScriptCode script) {
  const auto code = static_cast<std::size_t>(script);
  scripts.set(code < scripts.size() ? code : static_cast<std::size_t>(USCRIPT_UNKNOWN));
}

// The scripts `c` is written in: its Script_Extensions, so that the Arabic
// vowel signs, which Script counts as inherited from the letter they stand
// on, belong to Arabic and Syriac, and the long-vowel mark to the kana.
// Han also counts as Japanese and Korean, the kana as Japanese and Hangul
// as Korean: Han with kana, and Hangul with Han, then share a script, while
// Hangul with kana shares none. Empty for a character that goes with every
// script (digits, the hyphen, the combining accents); a character ICU
// cannot place counts as of no known script.
ScriptSet scripts_of(char32_t c) {
  ScriptSet scripts;
  if (c < 0x80) {
    if (is_ascii_alpha(static_cast<char>(c))) add_script(scripts, USCRIPT_LATIN);
    return scripts;
  }
  UScriptCode extensions[32];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t count = uscript_getScriptExtensions(static_cast<UChar32>(c), extensions, 32, &status);
  if (U_FAILURE(status)) {
    add_script(scripts, USCRIPT_UNKNOWN);
    return scripts;
  }
  for (int32_t i = 0; i < count; ++i) {
    const UScriptCode script = extensions[i];
    if (script == USCRIPT_COMMON || script == USCRIPT_INHERITED) continue;
    add_script(scripts, script);
    if (script == USCRIPT_HAN) {
      add_script(scripts, USCRIPT_JAPANESE);
      add_script(scripts, USCRIPT_KOREAN);
    } else if (script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA) {
      add_script(scripts, USCRIPT_JAPANESE);
    } else if (script == USCRIPT_HANGUL) {
      add_script(scripts, USCRIPT_KOREAN);
    }
  }
  return scripts;
}

// The reason a label's Unicode form is refused, if it is.
std::optional<HomographReason> check_label(std::string_view label) {
  std::vector<char32_t> wide;  // the label's characters above U+007F
  // The scripts that every character with a script of its own is written
  // in, ASCII letters (Latin) included; nothing when there is no such
  // character.
  std::optional<ScriptSet> shared;
  for (std::size_t pos = 0; pos < label.size();) {
    char32_t c = decode_utf8(label, pos);
    if (c >= 0x80) wide.push_back(c);
    const ScriptSet scripts = scripts_of(c);
    if (scripts.none()) continue;
    shared = shared ? *shared & scripts : scripts;
  }
  if (wide.empty()) return std::nullopt;
  if (shared && shared->none()) return HomographReason::MixedScripts;
  if (shared && shared->test(USCRIPT_LATIN)) return std::nullopt;
  if (std::all_of(wide.begin(), wide.end(), is_confusable)) return HomographReason::WholeScriptConfusable;
  return std::nullopt;
}

bool is_plain_ascii(std::string_view host) {
  return is_ascii(host) && host.find("xn--") == std::string_view::npos;
}

// Whether a label with characters above U+007F has an all-ASCII confusable
// skeleton: every such character looks like ASCII text (U+0261 script g
// like "g", Cyrillic U+0475 izhitsa like "v", Cherokee letters like Latin
// capitals, U+2044 FRACTION SLASH like "/"), so the label reads as an ASCII
// name it is not. A word with one character that looks like no ASCII text
// keeps that character in its skeleton and stays in Unicode: Cyrillic
// U+0430 U+0440 U+0440 U+043B U+0435 has the skeleton "app", U+043B, "e".
// Accented Latin letters keep their marks in the skeleton, so such words
// stay in Unicode too. A label whose skeleton cannot be computed counts as
// a look-alike: the ASCII form is the safe one to show.
bool reads_as_ascii(std::string_view label) {
  if (is_ascii(label)) return false;
  const std::optional<std::string> skeleton = confusable_skeleton(label);
  return !skeleton || is_ascii(*skeleton);
}

// The characters Unicode recommends for identifiers (ICU's copy of the
// recommended set), with ASCII added: the hyphen and the other ASCII
// characters of a label are judged by the URL parser and the other tests.
// Built once, frozen, then only read.
const USet* identifier_characters() {
  static const USet* const set = []() -> const USet* {
    UErrorCode status = U_ZERO_ERROR;
    const USet* recommended = uspoof_getRecommendedSet(&status);
    if (U_FAILURE(status) || recommended == nullptr) return nullptr;
    USet* characters = uset_cloneAsThawed(recommended);
    uset_addRange(characters, 0, 0x7F);
    uset_freeze(characters);
    return characters;
  }();
  return set;
}

bool has_property(char32_t c, UProperty property) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), property) != 0;
}

bool is_regional_indicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// Two regional indicators that make a flag. Any other pair shows as two
// letters in boxes.
bool is_flag(char32_t first, char32_t second) {
  if (!is_regional_indicator(first) || !is_regional_indicator(second)) return false;
  UChar pair[4];
  int32_t length = 0;
  U16_APPEND_UNSAFE(pair, length, first);
  U16_APPEND_UNSAFE(pair, length, second);
  return u_stringHasBinaryProperty(pair, length, UCHAR_RGI_EMOJI_FLAG_SEQUENCE) != 0;
}

constexpr char32_t kKeycap = 0x20E3;  // COMBINING ENCLOSING KEYCAP

// Whether `c` is a keycap that makes an emoji of the digit, "#" or "*"
// before it.
bool completes_keycap(char32_t previous, char32_t c) {
  return c == kKeycap && ((previous >= '0' && previous <= '9') || previous == '#' || previous == '*');
}

// Whether `c`, after `previous`, belongs to an emoji. IDNA removes variation
// selectors and refuses tags and a joiner between emoji, so of the emoji
// sequences only keycaps and skin tones reach this test (flags are taken as
// pairs before it). Letters and words in frames (U+1F170 A, U+1F197
// OK, a regional indicator outside a flag) are emoji that read as the
// letters they frame, so they do not count.
bool is_emoji_part(char32_t previous, char32_t c) {
  if (has_property(c, UCHAR_EMOJI_MODIFIER)) return has_property(previous, UCHAR_EMOJI_MODIFIER_BASE);
  if (c == kKeycap) return completes_keycap(previous, c);
  if (ublock_getCode(static_cast<UChar32>(c)) == UBLOCK_ENCLOSED_ALPHANUMERIC_SUPPLEMENT) return false;
  return has_property(c, UCHAR_EMOJI) || has_property(c, UCHAR_EXTENDED_PICTOGRAPHIC);
}

// Catalan writes a double l with a middle dot between the two ("col·lecció").
bool is_catalan_middle_dot(char32_t previous, char32_t c, char32_t next) {
  auto is_l = [](char32_t letter) { return letter == 'l' || letter == 'L'; };
  return c == 0x00B7 && is_l(previous) && is_l(next);
}

// Whether the label holds a character outside the identifier characters that
// is neither part of an emoji nor a Catalan middle dot: small capitals and
// other phonetic letters, the letters of scripts Unicode counts as of
// limited use (Canadian syllabics, where U+157C looks like "H"), bullets,
// dots and dashes. The confusable skeleton maps most of them to themselves,
// so the test before this one lets them pass. Without the set no label can
// be judged, so every label with a character above U+007F counts as
// restricted then.
bool holds_restricted_character(std::string_view label) {
  if (is_ascii(label)) return false;
  const USet* allowed = identifier_characters();
  if (allowed == nullptr) return true;
  char32_t previous = 0;
  for (std::size_t pos = 0; pos < label.size();) {
    const char32_t c = decode_utf8(label, pos);
    if (uset_contains(allowed, static_cast<UChar32>(c))) {
      previous = c;
      continue;
    }
    std::size_t after_next = pos;
    const char32_t next = pos < label.size() ? decode_utf8(label, after_next) : 0;
    if (is_flag(c, next)) {
      pos = after_next;
      previous = next;
      continue;
    }
    if (!is_emoji_part(previous, c) && !is_catalan_middle_dot(previous, c, next)) return true;
    previous = c;
  }
  return false;
}

constexpr char32_t kProlongedSoundMark = 0x30FC;  // KATAKANA-HIRAGANA PROLONGED SOUND MARK

bool is_kana(char32_t c) {
  const UScriptCode script = script_of(c);
  return script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA;
}

// Whether the long-vowel mark stands in the label where it lengthens no kana:
// it then reads as a hyphen ("bank\u30FCcom"). Within a word it follows a
// kana, another long-vowel mark, or a voicing mark that belongs to the kana
// before it.
bool has_prolonged_sound_mark_outside_kana(std::string_view label) {
  if (label.find("\xE3\x83\xBC") == std::string_view::npos) return false;  // U+30FC in UTF-8
  char32_t lengthened = 0;  // the last character the mark could lengthen
  for (std::size_t pos = 0; pos < label.size();) {
    const char32_t c = decode_utf8(label, pos);
    if (c == kProlongedSoundMark) {
      if (!is_kana(lengthened)) return true;
    } else if (c != 0x3099 && c != 0x309A) {  // combining voiced and semi-voiced sound marks
      lengthened = c;
    }
  }
  return false;
}

// Whether `c` is a nonspacing or enclosing mark (General_Category Mn or Me).
// The Unicode form of a host is in NFC, where such a mark stands apart from
// its letter exactly when no precomposed letter holds the two: the font then
// draws it on whatever the letter looks like, where a dot or a stroke of
// the letter may hide it (a dot above on i, a short stroke on the bar of e)
// or a ligature may lose it (fl).
bool is_separate_mark(char32_t c) {
  const auto category = static_cast<UCharCategory>(u_charType(static_cast<UChar32>(c)));
  return category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK;
}

// Whether a label that holds separate marks reads as an ASCII name once
// they are read away, as a reader who does not see them reads it:
// "gi\u0307thub", "cas\u0335happ", "net\u064Bflix", and the Cyrillic
// "\u0441\u0430\u0455\u0335\u04BB\u0430\u0440\u0440", which its mark would
// let past the test of letters that all pass for Latin ones. No national
// alphabet writes such a mark on a letter that reads as ASCII, so a native
// word's letters are not looked up here: "g\u0131\u0307thub" reads as
// "github" under .tr too. Letters that keep a mark of their own keep the
// label: the Yoruba "\u1EB9\u0301k\u1ECD\u0301" reads as
// "\u1EB9k\u1ECD". A keycap after a digit is an emoji, not a hidden mark.
bool reads_as_ascii_without_separate_marks(std::string_view label) {
  if (is_ascii(label)) return false;
  std::string unmarked;
  bool had_mark = false;
  char32_t previous = 0;
  for (std::size_t pos = 0; pos < label.size();) {
    const char32_t c = decode_utf8(label, pos);
    if (is_separate_mark(c) && !completes_keycap(previous, c)) {
      had_mark = true;
    } else {
      append_utf8(unmarked, c);
    }
    previous = c;
  }
  return had_mark && (is_ascii(unmarked) || reads_as_ascii(unmarked));
}

// More marks in a row than this cannot be told apart on one letter.
constexpr std::size_t kMostMarksInARow = 4;

// Whether the label, decomposed (NFD), holds one mark twice in a row or more
// than four marks in a row: a reader can neither count the one nor read the
// other. Decomposed, the marks of precomposed letters count too, as they
// stand on the letter, and the marks of one letter come in their canonical
// order, so that two dots above stand side by side even when a dot below
// was written between them. A label that ICU cannot decompose counts as
// stacked.
bool has_stacked_marks(std::string_view label) {
  if (is_ascii(label)) return false;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status) || label.size() > static_cast<std::size_t>(INT32_MAX / 4)) return true;
  const icu::UnicodeString decomposed = nfd->normalize(
      icu::UnicodeString::fromUTF8(icu::StringPiece(label.data(), static_cast<int32_t>(label.size()))), status);
  if (U_FAILURE(status)) return true;
  std::size_t run = 0;
  UChar32 last_mark = 0;
  for (int32_t i = 0; i < decomposed.length(); i += U16_LENGTH(decomposed.char32At(i))) {
    const UChar32 c = decomposed.char32At(i);
    if (!is_separate_mark(static_cast<char32_t>(c))) {
      run = 0;
      continue;
    }
    if ((run > 0 && c == last_mark) || ++run > kMostMarksInARow) return true;
    last_mark = c;
  }
  return false;
}

// Whether a label reads as an ASCII name and is not a word of the host's
// country: Turkish "yaz\u0131l\u0131m" reads as "yazilim", yet under .tr it
// is what Turkish writers type. The skeleton maps each character on its own,
// so a label's skeleton is all ASCII only when each of its characters' is:
// every character above U+007F of a refused label needs a row naming the
// domain. One without a row (script g, an apostrophe-like mark, a Cyrillic
// look-alike) keeps the label refused, and so does a domain the row does not
// name (.com). The rows are looked at only for a refused label, which few
// hosts have.
bool reads_as_ascii_outside_its_country(std::string_view label, std::string_view top_level_domain) {
  return reads_as_ascii(label) && !written_in_national_alphabet(label, top_level_domain);
}

// A test of one label, handed the host's top-level domain too, and the
// reason it gives when it refuses the label.
struct LabelTest {
  bool (*refuses)(std::string_view label, std::string_view top_level_domain);
  HomographReason reason;
};

// The tests of marks, which each label faces before any test could keep it.
// A separate mark is no look-alike of a Latin letter, so one lets a label
// of Cyrillic look-alikes past the whole-script test; and it stays in the
// skeleton, so a label that holds one never reads as ASCII to the
// look-alike test.
constexpr LabelTest kMarkTests[] = {
    {[](std::string_view label, std::string_view) { return reads_as_ascii_without_separate_marks(label); },
     HomographReason::AsciiLookalike},
    {[](std::string_view label, std::string_view) { return has_stacked_marks(label); },
     HomographReason::StackedMarks},
};

// The tests each label faces once every label has passed the script tests,
// so that a host those tests refuse keeps their reason.
constexpr LabelTest kLookalikeTests[] = {
    {reads_as_ascii_outside_its_country, HomographReason::AsciiLookalike},
    {[](std::string_view label, std::string_view) { return holds_restricted_character(label); },
     HomographReason::RestrictedCharacter},
    {[](std::string_view label, std::string_view) { return has_prolonged_sound_mark_outside_kana(label); },
     HomographReason::ProlongedSoundMarkOutsideKana},
};

// The reason of the first of `tests` that refuses a label: each test is
// taken over every label before the next one.
std::optional<HomographReason> first_refusal(std::span<const LabelTest> tests,
                                             const std::vector<std::string_view>& labels,
                                             std::string_view top_level_domain) {
  for (const LabelTest& test : tests)
    for (std::string_view label : labels)
      if (test.refuses(label, top_level_domain)) return test.reason;
  return std::nullopt;
}

// The labels of a Unicode host, split at every ".".
std::vector<std::string_view> labels_of(std::string_view text) {
  std::vector<std::string_view> labels;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) break;
    labels.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
  labels.push_back(text.substr(start));
  return labels;
}

// The last label that is not empty: the final dots of "example.tr." leave
// empty labels behind.
std::string_view top_level_domain(const std::vector<std::string_view>& labels) {
  const auto last = std::find_if(labels.rbegin(), labels.rend(), [](std::string_view l) { return !l.empty(); });
  return last == labels.rend() ? std::string_view() : *last;
}

}  // namespace

HostDisplay check_host_homograph(std::string_view host) {
  if (is_plain_ascii(host)) return {std::string(host), false, std::nullopt};
  IdnaOutput unicode = domain_to_unicode(host);
  if (unicode.had_errors || !is_valid_utf8(unicode.text))
    return {std::string(host), true, HomographReason::ToUnicodeFailed};
  const std::vector<std::string_view> labels = labels_of(unicode.text);
  const std::string_view tld = top_level_domain(labels);
  if (auto reason = first_refusal(kMarkTests, labels, tld)) return {std::string(host), true, *reason};
  for (std::string_view label : labels)
    if (auto reason = check_label(label)) return {std::string(host), true, *reason};
  if (auto reason = first_refusal(kLookalikeTests, labels, tld)) return {std::string(host), true, *reason};
  return {std::move(unicode.text), false, std::nullopt};
}

}  // namespace tessary::url
