// SPDX-License-Identifier: GPL-3.0-or-later

#include "search/SearchResultModel.h"

#include "archive/DataSet.h"

namespace search {

namespace {

// Data set field of each grid column, in Column order; endRefresh matches these ignoring case, so
// "Titr_Asli" also finds a field named "Titr_asli".
const char* const kFieldNames[SearchResultModel::ColumnCount] = {"No1", "Titr_Asli", "Authr"};

QString columnTitle(int column)
{
    switch (column) {
    case SearchResultModel::No1Column:
        return QStringLiteral("ش مجله");
    case SearchResultModel::TitleColumn:
        return QStringLiteral("عنوان");
    default:
        return QStringLiteral("نویسنده");
    }
}

} // namespace

SearchResultModel::SearchResultModel(archive::DataSet& dataSet, QObject* parent)
    : QAbstractTableModel(parent), dataSet_(dataSet)
{
}

void SearchResultModel::beginRefresh()
{
    // Called before the data set is closed, so the view lets go of its rows before the data set
    // they come from changes.
    beginResetModel();
}

void SearchResultModel::endRefresh()
{
    // A closed data set, such as one after a failed Open, leaves zero rows and every column
    // unmapped.
    rows_ = 0;
    fieldIndex_.fill(-1);
    if (dataSet_.Active()) {
        const QStringList names = dataSet_.fieldNames();
        for (int c = 0; c < ColumnCount; ++c) {
            for (int i = 0; i < names.size(); ++i) {
                // The first field with the name wins; for example, fields {"ID", "no1", "Matn"}
                // map the columns to {1, -1, -1}, so title and author cells stay empty.
                if (names[i].compare(QLatin1String(kFieldNames[c]), Qt::CaseInsensitive) == 0) {
                    fieldIndex_[c] = i;
                    break;
                }
            }
        }
        // The count is read once per refresh; later changes of the data set are not seen until the
        // next endRefresh.
        rows_ = dataSet_.RecordCount();
    }
    endResetModel();
}

int SearchResultModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int SearchResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SearchResultModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_)
        return {};
    const int field = fieldIndex_[index.column()];
    if (field < 0)
        return {};
    const QVariant value = dataSet_.value(index.row(), field);
    // Null fields show as an empty text rather than as an invalid value.
    return value.isNull() ? QString() : value.toString();
}

QVariant SearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The rows' indicator column shows nothing; assistive technology hears the row's number.
    if (orientation == Qt::Vertical)
        return role == Qt::AccessibleTextRole && section >= 0 && section < rows_
                   ? QVariant(QStringLiteral("ردیف %1").arg(section + 1))
                   : QVariant();
    // Sections at or past ColumnCount get nothing, so columnTitle's default only ever serves
    // AuthorColumn.
    if (section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return columnTitle(section);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags SearchResultModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace search
