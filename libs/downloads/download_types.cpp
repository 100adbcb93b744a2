/*
 * Gives the wire names of download reasons, danger levels and required actions by indexing tables
 * with the enumerator's value.
 */
#include "downloads/download_types.h"

#include <array>
#include <cstddef>

namespace tessary::downloads {
namespace {

// Indexed by the enumerator's number, so this order must follow the enum's: entry 0 is
// DangerousType and entry 10 is UncommonArchive.
constexpr std::array<std::string_view, 11> kReasonNames = {
    "dangerous_type",    "script_file",     "installer_package", "disk_image",
    "macro_document",    "double_extension", "rtl_override",     "mime_mismatch",
    "insecure_source",   "cert_error_source", "uncommon_archive",
};
constexpr std::array<std::string_view, 3> kDangerNames = {"safe", "warn", "dangerous"};
constexpr std::array<std::string_view, 3> kActionNames = {"none", "confirm", "block"};

}  // namespace

std::string_view download_reason_name(DownloadReason reason) {
  return kReasonNames[static_cast<std::size_t>(reason)];
}

std::string_view danger_level_name(DangerLevel danger) {
  return kDangerNames[static_cast<std::size_t>(danger)];
}

std::string_view required_action_name(RequiredAction action) {
  return kActionNames[static_cast<std::size_t>(action)];
}

}  // namespace tessary::downloads
