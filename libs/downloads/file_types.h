// What the download check knows about file types: the extensions that run
// code or change the system, the everyday document and media types, uncommon
// archives, the MIME types and their extensions, and a readable name for
// each type. Extensions are compared byte for byte, already lowered.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "downloads/download_types.h"

namespace tessary::downloads {

// Extensions that run code, install software, mount images or carry macros.
extern const std::array<std::string_view, 67> kDangerousExtensions;
// Everyday documents, media and common archives: a dangerous extension
// behind one of these is a disguise.
extern const std::array<std::string_view, 51> kDocumentAndMediaExtensions;
// Archives and encodings rarely seen outside of hiding something.
extern const std::array<std::string_view, 8> kUncommonArchiveExtensions;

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

// An extension of any list above or of any known MIME type.
bool is_known_extension(std::string_view extension);

// "Windows program", "PDF document", ...; nullopt for an extension without a
// name of its own.
std::optional<std::string_view> extension_display_name(std::string_view extension);

}  // namespace tessary::downloads
