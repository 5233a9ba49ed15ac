/*
 * Converts between the program's UTF-16 text and the two file encodings, in both directions. On
 * output, AppendWindows1252 writes one byte per UTF-16 unit through Windows1252Byte and the kHigh
 * table, AppendEncoded picks the encoding, and CharactersNotHeld lists what an encoding would
 * lose. On input, LineAsUtf8 sorts each line into ASCII, valid UTF-8 (checked with Utf8Check) or
 * Windows-1252, and rewrites only the last kind, and NUL bytes, into a scratch buffer. Utf8Check
 * keeps its state between Feed calls, so a file can be checked in pieces.
 */
#include "params/TextCodec.h"

#include <array>
#include <cstring>

namespace {

// Bytes 0x80-0x9F of Windows-1252; the five the code page leaves undefined
// map to the C1 control of the same number, as Windows itself reads them.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The Windows-1252 byte of a character; 0 when the code page lacks it.
char Windows1252Byte(char16_t c) {
    // The byte values 0x00-0x7F and 0xA0-0xFF map to themselves. Only 0x80-0x9F need the table.
    // U+0000 also returns 0, so callers must tell it apart from "lacking".
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // The entry at index i stands for byte 0x80 + i. A linear search over 32 entries is enough.
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c)
            return char(0x80 + i);
    return 0;
}

char EncodeChar(char16_t c) {
    const char byte = Windows1252Byte(c);
    // Windows1252Byte returns 0 both for U+0000 and for a character the code page lacks. The c ==
    // 0 test keeps a NUL as a NUL and turns only the lacking ones into '?'.
    return byte != 0 || c == 0 ? byte : '?';
}

// A fresh checker over the whole view. A sequence cut off at the end of the view counts as
// invalid.
bool IsValidUtf8(QByteArrayView bytes) {
    Utf8Check check;
    check.Feed(bytes);
    return check.Valid();
}

}  // namespace

void AppendWindows1252(QStringView text, QByteArray& out) {
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* dst = out.data() + start;
    const char16_t* src = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = src[i];
        // ASCII skips the lookup.
        dst[i] = c < 0x80 ? char(c) : EncodeChar(c);
    }
}

QByteArray ToWindows1252(QStringView text) {
    QByteArray out;
    AppendWindows1252(text, out);
    return out;
}

void AppendEncoded(QStringView text, FileEncoding encoding, QByteArray& out) {
    if (encoding == FileEncoding::Utf8)
        out.append(text.toUtf8());
    else
        AppendWindows1252(text, out);
}

// Uses the same rules as the encoders, so the result is exactly what writing would damage. Each
// missing character is added once, because of the contains test.
QString CharactersNotHeld(QStringView text, FileEncoding encoding) {
    QString missing;
    if (encoding == FileEncoding::Utf8) {
        // Only a lone surrogate has no UTF-8 form.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else if (c.isSurrogate() && !missing.contains(c))
                missing += c;
        }
        return missing;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // NUL counts as held, matching EncodeChar. For example, "xU+03A9U+03A9" gives U+03A9 once.
        if (c == 0 || Windows1252Byte(c) != 0)
            continue;
        // A character outside the basic plane is a surrogate pair: one character.
        const qsizetype width =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        const QStringView character = text.sliced(i, width);
        if (!missing.contains(character))
            missing += character;
        // Skips the low half of a pair, which was already taken as part of the character.
        i += width - 1;
    }
    return missing;
}

// The returned view points either into `bytes` or into `scratch`, so it is valid only while that
// buffer lives unchanged. The ASCII prefix, up to the first NUL or high byte, is scanned once and
// then reused.
QByteArrayView LineAsUtf8(QByteArrayView bytes, QByteArray& scratch, LineKind* kind) {
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n && src[i] != 0 && src[i] < 0x80) ++i;
    // The prefix loop stops at a NUL, so a NUL always lies at or after i.
    bool hasNul = false;
    for (qsizetype j = i; j < n && !hasNul; ++j) hasNul = src[j] == 0;
    bool highBytes = false;
    for (qsizetype j = i; j < n && !highBytes; ++j) highBytes = src[j] >= 0x80;
    // `kind` is set before any early return, so the caller learns the line's kind even when the
    // bytes are returned as they are.
    const bool utf8 = !highBytes || IsValidUtf8(bytes.sliced(i));
    if (kind)
        *kind = !highBytes ? LineKind::Ascii : utf8 ? LineKind::Utf8 : LineKind::Windows1252;
    if (i == n || (utf8 && !hasNul))
        return bytes;
    // Each input byte becomes at most three UTF-8 bytes (U+FFFD, and table entries from U+0800
    // upward, need three). So n * 3 always fits, and the buffer is shrunk afterwards.
    scratch.resize(n * 3);
    char* out = scratch.data();
    std::memcpy(out, src, size_t(i));
    out += i;
    for (; i < n; ++i) {
        const unsigned char b = src[i];
        // In a valid UTF-8 line, only NULs are rewritten. In a Windows-1252 line, NULs and every
        // byte from 0x80 upward are rewritten.
        if (b != 0 && (utf8 || b < 0x80)) {
            *out++ = char(b);
            continue;
        }
        // Bytes 0x80-0x9F go through kHigh. Bytes 0xA0-0xFF are the same code point. A NUL becomes
        // U+FFFD.
        const char16_t c = b == 0 ? char16_t(0xFFFD) : b < 0xA0 ? kHigh[b - 0x80] : char16_t(b);
        // c is never below 0x80 or above U+FFFF here, so two or three bytes suffice. For example,
        // 0xE9 gives 0xC3 0xA9, and U+FFFD gives EF BF BD.
        if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
        } else {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
        }
        *out++ = char(0x80 | (c & 0x3F));
    }
    scratch.resize(out - scratch.data());
    return scratch;
}

// Once invalid, the loop stops at once and every later Feed does nothing. The open sequence
// (pending_, lead_, code_) carries over into the next Feed.
void Utf8Check::Feed(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n && valid_; ++i) {
        const unsigned char b = p[i];
        if (pending_ == 0) {
            if (b < 0x80)
                continue;
            lead_ = b;
            // Leads 0xC0 and 0xC1 can only start overlong two-byte forms. Leads above 0xF4 can
            // only start code points past U+10FFFF. Both fall to the invalid branch, as does a
            // stray continuation byte 0x80-0xBF.
            if (b >= 0xC2 && b <= 0xDF) {
                pending_ = 1;
                code_ = b & 0x1F;
            } else if (b >= 0xE0 && b <= 0xEF) {
                pending_ = 2;
                code_ = b & 0x0F;
            } else if (b >= 0xF0 && b <= 0xF4) {
                pending_ = 3;
                code_ = b & 0x07;
            } else {
                valid_ = false;
            }
            continue;
        }
        // A continuation byte must have the form 10xxxxxx.
        if ((b & 0xC0) != 0x80) {
            valid_ = false;
            continue;
        }
        // Shifts in six payload bits. The lead's bits were masked in when the sequence opened.
        code_ = (code_ << 6) | (b & 0x3F);
        if (--pending_ > 0)
            continue;
        // Overlong forms, surrogates and code points past U+10FFFF.
        const bool overlong =
            (lead_ >= 0xE0 && lead_ <= 0xEF && code_ < 0x800) || (lead_ >= 0xF0 && code_ < 0x10000);
        // Two-byte overlongs are already excluded by the lead range. For example, E0 80 80 gives
        // code 0 < 0x800 and is overlong. F4 90 80 80 builds 0x110000 and is past the limit.
        if (overlong || (code_ >= 0xD800 && code_ <= 0xDFFF) || code_ > 0x10FFFF)
            valid_ = false;
    }
}
