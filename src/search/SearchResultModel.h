// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractTableModel>
#include <array>

namespace archive {
class DataSet;
}

namespace search {

// Read-only view of the search result for the grid: issue number, title and author of every
// row of the data set, which the dialog owns.
class SearchResultModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SearchResultModel(archive::DataSet& dataSet, QObject* parent = nullptr);

    enum Column { No1Column, TitleColumn, AuthorColumn, ColumnCount };

    // Bracket every change of the data set (Close, Open) with these.
    void beginRefresh();
    void endRefresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    archive::DataSet& dataSet_;
    int rows_ = 0;
    std::array<int, ColumnCount> fieldIndex_{-1, -1, -1}; // data set column of each grid column
};

} // namespace search
