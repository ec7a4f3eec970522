#pragma once

// The main window's menu `MenuPrin` as data: every item's objectName,
// caption and enclosing item, in menu order. The command-line tools grant
// rights by it; the main window builds the same tree.

#include "access/core/RightsModel.h"

namespace ulvex {

const QList<MenuItemDef>& mainMenuDefinition();

} // namespace ulvex
