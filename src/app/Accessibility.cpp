// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Accessibility.h"

#include "app/BusSelection.h"
#include "app/LineEditAccessible.h"
#include "app/PictureLink.h"
#include "app/SpokenNote.h"
#include "guard/HeldCommands.h"
#include "viewer/ReadOnlyText.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

namespace app {

namespace {

QString withoutAmpersands(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text;
}

QAccessible::Role buttonRole(const QAbstractButton* button)
{
    if (qobject_cast<const QCheckBox*>(button))
        return QAccessible::CheckBox;
    if (qobject_cast<const QRadioButton*>(button))
        return QAccessible::RadioButton;
    return QAccessible::Button;
}

// The toolkit's buttons act inside the bus call: a tool button clicks there, so a command that
// opens a modal window would keep the caller waiting until the window closed; a push button
// clicks by timer and a check box toggles, whatever command is in progress. This one posts the
// click as a command from outside, which runs after the command in progress, or at once on the
// controls of the modal window that is up, as a click there would.
class PostedButton final : public QAccessibleWidget
{
public:
    explicit PostedButton(QAbstractButton* button) : QAccessibleWidget(button, buttonRole(button))
    {
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = button()->isCheckable();
        s.checked = button()->isChecked();
        s.pressed = button()->isDown();
        if (const auto* box = qobject_cast<const QCheckBox*>(button()))
            s.checkStateMixed = box->checkState() == Qt::PartiallyChecked;
        if (const auto* push = qobject_cast<const QPushButton*>(button()))
            s.defaultButton = push->isDefault();
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && button()->accessibleName().isEmpty()) {
            const QString caption = withoutAmpersands(button()->text());
            return caption.isEmpty() ? button()->toolTip() : caption;
        }
        if (t == QAccessible::Accelerator)
            return QKeySequence::mnemonic(button()->text()).toString(QKeySequence::NativeText);
        return QAccessibleWidget::text(t);
    }

    // A client's default action is the first: the button's own, never SetFocus.
    QStringList actionNames() const override
    {
        QStringList names;
        if (button()->isEnabled()) {
            if (button()->isCheckable())
                names << toggleAction();
            names << pressAction();
        }
        return names << QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action != pressAction() && action != toggleAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (button()->isEnabled())
            guard::postCommand(button(), [button = button()] { button->click(); });
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

// A picture that leads somewhere is a link; its press action is posted like a button's.
class PictureLinkInterface final : public QAccessibleWidget
{
public:
    explicit PictureLinkInterface(PictureLink* link) : QAccessibleWidget(link, QAccessible::Link) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.linked = true;
        return s;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} << QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction())
            guard::postCommand(widget(),
                               [link = widget()] { QMetaObject::invokeMethod(link, "activate"); });
        else
            QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Chooses an item of a combo box as a click in its list does: the box shows it, tells its
// listeners that the reader chose it, and its list closes.
void choose(QComboBox* combo, int row)
{
    combo->hidePopup();
    if (row < 0 || row >= combo->count() || row == combo->currentIndex())
        return;
    combo->setCurrentIndex(row);
    Q_EMIT combo->activated(row);
    Q_EMIT combo->textActivated(combo->itemText(row));
}

// The item of a combo box's list that holds its entry: the current item, or in an editable box
// the item with the entry's text (the current one first: the issue list has many "---").
int entryRow(const QComboBox* combo)
{
    const int current = combo->currentIndex();
    if (!combo->isEditable())
        return current;
    if (current >= 0 && combo->itemText(current) == combo->currentText())
        return current;
    return combo->findText(combo->currentText(), Qt::MatchExactly);
}

// A client tells a combo box's entry by the item selected in its list, but the toolkit selects
// it there only when the list opens: until then the box seemed to hold nothing, and after it
// the item of the last opening. Selects the entry's item, or nothing when no item holds it.
void selectEntryInList(QComboBox* combo)
{
    QItemSelectionModel* selection = combo->view()->selectionModel();
    const QModelIndex item =
        combo->model()->index(entryRow(combo), combo->modelColumn(), combo->rootModelIndex());
    if (item.isValid() && item == selection->currentIndex() && selection->isSelected(item))
        return;
    if (item.isValid())
        selection->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    else if (selection->hasSelection() || selection->currentIndex().isValid())
        selection->clear();
}

// An entry set while the box's signals were blocked (the window's start values) is in the list
// by the time the box is painted. Only a new entry, and never while the list is open: what the
// keyboard or the bus is doing in the list stays as it is.
class EntryPainted final : public QObject
{
public:
    explicit EntryPainted(QComboBox* combo) : QObject(combo) { combo->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto* combo = static_cast<QComboBox*>(watched);
        const QString entry = QString::number(combo->currentIndex()) + u'\n' + combo->currentText();
        if (entry != followed_ && !combo->view()->isVisible()) {
            followed_ = entry;
            selectEntryInList(combo);
        }
        return false;
    }

private:
    QString followed_;
};

// The list follows the entry from the start. The edit's own signal is followed as well as the
// box's, since the box's are blocked while the window sets its start values.
void followEntryInList(QComboBox* combo)
{
    selectEntryInList(combo);
    const auto follow = [combo] { selectEntryInList(combo); };
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo->view(), follow);
    if (QLineEdit* edit = combo->lineEdit())
        QObject::connect(edit, &QLineEdit::textChanged, combo->view(), follow);
    new EntryPainted(combo);
}

// The toolkit's combo box tells its entry to no screen reader on this platform and its list's
// items can only be selected, not chosen, over the bus. This one tells its entry as its name
// and as its text, opens and closes its list, moves to the next or previous item and chooses
// the item that the bus selects in the list; each of these is posted, so the bus call returns
// at once.
class ComboInterface final : public QAccessibleWidget, public viewer::ReadOnlyText
{
public:
    explicit ComboInterface(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox)
    {
        followEntryInList(combo);
        followBusSelection(combo->view(),
                           [combo](const QModelIndex& index) { choose(combo, index.row()); });
    }

    // The entry as text, where a screen reader looks for what the box shows.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // On this platform a combo box is named by its entry, its caption coming as the label that
    // labels it (the labelled-by relation), so a screen reader says both. A box that no label
    // labels keeps its caption as its name: nothing else would carry it.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value ||
            (t == QAccessible::Name &&
             (combo()->accessibleName().isEmpty() || !relations(QAccessible::Label).isEmpty())))
            return combo()->currentText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        // Only read: a screen reader asks all the time, and the list follows the entry elsewhere.
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->view()->isVisible();
        s.collapsed = !s.expanded;
        s.editable = combo()->isEditable();
        return s;
    }

    int childCount() const override { return combo()->lineEdit() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(combo()->view());
        if (index == 1 && combo()->lineEdit())
            return QAccessible::queryAccessibleInterface(combo()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child == nullptr)
            return -1;
        if (child->object() == combo()->view())
            return 0;
        if (combo()->lineEdit() && child->object() == combo()->lineEdit())
            return 1;
        return -1;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (combo()->isEnabled())
            names << showMenuAction() << pressAction() << increaseAction() << decreaseAction();
        return names << QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        QComboBox* box = combo();
        if (!box->isEnabled())
            return;
        if (action == showMenuAction() || action == pressAction()) {
            guard::postCommand(box, [box] {
                if (box->view()->isVisible())
                    box->hidePopup();
                else
                    box->showPopup();
            });
        } else if (action == increaseAction() || action == decreaseAction()) {
            const int step = action == increaseAction() ? 1 : -1;
            guard::postCommand(box, [box, step] { choose(box, box->currentIndex() + step); });
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
    QString readText() const override { return combo()->currentText(); }
};

// A note to be spoken: the desktop's notification, named by its text.
class NoteInterface final : public QAccessibleWidget
{
public:
    explicit NoteInterface(SpokenNote* note) : QAccessibleWidget(note, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<SpokenNote*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* interfaceFor(const QString& className, QObject* object)
{
    if (className == QLatin1String("app::SpokenNote"))
        return new NoteInterface(static_cast<SpokenNote*>(object));
    if (className == QLatin1String("QToolButton")) {
        auto* button = qobject_cast<QToolButton*>(object);
        if (button && !button->menu())
            return new PostedButton(button);
    }
    if (className == QLatin1String("QPushButton")) {
        auto* button = qobject_cast<QPushButton*>(object);
        if (button && !button->menu())
            return new PostedButton(button);
    }
    if (className == QLatin1String("QCheckBox") || className == QLatin1String("QRadioButton"))
        return new PostedButton(static_cast<QAbstractButton*>(object));
    if (className == QLatin1String("QTableView")) {
        // The toolkit's table interface serves; a row selected over the bus becomes the current
        // row, as the arrow keys make it (the search grid's hit to view).
        auto* table = static_cast<QTableView*>(object);
        followBusSelection(table, [table](const QModelIndex& row) { table->setCurrentIndex(row); });
        return nullptr;
    }
    if (className == QLatin1String("QLineEdit"))
        return lineEditAccessible(static_cast<QLineEdit*>(object));
    if (className == QLatin1String("QComboBox"))
        return new ComboInterface(static_cast<QComboBox*>(object));
    if (className == QLatin1String("app::PictureLink"))
        return new PictureLinkInterface(static_cast<PictureLink*>(object));
    return nullptr;
}

} // namespace

void installAccessibleInterfaces()
{
    static const bool installed = [] {
        QAccessible::installFactory(interfaceFor);
        return true;
    }();
    Q_UNUSED(installed);
}

void followExpansion(QTreeView* tree, SpokenNote* note)
{
    const auto tell = [tree, note](const QModelIndex& index) {
        // Only the reader's own opening or closing of the item it stands on is said.
        if (index != tree->currentIndex() || !tree->hasFocus())
            return;
        note->say(index.data().toString() + QStringLiteral("، ") +
                  (tree->isExpanded(index) ? QStringLiteral("باز شد") : QStringLiteral("بسته شد")));
    };
    QObject::connect(tree, &QTreeView::expanded, note, tell);
    QObject::connect(tree, &QTreeView::collapsed, note, tell);
}

QString treePlace(const QTreeWidgetItem* item)
{
    int level = 1;
    for (const QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        ++level;
    const QTreeWidgetItem* parent = item->parent();
    const QTreeWidget* tree = item->treeWidget();
    const int place =
        parent ? parent->indexOfChild(const_cast<QTreeWidgetItem*>(item))
               : (tree ? tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1);
    const int count = parent ? parent->childCount() : (tree ? tree->topLevelItemCount() : 0);
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    if (place < 0)
        return QStringLiteral("سطح %1").arg(persian.toString(level));
    return QStringLiteral("سطح %1، %2 از %3")
        .arg(persian.toString(level), persian.toString(place + 1), persian.toString(count));
}

void nameControl(QWidget* control, const QString& name, const QString& description)
{
    control->setAccessibleName(name);
    if (!description.isEmpty() && description != name)
        control->setAccessibleDescription(description);
}

void labelControl(QLabel* label, QWidget* control)
{
    label->setBuddy(control);
    QString name = withoutAmpersands(label->text()).trimmed();
    while (name.endsWith(u':'))
        name = name.chopped(1).trimmed();
    control->setAccessibleName(name);
}

} // namespace app
