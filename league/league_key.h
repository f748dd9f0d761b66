#pragma once
// The board's signing key (Ed25519, from libsodium) and the signatures over
// packets. The secret stays in league.key (mode 0600) and in this process;
// nothing here writes it anywhere else, and no text of it is ever returned.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nox {

inline constexpr const char* kLeagueKeyName = "league.key";

using PublicKey = std::array<unsigned char, 32>;

class LeagueKey {
 public:
  // Makes a new key file, never over an existing file or a link
  // (O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600). Failures throw DoorFailure.
  static LeagueKey create(const std::filesystem::path& path);
  // A key file that anyone but its owner may read or write, a link or no
  // regular file is refused with LeagueError, as is a damaged one.
  static LeagueKey read(const std::filesystem::path& path);
  ~LeagueKey();
  LeagueKey(const LeagueKey&) = delete;
  LeagueKey& operator=(const LeagueKey&) = delete;
  LeagueKey(LeagueKey&& other) noexcept;
  LeagueKey& operator=(LeagueKey&&) = delete;

  const PublicKey& publicKey() const { return public_; }
  // The detached signature over bytes, as text for a packet's last line.
  std::string signatureText(std::string_view bytes) const;

 private:
  LeagueKey() = default;
  std::array<unsigned char, 64> secret_{};
  PublicKey public_{};
};

// What a roster line holds: 43 characters of URL-safe base64.
std::string publicKeyText(const PublicKey& key);
std::optional<PublicKey> parsePublicKey(std::string_view text);

// Whether signature (as signatureText gives it) is key's over bytes.
bool signatureValid(std::string_view bytes, std::string_view signature, const PublicKey& key);

// Why the file at path may not hold a key, or empty when it may: a link, no
// regular file, another owner, or a mode that lets anyone else in.
std::string keyFileProblem(const std::filesystem::path& path);

}  // namespace nox
