// The module that brings libsodium (league/signing_library.h): its one
// entry hands out the functions themselves, so the compiler checks each
// against libsodium's own declaration.
#include <sodium.h>

#include "league/signing_library.h"

extern "C" __attribute__((visibility("default"))) const nox::SigningLibrary* noxSigningLibrary() {
  static constexpr nox::SigningLibrary kLibrary{
      &::sodium_init,
      &::randombytes_buf,
      &::crypto_sign_seed_keypair,
      &::crypto_sign_detached,
      &::crypto_sign_verify_detached,
      &::sodium_bin2base64,
      &::sodium_base642bin,
  };
  return &kLibrary;
}
