// Reading the vault's stored records: the generic typed record reader of
// libs/common plus the field kinds only the vault stores (Base64 bytes and
// UUID texts).
#pragma once

#include <string>

#include "common/json_record.h"
#include "vault/sealed_blob.h"

namespace tessary::vault::records {

using json::Field;
using json::ParseError;
using json::Parser;
using json::read_document;
using json::read_null;
using json::read_record;
using json::read_string;
using json::read_unit_variant;
using json::read_unsigned;
using json::ReadResult;
using json::unplaced;

// A string decoded with the strict Base64 rules ("invalid base64: ...").
ReadResult<Bytes> read_base64(Parser& p);
// A UUID in text form, returned lower-case and hyphenated.
ReadResult<std::string> read_uuid(Parser& p);

}  // namespace tessary::vault::records
