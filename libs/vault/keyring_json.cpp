// The stored keyring's JSON text: {"envelope":{...}} written compact in
// declared field order, read from objects or arrays at every level.
#include "vault/keyring.h"
#include "vault/record_fields.h"

#include <array>

namespace tessary::vault {

namespace records {

// Each field writes straight into out as it is read. The "u32" label is handed to the reader with
// the numeric fields.
ReadResult<void> read_kdf_params(Parser& p, KdfParams& out) {
  std::vector<Field> fields = {
      {"algorithm", json::string_into(out.algorithm)},
      {"version", json::unsigned_into(out.version, "u32")},
      {"m_cost_kib", json::unsigned_into(out.m_cost_kib, "u32")},
      {"t_cost", json::unsigned_into(out.t_cost, "u32")},
      {"parallelism", json::unsigned_into(out.parallelism, "u32")},
  };
  return read_record(p, "struct KdfParams", fields);
}

ReadResult<void> read_key_envelope(Parser& p, KeyEnvelope& out) {
  // These are the only names accepted for envelope_type; any other text is a read error.
  static constexpr std::array<std::string_view, 5> kTypeNames = {
      "passphrase", "os_credential", "recovery", "device", "emergency"};
  std::vector<Field> fields = {
      {"id",
       [&](Parser& q) -> ReadResult<void> {
         TRY_ASSIGN(out.id, read_uuid(q));
         return {};
       }},
      {"envelope_type", json::unit_variant_into(out.envelope_type, kTypeNames)},
      {"version", json::unsigned_into(out.version, "u32")},
      {"kdf",
       [&](Parser& q) -> ReadResult<void> {
         // An explicit null resets kdf to empty. Any other value must be a full KdfParams object
         // or array.
         TRY_ASSIGN(bool is_null, read_null(q));
         if (is_null) {
           out.kdf.reset();
           return {};
         }
         KdfParams params;
         TRY(read_kdf_params(q, params));
         out.kdf = std::move(params);
         return {};
       },
       /*optional=*/true},
      {"salt",
       [&](Parser& q) -> ReadResult<void> {
         TRY_ASSIGN(out.salt, read_base64(q));
         return {};
       }},
      {"sealed", [&](Parser& q) { return read_sealed_blob(q, out.sealed); }},
      {"created_at", json::string_into(out.created_at)},
  };
  return read_record(p, "struct KeyEnvelope", fields);
}

ReadResult<void> read_sealed_keyring(std::string_view text, SealedKeyring& out) {
  // read_document runs the record reader over the whole text. The keyring's only field is
  // envelope.
  return read_document(text, [&](Parser& p) {
    std::vector<Field> fields = {
        {"envelope", [&](Parser& q) { return read_key_envelope(q, out.envelope); }},
    };
    return read_record(p, "struct SealedKeyring", fields);
  });
}

}  // namespace records

// AsStored keeps keys in append order, so the text comes out in declared field order rather than
// sorted.
Result<std::string> SealedKeyring::to_json() const {
  json::Object o;
  o.append("envelope", envelope.to_json_value());
  return json::to_string(json::Value(std::move(o)), json::KeyOrder::AsStored);
}

Result<SealedKeyring> SealedKeyring::from_json(std::string_view text) {
  SealedKeyring keyring;
  auto read = records::read_sealed_keyring(text, keyring);
  if (!read.ok()) {
    // The reader's message, with its position, goes only into the cause. The message itself is the
    // same for every fault.
    return with_cause(core_error_new(ErrorCode::CryptoFailure,
                                     "The stored profile keyring is malformed."),
                      read.error().to_string());
  }
  return keyring;
}

}  // namespace tessary::vault
