#include "downloads/file_types.h"

#include <gtest/gtest.h>

namespace tessary::downloads {
namespace {

TEST(FileTypes, EveryDangerousExtensionHasANameOfItsOwn) {
  for (std::string_view extension : kDangerousExtensions) {
    EXPECT_TRUE(extension_display_name(extension).has_value()) << extension;
    EXPECT_TRUE(is_known_extension(extension)) << extension;
  }
}

TEST(FileTypes, DocumentsAndMediaAreNamedExceptMailAndCalendar) {
  for (std::string_view extension : kDocumentAndMediaExtensions) {
    const bool unnamed = extension == "eml" || extension == "ics";
    EXPECT_EQ(extension_display_name(extension).has_value(), !unnamed) << extension;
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
  for (const Case& c : cases) EXPECT_EQ(dangerous_extension_category(c.extension), c.category) << c.extension;
}

TEST(FileTypes, KnownExtensionsAndMimeTypes) {
  // dll and epub are known only through the MIME table.
  EXPECT_TRUE(is_known_extension("dll"));
  EXPECT_TRUE(is_known_extension("epub"));
  EXPECT_TRUE(is_known_extension("uue"));
  for (std::string_view unknown : {"bin", "dat", "", "ex", "exe "}) EXPECT_FALSE(is_known_extension(unknown)) << unknown;

  EXPECT_TRUE(mime_type_has_extension("application/zip", "msix"));
  EXPECT_TRUE(mime_type_has_extension("application/x-msdownload", "msi"));
  EXPECT_FALSE(mime_type_has_extension("application/zip", "zi"));
  EXPECT_FALSE(mime_type_has_extension("application/zip", ""));
  EXPECT_FALSE(mime_type_has_extension("application/octet-stream", "bin"));
  EXPECT_TRUE(is_known_mime_type("application/vnd.openxmlformats-officedocument.presentationml.presentation"));
  EXPECT_FALSE(is_known_mime_type("Application/PDF"));  // callers lower it first

  EXPECT_EQ(extension_display_name("dll"), std::nullopt);
  EXPECT_EQ(extension_display_name("sea"), "Uncommon archive");
  EXPECT_EQ(extension_display_name("xxe"), "Encoded container");
  EXPECT_EQ(extension_display_name("heic"), "Image");
}

}  // namespace
}  // namespace tessary::downloads
