// Secrets (the remembered mail password) kept in a settings file in sealed form.
//
// A sealed value is one line of text:
//
//   1:<nonce, 24 hex digits>:<sealed bytes, 2 hex digits each>
//
// The sealed bytes are ChaCha20 (chacha20.h, block counter 1) under the user's sealing
// key and a fresh random nonce of eight zero bytes followed by the secret's bytes; the
// zero bytes tell a wrong key or a damaged value from the secret. The sealing key is 32
// random bytes in the file "BRIMVALE.KEY" of the settings folder, mode 0600, made on the
// first seal and never written into a settings file, so a settings file that is copied,
// shared or backed up gives nothing away.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr const char* kSealingKeyFile = "BRIMVALE.KEY";

// The sealed form of `secret`; nullopt when no sealing key can be had.
std::optional<std::string> SealSecret(std::string_view secret);
// As above; without a key `why` gets a sentence (program text) that says why, naming
// the key file and, when its mode is at fault, the mode it must have.
std::optional<std::string> SealSecret(std::string_view secret, std::string& why);
// The secret of a sealed value; nullopt when the value is no sealed value, the key is
// missing or not the user's own, or the value was sealed under another key.
std::optional<std::string> UnsealSecret(std::string_view sealed);

}  // namespace platform
