// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/PdfPagesView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QScrollBar>
#include <algorithm>

namespace output {

namespace {

// Gap in pixels above, between and below pages and at the side edges. currentPage also uses it as
// slack.
constexpr int spacing = 12;

} // namespace

PdfPagesView::PdfPagesView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("PreviewPages"));
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(40);
}

void PdfPagesView::setDocument(QPdfDocument* document)
{
    if (document_)
        disconnect(document_, nullptr, this, nullptr);
    document_ = document;
    if (document_)
        connect(document_, &QPdfDocument::statusChanged, this, [this] { relayout(); });
    relayout();
}

void PdfPagesView::setShownPages(int count)
{
    // Any negative count becomes -1, meaning all pages. Zero or more caps the pages laid out and
    // reserves a note slot after the last one.
    limit_ = std::max(-1, count);
    relayout();
}

void PdfPagesView::setZoom(qreal zoom)
{
    zoom = std::clamp(zoom, minZoom, maxZoom);
    // The check comes after clamping, so a request beyond the limits that clamps to the present
    // zoom changes nothing.
    if (qFuzzyCompare(zoom, zoom_))
        return;
    // The page is read before relayout moves the tops and is scrolled back to afterwards, so the
    // reader stays on it.
    const int page = currentPage();
    zoom_ = zoom;
    relayout();
    scrollToPage(page);
}

void PdfPagesView::relayout()
{
    // Cached pictures and page sizes belong to the old layout, so both are rebuilt.
    cache_.clear();
    pointSizes_.clear();
    const bool ready = document_ && document_->status() == QPdfDocument::Status::Ready;
    const int count =
        ready ? (limit_ >= 0 ? std::min(limit_, document_->pageCount()) : document_->pageCount())
              : 0;
    // The drawn record is reset only when the page count changes. Zoom and resize keep it, so
    // pageDrawn fires once per page.
    if (drawn_.size() != count) {
        drawn_ = QList<bool>(count, false);
        pagesDrawn_ = 0;
    }
    // Starting at 1 keeps pageSize from dividing by zero when no page is laid out.
    widestPoints_ = 1;
    for (int i = 0; i < count; ++i) {
        pointSizes_ << document_->pagePointSize(i);
        widestPoints_ = std::max(widestPoints_, pointSizes_.last().width());
    }
    tops_.clear();
    int y = spacing;
    for (int i = 0; i < count; ++i) {
        tops_ << y;
        y += pageSize(i).height() + spacing;
    }
    // The note on the pages to come takes the place of one more page.
    if (limit_ >= 0 && count > 0)
        y += pageSize(count - 1).height() + spacing;
    // The extra entry is the content's total height. It also bounds the searches in currentPage
    // and paintEvent, which stop before it.
    tops_ << y;
    int widest = 0;
    for (int i = 0; i < count; ++i)
        widest = std::max(widest, pageSize(i).width());
    verticalScrollBar()->setPageStep(viewport()->height());
    // The scroll ranges are content size less the viewport, never below zero.
    verticalScrollBar()->setRange(0, std::max(0, y - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, widest + 2 * spacing - viewport()->width()));
    viewport()->update();
    const int current = currentPage();
    if (current != lastCurrent_) {
        lastCurrent_ = current;
        Q_EMIT currentPageChanged(current);
    }
}

QSize PdfPagesView::pageSize(int page) const
{
    if (page < 0 || page >= pointSizes_.size())
        return {};
    // At zoom 1 the widest page fills the view's width less the margins.
    const qreal scale = zoom_ * std::max(100, viewport()->width() - 2 * spacing) / widestPoints_;
    return (pointSizes_.at(page) * scale).toSize();
}

int PdfPagesView::currentPage() const
{
    if (pointSizes_.isEmpty())
        return -1;
    const int y = verticalScrollBar()->value();
    // A page becomes current once its top is within spacing of the view's top. Example: tops 12
    // and 1091 with value 1079 gives 1091, which is not above 1091, so page 1. The result is
    // clamped to the laid-out pages.
    const auto it = std::upper_bound(tops_.begin(), tops_.end() - 1, y + spacing);
    return std::clamp(static_cast<int>(it - tops_.begin()) - 1, 0,
                      static_cast<int>(pointSizes_.size()) - 1);
}

void PdfPagesView::scrollToPage(int page)
{
    if (page < 0 || page >= pointSizes_.size())
        return;
    verticalScrollBar()->setValue(tops_.at(page) - spacing);
}

qsizetype PdfPagesView::cachedBytes() const
{
    return cache_.totalCost();
}

void PdfPagesView::noteDrawn(int page)
{
    if (drawn_.at(page))
        return;
    drawn_[page] = true;
    ++pagesDrawn_;
    Q_EMIT pageDrawn(page);
}

QImage PdfPagesView::picture(int page, QSize size)
{
    // A cached picture is reused only at the same logical size. Otherwise the page is rendered
    // again in device pixels.
    if (const QImage* cached = cache_.object(page);
        cached && cached->deviceIndependentSize().toSize() == size)
        return *cached;
    const qreal ratio = devicePixelRatioF();
    QImage image = document_->render(page, size * ratio);
    // A failed render is returned null; it is neither cached nor counted as drawn.
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(ratio);
    noteDrawn(page);
    // A picture larger than the whole cache is drawn and not kept.
    const qsizetype cost = image.sizeInBytes();
    // The cache owns the inserted copy, and the caller gets its own image.
    if (cost <= cache_.maxCost())
        cache_.insert(page, new QImage(image), cost);
    return image;
}

void PdfPagesView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    if (pointSizes_.isEmpty())
        return;
    const int top = verticalScrollBar()->value();
    const int left = horizontalScrollBar()->value();
    // The event rectangle is in viewport coordinates. Shifting it by the scroll offsets puts it in
    // the same content coordinates as tops_.
    const QRect exposed = event->rect().translated(left, top);
    const int first = std::max(
        0, static_cast<int>(std::upper_bound(tops_.begin(), tops_.end() - 1, exposed.top()) -
                            tops_.begin()) -
               1);
    const int count = static_cast<int>(pointSizes_.size());
    // The note slot starts one page height plus spacing above the final top entry and is drawn
    // only when it reaches the exposed area.
    if (limit_ >= 0 &&
        tops_.at(count) - pageSize(count - 1).height() - spacing <= exposed.bottom()) {
        const QSize size = pageSize(count - 1);
        const QRect note(QPoint(std::max(spacing, (viewport()->width() - size.width()) / 2) - left,
                                tops_.at(count) - size.height() - spacing - top),
                         size);
        painter.fillRect(note, palette().color(QPalette::Window));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(
            note, Qt::AlignCenter | Qt::TextWordWrap,
            QStringLiteral("صفحه‌های بعد در حال آماده شدن است…"));
    }
    for (int i = first; i < count && tops_.at(i) <= exposed.bottom(); ++i) {
        const QSize size = pageSize(i);
        const int x = std::max(spacing, (viewport()->width() - size.width()) / 2);
        const QRect target(QPoint(x - left, tops_.at(i) - top), size);
        painter.fillRect(target, Qt::white);
        const qreal ratio = devicePixelRatioF();
        const qsizetype bytes =
            qsizetype(size.width() * ratio) * qsizetype(size.height() * ratio) * 4;
        // Four bytes per pixel. Pages up to a quarter of cacheBytes are rendered whole and go
        // through the cache; larger ones take the clipped path below.
        if (bytes <= cacheBytes / 4) {
            if (const QImage image = picture(i, size); !image.isNull())
                painter.drawImage(target.topLeft(), image);
            continue;
        }
        // Zoomed in this far a whole page would outgrow the cache: draw the part in view only.
        const QRect visible = target.intersected(viewport()->rect());
        if (visible.isEmpty() || !document_)
            continue;
        QPdfDocumentRenderOptions options;
        options.setScaledSize(size * ratio);
        // The clip rectangle is in scaled page pixels, measured from the page's top-left. Only the
        // visible part is rendered, at full page scale.
        options.setScaledClipRect(
            QRect((visible.topLeft() - target.topLeft()) * ratio, visible.size() * ratio));
        QImage part = document_->render(i, visible.size() * ratio, options);
        part.setDevicePixelRatio(ratio);
        painter.drawImage(visible.topLeft(), part);
        // A partly drawn page still counts as drawn.
        noteDrawn(i);
    }
}

void PdfPagesView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // As in setZoom: the current page is kept across the new layout.
    const int page = currentPage();
    relayout();
    scrollToPage(page);
}

void PdfPagesView::scrollContentsBy(int, int)
{
    // The offsets are ignored because paintEvent reads the scroll bar values itself. A full
    // repaint follows, and the current page is checked again as in relayout.
    viewport()->update();
    const int current = currentPage();
    if (current != lastCurrent_) {
        lastCurrent_ = current;
        Q_EMIT currentPageChanged(current);
    }
}

} // namespace output
