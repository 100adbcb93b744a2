#include "common/idna.h"

#include <unicode/uidna.h>

#include <climits>
#include <cstdint>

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

}  // namespace

std::optional<IdnaOutput> uts46_to_ascii(std::string_view domain) {
  return run(&uidna_nameToASCII_UTF8, domain);
}

std::optional<IdnaOutput> uts46_to_unicode(std::string_view domain) {
  return run(&uidna_nameToUnicodeUTF8, domain);
}

}  // namespace tessary
