/*
 * Judges a download by the extension of its stored name, its declared MIME type, any bidirectional
 * controls in its given name, its source scheme and its certificate state. Each finding appends a
 * reason. DangerousType or RtlOverride make the file Dangerous, and any other reason makes it
 * Warn. When the policy asks, a Dangerous file or a plain-http source becomes Block, and any other
 * reason becomes Confirm. A display text for the file type is worked out last.
 */
#include "downloads/assess_download.h"

#include <algorithm>

#include "common/ascii.h"
#include "common/text.h"
#include "downloads/file_name.h"
#include "downloads/file_types.h"

namespace tessary::downloads {
namespace {

bool has(const std::vector<DownloadReason>& reasons, DownloadReason reason) {
  return std::find(reasons.begin(), reasons.end(), reason) != reasons.end();
}

// "DAT file" for an extension of 1 to 8 ASCII letters or digits.
std::optional<std::string> generic_display_name(std::string_view extension) {
  // For example, "dat" gives "DAT file". An empty extension, one of nine or more bytes, or one
  // holding a byte that is not alphanumeric gives nothing.
  if (extension.empty() || extension.size() > 8 ||
      !std::all_of(extension.begin(), extension.end(), is_ascii_alnum)) {
    return std::nullopt;
  }
  return ascii_uppered(extension) + " file";
}

// The extension's own display name comes first, then a known MIME type as written, then the
// generic name. For example, an unnamed extension "dat" with an unknown type gives "DAT file".
std::string display_type(const std::optional<std::string>& extension,
                         const std::optional<std::string>& mime) {
  if (extension) {
    if (auto name = extension_display_name(*extension)) return std::string(*name);
  }
  if (mime && is_known_mime_type(*mime)) return *mime;
  if (extension) {
    if (auto name = generic_display_name(*extension)) return *name;
  }
  return "Unknown file type";
}

bool is_plain_http(std::string_view scheme) {
  return ascii_iequals(scheme, "http");
}

}  // namespace

std::optional<std::string> normalized_mime_type(std::string_view mime) {
  // For example, " Text/HTML ; charset=utf-8" becomes " Text/HTML ", then "Text/HTML", then
  // "text/html". Text with no ";" is kept whole.
  mime = mime.substr(0, mime.find(';'));
  // Trimming reads UTF-8; text that is not UTF-8 is kept whole (it cannot
  // name a known type anyway).
  if (is_valid_utf8(mime)) mime = trim_unicode_white_space(mime);
  if (mime.empty()) return std::nullopt;
  return ascii_lowered(mime);
}

DownloadAssessment assess_download(const DownloadRequest& request, const DownloadPolicy& policy) {
  const std::string_view given_base = base_name(request.filename);
  // A file is judged by the name it will be stored under; a name that shows
  // no extension that way is judged as given.
  std::string_view base = stored_base_name(request.filename);
  if (!extension_dot(base)) base = given_base;
  const std::optional<std::size_t> dot = extension_dot(base);
  const std::optional<std::string> extension = file_extension(base);
  const std::optional<std::string> mime =
      request.mime ? normalized_mime_type(*request.mime) : std::nullopt;

  DownloadAssessment out;
  std::vector<DownloadReason>& reasons = out.reasons;
  if (extension && is_dangerous_extension(*extension)) {
    reasons.push_back(DownloadReason::DangerousType);
    if (auto category = dangerous_extension_category(*extension)) reasons.push_back(*category);
    const std::optional<std::string> inner = inner_extension(base, *dot);
    if (inner && reads_as_document_or_media(*inner)) {
      reasons.push_back(DownloadReason::DoubleExtension);
    }
  }
  if (extension && is_uncommon_archive_extension(*extension)) {
    reasons.push_back(DownloadReason::UncommonArchive);
  }
  // Bidirectional controls are looked for in the given name, not the stored one.
  if (has_bidi_control(given_base)) reasons.push_back(DownloadReason::RtlOverride);
  if (extension && mime && is_known_mime_type(*mime) &&
      !mime_type_has_extension(*mime, *extension) && is_known_extension(*extension)) {
    reasons.push_back(DownloadReason::MimeMismatch);
  }
  if (is_plain_http(request.source_scheme)) reasons.push_back(DownloadReason::InsecureSource);
  if (request.source_had_cert_error) reasons.push_back(DownloadReason::CertErrorSource);

  if (has(reasons, DownloadReason::DangerousType) || has(reasons, DownloadReason::RtlOverride)) {
    out.danger = DangerLevel::Dangerous;
  } else if (!reasons.empty()) {
    out.danger = DangerLevel::Warn;
  }

  // For example, a file fetched over http with no other finding has the reasons {InsecureSource}.
  // It is Warn, and then Block if the policy blocks insecure sources, or else Confirm.
  if ((policy.block_dangerous && out.danger == DangerLevel::Dangerous) ||
      (policy.block_insecure_sources && has(reasons, DownloadReason::InsecureSource))) {
    out.required_action = RequiredAction::Block;
  } else if (!reasons.empty()) {
    out.required_action = RequiredAction::Confirm;
  }

  out.display_type = display_type(extension, mime);
  return out;
}

}  // namespace tessary::downloads
