#include "downloads/assess_download.h"

#include <gtest/gtest.h>

namespace tessary::downloads {
namespace {

using R = DownloadReason;

struct Case {
  std::string name;
  std::string filename;
  std::optional<std::string> mime;
  std::string scheme = "https";
  bool cert_error = false;
  DownloadPolicy policy;
  std::vector<DownloadReason> reasons;
  DangerLevel danger;
  RequiredAction action;
  std::string display;
};

DownloadPolicy blocking(bool dangerous, bool insecure) {
  DownloadPolicy policy;
  policy.block_dangerous = dangerous;
  policy.block_insecure_sources = insecure;
  return policy;
}

const DownloadPolicy kOpen{};
const DownloadPolicy kBlockDangerous = blocking(true, false);
const DownloadPolicy kBlockInsecure = blocking(false, true);

void PrintTo(const Case& c, std::ostream* os) { *os << c.filename; }

class AssessDownload : public ::testing::TestWithParam<Case> {};

TEST_P(AssessDownload, JudgesTheFile) {
  const Case& c = GetParam();
  DownloadRequest request{c.filename, c.scheme, c.mime, c.cert_error, std::nullopt};
  const DownloadAssessment got = assess_download(request, c.policy);
  EXPECT_EQ(got.reasons, c.reasons);
  EXPECT_EQ(got.danger, c.danger);
  EXPECT_EQ(got.required_action, c.action);
  EXPECT_EQ(got.display_type, c.display);
}

const Case kCases[] = {
    // Dangerous types, their categories and disguises.
    {"program", "setup.exe", {}, "https", false, kOpen, {R::DangerousType},
     DangerLevel::Dangerous, RequiredAction::Confirm, "Windows program"},
    {"program_blocked", "setup.exe", {}, "https", false, kBlockDangerous, {R::DangerousType},
     DangerLevel::Dangerous, RequiredAction::Block, "Windows program"},
    {"double_extension", "invoice.pdf.exe", {}, "https", false, kBlockDangerous,
     {R::DangerousType, R::DoubleExtension}, DangerLevel::Dangerous, RequiredAction::Block,
     "Windows program"},
    {"double_extension_confirm", "invoice.pdf.exe", {}, "https", false, kOpen,
     {R::DangerousType, R::DoubleExtension}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Windows program"},
    {"leading_dot_is_no_disguise", ".pdf.exe", {}, "https", false, kOpen, {R::DangerousType},
     DangerLevel::Dangerous, RequiredAction::Confirm, "Windows program"},
    {"disguised_script", "Photo.JPG.js", {}, "https", false, kOpen,
     {R::DangerousType, R::ScriptFile, R::DoubleExtension}, DangerLevel::Dangerous,
     RequiredAction::Confirm, "JavaScript file"},
    {"not_a_document_before", "tool.v2.exe", {}, "https", false, kOpen, {R::DangerousType},
     DangerLevel::Dangerous, RequiredAction::Confirm, "Windows program"},
    // Upper case extension and scheme; blocking insecure sources alone blocks.
    {"installer_over_http", "C:\\Temp\\SETUP.MSI", {}, "HTTP", false, kBlockInsecure,
     {R::DangerousType, R::InstallerPackage, R::InsecureSource}, DangerLevel::Dangerous,
     RequiredAction::Block, "Windows installer"},
    {"disk_image", "tool.dmg", {}, "https", false, kOpen, {R::DangerousType, R::DiskImage},
     DangerLevel::Dangerous, RequiredAction::Confirm, "macOS disk image"},
    {"macro_document", "q3.xlsm", {}, "https", false, kOpen, {R::DangerousType, R::MacroDocument},
     DangerLevel::Dangerous, RequiredAction::Confirm, "Macro-enabled Excel workbook"},
    // Windows types that run code, install software or mount a disk when
    // opened: judged like exe, msix and vhd, disguises and MIME checks
    // included.
    {"program_information_file", "game.pif", {}, "https", false, kOpen, {R::DangerousType},
     DangerLevel::Dangerous, RequiredAction::Confirm, "Program information file"},
    {"excel_add_in_served_as_dll", "tools.xll", "application/x-msdownload", "https", false,
     kBlockDangerous, {R::DangerousType}, DangerLevel::Dangerous, RequiredAction::Block,
     "Excel add-in"},
    {"app_package_served_as_zip", "App.appx", "application/zip", "https", false, kOpen,
     {R::DangerousType, R::InstallerPackage}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Windows installer"},
    {"app_bundle_served_as_zip", "App.AppxBundle", "application/zip", "https", false, kOpen,
     {R::DangerousType, R::InstallerPackage}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Windows installer"},
    {"msix_bundle_over_http", "App.msixbundle", {}, "http", false, kBlockInsecure,
     {R::DangerousType, R::InstallerPackage, R::InsecureSource}, DangerLevel::Dangerous,
     RequiredAction::Block, "Windows installer"},
    {"app_installer_file", "setup.appinstaller", {}, "https", false, kOpen,
     {R::DangerousType, R::InstallerPackage}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Windows App Installer file"},
    {"installer_patch", "fix.MSP", {}, "https", false, kOpen,
     {R::DangerousType, R::InstallerPackage}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Windows installer patch"},
    {"clickonce_reference", "tool.appref-ms", {}, "https", false, kOpen,
     {R::DangerousType, R::InstallerPackage}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "ClickOnce application reference"},
    {"scriptlet", "update.sct", {}, "https", false, kOpen, {R::DangerousType, R::ScriptFile},
     DangerLevel::Dangerous, RequiredAction::Confirm, "Windows Script Component"},
    {"script_component_disguised", "photo.png.wsc", {}, "https", false, kOpen,
     {R::DangerousType, R::ScriptFile, R::DoubleExtension}, DangerLevel::Dangerous,
     RequiredAction::Confirm, "Windows Script Component"},
    {"settings_shortcut_disguised", "report.pdf.SettingContent-ms", {}, "https", false, kOpen,
     {R::DangerousType, R::DoubleExtension}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Windows settings shortcut"},
    {"compiled_help_declared_as_pdf", "manual.chm", "application/pdf", "https", false, kOpen,
     {R::DangerousType, R::MimeMismatch}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Compiled HTML Help file"},
    {"virtual_disk", "disk.vhdx", {}, "https", false, kBlockDangerous,
     {R::DangerousType, R::DiskImage}, DangerLevel::Dangerous, RequiredAction::Block,
     "Virtual hard disk"},
    {"troubleshooting_pack", "fix.diagcab", {}, "https", false, kOpen, {R::DangerousType},
     DangerLevel::Dangerous, RequiredAction::Confirm, "Windows troubleshooting pack"},
    // MIME checks.
    {"mime_mismatch", "photo.jpg", "image/png", "https", false, kBlockDangerous,
     {R::MimeMismatch}, DangerLevel::Warn, RequiredAction::Confirm, "Image"},
    {"mime_fits_with_parameters", "photo.jpg", " Image/JPEG ; q=1", "https", false, kOpen, {},
     DangerLevel::Safe, RequiredAction::None, "Image"},
    {"unknown_extension_never_mismatches", "data.bin", "application/pdf", "https", false, kOpen,
     {}, DangerLevel::Safe, RequiredAction::None, "application/pdf"},
    {"unknown_mime_never_mismatches", "photo.jpg", "application/octet-stream", "https", false,
     kOpen, {}, DangerLevel::Safe, RequiredAction::None, "Image"},
    {"program_declared_as_pdf", "report.exe", "application/pdf", "https", false, kOpen,
     {R::DangerousType, R::MimeMismatch}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Windows program"},
    {"mime_only_known_extension", "lib.dll", "application/zip", "https", false, kOpen,
     {R::MimeMismatch}, DangerLevel::Warn, RequiredAction::Confirm, "application/zip"},
    {"blank_mime_is_none", "noext", " ; charset=x", "https", false, kOpen, {}, DangerLevel::Safe,
     RequiredAction::None, "Unknown file type"},
    // Names without an extension, and generic names.
    {"generic_name", "data.bin", {}, "https", false, kOpen, {}, DangerLevel::Safe,
     RequiredAction::None, "BIN file"},
    {"generic_name_8", "a.abcdef12", {}, "https", false, kOpen, {}, DangerLevel::Safe,
     RequiredAction::None, "ABCDEF12 file"},
    {"too_long_for_a_name", "a.abcdefghi", {}, "https", false, kOpen, {}, DangerLevel::Safe,
     RequiredAction::None, "Unknown file type"},
    {"not_alphanumeric", "a.we-ird", {}, "https", false, kOpen, {}, DangerLevel::Safe,
     RequiredAction::None, "Unknown file type"},
    {"no_dot", "Makefile", {}, "https", false, kOpen, {}, DangerLevel::Safe, RequiredAction::None,
     "Unknown file type"},
    {"only_leading_dot", ".profile", "text/csv", "https", false, kOpen, {}, DangerLevel::Safe,
     RequiredAction::None, "text/csv"},
    {"trailing_dot_without_extension", "report.", {}, "https", false, kOpen, {}, DangerLevel::Safe,
     RequiredAction::None, "Unknown file type"},
    // Names stored as another type: judged as that type.
    {"trailing_dot_dropped", "setup.exe.", {}, "https", false, kOpen, {R::DangerousType},
     DangerLevel::Dangerous, RequiredAction::Confirm, "Windows program"},
    {"trailing_blank_dropped", "invoice.exe ", {}, "https", false, kBlockDangerous,
     {R::DangerousType}, DangerLevel::Dangerous, RequiredAction::Block, "Windows program"},
    {"trailing_dots_and_blanks_dropped", "invoice.exe. . ", {}, "https", false, kOpen,
     {R::DangerousType}, DangerLevel::Dangerous, RequiredAction::Confirm, "Windows program"},
    {"default_data_stream", "invoice.exe::$DATA", {}, "https", false, kOpen, {R::DangerousType},
     DangerLevel::Dangerous, RequiredAction::Confirm, "Windows program"},
    {"default_data_stream_any_case", "C:\\Temp\\run.BAT::$data.", {}, "https", false, kOpen,
     {R::DangerousType, R::ScriptFile}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Windows batch script"},
    {"cut_at_nul", std::string("invoice.exe\0.txt", 16), {}, "https", false, kOpen,
     {R::DangerousType}, DangerLevel::Dangerous, RequiredAction::Confirm, "Windows program"},
    {"disguise_kept_when_stored", "invoice.pdf.exe. ", {}, "https", false, kOpen,
     {R::DangerousType, R::DoubleExtension}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Windows program"},
    {"nothing_left_after_nul", std::string("\0photo.jpg", 10), {}, "https", false, kOpen, {},
     DangerLevel::Safe, RequiredAction::None, "Image"},
    {"stored_name_without_extension", "notes::$DATA", {}, "https", false, kOpen, {},
     DangerLevel::Safe, RequiredAction::None, "Unknown file type"},
    {"trailing_separators", "downloads/setup.exe//", {}, "https", false, kOpen,
     {R::DangerousType}, DangerLevel::Dangerous, RequiredAction::Confirm, "Windows program"},
    {"compound_archive", "backup.tar.gz", {}, "https", false, kOpen, {}, DangerLevel::Safe,
     RequiredAction::None, "Gzip archive"},
    // Uncommon archives, bidirectional controls and the source.
    {"uncommon_archive", "files.ace", {}, "https", false, kOpen, {R::UncommonArchive},
     DangerLevel::Warn, RequiredAction::Confirm, "Uncommon archive"},
    {"encoded_container", "mail.UUE", {}, "https", false, kOpen, {R::UncommonArchive},
     DangerLevel::Warn, RequiredAction::Confirm, "Encoded container"},
    {"rtl_override", "invoice\u202Egpj.txt", {}, "https", false, kOpen, {R::RtlOverride},
     DangerLevel::Dangerous, RequiredAction::Confirm, "Text document"},
    {"rtl_override_blocked", "a\u2066b\u2067.txt", {}, "https", false, kBlockDangerous,
     {R::RtlOverride}, DangerLevel::Dangerous, RequiredAction::Block, "Text document"},
    {"rtl_in_directory_only", "dir\u202E/plain.txt", {}, "https", false, kBlockDangerous, {},
     DangerLevel::Safe, RequiredAction::None, "Text document"},
    {"insecure_source", "notes.txt", {}, "http", false, kOpen, {R::InsecureSource},
     DangerLevel::Warn, RequiredAction::Confirm, "Text document"},
    {"insecure_source_blocked", "notes.txt", {}, "hTtP", false, kBlockInsecure,
     {R::InsecureSource}, DangerLevel::Warn, RequiredAction::Block, "Text document"},
    {"other_schemes_are_not_insecure", "notes.txt", {}, "ftp", false, kBlockInsecure, {},
     DangerLevel::Safe, RequiredAction::None, "Text document"},
    {"https_is_not_http", "notes.txt", {}, "https", false, kBlockInsecure, {}, DangerLevel::Safe,
     RequiredAction::None, "Text document"},
    {"http_with_blank", "notes.txt", {}, "http ", false, kBlockInsecure, {}, DangerLevel::Safe,
     RequiredAction::None, "Text document"},
    {"cert_error", "notes.txt", {}, "https", true, kBlockDangerous, {R::CertErrorSource},
     DangerLevel::Warn, RequiredAction::Confirm, "Text document"},
    {"every_source_reason_in_order", "x.pdf.sh", "application/pdf", "http", true, kOpen,
     {R::DangerousType, R::ScriptFile, R::DoubleExtension, R::MimeMismatch, R::InsecureSource,
      R::CertErrorSource},
     DangerLevel::Dangerous, RequiredAction::Confirm, "Shell script"},
};

INSTANTIATE_TEST_SUITE_P(Cases, AssessDownload, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return p.param.name; });

TEST(AssessDownloadPolicy, SizeAndDestinationQuestionChangeNothing) {
  DownloadRequest request{"setup.exe", "http", std::string("application/zip"), false, std::nullopt};
  DownloadPolicy policy;
  const DownloadAssessment base = assess_download(request, policy);
  request.size = 123456789;
  policy.always_ask_destination = true;
  EXPECT_EQ(assess_download(request, policy), base);
}

TEST(NormalizedMimeType, TrimsLowersAndDropsParameters) {
  EXPECT_EQ(normalized_mime_type("\u3000Text/HTML\u00A0;charset=utf-8"), "text/html");
  EXPECT_EQ(normalized_mime_type("  ;x"), std::nullopt);
  EXPECT_EQ(normalized_mime_type(""), std::nullopt);
  // Text that is not UTF-8 is kept as it is and names no known type.
  EXPECT_EQ(normalized_mime_type("\xE2\x85"), "\xE2\x85");
}

TEST(DownloadNames, WireTexts) {
  EXPECT_EQ(download_reason_name(DownloadReason::DangerousType), "dangerous_type");
  EXPECT_EQ(download_reason_name(DownloadReason::CertErrorSource), "cert_error_source");
  EXPECT_EQ(download_reason_name(DownloadReason::UncommonArchive), "uncommon_archive");
  EXPECT_EQ(danger_level_name(DangerLevel::Warn), "warn");
  EXPECT_EQ(required_action_name(RequiredAction::Block), "block");
}

}  // namespace
}  // namespace tessary::downloads
