#pragma once

// The main window's menu `MenuPrin` as data: every item's objectName,
// caption and enclosing item, in menu order. The command-line tools grant
// rights by it; the main window builds its menu from it (an item that
// another names as its parent is a submenu).

#include "access/core/RightsModel.h"

namespace ulvex {

const QList<MenuItemDef>& mainMenuDefinition();

} // namespace ulvex
