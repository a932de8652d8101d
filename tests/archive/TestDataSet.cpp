// The data sets over a written archive: the four statements as the program runs them, cursor
// and field rules, declared fields, Locate and errors.

#include "ArchiveTestSupport.h"
#include "archive/ArchiveError.h"
#include "archive/DataSet.h"
#include "archive/KavreshTable.h"

#include <QTemporaryDir>
#include <QTest>

using archive::ArchiveError;
using archive::Connection;
using archive::DataSet;

namespace {

QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ArchiveError& e) {
        return e.message();
    }
    return QString();
}

QList<int> ids(DataSet& data)
{
    QList<int> result;
    for (; !data.Eof(); data.Next())
        result << data.FieldByName(QStringLiteral("Id")).AsInteger();
    return result;
}

} // namespace

class TestDataSet final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    Connection connection_;
    Connection emptyConnection_;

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
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("DB")));
        tools::writeArchive(file, rows);
        // The program's own form of the path, with backslashes.
        connection_.setHelperPath(QStringLiteral(KAVRESH_JET_READER));
        connection_.SetConnectionString(
            QStringLiteral(
                "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1/DB\\Kavresh.mdb;Persist "
                "Security Info=False;")
                .arg(dir_.path()));
        connection_.SetConnected(true);

        const QString empty = dir_.filePath(QStringLiteral("empty.mdb"));
        tools::writeArchive(empty, {});
        testsupport::connect(emptyConnection_, empty);
    }

    void maxQuery_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<int>("cnt");
        QTest::addColumn<QString>("text");
        QTest::newRow("archive") << false << 4 << "4";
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
        QCOMPARE(data.FieldByName(QStringLiteral("CNT")).AsString(), text);
        data.Close();
        QVERIFY(!data.Active());
    }

    void issueQuery_data()
    {
        QTest::addColumn<int>("issue");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("1") << 1 << QList<int>{1, 10};
        QTest::newRow("2") << 2 << QList<int>{12, 100};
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
        QCOMPARE(data->RecNo(), expected.isEmpty() ? -1 : 1);
        QCOMPARE(ids(*data), expected);
        QVERIFY(data->Eof());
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
        QCOMPARE(data->fieldNames(),
                 (QStringList{"Id", "No1", "Authr", "Titr_Asli", "Matn", "Page", "Season"}));

        const auto id = [&] { return data->FieldByName(QStringLiteral("Id")).AsInteger(); };
        const QList<archive::LocateOption> partial{archive::LocateOption::PartialKey};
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
        QVERIFY(!data->Locate(QStringLiteral("Id"), 0, partial));
        QCOMPARE(id(), 1);

        QVERIFY(data->Locate(QStringLiteral("Id"), 5, partial));
        QVERIFY(data->FieldByName(QStringLiteral("No1")).IsNull());
        QCOMPARE(data->FieldByName(QStringLiteral("No1")).AsString(), QString());
        QCOMPARE(data->FieldByName(QStringLiteral("No1")).AsInteger(), 0);
        QVERIFY(data->Locate(QStringLiteral("Id"), 2, partial));
        QCOMPARE(data->FieldByName(QStringLiteral("Authr")).AsWideString(), QString());
        QVERIFY(data->FieldByName(QStringLiteral("Authr")).IsNull());
    }

    void fieldByName()
    {
        DataSet data(connection_);
        data.SetCommandText(QStringLiteral("select * from Kavresh where Id = 12"));
        data.Open();
        QCOMPARE(data.FieldByName(QStringLiteral("Titr_asli")).AsString(),
                 QStringLiteral("Beta بتا"));
        QCOMPARE(data.FieldByName(QStringLiteral("AUTHR")).AsString(), QStringLiteral("Sara"));
        QCOMPARE(data.FieldByName(QStringLiteral("id")).AsString(), QStringLiteral("12"));
        QCOMPARE(errorOf([&] { data.FieldByName(QStringLiteral("Title")); }),
                 QStringLiteral("The result has no field \"Title\""));
        QVERIFY(errorOf([&] {
                    data.FieldByName(QStringLiteral("Titr_Asli")).AsInteger();
                }).contains(QStringLiteral("Titr_Asli")));
    }

    void closedDataSet()
    {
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
        QVERIFY(!errorOf([&] { data.SetCommandText(QStringLiteral("select 1")); }).isEmpty());
        QCOMPARE(data.CommandText(), QStringLiteral("select * from Kavresh"));
        data.Close();
        data.SetCommandText(data.CommandText() + QStringLiteral(" where Id=1"));
        data.Open();
        QCOMPARE(data.RecordCount(), 1);
    }

    void declaredFields_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("error");
        QTest::newRow("extra column ignored")
            << "Select *, 1 as Extra From Kavresh WHERE No1=1 ORDER BY Id"
            << "";
        QTest::newRow("columns in another order")
            << "Select Season, Page, Matn, Titr_Asli, Authr, No1, Id From Kavresh"
            << "";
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
        QCOMPARE(data->Active(), error.isEmpty());
        if (!error.isEmpty())
            return;
        QCOMPARE(data->fieldCount(), 7);
        QVERIFY(!errorOf([&] { data->FieldByName(QStringLiteral("Extra")); }).isEmpty());
        QCOMPARE(data->FieldByName(QStringLiteral("Season")).AsWideString(),
                 QStringLiteral("بهار"));
        QCOMPARE(data->fieldNames().at(3), QStringLiteral("Titr_Asli"));
    }

    // What the search dialog builds, run as written.
    void searchStatement_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QList<int>>("expected");
        const QString head = QStringLiteral("select * from Kavresh where (1=0");
        const QString tail = QStringLiteral(") ORDER BY No1, Titr_asli");
        QTest::newRow("title, ASCII letters in any case")
            << head + " OR Titr_asli like '%ALPHA%'" + tail << QList<int>{1};
        QTest::newRow("author, ordered by issue then title")
            << head + " OR Authr like '%ali%'" + tail << QList<int>{5, 1, 10};
        QTest::newRow("three fields, Persian")
            << head + " OR Titr_asli like '%سطر%' OR Matn like '%سطر دوم%' OR Authr like '%سطر%'" +
                   tail
            << QList<int>{1};
        QTest::newRow("within one issue")
            << head + " OR Authr like '%ali%'" + ") and (No1=1" + tail << QList<int>{1, 10};
        QTest::newRow("percent and underscore in the text")
            << head + " OR Titr_asli like '%100%درست_است%'" + tail << QList<int>{10};
        QTest::newRow("nothing") << head + tail << QList<int>{};
    }
    void searchStatement()
    {
        QFETCH(QString, statement);
        QFETCH(QList<int>, expected);
        DataSet data(connection_);
        data.SetCommandText(statement);
        data.Open();
        QCOMPARE(data.IsEmpty(), expected.isEmpty());
        QCOMPARE(ids(data), expected);
    }

    void statementErrors_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("cause");
        QTest::newRow("unknown column") << "select nope from Kavresh"
                                        << "no such column: nope";
        QTest::newRow("two statements") << "select 1; select 2"
                                        << "only one statement";
        QTest::newRow("a change") << "delete from Kavresh"
                                  << "";
        QTest::newRow("empty") << ""
                               << "it is empty";
    }
    void statementErrors()
    {
        QFETCH(QString, statement);
        QFETCH(QString, cause);
        DataSet data(connection_);
        data.SetCommandText(statement);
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

    void connectionString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        const QString file = dir_.filePath(QStringLiteral("empty.mdb"));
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

    void disconnected()
    {
        Connection c;
        testsupport::connect(c, dir_.filePath(QStringLiteral("empty.mdb")));
        DataSet data(c);
        data.SetCommandText(QStringLiteral("select * from Kavresh"));
        data.Open();
        c.SetConnected(false);
        QVERIFY(data.Active()); // a static result outlives the connection
        data.Close();
        QVERIFY(errorOf([&] { data.Open(); }).contains("not connected"));
    }
};

QTEST_GUILESS_MAIN(TestDataSet)
#include "TestDataSet.moc"
