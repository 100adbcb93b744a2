#include "downloads/file_types.h"

#include <algorithm>

namespace tessary::downloads {
namespace {

// A row whose extensions are written as one text, separated by single
// spaces.
struct TypeRow {
  std::string_view key;
  std::string_view extensions;
};

bool word_list_contains(std::string_view words, std::string_view word) {
  while (!words.empty()) {
    const std::size_t space = words.find(' ');
    if (words.substr(0, space) == word) return true;
    if (space == std::string_view::npos) break;
    words.remove_prefix(space + 1);
  }
  return false;
}

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view extension) {
  return std::find(list.begin(), list.end(), extension) != list.end();
}

struct CategoryRow {
  DownloadReason reason;
  std::string_view extensions;
};

constexpr std::array<CategoryRow, 4> kCategories = {{
    {DownloadReason::ScriptFile,
     "js sh py rb pl bat cmd ps1 vbs vbe jse wsf wsh hta zsh psm1 bash command sct wsc"},
    {DownloadReason::InstallerPackage,
     "msi pkg deb rpm apk msix mpkg gadget appimage application appx appxbundle msixbundle "
     "appinstaller msp appref-ms"},
    {DownloadReason::DiskImage, "dmg iso img vhd vhdx"},
    {DownloadReason::MacroDocument, "docm dotm xlsm xltm pptm potm ppsm sldm"},
}};

constexpr std::array<TypeRow, 41> kMimeTypes = {{
    {"application/pdf", "pdf"},
    {"application/x-pdf", "pdf"},
    // An Excel add-in (xll) is a DLL and is served as one.
    {"application/x-msdownload", "exe dll com bat msi xll"},
    {"application/x-msdos-program", "exe com bat"},
    {"application/vnd.microsoft.portable-executable", "exe dll xll"},
    {"application/x-dosexec", "exe com dll xll"},
    {"application/x-msi", "msi"},
    {"application/x-apple-diskimage", "dmg"},
    {"application/vnd.android.package-archive", "apk"},
    {"application/x-sh", "sh bash zsh command"},
    {"text/x-shellscript", "sh bash zsh command"},
    {"application/x-python-code", "py"},
    {"text/x-python", "py"},
    // App packages and their bundles are ZIP files, like msix.
    {"application/zip",
     "zip docx xlsx pptx odt ods odp jar apk epub msix appx appxbundle msixbundle"},
    {"application/gzip", "gz tgz"},
    {"application/x-gzip", "gz tgz"},
    {"application/x-tar", "tar"},
    {"application/x-7z-compressed", "7z"},
    {"application/vnd.rar", "rar"},
    {"image/png", "png"},
    {"image/jpeg", "jpg jpeg jpe"},
    {"image/gif", "gif"},
    {"image/webp", "webp"},
    {"image/svg+xml", "svg"},
    {"image/bmp", "bmp"},
    {"image/tiff", "tif tiff"},
    {"text/csv", "csv"},
    {"text/html", "html htm"},
    {"application/json", "json"},
    {"application/xml", "xml"},
    {"text/xml", "xml"},
    {"audio/mpeg", "mp3"},
    {"audio/wav", "wav"},
    {"video/mp4", "mp4 m4v"},
    {"video/quicktime", "mov"},
    {"application/msword", "doc dot"},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx"},
    {"application/vnd.ms-excel", "xls xlt"},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "xlsx"},
    {"application/vnd.ms-powerpoint", "ppt pps"},
    {"application/vnd.openxmlformats-officedocument.presentationml.presentation", "pptx"},
}};

constexpr std::array<TypeRow, 71> kDisplayNames = {{
    {"Windows program", "exe com"},
    {"Windows screensaver program", "scr"},
    {"Windows installer", "msi msix appx appxbundle msixbundle"},
    {"Windows App Installer file", "appinstaller"},
    {"Windows installer patch", "msp"},
    {"Windows batch script", "bat cmd"},
    {"PowerShell script", "ps1 psm1"},
    {"VBScript", "vbs vbe"},
    {"JavaScript file", "js jse"},
    {"Windows Script Host file", "wsf wsh"},
    {"Windows Script Component", "sct wsc"},
    {"HTML application", "hta"},
    {"Windows Control Panel item", "cpl"},
    {"Java archive", "jar"},
    {"macOS application", "app"},
    {"macOS disk image", "dmg"},
    {"macOS installer package", "pkg mpkg"},
    {"macOS shell command", "command"},
    {"Shell script", "sh bash zsh"},
    {"Python script", "py"},
    {"Ruby script", "rb"},
    {"Perl script", "pl"},
    {"Debian package", "deb"},
    {"RPM package", "rpm"},
    {"Android package", "apk"},
    {"Linux AppImage", "appimage"},
    {"Windows shortcut", "lnk"},
    {"Internet shortcut", "url"},
    {"Desktop entry", "desktop"},
    {"Disk image", "iso img"},
    {"Virtual hard disk", "vhd vhdx"},
    {"Windows Registry script", "reg"},
    {"Windows shell command file", "scf"},
    {"Windows setup information file", "inf"},
    {"Microsoft Management Console file", "msc"},
    {"Windows gadget", "gadget"},
    {"ClickOnce deployment manifest", "application"},
    {"ClickOnce application reference", "appref-ms"},
    {"Program information file", "pif"},
    {"Excel add-in", "xll"},
    {"Windows settings shortcut", "settingcontent-ms"},
    {"Compiled HTML Help file", "chm"},
    {"Windows troubleshooting pack", "diagcab"},
    {"Macro-enabled Word document", "docm dotm"},
    {"Macro-enabled Excel workbook", "xlsm xltm"},
    {"Macro-enabled PowerPoint presentation", "pptm potm ppsm sldm"},
    {"PDF document", "pdf"},
    {"Word document", "doc dot docx"},
    {"Excel workbook", "xls xlt xlsx"},
    {"PowerPoint presentation", "ppt pps pptx"},
    {"OpenDocument text", "odt"},
    {"OpenDocument spreadsheet", "ods"},
    {"OpenDocument presentation", "odp"},
    {"Rich text document", "rtf"},
    {"Text document", "txt md log"},
    {"CSV spreadsheet", "csv"},
    {"JSON data", "json"},
    {"XML document", "xml"},
    {"Web page", "htm html"},
    {"SVG image", "svg"},
    {"Image", "jpg jpe jpeg png gif bmp tif tiff webp heic"},
    {"Audio", "mp3 wav m4a flac"},
    {"Video", "mp4 m4v mov avi mkv webm"},
    {"ZIP archive", "zip"},
    {"TAR archive", "tar"},
    {"Gzip archive", "gz tgz"},
    {"7-Zip archive", "7z"},
    {"RAR archive", "rar"},
    {"Uncommon archive", "ace arj lzh sit sea"},
    {"Encoded container", "b64 uue xxe"},
    {"EPUB book", "epub"},
}};

const TypeRow* find_mime_row(std::string_view mime) {
  for (const TypeRow& row : kMimeTypes) {
    if (row.key == mime) return &row;
  }
  return nullptr;
}

}  // namespace

const std::array<std::string_view, 67> kDangerousExtensions = {
    "exe",  "com",  "scr",      "msi",     "msix", "bat",     "cmd",         "ps1",
    "psm1", "vbs",  "vbe",      "js",      "jse",  "wsf",     "wsh",         "hta",
    "cpl",  "jar",  "app",      "dmg",     "pkg",  "mpkg",    "command",     "sh",
    "bash", "zsh",  "py",       "rb",      "pl",   "deb",     "rpm",         "apk",
    "appimage", "lnk", "url",   "desktop", "iso",  "img",     "vhd",         "reg",
    "scf",  "inf",  "msc",      "gadget",  "application", "docm", "dotm",   "xlsm",
    "xltm", "pptm", "potm",     "ppsm",    "sldm",
    // Windows types that run code, install software or mount a disk when
    // opened:
    "pif",                // Windows runs the program a program information file holds
    "xll",                // an Excel add-in: a DLL that Excel loads and runs
    "appx",               // app packages and bundles, installed when opened, like msix
    "appxbundle",
    "msixbundle",
    "appinstaller",       // makes App Installer fetch and install the package it names
    "msp",                // a Windows Installer patch, applied by the installer
    "sct",                // a scriptlet: script that the script host runs
    "wsc",                // a Windows Script Component, run by the script host
    "settingcontent-ms",  // a settings shortcut whose target can be any command
    "chm",                // compiled help, whose pages run the scripts and controls they hold
    "vhdx",               // a virtual disk that Windows mounts when opened, like vhd
    "appref-ms",          // a ClickOnce reference: installs and starts its application
    "diagcab",            // a troubleshooting pack: its scripts run once it is opened
};

const std::array<std::string_view, 51> kDocumentAndMediaExtensions = {
    "pdf",  "doc", "docx", "dot",  "xls",  "xlsx", "xlt",  "ppt", "pptx", "pps", "odt",
    "ods",  "odp", "rtf",  "txt",  "csv",  "md",   "log",  "eml", "ics",  "jpg", "jpeg",
    "jpe",  "png", "gif",  "bmp",  "tif",  "tiff", "webp", "svg", "heic", "mp3", "wav",
    "flac", "m4a", "mp4",  "m4v",  "mov",  "avi",  "mkv",  "webm", "zip", "tar", "gz",
    "tgz",  "7z",  "rar",  "json", "xml",  "html", "htm",
};

const std::array<std::string_view, 8> kUncommonArchiveExtensions = {
    "ace", "arj", "lzh", "sit", "sea", "b64", "uue", "xxe",
};

bool is_dangerous_extension(std::string_view extension) {
  return contains(kDangerousExtensions, extension);
}

std::optional<DownloadReason> dangerous_extension_category(std::string_view extension) {
  for (const CategoryRow& row : kCategories) {
    if (word_list_contains(row.extensions, extension)) return row.reason;
  }
  return std::nullopt;
}

bool is_document_or_media_extension(std::string_view extension) {
  return contains(kDocumentAndMediaExtensions, extension);
}

bool is_uncommon_archive_extension(std::string_view extension) {
  return contains(kUncommonArchiveExtensions, extension);
}

bool is_known_mime_type(std::string_view mime) { return find_mime_row(mime) != nullptr; }

bool mime_type_has_extension(std::string_view mime, std::string_view extension) {
  const TypeRow* row = find_mime_row(mime);
  return row != nullptr && word_list_contains(row->extensions, extension);
}

bool is_known_extension(std::string_view extension) {
  if (is_dangerous_extension(extension) || is_document_or_media_extension(extension) ||
      is_uncommon_archive_extension(extension)) {
    return true;
  }
  return std::any_of(kMimeTypes.begin(), kMimeTypes.end(), [&](const TypeRow& row) {
    return word_list_contains(row.extensions, extension);
  });
}

std::optional<std::string_view> extension_display_name(std::string_view extension) {
  for (const TypeRow& row : kDisplayNames) {
    if (word_list_contains(row.extensions, extension)) return row.key;
  }
  return std::nullopt;
}

}  // namespace tessary::downloads
