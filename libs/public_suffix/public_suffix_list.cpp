#include "public_suffix/public_suffix_list.h"

#include <sys/stat.h>

#include <string>

namespace tessary {
namespace {

struct ListSource {
  const psl_ctx_t* list = nullptr;
  const char* text_file = nullptr;  // nullptr: not read from a text file
};

// The text file of the system's list is the one libpsl's built-in copy was
// made from (same path, and the file's time is recorded with the copy); the
// distribution also ships a compiled form of the same file. When the text
// file is no older than the built-in copy it holds the newest rules the
// system has, and reading it ourselves gives the table and libpsl the same
// rules. An older file (or none) leaves the choice to libpsl.
ListSource choose_source() {
  const char* path = psl_builtin_filename();
  struct stat info {};
  if (path != nullptr && *path != '\0' && ::stat(path, &info) == 0 &&
      info.st_mtime >= psl_builtin_file_time()) {
    if (const psl_ctx_t* loaded = psl_load_file(path)) return {loaded, path};
  }
  const psl_ctx_t* latest = psl_latest(nullptr);
  return {latest != nullptr ? latest : psl_builtin(), nullptr};
}

const ListSource& source() {
  static const ListSource chosen = choose_source();
  return chosen;
}

}  // namespace

const psl_ctx_t* public_suffix_list() { return source().list; }

const char* public_suffix_list_file() { return source().text_file; }

std::size_t library_public_suffix_start(std::string_view name) {
  const psl_ctx_t* list = public_suffix_list();
  // Tails that start after the last NUL hold none.
  const std::size_t last_nul = name.rfind('\0');
  const std::string terminated(name);  // libpsl reads a name up to its NUL
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = terminated.find('.', start);
    if (dot == std::string::npos) return start;
    // libpsl compares labels byte for byte, applies wildcard and exception
    // rules, and takes a single unknown label for a suffix; no rule holds
    // an empty first label or a NUL.
    const bool holds_nul = last_nul != std::string_view::npos && last_nul >= start;
    if (dot != start && !holds_nul && list != nullptr &&
        psl_is_public_suffix2(list, terminated.c_str() + start, PSL_TYPE_ANY) != 0)
      return start;
    start = dot + 1;
  }
}

}  // namespace tessary
