// downloads.classify and the certificate methods over the protocol: the
// download verdicts with their optional parameters and policy, certificate
// exceptions granted and checked on an unlocked profile, and pin evaluation.
#include <gtest/gtest.h>

#include <regex>

#include "core_process.h"
#include "error_lines.h"

namespace tessary::protocol {
namespace {

// Expected line for a CertificateInvalid refusal: severity "error", the fixed risk warning as the
// recommended action, and the default empty diagnostics object.
std::string certificate_invalid(const std::string& message) {
  return error_line("r", "CertificateInvalid", message, "error",
                    "Do not continue unless you understand the risk. Verify the certificate "
                    "details shown.");
}

// Wraps params raw into one request line with id "r", so params may be any JSON text, such as
// "null" or "[]". A parse error's column counts from the start of this whole line.
std::string call(CoreSession& core, const std::string& method, const std::string& params) {
  return core.call(R"({"id":"r","method":")" + method + R"(","params":)" + params + "}");
}

// Expected success line for a verdict. reasons is spliced raw between the brackets, so it must be
// a comma-joined list of quoted names; an empty string gives an empty array.
std::string classified(const std::string& danger, const std::string& display,
                       const std::string& reasons, const std::string& action) {
  return R"({"id":"r","result":{"danger":")" + danger + R"(","display_type":")" + display +
         R"(","reasons":[)" + reasons + R"(],"required_action":")" + action + "\"}}";
}

// Rows run in order on one session. The rows show that an array policy must hold exactly three
// booleans, and an object policy all three named keys with boolean values. In the array, the first
// slot acts as block_dangerous and the third as block_insecure_sources.
TEST(DownloadsClassify, VerdictsWithOptionalParametersAndPolicy) {
  CoreSession core;
  // Without a policy, a dangerous type asks only for confirmation.
  const std::string exe_confirm =
      classified("dangerous", "Windows program", R"("dangerous_type")", "confirm");
  // block_dangerous changes only the required action; the danger and the reasons stay as in the
  // confirm line.
  const std::string exe_block =
      classified("dangerous", "Windows program", R"("dangerous_type")", "block");
  // A filename that is not a string is reported as missing before the bad policy is seen. With
  // both source_had_cert_error and mime unreadable, mime is the one named. The duplicate key gets
  // id "unknown", and column 123 is where the second block_dangerous key ends, counted over the
  // prefix that call adds.
  struct Row {
    std::string params, line;
  } rows[] = {
      {R"({"filename":"setup.exe"})", exe_confirm},
      {R"({"filename":"setup.exe","policy":{"block_dangerous":true,"always_ask_destination":false,"block_insecure_sources":false}})",
       exe_block},
      // Array form, and other members skipped.
      {R"({"filename":"setup.exe","policy":[true,false,false]})", exe_block},
      {R"({"filename":"setup.exe","policy":{"note":1,"block_insecure_sources":false,"always_ask_destination":true,"block_dangerous":true}})",
       exe_block},
      // A policy that cannot be read is refused: the standard preset in its
      // place would block nothing. Null is no policy.
      {R"({"filename":"setup.exe","policy":{"block_dangerous":true,"always_ask_destination":false}})",
       invalid_line("r", "policy")},
      {R"({"filename":"setup.exe","policy":{"block_dangerous":true}})", invalid_line("r", "policy")},
      {R"({"filename":"setup.exe","policy":[true,false]})", invalid_line("r", "policy")},
      {R"({"filename":"setup.exe","policy":[true,false,false,false]})", invalid_line("r", "policy")},
      {R"({"filename":"setup.exe","policy":{"block_dangerous":"true","always_ask_destination":false,"block_insecure_sources":false}})",
       invalid_line("r", "policy")},
      // A key given twice is refused with the request line, before any
      // parameter is read.
      {R"({"filename":"setup.exe","policy":{"block_dangerous":true,"block_dangerous":true,"always_ask_destination":false,"block_insecure_sources":false}})",
       violation_line("unknown", "Malformed request: duplicate field `block_dangerous` at line 1 column 123")},
      {R"({"filename":"setup.exe","policy":"strict"})", invalid_line("r", "policy")},
      {R"({"filename":"setup.exe","policy":{}})", invalid_line("r", "policy")},
      {R"({"filename":"setup.exe","policy":null})", exe_confirm},
      {R"({"filename":7,"policy":"strict"})", missing_line("r", "filename")},
      // A scheme that is not a string is refused; http adds insecure_source.
      {R"({"filename":"notes.txt","source_scheme":5})", invalid_line("r", "source_scheme")},
      {R"({"filename":"notes.txt","source_scheme":"http","policy":[false,false,true]})",
       classified("warn", "Text document", R"("insecure_source")", "block")},
      {R"({"filename":"notes.txt","source_had_cert_error":true,"size":18446744073709551615})",
       classified("warn", "Text document", R"("cert_error_source")", "confirm")},
      {R"({"filename":"notes.txt","source_had_cert_error":"true","size":-1,"mime":7})",
       invalid_line("r", "mime")},
      {R"({"filename":"C:\\dl\\invoice.pdf.exe","mime":"application/pdf"})",
       classified("dangerous", "Windows program",
                  R"("dangerous_type","double_extension","mime_mismatch")", "confirm")},
      // A blank before the extension's dot hides nothing.
      {R"({"filename":"invoice.pdf .exe"})",
       classified("dangerous", "Windows program", R"("dangerous_type","double_extension")",
                  "confirm")},
      {R"({"filename":"data.bin","mime":"Application/PDF; x=1"})",
       classified("safe", "application/pdf", "", "none")},
      {R"({"filename":"report\u202Efdp.txt"})",
       classified("dangerous", "Text document", R"("rtl_override")", "confirm")},
      {R"({"filename":""})", classified("safe", "Unknown file type", "", "none")},
      // Names the file system stores as a program are judged as one.
      {R"({"filename":"invoice.exe."})", exe_confirm},
      {R"({"filename":"invoice.exe "})", exe_confirm},
      {R"({"filename":"invoice.exe. . "})", exe_confirm},
      {R"({"filename":"invoice.exe::$DATA"})", exe_confirm},
      {R"({"filename":"invoice.exe\u0000.txt","policy":[true,false,false]})", exe_block},
      {R"({"filename":"report."})", classified("safe", "Unknown file type", "", "none")},
      {R"({"filename":"photo.jpg"})", classified("safe", "Image", "", "none")},
      // Windows types that run code when opened.
      {R"({"filename":"App.msixbundle","mime":"application/zip"})",
       classified("dangerous", "Windows installer", R"("dangerous_type","installer_package")",
                  "confirm")},
      {R"({"filename":"invoice.pdf.SettingContent-ms"})",
       classified("dangerous", "Windows settings shortcut",
                  R"("dangerous_type","double_extension")", "confirm")},
      {R"({"filename":"help.chm","policy":[true,false,false]})",
       classified("dangerous", "Compiled HTML Help file", R"("dangerous_type")", "block")},
      {R"({"filename":"disk.vhdx"})",
       classified("dangerous", "Virtual hard disk", R"("dangerous_type","disk_image")", "confirm")},
      {R"({"filename":7})", missing_line("r", "filename")},
      {"null", missing_line("r", "filename")},
  };
  // Each failure prints the row's params so the failing case can be found.
  for (const Row& r : rows) EXPECT_EQ(call(core, "downloads.classify", r.params), r.line) << r.params;
}

TEST(DownloadsClassify, TypesThatRunCodeAreDangerous) {
  // The rows giving a mime, such as application/zip for .pyz or .ipa, get no mime_mismatch reason.
  // Only the last three rows are judged safe.
  CoreSession core;
  // In the expected lines, a kind reason such as installer_package, script_file or macro_document
  // comes right after dangerous_type. It comes before double_extension or insecure_source.
  struct Row {
    std::string params, line;
  } rows[] = {
      {R"({"filename":"update.msu"})",
       classified("dangerous", "Windows update package", R"("dangerous_type","installer_package")",
                  "confirm")},
      {R"({"filename":"app.xbap","policy":[true,false,false]})",
       classified("dangerous", "XAML browser application",
                  R"("dangerous_type","installer_package")", "block")},
      {R"({"filename":"launch.jnlp","source_scheme":"http"})",
       classified("dangerous", "Java Web Start file",
                  R"("dangerous_type","installer_package","insecure_source")", "confirm")},
      {R"({"filename":"tool.pyz","mime":"application/zip"})",
       classified("dangerous", "Python zip application", R"("dangerous_type","script_file")",
                  "confirm")},
      {R"({"filename":"Budget.xlsx.XLAM"})",
       classified("dangerous", "Excel add-in",
                  R"("dangerous_type","macro_document","double_extension")", "confirm")},
      {R"({"filename":"C:\\dl\\grid.ocx","mime":"application/x-msdownload"})",
       classified("dangerous", "ActiveX control", R"("dangerous_type")", "confirm")},
      {R"({"filename":"share.searchConnector-ms"})",
       classified("dangerous", "Windows search connector", R"("dangerous_type")", "confirm")},
      // Other platforms: an iOS app, a browser extension over plain http, a
      // saved location that opens what it points to, an AppleScript behind
      // a document.
      {R"({"filename":"Game.ipa","mime":"application/zip"})",
       classified("dangerous", "iOS app package", R"("dangerous_type","installer_package")",
                  "confirm")},
      {R"({"filename":"adblock.crx","source_scheme":"http","policy":[false,false,true]})",
       classified("dangerous", "Browser extension",
                  R"("dangerous_type","installer_package","insecure_source")", "block")},
      {R"({"filename":"Invoice.webloc","policy":[true,false,false]})",
       classified("dangerous", "macOS Internet location", R"("dangerous_type")", "block")},
      {R"({"filename":"scan.pdf.scpt"})",
       classified("dangerous", "AppleScript",
                  R"("dangerous_type","script_file","double_extension")", "confirm")},
      {R"({"filename":"Setup.dmg.mobileconfig","mime":"application/x-apple-aspen-config"})",
       classified("dangerous", "Apple configuration profile",
                  R"("dangerous_type","installer_package")", "confirm")},
      // Office formats whose code runs after one click, as an xlsm's does;
      // the everyday documents stay documents.
      {R"({"filename":"orders.mdb"})",
       classified("dangerous", "Access database", R"("dangerous_type","macro_document")",
                  "confirm")},
      {R"({"filename":"Budget.xls.xlsb","policy":[true,false,false]})",
       classified("dangerous", "Excel binary workbook",
                  R"("dangerous_type","macro_document","double_extension")", "block")},
      {R"({"filename":"invoice.one"})",
       classified("dangerous", "OneNote section", R"("dangerous_type")", "confirm")},
      // Office query files, which Office blocks as one kind.
      {R"({"filename":"report.pdf.dqy"})",
       classified("dangerous", "Excel database query", R"("dangerous_type","double_extension")",
                  "confirm")},
      {R"({"filename":"cube.oqy","policy":[true,false,false]})",
       classified("dangerous", "Excel OLAP query", R"("dangerous_type")", "block")},
      {R"({"filename":"sales.RQY"})",
       classified("dangerous", "Excel query", R"("dangerous_type")", "confirm")},
      {R"({"filename":"budget.xls","policy":[true,false,false]})",
       classified("safe", "Excel workbook", "", "none")},
      // Judged and left safe.
      {R"({"filename":"slides.ppsx"})", classified("safe", "PPSX file", "", "none")},
      {R"({"filename":"disk.vmdk"})", classified("safe", "VMDK file", "", "none")},
  };
  // Extension case is ignored, as the uppercase XLAM and RQY rows show.
  for (const Row& r : rows) EXPECT_EQ(call(core, "downloads.classify", r.params), r.line) << r.params;
}

// A reader who sees no extension takes the nearest part of the name that
// shows something for it: repeated dots, parts that show nothing,
// characters that show as nothing inside it, dots that only look like one,
// the braille blank and full-width letters hide no document behind a
// program. A name without a document's extension, a hidden-file name and a
// blank inside the part are no disguise.
TEST(DownloadsClassify, TheExtensionAReaderSeesBeforeTheRealOne) {
  // No row passes a source or mime, so any double_extension reason comes from the name alone.
  CoreSession core;
  // A disguised program keeps the program's danger and action and adds double_extension.
  const std::string disguised = classified(
      "dangerous", "Windows program", R"("dangerous_type","double_extension")", "confirm");
  // The last five rows expect this line, which carries only dangerous_type.
  const std::string program =
      classified("dangerous", "Windows program", R"("dangerous_type")", "confirm");
  // One row also passes a blocking policy, showing double_extension kept alongside the block
  // action.
  struct Row {
    std::string params, line;
  } rows[] = {
      {R"({"filename":"invoice.pdf..exe"})", disguised},
      {R"({"filename":"invoice.pdf.\u200b.exe"})", disguised},
      {R"({"filename":"invoice.pdf. .exe"})", disguised},
      {R"({"filename":"photo.jpg...scr"})",
       classified("dangerous", "Windows screensaver program",
                  R"("dangerous_type","double_extension")", "confirm")},
      {R"({"filename":"invoice.pd\u200bf.exe"})", disguised},
      {R"({"filename":"invoice.p\u00addf.exe","policy":[true,false,false]})",
       classified("dangerous", "Windows program", R"("dangerous_type","double_extension")",
                  "block")},
      {R"({"filename":"invoice\u2024pdf.exe"})", disguised},
      {R"({"filename":"invoice\uff0epdf.exe"})", disguised},
      {R"({"filename":"invoice\ufe52pdf.exe"})", disguised},
      {R"({"filename":"invoice.pdf\u2800.exe"})", disguised},
      {R"({"filename":"invoice.\uff50\uff44\uff46.exe"})", disguised},
      {R"({"filename":"invoice. .exe"})", program},
      {R"({"filename":".pdf.exe"})", program},
      {R"({"filename":"report.p df.exe"})", program},
      {R"({"filename":"my..exe"})", program},
      {R"({"filename":"..pdf.exe"})", program},
  };
  for (const Row& r : rows) EXPECT_EQ(call(core, "downloads.classify", r.params), r.line) << r.params;
}

// What the browser says of a file's source and type must be readable when
// given: read as absent, each could only lower the verdict. Null is absent;
// the size is judged by nothing, so it need not be.
TEST(DownloadsClassify, UnreadableSourceFactsAreRefused) {
  // source_scheme and mime must be strings and source_had_cert_error a boolean, or else null. Any
  // other JSON type is refused by naming the parameter.
  CoreSession core;
  // The baseline verdict, which null facts and any size value must leave unchanged.
  const std::string safe_pdf = classified("safe", "PDF document", "", "none");
  // All bad values name source_scheme first, and source_had_cert_error is named before the policy.
  // With the first test's mime row, the read order is filename, source_scheme, mime,
  // source_had_cert_error, then policy.
  struct Row {
    std::string params, line;
  } rows[] = {
      {R"({"filename":"a.pdf","source_scheme":5})", invalid_line("r", "source_scheme")},
      {R"({"filename":"a.pdf","source_scheme":["http"]})", invalid_line("r", "source_scheme")},
      {R"({"filename":"a.pdf","source_scheme":{"http":null}})", invalid_line("r", "source_scheme")},
      {R"({"filename":"a.pdf","source_scheme":"http"})",
       classified("warn", "PDF document", R"("insecure_source")", "confirm")},
      {R"({"filename":"a.pdf","source_had_cert_error":"true"})",
       invalid_line("r", "source_had_cert_error")},
      {R"({"filename":"a.pdf","source_had_cert_error":1})", invalid_line("r", "source_had_cert_error")},
      {R"({"filename":"a.pdf","source_had_cert_error":true})",
       classified("warn", "PDF document", R"("cert_error_source")", "confirm")},
      {R"({"filename":"a.pdf","mime":7})", invalid_line("r", "mime")},
      {R"({"filename":"a.pdf","mime":["application/x-msdownload"]})", invalid_line("r", "mime")},
      {R"({"filename":"a.pdf","mime":"application/x-msdownload"})",
       classified("warn", "PDF document", R"("mime_mismatch")", "confirm")},
      // Read in order, before the policy.
      {R"({"filename":"a.pdf","policy":"strict","source_had_cert_error":0,"mime":0,"source_scheme":0})",
       invalid_line("r", "source_scheme")},
      {R"({"filename":"a.pdf","policy":"strict","source_had_cert_error":0})",
       invalid_line("r", "source_had_cert_error")},
      {R"({"source_scheme":0})", missing_line("r", "filename")},
      {R"({"filename":"a.pdf","source_scheme":null,"mime":null,"source_had_cert_error":null,"size":null})",
       safe_pdf},
      {R"({"filename":"a.pdf","size":-1})", safe_pdf},
      {R"({"filename":"a.pdf","size":"big"})", safe_pdf},
      {R"({"filename":"a.pdf","size":1.5})", safe_pdf},
  };
  for (const Row& r : rows) EXPECT_EQ(call(core, "downloads.classify", r.params), r.line) << r.params;
}

// Each test gets a fresh session with one profile created from kTestKey. The grants and checks
// below succeed on it without an unlock.
class CertificateMethods : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string id = create_profile(core_, "P", "\"kek_b64\":\"" + kTestKey + "\"");
    // An empty id ends the test here, since every call below needs a real profile.
    ASSERT_FALSE(id.empty());
    // pid_ holds only the member text, with no braces or comma, so grant and check can append
    // members after it.
    pid_ = R"("profile_id":")" + id + "\"";
  }

  // extra is either empty or members each led by a comma, spliced after the profile id.
  std::string grant(const std::string& extra) {
    return call(core_, "certificates.grantException", "{" + pid_ + extra + "}");
  }
  std::string check(const std::string& extra) {
    return call(core_, "certificates.checkException", "{" + pid_ + extra + "}");
  }

  // The granted exception with its two times checked and replaced by "T".
  static std::string masked_grant(const std::string& line, std::int64_t seconds) {
    // The pattern needs expires_at directly before granted_at. An error line has no such pair, so
    // it is returned unmasked and the comparison then fails on it.
    std::smatch m;
    if (!std::regex_search(line, m, std::regex(R"re("expires_at":(\d+),"granted_at":(\d+))re")))
      return line;
    // The lifetime is checked as a difference, so the real times need not be known. For example,
    // minutes 10080 gives 10080 × 60 = 604800 seconds.
    EXPECT_EQ(std::stoll(m[1]) - std::stoll(m[2]), seconds) << line;
    // Both numbers become T so the expected text can be fixed.
    return std::regex_replace(line, std::regex(R"re("(expires_at|granted_at)":\d+)re"), "\"$1\":T");
  }

  CoreSession core_;
  std::string pid_;
};

// active is true only when host, port and kind all match a live exception.
const std::string kActive = R"({"id":"r","result":{"active":true}})";
const std::string kInactive = R"({"id":"r","result":{"active":false}})";

TEST_F(CertificateMethods, GrantedExceptionsAreFoundByNormalizedHostPortAndKind) {
  // The host is trimmed, lowercased and stripped of trailing dots. An absent port, kind and
  // duration default to 443, "unknown" and 3600 seconds.
  EXPECT_EQ(masked_grant(grant(R"(,"host":" Bank.EXAMPLE.. ")"), 3600),
            R"({"id":"r","result":{"error_kind":"unknown","expires_at":T,"granted_at":T,"host":"bank.example","port":443,"scope":"temporary"}})");
  // The check normalizes its host the same way, so a trailing dot and different case still match.
  EXPECT_EQ(check(R"(,"host":"BANK.example.","error_kind":"unknown")"), kActive);
  // 443.0 is read as the whole number 443, and a null port as the default 443.
  EXPECT_EQ(check(R"(,"host":"bank.example","error_kind":"unknown","port":443.0)"), kActive);
  EXPECT_EQ(check(R"(,"host":"bank.example","error_kind":"unknown","port":null)"), kActive);
  // The empty default kind matches nothing, and so does a kind that is not a
  // text; the check does not trim.
  EXPECT_EQ(check(R"(,"host":"bank.example")"), kInactive);
  EXPECT_EQ(check(R"(,"host":"bank.example","error_kind":["unknown"])"), kInactive);
  EXPECT_EQ(check(R"(,"host":"bank.example","error_kind":" unknown")"), kInactive);
  // A different port or a different host is a different exception.
  EXPECT_EQ(check(R"(,"host":"bank.example","error_kind":"unknown","port":8443)"), kInactive);
  EXPECT_EQ(check(R"(,"host":"other.example","error_kind":"unknown")"), kInactive);

  // A port is a whole number up to 65,535; the kind is stored trimmed.
  EXPECT_EQ(masked_grant(grant(R"(,"host":"a.test","port":8.0,"error_kind":"\tdate_invalid ","minutes":10080,"hsts":false)"), 604800),
            R"({"id":"r","result":{"error_kind":"date_invalid","expires_at":T,"granted_at":T,"host":"a.test","port":8,"scope":"temporary"}})");
  // The check matches the stored, trimmed kind exactly.
  EXPECT_EQ(check(R"(,"host":"a.test","port":8,"error_kind":"date_invalid")"), kActive);
  // 65535 is the top of the port range, and a null hsts is taken as absent.
  EXPECT_EQ(masked_grant(grant(R"(,"host":"a.test","port":65535,"error_kind":"x","hsts":null)"), 3600),
            R"({"id":"r","result":{"error_kind":"x","expires_at":T,"granted_at":T,"host":"a.test","port":65535,"scope":"temporary"}})");
  // A bracketed address keeps its brackets and is lowercased; port 0 is the bottom of the range.
  EXPECT_EQ(masked_grant(grant(R"(,"host":"[2001:DB8::1]","port":0)"), 3600),
            R"({"id":"r","result":{"error_kind":"unknown","expires_at":T,"granted_at":T,"host":"[2001:db8::1]","port":0,"scope":"temporary"}})");
  // A fractional duration is refused, not rounded.
  EXPECT_EQ(grant(R"(,"host":"a.test","minutes":1.5,"port":null)"), invalid_line("r", "minutes"));
  // JSON has one number type: a whole number is read by its value, however
  // it is written.
  for (const std::string written : {R"("minutes":60.0,"port":8443.0)", R"("minutes":6e1,"port":8.443e3)",
                                    R"("minutes":6000e-2,"port":8443E0)", R"("minutes":0.6e2,"port":844300e-2)",
                                    R"("minutes":60.000000000000000000000,"port":8443.00000000000000000000e0)"}) {
    // Every spelling here means minutes 60 and port 8443, so each grant lasts 3600 seconds and
    // stores port 8443.
    EXPECT_EQ(masked_grant(grant(R"(,"host":"w.test","error_kind":"x",)" + written), 3600),
              R"({"id":"r","result":{"error_kind":"x","expires_at":T,"granted_at":T,"host":"w.test","port":8443,"scope":"temporary"}})")
        << written;
  }
  // The check reads its port the same way, so 8.443e3 finds the exception granted as 8443.
  EXPECT_EQ(check(R"(,"host":"w.test","error_kind":"x","port":8.443e3)"), kActive);
  // Null for minutes, port and kind gives the defaults, just as absence does.
  EXPECT_EQ(masked_grant(grant(R"(,"host":"a.test","minutes":null,"port":null,"error_kind":null)"), 3600),
            R"({"id":"r","result":{"error_kind":"unknown","expires_at":T,"granted_at":T,"host":"a.test","port":443,"scope":"temporary"}})");
  // One minute, the smallest accepted, gives a lifetime of 60 seconds.
  EXPECT_EQ(masked_grant(grant(R"(,"host":"a.test","minutes":1,"error_kind":"unknown")"), 60),
            R"({"id":"r","result":{"error_kind":"unknown","expires_at":T,"granted_at":T,"host":"a.test","port":443,"scope":"temporary"}})");
}

TEST_F(CertificateMethods, RefusedGrantsStoreNothing) {
  // minutes must lie in 1..10080, so 0, negatives and 10081 get this message. The largest and
  // smallest 64-bit signed values also get it, since they are read and then range-checked, while
  // one past the largest is refused as unreadable.
  const std::string seven_days = certificate_invalid("A certificate exception can last at most 7 days.");
  // Given to URLs, paths, user info, ports, wildcards, separators, quotes, a NUL, an out-of-range
  // dotted address and empty labels. A host that is blank or only dots gets the separate
  // needs-a-host message.
  const std::string not_a_host = certificate_invalid(
      "A certificate exception needs a host name alone, without a scheme, user name, port or "
      "path.");
  // A pin_mismatch kind is never granted. The kind is compared ignoring case and after trimming,
  // as the mixed-case and padded rows show.
  const std::string pin =
      certificate_invalid("This site does not match a certificate pin you saved, so it cannot be "
                          "bypassed. Remove the pin first if it is no longer correct.");
  // The last rows show minutes read before the host is even required, error_kind before hsts, and
  // every parameter before the host's form is judged. A blank kind has its own message.
  struct Row {
    std::string extra, line;
  } rows[] = {
      {R"(,"host":"x.test","minutes":0)", seven_days},
      {R"(,"host":"x.test","minutes":-5)", seven_days},
      {R"(,"host":"x.test","minutes":10081)", seven_days},
      {R"(,"host":"x.test","minutes":9223372036854775807)", seven_days},
      {R"(,"host":"x.test","minutes":-9223372036854775808)", seven_days},
      {R"(,"host":"x.test","hsts":true)",
       certificate_invalid("This site uses HSTS, so its certificate errors cannot be bypassed. No "
                           "exception was created.")},
      {R"(,"host":"x.test","error_kind":"PIN_Mismatch")", pin},
      {R"(,"host":"x.test","error_kind":" pin_mismatch\u3000")", pin},
      {R"(,"host":" .. ")", certificate_invalid("A certificate exception needs a host.")},
      // Only a host alone names what an exception covers.
      {R"(,"host":"https://bank.example/")", not_a_host},
      {R"(,"host":"bank.example/login")", not_a_host},
      {R"(,"host":"u:pw@bank.example")", not_a_host},
      {R"(,"host":"bank.example:8443")", not_a_host},
      {R"(,"host":"bank .example")", not_a_host},
      {R"(,"host":"bank.example\\login")", not_a_host},
      {R"(,"host":"[bank.example:443]")", not_a_host},
      {R"(,"host":"[")", not_a_host},
      {R"(,"host":"]")", not_a_host},
      {R"(,"host":"[]")", not_a_host},
      {R"(,"host":"*.bank.example")", not_a_host},
      {R"(,"host":"bank.example,evil")", not_a_host},
      {R"(,"host":"bank.example;x")", not_a_host},
      {R"(,"host":"bank.example|x")", not_a_host},
      {R"(,"host":"bank.example\"")", not_a_host},
      {R"(,"host":"bank.example\u0000")", not_a_host},
      {R"(,"host":"999.1.1.1")", not_a_host},
      {R"(,"host":"a..b")", not_a_host},
      {R"(,"host":")" + std::string(254, 'a') + "\"",
       certificate_invalid("A certificate exception's host can be at most 253 bytes long.")},
      // Parameters that cannot be read are refused, never read as absent:
      // no wrapped port, no HSTS flag taken as false.
      {R"(,"host":"x.test","port":65979)", invalid_line("r", "port")},
      {R"(,"host":"x.test","port":65536)", invalid_line("r", "port")},
      {R"(,"host":"x.test","port":-1)", invalid_line("r", "port")},
      {R"(,"host":"x.test","port":443.5)", invalid_line("r", "port")},
      {R"(,"host":"x.test","port":1e10)", invalid_line("r", "port")},
      // A fraction, however small, though its double is whole.
      {R"(,"host":"x.test","port":443.0000000000000001)", invalid_line("r", "port")},
      {R"(,"host":"x.test","port":443.00000000000000000000001e0)", invalid_line("r", "port")},
      {R"(,"host":"x.test","port":1e-400)", invalid_line("r", "port")},
      {R"(,"host":"x.test","minutes":60.00000000000000001)", invalid_line("r", "minutes")},
      {R"(,"host":"x.test","port":"8443")", invalid_line("r", "port")},
      {R"(,"host":"x.test","port":[443])", invalid_line("r", "port")},
      {R"(,"host":"x.test","hsts":"true")", invalid_line("r", "hsts")},
      {R"(,"host":"x.test","hsts":1)", invalid_line("r", "hsts")},
      {R"(,"host":"x.test","hsts":{})", invalid_line("r", "hsts")},
      // A duration or error kind that cannot be read is refused, never
      // granted as the default hour or as "unknown".
      {R"(,"host":"x.test","minutes":1.5)", invalid_line("r", "minutes")},
      {R"(,"host":"x.test","minutes":"30")", invalid_line("r", "minutes")},
      {R"(,"host":"x.test","minutes":30.25)", invalid_line("r", "minutes")},
      {R"(,"host":"x.test","minutes":1e300)", invalid_line("r", "minutes")},
      {R"(,"host":"x.test","minutes":9223372036854775808)", invalid_line("r", "minutes")},
      {R"(,"host":"x.test","minutes":[5])", invalid_line("r", "minutes")},
      {R"(,"host":"x.test","minutes":false)", invalid_line("r", "minutes")},
      {R"(,"host":"x.test","error_kind":["pin_mismatch"])", invalid_line("r", "error_kind")},
      {R"(,"host":"x.test","error_kind":5)", invalid_line("r", "error_kind")},
      {R"(,"host":"x.test","error_kind":{"pin_mismatch":null})", invalid_line("r", "error_kind")},
      {R"(,"host":"x.test","error_kind":true)", invalid_line("r", "error_kind")},
      // Read in order: minutes before the host, the kind before hsts.
      {R"(,"minutes":"30")", invalid_line("r", "minutes")},
      {R"(,"host":"x.test","hsts":"yes","error_kind":5)", invalid_line("r", "error_kind")},
      // Parameters come before the host's form: port is read after host.
      {R"(,"host":"https://x.test/","port":"443")", invalid_line("r", "port")},
      {R"(,"host":"x.test","error_kind":" ")",
       certificate_invalid("A certificate exception needs the error it covers.")},
  };
  // Every row goes to the same profile, so anything a refused row stored would still be there for
  // the checks below.
  for (const Row& r : rows) EXPECT_EQ(grant(r.extra), r.line) << r.extra;
  // No kind, the empty one included, finds an exception for x.test, so none of the refused grants
  // stored anything.
  for (std::string kind : {"unknown", "PIN_Mismatch", "pin_mismatch", ""})
    EXPECT_EQ(check(R"(,"host":"x.test","error_kind":")" + kind + "\""), kInactive) << kind;
  // Forms the grant refuses as hosts are not refused by the check, which answers inactive for
  // them.
  for (std::string host : {"https://bank.example/", "bank.example:8443", "u:pw@bank.example",
                           "*.bank.example", "[bank.example:443]", "bank.example;x"})
    EXPECT_EQ(check(R"(,"host":")" + host + R"(","error_kind":"unknown")"), kInactive) << host;
  // The check refuses a port it cannot read just as the grant does.
  for (std::string port : {"65979", "-1", "\"443\"", "true", "443.0000000000000001"})
    EXPECT_EQ(check(R"(,"host":"x.test","error_kind":"unknown","port":)" + port), invalid_line("r", "port"))
        << port;
}

TEST_F(CertificateMethods, EveryKindOfHostIsGrantedAndFound) {
  struct Row {
    std::string host, stored;
  } rows[] = {
      {"b\\u00fccher.de", "b\xC3\xBC" "cher.de"},
      {"My_Host.lan", "my_host.lan"},
      {"10.0.0.1", "10.0.0.1"},
      {"[2001:db8::1]", "[2001:db8::1]"},
  };
  // Each host is stored lowercased but not otherwise rewritten, with the default port, kind and
  // hour. The check finds it from the same written form.
  for (const Row& r : rows) {
    EXPECT_EQ(masked_grant(grant(R"(,"host":")" + r.host + "\""), 3600),
              R"({"id":"r","result":{"error_kind":"unknown","expires_at":T,"granted_at":T,"host":")" +
                  r.stored + R"(","port":443,"scope":"temporary"}})");
    EXPECT_EQ(check(R"(,"host":")" + r.host + R"(","error_kind":"unknown")"), kActive) << r.host;
  }
}

TEST_F(CertificateMethods, PinEvaluationHasNoPinsToCheck) {
  // On a fresh profile every set gets this verdict, including a wildcard host, an empty host, a
  // chain list holding a number and a boolean leaf hash. None of these is refused.
  const std::string none = R"({"id":"r","result":{"verdict":"no_pins_for_host"}})";
  for (std::string extra :
       {std::string(R"(,"host":"bank.example")"),
        std::string(R"(,"host":"*.example","leaf_spki_sha256_b64":"47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=","leaf_cert_sha256_b64":"")"),
        std::string(R"(,"host":"","chain_spki_sha256_b64":["x",1],"leaf_cert_sha256_b64":false)")}) {
    EXPECT_EQ(call(core_, "certificates.evaluatePins", "{" + pid_ + extra + "}"), none) << extra;
  }
}

TEST_F(CertificateMethods, ParametersAreReadBeforeTheLockState) {
  // profile_id is required first, then host, both before the profile is looked up. So the unknown
  // id "nobody" reaches the lock check only once host is present.
  struct Row {
    std::string method, params, line;
  } rows[] = {
      {"certificates.grantException", "{}", missing_line("r", "profile_id")},
      {"certificates.grantException", "{" + pid_ + "}", missing_line("r", "host")},
      {"certificates.checkException", R"({"host":"a.test"})", missing_line("r", "profile_id")},
      {"certificates.checkException", "{" + pid_ + R"(,"host":null})", missing_line("r", "host")},
      {"certificates.evaluatePins", "[]", missing_line("r", "profile_id")},
      {"certificates.evaluatePins", R"({"profile_id":"nobody"})", missing_line("r", "host")},
      {"certificates.grantException", R"({"profile_id":"nobody","host":"a.test"})", locked_line("r")},
      {"certificates.checkException", R"({"profile_id":"nobody","host":"a.test"})", locked_line("r")},
      {"certificates.evaluatePins", R"({"profile_id":"nobody","host":"a.test"})", locked_line("r")},
      // A bad parameter is refused before the lock state is looked at.
      {"certificates.grantException", R"({"profile_id":"nobody","host":"a.test","hsts":"yes"})", invalid_line("r", "hsts")},
      {"certificates.checkException", R"({"profile_id":"nobody","host":"a.test","port":70000})", invalid_line("r", "port")},
      {"certificates.grantException", R"({"profile_id":"nobody","host":"a.test","minutes":1.5})", invalid_line("r", "minutes")},
      {"certificates.grantException", R"({"profile_id":"nobody","host":"a.test","error_kind":[]})", invalid_line("r", "error_kind")},
  };
  // An unknown profile id answers locked, the same as a locked profile.
  for (const Row& r : rows) EXPECT_EQ(call(core_, r.method, r.params), r.line) << r.method << r.params;

  // Locking drops the exceptions with the session.
  ASSERT_NE(grant(R"(,"host":"kept.test")").find("\"result\""), std::string::npos);
  // A grant with only a host gets the default kind "unknown", so this check finds it.
  EXPECT_EQ(check(R"(,"host":"kept.test","error_kind":"unknown")"), kActive);
  // The lock reply is not compared; the next check shows its effect.
  call(core_, "profile.lock", "{" + pid_ + "}");
  EXPECT_EQ(check(R"(,"host":"kept.test","error_kind":"unknown")"), locked_line("r"));
  // A grant refused on its own terms still waits for the lock check.
  EXPECT_EQ(grant(R"(,"host":"kept.test","hsts":true)"), locked_line("r"));
  // Unlocking with the same key opens a new session, and the exception granted before the lock
  // does not come back.
  ASSERT_EQ(call(core_, "profile.unlock", "{" + pid_ + R"(,"kek_b64":")" + kTestKey + "\"}"),
            R"({"id":"r","result":{"unlocked":true}})");
  EXPECT_EQ(check(R"(,"host":"kept.test","error_kind":"unknown")"), kInactive);
}

}  // namespace
}  // namespace tessary::protocol
