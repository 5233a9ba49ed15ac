/*
 * Formats the servo's text into fixed-capacity buffers. FixedLine appends text, integers and
 * fixed-decimal numbers padded on the left to a width. ServoInfoText keeps a header line followed
 * by a log of lines and drops the oldest log lines when a new one would not fit. Both cut off
 * anything past their capacity rather than grow. Numbers are rounded from their
 * fifteen-significant-digit decimal form.
 */
#include "tension/ServoText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QByteArray>
#include <QString>

#include "params/Utilities.h"

namespace {

constexpr int kSignificant = 15;

// |value| to fifteen significant digits, then rounded half away from zero to
// `decimals` decimals; writes the digits (with the point) to `out` and
// returns how many were written. `allZero` tells whether nothing but zeros
// was written.
std::size_t WriteMagnitude(double value, int decimals, char* out, std::size_t room, bool& allZero) {
    char scientific[32];
    // The %.14e form is one digit, the point, fourteen digits, 'e' and a signed exponent, so the
    // exponent starts at index kSignificant + 2.
    std::snprintf(scientific, sizeof scientific, "%.14e", std::fabs(value));
    // d.dddddddddddddde±XX
    char digits[kSignificant];
    digits[0] = scientific[0];
    std::memcpy(digits + 1, scientific + 2, kSignificant - 1);
    int exponent = std::atoi(scientific + kSignificant + 2);

    // Digits kept: those at the place of 10^-decimals or above.
    int keep = exponent + decimals + 1;
    // 0.0004 with 2 decimals gives keep -1 and prints as zeros. At keep 0 the first digit still
    // rounds, so 0.005 becomes 0.01.
    if (keep < 0) {
        std::fill(std::begin(digits), std::end(digits), '0');
        keep = 0;
    } else if (keep < kSignificant) {
        const bool up = digits[keep] >= '5';
        std::fill(digits + keep, std::end(digits), '0');
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[i] == '9') digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                // 9.99 became 10.0: one more integer place.
                std::memmove(digits + 1, digits, kSignificant - 1);
                // For example, 9.996 with 2 decimals carries through every 9 and ends as 10.00.
                digits[0] = '1';
                ++exponent;
            }
        }
    }
    const auto digitAt = [&](int place) {
        const int index = exponent - place;
        return index >= 0 && index < kSignificant ? digits[index] : '0';
    };

    std::size_t n = 0;
    allZero = true;
    // Characters past room are not written, but allZero still sees every digit.
    const auto put = [&](char c) {
        if (n < room)
            out[n++] = c;
        if (c >= '1' && c <= '9')
            allZero = false;
    };
    // The integer part starts at place 0 at least, so a value below 1 still prints a leading 0.
    for (int place = std::max(exponent, 0); place >= 0; --place) put(digitAt(place));
    if (decimals > 0) {
        put('.');
        for (int place = -1; place >= -decimals; --place) put(digitAt(place));
    }
    return n;
}

}  // namespace

FixedLine& FixedLine::Append(std::string_view text) {
    const std::size_t n = std::min(text.size(), kCapacity - size_);
    std::memcpy(chars_.data() + size_, text.data(), n);
    size_ += n;
    return *this;
}

FixedLine& FixedLine::AppendFixed(double value, int width, int decimals) {
    if (!std::isfinite(value)) {
        // Never seen in a running servo; the general formatter says it.
        const QByteArray text = FormatFixed(value, width, decimals).toLatin1();
        return Append(std::string_view(text.constData(), std::size_t(text.size())));
    }
    char text[400];
    bool allZero = true;
    const std::size_t digits = WriteMagnitude(value, decimals, text + 1, sizeof text - 1, allZero);
    std::size_t start = 1;
    // The minus sign is written only when a nonzero digit was, so -0.001 with 2 decimals prints
    // 0.00.
    if (value < 0 && !allZero)
        text[start = 0] = '-';
    const std::size_t length = digits + 1 - start;
    // Width is a minimum and a longer number is not cut; for example, 1.5 with width 5 and 2
    // decimals gives " 1.50".
    for (std::size_t pad = length; pad < std::size_t(std::max(width, 0)); ++pad) Append(" ");
    return Append(std::string_view(text + start, length));
}

FixedLine& FixedLine::AppendSigned3(double value) {
    Append(value < 0 ? "-" : "+");
    return AppendFixed(std::fabs(value), 0, 3);
}

FixedLine& FixedLine::AppendInteger(int64_t value) {
    char text[24];
    const int n = std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return Append(std::string_view(text, std::size_t(std::max(n, 0))));
}

void ServoInfoText::SetHeader(std::string_view header) {
    size_ = 0;
    Push(header);
    Push("\r\n");
    // Everything after logStart_ is the log; ClearLog and DropFirstLine never touch the header
    // before it.
    logStart_ = size_;
}

void ServoInfoText::ClearLog() {
    size_ = logStart_;
}

std::string_view ServoInfoText::Log() const {
    return {chars_.data() + logStart_, size_ - logStart_};
}

void ServoInfoText::DropFirstLine() {
    const std::string_view log = Log();
    const std::size_t end = log.find("\r\n");
    if (end == std::string_view::npos) {
        ClearLog();
        return;
    }
    const std::size_t cut = end + 2;
    std::memmove(chars_.data() + logStart_, chars_.data() + logStart_ + cut, log.size() - cut);
    size_ -= cut;
}

void ServoInfoText::AppendLine(std::string_view line) {
    // Oldest lines are dropped until the line and its CRLF fit or the log is empty; anything that
    // still does not fit is cut by Push.
    line = line.substr(0, FixedLine::kCapacity);
    while (size_ + line.size() + 2 > kCapacity && size_ > logStart_) DropFirstLine();
    Push(line);
    Push("\r\n");
}

void ServoInfoText::Push(std::string_view text) {
    const std::size_t n = std::min(text.size(), kCapacity - size_);
    std::memcpy(chars_.data() + size_, text.data(), n);
    size_ += n;
}
