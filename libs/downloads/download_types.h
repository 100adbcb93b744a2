// What the download check takes and answers: the facts the browser knows
// about a download, the reasons a file looks risky, and the verdict.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessary::downloads {

struct DownloadRequest {
  std::string filename;               // the name or path as the browser has it
  std::string source_scheme;          // the scheme of the address it comes from
  std::optional<std::string> mime;    // the declared MIME type, parameters included
  bool source_had_cert_error = false;
  std::optional<std::uint64_t> size;  // byte count; carried along, not judged
};

enum class DownloadReason : std::uint8_t {
  DangerousType = 0,     // the extension runs code or changes the system
  ScriptFile = 1,        // dangerous, and a script
  InstallerPackage = 2,  // dangerous, and an installer or package
  DiskImage = 3,         // dangerous, and a disk image
  MacroDocument = 4,     // dangerous, and an office document with macros
  DoubleExtension = 5,   // dangerous, hidden behind a document or media extension
  RtlOverride = 6,       // the name holds a bidirectional control character
  MimeMismatch = 7,      // the declared type does not fit a known extension
  InsecureSource = 8,    // fetched over plain http
  CertErrorSource = 9,   // the connection had a certificate error
  UncommonArchive = 10,  // an uncommon archive or encoding container
};

enum class DangerLevel : std::uint8_t {
  Safe = 0,
  Warn = 1,
  Dangerous = 2,
};

enum class RequiredAction : std::uint8_t {
  None = 0,
  Confirm = 1,
  Block = 2,
};

struct DownloadAssessment {
  std::vector<DownloadReason> reasons;  // in the order they were found, each once
  DangerLevel danger = DangerLevel::Safe;
  RequiredAction required_action = RequiredAction::None;
  std::string display_type;             // e.g. "Windows program", "DAT file"

  friend bool operator==(const DownloadAssessment&, const DownloadAssessment&) = default;
};

// "dangerous_type", "script_file", ..., "uncommon_archive".
std::string_view download_reason_name(DownloadReason reason);
// "safe", "warn" or "dangerous".
std::string_view danger_level_name(DangerLevel danger);
// "none", "confirm" or "block".
std::string_view required_action_name(RequiredAction action);

}  // namespace tessary::downloads
