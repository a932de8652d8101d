// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/BusSelection.h"

#include "guard/HeldCommands.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QLoggingCategory>
#include <QPersistentModelIndex>

namespace app {

namespace {

Q_LOGGING_CATEGORY(lcBusSelection, "kavresh.bus")

// Judged once the event that changed the selection is over: keyboard and mouse have moved the
// current item along with it by then (the selection changes first), and whatever moved the
// current item since has taken over.
void takeIfBus(QAbstractItemView* view, const std::function<void(const QModelIndex&)>& take,
               const QPersistentModelIndex& item, const QPersistentModelIndex& before)
{
    if (!item.isValid()) {
        // The list was filled anew meanwhile (a search in progress).
        qCInfo(lcBusSelection) << "an item selected over the bus is gone by its turn";
        return;
    }
    const QModelIndex current = view->currentIndex().siblingAtColumn(0);
    if (current != item && current == before)
        take(item);
}

} // namespace

void followBusSelection(QAbstractItemView* view, std::function<void(const QModelIndex&)> take)
{
    QObject::connect(
        view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
        [view, take = std::move(take)] {
            const QModelIndexList selected = view->selectionModel()->selectedRows();
            if (selected.size() != 1)
                return;
            const QPersistentModelIndex item(selected.first());
            const QPersistentModelIndex before(view->currentIndex().siblingAtColumn(0));
            guard::postCommand(view,
                               [view, take, item, before] { takeIfBus(view, take, item, before); });
        });
}

} // namespace app
