// The field lists of the stored records, shared by the sealed blob reader and
// the keyring reader.
#pragma once

#include <vector>

#include "vault/key_envelope.h"
#include "vault/keyring.h"
#include "vault/record_reader.h"
#include "vault/sealed_blob.h"

namespace tessary::vault::records {

ReadResult<void> read_sealed_blob(Parser& p, SealedBlob& out);
ReadResult<void> read_kdf_params(Parser& p, KdfParams& out);
ReadResult<void> read_key_envelope(Parser& p, KeyEnvelope& out);
// A whole stored keyring text; the reader's message is what the keyring
// reports as the cause of a malformed keyring.
ReadResult<void> read_sealed_keyring(std::string_view text, SealedKeyring& out);

}  // namespace tessary::vault::records
