#pragma once
// Encryption at rest of record files with an owner: a key derived from the
// owner password (once per process for each file's salt), and records sealed
// with authenticated encryption bound to their row id.

#include <sodium.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

using SecretKey = std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_KEYBYTES>;

// False when the salt is not a salt or libsodium fails.
bool deriveKey(const std::string& owner, const std::string& salt, SecretKey& out);
// A fresh random salt for deriveKey.
std::string newSalt();
// The sealed form of `plain`, bound to `ad` (a record's row id): nonce, cipher text, tag.
std::string seal(const SecretKey& key, std::string_view plain, long long ad);
// False when the data was not sealed under this key and `ad`.
bool unseal(const SecretKey& key, const void* data, std::size_t size, long long ad, std::string& plain);

}  // namespace rt
