// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Values whose stored form libmdb does not turn into the value Access shows, decoded here: dates
// and times of every year, the extended date and time of Access 2019, replication ids, text in a
// Jet 3 file's code page, and the wrapping of a calculated column's value.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace archive::reader {

// Column types libmdb does not name.
inline constexpr int kBigIntType = 0x13;
inline constexpr int kExtendedDateTimeType = 0x14;
// An extended date and time takes this many bytes: 19 digits of days since 0001-01-01, a colon,
// 12 digits of seconds into the day, 7 digits of its hundreds of nanoseconds, and 3 more.
inline constexpr std::size_t kExtendedDateTimeBytes = 42;

// "YYYY-MM-DD HH:MM:SS", to the nearest second, of a Jet date: whole days since 1899-12-30
// (negative before it) and the time of day as the fraction, which counts forward on either side
// of that day (-1.25 is 1899-12-29 06:00). A value no date could take gives its number. The last
// second Access stores, 9999-12-31 23:59:59, is never rounded up into a year 10000.
std::string dateTimeText(double days);

// "YYYY-MM-DD HH:MM:SS.fffffff" of an extended date and time; nothing when the bytes are not one.
std::optional<std::string> extendedDateTimeText(std::string_view stored);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" of the 16 bytes of a replication id: the first three
// groups are stored little-endian, the last two as they are shown.
std::string guidText(const unsigned char* bytes);

// The decimal text of a Jet 4 numeric value (17 bytes: the sign in the first byte's high bit,
// then a 128-bit whole number as four 32-bit little-endian words, the highest first), with
// `scale` digits after the point.
std::string numericText(const unsigned char* bytes, int scale);

// The decimal text of a Currency value, exact: the stored whole number of ten-thousandths, with
// all four digits after the point ("-0.5000").
std::string currencyText(std::int64_t tenThousandths);

// A Single as the double of its shortest decimal form: 0.1f gives 0.1, as Access shows it, not
// 0.10000000149011612.
double shortestSingle(float value);

// The value inside a calculated column's stored bytes: 16 bytes of Access's own, the value's
// length (u32), the value, and padding. Nothing when the bytes cannot hold that much.
std::optional<std::string_view> calculatedValue(std::string_view stored);

// Text stored in a Windows code page, as Jet 3 files keep theirs, turned into UTF-8. A byte the
// code page does not define becomes U+FFFD. A code page the system does not know is read as
// 1252, the one Access uses unless told otherwise.
class CodePageText final
{
public:
    explicit CodePageText(int codePage);
    ~CodePageText();
    CodePageText(const CodePageText&) = delete;
    CodePageText& operator=(const CodePageText&) = delete;

    void append(std::string_view stored, std::string& out);

private:
    void* converter_;
};

} // namespace archive::reader
