/*
 * Checks the file-type table against its own look-up functions. Each row's extension must be
 * non-empty and made only of lower-case letters, digits or hyphens, and the rows must ascend
 * strictly so that find_file_type lands on that very row. Each row must agree with
 * is_dangerous_extension, its risk text and its display name, and every type in its
 * space-separated MIME list must map back to it. Further cases fix the category of chosen
 * dangerous extensions and sample answers from the extension, MIME and display-name look-ups.
 */
#include "downloads/file_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/ascii.h"

namespace tessary::downloads {
namespace {

// The table's own rules: one lower-case row per extension in look-up order,
// a name and a risk for every dangerous type and a risk for no other, and
// MIME lists that the derived MIME table answers for.
TEST(FileTypeTable, RowsAreSortedUniqueAndLowered) {
  const std::span<const FileType> types = file_types();
  for (std::size_t i = 0; i < types.size(); ++i) {
    const std::string_view extension = types[i].extension;
    EXPECT_FALSE(extension.empty());
    EXPECT_TRUE(std::all_of(extension.begin(), extension.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    })) << extension;
    if (i > 0) {
      // Strictly less, so one check covers both order and uniqueness: a duplicated extension fails
      // here as well as a misplaced one.
      EXPECT_LT(types[i - 1].extension, extension);
    }
    // Pointer equality: the look-up must return this row's own address, not merely an equal row.
    EXPECT_EQ(find_file_type(extension), &types[i]) << extension;
  }
}

TEST(FileTypeTable, EveryDangerousTypeHasANameAndARisk) {
  for (const FileType& type : file_types()) {
    const bool dangerous = is_dangerous_group(type.group);
    EXPECT_EQ(is_dangerous_extension(type.extension), dangerous) << type.extension;
    // Risk text must be non-empty for dangerous groups and empty for every other group.
    EXPECT_EQ(!type.risk.empty(), dangerous) << type.extension;
    if (dangerous) {
      EXPECT_TRUE(extension_display_name(type.extension).has_value()) << type.extension;
    }
    EXPECT_TRUE(is_known_extension(type.extension)) << type.extension;
  }
}

TEST(FileTypeTable, DocumentsAndMediaAreNamedExceptMailAndCalendar) {
  for (const FileType& type : file_types()) {
    if (type.group != TypeGroup::DocumentOrMedia) continue;
    // eml and ics are the only document-or-media rows expected to have no display name; every
    // other row in the group must have one.
    const bool unnamed = type.extension == "eml" || type.extension == "ics";
    EXPECT_EQ(extension_display_name(type.extension).has_value(), !unnamed) << type.extension;
  }
}

TEST(FileTypeTable, MimeListsAreWellFormedAndAnswered) {
  for (const FileType& type : file_types()) {
    std::set<std::string_view> seen;
    std::string_view rest = type.mime_types;
    while (!rest.empty()) {
      // Splits on single spaces; once no space is left the remainder is the last type and rest
      // becomes empty, which ends the loop.
      const std::size_t space = rest.find(' ');
      const std::string_view mime = rest.substr(0, space);
      rest = space == std::string_view::npos ? "" : rest.substr(space + 1);
      EXPECT_TRUE(seen.insert(mime).second) << type.extension << ": " << mime << " twice";
      EXPECT_EQ(std::count(mime.begin(), mime.end(), '/'), 1) << type.extension << ": " << mime;
      EXPECT_EQ(ascii_lowered(mime), mime) << type.extension;
      EXPECT_EQ(mime.find_first_of("\t;"), std::string_view::npos) << type.extension;
      EXPECT_TRUE(is_known_mime_type(mime)) << mime;
      // Round trip: the MIME table must list this row's extension under every type the row names.
      EXPECT_TRUE(mime_type_has_extension(mime, type.extension)) << mime << " " << type.extension;
      // A separator doubled or at the start reads as an empty type.
      EXPECT_FALSE(mime.empty()) << type.extension << ": \"" << type.mime_types << '"';
    }
  }
}

TEST(FileTypes, CategoriesOfDangerousExtensions) {
  struct Case {
    std::string_view extension;
    std::optional<DownloadReason> category;
  } cases[] = {
      {"command", DownloadReason::ScriptFile},     {"psm1", DownloadReason::ScriptFile},
      {"application", DownloadReason::InstallerPackage},
      {"appimage", DownloadReason::InstallerPackage}, {"vhd", DownloadReason::DiskImage},
      {"sldm", DownloadReason::MacroDocument},     {"exe", std::nullopt},
      {"lnk", std::nullopt},                       {"jar", std::nullopt},
      {"wsc", DownloadReason::ScriptFile},         {"msixbundle", DownloadReason::InstallerPackage},
      {"msp", DownloadReason::InstallerPackage},   {"vhdx", DownloadReason::DiskImage},
      {"chm", std::nullopt},                       {"settingcontent-ms", std::nullopt},
  };
  // nullopt means no category is expected even though the extension may be dangerous, as for exe,
  // lnk and jar.
  for (const Case& c : cases) EXPECT_EQ(dangerous_extension_category(c.extension), c.category) << c.extension;
}

TEST(FileTypes, KnownExtensionsAndMimeTypes) {
  // epub is known only for the MIME type it is served as.
  EXPECT_TRUE(is_known_extension("dll"));
  EXPECT_TRUE(is_known_extension("epub"));
  EXPECT_TRUE(is_known_extension("uue"));
  // Matching is exact: a prefix such as "ex", a trailing space or the empty string is not known.
  for (std::string_view unknown : {"bin", "dat", "", "ex", "exe "}) EXPECT_FALSE(is_known_extension(unknown)) << unknown;

  EXPECT_TRUE(mime_type_has_extension("application/zip", "msix"));
  EXPECT_TRUE(mime_type_has_extension("application/x-msdownload", "msi"));
  // A prefix of an extension ("zi" for "zip") or an empty extension does not count as a match.
  EXPECT_FALSE(mime_type_has_extension("application/zip", "zi"));
  EXPECT_FALSE(mime_type_has_extension("application/zip", ""));
  // Not every pairing is answered: octet-stream is not tied to "bin".
  EXPECT_FALSE(mime_type_has_extension("application/octet-stream", "bin"));
  EXPECT_TRUE(is_known_mime_type("application/vnd.openxmlformats-officedocument.presentationml.presentation"));
  EXPECT_FALSE(is_known_mime_type("Application/PDF"));  // callers lower it first

  EXPECT_EQ(extension_display_name("eml"), std::nullopt);
  EXPECT_EQ(extension_display_name("sea"), "Uncommon archive");
  EXPECT_EQ(extension_display_name("xxe"), "Encoded container");
  EXPECT_EQ(extension_display_name("heic"), "Image");
}

}  // namespace
}  // namespace tessary::downloads
