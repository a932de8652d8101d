// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <QIcon>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace archive {
class Connection;
class DataSet;
} // namespace archive

namespace search {

class SearchHost;
class SearchResultModel;

// The archive search dialog: searches titles, texts and authors of the whole archive (or of one
// issue), lists the hits and opens one in the host window with the term marked. Created once
// and shown modally any number of times; it keeps its inputs and hits between shows.
class TSearchListForm final : public QDialog
{
    Q_OBJECT
public:
    TSearchListForm(archive::Connection& connection, SearchHost& host, QWidget* parent = nullptr);
    ~TSearchListForm() override;

    // Pictures of the search, view and cancel buttons (24 × 24).
    void setButtonIcons(const QIcon& search, const QIcon& view, const QIcon& cancel);

    // The event handlers, public so that the host's commands and tests can run them.
    void FormShow();
    void FormResize();
    void Btn_SearchClick();
    void Btn_ViewClick();
    void Btn_CancelClick();

    archive::DataSet& searchDataSet() { return *ADODataSet_Search; }
    // Row of the issue list the search filters on, -1 for none.
    int selectedIssueRow() const;

    // Told to the reader when a hit has no article node in the catalogue.
    static QString notInCatalogueMessage();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPanel1();
    void buildPanel3();
    void buildGrid();

    SearchHost& host_;
    bool snapBackPending_ = false; // a resize back to the laid-out size was asked for
    std::unique_ptr<archive::DataSet> ADODataSet_Search;
    SearchResultModel* DataSource_Search = nullptr;

    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit_Search = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* ComboBox_Mags = nullptr;
    QCheckBox* CheckBox_Title = nullptr;
    QCheckBox* CheckBox_Text = nullptr;
    QCheckBox* CheckBox_Author = nullptr;
    QPushButton* Btn_Search = nullptr;
    QFrame* Panel2 = nullptr;
    QTableView* SMDBGrid1 = nullptr;
    QFrame* Panel3 = nullptr;
    QPushButton* Btn_View = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};

} // namespace search
