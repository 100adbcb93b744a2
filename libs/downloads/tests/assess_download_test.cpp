#include "downloads/assess_download.h"

#include <gtest/gtest.h>
#include <unicode/uspoof.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <map>

#include "common/ascii.h"
#include "common/text.h"
#include "downloads/file_types.h"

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
    // The part before the extension is read as a shell that hides the
    // extension shows it: without blanks and invisible characters at its
    // ends.
    {"blank_after_document", "invoice.pdf .exe", {}, "https", false, kBlockDangerous,
     {R::DangerousType, R::DoubleExtension}, DangerLevel::Dangerous, RequiredAction::Block,
     "Windows program"},
    {"blanks_after_image", "photo.jpg  .scr", {}, "https", false, kOpen,
     {R::DangerousType, R::DoubleExtension}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Windows screensaver program"},
    {"invisible_around_document", "Report.\u00A0PDF\u200B\u3000.js", {}, "https", false, kOpen,
     {R::DangerousType, R::ScriptFile, R::DoubleExtension}, DangerLevel::Dangerous,
     RequiredAction::Confirm, "JavaScript file"},
    {"soft_hyphen_after_document", "invoice.docx\u00AD.exe. ", {}, "https", false, kOpen,
     {R::DangerousType, R::DoubleExtension}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Windows program"},
    {"only_blanks_between_dots", "invoice. .exe", {}, "https", false, kOpen, {R::DangerousType},
     DangerLevel::Dangerous, RequiredAction::Confirm, "Windows program"},
    {"only_invisible_between_dots", "invoice.\u200B\u00A0.exe", {}, "https", false, kOpen,
     {R::DangerousType}, DangerLevel::Dangerous, RequiredAction::Confirm, "Windows program"},
    {"blank_inside_is_no_document", "invoice.p df.exe", {}, "https", false, kOpen,
     {R::DangerousType}, DangerLevel::Dangerous, RequiredAction::Confirm, "Windows program"},
    {"not_a_document_before", "tool.v2.exe", {}, "https", false, kOpen, {R::DangerousType},
     DangerLevel::Dangerous, RequiredAction::Confirm, "Windows program"},
    // The nearest part that shows something is the one a reader takes for
    // the extension: repeated dots, parts that show nothing, characters
    // that show as nothing inside it, dots that only look like one, and
    // blanks that are not white space hide nothing.
    {"repeated_dots", "invoice.pdf..exe", {}, "https", false, kBlockDangerous,
     {R::DangerousType, R::DoubleExtension}, DangerLevel::Dangerous, RequiredAction::Block,
     "Windows program"},
    {"zero_width_part", "invoice.pdf.\u200B.exe", {}, "https", false, kOpen,
     {R::DangerousType, R::DoubleExtension}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Windows program"},
    {"blank_part", "invoice.pdf. .exe", {}, "https", false, kOpen,
     {R::DangerousType, R::DoubleExtension}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Windows program"},
    {"three_dots_before_screensaver", "photo.jpg...scr", {}, "https", false, kOpen,
     {R::DangerousType, R::DoubleExtension}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Windows screensaver program"},
    {"zero_width_space_inside", "invoice.pd\u200Bf.exe", {}, "https", false, kOpen,
     {R::DangerousType, R::DoubleExtension}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Windows program"},
    {"soft_hyphen_inside", "invoice.p\u00ADdf.exe", {}, "https", false, kOpen,
     {R::DangerousType, R::DoubleExtension}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Windows program"},
    {"one_dot_leader", "invoice\u2024pdf.exe", {}, "https", false, kOpen,
     {R::DangerousType, R::DoubleExtension}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Windows program"},
    {"fullwidth_full_stop", "invoice\uFF0Epdf.exe", {}, "https", false, kOpen,
     {R::DangerousType, R::DoubleExtension}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Windows program"},
    {"small_full_stop", "invoice\uFE52pdf.exe", {}, "https", false, kOpen,
     {R::DangerousType, R::DoubleExtension}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Windows program"},
    {"braille_blank", "invoice.pdf\u2800.exe", {}, "https", false, kOpen,
     {R::DangerousType, R::DoubleExtension}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Windows program"},
    {"nothing_before_but_dots", "..pdf.exe", {}, "https", false, kOpen, {R::DangerousType},
     DangerLevel::Dangerous, RequiredAction::Confirm, "Windows program"},
    {"hidden_name_with_repeated_dots", ".pdf..exe", {}, "https", false, kOpen, {R::DangerousType},
     DangerLevel::Dangerous, RequiredAction::Confirm, "Windows program"},
    {"name_then_repeated_dots", "my..exe", {}, "https", false, kOpen, {R::DangerousType},
     DangerLevel::Dangerous, RequiredAction::Confirm, "Windows program"},
    {"only_dots_and_blanks", ". . ..exe", {}, "https", false, kOpen, {R::DangerousType},
     DangerLevel::Dangerous, RequiredAction::Confirm, "Windows program"},
    // The real extension is the one after the last dot, as file systems
    // read it: a dot look-alike makes none, and an invisible character
    // inside it makes it another, unknown extension.
    {"look_alike_makes_no_extension", "invoice\u2024exe", {}, "https", false, kOpen, {},
     DangerLevel::Safe, RequiredAction::None, "Unknown file type"},
    {"invisible_inside_real_extension", "invoice.ex\u200Be", {}, "https", false, kOpen, {},
     DangerLevel::Safe, RequiredAction::None, "Unknown file type"},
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
    {"library_declared_as_zip", "lib.dll", "application/zip", "https", false, kOpen,
     {R::DangerousType, R::MimeMismatch}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Windows program library"},
    {"mime_only_known_extension", "book.epub", "application/pdf", "https", false, kOpen,
     {R::MimeMismatch}, DangerLevel::Warn, RequiredAction::Confirm, "EPUB book"},
    {"unnamed_known_extension", "mail.eml", "application/zip", "https", false, kOpen,
     {R::MimeMismatch}, DangerLevel::Warn, RequiredAction::Confirm, "application/zip"},
    // What packages, libraries and scripts are really served as is no
    // mismatch.
    {"python_app_served_as_zip", "tool.pyz", "application/zip", "https", false, kOpen,
     {R::DangerousType, R::ScriptFile}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Python zip application"},
    {"extension_served_as_zip", "ext.VSIX", "application/zip", "https", false, kOpen,
     {R::DangerousType, R::InstallerPackage}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Visual Studio extension"},
    {"control_served_as_dll", "grid.ocx", "application/x-msdownload", "https", false, kOpen,
     {R::DangerousType}, DangerLevel::Dangerous, RequiredAction::Confirm, "ActiveX control"},
    {"korn_shell_served_as_shell", "run.ksh", "text/x-shellscript", "https", false, kOpen,
     {R::DangerousType, R::ScriptFile}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Shell script"},
    {"compiled_python_served_as_code", "mod.pyc", "application/x-python-code", "https", false,
     kOpen, {R::DangerousType, R::ScriptFile}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Compiled Python file"},
    {"web_start_declared_as_pdf", "launch.jnlp", "application/pdf", "https", false, kOpen,
     {R::DangerousType, R::InstallerPackage, R::MimeMismatch}, DangerLevel::Dangerous,
     RequiredAction::Confirm, "Java Web Start file"},
    {"ios_app_served_as_zip", "Game.ipa", "application/zip", "https", false, kOpen,
     {R::DangerousType, R::InstallerPackage}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "iOS app package"},
    {"extension_served_as_extension", "adblock.crx", "application/x-chrome-extension", "http",
     false, kBlockInsecure, {R::DangerousType, R::InstallerPackage, R::InsecureSource},
     DangerLevel::Dangerous, RequiredAction::Block, "Browser extension"},
    {"firefox_extension_served_as_zip", "addon.xpi", "application/zip", "https", false, kOpen,
     {R::DangerousType, R::InstallerPackage}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Browser extension"},
    {"profile_served_as_profile", "wifi.mobileconfig", "application/x-apple-aspen-config",
     "https", false, kOpen, {R::DangerousType, R::InstallerPackage}, DangerLevel::Dangerous,
     RequiredAction::Confirm, "Apple configuration profile"},
    {"one_click_install_served_as_such", "vlc.ymp", "text/x-suse-ymp", "https", false, kOpen,
     {R::DangerousType, R::InstallerPackage}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "openSUSE one-click install file"},
    // A package's served type on another extension is a mismatch.
    {"archive_declared_as_extension", "photos.zip", "application/x-xpinstall", "https", false,
     kOpen, {R::MimeMismatch}, DangerLevel::Warn, RequiredAction::Confirm, "ZIP archive"},
    {"location_declared_as_profile", "site.webloc", "application/x-apple-aspen-config", "https",
     false, kOpen, {R::DangerousType, R::MimeMismatch}, DangerLevel::Dangerous,
     RequiredAction::Confirm, "macOS Internet location"},
    {"access_database_served_as_access", "orders.mdb", "application/x-msaccess", "https", false,
     kOpen, {R::DangerousType, R::MacroDocument}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "Access database"},
    {"old_template_served_as_powerpoint", "deck.pot", "application/vnd.ms-powerpoint", "https",
     false, kOpen, {R::DangerousType, R::MacroDocument}, DangerLevel::Dangerous,
     RequiredAction::Confirm, "PowerPoint presentation"},
    {"presentation_still_a_document", "deck.ppt", "application/vnd.ms-powerpoint", "https", false,
     kOpen, {}, DangerLevel::Safe, RequiredAction::None, "PowerPoint presentation"},
    {"notebook_declared_as_pdf", "notes.one", "application/pdf", "https", false, kOpen,
     {R::DangerousType, R::MimeMismatch}, DangerLevel::Dangerous, RequiredAction::Confirm,
     "OneNote section"},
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

bool has_double_extension(const std::string& filename) {
  const DownloadAssessment got = assess_download({filename, "https", {}, false, {}}, kOpen);
  return std::find(got.reasons.begin(), got.reasons.end(), R::DoubleExtension) != got.reasons.end();
}

// The part before the real extension is compared by the letters a reader
// sees: full-width and capital letters, letters of another script that
// look the same and controls inside hide a document as plain letters do. A
// word, a number, or letters with a gap between them are no document.
TEST(DoubleExtension, ReadsTheLettersAsAReaderSeesThem) {
  struct Name {
    std::string filename;
    bool disguised;
  } names[] = {
      {"invoice.\uFF50\uFF44\uFF46.exe", true},         // full-width pdf
      {"invoice.\uFF30\uFF24\uFF26.exe", true},         // full-width PDF
      {"invoice.\u0440df.exe", true},                   // Cyrillic er
      {"photo.j\u0440g.scr", true},
      {"invoice.\u0420DF.exe", true},                   // Cyrillic capital er
      {"invoice.pdf\u0001.exe", true},
      {"invoice.p\u0085d\u007Ff.exe", true},
      {"invoice.pdf.\u0001\u001F.exe", true},           // a part of controls shows nothing
      {"clip.\uFF4D\uFF50\uFF14.exe", true},            // full-width mp4
      {"song.\u217Fp3.exe", true},                      // small roman numeral one thousand
      {"report.xIs.exe", true},                         // capital I looks like l
      {"clip.rnp4.exe", true},                          // r and n look like m
      {"invoice.pd\u017F.exe", true},                   // long s looks like f
      {"invoice.\u0444\u0430\u0439\u043B.exe", false},  // a word
      {"report.2024.exe", false},
      {"setup.1.2.exe", false},
      {"invoice. .exe", false},
      {".pdf.exe", false},
      {"report.p df.exe", false},
      {"report.\uFF50\u3000\uFF44\uFF46.exe", false},   // a full-width gap
      {"my..exe", false},
      {"invoice.\u0001.exe", false},
      {"invoice.pdf\u0301.exe", false},                 // an accent shows
  };
  for (const Name& n : names) {
    EXPECT_EQ(has_double_extension(n.filename), n.disguised) << testing::PrintToString(n.filename);
  }
}

std::string utf8(char32_t c) {
  std::string out;
  append_utf8(out, c);
  return out;
}

// Every character other than `letter` itself whose confusable skeleton is
// the skeleton of `letter`, for each letter and digit, found by walking
// every code point and asking the ICU in use.
std::map<char, std::vector<char32_t>> look_alikes_of_letters_and_digits() {
  UErrorCode status = U_ZERO_ERROR;
  USpoofChecker* checker = uspoof_open(&status);
  EXPECT_TRUE(U_SUCCESS(status));
  auto skeleton = [checker](const std::string& text) {
    char out[64];
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length = uspoof_getSkeletonUTF8(
        checker, 0, text.data(), static_cast<int32_t>(text.size()), out, sizeof out, &error);
    return U_SUCCESS(error) ? std::string(out, static_cast<std::size_t>(length)) : std::string();
  };
  std::map<std::string, char> letter_of_skeleton;
  for (char letter : std::string_view("abcdefghijklmnopqrstuvwxyz0123456789")) {
    letter_of_skeleton.emplace(skeleton(std::string(1, letter)), letter);
  }
  std::map<char, std::vector<char32_t>> found;
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (U_IS_SURROGATE(c)) continue;
    const auto letter = letter_of_skeleton.find(skeleton(utf8(static_cast<char32_t>(c))));
    if (letter != letter_of_skeleton.end() && static_cast<UChar32>(letter->second) != c) {
      found[letter->second].push_back(static_cast<char32_t>(c));
    }
  }
  uspoof_close(checker);
  return found;
}

// Each way of writing a document or media extension that a reader takes for
// the same letters hides a program behind it: a full-width form of each
// letter and of all of them, capitals, a control or a character that shows
// as nothing at each position, and each letter swapped for each character
// that looks like it. NUL is no such control: the stored name ends there.
TEST(DoubleExtension, EveryWritingOfADocumentExtensionIsOne) {
  const std::map<char, std::vector<char32_t>> look_alikes = look_alikes_of_letters_and_digits();
  const char32_t unseen[] = {0x0001, 0x0009, 0x000A, 0x001F, 0x007F, 0x0085, 0x009F,
                             0x00AD, 0x034F, 0x180E, 0x200B, 0x200D, 0x2060, 0xFE0F, 0xFEFF};
  auto full_width = [](char c) { return utf8(static_cast<char32_t>(c) - 0x20 + 0xFF00); };
  std::size_t writings = 0;
  for (const FileType& type : file_types()) {
    if (type.group != TypeGroup::DocumentOrMedia) continue;
    const std::string extension(type.extension);
    std::vector<std::string> written = {ascii_uppered(extension)};
    std::string all_full_width, all_full_width_capitals;
    for (std::size_t i = 0; i < extension.size(); ++i) {
      const std::string before = extension.substr(0, i), after = extension.substr(i + 1);
      written.push_back(before + full_width(extension[i]) + after);
      all_full_width += full_width(extension[i]);
      all_full_width_capitals += full_width(ascii_upper(extension[i]));
      const auto alike = look_alikes.find(extension[i]);
      EXPECT_TRUE(alike != look_alikes.end()) << extension[i];
      if (alike == look_alikes.end()) continue;
      for (char32_t c : alike->second) written.push_back(before + utf8(c) + after);
    }
    written.push_back(all_full_width);
    written.push_back(all_full_width_capitals);
    for (std::size_t i = 0; i <= extension.size(); ++i) {
      for (char32_t c : unseen) {
        written.push_back(extension.substr(0, i) + utf8(c) + extension.substr(i));
      }
    }
    for (const std::string& w : written) {
      const std::string filename = "name." + w + ".exe";
      EXPECT_TRUE(has_double_extension(filename)) << testing::PrintToString(filename);
    }
    writings += written.size();
  }
  EXPECT_GT(writings, 5000U);
}

// A version or year before the extension names no document, in ASCII or
// full-width digits: no number of up to four digits does.
TEST(DoubleExtension, NoNumberIsOne) {
  std::vector<std::string> numbers = {""};
  for (std::size_t first = 0, length = 1; length <= 4; ++length) {
    const std::size_t last = numbers.size();
    for (std::size_t i = first; i < last; ++i) {
      for (char digit = '0'; digit <= '9'; ++digit) numbers.push_back(numbers[i] + digit);
    }
    first = last;
  }
  for (const std::string& number : numbers) {
    if (number.empty()) continue;
    std::string full_width;
    for (char digit : number) full_width += utf8(static_cast<char32_t>(digit) - '0' + 0xFF10);
    EXPECT_FALSE(has_double_extension("setup." + number + ".exe")) << number;
    EXPECT_FALSE(has_double_extension("setup." + full_width + ".exe")) << number;
  }
}

// Types that run code, install software or change the system when they
// are opened: dangerous with their narrower reason and a name of their own,
// in any letter case, and disguised behind a document.
struct RunsCode {
  std::string_view extension;
  std::optional<DownloadReason> kind;
  std::string_view display;
};

const RunsCode kRunsCode[] = {
    // Programs and the libraries a program loads from its own folder.
    {"dll", {}, "Windows program library"},
    {"ocx", {}, "ActiveX control"},
    {"wll", {}, "Word add-in"},
    // Installers, updates, provisioning and deployment manifests.
    {"msu", R::InstallerPackage, "Windows update package"},
    {"mst", R::InstallerPackage, "Windows installer transform"},
    {"ppkg", R::InstallerPackage, "Windows provisioning package"},
    {"printerexport", R::InstallerPackage, "Printer migration file"},
    {"vsto", R::InstallerPackage, "Office add-in deployment manifest"},
    {"xbap", R::InstallerPackage, "XAML browser application"},
    {"jnlp", R::InstallerPackage, "Java Web Start file"},
    {"vsix", R::InstallerPackage, "Visual Studio extension"},
    {"oxt", R::InstallerPackage, "OpenOffice extension"},
    {"snap", R::InstallerPackage, "Snap package"},
    {"flatpak", R::InstallerPackage, "Flatpak bundle"},
    {"flatpakref", R::InstallerPackage, "Flatpak reference"},
    // Script hosts.
    {"ws", R::ScriptFile, "Windows Script Host file"},
    {"psd1", R::ScriptFile, "PowerShell module manifest"},
    {"ps1xml", R::ScriptFile, "PowerShell type or format file"},
    {"psc1", R::ScriptFile, "PowerShell console file"},
    {"ahk", R::ScriptFile, "AutoHotkey script"},
    {"au3", R::ScriptFile, "AutoIt script"},
    {"a3x", R::ScriptFile, "AutoIt script"},
    {"pyw", R::ScriptFile, "Python script"},
    {"pyc", R::ScriptFile, "Compiled Python file"},
    {"pyo", R::ScriptFile, "Compiled Python file"},
    {"pyz", R::ScriptFile, "Python zip application"},
    {"pyzw", R::ScriptFile, "Python zip application"},
    {"rbw", R::ScriptFile, "Ruby script"},
    {"csh", R::ScriptFile, "Shell script"},
    {"tcsh", R::ScriptFile, "Shell script"},
    {"ksh", R::ScriptFile, "Shell script"},
    {"tool", R::ScriptFile, "macOS shell command"},
    // Office add-ins, macro formats, and Access applications.
    {"xlam", R::MacroDocument, "Excel add-in"},
    {"xla", R::MacroDocument, "Excel add-in"},
    {"ppam", R::MacroDocument, "PowerPoint add-in"},
    {"ppa", R::MacroDocument, "PowerPoint add-in"},
    {"xlm", R::MacroDocument, "Excel 4.0 macro sheet"},
    {"slk", R::MacroDocument, "SYLK spreadsheet"},
    {"vsdm", R::MacroDocument, "Macro-enabled Visio drawing"},
    {"vssm", R::MacroDocument, "Macro-enabled Visio drawing"},
    {"vstm", R::MacroDocument, "Macro-enabled Visio drawing"},
    {"mde", R::MacroDocument, "Access application"},
    {"accde", R::MacroDocument, "Access application"},
    {"accdr", R::MacroDocument, "Access application"},
    {"mda", R::MacroDocument, "Access add-in"},
    {"accda", R::MacroDocument, "Access add-in"},
    // Office formats whose macros or code run after one click on the bar
    // that enables them, and OneNote, whose embedded files run with one.
    {"xlsb", R::MacroDocument, "Excel binary workbook"},
    {"xlk", R::MacroDocument, "Excel workbook"},
    {"wbk", R::MacroDocument, "Word document"},
    {"pot", R::MacroDocument, "PowerPoint presentation"},
    {"vsd", R::MacroDocument, "Visio drawing"},
    {"vss", R::MacroDocument, "Visio drawing"},
    {"vst", R::MacroDocument, "Visio drawing"},
    {"vdx", R::MacroDocument, "Visio drawing"},
    {"vsx", R::MacroDocument, "Visio drawing"},
    {"vtx", R::MacroDocument, "Visio drawing"},
    {"pub", R::MacroDocument, "Publisher document"},
    {"mpp", R::MacroDocument, "Project plan"},
    {"mpt", R::MacroDocument, "Project plan"},
    {"mdb", R::MacroDocument, "Access database"},
    {"accdb", R::MacroDocument, "Access database"},
    {"accdt", R::MacroDocument, "Access database template"},
    {"accdc", R::MacroDocument, "Access signed package"},
    {"adp", R::MacroDocument, "Access project"},
    {"ade", R::MacroDocument, "Access project"},
    {"one", {}, "OneNote section"},
    {"onepkg", {}, "OneNote package"},
    {"iqy", {}, "Excel web query"},
    {"dqy", {}, "Excel database query"},
    {"rqy", {}, "Excel query"},
    {"oqy", {}, "Excel OLAP query"},
    {"mad", {}, "Access shortcut"},
    {"maf", {}, "Access shortcut"},
    {"mag", {}, "Access shortcut"},
    {"mam", {}, "Access shortcut"},
    {"maq", {}, "Access shortcut"},
    {"mar", {}, "Access shortcut"},
    {"mas", {}, "Access shortcut"},
    {"mat", {}, "Access shortcut"},
    {"mau", {}, "Access shortcut"},
    {"mav", {}, "Access shortcut"},
    {"maw", {}, "Access shortcut"},
    // Shortcuts, remote places and settings that apply themselves.
    {"website", {}, "Pinned site shortcut"},
    {"library-ms", {}, "Windows library description"},
    {"searchconnector-ms", {}, "Windows search connector"},
    {"search-ms", {}, "Windows saved search"},
    {"rdp", {}, "Remote Desktop connection"},
    {"wcx", {}, "RemoteApp workspace"},
    {"wsb", {}, "Windows Sandbox configuration"},
    {"its", {}, "Internet document set"},
    {"theme", {}, "Windows theme"},
    {"themepack", {}, "Windows theme"},
    {"deskthemepack", {}, "Windows theme"},
    {"prf", {}, "Outlook profile file"},
    // macOS: Terminal settings, saved locations, plug-ins and profiles that
    // install themselves, AppleScript, and the images it mounts.
    {"terminal", {}, "Terminal settings file"},
    {"webloc", {}, "macOS Internet location"},
    {"inetloc", {}, "macOS Internet location"},
    {"ftploc", {}, "macOS Internet location"},
    {"mailloc", {}, "macOS Internet location"},
    {"newsloc", {}, "macOS Internet location"},
    {"afploc", {}, "macOS server location"},
    {"fileloc", {}, "macOS file location"},
    {"prefpane", R::InstallerPackage, "macOS preference pane"},
    {"saver", R::InstallerPackage, "macOS screen saver"},
    {"workflow", R::InstallerPackage, "Automator workflow"},
    {"action", R::InstallerPackage, "Automator action"},
    {"shortcut", R::InstallerPackage, "Shortcuts file"},
    {"mobileconfig", R::InstallerPackage, "Apple configuration profile"},
    {"mobileprovision", R::InstallerPackage, "Apple provisioning profile"},
    {"provisionprofile", R::InstallerPackage, "Apple provisioning profile"},
    {"scpt", R::ScriptFile, "AppleScript"},
    {"scptd", R::ScriptFile, "AppleScript"},
    {"applescript", R::ScriptFile, "AppleScript"},
    {"sparseimage", R::DiskImage, "macOS disk image"},
    {"sparsebundle", R::DiskImage, "macOS disk image"},
    {"cdr", R::DiskImage, "Disk image"},
    {"toast", R::DiskImage, "Disk image"},
    {"smi", R::DiskImage, "Self-mounting image"},
    // Linux installers, software sources and desktop add-ons.
    {"run", R::InstallerPackage, "Self-extracting installer"},
    {"flatpakrepo", R::InstallerPackage, "Flatpak repository"},
    {"ymp", R::InstallerPackage, "openSUSE one-click install file"},
    {"plasmoid", R::InstallerPackage, "KDE Plasma widget"},
    {"vbox-extpack", R::InstallerPackage, "VirtualBox extension pack"},
    // Phone and tablet apps, and browser extensions.
    {"ipa", R::InstallerPackage, "iOS app package"},
    {"xapk", R::InstallerPackage, "Android package bundle"},
    {"apks", R::InstallerPackage, "Android package bundle"},
    {"apkm", R::InstallerPackage, "Android package bundle"},
    {"crx", R::InstallerPackage, "Browser extension"},
    {"xpi", R::InstallerPackage, "Browser extension"},
    {"nex", R::InstallerPackage, "Browser extension"},
    // Certificates, which offer to install themselves as trusted.
    {"cer", {}, "Security certificate"},
    {"crt", {}, "Security certificate"},
    {"der", {}, "Security certificate"},
    {"p7b", {}, "Security certificate"},
    {"p7c", {}, "Security certificate"},
    {"spc", {}, "Security certificate"},
    {"pfx", {}, "Certificate with private key"},
    {"p12", {}, "Certificate with private key"},
};

TEST(TypesThatRunCode, AreDangerousWithTheirKindAndName) {
  for (const RunsCode& c : kRunsCode) {
    std::vector<DownloadReason> reasons = {R::DangerousType};
    if (c.kind) reasons.push_back(*c.kind);
    const std::string extension(c.extension);
    const DownloadAssessment plain =
        assess_download({"file." + extension, "https", {}, false, {}}, kBlockDangerous);
    EXPECT_EQ(plain.reasons, reasons) << extension;
    EXPECT_EQ(plain.danger, DangerLevel::Dangerous) << extension;
    EXPECT_EQ(plain.required_action, RequiredAction::Block) << extension;
    EXPECT_EQ(plain.display_type, c.display) << extension;

    reasons.push_back(R::DoubleExtension);
    const DownloadAssessment disguised =
        assess_download({"Report.PDF." + ascii_uppered(extension), "https", {}, false, {}}, kOpen);
    EXPECT_EQ(disguised.reasons, reasons) << extension;
    EXPECT_EQ(disguised.required_action, RequiredAction::Confirm) << extension;
    EXPECT_EQ(disguised.display_type, c.display) << extension;
  }
}

// Types judged and left safe: nothing on a current system runs, installs or
// applies them when they are opened. They stay unknown to the table.
constexpr std::string_view kLeftSafe[] = {
    "mdw",   // an Access workgroup file: user accounts, no code
    "mdt",   // Access add-in data, no code
    "mdz",   // a wizard template no supported Access reads
    "hlp",   // Windows no longer ships a viewer for the old help format
    // Office formats that hold nothing that runs after one click.
    "dotx", "xltx", "potx", "ppsx", "sldx",  // cannot hold macros: their forms ending in m can
    "vsdx", "vssx", "vstx",  // Visio formats that cannot hold macros
    "thmx",  // an Office theme: colours, fonts and effects
    "xlw",   // an Excel workspace: the list of workbooks to open, no code
    "onetoc2",  // a notebook's table of contents: it names sections and holds no files
    "msg",   // an Outlook message: Outlook blocks the program types among its attachments
    "mpx",   // Project exchange text: tasks, no macros
    "pst",   // an Outlook data file: mail, no code
    "ps2", "ps2xml", "psc2",  // names kept for PowerShell 2, which no PowerShell reads
    "msh", "msh1", "msh2", "mshxml", "msh1xml", "msh2xml",  // from a shell never released
    "grp",   // a Program Manager group, read by nothing since Windows 3.x
    "shb", "shs",  // shell scraps: Windows no longer opens them
    "xnk",   // an Exchange shortcut current Outlook does not open
    "isp", "ins",  // sign-up settings for a connection wizard Windows no longer has
    "ops",   // settings for an Office profile wizard Office no longer has
    "mcf",   // nothing on a current system opens it
    "plg",   // a build log: a web page
    "fxp", "prg",  // FoxPro programs: FoxPro is long discontinued
    "vb",    // Visual Basic source: opened in an editor, runs only once built
    "vbp",   // a Visual Basic 6 project, for an IDE long discontinued
    "cab",   // a cabinet archive: opening shows its files
    "osd",   // a description read only by a retired virtual-application client
    "class", // a Java class runs only when named on a command line
    "pyd",   // a Python extension: loaded only by Python code run beside it
    "ipynb", // a notebook: its code runs only when its cells are run
    "so", "dylib",  // no loader looks for libraries in the folder a program starts from
    "sys",   // a driver loads only once installed through an inf or a service
    "pem",   // no certificate tool opens it by default
    // Other platforms.
    "osax",  // a scripting addition: macOS loads none from outside an application
    "kext",  // a kernel extension loads only once an administrator installs and approves it
    "wdgt",  // a Dashboard widget: macOS no longer has Dashboard
    "safariextz",  // a legacy Safari extension: no current Safari installs one
    "xip",   // a signed archive: opening it only unpacks it
    "pkpass",  // a Wallet pass: a card, no code
    "aab",   // an Android App Bundle is for publishing: no device installs one
    "ova", "ovf",  // an appliance: importing it makes a virtual machine, which runs inside it
    "vmdk", "vdi", "qcow2",  // virtual machine disks: no desktop mounts them when opened
};

TEST(TypesLeftSafe, StayUnknownAndSafe) {
  for (std::string_view extension : kLeftSafe) {
    const std::string name = "file." + std::string(extension);
    const DownloadAssessment got = assess_download({name, "https", {}, false, {}}, kBlockDangerous);
    EXPECT_EQ(got.reasons, std::vector<DownloadReason>{}) << name;
    EXPECT_EQ(got.danger, DangerLevel::Safe) << name;
    // No name of its own: the generic one, which an extension longer than
    // eight characters does not get.
    const std::string generic =
        extension.size() <= 8 ? ascii_uppered(extension) + " file" : "Unknown file type";
    EXPECT_EQ(got.display_type, generic) << name;
  }
}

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
