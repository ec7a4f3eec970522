#include "sqlengine/Script.h"

#include "sqlengine/Tokenizer.h"

namespace ulvex::sql {

namespace {

// 1-based line of a position, counting from `from` (whose line is `line`).
int lineAt(const QString& text, int from, int pos, int line)
{
    for (int i = from; i < pos && i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\n'))
            ++line;
    }
    return line;
}

} // namespace

Status splitScript(const QString& script, QList<ScriptStatement>* out)
{
    out->clear();
    int pos = 0;
    int start = -1; // first token of the statement being read
    int line = 1;   // line of `counted`
    int counted = 0;
    auto finish = [&](int end) {
        if (start < 0)
            return;
        line = lineAt(script, counted, start, line);
        counted = start;
        ScriptStatement st;
        st.text = script.mid(start, end - start).trimmed();
        st.number = int(out->size()) + 1;
        st.line = line;
        out->append(std::move(st));
        start = -1;
    };
    for (;;) {
        Token t;
        bool found = false;
        if (const Status st = nextToken(script, &pos, &t, &found); !st) {
            // The tokenizer names a character position; a file's reader wants the line.
            return Status::error(QStringLiteral("Linha %1: %2").arg(lineAt(script, 0, pos, 1)).arg(st.message()),
                                 script);
        }
        if (!found)
            break;
        if (t.isPunct(QLatin1String(";"))) {
            finish(t.pos);
            continue;
        }
        if (start < 0)
            start = t.pos;
    }
    finish(int(script.size()));
    return {};
}

QString describeStatement(const ScriptStatement& statement, qsizetype total)
{
    return QStringLiteral("instrução %1 de %2 (linha %3)").arg(statement.number).arg(total).arg(statement.line);
}

} // namespace ulvex::sql
