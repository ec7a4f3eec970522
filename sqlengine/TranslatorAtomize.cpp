#include "sqlengine/TranslatorInternal.h"

#include "sqlengine/Values.h"

namespace ulvex::sql::detail {

// ---------------------------------------------------------------- atomizing

bool isNameToken(const Token& t)
{
    return t.kind == TokKind::Name
        || (t.kind == TokKind::Word && !keywords().contains(t.text.toUpper()));
}

// One level of the parenthesis tree becomes a list of atoms; each group is
// atomized on its own, with fresh flags. The flags say where in the clause
// the walk stands:
//   inFrom        inside FROM: a comma there starts another table (unless inOn)
//   inOn          inside a join's ON condition: commas and names are ordinary
//   expectTable   the next name is a table (after FROM, JOIN, INTO, UPDATE,
//                 or a comma in FROM); a group there is a derived table
//   afterTable    the previous atom was a table: a bare name now is its alias
//   afterAs       the previous atom was AS: the name now is a column alias
//   afterAsTable  that AS followed a table: the name now is a table alias
// afterTable, afterAs and afterAsTable hold for one atom only (was... keep
// the previous atom's values while the current one is read). lastTable is the
// table an alias belongs to. m_collect (the first pass) records tables and
// aliases in the scope instead of resolving names against it.
Status Translator::atomize(const QList<Node>& nodes, int from, int to, QList<Atom>* out)
{
    bool inFrom = false;
    bool inOn = false;
    bool expectTable = false;
    bool afterTable = false;
    bool afterAs = false;
    bool afterAsTable = false;
    QString lastTable;
    for (int i = from; i < to; ++i) {
        const Node& node = nodes.at(i);
        const bool wasAfterTable = afterTable;
        const bool wasAfterAs = afterAs;
        const bool wasAfterAsTable = afterAsTable;
        afterTable = false;
        afterAs = false;
        afterAsTable = false;

        if (node.group) {
            Atom g;
            g.kind = Atom::Group;
            const bool sub = !node.children.isEmpty() && node.children.first().tok.isWord(QLatin1String("SELECT"));
            g.subquery = sub;
            Status st = atomize(node.children, 0, int(node.children.size()), &g.inner);
            if (!st)
                return st;
            out->append(std::move(g));
            if (expectTable) {
                expectTable = false;
                afterTable = true;
                lastTable.clear();
            }
            continue;
        }
        const Token& t = node.tok;
        switch (t.kind) {
        case TokKind::Word:
        case TokKind::Name: {
            const QString up = t.text.toUpper();
            // Left( and Right( are functions; LEFT and RIGHT alone start joins.
            const bool call = t.kind == TokKind::Word && i + 1 < to && nodes.at(i + 1).group
                && (up == QLatin1String("LEFT") || up == QLatin1String("RIGHT"));
            const bool kw = t.kind == TokKind::Word && keywords().contains(up) && !call;
            if (kw) {
                if (up == QLatin1String("TRUE") || up == QLatin1String("FALSE")) {
                    const QString value = up == QLatin1String("TRUE") ? QStringLiteral("1") : QStringLiteral("0");
                    out->append(makeAtom(Atom::Bool, value, FieldType::YesNo));
                    continue;
                }
                if (up == QLatin1String("NULL")) {
                    out->append(makeAtom(Atom::Null, QStringLiteral("NULL")));
                    continue;
                }
                if (up == QLatin1String("MOD")) {
                    out->append(makeAtom(Atom::Op, QStringLiteral("%")));
                    continue;
                }
                if (up == QLatin1String("FROM")) {
                    inFrom = true;
                    inOn = false;
                    expectTable = true;
                } else if (up == QLatin1String("JOIN")) {
                    expectTable = true;
                    inOn = false;
                } else if (up == QLatin1String("ON") && inFrom) {
                    inOn = true;
                } else if (up == QLatin1String("INTO") || up == QLatin1String("UPDATE")) {
                    expectTable = true;
                } else if (up == QLatin1String("AS")) {
                    afterAs = true;
                    afterAsTable = wasAfterTable;
                } else if (endsFrom(up)) {
                    inFrom = false;
                    inOn = false;
                    expectTable = false;
                }
                out->append(makeAtom(Atom::Keyword,
                                     up == QLatin1String("DISTINCTROW") ? QStringLiteral("DISTINCT") : up));
                continue;
            }
            // A function call.
            if (t.kind == TokKind::Word && i + 1 < to && nodes.at(i + 1).group && !expectTable) {
                const Node& g = nodes.at(i + 1);
                Atom c;
                c.kind = Atom::Call;
                c.func = t.text;
                int start = 0;
                const int n = int(g.children.size());
                for (int j = 0; j <= n; ++j) {
                    if (j == n || (!g.children.at(j).group && g.children.at(j).tok.isPunct(QLatin1String(",")))) {
                        if (j > start || n > 0) {
                            QList<Atom> arg;
                            Status st = atomize(g.children, start, j, &arg);
                            if (!st)
                                return st;
                            c.args.append(arg);
                        }
                        start = j + 1;
                    }
                }
                out->append(std::move(c));
                ++i;
                continue;
            }
            if (expectTable) {
                out->append(tableAtom(t));
                if (m_collect)
                    addScopeTable(t.text, {});
                lastTable = t.text;
                expectTable = false;
                afterTable = true;
                continue;
            }
            if (wasAfterTable || wasAfterAsTable) {
                // Alias of the table just named.
                out->append(makeAtom(Atom::Name, quoteName(t.text)));
                if (m_collect && !lastTable.isEmpty()) {
                    // Replace the plain entry with an aliased one.
                    const TableInfo* info = m_cat.table(lastTable);
                    for (int s = int(m_scope.size()) - 1; s >= 0; --s) {
                        if (m_scope[s].table == info && m_scope[s].alias.isEmpty()) {
                            m_scope.removeAt(s);
                            break;
                        }
                    }
                    m_scope.append({t.text, info});
                } else if (m_collect) {
                    m_scope.append({t.text, nullptr});
                }
                continue;
            }
            if (wasAfterAs) {
                out->append(makeAtom(Atom::Name, quoteName(t.text)));
                if (m_collect)
                    m_columnAliases.insert(CatalogIndex::key(t.text), t.text);
                continue;
            }
            // Qualified name: Q.member or Q!member.
            if (i + 2 < to && !nodes.at(i + 1).group && !nodes.at(i + 2).group
                && (nodes.at(i + 1).tok.isPunct(QLatin1String(".")) || nodes.at(i + 1).tok.isPunct(QLatin1String("!")))) {
                const Token& m = nodes.at(i + 2).tok;
                if (isNameToken(m) || m.isPunct(QLatin1String("*"))
                    || (m.kind == TokKind::Word)) {
                    out->append(qualifiedAtom(t, m));
                    i += 2;
                    continue;
                }
            }
            // Now / Date / Time without parentheses, when no column has the name.
            Atom col = columnAtom(t.text, t.kind == TokKind::Name);
            if (col.kind == Atom::Name && t.kind == TokKind::Word
                && (up == QLatin1String("NOW") || up == QLatin1String("DATE") || up == QLatin1String("TIME"))) {
                Atom c;
                c.kind = Atom::Call;
                c.func = t.text;
                out->append(c);
                continue;
            }
            out->append(col);
            continue;
        }
        case TokKind::String: {
            out->append(makeAtom(Atom::String, t.text, FieldType::Text));
            continue;
        }
        case TokKind::Number: {
            Atom a;
            a.kind = Atom::Number;
            a.text = t.text;
            a.type = FieldType::Double;
            // A unary minus before a number belongs to it.
            if (!out->isEmpty() && out->last().isOp(QLatin1String("-"))) {
                const bool unary = out->size() == 1
                    || !(*out)[out->size() - 2].isOperand();
                if (unary) {
                    out->removeLast();
                    a.text.prepend(QLatin1Char('-'));
                }
            }
            out->append(a);
            continue;
        }
        case TokKind::Date: {
            Atom a;
            a.kind = Atom::Date;
            a.type = FieldType::DateTime;
            const auto d = values::parseDate(t.text, values::DateOrder::MonthDayYear);
            if (!d) {
                fail(QStringLiteral("Data inválida: #%1#.").arg(t.text));
                a.text = QStringLiteral("NULL");
            } else {
                a.text = *d;
            }
            out->append(a);
            continue;
        }
        case TokKind::Param: {
            out->append(makeAtom(Atom::Param, t.text));
            continue;
        }
        case TokKind::Punct: {
            if (t.text == QLatin1String(",")) {
                out->append(makeAtom(Atom::Comma, QStringLiteral(",")));
                if (inFrom && !inOn)
                    expectTable = true;
                continue;
            }
            if (t.text == QLatin1String(".") || t.text == QLatin1String("!")) {
                return Status::error(
                    QStringLiteral("Qualificador '%1' fora de lugar na posição %2.").arg(t.text).arg(t.pos + 1),
                    m_statement);
            }
            if (t.text == QLatin1String(";")) {
                return Status::error(
                    QStringLiteral("Caracteres encontrados após o fim da instrução SQL (posição %1).").arg(t.pos + 1),
                    m_statement);
            }
            if (t.text == QLatin1String("*")) {
                Atom a;
                // A star where an operand may start is "every column".
                const bool operandBefore = !out->isEmpty() && out->last().isOperand();
                a.kind = operandBefore ? Atom::Op : Atom::Star;
                a.text = QStringLiteral("*");
                out->append(a);
                continue;
            }
            out->append(makeAtom(Atom::Op, t.text == QLatin1String("\\") ? QStringLiteral("/") : t.text));
            continue;
        }
        }
    }
    return {};
}

} // namespace ulvex::sql::detail
