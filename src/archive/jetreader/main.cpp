// kavresh-jet-reader FILE
//
// Reads every user table of a Jet (.mdb) file with libmdb and writes it to standard output in
// the stream described in archive/ReaderProtocol.h. It runs as a separate process because
// libmdb crashes or loops on some damaged files; the loader turns such an end into a message.

#include "JetText.h"
#include "archive/ReaderProtocol.h"

// glib first: mdbtools.h wraps its own glib include in extern "C".
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <glib.h>
#include <mdbtools.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace archive::reader {
namespace {

constexpr const char* kProgram = "kavresh-jet-reader";
int errorFd = 2;

[[noreturn]] void fail(ExitCode code, const std::string& message)
{
    const std::string line = std::string(kProgram) + ": " + message + "\n";
    [[maybe_unused]] ssize_t n = ::write(errorFd, line.data(), line.size());
    std::_Exit(code);
}

// libmdb prints warnings to stderr and, with debug options, to stdout. Both are pointed at
// /dev/null; the stream goes to a duplicate of the original stdout and our one error line to a
// duplicate of the original stderr.
int takeOverStandardStreams()
{
    errorFd = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (errorFd < 0)
        errorFd = 2;
    const int out = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (out < 0)
        fail(ExitUsage, "cannot use standard output");
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::close(null);
    }
    return out;
}

// A damaged file must not let libmdb eat the machine; the loader also stops us on a stall.
void limitResources()
{
    const rlimit memory{rlim_t(3) << 30, rlim_t(3) << 30};
    setrlimit(RLIMIT_AS, &memory);
    const rlimit cpu{600, 610};
    setrlimit(RLIMIT_CPU, &cpu);
    const rlimit core{0, 0};
    setrlimit(RLIMIT_CORE, &core);
}

// MDBPATH makes mdb_open search folders (and loop on an empty entry), the others change text
// conversion or turn on debug output.
void clearLibmdbEnvironment()
{
    for (const char* name : {"MDBPATH", "MDBICONV", "MDB_ICONV", "MDB_JET3_CHARSET", "MDBOPTS"})
        ::unsetenv(name);
}

class StreamWriter final
{
public:
    explicit StreamWriter(int fd) : fd_(fd) { buffer_.reserve(kFlushSize + 4096); }

    void u8(std::uint8_t v) { buffer_.push_back(static_cast<char>(v)); }
    void u16(std::uint16_t v) { raw(&v, 2); }
    void u32(std::uint32_t v) { raw(&v, 4); }
    void u64(std::uint64_t v) { raw(&v, 8); }
    void i64(std::int64_t v) { raw(&v, 8); }
    void f64(double v) { raw(&v, 8); }
    void bytes(const char* p, std::size_t n) { buffer_.append(p, n); }
    void str16(const std::string& s)
    {
        u16(static_cast<std::uint16_t>(s.size()));
        buffer_.append(s);
    }
    void str32(const char* data, std::size_t size)
    {
        u32(static_cast<std::uint32_t>(size));
        buffer_.append(data, size);
        if (buffer_.size() >= kFlushSize)
            flush();
    }
    void endOfRecord()
    {
        if (buffer_.size() >= kFlushSize)
            flush();
    }
    void flush()
    {
        const char* p = buffer_.data();
        std::size_t left = buffer_.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_, p, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                std::_Exit(ExitUsage); // the reader of the stream is gone
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        buffer_.clear();
    }

private:
    static constexpr std::size_t kFlushSize = 256 * 1024;
    void raw(const void* p, std::size_t n) { buffer_.append(static_cast<const char*>(p), n); }

    int fd_;
    std::string buffer_;
};

std::uint16_t le16(const unsigned char* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}
std::uint32_t le32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

ColumnKind kindOf(int type)
{
    switch (type) {
    case MDB_BOOL:
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_COMPLEX:
        return IntegerColumn;
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_MONEY:
    case MDB_NUMERIC:
        return RealColumn;
    case MDB_TEXT:
    case MDB_MEMO:
    case MDB_DATETIME:
    case MDB_REPID:
        return TextColumn;
    default:
        return BlobColumn;
    }
}

class TableReader final
{
public:
    TableReader(MdbHandle* mdb, StreamWriter& out, std::uint64_t fileSize)
        : mdb_(mdb), out_(out), fileSize_(fileSize), jet3_(mdb->f->jet_version == MDB_VER_JET3)
    {
    }

    // Streams one table; returns its row count.
    std::uint64_t read(MdbCatalogEntry* entry)
    {
        const std::string name = entry->object_name;
        name_ = name;
        if (name.empty())
            damaged("a table has no name");
        MdbTableDef* table = mdb_read_table(entry);
        if (!table)
            damaged("the definition of table \"" + name + "\" cannot be read");
        if (!mdb_read_columns(table) || table->num_cols == 0 || table->num_cols > 4096)
            damaged("the columns of table \"" + name + "\" cannot be read");

        out_.u8(TableTag);
        out_.str16(name);
        out_.u16(static_cast<std::uint16_t>(table->num_cols));
        for (unsigned i = 0; i < table->num_cols; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
            if (col->name[0] == '\0')
                damaged("a column of table \"" + name + "\" has no name");
            out_.u8(kindOf(col->col_type));
            out_.str16(col->name);
        }

        std::vector<MdbField> fields(table->num_cols);
        std::uint64_t rows = 0;
        mdb_rewind_table(table);
        while (mdb_fetch_row(table)) {
            writeRow(table, fields);
            ++rows;
        }
        // libmdb skips rows it cannot read without a word; the count in the table's
        // definition is how we notice a table that came back short.
        if (rows != table->num_rows)
            damaged("table \"" + name + "\" holds " + std::to_string(table->num_rows) +
                    " rows, but " + std::to_string(rows) + " could be read");
        out_.u8(EndOfTableTag);
        out_.u64(rows);
        mdb_free_tabledef(table);
        return rows;
    }

private:
    [[noreturn]] void damaged(const std::string& what) { fail(ExitDamaged, what); }

    void writeRow(MdbTableDef* table, std::vector<MdbField>& fields)
    {
        // mdb_fetch_row leaves the row's page in pg_buf and cur_row one past it; cracking the
        // row again gives each value's place and its null bit (libmdb's bound buffers cannot
        // tell NULL from the empty text and cut long texts at the bind size).
        int start = 0;
        size_t size = 0;
        if (mdb_find_row(mdb_, int(table->cur_row) - 1, &start, &size) != 0)
            damaged("a row of table \"" + name_ + "\" cannot be located");
        start &= 0x1fff;
        if (mdb_crack_row(table, start, size, fields.data()) < 0)
            damaged("a row of table \"" + name_ + "\" cannot be read");

        out_.u8(RowTag);
        for (unsigned i = 0; i < table->num_cols; ++i) {
            const MdbField& field = fields[i];
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, field.colnum));
            writeCell(col, field);
        }
        out_.endOfRecord();
    }

    // The value's first `bytes` bytes in the row's page, checked to lie within it.
    const unsigned char* fixed(const MdbField& field, int bytes)
    {
        if (bytes < 0 || field.start < 0 || field.start + bytes > int(mdb_->fmt->pg_size) ||
            field.siz < bytes)
            damaged("a value in table \"" + name_ + "\" lies outside its page");
        return mdb_->pg_buf + field.start;
    }

    void writeCell(MdbColumn* col, const MdbField& field)
    {
        if (col->col_type == MDB_BOOL) {
            // A yes/no value is stored in the null bit itself.
            out_.u8(IntegerCell);
            out_.i64(field.is_null ? 0 : 1);
            return;
        }
        if (field.is_null) {
            out_.u8(NullCell);
            return;
        }
        switch (col->col_type) {
        case MDB_BYTE:
            integer(*fixed(field, 1));
            return;
        case MDB_INT:
            integer(std::int16_t(le16(fixed(field, 2))));
            return;
        case MDB_LONGINT:
        case MDB_COMPLEX:
            integer(std::int32_t(le32(fixed(field, 4))));
            return;
        case MDB_FLOAT: {
            float f;
            std::memcpy(&f, fixed(field, 4), 4);
            real(f);
            return;
        }
        case MDB_DOUBLE:
            real(mdb_get_double(const_cast<unsigned char*>(fixed(field, 8)), 0));
            return;
        case MDB_MONEY: {
            std::int64_t cents;
            std::memcpy(&cents, fixed(field, 8), 8);
            real(double(cents) / 10000.0);
            return;
        }
        case MDB_NUMERIC: {
            fixed(field, 17);
            char* s = mdb_numeric_to_string(mdb_, field.start, col->col_scale, col->col_prec);
            real(std::strtod(s, nullptr));
            g_free(s);
            return;
        }
        case MDB_DATETIME:
            dateTime(mdb_get_double(const_cast<unsigned char*>(fixed(field, 8)), 0));
            return;
        case MDB_REPID: {
            fixed(field, 16);
            char* s = mdb_uuid_to_string(mdb_->pg_buf, field.start);
            text(s, std::strlen(s));
            g_free(s);
            return;
        }
        case MDB_TEXT:
            textValue(fixed(field, field.siz), std::size_t(field.siz));
            return;
        case MDB_MEMO: {
            std::string raw;
            longValue(field, raw);
            textValue(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
            return;
        }
        case MDB_OLE: {
            std::string raw;
            longValue(field, raw);
            blob(raw.data(), raw.size());
            return;
        }
        default:
            blob(reinterpret_cast<const char*>(fixed(field, field.siz)), std::size_t(field.siz));
            return;
        }
    }

    void integer(std::int64_t v)
    {
        out_.u8(IntegerCell);
        out_.i64(v);
    }
    void real(double v)
    {
        out_.u8(RealCell);
        out_.f64(v);
    }
    void text(const char* data, std::size_t size)
    {
        out_.u8(TextCell);
        out_.str32(data, size);
    }
    void blob(const char* data, std::size_t size)
    {
        out_.u8(BlobCell);
        out_.str32(data, size);
    }

    void dateTime(double days)
    {
        struct tm t = {};
        mdb_date_to_tm(days, &t);
        char s[64];
        const std::size_t n = std::strftime(s, sizeof s, "%Y-%m-%d %H:%M:%S", &t);
        text(s, n);
    }

    void textValue(const unsigned char* data, std::size_t size)
    {
        converted_.clear();
        if (!jet3_) {
            appendJet4Text(data, size, converted_);
        } else if (size > 0) {
            // Jet 3 keeps text in the database's code page; libmdb knows it.
            converted_.resize(size * 4 + 16);
            const int n = mdb_unicode2ascii(mdb_, reinterpret_cast<const char*>(data), size,
                                            converted_.data(), converted_.size());
            converted_.resize(n > 0 ? std::size_t(n) : 0);
        }
        text(converted_.data(), converted_.size());
    }

    // Collects the stored bytes of a memo or OLE value: inline, in one long-value row, or in a
    // chain of them. libmdb's own reader loops on a chain that points back to itself and
    // quietly shortens values whose chain does not add up; here both are damage.
    void longValue(const MdbField& field, std::string& raw)
    {
        if (field.siz == 0)
            return;
        if (field.siz < MDB_MEMO_OVERHEAD)
            damaged("a long value in table \"" + name_ + "\" has a short header");
        unsigned char header[MDB_MEMO_OVERHEAD];
        std::memcpy(header, fixed(field, MDB_MEMO_OVERHEAD), MDB_MEMO_OVERHEAD);
        const std::uint32_t word = le32(header);
        const std::uint64_t length = word & 0x3fffffffu;
        std::uint32_t pointer = le32(header + 4);

        if (word & 0x80000000u) {
            const unsigned char* data = fixed(field, field.siz) + MDB_MEMO_OVERHEAD;
            raw.assign(reinterpret_cast<const char*>(data),
                       std::size_t(field.siz) - MDB_MEMO_OVERHEAD);
            return;
        }
        if (length > fileSize_ || length > kMaxValueBytes)
            damaged("a long value in table \"" + name_ + "\" claims " + std::to_string(length) +
                    " bytes");
        raw.reserve(length);
        if (word & 0x40000000u) {
            const auto [data, size] = longValueRow(pointer);
            if (size < length)
                damaged("a long value in table \"" + name_ + "\" is shorter than recorded");
            raw.assign(reinterpret_cast<const char*>(data), length);
            return;
        }
        std::unordered_set<std::uint32_t> visited;
        while (pointer != 0) {
            if (!visited.insert(pointer).second)
                damaged("a long value's chain in table \"" + name_ + "\" loops back on itself");
            const auto [data, size] = longValueRow(pointer);
            if (size < 4 || raw.size() + (size - 4) > length)
                damaged("a long value's chain in table \"" + name_ + "\" does not add up");
            raw.append(reinterpret_cast<const char*>(data) + 4, size - 4);
            pointer = le32(data);
        }
        if (raw.size() != length)
            damaged("a long value's chain in table \"" + name_ + "\" ends early");
    }

    struct Span
    {
        const unsigned char* data;
        std::size_t size;
    };

    Span longValueRow(std::uint32_t pointer)
    {
        void* buf = nullptr;
        int offset = 0;
        size_t size = 0;
        const auto* page = mdb_->alt_pg_buf;
        if (mdb_find_pg_row(mdb_, int(pointer), &buf, &offset, &size) != 0 || page[0] != 0x01 ||
            (pointer & 0xff) >= le16(page + mdb_->fmt->row_count_offset) ||
            offset + size > std::size_t(mdb_->fmt->pg_size))
            damaged("a long value in table \"" + name_ + "\" points at a missing row");
        return {static_cast<const unsigned char*>(buf) + offset, size};
    }

    MdbHandle* mdb_;
    StreamWriter& out_;
    std::uint64_t fileSize_;
    bool jet3_;
    std::string name_;
    std::string converted_;
};

// mdb_read_catalog lists what it could read of the system table without a word about the
// rest; a catalogue that came back short would hide whole tables.
void checkCatalogue(MdbHandle* mdb)
{
    MdbCatalogEntry entry = {};
    entry.mdb = mdb;
    std::strcpy(entry.object_name, "MSysObjects");
    entry.object_type = MDB_TABLE;
    entry.table_pg = 2;
    MdbTableDef* table = mdb_read_table(&entry);
    if (!table || !mdb_read_columns(table))
        fail(ExitDamaged, "the list of tables cannot be read");
    unsigned rows = 0;
    mdb_rewind_table(table);
    while (mdb_fetch_row(table))
        ++rows;
    if (rows != table->num_rows)
        fail(ExitDamaged, "the list of tables is incomplete");
    mdb_free_tabledef(table);
}

int run(const char* argument)
{
    const int streamFd = takeOverStandardStreams();
    limitResources();
    clearLibmdbEnvironment();

    std::string path = argument;
    if (path.empty())
        fail(ExitUsage, "no file given");
    if (path[0] != '/') {
        char cwd[4096];
        if (!::getcwd(cwd, sizeof cwd))
            fail(ExitUnreadable, "the current folder cannot be read");
        path = std::string(cwd) + "/" + path;
    }

    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0)
        fail(ExitUnreadable, std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        fail(ExitUnreadable, "not a regular file");
    const int probe = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (probe < 0)
        fail(ExitUnreadable, std::strerror(errno));
    ::close(probe);
    if (st.st_size < 4096)
        fail(ExitNotADatabase, "not an Access database");

    MdbHandle* mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    if (!mdb)
        fail(ExitNotADatabase, "not an Access database");

    // Jet files are whole pages; a cut one would have libmdb read past its end unnoticed.
    if (st.st_size % mdb->fmt->pg_size != 0)
        fail(ExitDamaged, "the file ends in the middle of a page");
    checkCatalogue(mdb);

    StreamWriter out(streamFd);
    out.bytes(kMagic, sizeof kMagic);
    out.u8(kVersion);

    GPtrArray* catalog = mdb_read_catalog(mdb, MDB_TABLE);
    if (!catalog)
        fail(ExitDamaged, "the list of tables cannot be read");
    // Entries are collected first: reading a table must not disturb the catalogue.
    std::vector<MdbCatalogEntry*> tables;
    for (unsigned i = 0; i < catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
        if (mdb_is_user_table(entry))
            tables.push_back(entry);
    }

    TableReader reader(mdb, out, std::uint64_t(st.st_size));
    std::uint64_t totalRows = 0;
    for (MdbCatalogEntry* entry : tables)
        totalRows += reader.read(entry);

    out.u8(TrailerTag);
    out.u32(static_cast<std::uint32_t>(tables.size()));
    out.u64(totalRows);
    out.bytes(kMagic, sizeof kMagic);
    out.flush();
    mdb_close(mdb);
    return ExitOk;
}

} // namespace
} // namespace archive::reader

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kavresh-jet-reader FILE.mdb\n");
        return archive::reader::ExitUsage;
    }
    return archive::reader::run(argv[1]);
}
