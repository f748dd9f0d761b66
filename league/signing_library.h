#pragma once
// The few functions of libsodium the league signs and checks with. They
// live in a module of their own (noxman-signing.so, linked to the system's
// libsodium), loaded the first time a league command needs them: a door
// behind a BBS that never signs maps no crypto library.
#include <cstddef>

namespace nox {

// libsodium's own signatures; the module fills in its functions.
struct SigningLibrary {
  int (*init)();
  void (*randomBytes)(void* buffer, std::size_t size);
  int (*seedKeypair)(unsigned char* publicKey, unsigned char* secretKey, const unsigned char* seed);
  int (*signDetached)(unsigned char* signature, unsigned long long* signatureLength,
                      const unsigned char* message, unsigned long long messageLength,
                      const unsigned char* secretKey);
  int (*verifyDetached)(const unsigned char* signature, const unsigned char* message,
                        unsigned long long messageLength, const unsigned char* publicKey);
  char* (*toBase64)(char* text, std::size_t textSize, const unsigned char* bytes, std::size_t size,
                    int variant);
  int (*fromBase64)(unsigned char* bytes, std::size_t maxSize, const char* text,
                    std::size_t textSize, const char* ignore, std::size_t* size, const char** end,
                    int variant);
};

using SigningLibraryEntry = const SigningLibrary* (*)();
inline constexpr const char* kSigningLibrarySymbol = "noxSigningLibrary";

// The module's functions, loaded and started once; LeagueError when the
// module or libsodium cannot be loaded or started.
const SigningLibrary& signingLibrary();

}  // namespace nox
