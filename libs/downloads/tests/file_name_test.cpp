#include "downloads/file_name.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uspoof.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/text.h"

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
      {"Invoice.PDF.exe", "PDF"},  // letters as written: they are compared elsewhere
      {"a.b.pdf.exe", "pdf"},
      {".pdf.exe", std::nullopt},  // the earlier dot is the first character
      {"a..exe", std::nullopt},    // nothing between the dots
      {"invoice.exe", std::nullopt},
      // Read as shown: blanks and characters that show as nothing are not
      // part of it at either end; inside it blanks stay and the characters
      // that show as nothing go.
      {"invoice.pdf .exe", "pdf"},
      {"photo.JPG  .scr", "JPG"},
      {"invoice. pdf.exe", "pdf"},
      {"invoice.\tpdf\u00A0.exe", "pdf"},
      {"invoice.pdf\u3000\u2007.exe", "pdf"},
      {"invoice.\u200Bpdf\u200D.exe", "pdf"},
      {"invoice.\u00ADpdf\u2060\uFEFF.exe", "pdf"},
      {"invoice.pdf\u180E.exe", "pdf"},  // ignorable, no longer white space
      {"invoice.pdf\u2800.exe", "pdf"},  // the braille blank
      {"invoice.p df.exe", "p df"},
      {"invoice.p\u2800df.exe", "p\u2800df"},
      {"invoice.pd\u200Bf.exe", "pdf"},
      {"invoice.p\u00ADdf.exe", "pdf"},
      {"invoice.P\uFE0FD\u034FF.exe", "PDF"},
      // Control characters go wherever they stand, blank ones too.
      {"invoice.pdf\u0001.exe", "pdf"},
      {"invoice.p\x1B" "df\u007F.exe", "pdf"},
      {"invoice.\u0085pd\u009Ff.exe", "pdf"},
      {"invoice.p\tdf.exe", "pdf"},
      {"invoice.pdf\u0301.exe", "pdf\u0301"},  // an accent shows
      {"invoice.pdf\xA0.exe", "pdf\xA0"},      // not UTF-8: kept
      {"invoice. .exe", std::nullopt},
      {"invoice.\u00A0\u200B\t.exe", std::nullopt},
      {" .pdf.exe", "pdf"},  // the earlier dot is not the first character
      // Parts that show nothing are passed over: the nearest that shows is
      // the one a reader takes for the extension.
      {"invoice.pdf..exe", "pdf"},
      {"photo.jpg...scr", "jpg"},
      {"invoice.pdf.\u200B.exe", "pdf"},
      {"invoice.pdf. .exe", "pdf"},
      {"invoice.pdf.\u2800.\u00AD.exe", "pdf"},
      {"invoice.pdf.\u0001\u007F.exe", "pdf"},
      {"invoice.\u0001.exe", std::nullopt},
      {"my..exe", std::nullopt},  // the name itself is no extension
      {"invoice. . .exe", std::nullopt},
      // Characters that read as a dot separate the parts as one does.
      {"invoice\u2024pdf.exe", "pdf"},
      {"invoice\uFF0Epdf.exe", "pdf"},
      {"invoice\uFE52pdf.exe", "pdf"},
      {"invoice\u2026pdf.exe", "pdf"},
      {"invoice\u0660PDF.exe", "PDF"},
      {"invoice.pdf\u2024.exe", "pdf"},
      {"report\u2024p df.exe", "p df"},
      // Only dots before the part: a hidden-file name, or dots alone.
      {"..pdf.exe", std::nullopt},
      {".pdf..exe", std::nullopt},
      {"\u2024pdf.exe", std::nullopt},
      {".\uFF0Epdf. .exe", std::nullopt},
      {"...exe", std::nullopt},
      {". . .exe", std::nullopt},
      // Bytes that are not UTF-8 are no dot and show.
      {"invoice\xE2\x80pdf.exe", std::nullopt},
      {"a.\x80\xE2\x80\xA4pdf.exe", "pdf"},
      {"a\xE2\x80\xA4\x80.exe", "\x80"},
  };
  for (const Case& c : cases) {
    const std::optional<std::size_t> dot = extension_dot(c.base);
    ASSERT_TRUE(dot.has_value()) << c.base;
    EXPECT_EQ(inner_extension(c.base, *dot), c.inner) << testing::PrintToString(std::string(c.base));
  }
}

// Between the document's extension and the real one, any run of dots,
// blanks, controls and characters that show as nothing leaves the document's
// extension what a reader sees; after a run of dots alone at the start of
// the name there is none, and a name with no other part has none. The
// pieces are characters of each kind worth telling apart; the runs are
// every sequence of up to four of them.
TEST(InnerExtension, RunsOfDotsAndBlanksHideNothing) {
  struct Piece {
    std::string text;
    bool dot;
  };
  const Piece pieces[] = {{".", true},       {"\u2024", true},  {"\uFF0E", true},
                          {"\u2026", true},  {" ", false},       {"\u3000", false},
                          {"\u2800", false}, {"\u200B", false}, {"\u00AD", false},
                          {"\uFE0F", false}, {"\u0001", false}};
  std::vector<Piece> runs = {{"", true}};
  for (std::size_t length = 1, first = 0; length <= 4; ++length) {
    const std::size_t last = runs.size();
    for (std::size_t i = first; i < last; ++i) {
      for (const Piece& piece : pieces) runs.push_back({runs[i].text + piece.text, runs[i].dot && piece.dot});
    }
    first = last;
  }
  auto inner = [](const std::string& base) { return inner_extension(base, *extension_dot(base)); };
  for (const Piece& run : runs) {
    const std::string disguised = "invoice.pdf" + run.text + ".exe";
    EXPECT_EQ(inner(disguised), "pdf") << testing::PrintToString(disguised);
    const std::string nameless = "invoice" + run.text + ".exe";
    EXPECT_EQ(inner(nameless), std::nullopt) << testing::PrintToString(nameless);
    if (run.dot) {
      const std::string hidden = "." + run.text + "pdf" + run.text + ".exe";
      EXPECT_EQ(inner(hidden), std::nullopt) << testing::PrintToString(hidden);
    }
  }
}

// The characters that read as a dot, walked over every code point as the
// ICU in use has them: a confusable skeleton made of full stops, or a
// compatibility form made of full stops that is not drawn turned.
TEST(ReadsAsDot, FullStopsByConfusableAndCompatibilityForm) {
  UErrorCode status = U_ZERO_ERROR;
  USpoofChecker* checker = uspoof_open(&status);
  const UNormalizer2* compatibility = unorm2_getNFKCInstance(&status);
  ASSERT_TRUE(U_SUCCESS(status));
  auto only_full_stops = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of('.') == std::string_view::npos;
  };
  std::size_t count = 0;
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (U_IS_SURROGATE(c)) continue;
    std::string text;
    append_utf8(text, static_cast<char32_t>(c));
    char skeleton[64];
    status = U_ZERO_ERROR;
    const int32_t skeleton_length = uspoof_getSkeletonUTF8(
        checker, 0, text.data(), static_cast<int32_t>(text.size()), skeleton, sizeof skeleton, &status);
    const bool looks_like = U_SUCCESS(status) &&
                            only_full_stops(std::string_view(skeleton, static_cast<std::size_t>(skeleton_length)));
    UChar unit[2];
    int32_t units = 0;
    U16_APPEND_UNSAFE(unit, units, c);
    UChar form[32];
    status = U_ZERO_ERROR;
    const int32_t form_length = unorm2_normalize(compatibility, unit, units, form, 32, &status);
    const bool turned = u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE) == U_DT_VERTICAL;
    const bool compatible = U_SUCCESS(status) && form_length > 0 && !turned &&
                            std::all_of(form, form + form_length, [](UChar u) { return u == u'.'; });
    EXPECT_EQ(reads_as_dot(static_cast<char32_t>(c)), looks_like || compatible) << std::hex << c;
    count += reads_as_dot(static_cast<char32_t>(c));
  }
  uspoof_close(checker);
  EXPECT_EQ(count, 15U);  // the full stop and its 14 look-alikes
  // Drawn otherwise: the middle dots, the ideographic full stops, a
  // vertical ellipsis, the Arabic full stop, a digit with a full stop.
  for (char32_t c : {0x00B7, 0x30FB, 0x3002, 0xFF61, 0xFE19, 0x06D4, 0x2488}) {
    EXPECT_FALSE(reads_as_dot(c)) << std::hex << static_cast<std::uint32_t>(c);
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
