// SPDX-License-Identifier: GPL-3.0-or-later

#include "viewer/PageAccessible.h"

#include "viewer/PageReading.h"
#include "viewer/PageView.h"
#include "viewer/ReadOnlyText.h"

#include <QAccessibleWidget>
#include <QApplication>

namespace viewer {

namespace {

// The page engine's document node: its object is a bare QObject child of the view.
QAccessibleInterface* engineDocument(const PageView* view)
{
    const QObjectList& children = view->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QObject* child = *it;
        if (child->metaObject() != &QObject::staticMetaObject)
            continue;
        if (QAccessibleInterface* node = QAccessible::queryAccessibleInterface(child))
            return node;
    }
    return nullptr;
}

bool holdsFocus(const QWidget* view)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == view || view->isAncestorOf(focus));
}

class PageAccessible final : public QAccessibleWidget, public ReadOnlyText
{
public:
    explicit PageAccessible(PageView* view) : QAccessibleWidget(view, QAccessible::Document) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return reading().name().isEmpty() ? widget()->accessibleName() : reading().name();
        case QAccessible::Value:
            return {};
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.focusable = true;
        s.focused = holdsFocus(widget());
        return s;
    }

    QAccessibleInterface* focusChild() const override
    {
        return holdsFocus(widget()) ? const_cast<PageAccessible*>(this) : nullptr;
    }

    int childCount() const override { return engineDocument(view()) ? 1 : 0; }

    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? engineDocument(view()) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child == engineDocument(view()) ? 0 : -1;
    }

    // The page's shown text, read only, with the reading caret.
    int cursorPosition() const override { return reading().caret(); }
    void setCursorPosition(int position) override { view()->reading()->setCaret(position); }

private:
    PageView* view() const { return static_cast<PageView*>(widget()); }
    const PageReading& reading() const { return *view()->reading(); }
    QString readText() const override { return reading().text(); }
};

QAccessibleInterface* pageFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("viewer::PageView"))
        return new PageAccessible(static_cast<PageView*>(object));
    return nullptr;
}

QAccessible::UpdateHandler previousHandler = nullptr;
void retargetDocumentFocus(QAccessibleEvent* event);

// The page view whose focus `node` tells, if it tells one: the engine's document node (a bare
// QObject child of the view) or the view's input widget.
PageView* pageFocusedBy(QAccessibleInterface* node)
{
    if (!node || !node->isValid() || node->object() == nullptr)
        return nullptr;
    QObject* object = node->object();
    auto* view = qobject_cast<PageView*>(object->parent());
    if (!view)
        return nullptr;
    if (object->isWidgetType())
        return view->focusProxy() == object ? view : nullptr;
    const QAccessible::Role role = node->role();
    const bool document = role == QAccessible::WebDocument || role == QAccessible::Document;
    return document && object->metaObject() == &QObject::staticMetaObject ? view : nullptr;
}

void tellUpdate(QAccessibleEvent* event)
{
    if (previousHandler) {
        previousHandler(event);
        return;
    }
    // Without a handler of its own the toolkit hands the event to the platform's bridge.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(retargetDocumentFocus);
}

void retargetDocumentFocus(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::Focus)
        if (PageView* view = pageFocusedBy(event->accessibleInterface())) {
            QAccessibleEvent onView(view, QAccessible::Focus);
            tellUpdate(&onView);
            return;
        }
    tellUpdate(event);
}

} // namespace

void installPageAccessible()
{
    static const bool installed = [] {
        previousHandler = QAccessible::installUpdateHandler(retargetDocumentFocus);
        return true;
    }();
    Q_UNUSED(installed);
    // The engine installs its factory, which takes every web view, when a view is made; the
    // factory installed last is asked first.
    QAccessible::removeFactory(pageFactory);
    QAccessible::installFactory(pageFactory);
}

} // namespace viewer
