// How the time to count the words of a text grows with its length: a count
// in one pass grows in step with the text.
//
// Usage: bench_words

#include <QString>
#include <chrono>
#include <cstdio>

#include "params/Utilities.h"

namespace {

QString Words(int count) {
    QString text;
    for (int i = 0; i < count; ++i) {
        text += QString(1 + i % 7, QChar('a' + i % 26));
        text += i % 3 == 0 ? QStringLiteral(" = ") : QStringLiteral(" ");
    }
    return text;
}

}  // namespace

int main() {
    std::printf("%10s %12s %14s\n", "words", "ms", "ns per word");
    for (int count : {10000, 40000, 160000, 640000}) {
        const QString text = Words(count);
        const auto start = std::chrono::steady_clock::now();
        const int counted = CountWords(text, QStringLiteral(" ="));
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        std::printf("%10d %12.3f %14.1f%s\n", counted, ms, ms * 1e6 / count,
                    counted == count ? "" : "  (miscounted)");
    }
    return 0;
}
