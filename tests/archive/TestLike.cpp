// SPDX-License-Identifier: GPL-3.0-or-later
// The archive's LIKE: SQLite's own semantics with the yehs (U+06CC, U+064A, U+0649) as one
// letter and the kafs (U+06A9, U+0643) as one. Checked case by case, against SQLite's built-in
// LIKE (on real text and on random patterns, with each letter's forms written as one for the
// built-in), in SQL, and through the search statement as the program runs it.

#include "ArchiveTestSupport.h"
#include "archive/DataSet.h"
#include "archive/FindBytes.h"
#include "archive/Like.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using archive::likeMatches;

namespace {

struct SqliteCloser
{
    // Used as the deleter of Db, so each in-memory database is closed when its owner is destroyed.
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, SqliteCloser>;

// Stops the whole test run if SQLite cannot open the database, so every Db member below holds a
// usable handle.
Db openMemory()
{
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        qFatal("cannot open an in-memory database");
    return Db(raw);
}

// The forms of one letter, in UTF-8, the first standing for all.
const QList<QByteArrayList> kLetterForms = {
    {"\xDB\x8C", "\xD9\x8A", "\xD9\x89"}, // yeh: Persian, Arabic, alef maksura
    {"\xDA\xA9", "\xD9\x83"},             // kaf: Persian, Arabic
};

// Every letter in its first form: with this on both sides SQLite's own LIKE gives what ours
// should.
QByteArray oneForm(QByteArray text)
{
    // Byte-level replace of each later form by the first, so the Arabic yeh D9 8A and the alef
    // maksura both become the Persian yeh DB 8C, and the Arabic kaf becomes the Persian one.
    for (const QByteArrayList& forms : kLetterForms)
        for (const QByteArray& form : forms.mid(1))
            text.replace(form, forms.first());
    return text;
}

// Counts the first form too, so a pattern holding only the Persian yeh still goes to the folded
// table: the built-in LIKE on the raw text would miss rows written with the Arabic yeh.
bool hasLetterOfSeveralForms(const QByteArray& text)
{
    for (const QByteArrayList& forms : kLetterForms)
        for (const QByteArray& form : forms)
            if (text.contains(form))
                return true;
    return false;
}

// The single value of `sql` as text: "NULL", the number, or "error: <message>".
QString valueOf(sqlite3* db, const QByteArray& sql)
{
    // Prepare and step failures both come back as text instead of failing, so inSql can name
    // SQLite's exact error message as the expected value.
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
        return QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    if (sqlite3_step(raw) != SQLITE_ROW)
        return QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    // Checked by column type because the text of a NULL column has no characters to turn into
    // "NULL".
    if (sqlite3_column_type(raw, 0) == SQLITE_NULL)
        return QStringLiteral("NULL");
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
}

// Returns the first column of every row; a statement that does not prepare ends the run, since a
// comparison of two empty lists would prove nothing.
QList<qint64> rowids(sqlite3* db, const QByteArray& sql)
{
    QList<qint64> result;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
        qFatal("%s: %s", sql.constData(), sqlite3_errmsg(db));
    while (sqlite3_step(raw) == SQLITE_ROW)
        result << sqlite3_column_int64(raw, 0);
    sqlite3_finalize(raw);
    return result;
}

// Makes an SQL string literal by doubling each single quote, so "it's" becomes 'it''s' and corpus
// lines cannot break the INSERT.
QByteArray quoted(QByteArray text)
{
    return '\'' + text.replace('\'', "''") + '\'';
}

// Every line of the shared corpus.
QList<QByteArray> corpusLines()
{
    QList<QByteArray> lines;
    // Searches subdirectories too and takes only .txt files.
    QDirIterator it(QStringLiteral(KAVRESH_SHARED_DIR "/corpus"), {QStringLiteral("*.txt")},
                    QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    // Sorting fixes the insertion order, and with it the rowids, from one run to the next.
    files.sort();
    for (const QString& name : files) {
        QFile f(name);
        // A file that cannot be opened is skipped; splitting on '\n' keeps empty lines, including
        // the empty piece after a final newline.
        if (f.open(QIODevice::ReadOnly))
            lines += f.readAll().split('\n');
    }
    return lines;
}

} // namespace

// Keeps three fixtures built once in initTestCase: ours_ with installLike over the corpus,
// builtin_ with SQLite's plain LIKE over the same corpus, and connection_ to a small archive file
// written under dir_.
class TestLike final : public QObject
{
    Q_OBJECT

private:
    // Holds only table t, the corpus as it is, queried with the installed LIKE.
    Db ours_ = openMemory();
    // Holds t as in ours_ plus f, where each row is oneForm of the t row with the same rowid.
    Db builtin_ = openMemory(); // SQLite's own LIKE
    // Declared before connection_, so it is destroyed after it and the archive file stays in place
    // while the connection is open.
    QTemporaryDir dir_;
    archive::Connection connection_;

private Q_SLOTS:
    void initTestCase()
    {
        // The installed function must be in place before any query on ours_, or every LIKE there
        // would be SQLite's own.
        QCOMPARE(archive::installLike(ours_.get()), SQLITE_OK);
        // The corpus twice on the built-in side: as it is, and with one form of yeh.
        for (sqlite3* db : {ours_.get(), builtin_.get()})
            QCOMPARE(sqlite3_exec(db, "CREATE TABLE t (x TEXT); CREATE TABLE f (x TEXT); BEGIN",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
        // All inserts run inside the BEGIN opened above and the COMMIT below, so ten thousand
        // lines do not each become a transaction of their own.
        const QList<QByteArray> lines = corpusLines();
        // Without this, a missing corpus directory would leave every table empty and sameAsBuiltin
        // would agree on nothing.
        QVERIFY(lines.size() > 10000);
        for (const QByteArray& line : lines) {
            const QByteArray values = " VALUES (" + quoted(line) + ")";
            QCOMPARE(sqlite3_exec(ours_.get(), "INSERT INTO t" + values, nullptr, nullptr, nullptr),
                     SQLITE_OK);
            QCOMPARE(
                sqlite3_exec(builtin_.get(), "INSERT INTO t" + values, nullptr, nullptr, nullptr),
                SQLITE_OK);
            // Inserted in the same step as the t rows, so row n of f is the folded form of row n
            // of t and rowids can be compared across tables.
            QCOMPARE(sqlite3_exec(builtin_.get(),
                                  "INSERT INTO f VALUES (" + quoted(oneForm(line)) + ")", nullptr,
                                  nullptr, nullptr),
                     SQLITE_OK);
        }
        for (sqlite3* db : {ours_.get(), builtin_.get()})
            QCOMPARE(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);

        using testsupport::article;
        QVERIFY(dir_.isValid());
        const QString file = dir_.filePath(QStringLiteral("Kavresh.mdb"));
        // Articles 1 and 2 put the same word in their titles with different yehs, article 3 has
        // the word only in its text and no author, and article 4 holds upper-case ASCII and a kaf.
        tools::writeArchive(file,
                            {article(1, 1, u"نیم روز"_qs, u"Ali"_qs, u"متن اول"_qs),
                             article(2, 1, u"نيم شب"_qs, u"Sara"_qs, u"متن دوم"_qs),
                             article(3, 2, u"Other"_qs, std::nullopt, u"در نیمه راه"_qs),
                             article(4, 2, u"Kavresh"_qs, u"Reza"_qs, u"KAVRESH در متن کوتاه"_qs)});
        // Opens the archive through the program's own connection, which searchStatement then
        // queries.
        testsupport::connect(connection_, file);
    }

    void matches_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("expected");

        // U+064A ي is D9 8A, U+06CC ی is DB 8C.
        QTest::newRow("Arabic yeh finds Persian")
            << QByteArray("%نيم%") << QByteArray("روز نیم") << true;
        QTest::newRow("Arabic yeh finds Arabic")
            << QByteArray("%نيم%") << QByteArray("نيمه") << true;
        QTest::newRow("Persian yeh finds Arabic")
            << QByteArray("%نیم%") << QByteArray("نيم روز") << true;
        QTest::newRow("Persian yeh finds Persian")
            << QByteArray("%نیم%") << QByteArray("نیم") << true;
        QTest::newRow("yeh, no wildcard") << QByteArray("نيم") << QByteArray("نیم") << true;
        QTest::newRow("yeh after _") << QByteArray("_يم") << QByteArray("نیم") << true;
        QTest::newRow("yeh at the end") << QByteArray("%ي") << QByteArray("کسی") << true;
        QTest::newRow("yeh only") << QByteArray("%ي%") << QByteArray("ب ی") << true;
        QTest::newRow("yeh only, none") << QByteArray("%ي%") << QByteArray("باب") << false;
        QTest::newRow("alef maksura is yeh") << QByteArray("%علي%") << QByteArray("علىٰ") << true;
        QTest::newRow("yeh finds alef maksura, no wildcard")
            << QByteArray("عل_") << QByteArray("على") << true;
        QTest::newRow("alef maksura finds Persian yeh")
            << QByteArray("%ى%") << QByteArray("نیم") << true;
        // U+06A9 ک is DA A9, U+0643 ك is D9 83.
        QTest::newRow("Arabic kaf finds Persian")
            << QByteArray("%كتاب%") << QByteArray("این کتاب") << true;
        QTest::newRow("Persian kaf finds Arabic")
            << QByteArray("%کتاب%") << QByteArray("هذا كتاب") << true;
        QTest::newRow("kaf only") << QByteArray("%ک%") << QByteArray("ملك") << true;
        QTest::newRow("kaf, no wildcard") << QByteArray("كت_ب") << QByteArray("کتاب") << true;
        QTest::newRow("kaf after _") << QByteArray("_ک%") << QByteArray("يكى") << true;
        QTest::newRow("kaf is not yeh") << QByteArray("%ک%") << QByteArray("ی ي ى") << false;
        QTest::newRow("kaf is not gaf") << QByteArray("%ک%") << QByteArray("گل") << false;
        // DA 83 shares its trail byte with the Arabic kaf D9 83 and its lead byte with the Persian
        // kaf DA A9, so a byte-by-byte fold would wrongly accept it.
        QTest::newRow("U+0683 shares bytes, not kaf")
            << QByteArray("%ك%") << QByteArray("\xDA\x83") << false;
        QTest::newRow("U+0669 shares bytes, not kaf")
            << QByteArray("%ک%") << QByteArray("\xD9\xA9") << false;
        QTest::newRow("kaf and yeh in a literal")
            << QByteArray("%كي%") << QByteArray("تاریکی") << true;
        // D9 8C has the Arabic yeh's lead byte and the Persian yeh's trail byte; the next rows try
        // the same mix-up from the other sides.
        QTest::newRow("U+064C shares bytes, not yeh")
            << QByteArray("%ي%") << QByteArray("\xD9\x8C") << false;
        QTest::newRow("U+06CA shares bytes, not yeh")
            << QByteArray("%ی%") << QByteArray("\xDB\x8A") << false;
        QTest::newRow("Persian yeh against U+064C")
            << QByteArray("%\xD9\x8C%") << QByteArray("\xDB\x8C") << false;

        // ASCII letters match in either case, as with SQLite's default LIKE.
        QTest::newRow("ASCII, any case")
            << QByteArray("%kavresh%") << QByteArray("متن KAVRESH متن") << true;
        QTest::newRow("ASCII prefix, any case")
            << QByteArray("KaV%") << QByteArray("kavresh") << true;
        QTest::newRow("ASCII and yeh") << QByteArray("%Aي%") << QByteArray("xaیx") << true;
        // Letters outside ASCII keep their case, so only the two named letters get any folding
        // beyond ASCII.
        QTest::newRow("Greek keeps its case") << QByteArray("%ΑΒΓ%") << QByteArray("αβγ") << false;
        QTest::newRow("Cyrillic keeps its case") << QByteArray("Жук") << QByteArray("жук") << false;
        QTest::newRow("accented Latin keeps its case")
            << QByteArray("%é%") << QByteArray("É") << false;
        // '[' and '{', like '@' and '`', differ only in the bit 0x20 that separates ASCII cases,
        // so folding must be limited to letters.
        QTest::newRow("[ is not {") << QByteArray("%[%") << QByteArray("{") << false;
        QTest::newRow("@ is not `") << QByteArray("@") << QByteArray("`") << false;

        // "_" stands for one whole character: the Persian letter is two bytes, so "__" cannot
        // match it.
        QTest::newRow("_ is one Persian letter") << QByteArray("_") << QByteArray("ب") << true;
        QTest::newRow("__ is two letters") << QByteArray("__") << QByteArray("ب") << false;
        QTest::newRow("_ needs a letter") << QByteArray("_") << QByteArray("") << false;
        QTest::newRow("_ inside") << QByteArray("%ب_ت%") << QByteArray("ابپتا") << true;
        QTest::newRow("_ for each letter") << QByteArray("%_%_%") << QByteArray("ab") << true;
        QTest::newRow("_ for each letter, too few")
            << QByteArray("%_%_%") << QByteArray("ب") << false;
        QTest::newRow("empty pattern, empty text") << QByteArray("") << QByteArray("") << true;
        QTest::newRow("empty pattern, text") << QByteArray("") << QByteArray("a") << false;
        QTest::newRow("%% on empty") << QByteArray("%%") << QByteArray("") << true;
        QTest::newRow("%% on text") << QByteArray("%%") << QByteArray("متن") << true;

        // The pattern has no regular-expression syntax: '.', '*', brackets and the rest match only
        // themselves.
        QTest::newRow("dot is a dot") << QByteArray("%a.c%") << QByteArray("abc") << false;
        QTest::newRow("dot found") << QByteArray("%a.c%") << QByteArray("xa.cx") << true;
        QTest::newRow("regex characters")
            << QByteArray("%(x)*+?[]^$\\|{1}%") << QByteArray("a(x)*+?[]^$\\|{1}b") << true;
        QTest::newRow("star is no wildcard") << QByteArray("%.*%") << QByteArray("abc") << false;

        QTest::newRow("at the start") << QByteArray("نیم%") << QByteArray("نیمروز") << true;
        QTest::newRow("not at the start") << QByteArray("نیم%") << QByteArray("روز نیم") << false;
        QTest::newRow("at the end") << QByteArray("%روز") << QByteArray("نیمروز") << true;
        QTest::newRow("not at the end") << QByteArray("%روز") << QByteArray("روزها") << false;
        QTest::newRow("both ends") << QByteArray("ن%ز") << QByteArray("نیمروز") << true;
        QTest::newRow("both ends, text goes on")
            << QByteArray("ن%ز") << QByteArray("نیمروزی") << false;
        // The literal is found only at the very end of the text, so a search must not stop at its
        // earlier partial starts.
        QTest::newRow("%literal% only as a suffix")
            << QByteArray("%نیم%") << QByteArray("خیلی خوب نیم") << true;
        QTest::newRow("%literal% as the whole text")
            << QByteArray("%نیم%") << QByteArray("نیم") << true;
        QTest::newRow("%literal% longer than the text")
            << QByteArray("%نیمه%") << QByteArray("نیم") << false;
        QTest::newRow("%literal% split by the end")
            << QByteArray("%abc%") << QByteArray("xab") << false;

        // Each repeat matches the pattern's first three letters and then fails, since "ه" follows
        // where the pattern wants a space, so the search must restart at every repeat.
        const QByteArray partial = QByteArray("نیمه ").repeated(2000);
        QTest::newRow("many partial matches, then one")
            << QByteArray("%نيم ر%") << partial + QByteArray("نیم روز") << true;
        QTest::newRow("many partial matches, none") << QByteArray("%نيم ر%") << partial << false;
        QTest::newRow("many partial matches, anchored")
            << QByteArray("%نيم ر_ز") << partial + QByteArray("نیم روز") << true;
        // A matcher that tried every placement of the four % runs would face about 5000 to the
        // fourth power combinations here.
        QTest::newRow("many %, no match")
            << QByteArray("%a%a%a%a%b") << QByteArray("a").repeated(5000) << false;
        QTest::newRow("many %, matches at the end")
            << QByteArray("%a%a%a%a%b") << QByteArray("a").repeated(5000) + "b" << true;
        // The last literal must sit at the end: in "abcababcabd" the first "abc" is at 0 and "abd"
        // closes the text, so it matches.
        QTest::newRow("backtrack past a partial run")
            << QByteArray("%abc%abd") << QByteArray("abcababcabd") << true;
        // Here "abd" appears at 3, but the text ends in "abc", so the anchored tail fails.
        QTest::newRow("last run must end the text")
            << QByteArray("%abc%abd") << QByteArray("abcabdabc") << false;

        // Not UTF-8: compared as bytes, nothing read past either end.
        QTest::newRow("lead byte cut off at the end")
            << QByteArray("%\xD9%") << QByteArray("abc\xD9") << true;
        QTest::newRow("_ over a cut-off letter")
            << QByteArray("abc_") << QByteArray("abc\xD9") << true;
        // The expected answer treats D9 8A 80 as one character, so the two-byte yeh alone is not
        // found in it.
        QTest::newRow("stray continuation ends a letter")
            << QByteArray("%\xD9\x8A%") << QByteArray("\xD9\x8A\x80") << false;
        // 80 is read as the tail of the character led by D8, not as a character of its own.
        QTest::newRow("continuation byte is not a letter's tail")
            << QByteArray("%\x80%") << QByteArray("\xD8\x80") << false;
        // After an ASCII byte, 80 stands alone and can match the pattern's 80.
        QTest::newRow("stray continuation byte")
            << QByteArray("%\x80%") << QByteArray("a\x80") << true;
        // The pattern's cut-off lead byte still asks for one more character, which the text does
        // not have.
        QTest::newRow("pattern cut off") << QByteArray("ab\xE2") << QByteArray("ab") << false;
        QTest::newRow("% over bytes") << QByteArray("%") << QByteArray("\xFF\xFE") << true;
    }
    void matches()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(QByteArray, text);
        QFETCH(bool, expected);
        // On copies of their exact size, so that a read past the end shows under a checker.
        const std::string p(pattern.constData(), std::size_t(pattern.size()));
        const std::string t(text.constData(), std::size_t(text.size()));
        // Built as std::string because likeMatches takes that type.
        QCOMPARE(likeMatches(p, t), expected);
    }

    // The function as SQL sees it.
    void inSql_data()
    {
        QTest::addColumn<QByteArray>("expression");
        QTest::addColumn<QString>("value");
        // A NULL operand makes the result NULL, and NOT keeps it NULL.
        QTest::newRow("NULL text") << QByteArray("NULL like '%%'") << "NULL";
        QTest::newRow("NULL text, NOT") << QByteArray("NULL not like '%%'") << "NULL";
        QTest::newRow("NULL pattern") << QByteArray("'abc' like NULL") << "NULL";
        QTest::newRow("empty text") << QByteArray("'' like '%%'") << "1";
        // Numbers are turned into text first: 12.5 becomes "12.5", whose last character is the one
        // after the '.', so '%._' matches.
        QTest::newRow("integer as text") << QByteArray("123 like '%2%'") << "1";
        QTest::newRow("real as text") << QByteArray("12.5 like '%._'") << "1";
        QTest::newRow("yeh") << QByteArray("'نیم' like '%ي%'") << "1";
        QTest::newRow("yeh, NOT") << QByteArray("'نیم' not like '%ي%'") << "0";
        // The function form takes the pattern first, the reverse of the operator.
        QTest::newRow("called by name") << QByteArray("like('%ي%', 'نیم')") << "1";
        // With ESCAPE SQLite calls the three-argument like, and the 0 for an Arabic yeh against a
        // Persian one shows that form is left as SQLite's own.
        QTest::newRow("ESCAPE form stays SQLite's")
            << QByteArray("'نیم' like 'ني_' escape '!'") << "0";
        // The pattern changes from row to row, and 'x' like '%X%' gives 1 by ASCII case folding.
        QTest::newRow("pattern from each row")
            << QByteArray("(select group_concat(t like p) from (select 'نیم' as t, '%ي%' as p "
                          "union all select 'x', '%ي%' union all select 'x', '%X%' union all "
                          "select 'ab', 'a_'))")
            << "1,0,1,1";
        // A negative new value only reads the current limit, so a pattern one byte longer must
        // draw SQLite's own error for an over-long pattern.
        const int limit = sqlite3_limit(ours_.get(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
        QTest::newRow("pattern too long")
            << QByteArray("'x' like '" + QByteArray(limit + 1, 'x') + "'")
            << "error: LIKE or GLOB pattern too complex";
    }
    void inSql()
    {
        QFETCH(QByteArray, expression);
        QFETCH(QString, value);
        QCOMPARE(valueOf(ours_.get(), "select " + expression), value);
    }

    // Real text, against SQLite's own LIKE: without yeh or kaf in the pattern the two agree on
    // the text as it is; with yeh or kaf, against the built-in on text with one form of each.
    void sameAsBuiltin_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<bool>("found"); // by the built-in, so that the check says something
        const std::pair<const char*, bool> patterns[] = {
            {"%به فرمان%", true},
            {"%از%", true},
            {"%دل%", true},
            {"%حافظ%", true},
            {"%که%", true},
            {"%آن%", true},
            {"%عشق%", true},
            {"%پروژه%", true},
            {"%نگهدارنده%", true},
            {"%اوپن سورس%", true},
            {"%،%", true},
            {"%؟%", true},
            {"%  %", true},
            {"%\xE2\x80\x8C%", true}, // ZWNJ
            {"%open%", true},
            {"%Open Source%", true},
            {"%GITHUB%", true},
            {"%GitHub%", true},
            {"%mit%", true},
            {"%The%", true},
            {"%a%", true},
            {"%http%", true},
            {"%://%", true},
            {"%(%", true},
            {"%&quot;%", true},
            {"%.%", true},
            {"%2%", true},
            {"%ان", true},
            {"از%", true},
            {"%ب_ه%", true},
            {"%ه%ه%ه%", true},
            {"%_", true},
            {"_%", true},
            {"%ا_", true},
            {"%o_e%", true},
            {"%code%conduct%", true},
            {"%د%ل%", true},
            {"%%", true},
            {"%xyzzy%", false},
            {"%گلستانستان%", false},
            // Only in the sense of ours (a letter's forms as one) can these be checked.
            {"%نيم%", true},
            {"%کَيْفَ%", true},
            {"%في%", true},
            {"%ي%", true},
            {"%راي_", true},
            {"%نیکی%", true},
            {"%الاولى%", true},
            {"%كه%", true},
            {"%ک%ی%", true},
            {"%على%", true},
            {"%یک%", true}};
        // Each row is named after its pattern.
        for (const auto& [pattern, found] : patterns)
            QTest::newRow(pattern) << QByteArray(pattern) << found;
    }
    void sameAsBuiltin()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(bool, found);
        // Patterns with a letter of several forms are checked against the built-in on f with the
        // pattern folded the same way; others against the built-in on the unchanged t.
        const bool folded = hasLetterOfSeveralForms(pattern);
        const QList<qint64> expected =
            folded ? rowids(builtin_.get(), "select rowid from f where x like " +
                                                quoted(oneForm(pattern)) + " order by rowid")
                   : rowids(builtin_.get(), "select rowid from t where x like " + quoted(pattern) +
                                                " order by rowid");
        // Ensures the expected rows really match or really don't, so two empty lists cannot agree
        // by chance.
        QCOMPARE(!expected.isEmpty(), found);
        const QList<qint64> actual = rowids(ours_.get(), "select rowid from t where x like " +
                                                             quoted(pattern) + " order by rowid");
        // Both lists are rowids in rowid order, which line up only because t, and f on the
        // built-in side, were filled in the same order.
        QCOMPARE(actual, expected);
    }

    // Random short patterns and texts over few letters, where every shape and every kind of
    // partial match turns up; with both yehs as one letter, SQLite's own LIKE is the judge.
    void randomAgainstBuiltin()
    {
        // Wildcards, ASCII and accented case pairs, the three yehs, both kafs and gaf, in one-byte
        // and two-byte forms, so "_" meets characters of both lengths.
        const char* const letters[] = {"a", "A", "b", "%", "_", "ب", "ي", "ی",
                                       "ى", "ک", "ك", "گ", " ", "é", "É"};
        // A fixed seed makes every run draw the same 20000 cases.
        QRandomGenerator random(7);
        const auto make = [&](int maxLength) {
            QByteArray s;
            // The length is drawn from 0 to maxLength, so empty patterns and texts turn up.
            for (int n = random.bounded(maxLength + 1); n > 0; --n)
                s += letters[random.bounded(int(std::size(letters)))];
            return s;
        };
        sqlite3_stmt* raw = nullptr;
        // The text is bound to ?2 and the pattern to ?1.
        QCOMPARE(sqlite3_prepare_v2(builtin_.get(), "select ?2 like ?1", -1, &raw, nullptr),
                 SQLITE_OK);
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw,
                                                                              sqlite3_finalize);
        int matched = 0;
        for (int i = 0; i < 20000; ++i) {
            // Odd i gives up to 6 letters, even i up to 3, and every third i (0, 3, 6, …) adds a
            // trailing '%'.
            const QByteArray pattern = make(i % 2 ? 6 : 3) + (i % 3 ? "" : "%");
            const QByteArray text = make(10);
            // The built-in gets both strings folded, ours gets them as drawn, so agreement means
            // ours treats each letter's forms as one.
            const QByteArray p = oneForm(pattern), t = oneForm(text);
            // SQLITE_STATIC is enough because p and t live until after the step and reset below.
            sqlite3_bind_text(raw, 1, p.constData(), int(p.size()), SQLITE_STATIC);
            sqlite3_bind_text(raw, 2, t.constData(), int(t.size()), SQLITE_STATIC);
            QCOMPARE(sqlite3_step(raw), SQLITE_ROW);
            const bool expected = sqlite3_column_int(raw, 0) != 0;
            // Reset before the next round's binds, or the statement could not run again.
            sqlite3_reset(raw);
            matched += expected;
            if (likeMatches(pattern.toStdString(), text.toStdString()) != expected)
                QFAIL(qPrintable(QStringLiteral("'%1' like '%2' should be %3")
                                     .arg(QString::fromUtf8(text), QString::fromUtf8(pattern))
                                     .arg(expected)));
        }
        // Both answers must each come up in more than a tenth of the 20000 cases, so neither side
        // passes by always saying the same thing.
        QVERIFY(matched > 2000); // both answers well represented
        QVERIFY(matched < 18000);
    }

    // The search's byte finder answers as memmem does: needles of every length cut from every
    // place of texts long enough for its blocks, and needles that are not there, over a few
    // bytes that Persian text repeats.
    void findBytesAsMemmem()
    {
        // Five byte values make repeats and near-matches common in short random texts.
        const unsigned char alphabet[] = {0xD8, 0xDA, 0xAF, 0xB1, 'a'};
        QRandomGenerator random(11);
        int found = 0;
        for (int round = 0; round < 200; ++round) {
            QByteArray text;
            // Texts of 1 to 119 bytes.
            for (int n = random.bounded(1, 120); n > 0; --n)
                text += char(alphabet[random.bounded(int(std::size(alphabet)))]);
            const auto* begin = reinterpret_cast<const unsigned char*>(text.constData());
            const auto* end = begin + text.size();
            for (int length = 1; length <= 20; ++length) {
                QByteArray needle;
                // Odd rounds cut the needle from the text, so it is there at least from some
                // start; even rounds, and needles longer than the text, draw it at random.
                if (round % 2 && length <= text.size()) {
                    needle = text.mid(random.bounded(int(text.size() - length + 1)), length);
                } else {
                    for (int n = 0; n < length; ++n)
                        needle += char(alphabet[random.bounded(int(std::size(alphabet)))]);
                }
                const auto* n = reinterpret_cast<const unsigned char*>(needle.constData());
                // Starts move one at a time up to 8 and then in growing steps (8, 10, 12, 14, 16,
                // 19, …), ending exactly at the text's end so an empty haystack is tried too.
                for (int from = 0; from <= int(text.size()); from += 1 + from / 8) {
                    // Pointers are compared, so findBytes must return the same first occurrence
                    // that memmem does, and null where memmem does.
                    const void* expected = memmem(begin + from, std::size_t(text.size() - from), n,
                                                  std::size_t(length));
                    const unsigned char* actual =
                        archive::findBytes(begin + from, end, n, std::size_t(length));
                    if (actual != expected)
                        QFAIL(qPrintable(QStringLiteral("needle %1 in %2 from %3")
                                             .arg(QString::fromLatin1(needle.toHex()),
                                                  QString::fromLatin1(text.toHex()))
                                             .arg(from)));
                    found += actual != nullptr;
                }
            }
        }
        // Ensures that many of the comparisons were actual hits, not only agreement on absence.
        QVERIFY(found > 10000);
    }

    // The search statement as the program runs it over an archive.
    void searchStatement_data()
    {
        QTest::addColumn<QString>("conditions");
        QTest::addColumn<QList<int>>("expected");
        // QString::arg fills in each %1 and leaves the surrounding '%' alone: all("x") gives " OR
        // Titr_asli like '%x%' OR Matn like '%x%' OR Authr like '%x%'".
        const auto all = [](const QString& term) {
            return QStringLiteral(" OR Titr_asli like '%%1%' OR Matn like '%%1%' OR Authr like "
                                  "'%%1%'")
                .arg(term);
        };
        // By issue, then by title: نيم (D9 8A) sorts before نیم (DB 8C).
        QTest::newRow("Arabic-yeh term, both forms found") << all(u"نيم"_qs) << QList<int>{2, 1, 3};
        QTest::newRow("Persian-yeh term, both forms found")
            << all(u"نیم"_qs) << QList<int>{2, 1, 3};
        // The lone Arabic yeh finds articles whose word has either yeh.
        QTest::newRow("yeh alone") << all(u"ي"_qs) << QList<int>{2, 1, 3};
        QTest::newRow("ASCII in any case") << all(u"kAVRESH"_qs) << QList<int>{4};
        // Article 3 was written with no author, and the expected ids leave it out, as a NULL LIKE
        // is not true.
        QTest::newRow("empty term, every author")
            << u" OR Authr like '%%'"_qs << QList<int>{2, 1, 4};
        // Article 3 now comes in through its title and text; the order still follows ORDER BY No1,
        // Titr_asli.
        QTest::newRow("empty term, every field") << all(QString()) << QList<int>{2, 1, 4, 3};
        QTest::newRow("not there") << all(u"نیمکت"_qs) << QList<int>{};
        // The alef maksura term finds the same three articles as either yeh.
        QTest::newRow("alef maksura term") << all(u"نىم"_qs) << QList<int>{2, 1, 3};
        QTest::newRow("Arabic-kaf term, Persian kaf found") << all(u"كوتاه"_qs) << QList<int>{4};
    }
    void searchStatement()
    {
        QFETCH(QString, conditions);
        QFETCH(QList<int>, expected);
        // A new DataSet per row, over the shared connection.
        archive::DataSet data(connection_);
        // The "(1=0" start lets every condition begin with " OR" and still select nothing when
        // none is true.
        data.SetCommandText(u"select * from Kavresh where (1=0"_qs + conditions +
                            u") ORDER BY No1, Titr_asli"_qs);
        data.Open();
        QList<int> ids;
        // Collects the Id of every row in the statement's order.
        for (; !data.Eof(); data.Next())
            ids << data.FieldByName(QStringLiteral("Id")).AsInteger();
        QCOMPARE(ids, expected);
    }
};

// Runs the tests without a GUI; the .moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_GUILESS_MAIN(TestLike)
#include "TestLike.moc"
