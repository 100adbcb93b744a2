#include "downloads/file_name.h"

#include <gtest/gtest.h>

namespace tessary::downloads {
namespace {

TEST(BaseName, TakesTheLastNamedComponent) {
  struct Case {
    std::string_view filename, base;
  } cases[] = {
      {"report.pdf", "report.pdf"},
      {"/home/u/Downloads/report.pdf", "report.pdf"},
      {"C:\\Users\\u\\setup.exe", "setup.exe"},
      {"mixed/dir\\name.txt", "name.txt"},
      {"folder/setup.exe/", "setup.exe"},
      {"folder\\setup.exe\\\\/", "setup.exe"},
      {"///", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(base_name(c.filename), c.base) << c.filename;
}

TEST(StoredBaseName, AsTheFileSystemStoresIt) {
  struct Case {
    std::string filename;
    std::string_view stored;
  } cases[] = {
      {"invoice.exe", "invoice.exe"},
      {"invoice.exe.", "invoice.exe"},
      {"invoice.exe ", "invoice.exe"},
      {"invoice.exe. . ", "invoice.exe"},
      {"invoice.exe::$DATA", "invoice.exe"},
      {"invoice.exe::$Data. ::$DATA", "invoice.exe"},
      {"invoice.exe:zone:$DATA", "invoice.exe:zone:$DATA"},  // a named stream stays
      {std::string("invoice.exe\0.txt", 16), "invoice.exe"},
      {std::string("dir/a.exe\0/b.txt", 16), "a.exe"},
      {"dir\\setup.msi. /", "setup.msi"},
      {"report.", "report"},
      {". .", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(stored_base_name(c.filename), c.stored) << c.filename;
}

TEST(FileExtension, LastDotUnlessFirstOrLast) {
  struct Case {
    std::string_view base;
    std::optional<std::string> extension;
  } cases[] = {
      {"README", std::nullopt},
      {".bashrc", std::nullopt},
      {"trailing.", std::nullopt},
      {"archive.tar.gz", "gz"},
      {"SETUP.MSI", "msi"},
      {"..exe", "exe"},
      {"photo.JPĘG", "jpĘg"},  // only ASCII letters are lowered
      {"a.b c", "b c"},
  };
  for (const Case& c : cases) EXPECT_EQ(file_extension(c.base), c.extension) << c.base;
}

TEST(InnerExtension, NeedsANamedPartBeforeItAsShown) {
  struct Case {
    std::string_view base;
    std::optional<std::string> inner;
  } cases[] = {
      {"invoice.pdf.exe", "pdf"},
      {"Invoice.PDF.exe", "pdf"},
      {"a.b.pdf.exe", "pdf"},
      {".pdf.exe", std::nullopt},  // the earlier dot is the first character
      {"a..exe", std::nullopt},    // nothing between the dots
      {"invoice.exe", std::nullopt},
      // Read as shown: blanks and characters that show as nothing are not
      // part of it, at either end; inside it they stay.
      {"invoice.pdf .exe", "pdf"},
      {"photo.JPG  .scr", "jpg"},
      {"invoice. pdf.exe", "pdf"},
      {"invoice.\tpdf\u00A0.exe", "pdf"},
      {"invoice.pdf\u3000\u2007.exe", "pdf"},
      {"invoice.\u200Bpdf\u200D.exe", "pdf"},
      {"invoice.\u00ADpdf\u2060\uFEFF.exe", "pdf"},
      {"invoice.pdf\u180E.exe", "pdf"},  // ignorable, no longer white space
      {"invoice.p df.exe", "p df"},
      {"invoice.p\u200Bdf.exe", "p\u200Bdf"},
      {"invoice.pdf\u0301.exe", "pdf\u0301"},  // an accent shows
      {"invoice.pdf\xA0.exe", "pdf\xA0"},      // not UTF-8: kept
      {"invoice. .exe", std::nullopt},
      {"invoice.\u00A0\u200B\t.exe", std::nullopt},
      {" .pdf.exe", "pdf"},  // the earlier dot is not the first character
  };
  for (const Case& c : cases) {
    const std::optional<std::size_t> dot = extension_dot(c.base);
    ASSERT_TRUE(dot.has_value()) << c.base;
    EXPECT_EQ(inner_extension(c.base, *dot), c.inner) << c.base;
  }
}

TEST(BidiControl, FindsEachControlAndNothingElse) {
  for (std::string_view control : {"\u061C", "\u200E", "\u200F", "\u202A", "\u202C", "\u202E",
                                   "\u2066", "\u2068", "\u2069"}) {
    EXPECT_TRUE(has_bidi_control(std::string("invoice") + std::string(control) + "fdp.exe"))
        << control.size();
    EXPECT_TRUE(has_bidi_control(control));
  }
  for (std::string_view other : {"\u061B", "\u200D", "\u2029", "\u202F", "\u2065", "\u206A",
                                 "plain.txt", "\xE2\x80", "\xD8"}) {
    EXPECT_FALSE(has_bidi_control(other)) << other;
  }
}

}  // namespace
}  // namespace tessary::downloads
