/*
 * Computes a SHA-256 digest with Windows CNG: the constructor opens the algorithm and a hash on
 * it, Add feeds the bytes in pieces, and Hex returns 64 lowercase hex digits. Hex finishes the
 * hash, so it comes once, after the last Add.
 */
#include <windows.h>
#include <bcrypt.h>

#include <new>
#include <vector>

#include "core/platform/file_digest.h"

namespace corvane::platform {

struct Sha256::State {
  BCRYPT_ALG_HANDLE Algorithm = nullptr;
  BCRYPT_HASH_HANDLE Hash = nullptr;
  ~State() {
    // The hash goes before the provider it was created from. Either handle can still be null here
    // when the constructor throws partway.
    if (Hash != nullptr) BCryptDestroyHash(Hash);
    if (Algorithm != nullptr) BCryptCloseAlgorithmProvider(Algorithm, 0);
  }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  if (BCryptOpenAlgorithmProvider(&state_->Algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0 ||
      BCryptCreateHash(state_->Algorithm, &state_->Hash, nullptr, 0, nullptr, 0, 0) < 0) {
    throw std::bad_alloc();
  }
}

Sha256::~Sha256() = default;

void Sha256::Add(std::string_view bytes) {
  // BCryptHashData takes at most 4 GiB at a time.
  constexpr size_t kPiece = size_t{1} << 30;
  for (size_t at = 0; at < bytes.size(); at += kPiece) {
    // The last piece is the remainder: 2.5 GiB goes in as 1, 1 and 0.5 GiB.
    const size_t n = std::min(kPiece, bytes.size() - at);
    BCryptHashData(state_->Hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data() + at)),
                   static_cast<ULONG>(n), 0);
  }
}

std::string Sha256::Hex() {
  unsigned char digest[32];
  BCryptFinishHash(state_->Hash, digest, sizeof digest, 0);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char byte : digest) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

}  // namespace corvane::platform
