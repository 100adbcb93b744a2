// The stored keyring's JSON text: {"envelope":{...}} written compact in
// declared field order, read from objects or arrays at every level.
#include "vault/keyring.h"
#include "vault/record_fields.h"

namespace tessary::vault {

namespace records {

ReadResult<void> read_kdf_params(Parser& p, KdfParams& out) {
  auto u32 = [](std::uint32_t& field) {
    return [&field](Parser& q) -> ReadResult<void> {
      TRY_ASSIGN(std::uint64_t v, read_unsigned(q, 0xFFFFFFFFu, "u32"));
      field = static_cast<std::uint32_t>(v);
      return {};
    };
  };
  std::vector<Field> fields = {
      {"algorithm",
       [&](Parser& q) -> ReadResult<void> {
         TRY_ASSIGN(out.algorithm, read_string(q));
         return {};
       }},
      {"version", u32(out.version)},
      {"m_cost_kib", u32(out.m_cost_kib)},
      {"t_cost", u32(out.t_cost)},
      {"parallelism", u32(out.parallelism)},
  };
  return read_record(p, "struct KdfParams", fields);
}

ReadResult<void> read_key_envelope(Parser& p, KeyEnvelope& out) {
  static const std::vector<std::string_view> kTypeNames = {"passphrase", "os_credential",
                                                           "recovery", "device", "emergency"};
  std::vector<Field> fields = {
      {"id",
       [&](Parser& q) -> ReadResult<void> {
         TRY_ASSIGN(out.id, read_uuid(q));
         return {};
       }},
      {"envelope_type",
       [&](Parser& q) -> ReadResult<void> {
         TRY_ASSIGN(std::size_t index, read_unit_enum(q, kTypeNames));
         out.envelope_type = static_cast<EnvelopeType>(index);
         return {};
       }},
      {"version",
       [&](Parser& q) -> ReadResult<void> {
         TRY_ASSIGN(std::uint64_t v, read_unsigned(q, 0xFFFFFFFFu, "u32"));
         out.version = static_cast<std::uint32_t>(v);
         return {};
       }},
      {"kdf",
       [&](Parser& q) -> ReadResult<void> {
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
      {"created_at",
       [&](Parser& q) -> ReadResult<void> {
         TRY_ASSIGN(out.created_at, read_string(q));
         return {};
       }},
  };
  return read_record(p, "struct KeyEnvelope", fields);
}

ReadResult<void> read_sealed_keyring(std::string_view text, SealedKeyring& out) {
  return read_document(text, [&](Parser& p) {
    std::vector<Field> fields = {
        {"envelope", [&](Parser& q) { return read_key_envelope(q, out.envelope); }},
    };
    return read_record(p, "struct SealedKeyring", fields);
  });
}

}  // namespace records

Result<std::string> SealedKeyring::to_json() const {
  json::Object o;
  o.append("envelope", envelope.to_json_value());
  return json::to_string(json::Value(std::move(o)), json::KeyOrder::AsStored);
}

Result<SealedKeyring> SealedKeyring::from_json(std::string_view text) {
  SealedKeyring keyring;
  auto read = records::read_sealed_keyring(text, keyring);
  if (!read.ok()) {
    return with_cause(core_error_new(ErrorCode::CryptoFailure,
                                     "The stored profile keyring is malformed."),
                      read.error().to_string());
  }
  return keyring;
}

}  // namespace tessary::vault
