/*
 * Holds one table of file extensions and answers look-ups against it. Each row gives an extension,
 * its group, a display name, the MIME types it may be served as (space-separated, possibly none)
 * and a note on what opening it does. During compilation the rows are copied and sorted by
 * extension into kSortedTypes. A static_assert then checks that every extension is non-empty,
 * ASCII, lowered and unique. Every listed MIME type is also paired with its row's extension in
 * kMimeTable, sorted by MIME type and then extension. The public functions binary-search one of
 * these two arrays, so nothing is built at run time and no call has to come first.
 */
#include "downloads/file_types.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "common/ascii.h"

namespace tessary::downloads {
namespace {

using enum TypeGroup;

// What programs, libraries, scripts and packages are served as, for the
// rows that share them: a declared type from these sets never counts as a
// mismatch for the extensions that list it.
constexpr std::string_view kProgramMime =
    "application/x-msdownload application/x-msdos-program "
    "application/vnd.microsoft.portable-executable application/x-dosexec";
// The program set without application/x-msdos-program. It is shared by the xll, dll, ocx and wll
// rows, whose notes describe libraries that another program loads.
constexpr std::string_view kLibraryMime =
    "application/x-msdownload application/vnd.microsoft.portable-executable "
    "application/x-dosexec";
// Shared by the shell script rows and by the macOS "command" and "tool" rows.
constexpr std::string_view kShellMime = "application/x-sh text/x-shellscript";
// For py and pyw only; the compiled pyc and pyo rows list application/x-python-code alone.
constexpr std::string_view kPythonMime = "application/x-python-code text/x-python";
// Packages that are ZIP files are often served as one.
constexpr std::string_view kZipMime = "application/zip";

// Saved addresses that are opened with whatever handles them: a file://
// address starts a program, a server address mounts a share.
constexpr std::string_view kOpensAddressRisk =
    "opens the address it holds, a program or a remote share among them";

// Saved queries that Excel runs when the file is opened.
constexpr std::string_view kOfficeQueryRisk =
    "Excel connects to the data source it names, a remote one too, runs the query it holds and "
    "takes in what comes back";

// Shortcuts to a module, form, macro, query, report, table, view or page
// of an Access database.
constexpr std::string_view kAccessShortcutRisk =
    "opens the database it names, a remote one too, and runs the object it points to";

// One row per extension; adding a type is adding its row. The rows are
// grouped by kind here and sorted by extension below.
constexpr FileType kTypes[] = {
    // Windows programs and what Windows runs like one.
    {"exe", Dangerous, "Windows program", kProgramMime, "a program: runs when opened"},
    {"com", Dangerous, "Windows program",
     "application/x-msdownload application/x-msdos-program application/x-dosexec",
     "a DOS-era program: runs when opened"},
    {"scr", Dangerous, "Windows screensaver program", "",
     "a screensaver: a program that runs when opened"},
    {"pif", Dangerous, "Program information file", "", "Windows runs the program it holds"},
    {"cpl", Dangerous, "Windows Control Panel item", "",
     "a library that Windows loads and runs when opened"},
    {"xll", Dangerous, "Excel add-in", kLibraryMime, "a DLL that Excel loads and runs"},
    // A program loads the libraries it needs from its own folder first, so a
    // library downloaded beside an installer runs as part of it.
    {"dll", Dangerous, "Windows program library", kLibraryMime,
     "a library that a program started from the same folder loads and runs"},
    {"ocx", Dangerous, "ActiveX control", kLibraryMime,
     "a library that a program beside it, or any host once it is registered, loads and runs"},
    {"wll", Dangerous, "Word add-in", kLibraryMime, "a DLL that Word loads and runs"},
    {"msc", Dangerous, "Microsoft Management Console file", "",
     "runs the snap-ins and scripts it holds"},
    {"chm", Dangerous, "Compiled HTML Help file", "",
     "compiled help, whose pages run the scripts and controls they hold"},
    {"diagcab", Dangerous, "Windows troubleshooting pack", "",
     "a troubleshooting pack: its scripts run once it is opened"},
    {"gadget", Installer, "Windows gadget", "", "installs a desktop gadget: scripts and controls"},
    {"its", Dangerous, "Internet document set", "",
     "help pages that the help viewer opens, running the scripts and controls they hold"},
    {"wsb", Dangerous, "Windows Sandbox configuration", "",
     "starts a sandbox with the host folders it maps and runs its logon command"},
    // Windows installers, app packages and ClickOnce.
    {"msi", Installer, "Windows installer", "application/x-msdownload application/x-msi",
     "installs the software it carries"},
    {"msp", Installer, "Windows installer patch", "", "a patch that the installer applies"},
    {"msix", Installer, "Windows installer", kZipMime, "an app package: installs when opened"},
    {"appx", Installer, "Windows installer", kZipMime, "an app package: installs when opened"},
    {"appxbundle", Installer, "Windows installer", kZipMime, "an app bundle: installs when opened"},
    {"msixbundle", Installer, "Windows installer", kZipMime, "an app bundle: installs when opened"},
    {"appinstaller", Installer, "Windows App Installer file", "",
     "makes App Installer fetch and install the package it names"},
    {"application", Installer, "ClickOnce deployment manifest", "",
     "installs and starts the application it describes"},
    {"appref-ms", Installer, "ClickOnce application reference", "",
     "installs and starts the application it names"},
    {"xbap", Installer, "XAML browser application", "",
     "a ClickOnce program that is fetched and runs when opened"},
    {"vsto", Installer, "Office add-in deployment manifest", "",
     "installs the add-in it describes, which then runs inside Office"},
    {"msu", Installer, "Windows update package", "", "installs the update it carries"},
    {"mst", Installer, "Windows installer transform", "",
     "changes what a Windows installer installs and runs"},
    {"ppkg", Installer, "Windows provisioning package", "",
     "applies the settings, apps and scripts it carries to Windows"},
    {"printerexport", Installer, "Printer migration file", "",
     "installs the printers and drivers it carries"},
    {"vsix", Installer, "Visual Studio extension", kZipMime,
     "installs the extension it carries into Visual Studio"},
    {"oxt", Installer, "OpenOffice extension", kZipMime,
     "installs the extension it carries into the office suite"},
    // Windows scripts.
    {"bat", Script, "Windows batch script", "application/x-msdownload application/x-msdos-program",
     "commands that the command prompt runs"},
    {"cmd", Script, "Windows batch script", "", "commands that the command prompt runs"},
    {"ps1", Script, "PowerShell script", "", "a script that PowerShell runs"},
    {"psm1", Script, "PowerShell script", "", "a PowerShell module: its code runs when imported"},
    {"vbs", Script, "VBScript", "", "a script that the script host runs"},
    {"vbe", Script, "VBScript", "", "an encoded script that the script host runs"},
    {"js", Script, "JavaScript file", "", "a script that the Windows script host runs"},
    {"jse", Script, "JavaScript file", "", "an encoded script that the script host runs"},
    {"wsf", Script, "Windows Script Host file", "", "a script file that the script host runs"},
    {"wsh", Script, "Windows Script Host file", "", "settings that run the script they name"},
    {"sct", Script, "Windows Script Component", "", "a scriptlet that the script host runs"},
    {"wsc", Script, "Windows Script Component", "", "a script component that the script host runs"},
    {"hta", Script, "HTML application", "", "a web page run as a program, with a program's rights"},
    {"ws", Script, "Windows Script Host file", "", "a script file that the script host runs"},
    {"psd1", Script, "PowerShell module manifest", "",
     "importing it runs the scripts and loads the libraries it names"},
    {"ps1xml", Script, "PowerShell type or format file", "",
     "the script blocks it holds run in every session that loads it"},
    {"psc1", Script, "PowerShell console file", "",
     "starts PowerShell with the snap-ins it names loaded"},
    {"ahk", Script, "AutoHotkey script", "", "a script that AutoHotkey runs"},
    {"au3", Script, "AutoIt script", "", "a script that AutoIt runs"},
    {"a3x", Script, "AutoIt script", "", "a compiled script that AutoIt runs"},
    // Windows shortcuts and what changes the system.
    {"lnk", Dangerous, "Windows shortcut", "", "runs the command it holds"},
    {"url", Dangerous, "Internet shortcut", "", kOpensAddressRisk},
    {"settingcontent-ms", Dangerous, "Windows settings shortcut", "",
     "a settings shortcut whose target can be any command"},
    {"scf", Dangerous, "Windows shell command file", "",
     "Explorer runs its command and fetches its icon, from a remote share too"},
    {"reg", Dangerous, "Windows Registry script", "", "writes its entries into the registry"},
    {"inf", Dangerous, "Windows setup information file", "",
     "installs the drivers and runs the commands it lists"},
    {"website", Dangerous, "Pinned site shortcut", "", kOpensAddressRisk},
    {"library-ms", Dangerous, "Windows library description", "",
     "shows the folders it names, remote shares among them, as a local library"},
    {"searchconnector-ms", Dangerous, "Windows search connector", "",
     "adds the location it names, a remote one too, to Explorer as if it were local"},
    {"search-ms", Dangerous, "Windows saved search", "",
     "shows files from the locations it names, remote shares among them, as if local"},
    {"rdp", Dangerous, "Remote Desktop connection", "",
     "connects to the server it names and hands it the drives, clipboard and devices it lists"},
    {"wcx", Dangerous, "RemoteApp workspace", "",
     "subscribes Windows to the remote programs it names"},
    {"theme", Dangerous, "Windows theme", "",
     "applied when opened: loads the visual style and files it names, from remote shares too"},
    {"themepack", Dangerous, "Windows theme", "",
     "applied when opened: loads the visual style and files it carries"},
    {"deskthemepack", Dangerous, "Windows theme", "",
     "applied when opened: loads the visual style and files it carries"},
    {"prf", Dangerous, "Outlook profile file", "", "rewrites Outlook's mail accounts when opened"},
    // Certificates: opening one offers to trust it, and a trusted root can
    // read every encrypted connection.
    {"cer", Dangerous, "Security certificate", "", "offers to install itself as trusted"},
    {"crt", Dangerous, "Security certificate", "", "offers to install itself as trusted"},
    {"der", Dangerous, "Security certificate", "", "offers to install itself as trusted"},
    {"p7b", Dangerous, "Security certificate", "", "offers to install the certificates it holds"},
    {"p7c", Dangerous, "Security certificate", "", "offers to install the certificates it holds"},
    {"spc", Dangerous, "Security certificate", "", "offers to install the certificates it holds"},
    {"pfx", Dangerous, "Certificate with private key", "",
     "starts the import wizard, which installs the certificates it holds"},
    {"p12", Dangerous, "Certificate with private key", "",
     "starts the import wizard, which installs the certificates it holds"},
    // Disk images.
    {"iso", DiskImage, "Disk image", "", "a disk image that is mounted when opened"},
    {"img", DiskImage, "Disk image", "", "a disk image that is mounted when opened"},
    {"vhd", DiskImage, "Virtual hard disk", "", "a virtual disk that Windows mounts when opened"},
    {"vhdx", DiskImage, "Virtual hard disk", "", "a virtual disk that Windows mounts when opened"},
    {"dmg", DiskImage, "macOS disk image", "application/x-apple-diskimage",
     "a disk image that macOS mounts when opened"},
    {"sparseimage", DiskImage, "macOS disk image", "",
     "a disk image that macOS mounts when opened"},
    {"sparsebundle", DiskImage, "macOS disk image", "",
     "a disk image that macOS mounts when opened"},
    // A CD or DVD master (elsewhere the extension also names drawings).
    {"cdr", DiskImage, "Disk image", "", "a disk image that macOS mounts when opened"},
    {"toast", DiskImage, "Disk image", "", "a disk image that macOS mounts when opened"},
    // A self-mounting image (elsewhere the extension also names subtitles).
    {"smi", DiskImage, "Self-mounting image", "", "a disk image that mounts itself when opened"},
    // macOS, Linux and Android programs and packages.
    {"app", Dangerous, "macOS application", "", "an application bundle"},
    {"pkg", Installer, "macOS installer package", "", "installs the software it carries"},
    {"mpkg", Installer, "macOS installer package", "", "installs the software it carries"},
    {"command", Script, "macOS shell command", kShellMime,
     "a shell script that Terminal runs when opened"},
    {"desktop", Dangerous, "Desktop entry", "", "a launcher: runs the command it holds"},
    {"appimage", Installer, "Linux AppImage", "", "a Linux program that runs when opened"},
    {"deb", Installer, "Debian package", "", "installs the software it carries"},
    {"rpm", Installer, "RPM package", "", "installs the software it carries"},
    {"apk", Installer, "Android package", "application/vnd.android.package-archive application/zip",
     "installs an Android app"},
    {"tool", Script, "macOS shell command", kShellMime,
     "a shell script that Terminal runs when opened"},
    {"snap", Installer, "Snap package", "", "installs the software it carries"},
    {"flatpak", Installer, "Flatpak bundle", "", "installs the software it carries"},
    {"flatpakref", Installer, "Flatpak reference", "",
     "fetches and installs the application it names"},
    // macOS: settings and saved locations that Finder opens, and what
    // installs itself into the system or an application when opened.
    {"terminal", Dangerous, "Terminal settings file", "",
     "opens a Terminal window that runs the commands it holds"},
    {"webloc", Dangerous, "macOS Internet location", "", kOpensAddressRisk},
    {"inetloc", Dangerous, "macOS Internet location", "", kOpensAddressRisk},
    {"ftploc", Dangerous, "macOS Internet location", "", kOpensAddressRisk},
    {"mailloc", Dangerous, "macOS Internet location", "", kOpensAddressRisk},
    {"newsloc", Dangerous, "macOS Internet location", "", kOpensAddressRisk},
    {"afploc", Dangerous, "macOS server location", "", kOpensAddressRisk},
    {"fileloc", Dangerous, "macOS file location", "", kOpensAddressRisk},
    {"prefpane", Installer, "macOS preference pane", "",
     "installs into System Settings, which loads and runs its code"},
    {"saver", Installer, "macOS screen saver", "",
     "installs a screen saver, whose code runs whenever it is shown"},
    {"workflow", Installer, "Automator workflow", "",
     "installs as a Quick Action, or opens in Automator ready to run, with the shell and "
     "script steps it holds"},
    {"action", Installer, "Automator action", "",
     "installs into Automator, which loads and runs its code"},
    {"shortcut", Installer, "Shortcuts file", "",
     "adds the shortcut it holds, whose actions can run scripts and shell commands"},
    {"mobileconfig", Installer, "Apple configuration profile", "application/x-apple-aspen-config",
     "installs the profile it holds: trusted root certificates, VPN and proxy settings, device "
     "management"},
    {"mobileprovision", Installer, "Apple provisioning profile", "",
     "installs a provisioning profile, which lets the apps it names run"},
    {"provisionprofile", Installer, "Apple provisioning profile", "",
     "installs a provisioning profile, which lets the apps it names run"},
    {"scpt", Script, "AppleScript", "", "opens in Script Editor, which runs it with one click"},
    {"scptd", Script, "AppleScript", "", "opens in Script Editor, which runs it with one click"},
    {"applescript", Script, "AppleScript", "",
     "opens in Script Editor, which runs it with one click"},
    // Linux: self-extracting installers, and what software centres and
    // one-click installers take in.
    {"run", Installer, "Self-extracting installer", "",
     "a self-extracting installer: a program that runs when opened"},
    {"flatpakrepo", Installer, "Flatpak repository", "",
     "adds the software source it names and trusts its signing key"},
    {"ymp", Installer, "openSUSE one-click install file", "text/x-suse-ymp",
     "adds the software sources and installs the packages it lists"},
    {"plasmoid", Installer, "KDE Plasma widget", "",
     "installs a desktop widget, whose code runs in the desktop shell"},
    {"vbox-extpack", Installer, "VirtualBox extension pack", "",
     "installs the code it carries into VirtualBox, which runs it with system rights"},
    // Phone and tablet apps: packages and the bundles of split packages that
    // installer apps take in.
    {"ipa", Installer, "iOS app package", kZipMime,
     "installs an iOS app, on a Mac with Apple silicon too"},
    {"xapk", Installer, "Android package bundle", kZipMime,
     "installs the Android app it carries"},
    {"apks", Installer, "Android package bundle", kZipMime,
     "installs the Android app it carries"},
    {"apkm", Installer, "Android package bundle", kZipMime,
     "installs the Android app it carries"},
    // Browser extensions.
    {"crx", Installer, "Browser extension", "application/x-chrome-extension",
     "installs a browser extension, whose code runs on the pages it may read"},
    {"xpi", Installer, "Browser extension", "application/x-xpinstall application/zip",
     "installs a browser extension, whose code runs on the pages it may read"},
    {"nex", Installer, "Browser extension", "",
     "installs a browser extension, whose code runs on the pages it may read"},
    // Java and script languages.
    {"jar", Dangerous, "Java archive", kZipMime, "a Java program: runs when opened"},
    {"jnlp", Installer, "Java Web Start file", "", "fetches and runs the Java program it names"},
    {"sh", Script, "Shell script", kShellMime, "a shell script"},
    {"bash", Script, "Shell script", kShellMime, "a shell script"},
    {"zsh", Script, "Shell script", kShellMime, "a shell script"},
    {"csh", Script, "Shell script", kShellMime, "a shell script"},
    {"tcsh", Script, "Shell script", kShellMime, "a shell script"},
    {"ksh", Script, "Shell script", kShellMime, "a shell script"},
    {"py", Script, "Python script", kPythonMime, "a script that the Python launcher runs"},
    {"pyw", Script, "Python script", kPythonMime,
     "a script that the Python launcher runs without a window"},
    {"pyc", Script, "Compiled Python file", "application/x-python-code",
     "compiled code that the Python launcher runs"},
    {"pyo", Script, "Compiled Python file", "application/x-python-code",
     "compiled code that the Python launcher runs"},
    {"pyz", Script, "Python zip application", kZipMime, "a program that the Python launcher runs"},
    {"pyzw", Script, "Python zip application", kZipMime,
     "a program that the Python launcher runs without a window"},
    {"rb", Script, "Ruby script", "", "a script that Ruby runs"},
    {"rbw", Script, "Ruby script", "", "a script that Ruby runs without a window"},
    {"pl", Script, "Perl script", "", "a script that Perl runs"},
    // Office documents whose macros run.
    {"docm", MacroDocument, "Macro-enabled Word document", "", "its macros run once enabled"},
    {"dotm", MacroDocument, "Macro-enabled Word document", "", "its macros run once enabled"},
    {"xlsm", MacroDocument, "Macro-enabled Excel workbook", "", "its macros run once enabled"},
    {"xltm", MacroDocument, "Macro-enabled Excel workbook", "", "its macros run once enabled"},
    {"pptm", MacroDocument, "Macro-enabled PowerPoint presentation", "",
     "its macros run once enabled"},
    {"potm", MacroDocument, "Macro-enabled PowerPoint presentation", "",
     "its macros run once enabled"},
    {"ppsm", MacroDocument, "Macro-enabled PowerPoint presentation", "",
     "its macros run once enabled"},
    {"sldm", MacroDocument, "Macro-enabled PowerPoint presentation", "",
     "its macros run once enabled"},
    {"vsdm", MacroDocument, "Macro-enabled Visio drawing", "", "its macros run once enabled"},
    {"vssm", MacroDocument, "Macro-enabled Visio drawing", "", "its macros run once enabled"},
    {"vstm", MacroDocument, "Macro-enabled Visio drawing", "", "its macros run once enabled"},
    // Office formats whose macros run after the same one click on the bar
    // that enables them, though their names do not say they hold any:
    // binary workbooks, legacy Visio drawings, stencils and templates (the
    // XML ones too), Publisher and Project files, PowerPoint's old template
    // and Word's and Excel's backup copies.
    {"xlsb", MacroDocument, "Excel binary workbook",
     "application/vnd.ms-excel.sheet.binary.macroenabled.12", "its macros run once enabled"},
    {"xlk", MacroDocument, "Excel workbook", "", "a backup copy whose macros run once enabled"},
    {"wbk", MacroDocument, "Word document", "", "a backup copy whose macros run once enabled"},
    {"pot", MacroDocument, "PowerPoint presentation", "application/vnd.ms-powerpoint",
     "its macros run once enabled"},
    {"vsd", MacroDocument, "Visio drawing", "application/vnd.visio", "its macros run once enabled"},
    {"vss", MacroDocument, "Visio drawing", "application/vnd.visio", "its macros run once enabled"},
    {"vst", MacroDocument, "Visio drawing", "application/vnd.visio", "its macros run once enabled"},
    {"vdx", MacroDocument, "Visio drawing", "", "its macros run once enabled"},
    {"vsx", MacroDocument, "Visio drawing", "", "its macros run once enabled"},
    {"vtx", MacroDocument, "Visio drawing", "", "its macros run once enabled"},
    {"pub", MacroDocument, "Publisher document", "application/vnd.ms-publisher",
     "its macros run once enabled"},
    {"mpp", MacroDocument, "Project plan", "application/vnd.ms-project",
     "its macros run once enabled"},
    {"mpt", MacroDocument, "Project plan", "application/vnd.ms-project",
     "its macros run once enabled"},
    // OneNote opens the files embedded in a page, programs and scripts
    // among them, with a click past one warning.
    {"one", Dangerous, "OneNote section", "application/onenote",
     "the files embedded in it run with a click past one warning"},
    {"onepkg", Dangerous, "OneNote package", "application/onenote",
     "unpacks into a notebook whose embedded files run with a click past one warning"},
    // Office add-ins, and sheets whose macros or formulas Excel runs.
    {"xlam", MacroDocument, "Excel add-in", "", "an add-in whose macros Excel loads and runs"},
    {"xla", MacroDocument, "Excel add-in", "", "an add-in whose macros Excel loads and runs"},
    {"ppam", MacroDocument, "PowerPoint add-in", "",
     "an add-in whose macros PowerPoint loads and runs"},
    {"ppa", MacroDocument, "PowerPoint add-in", "",
     "an add-in whose macros PowerPoint loads and runs"},
    {"xlm", MacroDocument, "Excel 4.0 macro sheet", "", "Excel runs its macros when it opens it"},
    {"slk", MacroDocument, "SYLK spreadsheet", "",
     "Excel runs the Excel 4.0 macros and DDE formulas it holds"},
    // Office query files, which Office blocks as one kind: opening one has
    // Excel connect where it says and take in what comes back.
    {"iqy", Dangerous, "Excel web query", "",
     "Excel fetches the address it holds and takes in formulas that can start programs"},
    {"dqy", Dangerous, "Excel database query", "", kOfficeQueryRisk},
    {"rqy", Dangerous, "Excel query", "", kOfficeQueryRisk},
    {"oqy", Dangerous, "Excel OLAP query", "", kOfficeQueryRisk},
    // Access applications, add-ins and shortcuts into a database.
    {"mde", MacroDocument, "Access application", "",
     "a compiled database whose code runs when it is opened"},
    {"accde", MacroDocument, "Access application", "",
     "a compiled database whose code runs when it is opened"},
    {"accdr", MacroDocument, "Access application", "",
     "Access runs it as an application: its start-up code runs when it is opened"},
    {"mda", MacroDocument, "Access add-in", "", "an add-in whose code Access loads and runs"},
    {"accda", MacroDocument, "Access add-in", "", "an add-in whose code Access loads and runs"},
    // Access databases, templates and projects: their macros and code run
    // after one click on the bar that enables them; a signed package runs
    // the database it carries as soon as its signer is trusted.
    {"mdb", MacroDocument, "Access database", "application/x-msaccess",
     "its macros and code run once enabled"},
    {"accdb", MacroDocument, "Access database", "", "its macros and code run once enabled"},
    {"accdt", MacroDocument, "Access database template", "",
     "the database made from it runs its macros and code once enabled"},
    {"accdc", MacroDocument, "Access signed package", "",
     "unpacks the database it carries, whose code runs once its signer is trusted"},
    {"adp", MacroDocument, "Access project", "", "its macros and code run once enabled"},
    {"ade", MacroDocument, "Access project", "",
     "a compiled project whose code runs once enabled"},
    {"mad", Dangerous, "Access shortcut", "", kAccessShortcutRisk},
    {"maf", Dangerous, "Access shortcut", "", kAccessShortcutRisk},
    {"mag", Dangerous, "Access shortcut", "", kAccessShortcutRisk},
    {"mam", Dangerous, "Access shortcut", "", kAccessShortcutRisk},
    {"maq", Dangerous, "Access shortcut", "", kAccessShortcutRisk},
    {"mar", Dangerous, "Access shortcut", "", kAccessShortcutRisk},
    {"mas", Dangerous, "Access shortcut", "", kAccessShortcutRisk},
    {"mat", Dangerous, "Access shortcut", "", kAccessShortcutRisk},
    {"mau", Dangerous, "Access shortcut", "", kAccessShortcutRisk},
    {"mav", Dangerous, "Access shortcut", "", kAccessShortcutRisk},
    {"maw", Dangerous, "Access shortcut", "", kAccessShortcutRisk},

    // Documents. doc, dot, xls, xlt, ppt, pps and rtf can carry macros or
    // embedded objects too, yet they stay documents: they are the everyday
    // files that a dangerous extension hides behind, so flagging them would
    // flag most office files and "invoice.doc.exe" would no longer read as
    // a disguise. The Office formats that are not everyday documents and
    // run code after one click are dangerous above.
    {"pdf", DocumentOrMedia, "PDF document", "application/pdf application/x-pdf", ""},
    {"doc", DocumentOrMedia, "Word document", "application/msword", ""},
    {"dot", DocumentOrMedia, "Word document", "application/msword", ""},
    {"docx", DocumentOrMedia, "Word document",
     "application/zip application/vnd.openxmlformats-officedocument.wordprocessingml.document", ""},
    {"xls", DocumentOrMedia, "Excel workbook", "application/vnd.ms-excel", ""},
    {"xlt", DocumentOrMedia, "Excel workbook", "application/vnd.ms-excel", ""},
    {"xlsx", DocumentOrMedia, "Excel workbook",
     "application/zip application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", ""},
    {"ppt", DocumentOrMedia, "PowerPoint presentation", "application/vnd.ms-powerpoint", ""},
    {"pps", DocumentOrMedia, "PowerPoint presentation", "application/vnd.ms-powerpoint", ""},
    {"pptx", DocumentOrMedia, "PowerPoint presentation",
     "application/zip "
     "application/vnd.openxmlformats-officedocument.presentationml.presentation",
     ""},
    {"odt", DocumentOrMedia, "OpenDocument text", kZipMime, ""},
    {"ods", DocumentOrMedia, "OpenDocument spreadsheet", kZipMime, ""},
    {"odp", DocumentOrMedia, "OpenDocument presentation", kZipMime, ""},
    {"rtf", DocumentOrMedia, "Rich text document", "", ""},
    {"txt", DocumentOrMedia, "Text document", "", ""},
    {"md", DocumentOrMedia, "Text document", "", ""},
    {"log", DocumentOrMedia, "Text document", "", ""},
    {"csv", DocumentOrMedia, "CSV spreadsheet", "text/csv", ""},
    {"eml", DocumentOrMedia, "", "", ""},
    {"ics", DocumentOrMedia, "", "", ""},
    {"json", DocumentOrMedia, "JSON data", "application/json", ""},
    {"xml", DocumentOrMedia, "XML document", "application/xml text/xml", ""},
    {"html", DocumentOrMedia, "Web page", "text/html", ""},
    {"htm", DocumentOrMedia, "Web page", "text/html", ""},
    {"epub", Served, "EPUB book", kZipMime, ""},
    // Images, audio and video.
    {"jpg", DocumentOrMedia, "Image", "image/jpeg", ""},
    {"jpeg", DocumentOrMedia, "Image", "image/jpeg", ""},
    {"jpe", DocumentOrMedia, "Image", "image/jpeg", ""},
    {"png", DocumentOrMedia, "Image", "image/png", ""},
    {"gif", DocumentOrMedia, "Image", "image/gif", ""},
    {"bmp", DocumentOrMedia, "Image", "image/bmp", ""},
    {"tif", DocumentOrMedia, "Image", "image/tiff", ""},
    {"tiff", DocumentOrMedia, "Image", "image/tiff", ""},
    {"webp", DocumentOrMedia, "Image", "image/webp", ""},
    {"heic", DocumentOrMedia, "Image", "", ""},
    {"svg", DocumentOrMedia, "SVG image", "image/svg+xml", ""},
    {"mp3", DocumentOrMedia, "Audio", "audio/mpeg", ""},
    {"wav", DocumentOrMedia, "Audio", "audio/wav", ""},
    {"flac", DocumentOrMedia, "Audio", "", ""},
    {"m4a", DocumentOrMedia, "Audio", "", ""},
    {"mp4", DocumentOrMedia, "Video", "video/mp4", ""},
    {"m4v", DocumentOrMedia, "Video", "video/mp4", ""},
    {"mov", DocumentOrMedia, "Video", "video/quicktime", ""},
    {"avi", DocumentOrMedia, "Video", "", ""},
    {"mkv", DocumentOrMedia, "Video", "", ""},
    {"webm", DocumentOrMedia, "Video", "", ""},
    // Common archives.
    {"zip", DocumentOrMedia, "ZIP archive", kZipMime, ""},
    {"tar", DocumentOrMedia, "TAR archive", "application/x-tar", ""},
    {"gz", DocumentOrMedia, "Gzip archive", "application/gzip application/x-gzip", ""},
    {"tgz", DocumentOrMedia, "Gzip archive", "application/gzip application/x-gzip", ""},
    {"7z", DocumentOrMedia, "7-Zip archive", "application/x-7z-compressed", ""},
    {"rar", DocumentOrMedia, "RAR archive", "application/vnd.rar", ""},
    // Uncommon archives and encodings.
    {"ace", UncommonArchive, "Uncommon archive", "", ""},
    {"arj", UncommonArchive, "Uncommon archive", "", ""},
    {"lzh", UncommonArchive, "Uncommon archive", "", ""},
    {"sit", UncommonArchive, "Uncommon archive", "", ""},
    {"sea", UncommonArchive, "Uncommon archive", "", ""},
    {"b64", UncommonArchive, "Encoded container", "", ""},
    {"uue", UncommonArchive, "Encoded container", "", ""},
    {"xxe", UncommonArchive, "Encoded container", "", ""},
};

// The words of a list separated by single spaces, one at a time.
class Words {
 public:
  // Only the view is kept, so the listed text must outlive the Words; every list here is a string
  // literal. An empty list yields no word at all, which is how rows with "" add nothing to the
  // MIME table.
  constexpr explicit Words(std::string_view text) : rest_(text) {}
  // Hands out the text up to the next space, then moves past that space. For "a b" the calls give
  // "a", then "b", then false. A trailing space ends the list without an extra word ("a " gives
  // only "a"). Two spaces in a row give an empty word, so the lists must keep to single spaces.
  constexpr bool next(std::string_view& word) {
    if (rest_.empty()) return false;
    const std::size_t space = rest_.find(' ');
    word = rest_.substr(0, space);
    // With no space left, the word is the whole remainder and rest_ becomes empty, so the
    // following call returns false.
    rest_ = space == std::string_view::npos ? std::string_view() : rest_.substr(space + 1);
    return true;
  }

 private:
  // The part of the list not yet handed out; it shrinks from the front with each call to next.
  std::string_view rest_;
};

// The one order for rows, by extension bytes. sorted_types sorts with it, and find_file_type's
// lower_bound comparator must agree with it, or the search would miss rows.
constexpr bool by_extension(const FileType& a, const FileType& b) {
  // std::string_view compares byte by byte, so "doc" sorts before "docm", which sorts before
  // "docx".
  return a.extension < b.extension;
}

// Builds a sorted copy of kTypes during compilation, using the constexpr std::copy and std::sort.
// kTypes keeps its grouped order for reading, and count_mime_extensions and mime_table still walk
// it in that order.
constexpr auto sorted_types() {
  // Value-initialised because storage in a constant expression must be initialised before it is
  // assigned.
  std::array<FileType, std::size(kTypes)> sorted{};
  std::copy(std::begin(kTypes), std::end(kTypes), sorted.begin());
  std::sort(sorted.begin(), sorted.end(), by_extension);
  return sorted;
}

// Evaluated once by the compiler. file_types and every extension look-up read this array.
constexpr auto kSortedTypes = sorted_types();

// The look-up below finds one row per extension, compared byte for byte
// with an extension whose ASCII letters are already lowered.
constexpr bool extensions_are_unique_and_lowered() {
  // Checks each row in turn; any failure makes the static_assert below stop the build.
  for (std::size_t i = 0; i < kSortedTypes.size(); ++i) {
    const std::string_view extension = kSortedTypes[i].extension;
    // A byte is unchanged by ascii_lower unless it is an ASCII capital, so "exe" passes and "Exe"
    // fails.
    const bool lowered = std::all_of(extension.begin(), extension.end(),
                                     [](char c) { return ascii_lower(c) == c; });
    // Extensions are compared byte for byte with already-lowered input. An empty extension, a
    // non-ASCII byte or a capital letter would give a row that file_extension's output could never
    // match.
    if (extension.empty() || !is_ascii(extension) || !lowered) return false;
    // Sorting puts equal extensions side by side, so comparing each row with the one before it
    // finds every duplicate. With two "pdf" rows, lower_bound would only ever return the first.
    if (i > 0 && kSortedTypes[i - 1].extension == extension) return false;
  }
  return true;
}
// Adding a row such as {"EXE", ...}, or a second "exe", fails compilation here instead of giving a
// row that is never found.
static_assert(extensions_are_unique_and_lowered());

// Each MIME type a row lists, with the row's extension, sorted by MIME type
// and then extension: the MIME table the check reads.
struct MimeExtension {
  // A word taken from a row's MIME list. It views a string literal, so it stays valid for the
  // program's whole run.
  std::string_view mime;
  // The row's extension, also viewing a literal.
  std::string_view extension;
  // The defaulted comparison orders by mime first, then extension. This gives mime_table its sort
  // order and supplies the operator< that mime_type_has_extension's binary_search uses.
  constexpr auto operator<=>(const MimeExtension&) const = default;
};

// The first of two passes over the same rows. It counts the listed MIME words so that mime_table
// can size its std::array with a constant. For example, the exe row adds 4 and the scr row adds 0.
constexpr std::size_t count_mime_extensions() {
  std::size_t count = 0;
  for (const FileType& type : kTypes) {
    Words words(type.mime_types);
    // The loop body only counts; word itself is not used.
    for (std::string_view word; words.next(word);) ++count;
  }
  return count;
}

// The second pass: it fills one entry per MIME word with the row's extension, reading the rows and
// words exactly as count_mime_extensions did, so i ends equal to the array's size. A MIME type
// listed by several rows gets one entry per row. application/zip, for example, appears once each
// for msix, appx, docx, jar, zip and the other rows that list it.
constexpr auto mime_table() {
  // Value-initialised for the same constexpr reason as sorted_types.
  std::array<MimeExtension, count_mime_extensions()> table{};
  std::size_t i = 0;
  for (const FileType& type : kTypes) {
    Words words(type.mime_types);
    // The extension's view is copied from the row, so the table entry does not depend on the loop
    // variable.
    for (std::string_view word; words.next(word);) table[i++] = {word, type.extension};
  }
  // Sorting by (mime, extension) puts all entries for one MIME type next to each other, with their
  // extensions in byte order. The searches below rely on this.
  std::sort(table.begin(), table.end());
  return table;
}

// Built and sorted during compilation like kSortedTypes.
constexpr auto kMimeTable = mime_table();

// Compares a table entry with a bare MIME string for lower_bound. Ordering by mime alone agrees
// with the table's sort because mime is its first key.
bool mime_before(const MimeExtension& row, std::string_view mime) { return row.mime < mime; }

}  // namespace

// All rows in extension order. The span views static storage, so it never dangles.
// document_or_media_skeletons in file_name.cpp walks it once to build its skeleton list.
std::span<const FileType> file_types() { return kSortedTypes; }

// Binary search over kSortedTypes, comparing bytes exactly. The caller must pass the extension
// lowered and without its dot, so "PDF" and ".pdf" find nothing, while "pdf" finds its row.
const FileType* find_file_type(std::string_view extension) {
  // lower_bound returns the first row not less than the wanted extension. That may be a different
  // extension: for "pd" it lands on "pdf", because a prefix sorts first.
  const auto found = std::lower_bound(
      kSortedTypes.begin(), kSortedTypes.end(), extension,
      [](const FileType& row, std::string_view wanted) { return row.extension < wanted; });
  // The equality check turns such near hits, and the end position, into nullptr. An empty
  // extension lands on the first row, which the static_assert keeps non-empty, so it also gives
  // nullptr.
  if (found == kSortedTypes.end() || found->extension != extension) return nullptr;
  return &*found;
}

// Five groups count as dangerous. Any other group, DocumentOrMedia, Served and UncommonArchive
// among them, does not.
bool is_dangerous_group(TypeGroup group) {
  return group == Dangerous || group == Script || group == Installer || group == DiskImage ||
         group == MacroDocument;
}

// An unknown extension is not dangerous here; only a row in one of the five groups makes it so.
// For example, "ps1" is true, while "epub" (Served) and "foo" are false.
bool is_dangerous_extension(std::string_view extension) {
  const FileType* type = find_file_type(extension);
  return type != nullptr && is_dangerous_group(type->group);
}

// Gives the download reason for four of the dangerous groups. A Dangerous row such as "exe" gives
// nullopt, just as an unknown or document extension does, so this cannot by itself tell "exe" from
// "pdf". is_dangerous_extension draws that line.
std::optional<DownloadReason> dangerous_extension_category(std::string_view extension) {
  const FileType* type = find_file_type(extension);
  if (type == nullptr) return std::nullopt;
  // For example, "ps1" gives ScriptFile, "msi" gives InstallerPackage, "iso" gives DiskImage and
  // "docm" gives MacroDocument.
  switch (type->group) {
    case Script: return DownloadReason::ScriptFile;
    case Installer: return DownloadReason::InstallerPackage;
    case DiskImage: return DownloadReason::DiskImage;
    case MacroDocument: return DownloadReason::MacroDocument;
    // Covers the Dangerous group and every group that is not dangerous.
    default: return std::nullopt;
  }
}

// True only for DocumentOrMedia rows: "pdf", "jpg" and "zip" are true, while "epub" (Served) and
// "ace" (UncommonArchive) are false. reads_as_document_or_media calls it with the folded inner
// extension.
bool is_document_or_media_extension(std::string_view extension) {
  const FileType* type = find_file_type(extension);
  return type != nullptr && type->group == DocumentOrMedia;
}

// True only for UncommonArchive rows such as "ace" or "b64". The common archives (zip, tar, gz,
// 7z, rar) are DocumentOrMedia and give false.
bool is_uncommon_archive_extension(std::string_view extension) {
  const FileType* type = find_file_type(extension);
  return type != nullptr && type->group == UncommonArchive;
}

// Asks whether any row lists the MIME type. The comparison is exact and case-sensitive, so
// "Application/PDF" or "text/html; charset=utf-8" is not found, and the caller must lower the type
// and strip parameters first.
bool is_known_mime_type(std::string_view mime) {
  // The first entry not before the type is the first entry for that type if one exists, because
  // entries sharing a type are sorted next to each other.
  const auto found = std::lower_bound(kMimeTable.begin(), kMimeTable.end(), mime, mime_before);
  // A hit on a different type, or the end position, means no row lists it.
  return found != kMimeTable.end() && found->mime == mime;
}

// True when the exact (MIME type, extension) pair is in the table. ("application/zip", "docx") is
// true, ("application/zip", "pdf") is false, and an extension with capitals never matches.
bool mime_type_has_extension(std::string_view mime, std::string_view extension) {
  return std::binary_search(kMimeTable.begin(), kMimeTable.end(), MimeExtension{mime, extension});
}

// True for a row in any group, including rows with an empty display name.
bool is_known_extension(std::string_view extension) { return find_file_type(extension) != nullptr; }

// The row's display name, or nullopt when the extension is unknown or its name is empty. "eml" and
// "ics" are known rows with empty names, so they give nullopt too.
std::optional<std::string_view> extension_display_name(std::string_view extension) {
  const FileType* type = find_file_type(extension);
  // Checking for nullptr before reading display_name keeps an unknown extension from being
  // dereferenced.
  if (type == nullptr || type->display_name.empty()) return std::nullopt;
  return type->display_name;
}

}  // namespace tessary::downloads
