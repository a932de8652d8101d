// SPDX-License-Identifier: GPL-3.0-or-later

#include "viewer/PageReading.h"
#include "viewer/TextBoundaries.h"

#include <QKeyEvent>
#include <QTest>
#include <QWidget>

using viewer::TextSide;

// The text a page tells assistive technology: its pieces by boundary, and the reading caret.
class TestReadingText final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pieces_data();
    void pieces();
    void everyOffsetAnswers();
    void readingKeys_data();
    void readingKeys();
    void parts();
    void matches();
};

// Registers both enum types with the meta-type system, so QTest::addColumn and QFETCH can hold
// them in the data table.
Q_DECLARE_METATYPE(QAccessible::TextBoundaryType)
Q_DECLARE_METATYPE(TextSide)

void TestReadingText::pieces_data()
{
    // Each row gives a text, an offset, a boundary and a side, then the piece expected and its
    // start; pieces() works out the end from these two.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
    QTest::addColumn<TextSide>("side");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("start");

    // Offsets in "abc def" run from 0 to 7: "abc" holds 0 to 2, the space holds 3 and "def" holds
    // 4 to 6, so offset 5 falls inside "def", which spans 4 to 7.
    const QString words = QStringLiteral("abc def");
    QTest::newRow("word inside") << words << 5 << QAccessible::WordBoundary << TextSide::At << "def"
                                 << 4;
    // The toolkit's own answer to this one never came back.
    QTest::newRow("word at the end")
        << words << 7 << QAccessible::WordBoundary << TextSide::At << "" << 7;
    // Before, asked at the end offset 7, gives the word just behind it, "def" from 4 to 7.
    QTest::newRow("word before the end")
        << words << 7 << QAccessible::WordBoundary << TextSide::Before << "def" << 4;
    // After, asked inside the last word, finds nothing, so both ends come back as -1.
    QTest::newRow("word after the last")
        << words << 5 << QAccessible::WordBoundary << TextSide::After << "" << -1;
    // An offset of -1 stands for the end, 7 here, so the character before it is "f" at 6.
    QTest::newRow("end written -1")
        << words << -1 << QAccessible::CharBoundary << TextSide::Before << "f" << 6;
    // An offset past the size, such as 8 for seven characters, gives an empty piece with -1 for
    // both ends, and so does any offset below -1.
    QTest::newRow("past the end") << words << 8 << QAccessible::WordBoundary << TextSide::At << ""
                                  << -1;
    QTest::newRow("below -1") << words << -3 << QAccessible::LineBoundary << TextSide::At << ""
                              << -1;
    // NoBoundary returns the whole text from 0, whatever the offset.
    QTest::newRow("whole") << words << 3 << QAccessible::NoBoundary << TextSide::At << words << 0;

    // The lines are "عنوان" at 0 to 4 with its break at 5, "نویسنده" at 6 to 12 with its break at
    // 13, an empty line that is only the break at 14, and "متن" at 15 to 17; the size is 18.
    const QString lines = QStringLiteral("عنوان\nنویسنده\n\nمتن");
    // A line piece keeps its trailing break, so offset 2 yields six characters, from 0 to 6.
    QTest::newRow("line with its break")
        << lines << 2 << QAccessible::LineBoundary << TextSide::At << "عنوان\n"
        << 0;
    // After moves to the next line, which starts at 6 and runs with its break to 14.
    QTest::newRow("line after") << lines << 2 << QAccessible::LineBoundary << TextSide::After
                                << "نویسنده\n"
                                << 6;
    QTest::newRow("empty line") << lines << 14 << QAccessible::LineBoundary << TextSide::At << "\n"
                                << 14;
    // The last line has no break, so it ends at the text's end, 18.
    QTest::newRow("last line") << lines << 17 << QAccessible::LineBoundary << TextSide::At << "متن"
                               << 15;
    QTest::newRow("line before the first")
        << lines << 2 << QAccessible::LineBoundary << TextSide::Before << "" << -1;
    // A word piece stops before the break: offset 8 gives the seven letters from 6 to 13.
    QTest::newRow("Persian word") << lines << 8 << QAccessible::WordBoundary << TextSide::At
                                  << "نویسنده" << 6;
    // The sentence piece takes its trailing space: "دو؟ " starts at 4, after "یک." and a space,
    // and ends at 8.
    QTest::newRow("sentence") << QStringLiteral("یک. دو؟ سه") << 5 << QAccessible::SentenceBoundary
                              << TextSide::At << "دو؟ " << 4;
    // A letter with its combining mark is one character.
    QTest::newRow("grapheme") << QStringLiteral("e\u0301x") << 0 << QAccessible::CharBoundary
                              << TextSide::At << "e\u0301" << 0;
}

void TestReadingText::pieces()
{
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(QAccessible::TextBoundaryType, boundary);
    QFETCH(TextSide, side);
    QFETCH(QString, expected);
    QFETCH(int, start);
    int from = 0;
    int to = 0;
    // textOfPiece returns the piece's text and writes its bounds through the two pointers.
    QCOMPARE(viewer::textOfPiece(text, offset, boundary, side, &from, &to), expected);
    QCOMPARE(from, start);
    // The end is the start plus the expected length, for example 4 + 3 = 7 for "def"; a start of
    // -1 requires an end of -1 as well.
    QCOMPARE(to, start < 0 ? -1 : start + int(expected.size()));
}

void TestReadingText::everyOffsetAnswers()
{
    // Every offset, boundary and side gives a piece inside the text that holds the offset's
    // neighbourhood: never a loop, never a range outside the text.
    const QStringList texts = {QString(), QStringLiteral(" "), QStringLiteral("abc def"),
                               QStringLiteral("\n\nا ب\n"), QStringLiteral("یک. دو؟\nسه ")};
    const QList<QAccessible::TextBoundaryType> boundaries = {
        QAccessible::CharBoundary,      QAccessible::WordBoundary, QAccessible::SentenceBoundary,
        QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary};
    // Offsets run from -2 to size + 1, so each text is also tried at -2, at -1 and one past its
    // end; the empty text gets only -2, -1, 0 and 1.
    for (const QString& text : texts)
        for (int offset = -2; offset <= text.size() + 1; ++offset)
            for (const auto boundary : boundaries)
                for (const auto side : {TextSide::Before, TextSide::At, TextSide::After}) {
                    const viewer::TextPiece piece = viewer::textPiece(text, offset, boundary, side);
                    // A start of -1 means there is no piece, and then the end must be -1 too.
                    if (piece.start == -1) {
                        QCOMPARE(piece.end, -1);
                        continue;
                    }
                    // Otherwise the range must be ordered and lie between 0 and the text's size;
                    // the message names the text and offset that broke the rule.
                    QVERIFY2(0 <= piece.start && piece.start <= piece.end &&
                                 piece.end <= text.size(),
                             qPrintable(QStringLiteral("%1 at %2").arg(text).arg(offset)));
                }
}

void TestReadingText::readingKeys_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("to");
    // "عنوان\nنویسنده\n\nمتن اول\nآخر": lines start at 0, 6, 14 (empty), 15, 23.
    QTest::newRow("down") << 2 << int(Qt::Key_Down) << 0 << 6;
    // The empty line at 14 is passed over: from 8, Down stops at 15.
    QTest::newRow("down over an empty line") << 8 << int(Qt::Key_Down) << 0 << 15;
    // On the last line Down still counts as handled, as readingKeys checks, but the caret stays at
    // 24.
    QTest::newRow("down on the last line") << 24 << int(Qt::Key_Down) << 0 << 24;
    // Up also skips the empty line: from 16 it goes to the second line's start, 6.
    QTest::newRow("up over an empty line") << 16 << int(Qt::Key_Up) << 0 << 6;
    QTest::newRow("up on the first line") << 3 << int(Qt::Key_Up) << 0 << 3;
    QTest::newRow("text start") << 16 << int(Qt::Key_Home) << int(Qt::ControlModifier) << 0;
    // Ctrl+End goes to the start of the last line, 23, not to the text's end, 26.
    QTest::newRow("text end: its last line")
        << 2 << int(Qt::Key_End) << int(Qt::ControlModifier) << 23;
    QTest::newRow("line start") << 18 << int(Qt::Key_Home) << 0 << 15;
    // End stops on the line's break: "متن اول" is seven characters from 15, so the caret ends at
    // 22.
    QTest::newRow("line end") << 16 << int(Qt::Key_End) << 0 << 22;
    // Left moves the caret forward and Right moves it back, since this text reads right to left.
    QTest::newRow("left moves on, right to left") << 15 << int(Qt::Key_Left) << 0 << 16;
    QTest::newRow("right moves back") << 16 << int(Qt::Key_Right) << 0 << 15;
    // Ctrl+Left jumps over "متن" and its space to the next word's start, 15 + 3 + 1 = 18.
    QTest::newRow("word on") << 15 << int(Qt::Key_Left) << int(Qt::ControlModifier) << 18;
}

void TestReadingText::readingKeys()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, to);
    QWidget widget;
    viewer::PageReading reading(&widget);
    // The parts are joined by breaks; the third part begins with its own break, which makes the
    // empty line at 14.
    reading.setParts(
        {QStringLiteral("عنوان"), QStringLiteral("نویسنده"), QStringLiteral("\nمتن اول\nآخر")});
    QCOMPARE(reading.text(), QStringLiteral("عنوان\nنویسنده\n\nمتن اول\nآخر"));
    reading.setCaret(from);
    const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    // moveByKey returns true for every key these rows use, even where the caret cannot move.
    QVERIFY(reading.moveByKey(event));
    QCOMPARE(reading.caret(), to);
    // A key the reader does not handle, here F3, makes it return false.
    QVERIFY(!reading.moveByKey(QKeyEvent(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier)));
}

void TestReadingText::parts()
{
    QWidget widget;
    viewer::PageReading reading(&widget);
    // An empty part (no author) has no line; the first part with text names the page.
    reading.setParts({QStringLiteral("  عنوان  "), QString(), QStringLiteral("متن")});
    // The name is the first non-empty part with its spaces trimmed, while text() keeps those
    // spaces.
    QCOMPARE(reading.name(), QStringLiteral("عنوان"));
    QCOMPARE(reading.text(), QStringLiteral("  عنوان  \nمتن"));
    QCOMPARE(reading.partStart(1), -1);
    // The title with its spaces is nine characters, 2 + 5 + 2, so after its break the body starts
    // at 10; the empty part answers -1.
    QCOMPARE(reading.partStart(2), 10);
    // The caret stays when the text does (a find rewrites the page, not its text) ...
    reading.setCaret(11);
    reading.setParts({QStringLiteral("  عنوان  "), QString(), QStringLiteral("متن")});
    QCOMPARE(reading.caret(), 11);
    // ... and goes back to the start for another article.
    reading.setParts({QStringLiteral("دیگر")});
    QCOMPARE(reading.caret(), 0);
    // setCaret clamps to the text's size: "دیگر" has four characters, so 99 becomes 4.
    reading.setCaret(99);
    QCOMPARE(reading.caret(), 4);
}

void TestReadingText::matches()
{
    QWidget widget;
    viewer::PageReading reading(&widget);
    // The title holds the term too, but marks are made in the text only.
    reading.setParts({QStringLiteral("کاورش"), QStringLiteral("نویسنده"),
                      QStringLiteral("سطر کاورش یک\nسطر دو\nکاورش و کاورش")});
    // The last argument counts matches from 0 within the given part; the call returns the line
    // that holds the match and puts the caret on it. The body starts at 14, so the "کاورش" after
    // "سطر " sits at 18.
    QCOMPARE(reading.moveToMatch(2, QStringLiteral("کاورش"), 0), QStringLiteral("سطر کاورش یک"));
    QCOMPARE(reading.caret(), 18);
    // Match 2 is the second one on the third body line: that line starts at 34, and its second
    // "کاورش" starts at 42.
    QCOMPARE(reading.moveToMatch(2, QStringLiteral("کاورش"), 2), QStringLiteral("کاورش و کاورش"));
    QCOMPARE(reading.caret(), 42);
    // An empty term finds nothing, and the call returns an empty string.
    QCOMPARE(reading.moveToMatch(1, QString(), 0), QString());
}

// QTEST_MAIN builds the application object that the QWidget parents in these tests need.
QTEST_MAIN(TestReadingText)
#include "TestReadingText.moc"
