#include "url/national_letters.h"

#include <algorithm>

#include "common/text.h"

namespace tessary::url {
namespace {

// Only Latin letters have rows. Letters of other scripts whose skeleton is
// ASCII (Cyrillic dze and palochka, Greek omicron, Armenian seh, Cherokee
// capitals, Hebrew vav, ...) are another script passing for Latin, whatever
// the domain, and stay in the ASCII form. So do the modifier letters of no
// script that read as an apostrophe (U+02BB turned comma, U+02BC
// apostrophe), and phonetic letters such as U+0261 script g, which no
// national alphabet holds. A letter only an old or a planned orthography
// writes has no row either: Kazakh's Latin alphabet, for one, is not yet in
// use.
constexpr NationalLetter kNationalLetters[] = {
    // U+0131 dotless i: Turkish (Turkey, with Northern Cyprus under .tr,
    // and Cyprus, where it is official beside Greek) and Azerbaijani.
    {U'\u0131', "tr cy az"},
    // U+00E6 ae: Danish (Denmark, and the Faroe Islands beside Faroese),
    // Norwegian (Norway with Svalbard and Jan Mayen and Bouvet Island),
    // Icelandic and Faroese.
    {U'\u00E6', "dk fo no sj bv is"},
    // U+0153 oe: French, where it is an official language: France with its
    // overseas departments and collectivities that have a domain of their
    // own (Guadeloupe, Martinique, French Guiana, Reunion, Mayotte, Saint
    // Pierre and Miquelon, Wallis and Futuna, French Polynesia, New
    // Caledonia, the Southern and Antarctic Lands), Belgium, Switzerland,
    // Luxembourg, Monaco, Canada, Haiti, Vanuatu, and the African states
    // where it is official or, in Mali, Burkina Faso and Niger, the state's
    // language of work.
    {U'\u0153',
     "fr gp mq gf re yt pm wf pf nc tf be ch lu mc ca ht vu "
     "bj bf bi cm cf td km cd cg ci dj gq ga gn mg ml ne rw sn sc tg"},
};

const NationalLetter* row_of(char32_t c) {
  const auto* row = std::find_if(std::begin(kNationalLetters), std::end(kNationalLetters),
                                 [c](const NationalLetter& r) { return r.letter == c; });
  return row == std::end(kNationalLetters) ? nullptr : row;
}

// Whether the blank-separated `domains` hold `domain` as one of their words.
bool names_domain(std::string_view domains, std::string_view domain) {
  while (true) {
    const std::size_t blank = domains.find(' ');
    if (domains.substr(0, blank) == domain) return true;
    if (blank == std::string_view::npos) return false;
    domains.remove_prefix(blank + 1);
  }
}

}  // namespace

std::span<const NationalLetter> national_letters() { return kNationalLetters; }

bool written_in_national_alphabet(std::string_view label, std::string_view country_domain) {
  for (std::size_t pos = 0; pos < label.size();) {
    const char32_t c = decode_utf8(label, pos);
    if (c < 0x80) continue;
    const NationalLetter* row = row_of(c);
    if (row == nullptr || !names_domain(row->country_domains, country_domain)) return false;
  }
  return true;
}

}  // namespace tessary::url
