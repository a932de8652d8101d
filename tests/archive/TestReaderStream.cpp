// SPDX-License-Identifier: GPL-3.0-or-later
// The helper's stream without a process: what the writer writes, the decoder gives back, fed
// whole or byte by byte; a cut, altered or oversized stream is refused the way the loader
// relies on.

#include "archive/stream/StreamDecoder.h"
#include "archive/stream/StreamWriter.h"

#include <QTest>
#include <functional>
#include <string>

using namespace archive::reader;

namespace {

// What a sink was told, one line per call, values written out.
class Recorder final : public StreamSink
{
public:
    // Prints a table start as "table", the name, then kind:name for each column with the kind as a
    // number; an integer column Id prints as 1:Id, as kSampleLines expects.
    void beginTable(const QByteArray& name, const std::vector<ColumnInfo>& columns) override
    {
        QByteArray line = "table " + name;
        for (const ColumnInfo& column : columns)
            line += ' ' + QByteArray::number(column.kind) + ':' + column.name;
        lines << line;
    }
    void row(const std::vector<Cell>& cells) override
    {
        QByteArray line = "row";
        for (const Cell& cell : cells)
            line += ' ' + text(cell);
        lines << line;
    }
    void endTable(std::uint64_t rows) override { lines << "end " + QByteArray::number(rows); }
    void leftOut(const QByteArray& name, const QByteArray& reason, bool begun) override
    {
        lines << "left out " + name + (begun ? " begun: " : ": ") + reason;
    }
    void beginLaterValues(std::uint64_t count) override
    {
        lines << "later " + QByteArray::number(count);
    }
    void laterValue(const Cell& cell) override { lines << "value " + text(cell); }

    // Filled in call order, and the tests compare it whole, so an extra, missing or reordered sink
    // call fails them.
    QList<QByteArray> lines;

private:
    // Two lines compare equal only when tag and value match: integers widen to qint64, reals print
    // 17 significant digits so 0.1 shows as 0.10000000000000001 and any changed last bit would
    // show, text is cut by size so inner bytes stay, and blobs go to hex so bytes 0x00 0x01 read
    // 0001.
    static QByteArray text(const Cell& cell)
    {
        switch (cell.tag) {
        case NullCell:
            return "null";
        case LaterCell:
            return "later";
        case IntegerCell:
            return "i" + QByteArray::number(qint64(cell.integer));
        case RealCell:
            return "r" + QByteArray::number(cell.real, 'g', 17);
        case TextCell:
            return "t[" + QByteArray(cell.data, cell.size) + ']';
        case BlobCell:
            return "b[" + QByteArray(cell.data, cell.size).toHex() + ']';
        }
        // Reached only for a tag outside the listed ones, which prints "?" and so fails any
        // comparison.
        return "?";
    }
};

// refused() sets its text budget to this size minus one, so this value alone goes over it.
const std::string kLongText = std::string(300000, 'x') + "\xd8\xa7\xdb\x8c";

// Two tables, every kind of cell, two values sent later, one of them longer than the writer's
// buffer; a table left out after a row and half of another, and one left out before it began.
// `beforeTrailer` may add records.
std::string sampleStream(const std::function<void(StreamWriter&)>& beforeTrailer = {})
{
    std::string bytes;
    // Every chunk the writer hands on is appended here; the bytes are only whole after flush().
    StreamWriter out([&bytes](const char* p, std::size_t n) { bytes.append(p, n); });
    out.header();
    out.beginTable("Kavresh", 4);
    out.column(IntegerColumn, "Id");
    out.column(RealColumn, "Price");
    out.column(TextColumn, "Titr_Asli");
    out.column(BlobColumn, "Matn");
    out.beginRow();
    out.integerCell(-7);
    out.realCell(0.1);
    out.textCell("\xd9\x85\xd8\xac\xd9\x84\xd9\x87", 8);
    // The blob starts with a zero byte, so it only comes back intact if its length is kept.
    out.blobCell("\x00\x01", 2);
    out.endRecord();
    out.beginRow();
    out.nullCell();
    out.nullCell();
    // A text of size zero, not a null, so the sink prints t[] where the cells before it print
    // null.
    out.textCell("", 0);
    // The row holds no value here; it arrives in the later-values section, in the order the later
    // cells were written.
    out.laterCell();
    out.endRecord();
    // endTable's counts reach the sink as "end 2" and "end 1"; their sum, 3, is what totalRows()
    // reports, and Damaged's one whole row, though passed to the sink, is not counted.
    out.endTable(2);
    out.beginTable("Other", 1);
    out.column(TextColumn, "Body");
    out.beginRow();
    out.laterCell();
    out.endRecord();
    out.endTable(1);
    out.beginTable("Damaged", 1);
    out.column(IntegerColumn, "N");
    out.beginRow();
    out.integerCell(1);
    out.endRecord();
    out.beginRow();
    out.integerCell(2);
    // The half-written second row is dropped, so the sink never sees "row i2"; the table is then
    // left out with begun set, since its start was already reported.
    out.dropRow();
    out.leftOut("Damaged", "row 2 is cut");
    // Left out without a beginTable, so the sink line has no "begun".
    out.leftOut("Unread", "its page map is missing");
    // Announces two values; a third is refused, as refused_data checks.
    out.beginLaterValues(2);
    out.laterValue();
    out.blobCell("\xff", 1);
    out.endRecord();
    out.laterValue();
    out.textCell(kLongText.data(), kLongText.size());
    out.endRecord();
    if (beforeTrailer)
        beforeTrailer(out);
    // Written last; a stream cut before its end never counts as complete.
    out.trailer(2, 3);
    // The writer buffers, so without this the tail of the stream stays unwritten.
    out.flush();
    return bytes;
}

// Column kinds print as 1 to 4 in the order integer, real, text, blob.
const QList<QByteArray> kSampleLines = {
    "table Kavresh 1:Id 2:Price 3:Titr_Asli 4:Matn",
    "row i-7 r0.10000000000000001 t[\xd9\x85\xd8\xac\xd9\x84\xd9\x87] b[0001]",
    "row null null t[] later",
    "end 2",
    "table Other 3:Body",
    "row later",
    "end 1",
    "table Damaged 1:N",
    "row i1",
    "left out Damaged begun: row 2 is cut",
    "left out Unread: its page map is missing",
    "later 2",
    "value b[ff]",
    "value t[" + QByteArray::fromStdString(kLongText) + "]",
};

} // namespace

class TestReaderStream : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Chunk 0 feeds the whole stream at once, 1 splits every record at every byte, and 4099 gives
    // pieces that split records at uneven offsets.
    void roundTrip_data()
    {
        QTest::addColumn<int>("chunk");
        QTest::newRow("whole") << 0;
        QTest::newRow("byte by byte") << 1;
        QTest::newRow("odd pieces") << 4099;
    }
    void roundTrip()
    {
        QFETCH(int, chunk);
        const std::string bytes = sampleStream();
        Recorder sink;
        StreamDecoder decoder(sink);
        const std::size_t step = chunk > 0 ? std::size_t(chunk) : bytes.size();
        bool rowsSeenBeforeEnd = false;
        for (std::size_t at = 0; at < bytes.size(); at += step) {
            // Checked before each feed, so the decoder may report completion only after the last
            // piece.
            QVERIFY(!decoder.complete());
            decoder.feed(bytes.data() + at, std::min(step, bytes.size() - at));
            // Notes whether rowsComplete() turned true while complete() was still false, that is,
            // the rows were known done before the trailer ended.
            rowsSeenBeforeEnd =
                rowsSeenBeforeEnd || (decoder.rowsComplete() && !decoder.complete());
        }
        QVERIFY(decoder.complete());
        QCOMPARE(decoder.totalRows(), 3u);
        QCOMPARE(sink.lines, kSampleLines);
        // Only byte-by-byte feeding surely stops between the last row and the trailer's end; a
        // whole feed sets both flags in one call.
        if (chunk == 1)
            QVERIFY(rowsSeenBeforeEnd);
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("overBudget");
        const std::string good = sampleStream();
        // Each such row differs from an accepted stream in one byte only.
        const auto changed = [&good](std::size_t at, char to) {
            std::string s = good;
            s[at] = to;
            return QByteArray::fromStdString(s);
        };
        // Puts one past kVersion into byte 4, which this row takes as the version.
        QTest::newRow("unknown version") << changed(4, char(kVersion + 1)) << false;
        // Puts 9 into the byte eight from the end, which this row takes as part of the trailer's
        // row count, so it no longer matches the rows sent.
        QTest::newRow("trailer's row count") << changed(good.size() - 8, 9) << false;
        // One byte past the trailer must be refused, not ignored.
        QTest::newRow("data after the end") << QByteArray::fromStdString(good + "Z") << false;
        QTest::newRow("a later value too many")
            << QByteArray::fromStdString(sampleStream([](StreamWriter& out) {
                   out.laterValue();
                   out.nullCell();
                   out.endRecord();
               }))
            << false;
        // The stream itself is good; only the budget refused() sets for this row rejects it.
        QTest::newRow("more text than allowed") << QByteArray::fromStdString(good) << true;
        // Only a table read whole has values coming later; one left out cannot.
        std::string laterLeftOut;
        StreamWriter out(
            [&laterLeftOut](const char* p, std::size_t n) { laterLeftOut.append(p, n); });
        out.header();
        out.beginTable("T", 1);
        out.column(TextColumn, "Body");
        out.beginRow();
        out.laterCell();
        out.endRecord();
        out.leftOut("T", "damaged");
        // No trailer follows; the refusal must come from the left-out table, not from a missing
        // end.
        out.flush();
        QTest::newRow("left out with values to come")
            << QByteArray::fromStdString(laterLeftOut) << false;
    }
    void refused()
    {
        QFETCH(QByteArray, stream);
        QFETCH(bool, overBudget);
        Recorder sink;
        StreamDecoder decoder(sink);
        if (overBudget)
            decoder.setBudget(kLongText.size() - 1, 1000);
        // Returning normally fails the row, and a refusal of the other kind fails the QVERIFY in
        // its handler; any other exception leaves the slot.
        try {
            decoder.feed(stream.constData(), std::size_t(stream.size()));
            QFAIL("the stream was taken");
        } catch (const MalformedStream&) {
            QVERIFY(!overBudget);
        } catch (const OverBudget&) {
            QVERIFY(overBudget);
        }
    }

    // A stream cut anywhere is never complete: the loader tells a crashed helper by it.
    void cutStreamIsIncomplete()
    {
        const std::string bytes = sampleStream();
        // Cuts inside the header, among early records, in the middle and one byte short of the
        // end; feed must take each without throwing and leave complete() false.
        for (std::size_t cut :
             {std::size_t(3), std::size_t(40), bytes.size() / 2, bytes.size() - 1}) {
            Recorder sink;
            StreamDecoder decoder(sink);
            decoder.feed(bytes.data(), cut);
            QVERIFY2(!decoder.complete(), qPrintable(QString::number(cut)));
        }
    }

    void closedOutputIsSaid()
    {
        // Descriptor -1 is never open; header() alone does not throw, and the failed write
        // surfaces at flush() as StreamClosed.
        StreamWriter out(StreamWriter::descriptor(-1));
        out.header();
        QVERIFY_THROWS_EXCEPTION(StreamClosed, out.flush());
    }
};

QTEST_GUILESS_MAIN(TestReaderStream)
#include "TestReaderStream.moc"
