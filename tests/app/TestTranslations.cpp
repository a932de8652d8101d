// SPDX-License-Identifier: GPL-3.0-or-later
// The reader in Persian: every text of the program translated (and lupdate finds none new in
// the sources), the toolkit's own words loaded from the system, and the helper's English turned
// into Persian where the reader makes its message, with names and numbers as they stand.
#include "app/Translations.h"
#include "archive/ArchiveError.h"
#include "archive/Connection.h"
#include "archive/ConnectionString.h"
#include "archive/ReaderText.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {

struct Message
{
    QString context;
    QString source;
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty
};

QList<Message> readTs(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    QList<Message> messages;
    QString context;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            messages.append({context, {}, {}, {}});
        } else if (xml.name() == QLatin1String("source") && !messages.isEmpty()) {
            messages.last().source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation") && !messages.isEmpty()) {
            messages.last().type = xml.attributes().value(QLatin1String("type")).toString();
            messages.last().translation = xml.readElementText();
        }
    }
    if (xml.hasError())
        *error = QStringLiteral("%1:%2: %3").arg(path).arg(xml.lineNumber()).arg(xml.errorString());
    return messages;
}

// What a message reads as, without the marks that isolate each name and number in it (so that
// a left-to-right name keeps its order in a right-to-left sentence).
QString asRead(QString text)
{
    return text.remove(QChar(0x2068)).remove(QChar(0x2069));
}

QSet<QString> matches(const QString& text, const QString& pattern)
{
    QSet<QString> found;
    for (auto it = QRegularExpression(pattern).globalMatch(text); it.hasNext();)
        found.insert(it.next().captured());
    return found;
}

} // namespace

class TestTranslations final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each text has a translation that keeps its placeholders, each set apart from the Persian
    // around it, and no Latin word of its own (names such as LibreOffice come from the English).
    void everyTextIsTranslated()
    {
        QString error;
        const QList<Message> messages = readTs(QStringLiteral(KAVRESH_TS_FILE), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(messages.size() > 100);
        QStringList faults;
        for (const Message& m : messages) {
            const QString where = m.context + QStringLiteral(": ") + m.source;
            if (!m.type.isEmpty() || m.translation.trimmed().isEmpty()) {
                faults << where + QStringLiteral(" — no translation");
                continue;
            }
            const QString placeholder = QStringLiteral("%\\d");
            if (matches(m.source, placeholder) != matches(m.translation, placeholder))
                faults << where + QStringLiteral(" — placeholders differ");
            else if (m.translation.count(QRegularExpression(placeholder)) !=
                     m.translation.count(
                         QRegularExpression(QStringLiteral("\\x{2068}%\\d\\x{2069}"))))
                faults << where +
                              QStringLiteral(" — a placeholder not set apart (U+2068 %n U+2069)");
            const QString latin = QStringLiteral("[A-Za-z]{2,}");
            if (!matches(m.source, latin).contains(matches(m.translation, latin)))
                faults << where + QStringLiteral(" — English left in: ") + m.translation;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // lupdate over the sources adds nothing to the file and finds nothing gone from them.
    void sourcesHoldNoOtherText()
    {
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("kavresh_fa.ts"));
        QVERIFY(QFile::copy(QStringLiteral(KAVRESH_TS_FILE), copy));
        QProcess lupdate;
        lupdate.start(QStringLiteral(KAVRESH_LUPDATE),
                      {QStringLiteral("-extensions"), QStringLiteral("cpp,h"),
                       QStringLiteral("-locations"), QStringLiteral("none"),
                       QStringLiteral(KAVRESH_SOURCE_DIR), QStringLiteral("-ts"), copy});
        QVERIFY(lupdate.waitForFinished(120000));
        QVERIFY2(lupdate.exitCode() == 0, lupdate.readAllStandardError().constData());
        QString error;
        QStringList faults;
        for (const Message& m : readTs(copy, &error))
            if (!m.type.isEmpty())
                faults << m.type + QStringLiteral(": ") + m.context + QStringLiteral(": ") +
                              m.source;
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QStringLiteral("run the build target kavresh_app_lupdate and "
                                           "translate:\n") +
                            faults.join(u'\n')));
    }

    // Both translations load: the toolkit's buttons and the program's messages are Persian;
    // the application stays left to right, its windows right to left by their own choice.
    void translationsLoad()
    {
        QVERIFY(app::installTranslations(*QCoreApplication::instance()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("تأیید"));
        QCOMPARE(QCoreApplication::translate("archive", "the file does not exist"),
                 QStringLiteral("پرونده وجود ندارد"));
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    }

    // The helper's phrasings, as it writes them.
    void helperText_data()
    {
        QTest::addColumn<QString>("helper");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a column's place")
            << QStringLiteral("row 3 of table \"مقالات\" (page 12, row 4), column \"Matn\" lies "
                              "outside its page")
            << QStringLiteral("سطر 3 از جدول «مقالات» (صفحهٔ 12، سطر 4)، ستون "
                              "«Matn» بیرون از صفحهٔ خود است");
        QTest::newRow("a page's row")
            << QStringLiteral("row 2 of page 7 overlaps the row before it")
            << QStringLiteral(
                   "سطر 2 از صفحهٔ 7 با سطر پیش از خود هم‌پوشانی "
                   "دارد");
        QTest::newRow("a row's value")
            << QStringLiteral("row 1 of table \"K\" (page 3, row 0), column \"C\", holds 9 bytes, "
                              "more than its width of 4")
            << QStringLiteral("سطر 1 از جدول «K» (صفحهٔ 3، سطر 0)، ستون «C»، 9 بایت دارد، بیش از "
                              "پهنای 4 آن");
        QTest::newRow("three deep")
            << QStringLiteral("row 1 of table \"K\" (page 3, row 0), column \"M\" points at row 2 "
                              "of page 9, which is missing")
            << QStringLiteral("سطر 1 از جدول «K» (صفحهٔ 3، سطر 0)، ستون «M» به سطر 2 از صفحهٔ 9 "
                              "اشاره می‌کند، که وجود ندارد");
        // A name is never read as a phrasing, and a %1 in it is never filled.
        QTest::newRow("a name like a phrasing")
            << QStringLiteral("table \"page 5 is empty %1\" holds 3 rows, but 2 could be read")
            << QStringLiteral("جدول «page 5 is empty %1» 3 سطر دارد، اما 2 سطر خوانده شد");
        QTest::newRow("the system's reason")
            << QStringLiteral("page 40 cannot be read: Input/output error")
            << QStringLiteral("صفحهٔ 40 خوانده نمی‌شود: Input/output error");
        QTest::newRow("the stream") << QStringLiteral("a value of 5000000000 bytes")
                                    << QStringLiteral("مقداری 5000000000 بایتی");
        // What fits no phrasing is shown as the helper wrote it.
        QTest::newRow("unknown") << QStringLiteral("something new went wrong")
                                 << QStringLiteral("something new went wrong");
        QTest::newRow("a quote in a name") << QStringLiteral("table \"a\"b\" has no column 3")
                                           << QStringLiteral("table \"a\"b\" has no column 3");
    }
    void helperText()
    {
        QFETCH(QString, helper);
        QFETCH(QString, shown);
        QVERIFY(app::installTranslations(*QCoreApplication::instance()));
        QCOMPARE(asRead(archive::readerText(helper)), shown);
        // Without the translations (the command-line tools) the text comes back as it was.
        const auto translators = QCoreApplication::instance()->findChildren<QTranslator*>();
        for (QTranslator* t : translators)
            QCoreApplication::removeTranslator(t);
        QCOMPARE(archive::readerText(helper), helper);
        qDeleteAll(translators);
    }

    // The whole way: the helper reports damage in English, the reader says it in Persian with
    // the file's name as it is.
    void helperDamageReachesTheReaderInPersian()
    {
        QVERIFY(app::installTranslations(*QCoreApplication::instance()));
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/«بایگانی» %1-XXXXXX"));
        const QString archive = dir.filePath(QStringLiteral("Kavresh.mdb"));
        QFile(archive).open(QIODevice::WriteOnly);
        const QString helper = dir.filePath(QStringLiteral("fake-reader"));
        QFile script(helper);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho 'kavresh-jet-reader: table \"K\" holds 3 rows, but 2 could "
                     "be read' >&2; exit 4\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        archive::Connection c;
        c.setHelperPath(helper);
        c.SetConnectionString(archive::jetConnectionString(archive));
        try {
            c.SetConnected(true);
            QFAIL("connected");
        } catch (const archive::ArchiveError& e) {
            QCOMPARE(asRead(e.message()),
                     QStringLiteral(
                         "بایگانی «%1» باز نمی‌شود: پرونده آسیب "
                         "دیده است (جدول «K» 3 "
                         "سطر دارد، اما 2 سطر خوانده شد)")
                         .arg(archive));
            // The path, left to right, is set apart from the sentence around it.
            QVERIFY(e.message().contains(QChar(0x2068) + archive + QChar(0x2069)));
        }
    }
};

QTEST_MAIN(TestTranslations)
#include "TestTranslations.moc"
