#pragma once
// The servo's texts, written into fixed buffers: the servo runs inside the
// move loop, which allocates nothing between its screen refreshes. Numbers
// come out exactly as FormatFixed writes them (fifteen significant digits,
// halves away from zero, no "-0.00").

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// One line of text of bounded length; what does not fit is cut off.
class FixedLine {
public:
    static constexpr std::size_t kCapacity = 200;

    void Clear() { size_ = 0; }
    std::string_view View() const { return {chars_.data(), size_}; }

    FixedLine& Append(std::string_view text);
    // `value` with `decimals` decimals, padded with blanks on the left to
    // `width` characters (FormatFixed with width >= 1 and decimals >= 0;
    // width 0 only leaves the padding out).
    FixedLine& AppendFixed(double value, int width, int decimals);
    // `value` with its sign always shown and three decimals ("+0.000;-0.000").
    FixedLine& AppendSigned3(double value);
    FixedLine& AppendInteger(int64_t value);

private:
    std::array<char, kCapacity> chars_{};
    std::size_t size_ = 0;
};

// What the servo information box shows: the gain line, then the log of the
// last servo steps, one per line (CR LF after each), oldest first.
class ServoInfoText {
public:
    static constexpr int kMaxLogLines = 50;

    void SetHeader(std::string_view header);
    void ClearLog();
    // Drops the oldest line of the log.
    void DropFirstLine();
    void AppendLine(std::string_view line);
    std::string_view Log() const;
    // The header, a line end, and the log.
    std::string_view Text() const { return {chars_.data(), size_}; }

private:
    void Push(std::string_view text);
    static constexpr std::size_t kCapacity = (FixedLine::kCapacity + 2) * (kMaxLogLines + 2);
    std::array<char, kCapacity> chars_{};
    std::size_t size_ = 0;
    std::size_t logStart_ = 0;
};
