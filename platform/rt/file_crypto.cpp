/*
 * Turns an owner password and a salt into a key with Argon2id, cached per pair under one mutex.
 * Records are sealed and unsealed with XChaCha20-Poly1305, with the row id as associated data. A
 * sealed string holds the nonce, then the cipher text with its tag.
 */
#include "platform/rt/file_crypto.h"

#include <map>
#include <mutex>

namespace rt {

// Derivation is slow on purpose; each (salt, password) pair is derived once per process.
bool deriveKey(const std::string& owner, const std::string& salt, SecretKey& out) {
  static std::mutex mu;
  static std::map<std::string, SecretKey> cache;
  // The zero byte separates salt from password in the cache key; the lookup holds the lock, so
  // concurrent callers derive a pair only once.
  std::string id = salt + '\0' + owner;
  std::lock_guard lock(mu);
  if (auto it = cache.find(id); it != cache.end()) {
    out = it->second;
    return true;
  }
  if (sodium_init() < 0) return false;
  if (salt.size() != crypto_pwhash_SALTBYTES) return false;
  if (crypto_pwhash(out.data(), out.size(), owner.data(), owner.size(),
                    reinterpret_cast<const unsigned char*>(salt.data()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                    crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
    return false;
  cache[id] = out;
  return true;
}

std::string seal(const SecretKey& key, std::string_view plain, long long ad) {
  // Room for a 24-byte nonce, the text and a 16-byte tag: 100 bytes of plain text seal into 140.
  std::string out(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + plain.size() +
                      crypto_aead_xchacha20poly1305_ietf_ABYTES,
                  '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(out.data());
  randombytes_buf(nonce, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
  unsigned long long n = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, &n,
                                             reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                                             reinterpret_cast<const unsigned char*>(&ad), sizeof ad, nullptr,
                                             nonce, key.data());
  return out;
}

bool unseal(const SecretKey& key, const void* data, std::size_t size, long long ad, std::string& plain) {
  constexpr std::size_t np = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
  constexpr std::size_t na = crypto_aead_xchacha20poly1305_ietf_ABYTES;
  // Data shorter than a nonce and a tag cannot be sealed data, and the subtraction below would
  // wrap.
  if (size < np + na) return false;
  auto* p = static_cast<const unsigned char*>(data);
  plain.resize(size - np - na);
  unsigned long long n = 0;
  return crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plain.data()), &n, nullptr,
                                                    p + np, size - np,
                                                    reinterpret_cast<const unsigned char*>(&ad), sizeof ad, p,
                                                    key.data()) == 0;
}

std::string newSalt() {
  std::string salt(crypto_pwhash_SALTBYTES, '\0');
  if (sodium_init() < 0) return {};
  randombytes_buf(salt.data(), salt.size());
  return salt;
}

}  // namespace rt
