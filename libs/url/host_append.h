// Inside the parser library: the host parser writing straight into an
// address's serialization, so the common host costs no extra string.
#pragma once

#include <string>
#include <string_view>

#include "common/expected.h"
#include "url/host_parser.h"
#include "url/parse_error.h"

namespace tessary::url {

// Appends the serialized host to `out`; on failure `out` is left as it was.
// `readable` bytes from `input.data()` on may be read (at least the input's
// size): the parser passes the rest of the address, so that the host's
// scans need not copy its last bytes.
Expected<HostType, ParseError> append_host(std::string& out, std::string_view input, HostForm form,
                                           std::size_t readable = 0);

}  // namespace tessary::url
