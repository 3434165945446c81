// Traditional zip encryption.
//
// Three 32-bit keys start at 0x12345678, 0x23456789, 0x34567890 and take in every
// password byte and then every plain data byte:
//   k0 = crc32(k0, b); k1 = (k1 + (k0 & 0xFF)) * 134775813 + 1; k2 = crc32(k2, k1 >> 24).
// The keystream byte is ((t * (t ^ 1)) >> 8) & 0xFF with t = (k2 | 2) & 0xFFFF.
// An encrypted item's data start with a 12-byte header: ten random bytes and, as check
// bytes, the two high bytes of the item's CRC-32 (one byte is checked: the high byte of
// the CRC, or of the DOS time when the item has a data descriptor).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "zip/streams.h"

namespace zip {

class TAbZDecoder {
 public:
  using TAbNeedPasswordEvent = std::function<void(TAbZDecoder& sender, std::string& newPassword)>;

  TAbZDecoder(const std::string& password, TStream* stream, uint32_t checkValue, bool checkOneByte);

  void InitKeys();
  void DecryptBuffer(uint8_t* buffer, std::size_t count);
  void EncryptBuffer(uint8_t* buffer, std::size_t count);
  // Writes a new header with random bytes from the system's secure source.
  void EncodeHeader();
  // Reads and checks the header; asks OnNeedPassword after each wrong password and
  // raises EAbZipInvalidPassword when every attempt failed. Zero retries means one try.
  void DecodeHeader();

  uint32_t CheckValue;
  // When true the check is the high byte of CheckValue alone (the second-highest byte
  // is then the byte compared: for items with a data descriptor set CheckValue to the
  // DOS time shifted left 16).
  bool CheckOneByte;
  std::string Password;
  int Retries = 3;
  TAbNeedPasswordEvent OnNeedPassword;
  const uint8_t* Header() const { return header_; }

 private:
  uint8_t KeyByte() const;
  void UpdateKeys(uint8_t plain);
  uint32_t keys_[3] = {};
  uint8_t header_[12] = {};
  TStream* stream_;
};

// Fills `buffer` from the system's secure random source; raises EAbZipStreamFull when
// the source cannot be read.
void AbSecureRandom(uint8_t* buffer, std::size_t count);

}  // namespace zip
