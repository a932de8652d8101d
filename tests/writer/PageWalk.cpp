// SPDX-License-Identifier: GPL-3.0-or-later

#include "PageWalk.h"

#include <QtEndian>

namespace {

// Every offset below is a page number times this size plus a position inside the page.
constexpr int PageSize = 4096;
constexpr quint32 TablePage = 4; // the archive table's definition page
// Matn is the fifth column, so its null-mask bit is 4, and it is the third variable-length column,
// so its variable index is 2.
constexpr int MatnColumn = 4, MatnVariableIndex = 2;

// Holds a reference to the bytes and copies nothing, so the QByteArray must outlive the File.
class File final
{
public:
    explicit File(const QByteArray& bytes) : b_(bytes) {}

    quint32 u8(qsizetype at) const { return quint8(b_[at]); }
    quint32 u16(qsizetype at) const { return qFromLittleEndian<quint16>(b_.constData() + at); }
    quint32 u32(qsizetype at) const { return qFromLittleEndian<quint32>(b_.constData() + at); }
    qsizetype pages() const { return b_.size() / PageSize; }
    // A long-value page carries the four ASCII bytes "LVAL" at offset 4 of the page.
    bool isLongValuePage(quint32 p) const { return b_.mid(p * PageSize + 4, 4) == "LVAL"; }

    // Start and end (exclusive) of a row, as file offsets.
    std::pair<qsizetype, qsizetype> row(quint32 page, quint32 index) const
    {
        // The row offset table starts at byte 14 of the page, two bytes per row, and only the low
        // 13 bits hold the offset. Rows are laid from the page's end backwards, so row i ends
        // where row i-1 starts and row 0 ends at the page end. For example, page 5 row 2 starts at
        // the entry at 5*4096+18 and ends at row 1's start, read from 5*4096+16.
        const qsizetype p = qsizetype(page) * PageSize;
        const qsizetype start = p + (u16(p + 14 + 2 * index) & 0x1FFF);
        const qsizetype end = p + (index == 0 ? PageSize : u16(p + 12 + 2 * index) & 0x1FFF);
        return {start, end};
    }
    std::pair<qsizetype, qsizetype> pointedRow(quint32 pointer) const
    {
        // The pointer packs the page in its upper 24 bits and the row in its low 8. For example,
        // 0x00000A03 is page 10, row 3.
        return row(pointer >> 8, pointer & 0xFF);
    }

private:
    const QByteArray& b_;
};

} // namespace

PageWalk walkArchive(const QByteArray& bytes)
{
    const File f(bytes);
    PageWalk w;
    // The definition page, page 4, must exist, so at least five whole pages are needed.
    if (bytes.size() % PageSize != 0 || f.pages() <= TablePage) {
        w.faults.append(QStringLiteral("not a whole number of pages, or too few"));
        return w;
    }

    // The table definition page holds, at offset 55, the pointer to the row that holds the table's
    // usage map.
    const auto [mapStart, mapEnd] = f.pointedRow(f.u32(TablePage * PageSize + 55));
    // Only an inline map, type 0, is read. Its bytes 1 to 4 hold the first page, and bit k of
    // bitmap byte j marks that page + 8j + k. For example, with a first page of 10, byte 1 bit 2
    // marks page 20. Any other map type leaves listed empty.
    if (f.u8(mapStart) == 0)
        for (qsizetype at = mapStart + 5; at < mapEnd; ++at)
            for (int bit = 0; bit < 8; ++bit)
                if (f.u8(at) & (1u << bit))
                    w.listed.insert(f.u32(mapStart + 1) + quint32((at - mapStart - 5) * 8 + bit));

    // Every long-value pointer followed goes in here, so a row reached a second time, by a loop or
    // by two memos, is caught.
    QSet<quint32> used;
    // Page 0 is never a data page, so the walk starts at page 1.
    for (quint32 p = 1; p < quint32(f.pages()); ++p) {
        const qsizetype at = qsizetype(p) * PageSize;
        // Only pages of type 0x01 are counted; others are passed over.
        if (f.u8(at) != 0x01)
            continue;
        if (f.isLongValuePage(p)) {
            ++w.longValuePages;
            // A page's row count sits at offset 12.
            w.longValueRows += int(f.u16(at + 12));
            continue;
        }
        // Offset 4 of a data page names the page of its owning table's definition.
        if (f.u32(at + 4) != TablePage)
            continue;
        // The outer bound is read again on each pass, and it is the same count at offset 12.
        w.owned.insert(p);
        for (quint32 r = 0; r < f.u16(at + 12); ++r) {
            const auto [start, end] = f.row(p, r);
            // With seven columns the null mask is the row's last byte. A set bit means the value
            // is present.
            if (!(f.u8(end - 1) & (1u << MatnColumn)))
                continue; // NULL
            // Variable column i starts at the offset stored 5 + 2i bytes before the row's end.
            const qsizetype field = start + f.u16(end - 5 - 2 * MatnVariableIndex);
            // The next variable column's start, stored two bytes further from the end, is where
            // this field ends.
            const qsizetype fieldEnd = start + f.u16(end - 7 - 2 * MatnVariableIndex);
            // A memo header has a 3-byte length, a kind byte at +3 and a 4-byte long-value pointer
            // at +4.
            const quint32 length = f.u32(field) & 0xFFFFFF;
            const quint32 kind = f.u8(field + 3);
            const QString where = QStringLiteral("page %1 row %2").arg(p).arg(r);
            quint32 total = 0, pointer = f.u32(field + 4);
            if (kind == 0x80) {
                // Kind 0x80 keeps the data inline, after the 12-byte header.
                total = quint32(fieldEnd - field - 12);
            } else if (kind == 0x40 || kind == 0x00) {
                // Kind 0x40 names one long-value row holding all the data. Kind 0x00 starts a
                // chain in which each row's first four bytes point to the next row, and 0 ends the
                // chain. The count of 5000 links bounds the walk if the chain never ends.
                for (int links = 0; pointer != 0; ++links) {
                    if (used.contains(pointer) || links > 5000) {
                        w.faults.append(where + QStringLiteral(": long value reached twice"));
                        break;
                    }
                    used.insert(pointer);
                    if (!f.isLongValuePage(pointer >> 8))
                        w.faults.append(where +
                                        QStringLiteral(": points outside long-value pages"));
                    const auto [lvStart, lvEnd] = f.pointedRow(pointer);
                    if (kind == 0x40) {
                        total = quint32(lvEnd - lvStart);
                        break;
                    }
                    // A chain row's first 4 bytes are the next pointer, not data. For example,
                    // rows of 4000 and 1000 bytes hold 3996 + 996 = 4992 bytes.
                    total += quint32(lvEnd - lvStart - 4);
                    pointer = f.u32(lvStart);
                }
            } else {
                w.faults.append(where + QStringLiteral(": unknown memo kind %1").arg(kind));
            }
            // This also fires when a chain was cut short by a repeated pointer.
            if (total != length)
                w.faults.append(
                    where + QStringLiteral(": memo of %1 bytes holds %2").arg(length).arg(total));
        }
    }
    // The test compares this count with longValueRows, so any long-value row that no memo reaches
    // shows as a difference.
    w.longValueUsed = int(used.size());
    return w;
}
