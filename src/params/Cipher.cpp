/*
 * Implements the Skipjack block cipher on 64-bit blocks with a 10-byte key, and uses it to turn
 * text into uppercase hex and back. EncryptText packs UTF-8 bytes six to a block and leaves the
 * low 16 bits zero. DecryptText reverses each block and refuses any whose low 16 bits are not zero
 * or whose bytes are not valid UTF-8. Both derive the key from text through KeyFromText, and
 * CipherKeyText reads that text from the settings.
 */
#include "params/Cipher.h"

#include <QByteArray>

#include "program/ProgramGlobals.h"
#include "program/Settings.h"

namespace {

// Skipjack's substitution table.
constexpr uint8_t kF[256] = {
    0xa3, 0xd7, 0x09, 0x83, 0xf8, 0x48, 0xf6, 0xf4, 0xb3, 0x21, 0x15, 0x78, 0x99, 0xb1, 0xaf, 0xf9,
    0xe7, 0x2d, 0x4d, 0x8a, 0xce, 0x4c, 0xca, 0x2e, 0x52, 0x95, 0xd9, 0x1e, 0x4e, 0x38, 0x44, 0x28,
    0x0a, 0xdf, 0x02, 0xa0, 0x17, 0xf1, 0x60, 0x68, 0x12, 0xb7, 0x7a, 0xc3, 0xe9, 0xfa, 0x3d, 0x53,
    0x96, 0x84, 0x6b, 0xba, 0xf2, 0x63, 0x9a, 0x19, 0x7c, 0xae, 0xe5, 0xf5, 0xf7, 0x16, 0x6a, 0xa2,
    0x39, 0xb6, 0x7b, 0x0f, 0xc1, 0x93, 0x81, 0x1b, 0xee, 0xb4, 0x1a, 0xea, 0xd0, 0x91, 0x2f, 0xb8,
    0x55, 0xb9, 0xda, 0x85, 0x3f, 0x41, 0xbf, 0xe0, 0x5a, 0x58, 0x80, 0x5f, 0x66, 0x0b, 0xd8, 0x90,
    0x35, 0xd5, 0xc0, 0xa7, 0x33, 0x06, 0x65, 0x69, 0x45, 0x00, 0x94, 0x56, 0x6d, 0x98, 0x9b, 0x76,
    0x97, 0xfc, 0xb2, 0xc2, 0xb0, 0xfe, 0xdb, 0x20, 0xe1, 0xeb, 0xd6, 0xe4, 0xdd, 0x47, 0x4a, 0x1d,
    0x42, 0xed, 0x9e, 0x6e, 0x49, 0x3c, 0xcd, 0x43, 0x27, 0xd2, 0x07, 0xd4, 0xde, 0xc7, 0x67, 0x18,
    0x89, 0xcb, 0x30, 0x1f, 0x8d, 0xc6, 0x8f, 0xaa, 0xc8, 0x74, 0xdc, 0xc9, 0x5d, 0x5c, 0x31, 0xa4,
    0x70, 0x88, 0x61, 0x2c, 0x9f, 0x0d, 0x2b, 0x87, 0x50, 0x82, 0x54, 0x64, 0x26, 0x7d, 0x03, 0x40,
    0x34, 0x4b, 0x1c, 0x73, 0xd1, 0xc4, 0xfd, 0x3b, 0xcc, 0xfb, 0x7f, 0xab, 0xe6, 0x3e, 0x5b, 0xa5,
    0xad, 0x04, 0x23, 0x9c, 0x14, 0x51, 0x22, 0xf0, 0x29, 0x79, 0x71, 0x7e, 0xff, 0x8c, 0x0e, 0xe2,
    0x0c, 0xef, 0xbc, 0x72, 0x75, 0x6f, 0x37, 0xa1, 0xec, 0xd3, 0x8e, 0x62, 0x8b, 0x86, 0x10, 0xe8,
    0x08, 0x77, 0x11, 0xbe, 0x92, 0x4f, 0x24, 0xc5, 0x32, 0x36, 0x9d, 0xcf, 0xf3, 0xa6, 0xbb, 0xac,
    0x5e, 0x6c, 0xa9, 0x13, 0x57, 0x25, 0xb5, 0xe3, 0xbd, 0xa8, 0x3a, 0x01, 0x05, 0x59, 0x2a, 0x46};

// A four-step Feistel permutation of one 16-bit word, keyed by four key bytes starting at 4k mod
// 10. For example, k = 3 uses bytes 2, 3, 4 and 5, wrapping past byte 9 for higher k.
uint16_t G(int k, uint16_t w, const SkipjackKey& key) {
    uint8_t g1 = uint8_t(w >> 8), g2 = uint8_t(w);
    const uint8_t g3 = kF[g2 ^ key[(4 * k) % 10]] ^ g1;
    const uint8_t g4 = kF[g3 ^ key[(4 * k + 1) % 10]] ^ g2;
    const uint8_t g5 = kF[g4 ^ key[(4 * k + 2) % 10]] ^ g3;
    const uint8_t g6 = kF[g5 ^ key[(4 * k + 3) % 10]] ^ g4;
    return uint16_t((g5 << 8) | g6);
}

// Runs G's four steps backwards, from the output bytes g5 and g6 back to g1 and g2, using the same
// key bytes in reverse order.
uint16_t GInverse(int k, uint16_t w, const SkipjackKey& key) {
    const uint8_t g5 = uint8_t(w >> 8), g6 = uint8_t(w);
    const uint8_t g4 = kF[g5 ^ key[(4 * k + 3) % 10]] ^ g6;
    const uint8_t g3 = kF[g4 ^ key[(4 * k + 2) % 10]] ^ g5;
    const uint8_t g2 = kF[g3 ^ key[(4 * k + 1) % 10]] ^ g4;
    const uint8_t g1 = kF[g2 ^ key[(4 * k) % 10]] ^ g3;
    return uint16_t((g1 << 8) | g2);
}

// Rounds 1-8 and 17-24 follow rule A, the others rule B.
bool RuleA(int counter) {
    // Counter 9 gives 8 / 8 = 1, which is odd, so rule B; counter 17 gives 2, so rule A.
    return (counter - 1) / 8 % 2 == 0;
}

SkipjackKey KeyFromText(const QString& keyText) {
    // Each UTF-8 byte is XORed into key byte i mod 10, so a 12-byte text folds its bytes 10 and 11
    // onto key bytes 0 and 1.
    SkipjackKey key{};
    const QByteArray bytes = keyText.toUtf8();
    for (int i = 0; i < bytes.size(); ++i) key[i % 10] ^= uint8_t(bytes[i]);
    return key;
}

// Six text bytes fill the top 48 bits of a block. The low 16 bits stay zero and serve DecryptText
// as a check.
constexpr int kCharsPerBlock = 6;

}  // namespace

uint64_t SkipjackEncrypt(uint64_t block, const SkipjackKey& key) {
    // The block splits into four 16-bit words, most significant first.
    uint16_t w[4] = {uint16_t(block >> 48), uint16_t(block >> 32), uint16_t(block >> 16),
                     uint16_t(block)};
    // The round counter runs from 1 to 32; it is XORed into the words and picks the rule, and G
    // uses counter - 1 to choose its key bytes.
    for (int counter = 1; counter <= 32; ++counter) {
        const uint16_t g = G(counter - 1, w[0], key);
        if (RuleA(counter)) {
            const uint16_t w1 = g ^ w[3] ^ uint16_t(counter);
            w[3] = w[2];
            w[2] = w[1];
            w[1] = g;
            w[0] = w1;
        } else {
            const uint16_t w3 = w[0] ^ w[1] ^ uint16_t(counter);
            w[0] = w[3];
            w[3] = w[2];
            w[1] = g;
            w[2] = w3;
        }
    }
    return uint64_t(w[0]) << 48 | uint64_t(w[1]) << 32 | uint64_t(w[2]) << 16 | w[3];
}

uint64_t SkipjackDecrypt(uint64_t block, const SkipjackKey& key) {
    uint16_t w[4] = {uint16_t(block >> 48), uint16_t(block >> 32), uint16_t(block >> 16),
                     uint16_t(block)};
    // Undoes the rounds from 32 down. GInverse on w[1] recovers the word G was applied to, which
    // becomes the new w[0].
    for (int counter = 32; counter >= 1; --counter) {
        const uint16_t w1 = GInverse(counter - 1, w[1], key);
        if (RuleA(counter)) {
            const uint16_t w4 = w[0] ^ w[1] ^ uint16_t(counter);
            w[1] = w[2];
            w[2] = w[3];
            w[3] = w4;
        } else {
            const uint16_t w2 = w[2] ^ w1 ^ uint16_t(counter);
            const uint16_t w4 = w[0];
            w[2] = w[3];
            w[1] = w2;
            w[3] = w4;
        }
        w[0] = w1;
    }
    return uint64_t(w[0]) << 48 | uint64_t(w[1]) << 32 | uint64_t(w[2]) << 16 | w[3];
}

// The text is taken as UTF-8 bytes so that every character survives; each
// piece of six bytes fills the top of one block and the last piece is padded
// with blanks.
QString EncryptText(const QString& plainText, const QString& keyText) {
    const SkipjackKey key = KeyFromText(keyText);
    QByteArray bytes = plainText.toUtf8();
    if (bytes.isEmpty())
        return QString();
    while (bytes.size() % kCharsPerBlock) bytes.append(' ');
    QString cipher;
    for (int at = 0; at < bytes.size(); at += kCharsPerBlock) {
        uint64_t block = 0;
        for (int i = 0; i < kCharsPerBlock; ++i) block = block << 8 | uint8_t(bytes[at + i]);
        block <<= 16;
        // Each block is written as 16 uppercase hex digits, zero-filled on the left.
        cipher += QStringLiteral("%1")
                      .arg(SkipjackEncrypt(block, key), 16, 16, QLatin1Char('0'))
                      .toUpper();
    }
    return cipher;
}

QString DecryptText(const QString& cipherText, const QString& keyText) {
    // Only whole 16-digit groups are accepted; an empty text gives an empty result.
    if (cipherText.size() % 16)
        return QString();
    const SkipjackKey key = KeyFromText(keyText);
    QByteArray bytes;
    for (int at = 0; at < cipherText.size(); at += 16) {
        bool ok = false;
        const QString group = cipherText.mid(at, 16);
        const uint64_t block = group.toULongLong(&ok, 16);
        // A group with a leading sign is refused.
        if (!ok || group.startsWith('+') || group.startsWith('-'))
            return QString();
        const uint64_t plain = SkipjackDecrypt(block, key);
        if (plain & 0xFFFF)
            return QString();  // not a block this program wrote
        // Bytes come from the top down, so i = 5 takes bits 56 to 63.
        for (int i = kCharsPerBlock - 1; i >= 0; --i) bytes.append(char(plain >> (16 + 8 * i)));
    }
    QString text = QString::fromUtf8(bytes);
    // Invalid UTF-8 would come back altered when encoded again, so such text is refused.
    if (text.toUtf8() != bytes)
        return QString();
    while (text.endsWith(' ')) text.chop(1);
    return text;
}

QString CipherKeyText() {
    // The default key text is built from the program type.
    return GetSettingValue(true, "CipherKey", Prog.ProgramType + "Korvane");
}
