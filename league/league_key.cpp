#include "league/league_key.h"

#include <fcntl.h>
#include <sodium.h>  // the sizes and the base64 variant; calls go through the module
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/door_failure.h"
#include "league/league_error.h"
#include "league/signing_library.h"

namespace nox {
namespace {

constexpr int kVariant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
constexpr std::string_view kKeyFileHeader = "noxman league key 1\n";

template <std::size_t N>
std::string base64(const std::array<unsigned char, N>& bytes) {
  char text[sodium_base64_ENCODED_LEN(N, kVariant)];
  signingLibrary().toBase64(text, sizeof text, bytes.data(), N, kVariant);
  return text;
}

// Exactly N bytes from base64 text, or nothing.
template <std::size_t N>
std::optional<std::array<unsigned char, N>> fromBase64(std::string_view text) {
  std::array<unsigned char, N> bytes{};
  std::size_t length = 0;
  const char* end = nullptr;
  if (text.size() != sodium_base64_ENCODED_LEN(N, kVariant) - 1) return std::nullopt;
  if (signingLibrary().fromBase64(bytes.data(), N, text.data(), text.size(), nullptr, &length, &end,
                                  kVariant) != 0 ||
      length != N || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return bytes;
}

// Closes on every way out; the descriptor of a key file lives no longer.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

std::string modeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

std::string statProblem(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  if (st.st_uid != ::geteuid()) return "it belongs to another user";
  if ((st.st_mode & 077) != 0) {
    return "its mode " + modeText(st.st_mode) + " lets others in; chmod 600 it";
  }
  return {};
}

}  // namespace

LeagueKey::~LeagueKey() {
  ::explicit_bzero(secret_.data(), secret_.size());
}

LeagueKey::LeagueKey(LeagueKey&& other) noexcept : secret_(other.secret_), public_(other.public_) {
  ::explicit_bzero(other.secret_.data(), other.secret_.size());
}

LeagueKey LeagueKey::create(const std::filesystem::path& path) {
  const SigningLibrary& sodium = signingLibrary();
  LeagueKey key;
  std::array<unsigned char, 32> seed{};
  sodium.randomBytes(seed.data(), seed.size());
  sodium.seedKeypair(key.public_.data(), key.secret_.data(), seed.data());
  std::string text = std::string(kKeyFileHeader) + base64(seed) + "\n";
  ::explicit_bzero(seed.data(), seed.size());
  const Descriptor file{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                               S_IRUSR | S_IWUSR)};
  if (file.fd < 0) throw systemFailure(errno, path.string(), "create the key file");
  const ssize_t written = ::write(file.fd, text.data(), text.size());
  const int err = errno;
  ::explicit_bzero(text.data(), text.size());
  if (written != static_cast<ssize_t>(text.size()) || ::fsync(file.fd) != 0) {
    ::unlink(path.c_str());
    throw systemFailure(written < 0 ? err : ENOSPC, path.string(), "write the key file");
  }
  return key;
}

LeagueKey LeagueKey::read(const std::filesystem::path& path) {
  const SigningLibrary& sodium = signingLibrary();
  const Descriptor file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
  if (file.fd < 0 && errno == ELOOP) throw LeagueError{path.string() + ": it is a link"};
  if (file.fd < 0) throw systemFailure(errno, path.string(), "open the key file");
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) throw systemFailure(errno, path.string(), "look at the key file");
  if (const std::string problem = statProblem(st); !problem.empty()) {
    throw LeagueError{path.string() + ": " + problem};
  }
  std::array<char, 128> buffer{};
  const ssize_t got = ::read(file.fd, buffer.data(), buffer.size());
  if (got < 0) throw systemFailure(errno, path.string(), "read the key file");
  std::string_view text(buffer.data(), static_cast<std::size_t>(got));
  std::optional<std::array<unsigned char, 32>> seed;
  if (text.starts_with(kKeyFileHeader) && text.ends_with('\n')) {
    text.remove_prefix(kKeyFileHeader.size());
    text.remove_suffix(1);
    seed = fromBase64<32>(text);
  }
  ::explicit_bzero(buffer.data(), buffer.size());
  if (!seed) throw LeagueError{path.string() + ": it holds no key this door made"};
  LeagueKey key;
  sodium.seedKeypair(key.public_.data(), key.secret_.data(), seed->data());
  ::explicit_bzero(seed->data(), seed->size());
  return key;
}

std::string LeagueKey::signatureText(std::string_view bytes) const {
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  signingLibrary().signDetached(signature.data(), nullptr,
                                reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                secret_.data());
  return base64(signature);
}

std::string publicKeyText(const PublicKey& key) {
  return base64(key);
}

std::optional<PublicKey> parsePublicKey(std::string_view text) {
  return fromBase64<32>(text);
}

bool signatureValid(std::string_view bytes, std::string_view signature, const PublicKey& key) {
  const auto raw = fromBase64<crypto_sign_BYTES>(signature);
  if (!raw) return false;
  return signingLibrary().verifyDetached(raw->data(),
                                         reinterpret_cast<const unsigned char*>(bytes.data()),
                                         bytes.size(), key.data()) == 0;
}

std::string keyFileProblem(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "cannot be looked at";
  if (S_ISLNK(st.st_mode)) return "it is a link";
  return statProblem(st);
}

}  // namespace nox
