// SPDX-License-Identifier: GPL-3.0-or-later
// The data sets over a written archive: the four statements as the program runs them, cursor
// and field rules, declared fields, Locate and errors.

#include "ArchiveTestSupport.h"
#include "SlowReader.h"
#include "archive/ArchiveError.h"
#include "archive/Catalogue.h"
#include "archive/DataSet.h"
#include "archive/KavreshTable.h"
#include "archive/LaterValues.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <malloc.h>

using archive::ArchiveError;
using archive::Connection;
using archive::DataSet;

namespace {

// Runs the action and returns the message of the ArchiveError it throws, or an empty string if it
// throws nothing. Tests therefore compare the result with "" to assert success. Exceptions of any
// other type pass through to the caller.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ArchiveError& e) {
        return e.message();
    }
    return QString();
}

// Every value of an open result, with its type, row by row.
QList<QVariantList> rowsOf(const DataSet& data)
{
    QList<QVariantList> rows;
    // Each cell is read by row and column index, not by stepping with Next and Eof, so every row
    // is compared.
    for (int r = 0; r < data.RecordCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < data.fieldCount(); ++c)
            row << data.value(r, c);
        rows << row;
    }
    return rows;
}

// glibc's mallinfo2 reports in uordblks the bytes held in allocated chunks. The difference between
// two calls shows how much the work in between kept on the heap.
qint64 heapInUse()
{
    return qint64(mallinfo2().uordblks);
}

// Collects the Id of each row from the current one to the end, and leaves the cursor at Eof. A
// result opened empty is already at Eof, so it gives an empty list.
QList<int> ids(DataSet& data)
{
    QList<int> result;
    for (; !data.Eof(); data.Next())
        result << data.FieldByName(QStringLiteral("Id")).AsInteger();
    return result;
}

} // namespace

// The archives and their connections are built once in initTestCase and shared by the tests. Tests
// that disconnect or break a connection make their own instead.
class TestDataSet final : public QObject
{
    Q_OBJECT

private:
    // Holds every archive written here. QTemporaryDir removes the folder with the test object.
    QTemporaryDir dir_;
    // Connected to the six-article archive through the program's own connection string.
    Connection connection_;
    // Connected to an archive whose table has no rows.
    Connection emptyConnection_;
    Connection longConnection_; // texts far longer than a title, empty and missing ones
    // Kept so that texts read back can be compared whole.
    QString longText_;
    // Used only through the size of larger.mdb, by the tests that open that file with their own
    // connections.
    QString largerText_; // more than the pages SQLite keeps in memory

    // Declared fields make Open keep exactly the article table's seven fields in their declared
    // order. Open fails if one of them is absent from the result.
    std::unique_ptr<DataSet> declared()
    {
        auto data = std::make_unique<DataSet>(connection_);
        data->setFieldDefs(archive::kavreshFieldDefs());
        return data;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        using testsupport::article;
        // Ids are written out of order (12, 1, 100, 10, 2, 5), so the expected lists depend on
        // ORDER BY. Issue 1 holds Ids 1 and 10, issue 2 holds 12 and 100, and issue 4 holds Id 2.
        // Id 5 has no issue and Id 2 has no author.
        std::vector<tools::ArticleRow> rows = {
            article(12, 2, QStringLiteral("Beta بتا"), QStringLiteral("Sara"),
                    QStringLiteral("دوم")),
            article(1, 1, QStringLiteral("Alpha آغاز"), QStringLiteral("Ali"),
                    QStringLiteral("Kavresh متن اول\r\nسطر دوم")),
            article(100, 2, QStringLiteral("Gamma"), QStringLiteral("Reza"), QStringLiteral("سوم")),
            article(10, 1, QStringLiteral("Delta 100% درست_است"), QStringLiteral("ALI"),
                    QStringLiteral("چهارم")),
            article(2, 4, QStringLiteral("Epsilon"), std::nullopt, QStringLiteral("پنجم")),
            article(5, std::nullopt, QStringLiteral("Zeta"), QStringLiteral("Ali"),
                    QStringLiteral("ششم")),
        };
        const QString file = dir_.filePath(QStringLiteral("DB/Kavresh.mdb"));
        // The connection string below names the file as DB\Kavresh.mdb, so the file must sit in a
        // DB subfolder of dir_.
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("DB")));
        tools::writeArchive(file, rows);
        // The program's own form of the path, with backslashes.
        connection_.setHelperPath(QStringLiteral(KAVRESH_JET_READER));
        connection_.SetConnectionString(
            QStringLiteral(
                "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1/DB\\Kavresh.mdb;Persist "
                "Security Info=False;")
                .arg(dir_.path()));
        // Connecting once here lets every test that uses connection_ share the loaded archive.
        connection_.SetConnected(true);

        const QString empty = dir_.filePath(QStringLiteral("empty.mdb"));
        // A table with no rows, so max() over it gives NULL.
        tools::writeArchive(empty, {});
        testsupport::connect(emptyConnection_, empty);

        // A megabyte of text, texts on either side of what a data set keeps in memory, an
        // empty text and a missing one.
        longText_ = testsupport::corpusText(500'000) + QStringLiteral("يی");
        // Id 7 holds the whole long text and Id 8 its first 40,000 characters. Id 6 holds an empty
        // text.
        std::vector<tools::ArticleRow> longRows = {
            article(7, 1, QStringLiteral("بلند"), QStringLiteral("Ali"), longText_),
            article(6, 1, QStringLiteral("خالی"), QStringLiteral("Sara"), QString()),
            article(9, 1, QStringLiteral("کوتاه"), std::nullopt, testsupport::corpusText(255)),
            article(4, 2, QStringLiteral("مرز"), QStringLiteral("Reza"),
                    testsupport::corpusText(256)),
            article(8, 2, QStringLiteral("نیمه"), QStringLiteral("ALI"), longText_.left(40'000)),
        };
        longRows.push_back(article(5, 1, QStringLiteral("هیچ"), QStringLiteral("Ali"), {}));
        // Resetting matn stores NULL rather than the empty text written for Id 6. The tests check
        // that the two stay apart.
        longRows.back().matn.reset();
        const QString longFile = dir_.filePath(QStringLiteral("long.mdb"));
        tools::writeArchive(longFile, longRows);
        testsupport::connect(longConnection_, longFile);

        // Two million characters written with no connection here. The two tests that need it open
        // larger.mdb themselves.
        largerText_ = testsupport::corpusText(2'000'000);
        tools::writeArchive(
            dir_.filePath(QStringLiteral("larger.mdb")),
            {article(1, 1, QStringLiteral("بزرگ"), QStringLiteral("Ali"), largerText_)});
    }

    void maxQuery_data()
    {
        // empty selects the archive with no rows. cnt and text are the integer and string forms
        // expected from the same field.
        QTest::addColumn<bool>("empty");
        QTest::addColumn<int>("cnt");
        QTest::addColumn<QString>("text");
        // The issues written are 2, 1, 2, 1, 4 and NULL, so max(No1) is 4.
        QTest::newRow("archive") << false << 4 << "4";
        // An aggregate without GROUP BY still gives one row on an empty table. Its NULL reads as 0
        // and as the empty string.
        QTest::newRow("empty table") << true << 0 << "";
    }
    void maxQuery()
    {
        QFETCH(bool, empty);
        QFETCH(int, cnt);
        QFETCH(QString, text);
        DataSet data(empty ? emptyConnection_ : connection_);
        data.SetCommandText(QStringLiteral("Select max(No1) as cnt From Kavresh "));
        data.Open();
        QCOMPARE(data.RecordCount(), 1);
        QCOMPARE(data.FieldByName(QStringLiteral("cnt")).IsNull(), empty);
        QCOMPARE(data.FieldByName(QStringLiteral("cnt")).AsInteger(), cnt);
        // Upper-case CNT must find the field named cnt, so the lookup ignores letter case.
        QCOMPARE(data.FieldByName(QStringLiteral("CNT")).AsString(), text);
        data.Close();
        QVERIFY(!data.Active());
    }

    void issueQuery_data()
    {
        // Each expected list holds the Ids of one issue, sorted by Id.
        QTest::addColumn<int>("issue");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("1") << 1 << QList<int>{1, 10};
        QTest::newRow("2") << 2 << QList<int>{12, 100};
        // No article has issue 3, so the result is empty from the start.
        QTest::newRow("3, no articles") << 3 << QList<int>{};
        QTest::newRow("4") << 4 << QList<int>{2};
    }
    void issueQuery()
    {
        QFETCH(int, issue);
        QFETCH(QList<int>, expected);
        auto data = declared();
        data->SetCommandText(
            QStringLiteral("Select * From Kavresh WHERE No1=%1 ORDER BY Id").arg(issue));
        data->Open();
        QCOMPARE(data->RecordCount(), expected.size());
        QCOMPARE(data->IsEmpty(), expected.isEmpty());
        QCOMPARE(data->Eof(), expected.isEmpty());
        // RecNo counts from 1 and is -1 when there is no current row. For an empty result that is
        // right after Open.
        QCOMPARE(data->RecNo(), expected.isEmpty() ? -1 : 1);
        QCOMPARE(ids(*data), expected);
        QVERIFY(data->Eof());
        // After ids() has stepped past the last row, there is again no current row.
        QCOMPARE(data->RecNo(), -1);
        data->Next(); // past the end stays there
        QVERIFY(data->Eof());
    }

    void allArticlesAndLocate()
    {
        auto data = declared();
        data->SetCommandText(QStringLiteral("Select * From Kavresh "));
        data->Open();
        QCOMPARE(data->RecordCount(), 6);
        // The names follow the declared order, not the order of the table's columns.
        QCOMPARE(data->fieldNames(),
                 (QStringList{"Id", "No1", "Authr", "Titr_Asli", "Matn", "Page", "Season"}));

        const auto id = [&] { return data->FieldByName(QStringLiteral("Id")).AsInteger(); };
        const QList<archive::LocateOption> partial{archive::LocateOption::PartialKey};
        // The keys are visited out of order, so Locate must also find rows before the current one.
        // For example, Id 12 is found after Id 100.
        for (int key : {100, 12, 10, 1, 2, 5}) {
            QVERIFY(data->Locate(QStringLiteral("Id"), key, partial));
            QCOMPARE(id(), key);
        }
        QVERIFY(data->Locate(QStringLiteral("Id"), 1, partial));
        QCOMPARE(data->FieldByName(QStringLiteral("Titr_Asli")).AsWideString(),
                 QStringLiteral("Alpha آغاز"));
        QCOMPARE(data->FieldByName(QStringLiteral("Matn")).AsWideString(),
                 QStringLiteral("Kavresh متن اول\r\nسطر دوم"));
        QCOMPARE(data->FieldByName(QStringLiteral("No1")).AsString(), QStringLiteral("1"));
        // A key that is not there leaves the current row alone.
        QVERIFY(!data->Locate(QStringLiteral("Id"), 11, partial));
        // Neither 11 nor 0 is an Id, so after both misses the cursor is still on Id 1.
        QVERIFY(!data->Locate(QStringLiteral("Id"), 0, partial));
        QCOMPARE(id(), 1);

        // Id 5 was written without an issue, so No1 is NULL. It reads as the empty string and as
        // 0, and only IsNull tells it apart.
        QVERIFY(data->Locate(QStringLiteral("Id"), 5, partial));
        QVERIFY(data->FieldByName(QStringLiteral("No1")).IsNull());
        QCOMPARE(data->FieldByName(QStringLiteral("No1")).AsString(), QString());
        QCOMPARE(data->FieldByName(QStringLiteral("No1")).AsInteger(), 0);
        QVERIFY(data->Locate(QStringLiteral("Id"), 2, partial));
        // Id 2 has no author. AsWideString gives the same empty string an empty text would, so
        // IsNull is the only way to tell them apart.
        QCOMPARE(data->FieldByName(QStringLiteral("Authr")).AsWideString(), QString());
        QVERIFY(data->FieldByName(QStringLiteral("Authr")).IsNull());
    }

    void fieldByName()
    {
        DataSet data(connection_);
        data.SetCommandText(QStringLiteral("select * from Kavresh where Id = 12"));
        data.Open();
        // Titr_asli, AUTHR and id all match fields whose names differ only in letter case.
        QCOMPARE(data.FieldByName(QStringLiteral("Titr_asli")).AsString(),
                 QStringLiteral("Beta بتا"));
        QCOMPARE(data.FieldByName(QStringLiteral("AUTHR")).AsString(), QStringLiteral("Sara"));
        QCOMPARE(data.FieldByName(QStringLiteral("id")).AsString(), QStringLiteral("12"));
        // An unknown name throws at once, with the name quoted in the message.
        QCOMPARE(errorOf([&] { data.FieldByName(QStringLiteral("Title")); }),
                 QStringLiteral("The result has no field \"Title\""));
        // A title that cannot be read as an integer throws, and the message names the field.
        QVERIFY(errorOf([&] {
                    data.FieldByName(QStringLiteral("Titr_Asli")).AsInteger();
                }).contains(QStringLiteral("Titr_Asli")));
    }

    void closedDataSet()
    {
        // Never opened: a closed data set answers like an empty result, Eof true, IsEmpty true and
        // RecNo -1, but refuses field access and Locate.
        DataSet data(connection_);
        data.Close(); // before any Open: nothing happens
        data.Close();
        QVERIFY(!data.Active());
        QVERIFY(data.Eof());
        QVERIFY(data.IsEmpty());
        QCOMPARE(data.RecNo(), -1);
        QVERIFY(errorOf([&] { data.FieldByName(QStringLiteral("Id")); }).contains("not open"));
        QVERIFY(errorOf([&] { data.Locate(QStringLiteral("Id"), 1); }).contains("not open"));
    }

    void commandTextOnlyWhileClosed()
    {
        DataSet data(connection_);
        data.SetCommandText(QStringLiteral("select * from Kavresh"));
        data.Open();
        // Changing the statement of an open data set throws, and the text stays as it was.
        QVERIFY(!errorOf([&] { data.SetCommandText(QStringLiteral("select 1")); }).isEmpty());
        QCOMPARE(data.CommandText(), QStringLiteral("select * from Kavresh"));
        data.Close();
        // Once closed, the text may change. The extra WHERE narrows six articles to one.
        data.SetCommandText(data.CommandText() + QStringLiteral(" where Id=1"));
        data.Open();
        QCOMPARE(data.RecordCount(), 1);
    }

    void declaredFields_data()
    {
        // error is empty when Open must succeed. Otherwise it is the whole message Open must
        // throw.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("error");
        // Extra is not declared, so it is dropped from the result.
        QTest::newRow("extra column ignored")
            << "Select *, 1 as Extra From Kavresh WHERE No1=1 ORDER BY Id"
            << "";
        // The statement lists the columns in reverse, but the declared order still rules.
        QTest::newRow("columns in another order")
            << "Select Season, Page, Matn, Titr_Asli, Authr, No1, Id From Kavresh"
            << "";
        // Leaving out a declared field fails Open. The message quotes the statement and names the
        // field.
        QTest::newRow("Season missing")
            << "Select Id, No1, Authr, Titr_Asli, Matn, Page From Kavresh"
            << "Cannot run the statement \"Select Id, No1, Authr, Titr_Asli, Matn, Page From "
               "Kavresh\": the result has no field \"Season\"";
    }
    void declaredFields()
    {
        QFETCH(QString, statement);
        QFETCH(QString, error);
        auto data = declared();
        data->SetCommandText(statement);
        QCOMPARE(errorOf([&] { data->Open(); }), error);
        // The data set is active only when Open succeeded.
        QCOMPARE(data->Active(), error.isEmpty());
        if (!error.isEmpty())
            return;
        // Seven fields remain even when the statement gave an eighth.
        QCOMPARE(data->fieldCount(), 7);
        // The dropped column cannot be reached by name either.
        QVERIFY(!errorOf([&] { data->FieldByName(QStringLiteral("Extra")); }).isEmpty());
        QCOMPARE(data->FieldByName(QStringLiteral("Season")).AsWideString(),
                 QStringLiteral("بهار"));
        // Index 3 holds Titr_Asli whatever order the statement used.
        QCOMPARE(data->fieldNames().at(3), QStringLiteral("Titr_Asli"));
    }

    // What the search dialog builds, run as written.
    void searchStatement_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QList<int>>("expected");
        // Each search term is added as " OR ...", so "1=0" gives the first one something to
        // follow. With no term, the WHERE is false and nothing matches.
        const QString head = QStringLiteral("select * from Kavresh where (1=0");
        // Ordering by issue then title sets the order of the expected Ids.
        const QString tail = QStringLiteral(") ORDER BY No1, Titr_asli");
        // LIKE ignores the case of ASCII letters, so ALPHA matches "Alpha آغاز".
        QTest::newRow("title, ASCII letters in any case")
            << head + " OR Titr_asli like '%ALPHA%'" + tail << QList<int>{1};
        // Ali, ALI and Ali match "ali". Id 5, whose issue is NULL, comes before issue 1, and
        // within issue 1 Alpha (Id 1) comes before Delta (Id 10).
        QTest::newRow("author, ordered by issue then title")
            << head + " OR Authr like '%ali%'" + tail << QList<int>{5, 1, 10};
        // Only Id 1's text holds "سطر دوم", on its second line after the CRLF.
        QTest::newRow("three fields, Persian")
            << head + " OR Titr_asli like '%سطر%' OR Matn like '%سطر دوم%' OR Authr like '%سطر%'" +
                   tail
            << QList<int>{1};
        // ") and (No1=1" closes the OR group and limits it to issue 1, which leaves Ids 1 and 10
        // of the three authors.
        QTest::newRow("within one issue")
            << head + " OR Authr like '%ali%'" + ") and (No1=1" + tail << QList<int>{1, 10};
        // % and _ in the term act as wildcards. The pattern still matches Id 10's title, with _
        // standing for its own underscore.
        QTest::newRow("percent and underscore in the text")
            << head + " OR Titr_asli like '%100%درست_است%'" + tail << QList<int>{10};
        // With no term, the statement is "where (1=0)".
        QTest::newRow("nothing") << head + tail << QList<int>{};
    }
    void searchStatement()
    {
        QFETCH(QString, statement);
        QFETCH(QList<int>, expected);
        DataSet data(connection_);
        data.SetCommandText(statement);
        data.Open();
        // Open leaves the cursor on the first row, so ids() starts there.
        QCOMPARE(data.IsEmpty(), expected.isEmpty());
        QCOMPARE(ids(data), expected);
    }

    void statementErrors_data()
    {
        QTest::addColumn<QString>("statement");
        // cause must appear in the message after the common prefix, and the empty cause checks the
        // prefix alone.
        QTest::addColumn<QString>("cause");
        QTest::newRow("unknown column") << "select nope from Kavresh"
                                        << "no such column: nope";
        QTest::newRow("two statements") << "select 1; select 2"
                                        << "only one statement";
        // A statement that would change the table must be refused before it runs.
        QTest::newRow("a change") << "delete from Kavresh"
                                  << "";
        // An empty statement has its own cause.
        QTest::newRow("empty") << ""
                               << "it is empty";
    }
    void statementErrors()
    {
        QFETCH(QString, statement);
        QFETCH(QString, cause);
        DataSet data(connection_);
        data.SetCommandText(statement);
        // Every failure, whatever its cause, is reported with the statement quoted in front.
        const QString message = errorOf([&] { data.Open(); });
        QVERIFY2(
            message.startsWith(QStringLiteral("Cannot run the statement \"%1\": ").arg(statement)),
            qPrintable(message));
        QVERIFY2(message.contains(cause), qPrintable(message));
        QVERIFY(!data.Active());
        // Nothing was changed.
        DataSet count(connection_);
        count.SetCommandText(QStringLiteral("select count(*) as n from Kavresh"));
        count.Open();
        QCOMPARE(count.FieldByName(QStringLiteral("n")).AsInteger(), 6);
    }

    // Long values are read from the archive when asked for; whatever the statement, the
    // reader sees what the same columns named one by one give (every value copied). While the
    // texts still load, a statement waits for them as `wait` says: "waits" when its result
    // depends on them, "never" for the program's own statements that show no text, or show it
    // as it is; "either" where waiting is only slower.
    void longValuesAsCopied_data()
    {
        // statement is run as given. copied names the same columns one by one on the same archive,
        // and both must give equal names and rows.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("wait");
        QTest::addColumn<bool>("texts"); // the result gives out a NULL, an empty and a long text
        // The table's columns in order, which is what "*" must expand to.
        const QString columns = QStringLiteral("Id, No1, Authr, Titr_Asli, Matn, Page, Season");
        // texts defaults to true. Statements whose result carries no NULL, empty and long text
        // together pass false.
        const auto add = [](const char* name, const QString& statement, const QString& copied,
                            const char* wait, bool texts = true) {
            QTest::newRow(name) << statement << copied << QString::fromLatin1(wait) << texts;
        };
        // The program's own statements on the article table need no text to run, so they never
        // wait.
        add("all articles", "Select * From Kavresh ", "Select " + columns + " From Kavresh ",
            "never");
        add("one issue", "Select * From Kavresh WHERE No1=1 ORDER BY Id",
            "Select " + columns + " From Kavresh WHERE No1=1 ORDER BY Id", "never");
        // A condition on Matn depends on every text, so the statement waits for them.
        add("search",
            "select * from Kavresh where (1=0 OR Titr_asli like '%ی%' OR Matn like '%ی%' OR "
            "Authr like '%ی%') ORDER BY No1, Titr_asli",
            "select " + columns +
                " from Kavresh where (1=0 OR Titr_asli like '%ی%' OR Matn like '%ی%' OR "
                "Authr like '%ی%') ORDER BY No1, Titr_asli",
            "waits");
        // '%%' matches every title and author without touching Matn.
        add("search of titles and authors",
            "select * from Kavresh where (1=0 OR Titr_asli like '%%' OR Authr like '%%') "
            "ORDER BY No1, Titr_asli",
            "select " + columns +
                " from Kavresh where (1=0 OR Titr_asli like '%%' OR Authr like '%%') "
                "ORDER BY No1, Titr_asli",
            "never");
        // Only an aggregate of issues, with no text in the result.
        add("greatest issue", "Select max(No1) as cnt From Kavresh ",
            "Select max(No1) as cnt From Kavresh ", "never", false);
        add("catalogue",
            "Select No1, Id, Titr_Asli, Authr From Kavresh WHERE No1 BETWEEN 1 AND 2 ORDER BY "
            "No1, Id",
            "Select No1, Id, Titr_Asli, Authr From Kavresh WHERE No1 BETWEEN 1 AND 2 ORDER BY "
            "No1, Id",
            "never", false);
        // The reference drops the alias k, and the rows must not change.
        add("table named with an alias", "select * from Kavresh k where k.Id > 3 order by k.Id",
            "select " + columns + " from Kavresh where Id > 3 order by Id", "either");
        // The table name is quoted and "*" is followed directly by FROM.
        add("quoted name, no blank before from", "SELECT *FROM \"Kavresh\" ORDER BY Id DESC",
            "SELECT " + columns + " FROM Kavresh ORDER BY Id DESC", "either");
        // A row id names one row of a table; here each row of the result holds two.
        add("the table joined with itself",
            "select * from Kavresh, Kavresh as b where b.Id = Kavresh.Id + 1 order by 1",
            "select Kavresh.*, b.* from Kavresh, Kavresh as b where b.Id = Kavresh.Id + 1 "
            "order by 1",
            "waits");
        // The text's place in the result however written, and the text under another name.
        for (const char* place :
             {"order by 5", "order by (5)", "order by 0x5", "order/**/by 5", "order by Matn, 1"})
            add(place, QStringLiteral("select * from Kavresh ") + QLatin1String(place),
                "select " + columns + " from Kavresh order by Matn, Id", "waits");
        // "group by 5" groups by the fifth column, Matn, and "order by 1" orders by Id.
        add("grouped by the text's place", "select * from Kavresh group by 5 order by 1",
            "select " + columns + " from Kavresh group by Matn order by Id", "waits");
        // Matn is renamed t inside the CTE and only used for ordering. The result holds Ids alone,
        // hence texts is false.
        add("the text renamed in a CTE",
            "with k(a, t) as (select Id, Matn from Kavresh) select a from k order by t, a",
            "select Id as a from Kavresh order by Matn, Id", "waits", false);
        // The column keeps the first select's name, Titr_Asli, yet its rows from Id 5 on carry
        // Matn values.
        add("a union whose first select has no text",
            "select Id, Titr_Asli from Kavresh where Id < 5 union select Id, Matn from Kavresh "
            "where Id >= 5",
            "select Id, Titr_Asli from Kavresh where Id < 5 union select Id, Matn from Kavresh "
            "where Id >= 5",
            "waits");
        // length(Matn) needs each text whole, and Again repeats it under another name.
        add("the text twice", "select *, Matn as Again, length(Matn) as n from Kavresh order by Id",
            "select " + columns + ", Matn as Again, length(Matn) as n from Kavresh order by Id",
            "waits");
        // Rows made by a function, which cannot be looked up again.
        const QString json = QStringLiteral("json_each('[\"%1\", 2]')").arg(QString(600, u'ی'));
        // json_each gives the fixed columns key, value, type, atom, id, parent, fullkey and path.
        // Its first element is a 600-character string, a long value that comes from no table.
        add("a table-valued function", "select * from " + json + " order by id",
            "select key, value, type, atom, id, parent, fullkey, path from " + json +
                " order by id",
            "never", false);
        // Id 7, with the long text, comes first, followed by every row with a smaller Id.
        add("a union",
            "select * from Kavresh where Id = 7 union all select * from Kavresh where Id < 7",
            "select " + columns + " from Kavresh where Id = 7 union all select " + columns +
                " from Kavresh where Id < 7",
            "waits");
    }
    void longValuesAsCopied()
    {
        QFETCH(QString, statement);
        QFETCH(QString, copied);
        DataSet data(longConnection_);
        data.SetCommandText(statement);
        data.Open();
        // The reference runs on the same connection, so both statements see the same loaded
        // archive.
        DataSet reference(longConnection_);
        reference.SetCommandText(copied);
        reference.Open();
        QCOMPARE(data.fieldNames(), reference.fieldNames());
        // At least one row, so equal lists cannot pass by both being empty.
        QVERIFY(data.RecordCount() > 0);
        const QList<QVariantList> rows = rowsOf(data);
        QCOMPARE(rows, rowsOf(reference));
        // NULL and the empty text stay apart, and the long text is whole.
        bool sawNull = false, sawEmpty = false, sawLong = false;
        for (const QVariantList& row : rows) {
            for (const QVariant& v : row) {
                sawNull |= v.isNull();
                // A NULL QVariant also converts to an empty string, so the type and null checks
                // keep NULL from counting as empty.
                sawEmpty |=
                    !v.isNull() && v.typeId() == QMetaType::QString && v.toString().isEmpty();
                // Only a value equal to the whole text counts, so a cut-off text leaves sawLong
                // false.
                sawLong |= v.toString() == longText_;
            }
        }
        QFETCH(bool, texts);
        if (texts)
            QVERIFY(sawNull && sawEmpty && sawLong);
    }

    // The article list the program keeps open holds the catalogue's columns, not the texts,
    // and still reads every text whole after the connection is gone.
    void allArticlesHoldNoTexts()
    {
        // A connection of its own, since this test disconnects it.
        Connection c;
        testsupport::connect(c, dir_.filePath(QStringLiteral("long.mdb")));
        auto data = std::make_unique<DataSet>(c);
        data->setFieldDefs(archive::kavreshFieldDefs());
        data->SetCommandText(QStringLiteral("Select * From Kavresh "));
        // Freed heap memory left by earlier tests is handed back before the baseline is taken.
        malloc_trim(0);
        const qint64 before = heapInUse();
        data->Open();
        const qint64 grown = heapInUse() - before;
        // Had Open read the texts, the heap would grow by at least the long text. Growth must stay
        // under a quarter of that text's UTF-8 size.
        QVERIFY2(grown < longText_.toUtf8().size() / 4, qPrintable(QString::number(grown)));

        c.SetConnected(false);
        const QList<archive::LocateOption> partial{archive::LocateOption::PartialKey};
        // These reads come after the disconnect above. The long text, its 40,000-character start,
        // NULL and the empty text all come back as written.
        QVERIFY(data->Locate(QStringLiteral("Id"), 7, partial));
        QCOMPARE(data->FieldByName(QStringLiteral("Matn")).AsWideString(), longText_);
        QVERIFY(data->Locate(QStringLiteral("Id"), 8, partial));
        QCOMPARE(data->FieldByName(QStringLiteral("Matn")).AsWideString(), longText_.left(40'000));
        QVERIFY(data->Locate(QStringLiteral("Id"), 5, partial));
        QVERIFY(data->FieldByName(QStringLiteral("Matn")).IsNull());
        QVERIFY(data->Locate(QStringLiteral("Id"), 6, partial));
        QVERIFY(!data->FieldByName(QStringLiteral("Matn")).IsNull());
        QCOMPARE(data->FieldByName(QStringLiteral("Matn")).AsWideString(), QString());
        data->Close();
    }

    // The loaded archive lives in a file of the temporary folder that is removed while it is
    // open: it needs no memory of its size and nothing is left after a crash.
    void loadedArchiveInRemovedFile()
    {
        const QString file = dir_.filePath(QStringLiteral("larger.mdb"));
        Connection c;
        // Connecting loads larger.mdb, whose text alone is two million characters.
        testsupport::connect(c, file);
        qint64 removedBytes = 0;
        // Each entry is a symbolic link to a file the process holds open. On Linux, the target of
        // a file that has been removed ends in " (deleted)".
        QDirIterator fds(QStringLiteral("/proc/self/fd"), QDir::System | QDir::Files);
        while (fds.hasNext()) {
            const QFileInfo fd(fds.next());
            if (fd.symLinkTarget().endsWith(QStringLiteral(" (deleted)")))
                removedBytes += QFileInfo(fd.filePath()).size();
        }
        // The sum covers every removed file the process holds open. It must exceed the large
        // text's UTF-8 size.
        QVERIFY2(removedBytes > largerText_.toUtf8().size(),
                 qPrintable(QString::number(removedBytes)));
    }

    // A full temporary folder is said as such, not blamed on the archive.
    void noRoomForTheLoadedCopy()
    {
        const QString file = dir_.filePath(QStringLiteral("larger.mdb"));
        QProcess query;
        // Files of at most 512 KB; writing past that fails instead of stopping the process.
        query.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"),
                     QStringLiteral("trap '' XFSZ; ulimit -f 1024; exec \"$0\" \"$1\" \"$2\""),
                     QStringLiteral(KAVRESH_QUERY), file,
                     QStringLiteral("select count(*) from Kavresh")});
        // Allows the query process up to 60 seconds.
        QVERIFY(query.waitForFinished(60000));
        const QString error = QString::fromUtf8(query.readAllStandardError());
        // The process exits with status 1 when the archive cannot be opened.
        QCOMPARE(query.exitCode(), 1);
        QVERIFY2(error.startsWith(QStringLiteral("Cannot open the archive \"%1\": there is no "
                                                 "room for its loaded copy (")
                                      .arg(file)),
                 qPrintable(error));
        // The message must not call the archive damaged.
        QVERIFY2(!error.contains(QStringLiteral("damaged")), qPrintable(error));
    }

    // What the reader is shown (the exception's what()): the whole message, the cause after a
    // NUL included, and only the start of a long statement or value.
    void errorsShownWholeAndShort_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("field"); // read as an integer after opening, if given
        QTest::addColumn<QString>("cause");
        // Sixty thousand characters, far more than any message shows.
        const QString longTerm(60000, u'ی');
        // A NUL inside the LIKE literal. The cause after it must still be shown.
        QTest::newRow("NUL in the term")
            << u"select * from Kavresh where Matn like '%a"_qs + QChar(0) + u"b%'"_qs << QString()
            << u"unrecognized token"_qs;
        // A pattern this long is refused by the engine.
        QTest::newRow("long term") << u"select * from Kavresh where (1=0 OR Matn like '%"_qs +
                                          longTerm + u"%') ORDER BY No1, Titr_asli"_qs
                                   << QString() << u"LIKE or GLOB pattern too complex"_qs;
        // The quote is never closed, so the whole rest is one bad token.
        QTest::newRow("long token") << u"select * from Kavresh where Matn = '"_qs + longTerm
                                    << QString() << u"unrecognized token"_qs;
        // This statement opens. The error comes from reading the text value as an integer.
        QTest::newRow("long value read as a number")
            << u"select '"_qs + longTerm + u"' as v"_qs << u"v"_qs
            << u"is not a valid integer value for the field \"v\""_qs;
    }
    void errorsShownWholeAndShort()
    {
        QFETCH(QString, statement);
        QFETCH(QString, field);
        QFETCH(QString, cause);
        DataSet data(connection_);
        data.SetCommandText(statement);
        QString shown;
        try {
            data.Open();
            // In the first three rows, field is empty and the error is expected from Open, so this
            // line is reached only in the last one.
            data.FieldByName(field).AsInteger();
        } catch (const ArchiveError& e) {
            // what() is read rather than message(), because it is what the reader is shown.
            shown = QString::fromUtf8(e.what());
        }
        QVERIFY2(shown.contains(cause), qPrintable(shown));
        // Every message must stay under 600 characters even though the statement holds 60,000.
        QVERIFY2(shown.size() < 600, qPrintable(shown.left(600)));
        if (statement.contains(QChar(0)))
            QVERIFY2(shown.contains(u"%a\\0b%"_qs), qPrintable(shown));
    }

    void connectionString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        const QString file = dir_.filePath(QStringLiteral("empty.mdb"));
        // Provider and key names are matched ignoring letter case.
        QTest::newRow("provider in other letter case")
            << "provider=microsoft.jet.oledb.4.0; data source=" + file << "";
        QTest::newRow("other provider")
            << "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + file
            << "The provider \"Microsoft.ACE.OLEDB.12.0\" is not supported; the archive needs "
               "\"Microsoft.Jet.OLEDB.4.0\"";
        QTest::newRow("no provider") << "Data Source=" + file
                                     << "The connection string names no provider; the archive "
                                        "needs \"Microsoft.Jet.OLEDB.4.0\"";
        QTest::newRow("no data source")
            << "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;"
            << "The connection string names no Data Source";
    }
    // A fresh connection per row. SetConnected throws the expected message, and Connected is true
    // only after success.
    void connectionString()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        Connection c;
        c.setHelperPath(QStringLiteral(KAVRESH_JET_READER));
        c.SetConnectionString(text);
        QCOMPARE(errorOf([&] { c.SetConnected(true); }), error);
        QCOMPARE(c.Connected(), error.isEmpty());
    }

    // Connected while the long texts still come: every statement gives what it gives once they
    // are all there. Those that read the table's columns as they are run at once and read the
    // texts when asked; the others wait for all of them.
    void longValuesWhileLoading_data() { longValuesAsCopied_data(); }
    void longValuesWhileLoading()
    {
        QFETCH(QString, statement);
        QTemporaryDir folder;
        const QString file = dir_.filePath(QStringLiteral("long.mdb"));
        // A helper for long.mdb built in folder with the shell command "sleep 1". An empty path
        // means it could not be made.
        const QString helper = testsupport::slowReader(folder.path(), file, "sleep 1");
        QVERIFY(!helper.isEmpty());
        Connection c;
        c.setHelperPath(helper);
        c.setLoadLaterInBackground(true);
        c.SetConnectionString(archive::jetConnectionString(file));
        int waits = 0, waitsOver = 0;
        // The feedback is called with true when a wait starts and with false when it ends.
        c.setWaitFeedback([&](bool waiting) { ++(waiting ? waits : waitsOver); });
        c.SetConnected(true);
        // The test is meaningful only if the texts are still loading when the statement runs.
        QVERIFY(c.laterValues() && !c.laterValues()->complete());

        DataSet data(c);
        data.SetCommandText(statement);
        data.Open();
        // Open waited if, once it returned, the later values were complete or no longer held.
        const bool waited = !c.laterValues() || c.laterValues()->complete();
        // The reference runs on a connection that has every text, so it shows what the statement
        // gives once all of them are there.
        DataSet reference(longConnection_);
        reference.SetCommandText(statement);
        reference.Open();
        QCOMPARE(data.fieldNames(), reference.fieldNames());
        QCOMPARE(rowsOf(data), rowsOf(reference));
        QFETCH(QString, wait);
        if (wait == QLatin1String("never"))
            QVERIFY(!waited);
        if (wait == QLatin1String("waits")) {
            QVERIFY(waited);
            QVERIFY(waits > 0);
            // "waits" statements must have waited, and the wait ended exactly once. "either" rows
            // are checked only on their results.
            QCOMPARE(waitsOver, 1);
        }
    }

    // Held, the long texts wait for their release, or for the first read that needs one: held
    // from the start, or held again while they load (as while the window first appears).
    void heldUntilReleasedOrNeeded_data()
    {
        // again means the hold comes while loading is under way, not from the start.
        QTest::addColumn<bool>("again");
        // release means the texts are freed with releaseLater instead of being needed by a read.
        QTest::addColumn<bool>("release");
        QTest::newRow("from the start, released") << false << true;
        QTest::newRow("from the start, needed") << false << false;
        QTest::newRow("again, released") << true << true;
        QTest::newRow("again, needed") << true << false;
    }
    void heldUntilReleasedOrNeeded()
    {
        QFETCH(bool, again);
        QFETCH(bool, release);
        QTemporaryDir folder;
        const QString file = dir_.filePath(QStringLiteral("long.mdb"));
        const QString helper =
            testsupport::slowReader(folder.path(), file, again ? "sleep 1" : "true");
        QVERIFY(!helper.isEmpty());
        Connection c;
        c.setHelperPath(helper);
        c.setLoadLaterInBackground(true);
        // Holding from the start is set before connecting.
        c.setHoldLater(!again);
        c.SetConnectionString(archive::jetConnectionString(file));
        c.SetConnected(true);
        if (again) {
            QTest::qWait(300); // the thread reads on, waiting for the texts
            c.holdLaterAgain();
            QTest::qWait(1700); // they were there to read a second after the rows
        } else {
            // Half a second in which the held texts must not finish loading.
            QTest::qWait(500);
        }
        // In every row, the texts are still incomplete at this point.
        QVERIFY(!c.laterValues()->complete());
        if (release) {
            c.releaseLater();
            // Once released, loading goes on, and QTRY_VERIFY polls until it is complete.
            QTRY_VERIFY(c.laterValues()->complete());
        } else {
            DataSet data(c);
            // Reading Id 7's text must be served even while the texts are held.
            data.SetCommandText(QStringLiteral("select Matn from Kavresh where Id = 7"));
            data.Open();
            QCOMPARE(data.FieldByName(QStringLiteral("Matn")).AsWideString(), longText_);
        }
    }

    // Damage found only in the long texts: said when a text is read, with the message the
    // connecting would have given, and told to the program; never shown as a text.
    void damageFoundAfterConnecting()
    {
        QTemporaryDir folder;
        const QString file = dir_.filePath(QStringLiteral("long.mdb"));
        const QString helper = testsupport::slowReader(
            folder.path(), file, "echo 'kavresh-jet-reader: a long value is broken' >&2; exit 4");
        QVERIFY(!helper.isEmpty());
        Connection c;
        c.setHelperPath(helper);
        c.setLoadLaterInBackground(true);
        c.SetConnectionString(archive::jetConnectionString(file));
        QString told;
        // Records the failure message passed to the program.
        c.setLaterFailure([&told](const QString& message) { told = message; });
        // Connecting succeeds, because only the long texts are damaged.
        c.SetConnected(true);
        // The reader's own words appear in brackets after the message a failed connect would give.
        const QString expected =
            QStringLiteral("Cannot open the archive \"%1\": the file is damaged (a long value is "
                           "broken)")
                .arg(file);

        DataSet all(c);
        all.setFieldDefs(archive::kavreshFieldDefs());
        all.SetCommandText(QStringLiteral("Select * From Kavresh "));
        // Opening the article list needs no text, so it still works.
        all.Open();
        QVERIFY(all.Locate(QStringLiteral("Id"), 7));
        // Reading the text throws rather than handing out a broken value.
        QCOMPARE(errorOf([&] { all.FieldByName(QStringLiteral("Matn")); }), expected);
        DataSet search(c);
        search.SetCommandText(QStringLiteral("select Id from Kavresh where Matn like '%ی%'"));
        // A condition on Matn needs the texts, so this statement fails when opened.
        QCOMPARE(errorOf([&] { search.Open(); }), expected);
        // The message may reach the program only after the loading ends, so it is polled.
        QTRY_COMPARE(told, expected);
        // The catalogue's columns are whole and stay readable.
        QCOMPARE(all.FieldByName(QStringLiteral("Titr_Asli")).AsWideString(),
                 QStringLiteral("بلند"));
    }

    // Closing while the long texts come ends their reading at once; a result still open says
    // that its texts were never read rather than wait.
    void closedWhileLoading()
    {
        QTemporaryDir folder;
        const QString file = dir_.filePath(QStringLiteral("long.mdb"));
        // The helper's command sleeps a minute, so the texts never arrive during the test.
        const QString helper = testsupport::slowReader(folder.path(), file, "exec sleep 60");
        QVERIFY(!helper.isEmpty());
        // Held through a pointer so the connection can be destroyed while the data set still
        // lives.
        auto c = std::make_unique<Connection>();
        c->setHelperPath(helper);
        c->setLoadLaterInBackground(true);
        c->SetConnectionString(archive::jetConnectionString(file));
        c->SetConnected(true);
        DataSet all(*c);
        all.SetCommandText(QStringLiteral("Select * From Kavresh order by Id"));
        all.Open();
        QElapsedTimer timer;
        timer.start();
        c.reset();
        // Destroying the connection must end the reading within a second rather than wait for the
        // helper.
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(all.Locate(QStringLiteral("Id"), 7));
        QVERIFY(errorOf([&] {
                    all.FieldByName(QStringLiteral("Matn"));
                }).contains(QStringLiteral("reading was ended")));
    }

    // A table without one of the columns the issues' data set declares fails the catalogue at
    // the first issue, whose node remains; without No1 there is no greatest issue, nor a node.
    void catalogueStopsAtAMissingColumn_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("cause");
        // The issue nodes expected to remain after BuildCatalogue throws.
        QTest::addColumn<QStringList>("issues");
        const QStringList first{QStringLiteral("مجله شماره 1")};
        // Each of these columns is declared for the issues' data set, so the first issue's node is
        // added before the failure.
        for (const char* column : {"Season", "Page", "Matn", "Authr", "Titr_Asli", "Id"})
            QTest::newRow(column)
                << QString::fromLatin1(column)
                << QStringLiteral("the result has no field \"%1\"").arg(QLatin1String(column))
                << first;
        // Without No1, the first statement already fails, and no node is added.
        QTest::newRow("No1") << QStringLiteral("No1") << QStringLiteral("no such column: No1")
                             << QStringList();
    }
    void catalogueStopsAtAMissingColumn()
    {
        QFETCH(QString, column);
        QFETCH(QString, cause);
        QFETCH(QStringList, issues);
        QFile archive(dir_.filePath(QStringLiteral("DB/Kavresh.mdb")));
        QVERIFY(archive.open(QIODevice::ReadOnly));
        // The archive bytes are copied, and the original file is left untouched.
        QByteArray bytes = archive.readAll();
        // The column's name in the table's definition, the last one written, renamed.
        const QByteArray name(reinterpret_cast<const char*>(column.utf16()), 2 * column.size());
        // The last occurrence is the one changed.
        const qsizetype at = bytes.lastIndexOf(name);
        QVERIFY(at > 0);
        // The first byte of the last character becomes 'x'. On a little-endian host, "Season"
        // becomes "Seasox", so the column is no longer found by its name.
        bytes[at + name.size() - 2] = 'x';
        const QString file = dir_.filePath(QStringLiteral("without-%1.mdb").arg(column));
        QFile renamed(file);
        QVERIFY(renamed.open(QIODevice::WriteOnly) && renamed.write(bytes) == bytes.size());
        renamed.close();

        // Records the nodes BuildCatalogue adds.
        struct Nodes final : archive::CatalogueSink
        {
            QStringList issues;
            int articles = 0;
            void addIssue(const QString& text, int) override { issues << text; }
            void addArticle(const QString&, int) override { ++articles; }
            // Assumes an issue node was added first, since last() on an empty list is not allowed.
            void appendToLastIssueText(const QString& suffix) override { issues.last() += suffix; }
        } nodes;
        Connection c;
        testsupport::connect(c, file);
        DataSet query(c);
        const QString message = errorOf([&] { archive::BuildCatalogue(query, nodes); });
        QVERIFY2(message.contains(cause), qPrintable(message));
        QCOMPARE(nodes.issues, issues);
        QCOMPARE(nodes.articles, 0);
        // After the failure, the data set is left with no declared fields.
        QVERIFY(query.fieldDefs().isEmpty());
    }

    void disconnected()
    {
        Connection c;
        testsupport::connect(c, dir_.filePath(QStringLiteral("empty.mdb")));
        DataSet data(c);
        data.SetCommandText(QStringLiteral("select * from Kavresh"));
        data.Open();
        c.SetConnected(false);
        // Disconnecting does not close the open result.
        QVERIFY(data.Active()); // a static result outlives the connection
        data.Close();
        // Opening again after the disconnect fails with "not connected".
        QVERIFY(errorOf([&] { data.Open(); }).contains("not connected"));
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestDataSet)
#include "TestDataSet.moc"
