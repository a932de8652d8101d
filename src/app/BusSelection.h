// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QModelIndex>
#include <functional>

class QAbstractItemView;

namespace app {

// Assistive technology selects an item of a list without making it the current one (the
// toolkit's item action only selects), whereas keyboard and mouse move both together. Hands an
// item selected that way to `take`, as a command from outside: once the command in progress
// has ended, in the order such commands came. The item is the one selected when the bus said
// so: opening the list or setting its entry meanwhile does not undo the choice.
void followBusSelection(QAbstractItemView* view, std::function<void(const QModelIndex&)> take);

} // namespace app
