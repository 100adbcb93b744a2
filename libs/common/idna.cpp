#include "common/idna.h"

#include <unicode/uchar.h>
#include <unicode/uidna.h>
#include <unicode/utf8.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace tessary {
namespace {

// One processor for the whole process; ICU's processor is immutable and safe
// to share.
const UIDNA* uts46() {
  static const UIDNA* const idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    const uint32_t options = UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE |
                             UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ;
    UIDNA* p = uidna_openUTS46(options, &status);
    return U_SUCCESS(status) ? p : nullptr;
  }();
  return idna;
}

// Errors that ICU always reports but that these conversions do not check.
constexpr uint32_t kIgnoredErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                    UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                    UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

using IcuConvert = int32_t (*)(const UIDNA*, const char*, int32_t, char*, int32_t, UIDNAInfo*,
                               UErrorCode*);

std::optional<IdnaOutput> run(IcuConvert convert, std::string_view input) {
  const UIDNA* idna = uts46();
  if (idna == nullptr || input.size() > static_cast<std::size_t>(INT32_MAX / 4)) return std::nullopt;
  std::string out(input.size() * 2 + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    int32_t len = convert(idna, input.data(), static_cast<int32_t>(input.size()), out.data(),
                          static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      out.assign(static_cast<std::size_t>(len) + 1, '\0');
      continue;
    }
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(static_cast<std::size_t>(len));
    return IdnaOutput{std::move(out), (info.errors & ~kIgnoredErrors) != 0};
  }
  return std::nullopt;
}

// A name longer than this is converted a run of whole labels at a time.
// ICU rewrites the rest of the name in place after every label it changes,
// so one call over a name of many labels costs the square of its length;
// runs of about this size keep the cost linear. Shorter names, every name a
// browser can meet among them, go to ICU whole.
constexpr std::size_t kWholeNameBytes = 1024;

// The label that makes a name a bidi domain name (HEBREW LETTER ALEF); it
// satisfies the bidi rule itself.
constexpr std::string_view kRightToLeftLabel = "\xD7\x90.";

// Whether the text holds a character of a right-to-left class (R, AL) or an
// Arabic number (AN): what makes a name a bidi domain name.
bool has_bidi_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    UChar32 c;
    U8_NEXT(text.data(), i, text.size(), c);
    if (c < 0) continue;
    const UCharDirection direction = u_charDirection(c);
    if (direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC ||
        direction == U_ARABIC_NUMBER)
      return true;
  }
  return false;
}

// The name cut after whole labels into runs of at least kWholeNameBytes
// (the last run may be shorter). The "." between two runs belongs to
// neither; "." is a label separator before and after mapping, and never
// part of a UTF-8 sequence or of a normalization across it.
std::vector<std::string_view> label_runs(std::string_view name) {
  std::vector<std::string_view> runs;
  std::size_t start = 0;
  while (name.size() - start > kWholeNameBytes) {
    const std::size_t dot = name.find('.', start + kWholeNameBytes);
    if (dot == std::string_view::npos) break;
    runs.push_back(name.substr(start, dot - start));
    start = dot + 1;
  }
  runs.push_back(name.substr(start));
  return runs;
}

// The conversion of a long name, run by run, with the same result as one
// call over the whole name. Every check is per label except the bidi rule,
// which holds for every label once any label of the name is right-to-left:
// when the name is a bidi domain name, each run is checked once more behind
// a right-to-left label so that its labels meet the rule too.
std::optional<IdnaOutput> run_by_labels(IcuConvert convert, std::string_view name) {
  IdnaOutput whole;
  bool bidi_name = false;
  const std::vector<std::string_view> runs = label_runs(name);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    auto converted = run(convert, runs[i]);
    if (!converted) return std::nullopt;
    if (i > 0) whole.text.push_back('.');
    whole.text += converted->text;
    whole.had_errors |= converted->had_errors;
    if (!bidi_name) {
      // The Unicode form shows whether a run holds right-to-left labels,
      // "xn--" ones included.
      if (convert == &uidna_nameToUnicodeUTF8) {
        bidi_name = has_bidi_character(converted->text);
      } else {
        auto unicode = run(&uidna_nameToUnicodeUTF8, runs[i]);
        if (!unicode) return std::nullopt;
        bidi_name = has_bidi_character(unicode->text);
      }
    }
  }
  if (bidi_name && !whole.had_errors) {
    std::string behind;
    for (std::string_view labels : runs) {
      behind.assign(kRightToLeftLabel);
      behind += labels;
      auto checked = run(convert, behind);
      if (!checked) return std::nullopt;
      if (checked->had_errors) {
        whole.had_errors = true;
        break;
      }
    }
  }
  return whole;
}

std::optional<IdnaOutput> convert_name(IcuConvert convert, std::string_view name) {
  if (name.size() <= kWholeNameBytes) return run(convert, name);
  return run_by_labels(convert, name);
}

}  // namespace

std::optional<IdnaOutput> uts46_to_ascii(std::string_view domain) {
  return convert_name(&uidna_nameToASCII_UTF8, domain);
}

std::optional<IdnaOutput> uts46_to_unicode(std::string_view domain) {
  return convert_name(&uidna_nameToUnicodeUTF8, domain);
}

}  // namespace tessary
