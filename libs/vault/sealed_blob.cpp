// The sealed blob's JSON text: written compact with the keys v, n, ct, read
// from an object or a three-element array.
#include "common/base64.h"
#include "vault/record_fields.h"
#include "vault/sealed_blob.h"

namespace tessary::vault {

std::string SealedBlob::to_json() const {
  std::string out = "{\"v\":";
  out += std::to_string(v);
  out += ",\"n\":\"";
  out += encode_base64(n);
  out += "\",\"ct\":\"";
  out += encode_base64(ct);
  out += "\"}";
  return out;
}

json::Value SealedBlob::to_json_value() const {
  json::Object o;
  o.append("v", json::Value(static_cast<std::uint64_t>(v)));
  o.append("n", json::Value(encode_base64(n)));
  o.append("ct", json::Value(encode_base64(ct)));
  return json::Value(std::move(o));
}

namespace records {

ReadResult<void> read_sealed_blob(Parser& p, SealedBlob& out) {
  std::vector<Field> fields = {
      {"v", json::unsigned_into(out.v, "u8")},
      {"n",
       [&](Parser& q) -> ReadResult<void> {
         TRY_ASSIGN(out.n, read_base64(q));
         return {};
       }},
      {"ct",
       [&](Parser& q) -> ReadResult<void> {
         TRY_ASSIGN(out.ct, read_base64(q));
         return {};
       }},
  };
  return read_record(p, "struct SealedBlob", fields);
}

}  // namespace records

CryptoResult<SealedBlob> SealedBlob::from_json(std::string_view text) {
  SealedBlob blob;
  auto read = records::read_document(
      text, [&](records::Parser& p) { return records::read_sealed_blob(p, blob); });
  if (!read.ok()) return CryptoError::invalid_format("sealed blob parse: " + read.error().to_string());
  return blob;
}

}  // namespace tessary::vault
