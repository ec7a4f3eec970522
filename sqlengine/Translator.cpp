/*
 * Translates one statement of the dialect into backend SQL text plus a Translation record, and
 * binds parameter values for it. CatalogIndex resolves table and column names, exact spelling
 * first and then by key. Translator::run tokenizes the statement, builds the parenthesis tree and
 * dispatches on the first word. For SELECT, INSERT, UPDATE and DELETE it runs the translation
 * twice: a collecting pass with m_collect set, then a real pass that also flags unresolved names.
 * Each pass resets only m_out. bindValues later turns the caller's parameters into one value per
 * bind slot, converting each by its target column's type.
 */
#include "sqlengine/Translator.h"
#include "sqlengine/TranslatorInternal.h"

#include "sqlengine/TextFold.h"
#include "sqlengine/Tokenizer.h"
#include "sqlengine/Values.h"

#include <QSet>

namespace ulvex::sql {

// ---------------------------------------------------------------- catalog index

CatalogIndex::CatalogIndex(const Catalog& catalog)
{
    // The index stores pointers into catalog.tables and their columns, so the catalog must outlive
    // the index and must not be changed while the index is in use.
    for (const TableInfo& t : catalog.tables) {
        m_exact.insert(t.name, &t);
        const QString k = key(t.name);
        // When two table names share a key, the first one in the catalog wins. The same holds for
        // columns of one table.
        if (!m_folded.contains(k))
            m_folded.insert(k, &t);
        QHash<QString, int> cols;
        for (int i = 0; i < t.columns.size(); ++i) {
            const QString ck = key(t.columns.at(i).name);
            if (!cols.contains(ck))
                cols.insert(ck, i);
        }
        m_columns.insert(&t, cols);
    }
}

const TableInfo* CatalogIndex::table(const QString& name) const
{
    // An exact spelling is tried first; only then is the keyed map consulted. A miss in both gives
    // null.
    if (const TableInfo* t = m_exact.value(name))
        return t;
    return m_folded.value(key(name));
}

const ColumnInfo* CatalogIndex::column(const TableInfo* table, const QString& name) const
{
    if (!table)
        return nullptr;
    // A linear exact scan runs first, so an exact name beats another column that happens to share
    // its key.
    for (const ColumnInfo& c : table->columns) {
        if (c.name == name)
            return &c;
    }
    const auto it = m_columns.constFind(table);
    if (it == m_columns.constEnd())
        return nullptr;
    // -1 stands for no column with that key.
    const int i = it->value(key(name), -1);
    return i >= 0 ? &table->columns.at(i) : nullptr;
}

QString widthMessage(const QString& column, int width)
{
    return QStringLiteral("O valor é longo demais para o campo %1 (máximo %2 caracteres).")
        .arg(column)
        .arg(width);
}

QString integerMessage(const QString& column, int intBytes)
{
    const auto [low, high] = values::integerRange(intBytes);
    return QStringLiteral("O campo %1 aceita só números inteiros de %2 a %3.").arg(column).arg(low).arg(high);
}

// Builds each parameter's case-folded name followed by '=' when the value is not text or is ASCII
// text, and '~' otherwise. For example, a=5 and B="ção" give "a=b~".
QString paramSignature(const Params& params)
{
    QString sig;
    for (const Param& p : params) {
        sig += p.name.toCaseFolded();
        const QVariant& v = p.value;
        const bool ascii = v.typeId() != QMetaType::QString || text::isAscii(v.toString());
        sig += ascii ? QLatin1Char('=') : QLatin1Char('~');
    }
    return sig;
}


} // namespace ulvex::sql

namespace ulvex::sql::detail {

// ---------------------------------------------------------------- helpers

QString quoteName(const QString& name)
{
    // Wraps the name in double quotes and doubles any inner quote, so my"col becomes "my""col".
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

bool isPlainAsciiName(const QString& s)
{
    // Accepts ASCII letters and underscore, plus digits after the first character. "a1" passes;
    // "1a", "é" and the empty name do not.
    if (s.isEmpty())
        return false;
    for (int i = 0; i < s.size(); ++i) {
        const ushort c = s.at(i).unicode();
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!(letter || (digit && i > 0)))
            return false;
    }
    return true;
}

QSet<QString> wordSet(std::initializer_list<const char*> words)
{
    QSet<QString> set;
    for (const char* w : words)
        set.insert(QString::fromLatin1(w));
    return set;
}

const QSet<QString>& keywords()
{
    // The set is built once, on first use.
    static const QSet<QString> k = wordSet({
        "SELECT", "DISTINCT", "DISTINCTROW", "ALL", "TOP", "PERCENT", "FROM", "WHERE", "GROUP",
        "BY", "HAVING", "ORDER", "ASC", "DESC", "AND", "OR", "NOT", "LIKE", "IN", "IS", "NULL",
        "BETWEEN", "AS", "ON", "INNER", "LEFT", "RIGHT", "FULL", "OUTER", "JOIN", "CROSS", "INSERT",
        "INTO", "VALUES", "UPDATE", "SET", "DELETE", "TRUE", "FALSE", "CASE", "WHEN", "THEN",
        "ELSE", "END", "EXISTS", "UNION", "EXCEPT", "INTERSECT", "MOD", "ESCAPE", "LIMIT", "OFFSET",
        "XOR", "COLLATE",
    });
    return k;
}

// Keywords that end a FROM clause.
bool endsFrom(const QString& up)
{
    return up == QLatin1String("WHERE") || up == QLatin1String("GROUP")
        || up == QLatin1String("ORDER") || up == QLatin1String("HAVING")
        || up == QLatin1String("UNION") || up == QLatin1String("EXCEPT")
        || up == QLatin1String("INTERSECT") || up == QLatin1String("LIMIT")
        || up == QLatin1String("SELECT") || up == QLatin1String("SET")
        || up == QLatin1String("VALUES");
}

Atom makeAtom(Atom::Kind kind, const QString& text, FieldType type)
{
    Atom a;
    a.kind = kind;
    a.text = text;
    a.type = type;
    return a;
}

bool isComparison(const Atom& a)
{
    return a.kind == Atom::Op
        && (a.text == QLatin1String("=") || a.text == QLatin1String("<>")
            || a.text == QLatin1String("<") || a.text == QLatin1String(">")
            || a.text == QLatin1String("<=") || a.text == QLatin1String(">="));
}

// Atoms that separate operands: an operand next to one of these stands alone.
bool isBoundary(const Atom& a)
{
    // NULL, TRUE and FALSE are keywords but act as values, so they are not boundaries. Other
    // keywords, commas and comparison operators are.
    if (a.kind == Atom::Keyword || a.kind == Atom::Comma)
        return !(a.text == QLatin1String("NULL") || a.text == QLatin1String("TRUE")
                 || a.text == QLatin1String("FALSE"));
    return isComparison(a);
}

// ---------------------------------------------------------------- names

void Translator::addScopeTable(const QString& name, const QString& alias)
{
    // A duplicate is skipped only when its table resolved. Unresolved entries (null table) are
    // appended each time.
    const TableInfo* t = m_cat.table(name);
    for (const ScopeTable& s : m_scope) {
        if (s.table == t && s.alias == alias && t)
            return;
    }
    m_scope.append({alias, t});
}

const TableInfo* Translator::scopeTable(const QString& qualifier, QString* emitted)
{
    // Aliases are matched first, by key, then catalog tables. Anything else is emitted quoted as
    // written, and it is flagged as unresolved only in the real pass.
    const QString k = CatalogIndex::key(qualifier);
    for (const ScopeTable& s : m_scope) {
        if (!s.alias.isEmpty() && CatalogIndex::key(s.alias) == k) {
            *emitted = quoteName(s.alias);
            return s.table;
        }
    }
    if (const TableInfo* t = m_cat.table(qualifier)) {
        *emitted = quoteName(t->name);
        return t;
    }
    *emitted = quoteName(qualifier);
    if (!m_collect)
        m_out.unresolved = true;
    return nullptr;
}

Atom Translator::tableAtom(const Token& t)
{
    Atom a;
    a.kind = Atom::Table;
    const TableInfo* info = m_cat.table(t.text);
    if (info) {
        a.text = quoteName(info->name);
    } else {
        a.text = quoteName(t.text);
        if (!m_collect)
            m_out.unresolved = true;
    }
    return a;
}

Atom Translator::columnAtom(const QString& name, bool bracketed)
{
    Atom a;
    a.kind = Atom::Column;
    // The first scope table, in scope order, that has the column wins.
    for (const ScopeTable& s : m_scope) {
        if (const ColumnInfo* c = m_cat.column(s.table, name)) {
            a.text = quoteName(c->name);
            a.col = c;
            a.type = c->type;
            return a;
        }
    }
    a.kind = Atom::Name;
    // Next come the select-list aliases, matched by key. They stay Name atoms without type
    // information.
    const auto alias = m_columnAliases.constFind(CatalogIndex::key(name));
    if (alias != m_columnAliases.constEnd()) {
        a.text = quoteName(*alias);
        return a;
    }
    // A plain ASCII name is emitted bare unless it was bracketed; any other name is quoted.
    if (!bracketed && isPlainAsciiName(name)) {
        a.text = name;
    } else {
        a.text = quoteName(name);
    }
    // Without scope tables, as in a SELECT with no FROM, an unknown name is not flagged.
    if (!m_collect && !m_scope.isEmpty())
        m_out.unresolved = true;
    return a;
}

Atom Translator::qualifiedAtom(const Token& q, const Token& member)
{
    Atom a;
    QString qual;
    const TableInfo* t = scopeTable(q.text, &qual);
    // "q.*" becomes a star atom carrying the resolved qualifier.
    if (member.isPunct(QLatin1String("*"))) {
        a.kind = Atom::Star;
        a.text = qual + QLatin1String(".*");
        return a;
    }
    a.kind = Atom::Column;
    const ColumnInfo* c = m_cat.column(t, member.text);
    // When the qualifier is not a known table, every scope table is searched for the column. The
    // emitted text still keeps the qualifier as written.
    if (!c && !t) {
        for (const ScopeTable& s : m_scope) {
            if ((c = m_cat.column(s.table, member.text)))
                break;
        }
    }
    if (c) {
        a.text = qual + QLatin1Char('.') + quoteName(c->name);
        a.col = c;
        a.type = c->type;
    } else {
        a.text = qual + QLatin1Char('.') + quoteName(member.text);
        if (!m_collect)
            m_out.unresolved = true;
    }
    return a;
}

// ---------------------------------------------------------------- statements

Status Translator::translateGeneric(const QList<Node>& nodes, int from)
{
    QList<Atom> atoms;
    // This is the shared pipeline: atomize the nodes, name expression columns, process, then
    // render the text and derive the result types.
    Status st = atomize(nodes, from, int(nodes.size()), &atoms);
    if (!st)
        return st;
    nameExpressions(atoms);
    process(atoms);
    m_out.sql = render(atoms);
    m_out.resultTypes = resultTypes(atoms);
    return {};
}

// Result columns that are expressions without an alias are named Expr1000,
// Expr1001, ... as the old engine named them, rather than by backend text.
void Translator::nameExpressions(QList<Atom>& atoms)
{
    if (atoms.isEmpty() || !atoms.first().isKw(QLatin1String("SELECT")))
        return;
    // Skips one DISTINCT, ALL or DISTINCTROW, then TOP with its count (two atoms), to reach the
    // first select item.
    int i = 1;
    if (i < atoms.size() && (atoms[i].isKw(QLatin1String("DISTINCT")) || atoms[i].isKw(QLatin1String("ALL"))
                             || atoms[i].isKw(QLatin1String("DISTINCTROW"))))
        ++i;
    if (i + 1 < atoms.size() && atoms[i].isKw(QLatin1String("TOP")))
        i += 2;
    int number = 1000;
    int start = i;
    // Items end at a comma, at FROM, or at the end; j runs up to size() so a last item without
    // FROM is also handled. For "SELECT a, b+1, c AS x, 2 FROM t", b+1 gets AS "Expr1000" and 2
    // gets AS "Expr1001".
    for (int j = i; j <= atoms.size(); ++j) {
        const bool last = j == atoms.size() || atoms[j].isKw(QLatin1String("FROM"));
        if (!last && atoms[j].kind != Atom::Comma)
            continue;
        const int n = j - start;
        // An alias needs at least three atoms, with AS next to last.
        const bool aliased = n >= 3 && atoms[j - 2].isKw(QLatin1String("AS"));
        const bool plain = n == 1
            && (atoms[start].kind == Atom::Column || atoms[start].kind == Atom::Name
                || atoms[start].kind == Atom::Star || atoms[start].isOp(QLatin1String("*")));
        if (n > 0 && !aliased && !plain) {
            Atom as;
            as.kind = Atom::Keyword;
            as.text = QStringLiteral("AS");
            Atom name;
            name.kind = Atom::Name;
            name.text = quoteName(QStringLiteral("Expr%1").arg(number));
            // Inserting the name and then AS at j leaves AS before the name. j += 2 keeps j on the
            // comma or FROM.
            atoms.insert(j, name);
            atoms.insert(j, as);
            j += 2;
        }
        if (n > 0 && !aliased && !plain)
            ++number;
        if (last)
            break;
        start = j + 1;
    }
}

Status Translator::expression(const QList<Node>& nodes, int from, int to, QString* out,
                              const ColumnInfo* assignTo)
{
    // Refuses an empty range with "Valor ausente.".
    QList<Atom> atoms;
    Status st = atomize(nodes, from, to, &atoms);
    if (!st)
        return st;
    if (atoms.isEmpty())
        return Status::error(QStringLiteral("Valor ausente."), m_statement);
    process(atoms);
    // A lone value assigned to a column takes that column's type as context. AutoNumber is treated
    // as Integer.
    if (assignTo && atoms.size() == 1) {
        Atom col;
        col.type = assignTo->type;
        col.col = assignTo;
        if (assignTo->type == FieldType::AutoNumber)
            col.type = FieldType::Integer;
        setContext(atoms.first(), col, true);
    }
    *out = render(atoms);
    // The server rounds a fraction stored in an integer column; the embedded
    // engine's schema rule refuses it, and so does this check.
    if (m_pg && assignTo && assignTo->type == FieldType::Integer && intBytesOf(*assignTo) < 8
        && !(atoms.size() == 1 && (governing(atoms.first()).isLiteral() || governing(atoms.first()).kind == Atom::Null))) {
        const auto [low, high] = values::integerRange(intBytesOf(*assignTo));
        *out = QStringLiteral("ulvex_integer(%1, %2, %3, %4)")
                   .arg(*out)
                   .arg(low)
                   .arg(high)
                   .arg(quote(integerMessage(assignTo->name, intBytesOf(*assignTo))));
    }
    return {};
}

// Splits nodes[from, to) at top-level commas.
QList<QPair<int, int>> splitCommas(const QList<Node>& nodes, int from, int to)
{
    // Commas inside groups do not split. An empty range yields one empty part, and a trailing
    // comma yields an empty last part.
    QList<QPair<int, int>> parts;
    int start = from;
    for (int i = from; i <= to; ++i) {
        if (i == to || (!nodes.at(i).group && nodes.at(i).tok.isPunct(QLatin1String(",")))) {
            parts.append({start, i});
            start = i + 1;
        }
    }
    return parts;
}

Status Translator::translateInsert(const QList<Node>& nodes)
{
    auto bad = [&] { return Status::error(QStringLiteral("Instrução INSERT malformada."), m_statement); };
    int i = 1;
    // INTO is optional.
    if (i < nodes.size() && nodes.at(i).tok.isWord(QLatin1String("INTO")) && !nodes.at(i).group)
        ++i;
    if (i >= nodes.size() || nodes.at(i).group || !isNameToken(nodes.at(i).tok))
        return bad();
    const Token tableTok = nodes.at(i).tok;
    ++i;
    const TableInfo* table = m_cat.table(tableTok.text);
    if (!table)
        m_out.unresolved = true;
    // The table enters the scope without an alias, so column names in the values resolve against
    // it.
    addScopeTable(tableTok.text, {});
    const QString tableSql = table ? quoteName(table->name) : quoteName(tableTok.text);

    QList<const ColumnInfo*> targets;
    QStringList targetSql;
    bool explicitColumns = false;
    if (i < nodes.size() && nodes.at(i).group) {
        const Node& g = nodes.at(i);
        // A column list, unless the group is a SELECT.
        if (g.children.isEmpty() || !g.children.first().tok.isWord(QLatin1String("SELECT"))) {
            explicitColumns = true;
            for (const auto& part : splitCommas(g.children, 0, int(g.children.size()))) {
                int a = part.first;
                const int b = part.second;
                // "t.col" or "t!col" is three nodes; the qualifier is dropped and only the column
                // is kept.
                if (b - a == 3 && !g.children.at(a + 1).group
                    && (g.children.at(a + 1).tok.isPunct(QLatin1String(".")) || g.children.at(a + 1).tok.isPunct(QLatin1String("!"))))
                    a += 2; // qualified: keep the column
                if (b - a != 1 || g.children.at(a).group || !isNameToken(g.children.at(a).tok))
                    return Status::error(QStringLiteral("Lista de colunas do INSERT malformada."), m_statement);
                const QString name = g.children.at(a).tok.text;
                const ColumnInfo* c = m_cat.column(table, name);
                if (!c)
                    m_out.unresolved = true;
                targets.append(c);
                targetSql.append(quoteName(c ? c->name : name));
            }
            ++i;
        }
    }
    // Without a column list, every catalog column is a target in order. An unknown table leaves
    // targets empty, and the count check below is then skipped.
    if (!explicitColumns && table) {
        for (const ColumnInfo& c : table->columns)
            targets.append(&c);
    }
    QString sql = QStringLiteral("INSERT INTO ") + tableSql;
    if (explicitColumns)
        sql += QStringLiteral(" (") + targetSql.join(QLatin1String(", ")) + QLatin1Char(')');
    if (i < nodes.size() && !nodes.at(i).group && nodes.at(i).tok.isWord(QLatin1String("VALUES"))) {
        ++i;
        QStringList rows;
        while (i < nodes.size()) {
            if (!nodes.at(i).group)
                return bad();
            const Node& g = nodes.at(i);
            const auto parts = splitCommas(g.children, 0, int(g.children.size()));
            if (!targets.isEmpty() && parts.size() != targets.size())
                return Status::error(
                    QStringLiteral("O número de valores (%1) não corresponde ao número de colunas (%2).")
                        .arg(parts.size())
                        .arg(targets.size()),
                    m_statement);
            QStringList vals;
            for (int k = 0; k < parts.size(); ++k) {
                QString v;
                Status st = expression(g.children, parts[k].first, parts[k].second, &v,
                                       k < targets.size() ? targets[k] : nullptr);
                if (!st)
                    return st;
                vals << v;
            }
            rows << QLatin1Char('(') + vals.join(QLatin1String(", ")) + QLatin1Char(')');
            ++i;
            // Rows must be separated by commas, and a trailing comma is refused.
            if (i < nodes.size()) {
                if (nodes.at(i).group || !nodes.at(i).tok.isPunct(QLatin1String(",")))
                    return bad();
                ++i;
                if (i >= nodes.size())
                    return bad();
            }
        }
        if (rows.isEmpty())
            return bad();
        sql += QStringLiteral(" VALUES ") + rows.join(QLatin1String(", "));
    } else if (i < nodes.size()) {
        // Anything other than VALUES, such as a SELECT, is translated as generic atoms after the
        // column list.
        QList<Atom> atoms;
        Status st = atomize(nodes, i, int(nodes.size()), &atoms);
        if (!st)
            return st;
        process(atoms);
        sql += QLatin1Char(' ') + render(atoms);
    } else {
        return bad();
    }
    // The server tells the auto-number it assigned when asked; a key the
    // statement gives itself moves the server's sequence past it, as the
    // embedded engine numbers on from the highest key.
    if (m_pg && table) {
        // Only the first AutoNumber column gets RETURNING. targets hold pointers into
        // table->columns, so contains() finds an explicitly given key.
        for (const ColumnInfo& c : table->columns) {
            if (c.type != FieldType::AutoNumber)
                continue;
            sql += QStringLiteral(" RETURNING ") + quoteName(c.name);
            if (targets.contains(&c))
                m_out.after = QStringLiteral("SELECT ulvex_sequence_past(%1, %2)")
                                  .arg(quote(quoteName(table->name)), quote(c.name));
            break;
        }
    }
    m_out.sql = sql;
    return {};
}

Status Translator::translateUpdate(const QList<Node>& nodes)
{
    auto bad = [&] { return Status::error(QStringLiteral("Instrução UPDATE malformada."), m_statement); };
    // Needs at least UPDATE, the table, SET and one more node.
    if (nodes.size() < 4 || nodes.at(1).group || !isNameToken(nodes.at(1).tok))
        return bad();
    const Token tableTok = nodes.at(1).tok;
    const TableInfo* table = m_cat.table(tableTok.text);
    if (!table)
        m_out.unresolved = true;
    addScopeTable(tableTok.text, {});
    int i = 2;
    // The third node must be SET, so a join between the table and SET is refused.
    if (nodes.at(i).group || !nodes.at(i).tok.isWord(QLatin1String("SET")))
        return Status::error(QStringLiteral("UPDATE com junção ou sem SET não é suportado."), m_statement);
    ++i;
    int whereAt = int(nodes.size());
    // The first top-level WHERE ends the SET list. A WHERE inside parentheses is part of a group
    // and is not seen here.
    for (int k = i; k < nodes.size(); ++k) {
        if (!nodes.at(k).group && nodes.at(k).tok.isWord(QLatin1String("WHERE"))) {
            whereAt = k;
            break;
        }
    }
    QStringList sets;
    for (const auto& part : splitCommas(nodes, i, whereAt)) {
        int a = part.first;
        const int b = part.second;
        // A qualified target "t.c = v" needs at least four nodes before the qualifier is skipped.
        if (b - a >= 4 && !nodes.at(a).group && !nodes.at(a + 1).group
            && (nodes.at(a + 1).tok.isPunct(QLatin1String(".")) || nodes.at(a + 1).tok.isPunct(QLatin1String("!"))))
            a += 2; // a qualified column: the table is known
        // After any qualifier, each assignment needs a name, '=', and at least one value node.
        if (b - a < 3 || nodes.at(a).group || !isNameToken(nodes.at(a).tok) || nodes.at(a + 1).group
            || !nodes.at(a + 1).tok.isPunct(QLatin1String("=")))
            return Status::error(QStringLiteral("Atribuição malformada no SET."), m_statement);
        const QString name = nodes.at(a).tok.text;
        const ColumnInfo* c = m_cat.column(table, name);
        if (!c)
            m_out.unresolved = true;
        QString v;
        // Passing the column lets expression apply the column's type and integer range.
        Status st = expression(nodes, a + 2, b, &v, c);
        if (!st)
            return st;
        sets << quoteName(c ? c->name : name) + QStringLiteral(" = ") + v;
    }
    QString sql = QStringLiteral("UPDATE ") + (table ? quoteName(table->name) : quoteName(tableTok.text))
        + QStringLiteral(" SET ") + sets.join(QLatin1String(", "));
    if (whereAt < nodes.size()) {
        QList<Atom> atoms;
        Status st = atomize(nodes, whereAt, int(nodes.size()), &atoms);
        if (!st)
            return st;
        process(atoms);
        sql += QLatin1Char(' ') + render(atoms);
    }
    m_out.sql = sql;
    return {};
}

Status Translator::translateDelete(const QList<Node>& nodes)
{
    // Anything between DELETE and the first top-level FROM, such as "*" or "t.*", is dropped,
    // because translation starts at FROM.
    int from = -1;
    for (int i = 1; i < nodes.size(); ++i) {
        if (!nodes.at(i).group && nodes.at(i).tok.isWord(QLatin1String("FROM"))) {
            from = i;
            break;
        }
    }
    if (from < 0)
        return Status::error(QStringLiteral("Instrução DELETE sem FROM."), m_statement);
    Status st = translateGeneric(nodes, from);
    if (!st)
        return st;
    // The generic translation of the FROM tail gets the verb prefixed, and a DELETE has no result
    // columns.
    m_out.sql = QStringLiteral("DELETE ") + m_out.sql;
    m_out.resultTypes.clear();
    return {};
}

// ---------------------------------------------------------------- run

Status Translator::run(const QString& statement, Translation* out)
{
    // The statement is kept for error messages.
    m_statement = statement;
    // The length is checked before tokenizing, and the message shows only the first 200
    // characters.
    if (statement.size() > kMaxStatementLength)
        return Status::error(QStringLiteral("A instrução SQL é longa demais (%1 caracteres; máximo %2).")
                                 .arg(statement.size())
                                 .arg(kMaxStatementLength),
                             statement.left(200) + QStringLiteral("..."));
    QList<Token> tokens;
    Status st = tokenize(statement, &tokens);
    if (!st)
        return st;
    // A trailing ';' ends the statement; anything after it is refused.
    while (!tokens.isEmpty() && tokens.last().isPunct(QLatin1String(";")))
        tokens.removeLast();
    if (tokens.isEmpty())
        return Status::error(QStringLiteral("Instrução SQL vazia."), statement);
    QList<Node> nodes;
    st = buildTree(tokens, &nodes);
    if (!st)
        return st.withStatement(statement);

    const Node& first = nodes.first();
    // A statement opening with a parenthesis is translated like a SELECT.
    const QString verb = first.group ? QStringLiteral("(") : first.tok.text.toUpper();
    if (!first.group && first.tok.kind != TokKind::Word)
        return Status::error(QStringLiteral("Instrução SQL inválida: esperava SELECT, INSERT, UPDATE, DELETE, CREATE, DROP ou ALTER."), statement);

    auto once = [&]() -> Status {
        // Only m_out is reset, so what the first pass gathered stays available to the second.
        m_out = Translation{};
        if (verb == QLatin1String("SELECT") || verb == QLatin1String("("))
            return translateGeneric(nodes, 0);
        if (verb == QLatin1String("INSERT"))
            return translateInsert(nodes);
        if (verb == QLatin1String("UPDATE"))
            return translateUpdate(nodes);
        if (verb == QLatin1String("DELETE"))
            return translateDelete(nodes);
        if (verb == QLatin1String("CREATE"))
            return translateCreate(nodes);
        if (verb == QLatin1String("DROP"))
            return translateDrop(nodes);
        if (verb == QLatin1String("ALTER"))
            return translateAlter(nodes);
        return Status::error(QStringLiteral("Instrução SQL inválida: esperava SELECT, INSERT, UPDATE, DELETE, CREATE, DROP ou ALTER."), statement);
    };
    // First pass: gather the tables and aliases the statement names.
    m_collect = true;
    // CREATE, DROP and ALTER get only the real pass.
    if (verb != QLatin1String("CREATE") && verb != QLatin1String("DROP") && verb != QLatin1String("ALTER")) {
        st = once();
        if (!st)
            return st;
    }
    m_collect = false;
    // The real pass can record an error in m_error while still returning success; that error is
    // returned here.
    m_error = Status();
    st = once();
    if (!st)
        return st;
    if (!m_error)
        return m_error;
    *out = m_out;
    return {};
}

} // namespace ulvex::sql::detail

namespace ulvex::sql {

using detail::Translator;

Status translate(const QString& statement, const Params& params, const CatalogIndex& catalog,
                 Translation* out, Dialect dialect)
{
    // A fresh Translator is used for each statement, so no state carries over between calls.
    Translator t(params, catalog, dialect);
    return t.run(statement, out);
}

int paramIndex(const BindSlot& slot, const Params& params)
{
    // Returns -1 for a slot with no parameter name (a constant), the index of a case-insensitive
    // name match, or -2 when the named parameter is absent.
    if (slot.param.isEmpty())
        return -1;
    for (qsizetype i = 0; i < params.size(); ++i)
        if (params.at(i).name.compare(slot.param, Qt::CaseInsensitive) == 0)
            return int(i);
    return -2;
}

Status missingParam(const BindSlot& slot)
{
    return Status::error(QStringLiteral("O parâmetro :%1 não tem valor.").arg(slot.param));
}

Status bindValues(const Translation& translation, const Params& params, QVariantList* out)
{
    out->clear();
    // One value is produced per bind slot, in slot order, and the first failure stops the loop.
    out->reserve(translation.bindSlots.size());
    for (const BindSlot& s : translation.bindSlots) {
        const int at = paramIndex(s, params);
        if (at == -2)
            return missingParam(s);
        const Status st = bindValue(s, at < 0 ? s.constant : params.at(at).value, out);
        if (!st)
            return st;
    }
    return {};
}

Status bindValue(const BindSlot& s, const QVariant& v, QVariantList* out)
{
    // Constant slots are appended unchanged, without any type conversion.
    if (s.param.isEmpty()) {
        out->append(v);
        return {};
    }
    if (v.isNull()) {
        out->append(QVariant());
        return {};
    }
    // Dates for date columns need no text.
    if (s.type == FieldType::DateTime && v.typeId() == QMetaType::QDate) {
        out->append(values::storedDate(v.toDate()));
        return {};
    }
    if (s.type == FieldType::DateTime && v.typeId() == QMetaType::QDateTime) {
        out->append(values::storedDateTime(v.toDateTime()));
        return {};
    }
    // The value's text; a text value itself, without a copy.
    QString converted;
    const bool isText = v.typeId() == QMetaType::QString;
    if (!isText)
        converted = v.toString();
    // A text value is read in place through constData; other types are converted once into
    // converted.
    const QString& text = isText ? *static_cast<const QString*>(v.constData()) : converted;
    auto bad = [&](const QString& what) {
        return Status::error(QStringLiteral("O valor '%1' não é %2 para o campo %3.").arg(text, what, s.column));
    };
    switch (s.type) {
    case FieldType::DateTime: {
        // Blank text becomes NULL only in an assignment.
        if (text.trimmed().isEmpty() && s.assignment) {
            out->append(QVariant());
            break;
        }
        // Text dates are read in day-month-year order.
        const auto d = values::parseDate(text, values::DateOrder::DayMonthYear);
        if (!d)
            return bad(QStringLiteral("uma data válida"));
        out->append(*d);
        break;
    }
    case FieldType::YesNo: {
        if (v.typeId() == QMetaType::Bool) {
            // Yes/No values are bound as 1 or 0.
            out->append(v.toBool() ? 1 : 0);
            break;
        }
        if (text.trimmed().isEmpty() && s.assignment) {
            // A blank Yes/No assignment stores 0, not NULL.
            out->append(0);
            break;
        }
        const auto b = values::parseYesNo(text);
        if (!b)
            return bad(QStringLiteral("um valor Sim/Não válido"));
        out->append(*b ? 1 : 0);
        break;
    }
    case FieldType::Integer:
    case FieldType::AutoNumber:
    case FieldType::Double: {
        if (text.trimmed().isEmpty() && s.assignment) {
            out->append(QVariant());
            break;
        }
        // The second argument of parseNumber is true for the two integer kinds and false for
        // Double.
        const auto n = values::parseNumber(text, s.type != FieldType::Double);
        // In an assignment to an integer column, any numeric text must fit the column's integer
        // range, 4 bytes when intBytes is unset. Otherwise it fails with the range message.
        if (s.assignment && s.type != FieldType::Double && values::parseNumber(text, false)) {
            const auto i = values::parseInteger(text, s.intBytes > 0 ? s.intBytes : 4);
            if (!i)
                return Status::error(integerMessage(s.column, s.intBytes > 0 ? s.intBytes : 4));
            out->append(*i);
            break;
        }
        if (!n)
            return bad(QStringLiteral("um número válido"));
        out->append(*n);
        break;
    }
    default: {
        // A number met by no column of a known kind stays a number, so
        // arithmetic and comparisons on it work as on a literal.
        if (s.type == FieldType::Unknown) {
            const int id = v.typeId();
            if (id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::LongLong
                || id == QMetaType::ULongLong || id == QMetaType::Double) {
                out->append(v);
                break;
            }
        }
        // Other parameters are bound as text.
        if (isText) {
            // The width is compared with the QString length, and only in assignments.
            if (s.assignment && s.width > 0 && text.size() > s.width)
                return Status::error(widthMessage(s.column, s.width));
            out->append(v);
            break;
        }
        QString t = converted;
        // Dates and date-times get their stored text form; other values keep their toString text.
        if (v.typeId() == QMetaType::QDate)
            t = values::storedDate(v.toDate());
        else if (v.typeId() == QMetaType::QDateTime)
            t = values::storedDateTime(v.toDateTime());
        if (s.assignment && s.width > 0 && t.size() > s.width)
            return Status::error(widthMessage(s.column, s.width));
        out->append(t);
        break;
    }
    }
    return {};
}

} // namespace ulvex::sql
