// SPDX-License-Identifier: GPL-3.0-or-later

#include "JetValues.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iconv.h>

namespace archive::reader {
namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, and back (H. Hinnant's
// algorithms), for every year a 64-bit count of days reaches.
struct CivilDate
{
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Works in 400-year eras of 146097 days, with each year counted from March so that the leap day
// comes last. Day 0 gives era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306 and monthIndex 10,
// which is 1970-01-01.
CivilDate civilFromDays(std::int64_t days)
{
    days += 719468;
    // Floors rather than truncates, so day -1 falls in era -1 and dayOfEra stays within 0..146096
    // instead of going negative.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<std::uint64_t>(days - era * 146097);
    const std::uint64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::uint64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Each five-month run of March to July, and likewise August to December, covers 153 days. So
    // monthIndex 0 is March and 11 is February.
    const std::uint64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const auto day = unsigned(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const auto month = unsigned(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February belong to the next civil year, since the counted year began in March.
    const std::int64_t year = std::int64_t(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kJetEpoch = -25569;        // 1899-12-30, in days from 1970-01-01
constexpr std::int64_t kCommonEraEpoch = -719162; // 0001-01-01
constexpr std::int64_t kLastJetDay = 2958465;     // 9999-12-31, in Jet's days

// "YYYY-MM-DD HH:MM:SS" of seconds from 1970-01-01.
std::string secondsText(std::int64_t seconds)
{
    // Floors the split of seconds into days: -1 second is day -1 at 23:59:59. Plain C++ division
    // would give day 0 and a negative remainder.
    std::int64_t days = seconds / kSecondsPerDay;
    std::int64_t rest = seconds % kSecondsPerDay;
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    const CivilDate date = civilFromDays(days);
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%04lld-%02u-%02u %02d:%02d:%02d",
                                static_cast<long long>(date.year), date.month, date.day,
                                int(rest / 3600), int(rest / 60 % 60), int(rest % 60));
    return std::string(text, std::size_t(n));
}

// Accepts only ASCII digits, with no sign or spaces; an empty view yields 0.
std::optional<std::int64_t> digits(std::string_view text)
{
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::string dateTimeText(double days)
{
    // Beyond about ±27 million years seconds no longer fit; Access stays within years 100–9999.
    if (!std::isfinite(days) || std::fabs(days) > 1e10) {
        char text[32];
        // The shortest text that reads back as the same double; NaN and the infinities also come
        // out as text here.
        const auto end = std::to_chars(text, text + sizeof text, days).ptr;
        return std::string(text, end);
    }
    // The fraction counts forward from the truncated day on either side of zero, so its magnitude
    // is used. -1.25 gives whole -1 and 21600 seconds, which lands on 1899-12-29 06:00.
    const double whole = std::trunc(days);
    auto timeOfDay =
        static_cast<std::int64_t>(std::llround(std::fabs(days - whole) * double(kSecondsPerDay)));
    // Rounding can reach 86400, which secondsText carries into the next day. Only on the last Jet
    // day is it held at 23:59:59.
    if (whole >= double(kLastJetDay))
        timeOfDay = std::min(timeOfDay, kSecondsPerDay - 1);
    return secondsText((static_cast<std::int64_t>(whole) + kJetEpoch) * kSecondsPerDay + timeOfDay);
}

std::optional<std::string> extendedDateTimeText(std::string_view stored)
{
    // Days sit at offsets 0..18, seconds at 20..31 and ticks at 32..38. The last three bytes are
    // never read.
    if (stored.size() != kExtendedDateTimeBytes || stored[19] != ':')
        return std::nullopt;
    const auto days = digits(stored.substr(0, 19));
    const auto seconds = digits(stored.substr(20, 12));
    const auto ticks = digits(stored.substr(32, 7));
    // Days up to year 9999 fit in 19 digits many times over; more would not fit in seconds.
    if (!days || !seconds || !ticks || *days > 100'000'000 || *seconds >= kSecondsPerDay)
        return std::nullopt;
    char fraction[24];
    // Zero-pads to seven digits, so 5 ticks print as .0000005.
    std::snprintf(fraction, sizeof fraction, ".%07lld", static_cast<long long>(*ticks));
    // The stored days count from 0001-01-01, so adding kCommonEraEpoch gives days from 1970;
    // stored day 0 prints 0001-01-01 00:00:00.
    return secondsText((*days + kCommonEraEpoch) * kSecondsPerDay + *seconds) + fraction;
}

// Reads 16 bytes from b; the 38 characters and their terminator fit in 40.
std::string guidText(const unsigned char* b)
{
    char text[40];
    std::snprintf(text, sizeof text,
                  "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[3],
                  b[2], b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

std::string numericText(const unsigned char* bytes, int scale)
{
    std::array<std::uint32_t, 4> words{}; // the highest first
    for (std::size_t w = 0; w < words.size(); ++w) {
        // Word w starts at byte 1 + 4w, past the sign byte, so `bytes` must hold 17 bytes.
        const unsigned char* p = bytes + 1 + 4 * w;
        words[w] = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                   std::uint32_t(p[3]) << 24;
    }
    std::string digits;
    // Divides until the quotient is zero, producing digits from lowest to highest. A zero value
    // still yields the single digit 0.
    for (bool zero = false; !zero;) {
        // One long division by ten gives the lowest digit.
        std::uint64_t remainder = 0;
        zero = true;
        for (std::uint32_t& word : words) {
            // The remainder is below 10, so part stays below 10·2^32 and fits in 64 bits.
            const std::uint64_t part = (remainder << 32) | word;
            word = std::uint32_t(part / 10);
            remainder = part % 10;
            zero = zero && word == 0;
        }
        digits.insert(digits.begin(), char('0' + remainder));
    }
    scale = std::clamp(scale, 0, 38);
    if (scale > 0) {
        // Pads so that a digit precedes the point: "5" with scale 3 becomes "0005", then "0.005".
        if (digits.size() <= std::size_t(scale))
            digits.insert(0, std::size_t(scale) + 1 - digits.size(), '0');
        digits.insert(digits.size() - std::size_t(scale), 1, '.');
    }
    // A set sign bit adds the minus to any value, zero included.
    if (bytes[0] & 0x80)
        digits.insert(digits.begin(), '-');
    return digits;
}

std::string currencyText(std::int64_t tenThousandths)
{
    // The magnitude as unsigned: the most negative value has no positive counterpart.
    const bool negative = tenThousandths < 0;
    // For the most negative value, the complement plus one gives 2^63, which fits unsigned.
    const std::uint64_t magnitude =
        negative ? ~std::uint64_t(tenThousandths) + 1 : std::uint64_t(tenThousandths);
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%s%llu.%04llu", negative ? "-" : "",
                                static_cast<unsigned long long>(magnitude / 10000),
                                static_cast<unsigned long long>(magnitude % 10000));
    return std::string(text, std::size_t(n));
}

double shortestSingle(float value)
{
    if (!std::isfinite(value))
        return double(value);
    // Scientific: fixed notation would spell out every digit of a large whole value.
    char text[32];
    // Formatting a float gives the fewest digits that read back as that float. Parsing those
    // digits as a double then yields the double nearest the decimal.
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
    double shortest = 0;
    std::from_chars(text, end, shortest);
    return shortest;
}

std::optional<std::string_view> calculatedValue(std::string_view stored)
{
    constexpr std::size_t kLengthAt = 16;
    constexpr std::size_t kValueAt = kLengthAt + 4;
    if (stored.size() < kValueAt)
        return std::nullopt;
    const auto* length = reinterpret_cast<const unsigned char*>(stored.data() + kLengthAt);
    const std::uint32_t size = std::uint32_t(length[0]) | std::uint32_t(length[1]) << 8 |
                               std::uint32_t(length[2]) << 16 | std::uint32_t(length[3]) << 24;
    // Compared with the bytes left after the header, so the size is never added to the offset and
    // cannot wrap.
    if (size > stored.size() - kValueAt)
        return std::nullopt;
    return stored.substr(kValueAt, size);
}

// Tries CP<codePage>, then CP1252. If neither opens, converter_ stays iconv_t(-1) and append keeps
// only ASCII.
CodePageText::CodePageText(int codePage)
{
    const std::string name = "CP" + std::to_string(codePage);
    iconv_t converter = iconv_open("UTF-8", name.c_str());
    if (converter == iconv_t(-1))
        converter = iconv_open("UTF-8", "CP1252");
    converter_ = converter;
}

CodePageText::~CodePageText()
{
    // Only a converter that opened is closed.
    if (converter_ != iconv_t(-1))
        iconv_close(iconv_t(converter_));
}

void CodePageText::append(std::string_view stored, std::string& out)
{
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    if (converter_ == iconv_t(-1)) {
        // No converter at all: what ASCII there is, and a replacement for the rest.
        for (const char c : stored)
            out += (static_cast<unsigned char>(c) < 0x80) ? std::string_view(&c, 1) : kReplacement;
        return;
    }
    // Clears any shift state left by an earlier value before converting this one.
    iconv(iconv_t(converter_), nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(stored.data());
    std::size_t inLeft = stored.size();
    std::array<char, 4096> buffer;
    while (inLeft > 0) {
        char* to = buffer.data();
        std::size_t toLeft = buffer.size();
        const std::size_t done = iconv(iconv_t(converter_), &in, &inLeft, &to, &toLeft);
        out.append(buffer.data(), buffer.size() - toLeft);
        // E2BIG only means the 4096-byte buffer filled. Its bytes are already appended, and the
        // loop resumes where iconv stopped; success has consumed all input.
        if (done != std::size_t(-1) || errno == E2BIG)
            continue;
        // A byte the code page does not define, or a lead byte without its trail at the end.
        out += kReplacement;
        // Skips one byte and resets the state, so each undefined byte becomes one U+FFFD. A lead
        // byte cut off at the end becomes one replacement and ends the input.
        ++in;
        --inLeft;
        iconv(iconv_t(converter_), nullptr, nullptr, nullptr, nullptr);
    }
}

} // namespace archive::reader
