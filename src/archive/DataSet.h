// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Field.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace archive {

class Connection;
class StoredValues;

enum class FieldType { SmallInt, Integer, Float, WideString, WideMemo, Blob };

// A field the data set declares at design time: only these columns are taken from a result,
// and a missing one makes Open fail.
struct FieldDef
{
    QString name;
    FieldType type;
    int size = 0; // characters, for text fields
};

enum class LocateOption { PartialKey, CaseInsensitive };

// A static data set: Open runs the command text and fetches the whole result; the rows then
// stay as they were fetched until Close. Long texts and blobs read straight from a table stay
// in the archive, keyed by row id, and are read when asked for: the archive never changes, so
// this is the same snapshot without a second copy of every text in memory.
class DataSet final
{
public:
    explicit DataSet(Connection& connection);
    ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    // Declared fields; an empty list means fields are made from the result.
    void setFieldDefs(QList<FieldDef> defs) { fieldDefs_ = std::move(defs); }
    const QList<FieldDef>& fieldDefs() const { return fieldDefs_; }

    void SetCommandText(const QString& text);
    QString CommandText() const { return commandText_; }

    void Open();
    void Close();
    bool Active() const { return active_; }

    int RecordCount() const;
    bool Eof() const;
    bool IsEmpty() const;
    void Next();
    void First();
    // 1-based number of the current row; -1 when there is none.
    int RecNo() const;
    void SetRecNo(int recNo);

    // Raises ArchiveError naming the field when the result lacks it.
    Field FieldByName(const QString& name) const;
    QStringList fieldNames() const;
    int fieldCount() const;
    Field fieldAt(int column) const;
    // Value of a row other than the current one (for views over the result).
    QVariant value(int row, int column) const;

    // Makes the row whose keyFields value equals key current; plain equality on an integer
    // key. Answers whether a row was found; a miss leaves the current row where it was.
    bool Locate(const QString& keyFields, const QVariant& key, QList<LocateOption> options = {});

    // Type of a column of the open result.
    FieldType fieldType(int column) const;

private:
    // One value as SQLite gave it; text stays UTF-8 until it is read.
    struct Cell
    {
        // Later: a value still loading when the result was read, of a kind yet unknown.
        enum Kind : unsigned char { Null, Integer, Real, Text, Blob, Later };
        // Sixteen bytes: a large result holds millions of them.
        Kind kind = Null;
        bool stored = false; // a long value left in the archive; `integer` holds its row id
        int size = 0;        // of text and blobs held here
        union {
            qint64 integer = 0; // or, of text and blobs held here, where their bytes start in
                                // bytes_
            double real;        // of a Real
        };
    };
    struct Column
    {
        QString name;
        FieldType type;
        int source; // column of the statement's result
    };
    // Open()'s steps past preparing: every row of the result, with the type of each column's
    // first value that is not NULL; and the result's columns.
    int readRows(sqlite3_stmt* run, int width, const StoredValues* stored, std::vector<Cell>& cells,
                 QByteArray& bytes, std::vector<int>& firstTypes) const;
    std::vector<Column> resultColumns(sqlite3_stmt* statement, int width,
                                      const std::vector<int>& firstTypes) const;
    int columnIndex(const QString& name) const;
    const Cell& cell(int row, int column) const;
    // The value of a row's column; a value left in the archive is read now.
    QVariant valueAt(int row, int column) const;
    void requireActive(const QString& operation) const;

    Connection& connection_;
    // Kept while open when values are left in the archive, which a closed connection keeps
    // open for them.
    std::shared_ptr<StoredValues> stored_;
    QList<FieldDef> fieldDefs_;
    QString commandText_;
    bool active_ = false;
    std::vector<Column> columns_;
    int resultWidth_ = 0;     // columns per row in cells_
    std::vector<Cell> cells_; // the rows, one after another
    QByteArray bytes_;        // their text and blobs, one after another
    int rowCount_ = 0;
    int current_ = 0; // index of the current row; == rowCount_ at Eof
    mutable QHash<int, QHash<qint64, int>> locateIndex_; // column -> key -> row
};

} // namespace archive
