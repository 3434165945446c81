// Traditional zip encryption: keys, header writing and checking.
#include "zip/crypt.h"

#include <sys/random.h>

#include <cerrno>

#include "zip/messages.h"
#include "zip/utils.h"

namespace zip {

// getrandom may fill fewer bytes than asked, so the loop repeats until count bytes are done; an
// interrupted call is retried, and any other failure or an empty result raises EAbZipStreamFull.
void AbSecureRandom(uint8_t* buffer, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::getrandom(buffer + done, count - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw EAbZipStreamFull();
    done += static_cast<std::size_t>(n);
  }
}

TAbZDecoder::TAbZDecoder(const std::string& password, TStream* stream, uint32_t checkValue, bool checkOneByte)
    : CheckValue(checkValue), CheckOneByte(checkOneByte), Password(password), stream_(stream) {}

// Every encode or decode attempt starts here, so a Password changed between attempts takes effect.
void TAbZDecoder::InitKeys() {
  keys_[0] = 0x12345678u;
  keys_[1] = 0x23456789u;
  keys_[2] = 0x34567890u;
  for (unsigned char c : Password) UpdateKeys(c);
}

uint8_t TAbZDecoder::KeyByte() const {
  uint32_t t = (keys_[2] | 2) & 0xFFFF;
  return static_cast<uint8_t>((t * (t ^ 1)) >> 8);
}

void TAbZDecoder::UpdateKeys(uint8_t plain) {
  keys_[0] = AbUpdateCRC32(plain, keys_[0]);
  keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813u + 1;
  keys_[2] = AbUpdateCRC32(static_cast<uint8_t>(keys_[1] >> 24), keys_[2]);
}

// Decryption updates the keys with the recovered plain byte; encryption takes the keystream byte
// first and then updates with the plain byte, so both sides advance identically.
void TAbZDecoder::DecryptBuffer(uint8_t* buffer, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    buffer[i] ^= KeyByte();
    UpdateKeys(buffer[i]);
  }
}

void TAbZDecoder::EncryptBuffer(uint8_t* buffer, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    uint8_t k = KeyByte();
    UpdateKeys(buffer[i]);
    buffer[i] ^= k;
  }
}

void TAbZDecoder::EncodeHeader() {
  uint8_t random[10];
  AbSecureRandom(random, sizeof random);
  InitKeys();
  // This pass only turns the random bytes into header content; the keys are then reset so all 12
  // header bytes are encrypted from the password state, and item data continues from the keys left
  // after them.
  for (int i = 0; i < 10; ++i) {
    header_[i] = random[i] ^ KeyByte();
    UpdateKeys(random[i]);
  }
  InitKeys();
  EncryptBuffer(header_, 10);
  header_[10] = static_cast<uint8_t>(CheckValue >> 16);
  header_[11] = static_cast<uint8_t>(CheckValue >> 24);
  EncryptBuffer(header_ + 10, 2);
  stream_->WriteBuffer(header_, 12);
}

void TAbZDecoder::DecodeHeader() {
  int64_t start = stream_->Position();
  // The first try uses the given password; each retry asks for a new one first.
  int attempts = 1 + (Retries < 0 ? 0 : Retries);
  // Each attempt rereads the same 12 bytes with keys rebuilt from the current Password; e.g.
  // Retries 3 gives four attempts and at most three OnNeedPassword calls. On success the stream
  // sits after the header with keys ready for the data.
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    InitKeys();
    stream_->Seek(start, 0);
    stream_->ReadBuffer(header_, 12);
    DecryptBuffer(header_, 12);
    bool ok = header_[11] == static_cast<uint8_t>(CheckValue >> 24) &&
              (CheckOneByte || header_[10] == static_cast<uint8_t>(CheckValue >> 16));
    if (ok) return;
    // Without a handler, a wrong password fails after the first attempt.
    if (!OnNeedPassword) break;
    if (attempt < attempts) OnNeedPassword(*this, Password);
  }
  throw EAbZipInvalidPassword();
}

}  // namespace zip
