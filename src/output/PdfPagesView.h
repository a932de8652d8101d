// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractScrollArea>
#include <QCache>
#include <QImage>
#include <QList>
#include <QSizeF>

class QPdfDocument;

namespace output {

// The pages of a PDF one under another, as in a print preview. Only the pages in view are
// drawn, when they come into view; the pictures drawn are kept in a cache bounded in bytes, so
// that paging through a long document costs no more memory than a few screens of it.
class PdfPagesView final : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit PdfPagesView(QWidget* parent = nullptr);

    // Not owned; nullptr shows nothing. The view follows the document's loading. Another
    // document of the same pages keeps the place in view and the zoom.
    void setDocument(QPdfDocument* document);
    // Shows only the first `count` pages, followed by a note that more are being prepared;
    // a negative count shows all pages and no note.
    void setShownPages(int count);
    int shownPages() const { return static_cast<int>(pointSizes_.size()); }
    bool showsPreparing() const { return limit_ >= 0; }
    QPdfDocument* document() const { return document_; }

    // 1 shows a page as wide as the view; the range is bounded so that a page's picture stays
    // within the cache.
    void setZoom(qreal zoom);
    qreal zoom() const { return zoom_; }

    // The first page (from 0) whose picture stands at the top of the view; -1 without pages.
    int currentPage() const;
    void scrollToPage(int page);
    // Pages drawn since the document was set, and the bytes the cache holds now.
    int pagesDrawn() const { return pagesDrawn_; }
    qsizetype cachedBytes() const;

    static constexpr qreal minZoom = 0.25;
    static constexpr qreal maxZoom = 4.0;
    // About six screenfuls of pages at a large screen's width.
    static constexpr qsizetype cacheBytes = 64 * 1024 * 1024;

Q_SIGNALS:
    void currentPageChanged(int page);
    // A page's picture was drawn for the first time since the document was set.
    void pageDrawn(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void relayout();
    // Device-independent pixels.
    QSize pageSize(int page) const;
    QImage picture(int page, QSize size);
    void noteDrawn(int page);

    QPdfDocument* document_ = nullptr;
    QList<QSizeF> pointSizes_;
    qreal widestPoints_ = 1;
    QList<int> tops_; // each page's top in the whole column, then the column's height
    qreal zoom_ = 1.0;
    int limit_ = -1;
    int lastCurrent_ = -1;
    int pagesDrawn_ = 0;
    QList<bool> drawn_;
    // Cost in bytes; keyed by page.
    QCache<int, QImage> cache_{cacheBytes};
};

} // namespace output
