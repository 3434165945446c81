#include "platform/base/sealed_secret.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/base/chacha20.h"
#include "platform/base/codepage.h"
#include "platform/base/folders.h"

namespace platform {
namespace {

constexpr std::string_view kVersion = "1:";
constexpr size_t kCheckBytes = 8;
constexpr uint32_t kFirstBlock = 1;
constexpr char kHexDigits[] = "0123456789abcdef";
constexpr mode_t kKeyFileMode = S_IRUSR | S_IWUSR;
constexpr const char* kCannotBeRead = " cannot be read.";

std::string ToHex(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) out += {kHexDigits[c >> 4], kHexDigits[c & 15]};
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> FromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high << 4 | low);
  }
  return out;
}

bool FillRandom(uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::getrandom(data, size, 0);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::string KeyPath() { return SettingsFolder() + "/" + kSealingKeyFile; }

// A sentence about the key file at `path`: "The key file <path>" and `fault`.
std::string KeyFileSays(const std::string& path, const std::string& fault) {
  return "The key file " + Utf8ToCp1252(path) + fault;
}

// What is wrong with the key file `st` describes, "" when it is a key to trust: a plain
// file of the user's own of the key's size that no one else may read.
std::string KeyFileProblem(const struct stat& st, const std::string& path) {
  if (!S_ISREG(st.st_mode)) return KeyFileSays(path, " is not a plain file.");
  if (st.st_uid != ::geteuid()) return KeyFileSays(path, " belongs to another user.");
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    return KeyFileSays(path, " has mode " + PermissionText(st.st_mode) + "; it must have mode " +
                                 PermissionText(kKeyFileMode) + ".");
  if (st.st_size != static_cast<off_t>(sizeof(ChaChaKey))) return KeyFileSays(path, " is damaged: it does not hold a key.");
  return "";
}

// The key of the file, when it is one to trust. `why` says what is wrong with a key
// file that is there; it stays empty when there is none.
std::optional<ChaChaKey> ReadKey(const std::string& path, std::string& why) {
  why.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    struct stat st {};
    if (errno == ENOENT || ::lstat(path.c_str(), &st) != 0) return std::nullopt;
    why = KeyFileProblem(st, path);
    if (why.empty()) why = KeyFileSays(path, kCannotBeRead);
    return std::nullopt;
  }
  ChaChaKey key{};
  struct stat st {};
  if (::fstat(fd, &st) != 0) why = KeyFileSays(path, kCannotBeRead);
  else why = KeyFileProblem(st, path);
  if (why.empty() && ::read(fd, key.data(), key.size()) != static_cast<ssize_t>(key.size()))
    why = KeyFileSays(path, kCannotBeRead);
  ::close(fd);
  if (!why.empty()) return std::nullopt;
  return key;
}

std::optional<ChaChaKey> ReadKey(const std::string& path) {
  std::string ignored;
  return ReadKey(path, ignored);
}

// A new key, written beside and linked into place so that a copy starting at the same
// time finds either no key file or a whole one (and then uses that one).
std::optional<ChaChaKey> MakeKey(const std::string& path) {
  ChaChaKey key{};
  if (!FillRandom(key.data(), key.size())) return std::nullopt;
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const bool written = ::fchmod(fd, kKeyFileMode) == 0 &&
                       ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
  ::close(fd);
  const bool linked = written && ::link(temp.c_str(), path.c_str()) == 0;
  ::unlink(temp.c_str());
  if (!linked) return ReadKey(path);
  return key;
}

}  // namespace

std::optional<std::string> SealSecret(std::string_view secret) {
  std::string ignored;
  return SealSecret(secret, ignored);
}

std::optional<std::string> SealSecret(std::string_view secret, std::string& why) {
  const std::string path = KeyPath();
  std::optional<ChaChaKey> key = ReadKey(path, why);
  if (!key) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return std::nullopt;  // there, but not a key to trust
    key = MakeKey(path);
    if (!key) why = KeyFileSays(path, " cannot be made.");
  }
  ChaChaNonce nonce{};
  if (key && !FillRandom(nonce.data(), nonce.size())) why = "No random numbers can be had for sealing.";
  if (!why.empty()) return std::nullopt;
  const std::string plain = std::string(kCheckBytes, '\0') + std::string(secret);
  const std::string_view nonceBytes(reinterpret_cast<const char*>(nonce.data()), nonce.size());
  return std::string(kVersion) + ToHex(nonceBytes) + ":" + ToHex(ChaCha20(*key, nonce, kFirstBlock, plain));
}

std::optional<std::string> UnsealSecret(std::string_view sealed) {
  if (sealed.substr(0, kVersion.size()) != kVersion) return std::nullopt;
  sealed.remove_prefix(kVersion.size());
  const size_t colon = sealed.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::optional<std::string> nonceBytes = FromHex(sealed.substr(0, colon));
  const std::optional<std::string> bytes = FromHex(sealed.substr(colon + 1));
  if (!nonceBytes || nonceBytes->size() != kChaChaNonceBytes || !bytes || bytes->size() < kCheckBytes)
    return std::nullopt;
  const std::optional<ChaChaKey> key = ReadKey(KeyPath());
  if (!key) return std::nullopt;
  ChaChaNonce nonce{};
  std::copy(nonceBytes->begin(), nonceBytes->end(), nonce.begin());
  const std::string plain = ChaCha20(*key, nonce, kFirstBlock, *bytes);
  if (plain.compare(0, kCheckBytes, std::string(kCheckBytes, '\0')) != 0) return std::nullopt;
  return plain.substr(kCheckBytes);
}

}  // namespace platform
