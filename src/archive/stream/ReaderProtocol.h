// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The byte stream the reading helper writes to its standard output and the loader reads.
// All integers are little-endian.
//
//   stream  := magic version (table | leftout)* later trailer
//   magic   := "KVJR"             version := u8 (kVersion)
//   table   := 'T' name:str16 columnCount:u16 (kind:u8 name:str16)* row* end
//   end     := 'E' rowCount:u64 | leftout
//   leftout := 'X' name:str16 reason:str16
//   row     := 'R' cell{columnCount}
//   cell    := 0 (NULL) | 1 i64 | 2 f64 | 3 text:str32 (UTF-8) | 4 blob:str32 | 5 (later)
//   later   := 'L' laterCount:u64 ('V' cell)*
//   trailer := 'Z' tableCount:u32 totalRows:u64 "KVJR"
//   str16   := u16 length, bytes      str32 := u32 length, bytes
//
// A table found damaged is left out ('X', with why), before its rows or after some of them, which
// the loader then drops; the tables it was told to read whole are never left out, their damage
// ends the stream instead. Only those tables' long values are sent later, so a table left out
// has none coming.
// A long value kept in a chain of long-value pages may be sent later (tag 5): every table's
// rows come first, so the loader can show the catalogue while the long texts still decode.
// After 'L', one 'V' record per later cell, in the order the later cells came; each holds a
// NULL, text or blob cell. The helper checks every chain's structure before the rows end.
// The trailer counts the tables sent whole. It lets the loader tell a complete stream from one cut
// off by a crash. On failure the helper writes one line to standard error and exits with one of the
// codes below. StreamWriter.h writes the stream, StreamDecoder.h reads it.

#include <array>
#include <cstdint>

namespace archive::reader {

inline constexpr char kMagic[4] = {'K', 'V', 'J', 'R'};
inline constexpr std::uint8_t kVersion = 3;

enum Tag : std::uint8_t {
    TableTag = 'T',
    RowTag = 'R',
    EndOfTableTag = 'E',
    LeftOutTag = 'X',
    LaterValuesTag = 'L',
    LaterValueTag = 'V',
    TrailerTag = 'Z',
};

enum ColumnKind : std::uint8_t {
    IntegerColumn = 1,
    RealColumn = 2,
    TextColumn = 3,
    BlobColumn = 4,
};

enum CellTag : std::uint8_t {
    NullCell = 0,
    IntegerCell = 1,
    RealCell = 2,
    TextCell = 3,
    BlobCell = 4,
    LaterCell = 5,
};

// Long values shorter than this are sent with their rows: they cost little to decode.
inline constexpr std::uint32_t kLaterValueBytes = 512;

// Largest single value either side accepts; anything larger is taken as damage.
inline constexpr std::uint32_t kMaxValueBytes = 1u << 30;

// The most text and blob bytes a whole file may decode to. Stored text never grows by more than
// 2.4 times on the way to UTF-8 (a date or a GUID as text; Persian stays about 1:1), and every
// stored byte belongs to one value only, so anything beyond this is damage. Both sides hold to
// it: the helper to stop early, the loader to keep its own memory bounded whatever it is sent.
inline constexpr std::uint64_t valueBudget(std::uint64_t fileSize)
{
    return 3 * fileSize + (std::uint64_t(1) << 20);
}
// Every value takes at least one bit of the file (a yes/no value is a bit of the null mask).
inline constexpr std::uint64_t cellBudget(std::uint64_t fileSize)
{
    return 8 * fileSize + 4096;
}

// Environment variables libmdb reads: MDBPATH makes mdb_open search folders (and loop for ever on
// an empty entry), the others change text conversion or turn on debug output. The helper runs
// without them.
inline constexpr std::array<const char*, 5> kLibmdbEnvironment = {
    "MDBPATH", "MDBICONV", "MDB_ICONV", "MDB_JET3_CHARSET", "MDBOPTS"};

enum ExitCode : int {
    ExitOk = 0,
    ExitUsage = 2,
    ExitNotADatabase = 3,
    ExitDamaged = 4,
    ExitUnreadable = 5,
};

} // namespace archive::reader
