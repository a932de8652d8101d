// SPDX-License-Identifier: GPL-3.0-or-later
// Reading archive files: Access-made fixtures against mdbtools' own export, our writer's files
// read back whole, damaged files and a misbehaving helper turned into messages, and the file
// left as it was.

#include "ArchiveTestSupport.h"
#include "EncodedArchive.h"
#include "archive/ArchiveError.h"
#include "archive/ArchiveLoader.h"
#include "archive/DataSet.h"
#include "archive/jetreader/JetReader.h"
#include "archive/jetreader/JetText.h"
#include "archive/jetreader/JetValues.h"
#include "archive/jetreader/ReadFailure.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <unistd.h>

using archive::ArchiveError;
using archive::Connection;
using archive::DataSet;

namespace {

// Page size of the Jet 4 files written for and read by these tests; the Jet 3 test further down
// uses its own 2048.
constexpr int kPage = 4096;

// Reads four bytes at `at` as little-endian; for example, bytes 01 02 00 00 give 513. Callers keep
// at + 3 inside b.
quint32 le32(const QByteArray& b, qsizetype at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 |
           quint32(uchar(b[at + 2])) << 16 | quint32(uchar(b[at + 3])) << 24;
}
// Two-byte little-endian read; for example, bytes DA 0F give 0x0FDA.
quint16 le16(const QByteArray& b, qsizetype at)
{
    return quint16(uchar(b[at]) | uchar(b[at + 1]) << 8);
}
// Overwrites two bytes in place, low byte first; b must already reach at + 1.
void put16(QByteArray& b, qsizetype at, quint16 v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char(v >> 8);
}
// Overwrites four bytes in place, low byte first.
void put32(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

// A page counts as long-value only if it lies wholly inside the file, starts with the byte 1 and
// has "LVAL" in bytes 4 to 7, so a page number read from a damaged pointer never indexes past the
// end.
bool isLongValuePage(const QByteArray& file, quint32 page)
{
    const qsizetype at = qsizetype(page) * kPage;
    return at + kPage <= file.size() && file[at] == 1 && file.mid(at + 4, 4) == "LVAL";
}

// Returns an empty array when the file cannot be opened.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE here record a failure and return from this helper only, not from the test
// that called it.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Rows of a table as mdbtools' own exporter reports them.
QList<QJsonObject> mdbJson(const QString& file, const QString& table)
{
    // Runs mdbtools' exporter, which prints one JSON object per row on its own line; after 30
    // seconds without an end it returns no rows, so the caller's row count check fails.
    QProcess p;
    p.start(QStringLiteral("mdb-json"), {file, table});
    if (!p.waitForFinished(30000))
        return {};
    QList<QJsonObject> rows;
    // Blank lines, including the empty piece after the final newline, are skipped.
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            rows << QJsonDocument::fromJson(line).object();
    return rows;
}

using Mutation = std::function<void(QByteArray&)>;

// The article table's definition page and its column descriptors, as our writer lays them out.
constexpr int kDefinitionPage = 4;
// Column descriptors start 63 bytes into the definition page and take 25 bytes each. For example,
// column 3 lies at 4 × 4096 + 63 + 75 = 16522.
qsizetype columnDescriptor(int column)
{
    return qsizetype(kDefinitionPage) * kPage + 63 + 25 * column;
}
// The article table's variable-length columns in the order of their offset entries; used as the
// index i of StoredRow::var, where 5, one past Season, is the end of the data.
enum VarColumn { Authr, TitrAsli, Matn, Page, Season };

// One stored article row: where it lies in the file, and its variable values.
struct StoredRow
{
    // Start of the page in the file, not a page number.
    qsizetype page;  // file offset of its page
    // Changing the entry at this index moves where the row starts.
    int slot;        // its index in the page's row table
    // The row spans [start, end); end is where the row laid out before it begins, or the page's
    // end for the first row.
    qsizetype start; // file offsets of the row
    qsizetype end;
    // Read as a signed 16-bit value from the two bytes that follow the column count.
    int id;

    // The null mask is the row's last bytes; for the article table's 7 columns it is one byte, so
    // maskEnd() - 3 is the two-byte count of variable values.
    qsizetype maskEnd() const { return end; }
    // File offset of the u16 holding variable column i's start (i = count: the end of data).
    qsizetype varOffsetAt(const QByteArray& b, int i) const
    {
        const int columns = le16(b, start);
        // Working back from the end, the row holds the null mask ((columns + 7) / 8 bytes), then
        // the two-byte variable count, then the offset entries, entry i + 1 lying two bytes before
        // entry i. With 7 columns, entry 0 is at end - 5 and entry 5 at end - 15.
        return end - (columns + 7) / 8 - 4 - 2 * i;
    }
    // File offsets of variable column i's value.
    std::pair<qsizetype, qsizetype> var(const QByteArray& b, int i) const
    {
        // Both offsets are relative to the row's start; value i runs up to where value i + 1
        // begins.
        return {start + le16(b, varOffsetAt(b, i)), start + le16(b, varOffsetAt(b, i + 1))};
    }
};

// Collects every row of the article table by scanning all pages for those whose first byte is 1
// and whose bytes 4 to 7 name definition page 4. Each page's row count sits at offset 12, with
// two-byte entries from offset 14.
std::vector<StoredRow> storedRows(const QByteArray& b)
{
    std::vector<StoredRow> rows;
    for (qsizetype page = 0; page + kPage <= b.size(); page += kPage) {
        if (b[page] != 1 || le32(b, page + 4) != quint32(kDefinitionPage))
            continue;
        // Rows are laid from the page's end downward, so row i ends where row i - 1 begins. For
        // example, if row 0 starts at 0xFDA it runs to the page's end at 0x1000.
        qsizetype end = page + kPage;
        for (int i = 0; i < le16(b, page + 12); ++i) {
            // Only the low 13 bits of an entry are taken as the row's offset within the page.
            const qsizetype start = page + (le16(b, page + 14 + 2 * i) & 0x1fff);
            rows.push_back({page, i, start, end, int(qint16(le16(b, start + 2)))});
            end = start;
        }
    }
    return rows;
}

StoredRow rowWithId(const QByteArray& b, int id)
{
    for (const StoredRow& row : storedRows(b))
        if (row.id == id)
            return row;
    // qFatal aborts the whole run; a mutation whose row is missing cannot build its damaged file.
    qFatal("no row with Id %d", id);
}

} // namespace

// Lets a Mutation be carried in a QTest data column.
Q_DECLARE_METATYPE(Mutation)

class TestArchiveReading final : public QObject
{
    Q_OBJECT

private:
    // Holds every file the tests write; kept when KAVRESH_KEEP_TEST_FILES is set.
    QTemporaryDir dir_;
    QString good_;     // a written archive with a long memo in a chain of long-value rows
    QString longText_; // that memo
    // Memos of every kind: Id % 3 == 0 inline, == 1 in one long-value row, == 2 a chain.
    QString mixed_;
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Connects with a 3-second stall limit and returns the ArchiveError's message, or an empty
    // string if the file opens. elapsedMs is set only when an error is thrown, so callers start it
    // at a value that already passes their time check.
    QString openError(const QString& file, qint64* elapsedMs = nullptr)
    {
        Connection c;
        c.setStallTimeout(std::chrono::milliseconds(3000));
        QElapsedTimer timer;
        timer.start();
        try {
            testsupport::connect(c, file);
        } catch (const ArchiveError& e) {
            if (elapsedMs)
                *elapsedMs = timer.elapsed();
            return e.message();
        }
        return QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        dir_.setAutoRemove(qEnvironmentVariableIsEmpty("KAVRESH_KEEP_TEST_FILES"));
        // The long memo for Id 7; every other row gets 200 + id characters.
        longText_ = testsupport::corpusText(20000);
        std::vector<tools::ArticleRow> rows;
        // No1 is id / 10 + 1, so Ids 1 to 9 have No1 1 and Id 11 has 2, which is what the queries
        // below rely on.
        for (int id = 1; id <= 300; ++id)
            rows.push_back(testsupport::article(
                id, id / 10 + 1, QStringLiteral("عنوان %1").arg(id), QStringLiteral("نویسنده"),
                id == 7 ? longText_ : testsupport::corpusText(200 + id)));
        good_ = path(QStringLiteral("good.mdb"));
        tools::writeArchive(good_, rows);

        rows.clear();
        for (int id = 1; id <= 120; ++id) {
            // The Id's remainder by 3 picks the memo's size. For example, Id 4 gets 604
            // characters, Id 5 gets 5005, and Id 6 gets the short "متن 6".
            const QString text = id % 3 == 0   ? QStringLiteral("متن %1").arg(id)
                                 : id % 3 == 1 ? testsupport::corpusText(600 + id)
                                               : testsupport::corpusText(5000 + id);
            rows.push_back(testsupport::article(id, id / 10 + 1, QStringLiteral("عنوان %1").arg(id),
                                                QStringLiteral("نویسنده %1").arg(id), text));
        }
        mixed_ = path(QStringLiteral("mixed.mdb"));
        tools::writeArchive(mixed_, rows);
    }

    void jet4Text_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("text");
        // Plain UTF-16 little-endian: 'a', then the code unit 0x06A9, stored low byte first.
        QTest::newRow("utf-16") << QByteArray("a\0\xA9\x06", 4) << QStringLiteral("aک");
        // The two-byte prefix FF FE switches to one byte per character.
        QTest::newRow("compressed") << QByteArray("\xFF\xFE"
                                                  "abc",
                                                  5)
                                    << QStringLiteral("abc");
        // Within compressed text, a zero byte switches between one-byte and two-byte characters:
        // 'a' as one byte, 0, the two-byte letter, 0, then 'b' as one byte.
        QTest::newRow("compressed, then two-byte run") << QByteArray("\xFF\xFE"
                                                                     "a\0\xA9\x06\0b",
                                                                     8)
                                                       << QStringLiteral("aکb");
        // A single compressed byte becomes the Latin-1 character of that value, here written out
        // as UTF-8.
        QTest::newRow("latin-1 byte") << QByteArray("\xFF\xFE\xE4", 3) << QStringLiteral("ä");
        QTest::newRow("surrogate pair")
            << QByteArray("\x3D\xD8\x00\xDE", 4) << QString::fromUcs4(U"\U0001F600");
        // A high surrogate followed by an ordinary unit gives U+FFFD, and the ordinary unit is
        // kept.
        QTest::newRow("lone surrogate")
            << QByteArray("\x3D\xD8x\0", 4) << QStringLiteral("\uFFFDx");
        // After a switch to two-byte characters, the single byte left over yields nothing at all,
        // not U+FFFD.
        QTest::newRow("odd byte at the end") << QByteArray("\xFF\xFE\0a", 4) << QString();
        // One-, two- and three-byte letters in turn, as an article mixes them.
        const QString mixed = QStringLiteral("a کتاب\u200Cها، 12 € ߿ࠀ.");
        // The string's own UTF-16 units are stored, so the output must cover one-, two- and
        // three-byte UTF-8 sequences around the boundaries of each width.
        QTest::newRow("mixed widths")
            << QByteArray(reinterpret_cast<const char*>(mixed.utf16()), mixed.size() * 2) << mixed;
        QTest::newRow("high surrogate at the end")
            << QByteArray("a\0\x3D\xD8", 4) << QStringLiteral("a\uFFFD");
        // The first high surrogate has no low one after it and becomes U+FFFD; the second pairs
        // normally.
        QTest::newRow("high surrogate twice")
            << QByteArray("\x3D\xD8\x3D\xD8\x00\xDE", 6)
            << QStringLiteral("\uFFFD") + QString::fromUcs4(U"\U0001F600");
        QTest::newRow("lone low surrogate")
            << QByteArray("\x00\xDE\xA9\x06", 4) << QStringLiteral("\uFFFDک");
    }
    void jet4Text()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, text);
        std::string out;
        // Appends the decoded text as UTF-8 to out, which fromStdString then reads back as UTF-8.
        archive::reader::appendJet4Text(reinterpret_cast<const unsigned char*>(stored.constData()),
                                        std::size_t(stored.size()), out);
        QCOMPARE(QString::fromStdString(out), text);
    }

    // Dates as Access shows them: before 1899-12-30 the whole days count back while the
    // fraction still counts forward as the time of day.
    void dateTimes_data()
    {
        QTest::addColumn<double>("days");
        QTest::addColumn<QString>("shown");
        const auto add = [](const char* name, double days, const char* shown) {
            QTest::newRow(name) << days << QString::fromLatin1(shown);
        };
        // As an example, -1.1 goes a whole day back to the 29th, while the .1 of a day counts
        // forward as 2.4 hours, which is 02:24:00.
        add("day zero", 0, "1899-12-30 00:00:00");
        add("a day on", 1.1, "1899-12-31 02:24:00");
        add("a day back", -1.1, "1899-12-29 02:24:00");
        add("a quarter back", -1.25, "1899-12-29 06:00:00");
        add("months back", -94.430035, "1899-09-27 10:19:15");
        add("centuries back", -84533, "1668-07-20 00:00:00");
        add("leap day 2000", 36585, "2000-02-29 00:00:00");
        add("noon", 39387.5, "2007-11-01 12:00:00");
        add("last second", 2958465.999988426, "9999-12-31 23:59:59");
        add("last second and nine tenths", 2958465.9999988424, "9999-12-31 23:59:59");
        add("first day of year 100", -657434, "0100-01-01 00:00:00");
        add("last second of year 100", -657070.999988426, "0100-12-31 23:59:59");
        // A fraction this close to 1 rounds to the next midnight, not to 23:59:59.
        add("rounds to the next day", 0.999999999, "1899-12-31 00:00:00");
        // Values with no date are printed as numbers.
        add("no date", std::numeric_limits<double>::quiet_NaN(), "nan");
        add("far beyond", 1e300, "1e+300");
    }
    void dateTimes()
    {
        QFETCH(double, days);
        QFETCH(QString, shown);
        QCOMPARE(QString::fromStdString(archive::reader::dateTimeText(days)), shown);
    }

    // The values whose stored form is our own to decode.
    void storedValues()
    {
        using namespace archive::reader;
        // An empty optional shows as "(none)", so a failed parse can be compared as text.
        const auto text = [](const std::optional<std::string>& s) {
            return s ? QString::fromStdString(*s) : QStringLiteral("(none)");
        };
        // 738000 days after 0001-01-01, 45296 seconds into it, and 1234567 × 100 ns.
        const std::string extended = "0000000000000738000:0000000452961234567   ";
        QCOMPARE(text(extendedDateTimeText(extended)),
                 QStringLiteral("2021-07-30 12:34:56.1234567"));
        // Any other separator than ':', a value cut to 39 characters, or a non-digit gives no
        // value.
        QCOMPARE(text(extendedDateTimeText("0000000000000738000-0000000452961234567   ")),
                 QStringLiteral("(none)"));
        QCOMPARE(text(extendedDateTimeText(extended.substr(0, 39))), QStringLiteral("(none)"));
        QCOMPARE(text(extendedDateTimeText("000000000000073800x:0000000452961234567   ")),
                 QStringLiteral("(none)"));

        const unsigned char guid[16] = {0x6A, 0x27, 0x39, 0x8E, 0xA8, 0xBC, 0xC4, 0x4A,
                                        0x89, 0x1E, 0x49, 0x91, 0x1D, 0x84, 0x38, 0xDD};
        // As the expected text shows, the first three groups come out with their bytes reversed,
        // and the last eight bytes appear in stored order.
        QCOMPARE(QString::fromStdString(guidText(guid)),
                 QStringLiteral("{8E39276A-BCA8-4AC4-891E-49911D8438DD}"));

        // Sign, then four little-endian words, the highest first.
        const auto numericWords = [](bool negative, std::array<std::uint32_t, 4> words, int scale) {
            // Byte 0 carries only the sign; words[0] is written first and is the most significant.
            // For example, numeric(false, 1, 0, 0) puts 1 in the top word, which gives 2 to the
            // power 96.
            unsigned char b[17] = {};
            b[0] = negative ? 0x80 : 0;
            for (int w = 0; w < 4; ++w)
                for (int i = 0; i < 4; ++i)
                    b[1 + 4 * w + i] = (words[std::size_t(w)] >> (8 * i)) & 0xff;
            return QString::fromStdString(numericText(b, scale));
        };
        const auto numeric = [&](bool negative, std::uint32_t high, std::uint32_t low, int scale) {
            return numericWords(negative, {high, 0, 0, low}, scale);
        };
        // 12345 with scale 2 gives 123.45; a scale larger than the digits pads with zeros, so 5 at
        // scale 2 gives 0.05.
        QCOMPARE(numeric(false, 0, 12345, 2), QStringLiteral("123.45"));
        QCOMPARE(numeric(true, 0, 5, 2), QStringLiteral("-0.05"));
        QCOMPARE(numeric(false, 0, 0, 3), QStringLiteral("0.000"));
        QCOMPARE(numeric(false, 1, 0, 0), QStringLiteral("79228162514264337593543950336"));
        // The most digits a Decimal holds, all of them.
        QCOMPARE(numericWords(true, {0, 0x204fce5e, 0x3e250261, 0x0fffffff}, 10),
                 QStringLiteral("-999999999999999999.9999999999"));

        // Currency to the last of its four digits, at both ends of its range.
        QCOMPARE(currencyText(std::numeric_limits<std::int64_t>::max()),
                 std::string("922337203685477.5807"));
        // Currency is a 64-bit count of ten-thousandths; for example, -5000 gives -0.5000, and the
        // most negative value prints with no overflow on negation.
        QCOMPARE(currencyText(std::numeric_limits<std::int64_t>::min()),
                 std::string("-922337203685477.5808"));
        QCOMPARE(currencyText(-5000), std::string("-0.5000"));
        QCOMPARE(currencyText(0), std::string("0.0000"));
        // A Single as the fewest digits that give it back, however large.
        QCOMPARE(shortestSingle(0.1f), 0.1);
        // The float nearest -8540981760 prints as the shortest decimal that maps back to it, here
        // -8540982000.
        QCOMPARE(shortestSingle(-8540981760.0f), -8540982000.0);
        QCOMPARE(shortestSingle(16777216.0f), 16777216.0);
        QCOMPARE(shortestSingle(3.4028235e38f), 3.4028235e38);

        // A value wrapped as a calculated column stores it: 16 bytes of its own, a four-byte
        // length of 4, "abcd", then padding that must not be returned.
        const std::string wrapped =
            std::string(16, '\x07') + std::string("\x04\0\0\0", 4) + "abcd" + "xyz";
        QCOMPARE(calculatedValue(wrapped).value_or("(none)"), std::string_view("abcd"));
        // 19 bytes cut the length field short, and 23 bytes hold only three of the four recorded
        // value bytes; both give no value.
        QCOMPARE(calculatedValue(wrapped.substr(0, 19)).value_or("(none)"),
                 std::string_view("(none)"));
        QCOMPARE(calculatedValue(wrapped.substr(0, 23)).value_or("(none)"),
                 std::string_view("(none)"));

        std::string decoded;
        // In code page 1252 the byte 0x81 has no character and becomes U+FFFD, while 0x80 is the
        // euro sign.
        CodePageText(1252).append("a\x81\x80", decoded);
        QCOMPARE(QString::fromStdString(decoded), QStringLiteral("a\uFFFD€"));
        decoded.clear();
        CodePageText(1256).append("\xC7\xE1\xED", decoded);
        QCOMPARE(QString::fromStdString(decoded), QStringLiteral("الي"));
    }

    // Files that Access wrote, Jet 4 and Jet 3, read as mdbtools' exporter reads them.
    void accessFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<int>("rows");
        // Columns come as a comma-separated list; rows is the count both the program and mdb-json
        // must report.
        const auto add = [](const char* file, const char* table, const char* columns, int rows) {
            QTest::newRow(file) << QString::fromLatin1(file) << QString::fromLatin1(table)
                                << QString::fromLatin1(columns).split(QLatin1Char(',')) << rows;
        };
        add("testUnicodeCompV2003.mdb", "Table", "ID,Unicode", 8);
        add("mdbreader_V2003_test.mdb", "Table1", "A,B,C,D,E,I", 2);
        add("mdbreader_V1997_test.mdb", "Table1", "A,B,C,D,E,I", 2);
        add("delTestV2003.mdb", "Table", "a,b", 2);
        add("overflowTestV2003.mdb", "Table1", "data1,data3,data4,data7,data9", 7);
        add("test2V2003.mdb", "MSP_PROJECTS", "PROJ_ID,PROJ_NAME,PROJ_PROP_AUTHOR,PROJ_TYPE", 1);
        // libmdb ignores the database password; the data is not encrypted and reads normally.
        add("mdbreader_V2003_with-password.mdb", "Table1", "ID,Data", 3);
    }
    void accessFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QFETCH(int, rows);
        const QString path = testsupport::fixture(file);
        Connection c;
        testsupport::connect(c, path);
        DataSet data(c);
        data.SetCommandText(QStringLiteral("select * from [%1]").arg(table));
        data.Open();
        // The row count comes from the program's own reading; the exporter's count is checked
        // separately below.
        QCOMPARE(data.RecordCount(), rows);

        const QList<QJsonObject> expected = mdbJson(path, table);
        QCOMPARE(expected.size(), rows);
        // Walks the exporter's rows and the data set in step, so both must list the rows in the
        // same order.
        for (const QJsonObject& row : expected) {
            for (const QString& column : columns) {
                const QJsonValue want = row.value(column);
                const auto field = data.FieldByName(column);
                // A column missing from the JSON object, or null there, must read as NULL; JSON
                // numbers are compared as integers and anything else as text.
                if (want.isUndefined() || want.isNull())
                    QVERIFY2(field.IsNull(), qPrintable(column));
                else if (want.isDouble())
                    QCOMPARE(field.AsInteger(), want.toInt());
                else
                    QCOMPARE(field.AsWideString(), want.toString());
            }
            data.Next();
        }
        QVERIFY(data.Eof());
    }

    // Damage in a table besides the archive's own leaves that table out, whether found before
    // its rows or after some of them came: the file opens, the other tables read whole, and a
    // statement on the table left out says why. (Damage in the archive's table refuses the file:
    // structuralDamage.)
    void damagedTableLeftOut_data()
    {
        QTest::addColumn<Mutation>("mutation");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("cause");
        // Table2's rows lie on page 60, Table3's definition on page 33. A row with no columns is
        // one libmdb passes over: the table's row count tells, after two rows came.
        QTest::newRow("a row after the first")
            << Mutation([](QByteArray& b) {
                   // Checks that row 1 on page 60 starts at 0xFDA before writing, so a changed
                   // fixture fails here rather than damaging the wrong bytes.
                   QCOMPARE(le16(b, 60 * kPage + 14 + 2), 0xfda);
                   // A zero column count at the row's start.
                   put16(b, 60 * kPage + 0xfda, 0);
               })
            << "Table2"
            << "table \"Table2\" holds 3 rows, but 2 could be read";
        QTest::newRow("its page map")
            << Mutation([](QByteArray& b) { b[33 * kPage + 55] = char(200); }) << "Table3"
            << "the page map of table \"Table3\" (page 34, row 200) is "
               "missing";
    }
    void damagedTableLeftOut()
    {
        QFETCH(Mutation, mutation);
        QFETCH(QString, table);
        QFETCH(QString, cause);
        QByteArray bytes =
            readAll(testsupport::fixture(QStringLiteral("access/V2000_indexTestV2000.mdb")));
        mutation(bytes);
        const QString file = path(QStringLiteral("one-table-damaged.mdb"));
        writeAll(file, bytes);
        Connection c;
        testsupport::connect(c, file);
        // The row counts of the undamaged fixture; every table other than the damaged one must
        // still give its full count.
        const QMap<QString, int> rows{{"Table1", 4}, {"Table2", 3}, {"Table3", 4}};
        for (const auto& [name, count] : rows.asKeyValueRange()) {
            DataSet data(c);
            data.SetCommandText(QStringLiteral("select * from %1").arg(name));
            if (name != table) {
                data.Open();
                QCOMPARE(data.RecordCount(), count);
                continue;
            }
            try {
                data.Open();
                QFAIL("the damaged table was read");
            } catch (const ArchiveError& e) {
                // The cause follows the opening parenthesis, so it must be the first thing named
                // in the explanation.
                QVERIFY2(e.message().contains(
                             QStringLiteral("the table \"%1\" was left out, the file is damaged "
                                            "there (%2")
                                 .arg(table, cause)),
                         qPrintable(e.message()));
            }
        }
    }

    // Access 2010 keeps a calculated column's value wrapped: 16 bytes of its own, the length,
    // the value, padding. Made here from a text column of an Access file, its values rewrapped
    // in place (a value too short for the wrapping made NULL). A calculated text or memo column
    // records the width 0.
    void calculatedColumn_data()
    {
        QTest::addColumn<bool>("widthZero");
        QTest::newRow("the text's width") << false;
        QTest::newRow("width 0") << true;
    }
    void calculatedColumn()
    {
        QFETCH(bool, widthZero);
        QByteArray b = readAll(testsupport::fixture(QStringLiteral("testUnicodeCompV2003.mdb")));
        constexpr qsizetype definition = 53 * kPage;
        // The descriptor of the "Unicode" column on definition page 53.
        constexpr qsizetype descriptor = definition + 63 + 12 * 2 + 25; // "Unicode", column 1
        // Checks the fixture's type byte and column number before any change, so a different
        // fixture fails here instead of yielding a meaningless file.
        QCOMPARE(uchar(b[descriptor]), 0x0a);
        QCOMPARE(le16(b, descriptor + 5), 1);
        b[0x14] = 3;                                          // the Access 2010 format
        b[descriptor + 16] = char(b[descriptor + 16] | 0xc0); // calculated
        if (widthZero)
            put16(b, descriptor + 23, 0);
        QMap<int, QString> expected;
        // The same row walk as storedRows, over the pages whose bytes 4 to 7 name page 53; here
        // the Id is read as four bytes.
        for (qsizetype page = 0; page + kPage <= b.size(); page += kPage) {
            if (b[page] != 1 || le32(b, page + 4) != 53)
                continue;
            qsizetype end = page + kPage;
            for (int i = 0; i < le16(b, page + 12); ++i) {
                const qsizetype start = page + (le16(b, page + 14 + 2 * i) & 0x1fff);
                const int id = int(le32(b, start + 2));
                // One variable column: its value lies between the first two offsets, which
                // sit before the count and the one-byte null mask.
                const qsizetype from = start + le16(b, end - 5);
                const qsizetype to = start + le16(b, end - 7);
                const QString value = QStringLiteral("calc %1").arg(id);
                // The wrapping needs 20 bytes plus the UTF-16 value. For example, Id 3 gives "calc
                // 3", 12 bytes, so the slot must hold at least 32 bytes; the rest is filled with
                // 0x55 so only the recorded length bounds the value.
                if (to - from >= 20 + 2 * value.size()) {
                    QByteArray wrapped(16, '\x07');
                    wrapped.append(4, '\0');
                    put32(wrapped, 16, quint32(2 * value.size()));
                    wrapped.append(reinterpret_cast<const char*>(value.utf16()), 2 * value.size());
                    wrapped.append(to - from - wrapped.size(), '\x55');
                    b.replace(from, wrapped.size(), wrapped);
                    expected[id] = value;
                } else {
                    // Clears mask bit 0x02, the bit of column number 1 checked above, so this
                    // row's value reads as NULL.
                    b[end - 1] = char(b[end - 1] & ~0x02);
                    expected[id] = QString();
                }
                end = start;
            }
        }
        // All eight rows must have been found, and at least one must be wrapped rather than NULL,
        // so the test cannot pass on NULLs alone.
        QCOMPARE(expected.size(), 8);
        QVERIFY(std::count(expected.begin(), expected.end(), QString()) < 8);
        const QString file = path(QStringLiteral("calculated.accdb"));
        writeAll(file, b);
        Connection c;
        testsupport::connect(c, file);
        DataSet data(c);
        data.SetCommandText(QStringLiteral("select ID, Unicode from [Table]"));
        data.Open();
        QCOMPARE(data.RecordCount(), 8);
        for (; !data.Eof(); data.Next()) {
            const int id = data.FieldByName(QStringLiteral("ID")).AsInteger();
            const auto field = data.FieldByName(QStringLiteral("Unicode"));
            QCOMPARE(field.IsNull(), expected[id].isNull());
            QCOMPARE(field.AsWideString(), expected[id]);
        }
    }

    // libmdb does not ask for the database password; what it reads must be the real rows.
    void passwordProtectedFile()
    {
        Connection c;
        testsupport::connect(
            c, testsupport::fixture(QStringLiteral("mdbreader_V2003_with-password.mdb")));
        DataSet data(c);
        // Reading with no password must still give the real values, which a wrong decoding would
        // not.
        data.SetCommandText(QStringLiteral("select ID, Data from Table1 order by ID"));
        data.Open();
        QStringList rows;
        for (; !data.Eof(); data.Next())
            rows << data.FieldByName(QStringLiteral("ID")).AsString() + QLatin1Char(' ') +
                        data.FieldByName(QStringLiteral("Data")).AsString();
        QCOMPARE(rows, (QStringList{"1 One", "2 Two", "3 Three"}));
    }

    // A Jet 3 file's page maps are checked before libmdb reads them, as a Jet 4 file's are: a
    // map pointer to a row its page does not have crashed it.
    void jet3PageMapMisplaced()
    {
        QByteArray bytes =
            readAll(testsupport::fixture(QStringLiteral("mdbreader_V1997_test.mdb")));
        // Jet 3 pages are half the size of Jet 4's.
        constexpr qsizetype jet3Page = 2048;
        constexpr qsizetype usageMapPointer = 35;          // in a Jet 3 table definition
        QCOMPARE(bytes[0x14], char(0));                    // still a Jet 3 file
        // Points the first table's page map at row 200 of its page.
        bytes[2 * jet3Page + usageMapPointer] = char(200); // the row; page 6 has 15
        const QString file = path(QStringLiteral("jet3.mdb"));
        writeAll(file, bytes);
        const QString message = openError(file);
        QVERIFY2(message.contains(QStringLiteral(
                     "the page map of table \"MSysObjects\" (page 6, row 200) is missing")),
                 qPrintable(message));
    }

    void emptyDatabase()
    {
        Connection c;
        testsupport::connect(c, testsupport::fixture(QStringLiteral("emptyJet4.mdb")));
        DataSet data(c);
        // The query goes to SQLite's own catalogue, so opening an empty Jet file must leave no
        // tables there.
        data.SetCommandText(QStringLiteral("select count(*) as n from sqlite_master where type = "
                                           "'table'"));
        data.Open();
        QCOMPARE(data.FieldByName(QStringLiteral("n")).AsInteger(), 0);
    }

    // Memos of every storage kind come back whole: inline, one long-value row, a chain.
    void memosArriveWhole_data()
    {
        QTest::addColumn<int>("characters");
        // Sizes run from an empty memo up to 1.2 million characters, which take every storage
        // kind.
        for (int n : {0, 1000, 4000, 60000, 300000, 1200000})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void memosArriveWhole()
    {
        QFETCH(int, characters);
        const QString text = testsupport::corpusText(characters);
        // corpusText returns less than asked when the corpus is too short, and that would make the
        // comparison below meaningless.
        QCOMPARE(text.size(), characters);
        const QString file = path(QStringLiteral("memo-%1.mdb").arg(characters));
        tools::writeArchive(
            file,
            {testsupport::article(1, 1, QStringLiteral("t"), QStringLiteral("a"), text),
             testsupport::article(2, 1, QStringLiteral("u"), QString(), QStringLiteral("کوتاه"))});
        Connection c;
        testsupport::connect(c, file);
        DataSet data(c);
        // Both rows carry No1 1, so both are returned, in Id order.
        data.SetCommandText(QStringLiteral("Select * From Kavresh WHERE No1=1 ORDER BY Id"));
        data.Open();
        QCOMPARE(data.FieldByName(QStringLiteral("Matn")).AsWideString(), text);
        QVERIFY(!data.FieldByName(QStringLiteral("Matn")).IsNull());
        data.Next();
        QCOMPARE(data.FieldByName(QStringLiteral("Matn")).AsWideString(), QStringLiteral("کوتاه"));
        // The empty text stays the empty text, not NULL.
        QVERIFY(!data.FieldByName(QStringLiteral("Authr")).IsNull());
    }

    void nullsAndManyPages()
    {
        std::vector<tools::ArticleRow> rows;
        // Remainders by 7, 5 and 3 make No1, Authr and Page NULL independently. For example, Id 35
        // has both No1 and Authr NULL, and Id 105 has all three.
        for (int id = 1; id <= 2500; ++id) {
            auto row = testsupport::article(
                id, id % 7 == 0 ? std::nullopt : std::optional(id / 40),
                QStringLiteral("عنوان %1").arg(id),
                id % 5 == 0 ? std::nullopt : std::optional(QStringLiteral("ن %1").arg(id)),
                QStringLiteral("متن %1").arg(id));
            if (id % 3 == 0)
                row.page.reset();
            rows.push_back(std::move(row));
        }
        const QString file = path(QStringLiteral("many.mdb"));
        tools::writeArchive(file, rows);
        Connection c;
        testsupport::connect(c, file);
        DataSet data(c);
        data.SetCommandText(QStringLiteral("select * from Kavresh order by Id"));
        data.Open();
        QCOMPARE(data.RecordCount(), 2500);
        // Rows must come back in Id order with no gaps, since id counts up with each Next().
        for (int id = 1; !data.Eof(); ++id, data.Next()) {
            QCOMPARE(data.FieldByName(QStringLiteral("Id")).AsInteger(), id);
            QCOMPARE(data.FieldByName(QStringLiteral("No1")).IsNull(), id % 7 == 0);
            QCOMPARE(data.FieldByName(QStringLiteral("Authr")).IsNull(), id % 5 == 0);
            QCOMPARE(data.FieldByName(QStringLiteral("Page")).IsNull(), id % 3 == 0);
            QCOMPARE(data.FieldByName(QStringLiteral("Matn")).AsWideString(),
                     QStringLiteral("متن %1").arg(id));
        }
    }

    void goodFileReadsWhole()
    {
        Connection c;
        testsupport::connect(c, good_);
        DataSet data(c);
        data.SetCommandText(QStringLiteral("Select * From Kavresh WHERE No1=1 ORDER BY Id"));
        data.Open();
        // Id 7 has No1 1, so it is in the result, and it carries the memo stored as a chain.
        QVERIFY(data.Locate(QStringLiteral("Id"), 7));
        QCOMPARE(data.FieldByName(QStringLiteral("Matn")).AsWideString(), longText_);
    }

    // Each damaged file gives a message naming the file, quickly, and never takes us down.
    void damagedFiles_data()
    {
        QTest::addColumn<Mutation>("mutation");
        QTest::addColumn<QString>("cause");
        // A negative size counts back from the end; for example, -100 drops the last 100 bytes.
        const auto truncateTo = [](qsizetype size) {
            return Mutation(
                [size](QByteArray& b) { b.truncate(size >= 0 ? size : b.size() + size); });
        };
        QTest::newRow("zero length") << truncateTo(0) << "not an Access database";
        QTest::newRow("100 bytes") << truncateTo(100) << "not an Access database";
        QTest::newRow("header page only") << truncateTo(kPage) << "damaged";
        // Three pages reach only up to the system table on page 2, and five pages only up to the
        // definitions on page 4.
        QTest::newRow("system table only")
            << truncateTo(3 * kPage) << "the list of tables is incomplete";
        QTest::newRow("definitions only") << truncateTo(5 * kPage) << "damaged";
        QTest::newRow("half") << Mutation([](QByteArray& b) {
            // Half the file, rounded down to a whole page.
            b.truncate(b.size() / 2 / kPage * kPage);
        }) << "damaged";
        QTest::newRow("last page missing") << truncateTo(-kPage) << "damaged";
        QTest::newRow("last page cut") << truncateTo(-100) << "damaged";

        const auto garbage = [](int page) {
            return Mutation([page](QByteArray& b) {
                // Seeded from the page number, so each run writes the same bytes over the whole
                // page.
                QRandomGenerator random(quint32(page) + 1);
                for (qsizetype i = qsizetype(page) * kPage; i < qsizetype(page + 1) * kPage; ++i)
                    b[i] = char(random.bounded(256));
            });
        };
        QTest::newRow("garbage system table definition") << garbage(2) << "damaged";
        QTest::newRow("garbage table definition") << garbage(4) << "damaged";
        QTest::newRow("garbage first data page") << garbage(5) << "damaged";
        QTest::newRow("garbage long-value page") << Mutation([garbage](QByteArray& b) {
            // Fills the first long-value page found from page 5 on.
            for (int p = 5; p < b.size() / kPage; ++p)
                if (isLongValuePage(b, quint32(p)))
                    return garbage(p)(b);
        }) << "damaged";
        QTest::newRow("text file") << Mutation([](QByteArray& b) {
            // Comma-separated text repeated 500 times, far longer than a header page.
            b = QByteArray("Id,No1,Titr_Asli\n1,1,x\n").repeated(500);
        }) << "not an Access database";

        QTest::newRow("zero-length usage map row") << Mutation([](QByteArray& b) {
            // The article table's page map pointer: the bits above the low 8 give the page and the
            // low 8 the row. The row's entry is set to where the row before it starts, or to the
            // page's end for row 0, so the row has no bytes.
            const quint32 map = le32(b, 4 * kPage + 55);
            const qsizetype page = qsizetype(map >> 8) * kPage;
            const int row = int(map & 0xff);
            const quint16 end = row == 0 ? kPage : le16(b, page + 14 + 2 * (row - 1)) & 0x1fff;
            put16(b, page + 14 + 2 * row, end);
        }) << "of page 1 is empty";

        // Looks for a long-value page whose first row starts with a pointer to another long-value
        // page, then points that row back at its own page, row 0.
        QTest::newRow("long-value chain pointing at itself") << Mutation([](QByteArray& b) {
            for (int p = 5; p < b.size() / kPage; ++p) {
                if (!isLongValuePage(b, quint32(p)))
                    continue;
                const qsizetype page = qsizetype(p) * kPage;
                const qsizetype row = le16(b, page + 14) & 0x1fff;
                const quint32 next = le32(b, page + row);
                if (next != 0 && isLongValuePage(b, next >> 8)) {
                    put32(b, page + row, quint32(p) << 8);
                    return;
                }
            }
            // QFAIL here ends only the lambda; the test goes on with the file unchanged.
            QFAIL("no long-value chain in the file");
        }) << "its own chain reached before";
    }
    void damagedFiles()
    {
        QFETCH(Mutation, mutation);
        QFETCH(QString, cause);
        // Each damaged file starts from the same good archive, with the long chained memo on Id 7.
        QByteArray bytes = readAll(good_);
        mutation(bytes);
        const QString file = path(QStringLiteral("damaged.mdb"));
        writeAll(file, bytes);

        qint64 elapsed = -1;
        const QString message = openError(file, &elapsed);
        QVERIFY2(message.startsWith(QStringLiteral("Cannot open the archive \"%1\": ").arg(file)),
                 qPrintable(message));
        QVERIFY2(message.contains(cause), qPrintable(message));
        // With a stall limit of 3 seconds, every failure must be reported within 8.
        QVERIFY2(elapsed < 8000, qPrintable(QString::number(elapsed)));
    }

    // Damage to the file's structure that libmdb reads as data; each must end in the message
    // naming what did not fit, not in wrong rows.
    void structuralDamage_data()
    {
        QTest::addColumn<Mutation>("mutation");
        QTest::addColumn<QString>("cause");
        // File offset where row id's Matn value begins; its first 12 bytes are what the mutations
        // copy or change.
        const auto memoHeader = [](const QByteArray& b, int id) {
            return rowWithId(b, id).var(b, Matn).first;
        };
        QTest::newRow("memo pointing at another article's long-value row")
            << Mutation([memoHeader](QByteArray& b) {
                   // Ids 11 and 14 both have a remainder of 2, so both memos are chains, and row
                   // 14 is left pointing at row 11's chain.
                   const QByteArray eleven = b.mid(memoHeader(b, 11), 12);
                   b.replace(memoHeader(b, 14), 12, eleven);
               })
            << "which another value or its own chain reached before";
        QTest::newRow("many rows sharing one long chain") << Mutation([memoHeader](QByteArray& b) {
            const QByteArray chain = b.mid(memoHeader(b, 2), 12);
            // Ids 5, 8, ..., 120 all have a remainder of 2 and are all pointed at Id 2's chain.
            for (int id = 5; id <= 120; id += 3)
                b.replace(memoHeader(b, id), 12, chain);
        }) << "reached before";
        QTest::newRow("inline memo longer than recorded") << Mutation([memoHeader](QByteArray& b) {
            // Id 6 holds its memo inline; lowering the low byte of its recorded length by 2 leaves
            // more bytes than it records.
            const qsizetype at = memoHeader(b, 6);
            b[at] = char(uchar(b[at]) - 2);
        }) << "records";
        QTest::newRow("one-row memo shorter than its row") << Mutation([memoHeader](QByteArray& b) {
            // Id 7 keeps its memo in one long-value row, now recorded as 2 bytes shorter.
            const qsizetype at = memoHeader(b, 7);
            b[at] = char(uchar(b[at]) - 2);
        }) << "but its long-value row holds";
        QTest::newRow("row overlapping the row before it") << Mutation([](QByteArray& b) {
            const StoredRow row = rowWithId(b, 1);
            // Rows are laid downward, so the next row ends where this one starts; moving its start
            // 8 bytes into this row makes the two overlap.
            put16(b, row.page + 14 + 2 * (row.slot + 1), quint16(row.start - row.page + 8));
        }) << "overlaps the row before it";
        QTest::newRow("row outside its page") << Mutation([](QByteArray& b) {
            const StoredRow row = rowWithId(b, 3);
            // An offset of 0x1FF0 lies beyond the 4096 bytes of the page.
            put16(b, row.page + 14 + 2 * row.slot, 0x1ff0);
        }) << "lies outside the page";
        QTest::newRow("row with fewer columns than its values")
            << Mutation([](QByteArray& b) { put16(b, rowWithId(b, 4).start, 6); })
            << "row 4 of table \"Kavresh\"";
        QTest::newRow("row with more columns than the table")
            << Mutation([](QByteArray& b) { put16(b, rowWithId(b, 4).start, 8); }) << "columns";
        QTest::newRow("variable values out of order") << Mutation([](QByteArray& b) {
            // Swaps the start offsets of Authr and TitrAsli, so the offsets no longer increase.
            const StoredRow row = rowWithId(b, 8);
            const quint16 first = le16(b, row.varOffsetAt(b, Authr));
            put16(b, row.varOffsetAt(b, Authr), le16(b, row.varOffsetAt(b, TitrAsli)));
            put16(b, row.varOffsetAt(b, TitrAsli), first);
        }) << "out of order";
        QTest::newRow("variable value beyond the row") << Mutation([](QByteArray& b) {
            const StoredRow row = rowWithId(b, 9);
            // Entry 5 marks the end of the data; set to the row's whole length, it runs into the
            // offset table and the mask.
            put16(b, row.varOffsetAt(b, 5), quint16(row.end - row.start));
        }) << "outside the row";
        QTest::newRow("overlapping fixed columns")
            << Mutation([](QByteArray& b) { put16(b, columnDescriptor(1) + 21, 1); })
            << "overlapping columns";
        QTest::newRow("text column turned memo")
            << Mutation([](QByteArray& b) { b[columnDescriptor(3)] = 0x0c; })
            << "does not match its type";
        QTest::newRow("integer column turned long")
            << Mutation([](QByteArray& b) { b[columnDescriptor(0)] = 0x04; })
            << "does not match its type";
        QTest::newRow("variable column beyond the table's")
            << Mutation([](QByteArray& b) { put16(b, columnDescriptor(6) + 7, 0x206); })
            << "column \"Season\" of table \"Kavresh\" lies beyond";
        QTest::newRow("two columns with one null bit")
            << Mutation([](QByteArray& b) { b[columnDescriptor(0) + 5] = 1; })
            << "shares its place in the row";
        QTest::newRow("column number beyond the table's")
            << Mutation([](QByteArray& b) { b[columnDescriptor(1) + 5] = char(0xfa); })
            << "has the number 250";
        QTest::newRow("text of an odd number of bytes") << Mutation([](QByteArray& b) {
            // Id 12's TitrAsli starts a byte later, which leaves Authr an odd number of bytes.
            const StoredRow row = rowWithId(b, 12);
            put16(b, row.varOffsetAt(b, TitrAsli), le16(b, row.varOffsetAt(b, TitrAsli)) + 1);
        }) << "odd number of bytes";
        QTest::newRow("list of tables with a column turned long")
            << Mutation([](QByteArray& b) { b[2 * kPage + 63 + 25 * 3] = 0x04; })
            << "column \"Type\" of table \"MSysObjects\" does not match its type";
        // Access keeps fixed-width text too; a variable one marked fixed takes its width of the
        // fixed area where its offset (0) says, on top of Id's.
        QTest::newRow("text column marked fixed")
            << Mutation([](QByteArray& b) { b[columnDescriptor(3) + 15] = 0x03; })
            << "the definition of table \"Kavresh\" has overlapping columns";
        QTest::newRow("row with fewer variable values than columns") << Mutation([](QByteArray& b) {
            const StoredRow row = rowWithId(b, 13);
            // Writes 4 into the count of variable values, one fewer than the five variable
            // columns, so Season has no offset.
            put16(b, row.maskEnd() - 3, 4);
        }) << "has 4 variable values, but column \"Season\"";
        // Type bytes turned into another type of the same size and fixed flag.
        QTest::newRow("text column turned binary")
            << Mutation([](QByteArray& b) { b[columnDescriptor(2)] = 0x09; })
            << "column \"Authr\" of table \"Kavresh\" holds binary data where text belongs";
        QTest::newRow("memo column turned OLE")
            << Mutation([](QByteArray& b) { b[columnDescriptor(4)] = 0x0b; })
            << "column \"Matn\" of table \"Kavresh\" holds binary data where text belongs";
        QTest::newRow("integer column turned yes/no")
            << Mutation([](QByteArray& b) { b[columnDescriptor(1)] = 0x01; })
            << "column \"No1\" of table \"Kavresh\" does not match its type";
        QTest::newRow("list of tables with its Id turned single")
            << Mutation([](QByteArray& b) { b[2 * kPage + 63] = 0x06; })
            << "the list of tables has no column \"Id\"";
        QTest::newRow("list of tables with fewer columns")
            << Mutation([](QByteArray& b) { put16(b, 2 * kPage + 45, 4); })
            << "the list of tables has no column";
        // Variable offsets moved by whole characters and still in order: where a value begins
        // or ends is fixed by what lies beside it.
        QTest::newRow("first variable value apart from the fixed ones")
            << Mutation([](QByteArray& b) {
                   const StoredRow row = rowWithId(b, 10);
                   // Id 10's first variable value now starts 2 bytes after the fixed values end,
                   // leaving a gap between them.
                   put16(b, row.varOffsetAt(b, Authr), le16(b, row.varOffsetAt(b, Authr)) + 2);
               })
            << "has its variable values apart from its fixed ones";
        QTest::newRow("long-value pointer with bytes after it") << Mutation([](QByteArray& b) {
            const StoredRow row = rowWithId(b, 11);
            // Id 11's memo is a chain; moving Page's start 2 bytes later makes Matn's value 14
            // bytes, its 12-byte pointer plus 2.
            put16(b, row.varOffsetAt(b, Page), le16(b, row.varOffsetAt(b, Page)) + 2);
        }) << "column \"Matn\", holds 14 bytes, but its value is kept elsewhere";
        QTest::newRow("text longer than its column")
            << Mutation([](QByteArray& b) { put16(b, columnDescriptor(2) + 23, 8); })
            << "more than its width";
    }
    void structuralDamage()
    {
        QFETCH(Mutation, mutation);
        QFETCH(QString, cause);
        QByteArray bytes = readAll(mixed_);
        mutation(bytes);
        // Fails if a mutation changed nothing, so a case cannot pass on an undamaged file.
        QVERIFY(bytes != readAll(mixed_));
        const QString file = path(QStringLiteral("structure.mdb"));
        writeAll(file, bytes);
        const QString message = openError(file);
        QVERIFY2(
            message.startsWith(
                QStringLiteral("Cannot open the archive \"%1\": the file is damaged (").arg(file)),
            qPrintable(message));
        QVERIFY2(message.contains(cause), qPrintable(message));

        // Encoded, the same damage is found and said in the same words.
        const QString encoded = path(QStringLiteral("structure-encoded.mdb"));
        QVERIFY(testsupport::encodeArchive(file, encoded));
        // The encoded file's path is swapped for the plain one, so the rest of the message must
        // match word for word.
        QCOMPARE(openError(encoded).replace(encoded, file), message);
    }

    // Inputs that once took the helper's decoding down, read in this process as the fuzz target
    // reads them: each must end in the failure that names the damage.
    void decodingSurvives_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<Mutation>("mutation");
        QTest::addColumn<QString>("cause");
        // Jet 3 keeps a row's variable offsets in single bytes; the second one lowered below
        // the first gives the list of tables' "Name" of Table1 a negative size.
        QTest::newRow("Jet 3 table name of negative size")
            << QStringLiteral("mdbreader_V1997_test.mdb") << Mutation([](QByteArray& b) {
                   const qsizetype at = 18 * 2048 + 951;
                   // Checks the two bytes at this offset before changing them, so the offset still
                   // fits the fixture.
                   QCOMPARE(uchar(b[at]), 0x25);
                   QCOMPARE(uchar(b[at + 1]), 0x1f);
                   b[at] = 0x1c;
               })
            << "a table has no name";
    }
    void decodingSurvives()
    {
        QFETCH(QString, fixture);
        QFETCH(Mutation, mutation);
        QFETCH(QString, cause);
        QByteArray bytes = readAll(testsupport::fixture(fixture));
        mutation(bytes);
        const QString file = path(QStringLiteral("decoding.mdb"));
        writeAll(file, bytes);
        // The decoded stream is written to /dev/null and thrown away; O_CLOEXEC keeps the
        // descriptor out of any child process.
        const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        QVERIFY(sink >= 0);
        QString failure;
        try {
            // Decoding runs in this process, so a crash takes down the test rather than being
            // reported as a helper crash.
            archive::reader::readArchive(file.toStdString(), sink, {"Kavresh"});
        } catch (const archive::reader::ReadFailure& e) {
            failure = QString::fromUtf8(e.what());
        }
        ::close(sink);
        QVERIFY2(failure.contains(cause), qPrintable(failure));
    }

    // The undamaged file with every kind of memo reads back as written.
    void mixedMemosReadWhole()
    {
        Connection c;
        testsupport::connect(c, mixed_);
        DataSet data(c);
        data.SetCommandText(QStringLiteral("select Id, Matn from Kavresh order by Id"));
        data.Open();
        QCOMPARE(data.RecordCount(), 120);
        // Compares lengths only. For example, Id 4 must give 604 characters, Id 5 5005, and Id 6
        // the length of "متن 6".
        for (int id = 1; !data.Eof(); ++id, data.Next())
            QCOMPARE(data.FieldByName(QStringLiteral("Matn")).AsWideString().size(),
                     id % 3 == 0 ? QStringLiteral("متن %1").arg(id).size()
                                 : (id % 3 == 1 ? 600 : 5000) + id);
    }

    void missingFile()
    {
        const QString file = path(QStringLiteral("nowhere/Kavresh.mdb"));
        // A missing file gets this exact message, with nothing after the cause.
        QCOMPARE(
            openError(file),
            QStringLiteral("Cannot open the archive \"%1\": the file does not exist").arg(file));
    }

    // The loader's side: whatever the helper does, the connection ends in a message.
    void misbehavingHelper_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("cause");
        // Each script runs as the helper; cause is the part the message must contain.
        QTest::newRow("hangs") << QByteArray("exec sleep 60") << "the reader stopped responding";
        QTest::newRow("hangs mid-stream")
            << QByteArray("printf 'KVJR\\003'; exec sleep 60") << "the reader stopped responding";
        QTest::newRow("crashes") << QByteArray("printf 'KVJR\\003'; kill -SEGV $$")
                                 << "the file is damaged (the reader crashed)";
        QTest::newRow("cut off")
            << QByteArray("printf 'KVJR\\003T\\001\\000t\\001\\000\\001\\002\\000Id'; exit 0")
            << "the reader's output ended early";
        QTest::newRow("garbage") << QByteArray("printf 'hello world'; exit 0")
                                 << "an unknown stream header";
        QTest::newRow("wrong trailer")
            << QByteArray("printf 'KVJR\\003Z\\001\\000\\000\\000\\0\\0\\0\\0\\0\\0\\0\\0KVJR'")
            << "a trailer that does not match";
        QTest::newRow("reports damage")
            << QByteArray("echo 'kavresh-jet-reader: table \"K\" holds 3 rows' >&2; exit 4")
            << "the file is damaged (table \"K\" holds 3 rows)";
        // Never silent long enough to stall, never done.
        const QByteArray table = "printf 'KVJR\\003T\\001\\000t\\001\\000\\001\\002\\000Id'; ";
        // Sends a row every 0.2 seconds, well inside the 1.5-second stall limit, so only the
        // 3-second load deadline can end it.
        QTest::newRow("keeps sending")
            << table + "while :; do printf 'R\\001\\001\\0\\0\\0\\0\\0\\0\\0'; sleep 0.2; done"
            << "the file is damaged (reading it takes far longer than its size needs)";
        // A value as large as the stream allows, far more than the file could hold: refused
        // before it is buffered.
        const QByteArray textTable = "printf 'KVJR\\003T\\001\\000t\\001\\000\\003\\002\\000Tx'; ";
        QTest::newRow("one huge value")
            << textTable + "printf 'R\\003\\000\\000\\000\\100'; exec sleep 60"
            << "the file is damaged (it decodes to more text than the file can hold)";
        // Each round announces a value and then sends 64 KiB of zeros, without end.
        QTest::newRow("endless text")
            << textTable + "while :; do printf 'R\\003\\000\\000\\001\\000'; "
                           "head -c 65536 /dev/zero; done"
            << "it decodes to more text than the file can hold";
    }
    void misbehavingHelper()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, cause);
        const QString helper = path(QStringLiteral("fake-reader"));
        // Owner-executable shell script run in place of the real reader.
        writeAll(helper, "#!/bin/sh\n" + script + "\n");
        QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        Connection c;
        // Both limits are short, so the whole case has to finish within the 6 seconds checked
        // below.
        c.setStallTimeout(std::chrono::milliseconds(1500));
        c.setLoadDeadline(std::chrono::milliseconds(3000));
        c.setHelperPath(helper);
        c.SetConnectionString(archive::jetConnectionString(good_));
        QElapsedTimer timer;
        timer.start();
        try {
            c.SetConnected(true);
            QFAIL("connected");
        } catch (const ArchiveError& e) {
            // Whatever the failure, the message names the archive that was being opened.
            QVERIFY2(e.message().contains(good_), qPrintable(e.message()));
            QVERIFY2(e.message().contains(cause), qPrintable(e.message()));
        }
        // A failed connect leaves the connection closed.
        QVERIFY(!c.Connected());
        QVERIFY(timer.elapsed() < 6000);
    }

    // Connecting begun ahead (while the window is built): the same rows, the same errors, and
    // it can still be ended or given up.
    void connectingAhead()
    {
        // startConnecting begins loading before SetConnected(true), which then finishes or fails
        // the load already under way.
        const auto startAhead = [](Connection& c, const QString& file, const QString& helper) {
            c.setHelperPath(helper);
            c.SetConnectionString(archive::jetConnectionString(file));
            c.startConnecting();
        };
        const QString reader = QStringLiteral(KAVRESH_JET_READER);
        {
            Connection c;
            startAhead(c, good_, reader);
            // Having started a load does not by itself make the connection connected.
            QVERIFY(!c.Connected());
            c.SetConnected(true);
            DataSet data(c);
            data.SetCommandText(QStringLiteral("Select * From Kavresh WHERE Id=7"));
            data.Open();
            QCOMPARE(data.FieldByName(QStringLiteral("Matn")).AsWideString(), longText_);
        }
        {
            Connection c;
            const QString missing = path(QStringLiteral("nowhere/Kavresh.mdb"));
            startAhead(c, missing, reader);
            try {
                c.SetConnected(true);
                QFAIL("connected");
            } catch (const ArchiveError& e) {
                QCOMPARE(e.message(), QStringLiteral("Cannot open the archive \"%1\": the file "
                                                     "does not exist")
                                          .arg(missing));
            }
            // Another file named after the start: that one is read.
            startAhead(c, missing, reader);
            c.SetConnectionString(archive::jetConnectionString(mixed_));
            c.SetConnected(true);
            DataSet data(c);
            data.SetCommandText(QStringLiteral("Select * From Kavresh"));
            data.Open();
            QCOMPARE(data.RecordCount(), 120);
        }
        // A helper that never answers: ended by the progress callback, or by giving up the
        // connection, within moments.
        const QString helper = path(QStringLiteral("silent-reader"));
        writeAll(helper, "#!/bin/sh\nexec sleep 60\n");
        QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QElapsedTimer timer;
        timer.start();
        {
            Connection c;
            startAhead(c, good_, helper);
            int calls = 0;
            // Returns false on the third call, which ends the load with LoadEnded after exactly
            // three calls.
            c.setLoadProgress([&calls](std::uint64_t) { return ++calls < 3; });
            QVERIFY_THROWS_EXCEPTION(archive::LoadEnded, c.SetConnected(true));
            QCOMPARE(calls, 3);
            QVERIFY(!c.Connected());
        }
        {
            // Destroying a connection whose load is still running must not wait for the helper's
            // 60-second sleep.
            Connection c;
            startAhead(c, good_, helper);
        }
        // Both silent-helper blocks together must finish within 3 seconds.
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    }

    void missingHelper()
    {
        Connection c;
        c.setHelperPath(path(QStringLiteral("no-such-reader")));
        c.SetConnectionString(archive::jetConnectionString(good_));
        // A helper path that does not exist is reported as an ArchiveError, and the connection
        // stays closed.
        QVERIFY_THROWS_EXCEPTION(ArchiveError, c.SetConnected(true));
        QVERIFY(!c.Connected());
    }

    // The archive is only read, and opens while another process holds it locked.
    void fileIsOnlyRead()
    {
        const QString file = path(QStringLiteral("locked.mdb"));
        QVERIFY(QFile::copy(good_, file));
        // A hash and the modification time, taken before opening, show afterwards that not a byte
        // or timestamp changed.
        const QByteArray before =
            QCryptographicHash::hash(readAll(file), QCryptographicHash::Sha256);
        const QDateTime modified = QFileInfo(file).lastModified();

        QProcess holder;
        // flock holds an exclusive lock on the file and prints "held" once it has it, so the
        // connect below runs while the lock is held.
        holder.start(QStringLiteral("flock"), {QStringLiteral("-x"), file, QStringLiteral("-c"),
                                               QStringLiteral("echo held; exec sleep 30")});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("held"));

        {
            Connection c;
            testsupport::connect(c, file);
            DataSet data(c);
            data.SetCommandText(QStringLiteral("Select * From Kavresh "));
            data.Open();
            // All 300 rows must be read despite the lock.
            QCOMPARE(data.RecordCount(), 300);
        }
        holder.kill();
        holder.waitForFinished();

        QCOMPARE(QCryptographicHash::hash(readAll(file), QCryptographicHash::Sha256), before);
        QCOMPARE(QFileInfo(file).lastModified(), modified);
    }

    void queryTool()
    {
        QProcess query;
        query.start(QStringLiteral(KAVRESH_QUERY),
                    {good_, QStringLiteral("select Id, No1, Authr, null as Missing, Titr_Asli from "
                                           "Kavresh where Id in (3, 11) order by Id")});
        QVERIFY(query.waitForFinished(30000));
        QCOMPARE(query.exitCode(), 0);
        // One JSON line per row; with Ids 3 and 11, the second line is Id 11.
        const QList<QByteArray> lines = query.readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        // Id 11 has No1 11 / 10 + 1 = 2, and the selected null prints as JSON null.
        QCOMPARE(QString::fromUtf8(lines[1]),
                 QStringLiteral("{\"Id\":11,\"No1\":2,\"Authr\":\"نویسنده\",\"Missing\":null,"
                                "\"Titr_Asli\":\"عنوان 11\"}"));

        query.start(QStringLiteral(KAVRESH_QUERY),
                    {good_, QStringLiteral("select nope from Kavresh")});
        QVERIFY(query.waitForFinished(30000));
        // An unknown column makes the tool exit nonzero, with the cause on its error output.
        QVERIFY(query.exitCode() != 0);
        QVERIFY(query.readAllStandardError().contains("no such column: nope"));
    }
};

QTEST_GUILESS_MAIN(TestArchiveReading)
#include "TestArchiveReading.moc"
