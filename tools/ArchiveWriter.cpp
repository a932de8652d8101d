// SPDX-License-Identifier: GPL-3.0-or-later

#include "ArchiveWriter.h"

#include "ArticleRules.h"
#include "JetFile.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

namespace tools {

namespace {

using namespace jet;

// File layout: 0 header, 1 usage maps, 2 MSysObjects definition, 3 its data, 4 the archive
// table's definition, then its data pages, then the long-value pages of its memos.
constexpr uint32_t MapsPage = 1;
constexpr uint32_t SysObjectsPage = 2;
constexpr uint32_t SysObjectsDataPage = 3;
constexpr uint32_t TablePage = 4;
// Data pages begin right after the archive table's definition, and long-value pages start at
// FirstDataPage + dataPages, so the data pages must be counted before any long-value pointer can
// be known.
constexpr uint32_t FirstDataPage = 5;

// Memos up to this many bytes stay in the row; longer ones go to long-value pages, in one row
// when they fit, else in a chain of rows each carrying a next pointer and a chunk of at most
// ChainChunk bytes.
constexpr int InlineMemoMax = 64;
// A non-NULL memo field in the row always begins with these 12 bytes: the byte length with the
// kind in its top byte at offset 0, then the first long-value row pointer at offset 4; an inline
// memo appends its text after them.
constexpr int MemoHeader = 12;
// A single long-value row holds only the text, so up to 4076 bytes stays within
// PagePacker::largestRow() (4096 - 14 - 2 = 4080).
constexpr int SingleLongValueMax = 4076;
constexpr int ChainChunk = 4072;
// When less than this is left on the current page, a chain chunk goes to a fresh page at full
// ChainChunk size instead of filling a small remnant.
constexpr int MinChainChunk = 256;

// These kinds go in the top byte of the memo's 32-bit length word, above its 24-bit byte count.
constexpr uint8_t MemoInline = 0x80;
constexpr uint8_t MemoOneRow = 0x40;
constexpr uint8_t MemoChain = 0x00;

// Built once, in the order of archive::kavreshColumns. Text columns take two bytes per character
// of width because text is stored as UTF-16. writeDataPages fills the fixed area, the variable
// strings and the present flags in a fixed order, so this column order must match it.
const TableLayout& archiveTable()
{
    static const TableLayout layout([] {
        std::vector<Column> columns;
        for (const archive::KavreshColumn& c : archive::kavreshColumns) {
            const QString name = QString::fromLatin1(c.name.data(), c.name.size());
            switch (c.kind) {
            case archive::KavreshColumn::Kind::Integer:
                columns.push_back({name, ColumnType::Int, 2});
                break;
            case archive::KavreshColumn::Kind::Text:
                columns.push_back({name, ColumnType::Text, uint16_t(2 * c.width)});
                break;
            case archive::KavreshColumn::Kind::Memo:
                columns.push_back({name, ColumnType::Memo, 0});
                break;
            }
        }
        return columns;
    }());
    return layout;
}

// Id, ParentId, Type and Flags are fixed, making the 14-byte fixed area that writeSysObjects
// fills. Name and LvProp are variable, in that order.
const TableLayout& sysObjectsTable()
{
    static const TableLayout layout({{QStringLiteral("Id"), ColumnType::Long, 4},
                                     {QStringLiteral("ParentId"), ColumnType::Long, 4},
                                     {QStringLiteral("Name"), ColumnType::Text, 510},
                                     {QStringLiteral("Type"), ColumnType::Int, 2},
                                     {QStringLiteral("Flags"), ColumnType::Long, 4},
                                     {QStringLiteral("LvProp"), ColumnType::Ole, 0}});
    return layout;
}

int textBytes(const std::optional<QString>& s)
{
    // Stored length is two bytes per UTF-16 code unit; a NULL text takes none.
    return s ? int(s->size()) * 2 : 0;
}

int memoBytes(const ArticleRow& r)
{
    return textBytes(r.matn);
}

bool memoInline(const ArticleRow& r)
{
    // A NULL memo is not inline, because it has no field at all. Example: 30 characters is 60
    // bytes and stays in the row; 33 characters is 66 bytes and goes to long-value pages.
    return r.matn && memoBytes(r) <= InlineMemoMax;
}

int rowSize(const ArticleRow& r)
{
    // This must equal exactly what writeDataPages packs, since planLayout uses it to predict where
    // data pages break and the pointers written later depend on that.
    const int memoField = !r.matn ? 0 : MemoHeader + (memoInline(r) ? memoBytes(r) : 0);
    return archiveTable().rowOverhead() + textBytes(r.authr) + textBytes(r.titrAsli) + memoField +
           textBytes(r.page) + textBytes(r.season);
}

// Places the long-value rows of a memo (none when it stays in the row): one row when it fits
// in one, else a chain. A chain's chunk takes what is left of the current page when that is
// worth it, so memos do not leave half-empty pages behind; f(slot, offset, chunk) fills a row.
template <typename F> void placeLongValue(const ArticleRow& r, PagePacker& packer, F&& f)
{
    if (!r.matn || memoInline(r))
        return;
    const int bytes = memoBytes(r);
    if (bytes <= SingleLongValueMax) {
        f(packer.add(bytes), 0, bytes);
        return;
    }
    // Example: a 10,000-byte memo with no page open gets chunks of 4072, 4072 and 1856, each on a
    // new page, because a page holding one 4076-byte row has only 2 bytes of room left.
    for (int offset = 0; offset < bytes;) {
        // room() is the largest row the page still takes; 4 of it go to the next-chunk pointer.
        const int room = packer.room() - 4;
        // Takes the page's remainder, capped at ChainChunk, when that is at least MinChainChunk;
        // otherwise a full chunk on a fresh page. It never takes more than what is left of the
        // memo.
        const int chunk = std::min(bytes - offset,
                                   room >= MinChainChunk ? std::min(room, ChainChunk) : ChainChunk);
        f(packer.add(4 + chunk), offset, chunk);
        offset += chunk;
    }
}

// UTF-16LE bytes of a text; on little-endian machines the string's own storage.
class Utf16 final
{
public:
    // A NULL text leaves the view empty, which packRow stores as zero bytes.
    explicit Utf16(const std::optional<QString>& s)
    {
        if (s)
            set(*s);
    }
    explicit Utf16(const QString& s) { set(s); }
    QByteArrayView bytes() const { return view_; }

private:
    void set(const QString& s)
    {
        // On little-endian hosts the view points into the QString's own buffer, so that string
        // must outlive this object; otherwise the bytes are converted into copy_.
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            view_ = QByteArrayView(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
        } else {
            copy_.resize(s.size() * 2);
            putUtf16(copy_.data(), s);
            view_ = copy_;
        }
    }

    QByteArray copy_;
    QByteArrayView view_;
};

// Every row is checked before the output file is created. The map from Id to row index lets a
// duplicate's message name the first row that holds the Id.
void validate(const std::vector<ArticleRow>& rows)
{
    std::unordered_map<int, size_t> ids;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString label = rowLabel(rows[i], i);
        checkArticle(rows[i], label);
        // checkArticle has already refused a missing Id, so the optional holds a value here.
        const auto [it, added] = ids.emplace(*rows[i].id, i);
        if (!added)
            refuse(label, QStringLiteral("Id %1 is already used by %2")
                              .arg(*rows[i].id)
                              .arg(rowLabel(rows[it->second], it->second)));
    }
}

struct Plan
{
    // Count of archive data pages; it decides where the first long-value page goes.
    uint32_t dataPages = 0;
    std::vector<uint32_t> longValueRows;   // pointers of every long-value row, in writing order
    std::vector<size_t> firstLongValueRow; // per article: index into longValueRows
};

// A dry run of the packing: where every data page and long-value row will go.
Plan planLayout(const std::vector<ArticleRow>& rows)
{
    Plan plan;
    // Without a sink, the packer only computes pointers and page counts. It uses the same first
    // page, owner and row sizes as writeDataPages, so both place rows identically.
    PagePacker data(FirstDataPage, TablePage, false, nullptr);
    for (const ArticleRow& r : rows)
        data.add(rowSize(r));
    plan.dataPages = data.finish();

    // Long-value pages follow the data pages, with the same arguments as writeLongValues so the
    // pointers match.
    PagePacker longValues(FirstDataPage + plan.dataPages, 0, true, nullptr);
    plan.firstLongValueRow.reserve(rows.size());
    for (const ArticleRow& r : rows) {
        // Recorded before placing, so each article has an entry even when it adds no rows;
        // writeDataPages reads it only for memos kept outside the row.
        plan.firstLongValueRow.push_back(plan.longValueRows.size());
        placeLongValue(r, longValues, [&](PagePacker::Slot slot, int, int) {
            plan.longValueRows.push_back(slot.pointer);
        });
    }
    longValues.finish();
    return plan;
}

void writeUsageMaps(PageSink& sink, uint32_t dataPages)
{
    // The four maps become rows 0 to 3 of page 1, which is what the (MapsPage << 8) | n pointers
    // in both table definitions refer to: rows 0 and 1 for MSysObjects, rows 2 and 3 for the
    // archive table.
    PagePacker maps(MapsPage, 0, false, &sink);
    // MSysObjects uses only data page 3, the archive table's data pages start at page 5, and both
    // free-space maps are empty.
    const QByteArray rows[] = {usageMapRow(SysObjectsDataPage, 1), usageMapRow(0, 0),
                               usageMapRow(FirstDataPage, dataPages), usageMapRow(0, 0)};
    for (const QByteArray& row : rows) {
        const auto slot = maps.add(int(row.size()));
        std::memcpy(slot.bytes, row.constData(), size_t(row.size()));
    }
    // Each data page adds one bit to row 2, so with enough data pages the four rows no longer
    // share page 1, and the fixed layout has room for only one maps page.
    if (maps.finish() != 1)
        throw std::runtime_error("too many data pages for the table's usage map");
}

void writeSysObjects(PageSink& sink)
{
    const TableLayout& t = sysObjectsTable();
    // Definition page 2 declares two rows, marks the table as a system table, and points at usage
    // map row 0 and free map row 1 of page 1.
    sink.write(tableDefinitionPage(t, 2, true, (MapsPage << 8) | 0, (MapsPage << 8) | 1).data());

    struct Object
    {
        uint32_t id, parent, flags;
        QString name;
    };
    // One row per table in the file, each with its definition page as Id.
    const Object objects[] = {
        {SysObjectsPage, 0x0F000001, 0x80000002, QStringLiteral("MSysObjects")},
        {TablePage, 0x0F000001, 0, QStringLiteral("Kavresh")}};
    PagePacker data(SysObjectsDataPage, SysObjectsPage, false, &sink);
    for (const Object& o : objects) {
        char fixed[14];
        put32(fixed, o.id);
        put32(fixed + 4, o.parent);
        put16(fixed + 8, 1); // type: table
        put32(fixed + 10, o.flags);
        const Utf16 name(o.name);
        // Size is the overhead plus the name only, because LvProp is NULL and empty.
        const auto slot = data.add(t.rowOverhead() + int(name.bytes().size()));
        packRow(t, fixed, {name.bytes(), {}}, {true, true, true, true, true, false}, slot.bytes);
    }
    data.finish();
}

void writeDataPages(PageSink& sink, const std::vector<ArticleRow>& rows, const Plan& plan)
{
    const TableLayout& t = archiveTable();
    PagePacker data(FirstDataPage, TablePage, false, &sink);
    for (size_t i = 0; i < rows.size(); ++i) {
        const ArticleRow& r = rows[i];
        char fixed[4];
        // checkArticle limits values to 16 bits, so the narrowing keeps them; negatives are stored
        // in two's complement.
        put16(fixed, uint16_t(int16_t(*r.id)));
        // A NULL No1 writes 0 into the fixed area, but its present flag is false.
        put16(fixed + 2, uint16_t(int16_t(r.no1.value_or(0))));

        // These views must stay alive until packRow has copied them into the slot.
        const Utf16 authr(r.authr), titr(r.titrAsli), matn(r.matn), page(r.page), season(r.season);
        QByteArray memo;
        if (r.matn) {
            const int bytes = memoBytes(r);
            memo.resize(MemoHeader);
            memo.fill('\0');
            uint8_t kind = MemoInline;
            if (memoInline(r)) {
                memo.append(matn.bytes());
            } else {
                kind = bytes <= SingleLongValueMax ? MemoOneRow : MemoChain;
                // The pointer to the memo's first long-value row comes from the plan, before those
                // pages are written.
                put32(memo.data() + 4, plan.longValueRows[plan.firstLongValueRow[i]]);
            }
            // Example: a 40-byte inline memo stores 0x80000028 followed by its text; a 10,000-byte
            // memo stores 0x00002710 (MemoChain) followed by its first chunk's pointer.
            put32(memo.data(), uint32_t(bytes) | (uint32_t(kind) << 24));
        }
        // Uses the same size as the plan, so page breaks fall on the same rows.
        const auto slot = data.add(rowSize(r));
        packRow(t, fixed, {authr.bytes(), titr.bytes(), memo, page.bytes(), season.bytes()},
                {true, r.no1.has_value(), r.authr.has_value(), r.titrAsli.has_value(),
                 r.matn.has_value(), r.page.has_value(), r.season.has_value()},
                slot.bytes);
    }
    if (data.finish() != plan.dataPages)
        throw std::logic_error("data pages differ from the plan");
}

void writeLongValues(PageSink& sink, const std::vector<ArticleRow>& rows, const Plan& plan)
{
    PagePacker longValues(FirstDataPage + plan.dataPages, 0, true, &sink);
    size_t next = 0;
    for (const ArticleRow& r : rows) {
        const Utf16 matn(r.matn);
        const char* text = matn.bytes().data();
        // Chained rows begin with a 4-byte pointer to the next chunk; a single long-value row
        // holds only the text.
        const bool chain = memoBytes(r) > SingleLongValueMax;
        placeLongValue(r, longValues, [&](PagePacker::Slot slot, int offset, int chunk) {
            // Each row must land where the plan put it, because the data pages already written
            // point there.
            if (slot.pointer != plan.longValueRows[next])
                throw std::logic_error("long-value rows differ from the plan");
            // After the increment, next indexes the following chunk's pointer, which is the one
            // this chunk links to.
            ++next;
            char* out = slot.bytes;
            if (chain) {
                const bool last = offset + chunk == memoBytes(r);
                // The last chunk of a chain stores 0 as its next pointer.
                put32(out, last ? 0 : plan.longValueRows[next]);
                out += 4;
            }
            std::memcpy(out, text + offset, size_t(chunk));
        });
    }
    longValues.finish();
}

} // namespace

void writeArchive(const QString& path, const std::vector<ArticleRow>& rows)
{
    // Validation and the dry run come first, so a bad row or an oversized layout throws before the
    // output file is created.
    validate(rows);
    const Plan plan = planLayout(rows);

    PageSink sink(path);
    sink.write(headerPage().data());
    writeUsageMaps(sink, plan.dataPages);
    writeSysObjects(sink);
    // The archive table's definition is page 4. Pages must be written in page order because
    // PageSink only appends.
    sink.write(tableDefinitionPage(archiveTable(), uint32_t(rows.size()), false,
                                   (MapsPage << 8) | 2, (MapsPage << 8) | 3)
                   .data());
    writeDataPages(sink, rows, plan);
    writeLongValues(sink, rows, plan);
    // The file is renamed into place only when every page above has been written without an
    // exception.
    sink.commit();
}

} // namespace tools
