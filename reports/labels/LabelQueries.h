#pragma once

// The statements that select the folders to label: one row per folder with
// `Pasta`, `Emissora` and `Município`, in the order of `Contador`. A folder
// whose city has no row in `Municípios` comes with the city empty, so that
// it still gets its label.

#include <QString>
#include <QStringList>

namespace ulvex::labels {

// Folders whose `Contador` lies between two numbers (both included).
QString rangeStatement(qint64 first, qint64 last);
// Folders whose `Pasta` is one of the numbers, compared as typed; empty
// when the list holds no number.
QString listStatement(const QStringList& pastas);
// Every folder, with its frequency (the grid's "all" list).
QString allStatement();

} // namespace ulvex::labels
