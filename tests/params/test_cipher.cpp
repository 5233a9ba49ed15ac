/*
 * Tests the Skipjack block cipher on one known block in both directions, then the text layer built
 * on it. EncryptText turns each run of up to six characters into sixteen uppercase hex digits, so
 * the output length steps by sixteen as the text grows. DecryptText reverses it, losing only
 * trailing blanks. Cipher text of the wrong length, with characters that are not hex digits, or
 * made under another key decrypts to empty text.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "params/Cipher.h"
#include "support/ProgramFixture.h"

TEST(Skipjack, PublishedTestVector) {
    const SkipjackKey key = {0x00, 0x99, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(SkipjackEncrypt(0x33221100ddccbbaaULL, key), 0x2587cae27a12d300ULL);
    EXPECT_EQ(SkipjackDecrypt(0x2587cae27a12d300ULL, key), 0x33221100ddccbbaaULL);
}

TEST(EncryptText, SixCharactersMakeOneGroupOfSixteenHexDigits) {
    const QString key = "BIVANE DirectKorvane";
    EXPECT_EQ(EncryptText("", key), "");
    // A seventh character opens a second group, so the length goes from 16 to 32.
    EXPECT_EQ(EncryptText("secret", key).size(), 16);
    EXPECT_EQ(EncryptText("secret7", key).size(), 32);
    const QString cipher = EncryptText("pass word", key);
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(cipher).hasMatch())
        << cipher.toStdString();
    // The same first six characters give a different first group under another key.
    EXPECT_NE(cipher.left(16), EncryptText("pass w", "another key").left(16));
}

TEST(EncryptText, DecryptInvertsAndDropsTrailingBlanks) {
    const QString key = "BIVANE DirectKorvane";
    // Leading blanks, characters outside ASCII and a twelve-character text (exactly two groups)
    // all come back unchanged.
    for (const QString& plain : {QString("a"), QString("secret"), QString("Grüße, 東京 pass"),
                                 QString("  lead"), QString("twelve chars")})
        EXPECT_EQ(DecryptText(EncryptText(plain, key), key), plain) << plain.toStdString();
    // Trailing blanks are the one loss in a round trip.
    EXPECT_EQ(DecryptText(EncryptText("tail   ", key), key), "tail");
}

TEST(DecryptText, MalformedCipherTextGivesEmptyText) {
    const QString key = "BIVANE DirectKorvane";
    const QString good = EncryptText("secret", key);
    // A cut group, an extra part group, letters past F, a sign and a foreign key each give empty
    // text, not partial text.
    for (const QString& bad :
         {good.left(15), good + "12", QString("ZZZZZZZZZZZZZZZZ"), QString("-123456789ABCDEF"),
          QString("not hex at all!!"), EncryptText("secret", "other key")})
        EXPECT_EQ(DecryptText(bad, key), "") << bad.toStdString();
}
