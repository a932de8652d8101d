// SPDX-License-Identifier: GPL-3.0-or-later
// The archive writer's files, read back by libmdb, by mdbtools' programs and by mdb-reader.

#include "ArchiveReaders.h"
#include "PageWalk.h"
#include "tools/ArchiveWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <map>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using tools::ArticleRow;
using Rows = std::vector<ArticleRow>;

namespace {

// Real Persian text from the shared corpus, or made-up words where it is missing.
QString corpus()
{
    // The corpus is built once per process. The file names are sorted, so the text and every
    // corpusText slice are the same from run to run whatever order the directory lists them in.
    // Files that fail to open are skipped.
    static const QString text = [] {
        QString all;
        QStringList files;
        QDirIterator it(QStringLiteral(KAVRESH_CORPUS_DIR), {QStringLiteral("*.txt")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        files.sort();
        for (const QString& f : files) {
            QFile file(f);
            if (file.open(QIODevice::ReadOnly))
                all += QString::fromUtf8(file.readAll());
        }
        // The fallback keeps the corpus non-empty, which the modulo in corpusText needs.
        if (all.isEmpty())
            all = QStringLiteral(
                "کتاب‌های كهن و نو، يکی و یکی\r\nسطر دوم از متن "
                "آزمایشی ");
        return all;
    }();
    return text;
}

// `n` characters of corpus text starting near `from`.
QString corpusText(qsizetype n, qsizetype from = 0)
{
    QString s;
    const QString& c = corpus();
    // The start is wrapped into the corpus, then the corpus repeats from its beginning until n
    // characters are gathered. For example, with a 100-character corpus, n = 250 and from = 330:
    // from becomes 30, and the loop takes 70, then 100, then 80 characters. When n is 0, the
    // result is empty.
    from %= c.size();
    while (s.size() < n) {
        s += c.mid(from, n - s.size());
        from = 0;
    }
    return s;
}

ArticleRow row(int id, std::optional<int> no1, std::optional<QString> authr,
               std::optional<QString> titr, std::optional<QString> matn,
               std::optional<QString> page, std::optional<QString> season)
{
    // The last member, the source, is left empty. The parameter order puts the author before the
    // title.
    return ArticleRow{id, no1, authr, titr, matn, page, season, {}};
}

QString show(const std::optional<QString>& s)
{
    if (!s)
        return QStringLiteral("NULL");
    // A long text is shown as its first 40 characters and its length, so a 300K-character memo
    // does not flood a failure message.
    return s->size() > 40 ? QStringLiteral("\"%1…\" (%2 chars)").arg(s->left(40)).arg(s->size())
                          : QStringLiteral("\"%1\"").arg(*s);
}

QString show(const std::optional<int>& n)
{
    return n ? QString::number(*n) : QStringLiteral("NULL");
}

// The first difference between two rows, or an empty text.
QString difference(const ArticleRow& got, const ArticleRow& want)
{
    // The integers are checked first, then the texts in column order. Only the first mismatch is
    // reported, and the source is never compared.
    const std::pair<const char*, std::pair<std::optional<int>, std::optional<int>>> ints[] = {
        {"Id", {got.id, want.id}}, {"No1", {got.no1, want.no1}}};
    for (const auto& [name, v] : ints)
        if (v.first != v.second)
            return QStringLiteral("%1: got %2, want %3").arg(name, show(v.first), show(v.second));
    const std::pair<const char*,
                    std::pair<const std::optional<QString>*, const std::optional<QString>*>>
        texts[] = {{"Authr", {&got.authr, &want.authr}},
                   {"Titr_Asli", {&got.titrAsli, &want.titrAsli}},
                   {"Matn", {&got.matn, &want.matn}},
                   {"Page", {&got.page, &want.page}},
                   {"Season", {&got.season, &want.season}}};
    for (const auto& [name, v] : texts)
        if (*v.first != *v.second)
            return QStringLiteral("%1: got %2, want %3").arg(name, show(*v.first), show(*v.second));
    return {};
}

void compareRows(const Rows& got, const Rows& want)
{
    // The size check comes first so the index below stays in range in both vectors. QCOMPARE
    // returns from this helper when it fails.
    QCOMPARE(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        const QString d = difference(got[i], want[i]);
        // Row numbers in messages count from 1.
        QVERIFY2(d.isEmpty(), qPrintable(QStringLiteral("row %1: %2").arg(i + 1).arg(d)));
    }
}

// libmdb turns each UTF-16 surrogate into '?'.
std::optional<QString> asLibmdbReads(std::optional<QString> s)
{
    if (s)
        for (QChar& c : *s)
            if (c.isSurrogate())
                c = u'?';
    return s;
}

Rows asLibmdbReads(Rows rows)
{
    for (ArticleRow& r : rows) {
        for (auto* s : {&r.authr, &r.titrAsli, &r.matn, &r.page, &r.season})
            *s = asLibmdbReads(*s);
        // The readers give no source path back, so it is cleared before comparing.
        r.source.clear();
    }
    return rows;
}

// What mdbtools' programs print for a value: NULL and the empty text alike, cut at their limit.
QByteArray printed(const std::optional<QString>& s)
{
    // NULL first becomes the empty text, then surrogates become '?', and the result is encoded as
    // UTF-8 and cut at ExportLimit bytes. For example, the 300*1024-character memo is cut,
    // possibly inside a multi-byte character.
    return asLibmdbReads(s).value_or(QString()).toUtf8().left(readers::ExportLimit);
}

QByteArray printed(const std::optional<int>& n)
{
    // A NULL integer is printed as nothing, just like a NULL text.
    return n ? QByteArray::number(*n) : QByteArray();
}

QList<QByteArray> printedRow(const ArticleRow& r)
{
    return {printed(r.id),   printed(r.no1),  printed(r.authr), printed(r.titrAsli),
            printed(r.matn), printed(r.page), printed(r.season)};
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // An unreadable file gives no bytes, and walkArchive then reports too few pages.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Makes any missing parent folders first, so the test data can nest sources in issue folders.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList entries(const QString& dir)
{
    // Hidden and system entries are listed too, so any leftover temporary file is counted.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                               QDir::NoDotAndDotDot);
}

// Sets how commandRefuses supplies the bad article: as a regular file, as a socket that exists but
// cannot be read, or as a path that does not exist.
enum class Source { File, Socket, Missing };

} // namespace

// These declarations let QTest data columns and QFETCH carry these types.
Q_DECLARE_METATYPE(ArticleRow)
Q_DECLARE_METATYPE(Rows)
Q_DECLARE_METATYPE(Source)

class TestArchiveWriter final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    // The four read-back tests share one data table that has a row for each archive written in
    // initTestCase.
    void libmdbReadsEveryValue_data() { archivesTable(); }
    void libmdbReadsEveryValue();
    void mdbReaderReadsEveryValue_data() { archivesTable(); }
    void mdbReaderReadsEveryValue();
    void mdbtoolsProgramsAgree_data() { archivesTable(); }
    void mdbtoolsProgramsAgree();
    void pagesAreConsistent_data() { archivesTable(); }
    void pagesAreConsistent();

    void readArticleSource_data();
    void readArticleSource();
    void commandRefuses_data();
    void commandRefuses();
    void writeArchiveRefuses_data();
    void writeArchiveRefuses();
    void refusalKeepsExistingArchive();

private:
    void archivesTable();
    void addArchive(const char* name, Rows rows);

    // Holds every archive of the run, and is removed when the test object is destroyed.
    QTemporaryDir dir_;
    // The map is ordered by path, so the data rows come in the same order each run.
    std::map<QString, Rows> archives_; // file -> rows written
};

void TestArchiveWriter::addArchive(const char* name, Rows rows)
{
    const QString path = dir_.filePath(QString::fromLatin1(name) + QStringLiteral(".mdb"));
    tools::writeArchive(path, rows);
    // The rows are kept after writing as the expected read-back for that file.
    archives_[path] = std::move(rows);
}

void TestArchiveWriter::initTestCase()
{
    QVERIFY(dir_.isValid());

    // Every kind of value: memos inline, in one long-value row and in chains (with the sizes at
    // each boundary), NULL and the empty text in every column, the widths' limits, Persian
    // letters with ZWNJ and both yehs and kafs, CR LF, characters outside the BMP.
    const QString persian = QStringLiteral(
        "کتاب‌های كهن: يک «ي» عربی، یک «ی» فارسی، «ك» و "
        "«ک»");
    Rows mixed;
    int id = 1;
    // Each memo starts at a corpus offset equal to its own length, so the memos differ in content
    // as well as in size.
    for (const qsizetype chars :
         {0, 1, 32, 33, 512, 1024, 2038, 2039, 2036 * 2, 4096, 60 * 1024, 300 * 1024})
        mixed.push_back(row(id++, 1, QStringLiteral("نویسنده"),
                            QStringLiteral("حافظه %1").arg(chars), corpusText(chars, chars),
                            QStringLiteral("12"), QStringLiteral("بهار")));
    // One row is all NULL and the next is all empty texts, so each column holds both kinds.
    mixed.push_back(row(id++, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                        std::nullopt));
    mixed.push_back(row(id++, 0, QString(), QString(), QString(), QString(), QString()));
    mixed.push_back(row(id++, 2, std::nullopt, persian, persian, std::nullopt, QString()));
    mixed.push_back(row(id++, 2, QString(), std::nullopt, std::nullopt, QString(), std::nullopt));
    // These are the 16-bit limits of Id and No1 and the full widths of the text columns: 50 for
    // Authr and Page, 100 for Titr_Asli and Season.
    mixed.push_back(row(-32768, -32768, QString(50, u'ی'), QString(100, u'ك'),
                        QStringLiteral("سطر اول\r\nسطر دوم\r\n\r\nتنها LF\nو CR\r"),
                        QString(50, u'۹'), QString(100, QChar(0x200C))));
    // 50 characters of 📖 are 100 UTF-16 units, Titr_Asli's full width.
    mixed.push_back(row(32767, 32767, QStringLiteral("x\U0001F4D6y"),
                        QStringLiteral("📖").repeated(50), QStringLiteral("آغاز 𝄞 پایان"),
                        QStringLiteral("٣"), QStringLiteral("پاییز")));
    addArchive("mixed", std::move(mixed));

    // Many rows over many data and long-value pages, in the order given (not by Id).
    Rows many;
    // The Ids run from 2500 down to 1, so file order differs from Id order. The memo length n
    // spreads over 0 to 5999; for i = 1 it is 7919 % 6000 = 1919. Authr is NULL when i % 5 == 0,
    // Matn when i % 11 == 0, and Season when i % 3 == 0, otherwise empty.
    for (int i = 0; i < 2500; ++i) {
        const int n = (i * 7919) % 6000;
        many.push_back(
            row(2500 - i, i / 40 + 1, i % 5 ? std::optional(corpusText(20, i)) : std::nullopt,
                corpusText(1 + i % 100, i * 13),
                i % 11 ? std::optional(corpusText(n, i * 101)) : std::nullopt,
                QString::number(i % 64), i % 3 ? std::optional(QString()) : std::nullopt));
    }
    addArchive("many", std::move(many));
    // An archive with no rows.
    addArchive("empty", {});

    // The command, on the sample sources.
    const QString built = dir_.filePath(QStringLiteral("command.mdb"));
    const QString samples = QStringLiteral(SAMPLES_DIR);
    QProcess p;
    // The program path and sample folder come from compile-time definitions. The expected rows
    // come from the library's own source reader, which must find exactly three articles.
    p.start(QStringLiteral(BUILD_ARCHIVE), {built, samples});
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    Rows expected = tools::readArticleSources({samples});
    QCOMPARE(expected.size(), size_t(3));
    archives_[built] = std::move(expected);
}

void TestArchiveWriter::archivesTable()
{
    QTest::addColumn<QString>("file");
    // Each data row is tagged by the archive's base name, such as "mixed".
    for (const auto& [file, rows] : archives_)
        QTest::newRow(qPrintable(QFileInfo(file).baseName())) << file;
}

void TestArchiveWriter::libmdbReadsEveryValue()
{
    QFETCH(QString, file);
    try { // a reader that fails throws
        // libmdb is compared against rows whose surrogates became '?' and whose source is cleared.
        compareRows(readers::libmdb(file), asLibmdbReads(archives_[file]));
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

void TestArchiveWriter::mdbReaderReadsEveryValue()
{
    QFETCH(QString, file);
    try { // a reader that fails throws
        const Rows& want = archives_[file];
        const auto got = readers::mdbReader(file);
        // The archive must hold exactly one table, Kavresh.
        QCOMPARE(got.tables, QStringList{QStringLiteral("Kavresh")});
        QCOMPARE(got.rowCount, qint64(want.size()));
        // The sizes mdb-reader gives for text columns are twice the widths mdb-schema prints
        // below.
        const QStringList columns{"Id integer 2",       "No1 integer 2", "Authr text 100",
                                  "Titr_Asli text 200", "Matn memo 0",   "Page text 100",
                                  "Season text 200"};
        QCOMPARE(got.columns, columns);
        // Only the source is cleared; mdb-reader is expected to return surrogates intact.
        Rows plain = want;
        for (ArticleRow& r : plain)
            r.source.clear();
        compareRows(got.rows, plain);
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

void TestArchiveWriter::mdbtoolsProgramsAgree()
{
    QFETCH(QString, file);
    try { // a reader that fails throws
        const Rows& want = archives_[file];

        // With -1, mdb-tables prints one table per line.
        QCOMPARE(
            readers::runTool(QStringLiteral(MDB_TABLES), {QStringLiteral("-1"), file}).trimmed(),
            QByteArray("Kavresh"));
        QCOMPARE(readers::runTool(QStringLiteral(MDB_COUNT), {file, QStringLiteral("Kavresh")})
                     .trimmed(),
                 QByteArray::number(qulonglong(want.size())));

        const QString schema = QString::fromUtf8(readers::runTool(
            QStringLiteral(MDB_SCHEMA), {file, QStringLiteral("-T"), QStringLiteral("Kavresh")}));
        QStringList columns;
        // A schema line such as "[Authr]  Text (50)," becomes "Authr Text (50)". The trailing
        // comma and blanks are dropped, and lines that are not columns do not match.
        static const QRegularExpression column(QStringLiteral(R"(^\s*\[(\w+)\]\s+(.+?),?\s*$)"));
        for (const QString& line : schema.split(u'\n')) {
            const auto m = column.match(line);
            if (m.hasMatch())
                columns.append(m.captured(1) + u' ' + m.captured(2));
        }
        const QStringList expectedColumns{"Id Integer",
                                          "No1 Integer",
                                          "Authr Text (50)",
                                          "Titr_Asli Text (100)",
                                          "Matn Memo/Hyperlink (255)",
                                          "Page Text (50)",
                                          "Season Text (100)"};
        QCOMPARE(columns, expectedColumns);

        const auto exported = readers::mdbExport(file);
        QCOMPARE(exported.size(), want.size());
        // Each exported row is compared whole against the printed form of the expected row.
        for (size_t i = 0; i < want.size(); ++i)
            QVERIFY2(exported[i].fields == printedRow(want[i]),
                     qPrintable(QStringLiteral("mdb-export row %1 differs").arg(i + 1)));

        // mdb-json leaves out NULL and empty values alike.
        const auto json = readers::mdbJson(file);
        QCOMPARE(json.size(), qsizetype(want.size()));
        const char* names[] = {"Id", "No1", "Authr", "Titr_Asli", "Matn", "Page", "Season"};
        for (size_t i = 0; i < want.size(); ++i) {
            const QJsonObject o = QJsonDocument::fromJson(json[qsizetype(i)]).object();
            const QList<QByteArray> values = printedRow(want[i]);
            QStringList got, expected;
            for (int c = 0; c < 7; ++c) {
                const QJsonValue v = o[QLatin1String(names[c])];
                // Numbers arrive as JSON doubles and are printed as integers. A missing key yields
                // an undefined value whose text is empty, which matches what printed gives for
                // NULL.
                got.append(v.isDouble() ? QString::number(v.toInt()) : v.toString());
                expected.append(QString::fromUtf8(values[c]));
            }
            QVERIFY2(got == expected,
                     qPrintable(QStringLiteral("mdb-json row %1 differs").arg(i + 1)));
        }
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

void TestArchiveWriter::pagesAreConsistent()
{
    QFETCH(QString, file);
    // An unreadable file gives empty bytes, which the walk reports as a fault.
    const PageWalk w = walkArchive(readAll(file));
    QVERIFY2(w.faults.isEmpty(), qPrintable(w.faults.join(u'\n')));
    // The usage map must list exactly the pages that name the table as owner.
    QCOMPARE(w.listed, w.owned);
    QCOMPARE(w.longValueUsed, w.longValueRows); // no stray long-value rows
    // Only the 2500-row archive is large enough to spread over more than 50 data pages and more
    // than 50 long-value pages. This check shows that the walk crossed many pages of each kind.
    if (archives_[file].size() >= 2000) {
        QVERIFY2(w.owned.size() > 50, qPrintable(QString::number(w.owned.size())));
        QVERIFY2(w.longValuePages > 50, qPrintable(QString::number(w.longValuePages)));
    }
}

void TestArchiveWriter::readArticleSource_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<ArticleRow>("expected");

    // A source is header lines of the form "Key: value", then an empty line, then the text.
    QTest::newRow("every key") << QByteArray("Id: 7\nIssue: 2\nTitle: عنوان\nAuthor: نویسنده\n"
                                             "Page: 3-4\nSeason: بهار ۱۴۰۲\n\nمتن")
                               << row(7, 2, QStringLiteral("نویسنده"), QStringLiteral("عنوان"),
                                      QStringLiteral("متن"), QStringLiteral("3-4"),
                                      QStringLiteral("بهار ۱۴۰۲"));
    QTest::newRow("absent keys are NULL")
        << QByteArray("Id: 1\n\nx") << row(1, {}, {}, {}, QStringLiteral("x"), {}, {});
    QTest::newRow("empty values are empty texts")
        << QByteArray("Id: 1\nAuthor:\nPage:   \nSeason:\t\n\nx")
        << row(1, {}, QString(), {}, QStringLiteral("x"), QString(), QString());
    // Without an empty line after the header, Matn is NULL; with one and nothing after it, Matn is
    // the empty text.
    QTest::newRow("header only: text is NULL")
        << QByteArray("Id: 1\nTitle: t\n") << row(1, {}, {}, QStringLiteral("t"), {}, {}, {});
    QTest::newRow("header without final newline")
        << QByteArray("Id: 1") << row(1, {}, {}, {}, {}, {}, {});
    QTest::newRow("empty line then nothing: empty text")
        << QByteArray("Id: 1\n\n") << row(1, {}, {}, {}, QString(), {}, {});
    QTest::newRow("CR LF: header CRs dropped, text kept byte for byte")
        << QByteArray("Id: 1\r\nTitle: t\r\n\r\nسطر ۱\r\nسطر ۲\r\n\r\n")
        << row(1, {}, {}, QStringLiteral("t"), QStringLiteral("سطر ۱\r\nسطر ۲\r\n\r\n"), {}, {});
    QTest::newRow("text starting with empty lines and blanks")
        << QByteArray("Id: 1\n\n\n  x \n")
        << row(1, {}, {}, {}, QStringLiteral("\n  x \n"), {}, {});
    // Keys match regardless of case, values are trimmed, and a leading '+' is accepted in numbers.
    QTest::newRow("keys in any case, blanks around values trimmed")
        << QByteArray("iD:  -32768 \nTITLE:\t سلام دنیا \nissue: +5\n\n")
        << row(-32768, 5, {}, QStringLiteral("سلام دنیا"), QString(), {}, {});
    QTest::newRow("colon inside a value")
        << QByteArray("Id: 1\nTitle: بخش ۲: ادامه\n")
        << row(1, {}, {}, QStringLiteral("بخش ۲: ادامه"), {}, {}, {});
    QTest::newRow("ZWNJ, both yehs and kafs")
        << QByteArray("Id: 1\nAuthor: \xD9\x8A\xDB\x8C\xE2\x80\x8C\xD9\x83\xDA\xA9\n\n"
                      "\xD9\x8A\xDB\x8C\xE2\x80\x8C\xD9\x83\xDA\xA9")
        << row(1, {}, QStringLiteral("يی‌كک"), {}, QStringLiteral("يی‌كک"), {}, {});
    QTest::newRow("widths at their limits, counted in UTF-16")
        << (QByteArray("Id: 1\nTitle: ") + QStringLiteral("📖").repeated(50).toUtf8() +
            "\nAuthor: " + QString(50, u'ی').toUtf8() + "\n")
        << row(1, {}, QString(50, u'ی'), QStringLiteral("📖").repeated(50), {}, {}, {});
}

void TestArchiveWriter::readArticleSource()
{
    QFETCH(QByteArray, content);
    QFETCH(ArticleRow, expected);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    writeFile(file, content);
    // The reader records the path it was given as the row's source.
    const ArticleRow got = tools::readArticleSource(file);
    QCOMPARE(got.source, file);
    // difference skips the source, which was checked just above.
    const QString d = difference(got, expected);
    QVERIFY2(d.isEmpty(), qPrintable(d));
}

void TestArchiveWriter::commandRefuses_data()
{
    QTest::addColumn<Source>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem");

    // Each of these rows writes its content as a regular file.
    auto plain = [](const char* name, const QByteArray& content, const QString& problem) {
        QTest::newRow(name) << Source::File << content << problem;
    };
    plain("Id above 16 bits", "Id: 32768\n\nx", "Id 32768 is outside the 16-bit range");
    plain("Id below 16 bits", "Id: -32769\n", "Id -32769 is outside the 16-bit range");
    // A value too big for any integer type is still reported as out of range.
    plain("Id far too big", "Id: 99999999999999999999\n", "is outside the 16-bit range");
    plain("Issue above 16 bits", "Id: 1\nIssue: 40000\n", "Issue 40000 is outside");
    plain("Id not a number", "Id: 12a\n", "Id \"12a\" is not a whole number");
    plain("Issue empty", "Id: 1\nIssue:\n", "Issue \"\" is not a whole number");
    plain("Id missing", "Title: t\n\nx", "Id is missing");
    plain("title too long", "Id: 1\nTitle: " + QByteArray(101, 'a') + "\n",
          "Title (Titr_Asli) is 101 characters long; at most 100 fit");
    // 51 characters of 📖 are 102 UTF-16 units, which is how the limit is counted.
    plain("title too long in UTF-16", "Id: 1\nTitle: " + QStringLiteral("📖").repeated(51).toUtf8(),
          "Title (Titr_Asli) is 102 characters long");
    plain("author too long", "Id: 1\nAuthor: " + QString(51, u'ی').toUtf8(),
          "Author (Authr) is 51 characters long; at most 50 fit");
    plain("page too long", "Id: 1\nPage: " + QByteArray(51, '1'), "Page is 51 characters long");
    plain("season too long", "Id: 1\nSeason: " + QByteArray(101, 's'),
          "Season is 101 characters long; at most 100 fit");
    plain("text starts with U+FEFF", "Id: 1\n\n\xEF\xBB\xBFtext", "Text (Matn) starts with U+FEFF");
    plain("author starts with U+FEFF", "Id: 1\nAuthor: \xEF\xBB\xBFx\n",
          "Author (Authr) starts with U+FEFF");
    plain("file starts with a byte order mark", "\xEF\xBB\xBFId: 1\n", "byte order mark");
    plain("invalid UTF-8 in the text", "Id: 1\n\nab\xC3\x28", "the text is not valid UTF-8");
    plain("overlong UTF-8", "Id: 1\n\n\xC0\xAF", "the text is not valid UTF-8");
    plain("UTF-8 encoded surrogate", "Id: 1\n\n\xED\xA0\x80", "the text is not valid UTF-8");
    plain("Latin-1 file", "Id: 1\nTitle: caf\xE9\n", "header line 2 is not valid UTF-8");
    // The length is given because the literal holds a NUL; it is 11 bytes.
    plain("NUL in the text", QByteArray("Id: 1\n\nab\0c", 11), "Text (Matn) contains a NUL");
    plain("unknown key", "Id: 1\nAuthor2: x\n", "unknown header key \"Author2\"");
    plain("key twice", "Id: 1\nTitle: a\nid: 2\n", "header key \"id\" appears twice");
    plain("line without a colon", "Id: 1\nnot a header line\n\nx", "header line 2 is not");
    // The good article a.txt already uses Id 5.
    plain("duplicate Id", "Id: 5\n", "Id 5 is already used by ");
    // The socket and missing-file rows carry no content.
    QTest::newRow("unreadable file")
        << Source::Socket << QByteArray() << QStringLiteral("cannot read the file");
    QTest::newRow("missing file") << Source::Missing << QByteArray()
                                  << QStringLiteral("no such file or folder");
}

void TestArchiveWriter::commandRefuses()
{
    QFETCH(Source, kind);
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    const QString sources = dir.filePath(QStringLiteral("articles"));
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    // A good article beside the bad one; it also holds the Id that "duplicate Id" repeats.
    writeFile(sources + QStringLiteral("/issue-01/a.txt"), "Id: 5\nIssue: 1\n\nمتن");
    const QString bad = sources + QStringLiteral("/issue-01/b.txt");
    // The archive goes into its own folder, so that the emptiness check at the end sees only what
    // the command left there.
    QStringList args{out + QStringLiteral("/Kavresh.mdb"), sources};

    int socketFd = -1;
    switch (kind) {
    case Source::File:
        writeFile(bad, content);
        break;
    case Source::Socket: { // exists, but cannot be opened for reading, even by root
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(bad);
        // The strict bound leaves room for the terminating zero that the zeroed addr provides.
        QVERIFY(size_t(path.size()) < sizeof(addr.sun_path));
        std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
        // bind creates the socket's entry at the bad article's path.
        QVERIFY(::bind(socketFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0);
        args.append(bad);
        break;
    }
    case Source::Missing:
        args.append(bad);
        break;
    }

    QProcess p;
    p.start(QStringLiteral(BUILD_ARCHIVE), args);
    QVERIFY(p.waitForFinished(60000));
    // The socket is closed only after the command has finished trying to read it.
    if (socketFd >= 0)
        ::close(socketFd);
    const QString message = QString::fromUtf8(p.readAllStandardError());
    // A refusal exits with status 1, and the message names the bad file followed by ": ".
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(message.contains(bad + QStringLiteral(": ")), qPrintable(message));
    QVERIFY2(message.contains(problem), qPrintable(message));
    // A duplicate Id must also name the file that first used it.
    if (QTest::currentDataTag() == QByteArrayLiteral("duplicate Id"))
        QVERIFY2(message.contains(QStringLiteral("a.txt")), qPrintable(message));
    QCOMPARE(entries(out), QStringList()); // no archive, no temporary file
}

void TestArchiveWriter::writeArchiveRefuses_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("message");

    // The helper builds a row that is valid apart from the one change each case makes.
    const auto article = [](int id) { return row(id, 1, {}, QStringLiteral("t"), {}, {}, {}); };
    QTest::newRow("duplicate Id, no source")
        << Rows{article(5), article(6), article(5)}
        << QStringLiteral("row 3 (Id 5): Id 5 is already used by row 1 (Id 5)");
    ArticleRow named = article(1);
    named.source = QStringLiteral("issue-03/x.txt");
    named.titrAsli = QString(101, u'ت');
    QTest::newRow("title too long, named source")
        << Rows{named}
        << QStringLiteral("issue-03/x.txt: Title (Titr_Asli) is 101 characters long");
    ArticleRow noId = article(1);
    noId.id.reset();
    QTest::newRow("Id missing") << Rows{article(2), noId} << QStringLiteral("row 2: Id is missing");
    ArticleRow bigIssue = article(1);
    bigIssue.no1 = 70000;
    QTest::newRow("No1 above 16 bits")
        << Rows{bigIssue} << QStringLiteral("row 1 (Id 1): Issue (No1) 70000 is outside");
    ArticleRow huge = article(1);
    // 0xFFFFFF / 2 + 1 = 8388608 characters, which is 16777216 bytes in UTF-16: one byte over the
    // largest 3-byte memo length.
    huge.matn = QString(0xFFFFFF / 2 + 1, u'م');
    QTest::newRow("memo over 16 MB")
        << Rows{huge}
        << QStringLiteral(
               "row 1 (Id 1): Text (Matn) is 8388608 characters long; at most 8388607 fit");
    ArticleRow seasonBom = article(1);
    seasonBom.season = QStringLiteral("\uFEFFبهار");
    QTest::newRow("season starts with U+FEFF")
        << Rows{seasonBom} << QStringLiteral("row 1 (Id 1): Season starts with U+FEFF");
}

void TestArchiveWriter::writeArchiveRefuses()
{
    QFETCH(Rows, rows);
    QFETCH(QString, message);
    QTemporaryDir dir;
    try {
        tools::writeArchive(dir.filePath(QStringLiteral("a.mdb")), rows);
        QFAIL("refused rows were written");
    } catch (const std::runtime_error& e) {
        // Only the start of the message is compared; the writer may add more after it.
        QCOMPARE(QString::fromUtf8(e.what()).left(message.size()), message);
    }
    // A refused write leaves no archive and no temporary file.
    QCOMPARE(entries(dir.path()), QStringList());
}

void TestArchiveWriter::refusalKeepsExistingArchive()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kavresh.mdb"));
    // A valid archive is written first, so the refused write has an existing file to keep.
    tools::writeArchive(path, {row(1, 1, {}, QStringLiteral("t"), QStringLiteral("متن"), {}, {})});
    const QByteArray before = readAll(path);
    // The second write repeats Id 1 and must throw. The old file must keep every byte and stay the
    // folder's only entry.
    QVERIFY_THROWS_EXCEPTION(
        std::runtime_error,
        tools::writeArchive(path, {row(1, 1, {}, {}, {}, {}, {}), row(1, 2, {}, {}, {}, {}, {})}));
    QCOMPARE(readAll(path), before);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("Kavresh.mdb")});

    // A folder that cannot take the file: an error naming it, nothing left behind.
    const QString blocked = dir.filePath(QStringLiteral("missing-folder/Kavresh.mdb"));
    try {
        tools::writeArchive(blocked, {});
        QFAIL("wrote into a missing folder");
    } catch (const std::runtime_error& e) {
        // The error must start with the target path.
        QVERIFY2(QString::fromUtf8(e.what()).startsWith(blocked + QStringLiteral(": ")), e.what());
    }
}

// The test runs without a GUI application object.
QTEST_GUILESS_MAIN(TestArchiveWriter)
#include "TestArchiveWriter.moc"
