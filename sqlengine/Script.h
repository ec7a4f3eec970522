#pragma once

// A script: statements of the program's dialect separated by `;`, as a
// statement file holds them. A `;` inside a text, a bracketed name, a date
// or a comment does not end a statement.

#include "sqlengine/Database.h"

#include <QList>
#include <QString>

namespace ulvex::sql {

struct ScriptStatement {
    QString text; // as written, without the closing `;`
    int number = 0; // 1-based, among the statements that hold something
    int line = 0;   // 1-based line where the statement starts
};

// Splits a script into its statements, in order. Blank statements (nothing,
// or only comments, between two `;`) are left out. A text, name, date or
// comment left open is an error naming its line.
Status splitScript(const QString& script, QList<ScriptStatement>* out);

// "instrução 3 de 5 (linha 12)": the statement as a failure names it.
QString describeStatement(const ScriptStatement& statement, qsizetype total);

} // namespace ulvex::sql
