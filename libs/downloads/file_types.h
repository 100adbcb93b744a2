// What the download check knows about file types: one row per extension
// with the group it belongs to (the types that run code or change the
// system, everyday documents and media, uncommon archives), its readable
// name, the MIME types it is served as, and for a dangerous type what
// happens when it is opened. Extensions are compared byte for byte, already
// lowered.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "downloads/download_types.h"

namespace tessary::downloads {

enum class TypeGroup : std::uint8_t {
  // Dangerous types: they run code, install software, mount images, carry
  // macros or change the system when opened. All but the first name the
  // narrower reason the check adds.
  Dangerous,
  Script,
  Installer,
  DiskImage,
  MacroDocument,
  // Everyday documents, media and common archives: a dangerous extension
  // behind one of these is a disguise.
  DocumentOrMedia,
  // Archives and encodings rarely seen outside of hiding something.
  UncommonArchive,
  // Known only for the MIME types it is served as.
  Served,
};

struct FileType {
  std::string_view extension;     // lower-case ASCII, unique in the table
  TypeGroup group;
  std::string_view display_name;  // "Windows program", ...; empty for none of its own
  std::string_view mime_types;    // what it is served as, separated by single spaces
  std::string_view risk;          // dangerous types: what runs or changes when it is opened
};

// Every type the check knows, sorted by extension.
std::span<const FileType> file_types();

// The row of `extension`, or nullptr for an extension the check does not
// know.
const FileType* find_file_type(std::string_view extension);

bool is_dangerous_group(TypeGroup group);

bool is_dangerous_extension(std::string_view extension);
// script_file, installer_package, disk_image or macro_document for a
// dangerous extension of that kind; nullopt for the others.
std::optional<DownloadReason> dangerous_extension_category(std::string_view extension);
bool is_document_or_media_extension(std::string_view extension);
bool is_uncommon_archive_extension(std::string_view extension);

// True when `mime` (lowered, without parameters) is a MIME type the check
// knows the extensions of.
bool is_known_mime_type(std::string_view mime);
// True when `extension` is one of the extensions of the known MIME type
// `mime`.
bool mime_type_has_extension(std::string_view mime, std::string_view extension);

// An extension with a row in the table.
bool is_known_extension(std::string_view extension);

// "Windows program", "PDF document", ...; nullopt for an extension without a
// name of its own.
std::optional<std::string_view> extension_display_name(std::string_view extension);

}  // namespace tessary::downloads
