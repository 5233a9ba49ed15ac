#pragma once
// The one enciphered setting: texts are cut into 6-character pieces, each
// enciphered with Skipjack as one 64-bit block and written as 16 hex digits.

#include <QString>
#include <array>
#include <cstdint>

using SkipjackKey = std::array<uint8_t, 10>;

// One 64-bit block, most significant byte first.
uint64_t SkipjackEncrypt(uint64_t block, const SkipjackKey& key);
uint64_t SkipjackDecrypt(uint64_t block, const SkipjackKey& key);

QString EncryptText(const QString& plainText, const QString& keyText);
// Text that is not hexadecimal or not whole 16-digit groups gives "".
QString DecryptText(const QString& cipherText, const QString& keyText);

// The key text: a setting whose default is the program type followed by the
// maker's name.
QString CipherKeyText();
