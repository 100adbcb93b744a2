// Letters that read as ASCII ones but belong to a country's own alphabet: the
// dotless i of Turkish, the ae of the Nordic languages, the oe of French. A
// word written with them under that country's domain is a native name, not
// an ASCII name in disguise.
#pragma once

#include <span>
#include <string_view>

namespace tessary::url {

struct NationalLetter {
  // A small letter: the domain to Unicode conversion lowers every label, so
  // a capital never reaches the host display.
  char32_t letter;
  // The country-code top-level domains of the countries and territories
  // where a language that writes the letter is official, separated by
  // blanks.
  std::string_view country_domains;
};

// One row per letter, for every letter of the characters Unicode recommends
// for identifiers whose confusable skeleton is ASCII and that a national
// alphabet holds.
std::span<const NationalLetter> national_letters();

// Whether every character above U+007F of `label` is a letter whose row
// names `country_domain` (a top-level domain, in lower case). True for a
// label without such characters.
bool written_in_national_alphabet(std::string_view label, std::string_view country_domain);

}  // namespace tessary::url
