// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/BusSelection.h"

#include "guard/HeldCommands.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>

namespace app {

void followBusSelection(QAbstractItemView* view, std::function<void(const QModelIndex&)> take)
{
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                     [view, take = std::move(take)] {
                         const QModelIndexList selected = view->selectionModel()->selectedRows();
                         if (selected.size() != 1)
                             return;
                         const QPersistentModelIndex item(selected.first());
                         const QPersistentModelIndex before(
                             view->currentIndex().siblingAtColumn(0));
                         // Judged once the event that changed the selection is over: keyboard and
                         // mouse have moved the current item along with it by then (the selection
                         // changes first), and whatever moved the current item since has taken
                         // over.
                         guard::postCommand(view, [view, take, item, before] {
                             const QModelIndex current = view->currentIndex().siblingAtColumn(0);
                             if (item.isValid() && current != item && current == before)
                                 take(item);
                         });
                     });
}

} // namespace app
