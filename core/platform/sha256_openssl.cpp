/*
 * Computes a SHA-256 digest through OpenSSL's EVP interface: the constructor starts the hash, Add
 * feeds it bytes in order, and Hex closes it and returns lowercase hex. Call Hex once, after the
 * last Add, because nothing here starts the context again.
 */
#include <openssl/evp.h>

#include "core/platform/file_digest.h"

namespace corvane::platform {

struct Sha256::State {
  EVP_MD_CTX* Context = EVP_MD_CTX_new();
  ~State() { EVP_MD_CTX_free(Context); }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  if (state_->Context == nullptr) throw std::bad_alloc();
  EVP_DigestInit_ex(state_->Context, EVP_sha256(), nullptr);
}

Sha256::~Sha256() = default;

void Sha256::Add(std::string_view bytes) { EVP_DigestUpdate(state_->Context, bytes.data(), bytes.size()); }

std::string Sha256::Hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(state_->Context, digest, &length);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // High nibble first: 0xA5 gives "a5".
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 15];
  }
  return hex;
}

}  // namespace corvane::platform
