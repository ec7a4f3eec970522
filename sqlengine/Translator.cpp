#include "sqlengine/Translator.h"

#include "sqlengine/TextFold.h"
#include "sqlengine/Tokenizer.h"
#include "sqlengine/Values.h"

#include <QSet>

namespace ulvex::sql {

// ---------------------------------------------------------------- catalog index

CatalogIndex::CatalogIndex(const Catalog& catalog)
{
    for (const TableInfo& t : catalog.tables) {
        m_exact.insert(t.name, &t);
        const QString k = key(t.name);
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
    if (const TableInfo* t = m_exact.value(name))
        return t;
    return m_folded.value(key(name));
}

const ColumnInfo* CatalogIndex::column(const TableInfo* table, const QString& name) const
{
    if (!table)
        return nullptr;
    for (const ColumnInfo& c : table->columns) {
        if (c.name == name)
            return &c;
    }
    const auto it = m_columns.constFind(table);
    if (it == m_columns.constEnd())
        return nullptr;
    const int i = it->value(key(name), -1);
    return i >= 0 ? &table->columns.at(i) : nullptr;
}

QString widthMessage(const QString& column, int width)
{
    return QStringLiteral("O valor é longo demais para o campo %1 (máximo %2 caracteres).")
        .arg(column)
        .arg(width);
}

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

namespace {

// ---------------------------------------------------------------- helpers

QString quoteName(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

bool isPlainAsciiName(const QString& s)
{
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

struct Atom {
    enum Kind {
        Keyword, Op, Comma, Column, Table, Name, String, Number, Date, Bool, Null, Param, Call,
        Group, Star, Raw
    };
    Kind kind = Raw;
    QString text;
    FieldType type = FieldType::Unknown;
    const ColumnInfo* col = nullptr;
    // Conversion by the column a literal or parameter meets.
    FieldType ctx = FieldType::Unknown;
    const ColumnInfo* ctxCol = nullptr;
    bool assign = false;
    QString prefix;
    QString suffix;
    // Calls and groups.
    QString func;
    QList<QList<Atom>> args;
    QList<Atom> inner;
    bool subquery = false;

    bool isOperand() const
    {
        switch (kind) {
        case Column: case Name: case String: case Number: case Date: case Bool: case Null:
        case Param: case Call: case Group: case Raw:
            return true;
        default:
            return false;
        }
    }
    bool isLiteral() const
    {
        return kind == String || kind == Number || kind == Date || kind == Bool || kind == Param;
    }
    bool isKw(QLatin1String w) const { return kind == Keyword && text == w; }
    bool isOp(QLatin1String o) const { return kind == Op && text == o; }
};

Atom makeAtom(Atom::Kind kind, const QString& text, FieldType type = FieldType::Unknown)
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
    if (a.kind == Atom::Keyword || a.kind == Atom::Comma)
        return !(a.text == QLatin1String("NULL") || a.text == QLatin1String("TRUE")
                 || a.text == QLatin1String("FALSE"));
    return isComparison(a);
}

struct ScopeTable {
    QString alias;              // as written, empty when none
    const TableInfo* table = nullptr;
};

class Translator {
public:
    Translator(const Params& params, const CatalogIndex& cat) : m_params(params), m_cat(cat) {}

    Status run(const QString& statement, Translation* out);

private:
    // Pass control.
    bool m_collect = false;   // first pass: only gather tables and aliases
    const Params& m_params;
    const CatalogIndex& m_cat;
    QList<ScopeTable> m_scope;
    QHash<QString, QString> m_columnAliases; // folded -> as written
    Translation m_out;
    Status m_error;
    QString m_statement;

    void fail(const QString& message)
    {
        if (m_error.ok())
            m_error = Status::error(message, m_statement);
    }

    // Names.
    const TableInfo* scopeTable(const QString& qualifier, QString* emitted);
    void addScopeTable(const QString& name, const QString& alias);
    Atom tableAtom(const Token& t);
    Atom columnAtom(const QString& name, bool bracketed);
    Atom qualifiedAtom(const Token& q, const Token& member);

    // Levels.
    Status atomize(const QList<Node>& nodes, int from, int to, QList<Atom>* out);
    void process(QList<Atom>& atoms);
    void processDateArithmetic(QList<Atom>& atoms);
    void processConcat(QList<Atom>& atoms);
    void processComparisons(QList<Atom>& atoms);
    void processOrderBy(QList<Atom>& atoms);
    void setContext(Atom& a, const Atom& other, bool assign);
    void applyTextCollation(Atom& columnSide, const QList<const Atom*>& vals);
    QString render(const QList<Atom>& atoms);
    QString renderAtom(const Atom& a);
    QString renderCall(const Atom& a);
    QString literal(const Atom& a);
    QString paramSlot(const Atom& a);
    QString constantSlot(const QVariant& v);
    int m_limit = -1;

    // Statements.
    Status translateGeneric(const QList<Node>& nodes, int from);
    Status translateInsert(const QList<Node>& nodes);
    Status translateUpdate(const QList<Node>& nodes);
    Status translateDelete(const QList<Node>& nodes);
    Status translateCreate(const QList<Node>& nodes);
    Status translateDrop(const QList<Node>& nodes);
    Status translateAlter(const QList<Node>& nodes);
    Status columnDefinition(const QList<Node>& nodes, const QString& table, QString* out,
                            bool* counter, QString* name);
    Status expression(const QList<Node>& nodes, int from, int to, QString* out,
                      const ColumnInfo* assignTo);
    QList<FieldType> resultTypes(const QList<Atom>& atoms);
    void nameExpressions(QList<Atom>& atoms);
};

// ---------------------------------------------------------------- names

void Translator::addScopeTable(const QString& name, const QString& alias)
{
    const TableInfo* t = m_cat.table(name);
    for (const ScopeTable& s : m_scope) {
        if (s.table == t && s.alias == alias && t)
            return;
    }
    m_scope.append({alias, t});
}

const TableInfo* Translator::scopeTable(const QString& qualifier, QString* emitted)
{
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
    for (const ScopeTable& s : m_scope) {
        if (const ColumnInfo* c = m_cat.column(s.table, name)) {
            a.text = quoteName(c->name);
            a.col = c;
            a.type = c->type;
            return a;
        }
    }
    a.kind = Atom::Name;
    const auto alias = m_columnAliases.constFind(CatalogIndex::key(name));
    if (alias != m_columnAliases.constEnd()) {
        a.text = quoteName(*alias);
        return a;
    }
    if (!bracketed && isPlainAsciiName(name)) {
        a.text = name;
    } else {
        a.text = quoteName(name);
    }
    if (!m_collect && !m_scope.isEmpty())
        m_out.unresolved = true;
    return a;
}

Atom Translator::qualifiedAtom(const Token& q, const Token& member)
{
    Atom a;
    QString qual;
    const TableInfo* t = scopeTable(q.text, &qual);
    if (member.isPunct(QLatin1String("*"))) {
        a.kind = Atom::Star;
        a.text = qual + QLatin1String(".*");
        return a;
    }
    a.kind = Atom::Column;
    const ColumnInfo* c = m_cat.column(t, member.text);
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

// ---------------------------------------------------------------- atomizing

bool isNameToken(const Token& t)
{
    return t.kind == TokKind::Name
        || (t.kind == TokKind::Word && !keywords().contains(t.text.toUpper()));
}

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

// ---------------------------------------------------------------- processing

void Translator::process(QList<Atom>& atoms)
{
    for (Atom& a : atoms) {
        if (a.kind == Atom::Group)
            process(a.inner);
        for (QList<Atom>& arg : a.args)
            process(arg);
    }
    // Types of groups holding one operand, and of mapped calls.
    for (Atom& a : atoms) {
        if (a.kind == Atom::Group && a.inner.size() == 1 && a.inner.first().isOperand()) {
            a.type = a.inner.first().type;
            a.col = a.inner.first().col;
        } else if (a.kind == Atom::Call) {
            const QString f = a.func.toUpper();
            if (f == QLatin1String("UCASE") || f == QLatin1String("LCASE") || f == QLatin1String("TRIM")
                || f == QLatin1String("LTRIM") || f == QLatin1String("RTRIM") || f == QLatin1String("LEFT")
                || f == QLatin1String("RIGHT") || f == QLatin1String("MID") || f == QLatin1String("UPPER")
                || f == QLatin1String("LOWER"))
                a.type = FieldType::Text;
            else if (f == QLatin1String("LEN") || f == QLatin1String("YEAR") || f == QLatin1String("MONTH")
                     || f == QLatin1String("DAY") || f == QLatin1String("HOUR") || f == QLatin1String("MINUTE")
                     || f == QLatin1String("SECOND") || f == QLatin1String("COUNT"))
                a.type = FieldType::Integer;
            else if (f == QLatin1String("NOW") || f == QLatin1String("DATE"))
                a.type = FieldType::DateTime;
            else if ((f == QLatin1String("MAX") || f == QLatin1String("MIN") || f == QLatin1String("NZ"))
                     && !a.args.isEmpty() && a.args.first().size() == 1)
                a.type = a.args.first().first().type;
        }
    }
    // TOP n.
    if (!atoms.isEmpty() && atoms.first().isKw(QLatin1String("SELECT"))) {
        int i = 1;
        if (i < atoms.size() && (atoms[i].isKw(QLatin1String("DISTINCT")) || atoms[i].isKw(QLatin1String("ALL"))))
            ++i;
        if (i + 1 < atoms.size() && atoms[i].isKw(QLatin1String("TOP"))) {
            bool ok = false;
            const int n = atoms[i + 1].text.toInt(&ok);
            if (atoms[i + 1].kind != Atom::Number || !ok || n < 0) {
                fail(QStringLiteral("TOP deve ser seguido de um número inteiro."));
            } else if (i + 2 < atoms.size() && atoms[i + 2].isKw(QLatin1String("PERCENT"))) {
                fail(QStringLiteral("TOP ... PERCENT não é suportado."));
            } else {
                atoms.remove(i, 2);
                Atom lim;
                lim.kind = Atom::Raw;
                lim.text = QStringLiteral("LIMIT %1").arg(n);
                atoms.append(lim);
                m_out.hasLimit = true;
            }
        }
    }
    processDateArithmetic(atoms);
    processConcat(atoms);
    processComparisons(atoms);
    processOrderBy(atoms);
}

bool isArithmetic(const Atom& a)
{
    return a.kind == Atom::Op
        && (a.text == QLatin1String("+") || a.text == QLatin1String("-") || a.text == QLatin1String("*")
            || a.text == QLatin1String("/") || a.text == QLatin1String("%"));
}

bool isAdditive(const Atom& a)
{
    return a.kind == Atom::Op && (a.text == QLatin1String("+") || a.text == QLatin1String("-"));
}

const Atom& governing(const Atom& a);

// Arithmetic on dates counts in days, as the old engine's dates were day
// numbers: date + n and date - n move the date by n days (fractions are hours),
// date - date is the number of days between them. The stored date text would
// otherwise be read as a number (its year) and give a wrong result silently.
void Translator::processDateArithmetic(QList<Atom>& atoms)
{
    for (int s = 0; s < atoms.size(); ++s) {
        if (!atoms[s].isOperand())
            continue;
        // The run: operand (op operand)*, ops among + - * / Mod.
        int e = s + 1;
        while (e + 1 < atoms.size() && isArithmetic(atoms[e]) && atoms[e + 1].isOperand())
            e += 2;
        if (e == s + 1)
            continue;
        // Terms between + and -, each a product of operands.
        struct Term {
            QString op; // "+" or "-" before it; empty for the first
            int from;
            int to;
            bool date = false;
        };
        QList<Term> terms;
        bool anyDate = false;
        bool dateInProduct = false;
        int start = s;
        QString op;
        for (int j = s; j <= e; ++j) {
            if (j < e && !(isAdditive(atoms[j]) && j > start))
                continue;
            Term t{op, start, j};
            for (int k = start; k < j; k += 2) {
                if (governing(atoms[k]).type == FieldType::DateTime) {
                    if (j - start == 1)
                        t.date = true;
                    else
                        dateInProduct = true;
                }
            }
            anyDate = anyDate || t.date;
            terms.append(t);
            if (j < e)
                op = atoms[j].text;
            start = j + 1;
        }
        if (dateInProduct) {
            fail(QStringLiteral("Uma data só pode ser somada ou subtraída de um número de dias."));
            return;
        }
        if (!anyDate) {
            s = e - 1;
            continue;
        }
        auto termText = [&](const Term& t) {
            const QString text = render(atoms.mid(t.from, t.to - t.from));
            return t.to - t.from > 1 ? QLatin1Char('(') + text + QLatin1Char(')') : text;
        };
        QString acc = termText(terms.first());
        bool accDate = terms.first().date;
        bool days = false;
        for (int k = 1; k < terms.size(); ++k) {
            const Term& t = terms.at(k);
            const QString r = termText(t);
            const bool plus = t.op == QLatin1String("+");
            if (!accDate && !t.date) {
                acc = acc + QLatin1Char(' ') + t.op + QLatin1Char(' ') + r;
            } else if (accDate && !t.date) {
                acc = QStringLiteral("%1(%2, %3)")
                          .arg(plus ? QLatin1String("ulvex_dateadd") : QLatin1String("ulvex_datesub"), acc, r);
            } else if (!accDate && t.date) {
                if (!plus) {
                    fail(QStringLiteral("Não é possível subtrair uma data de um número."));
                    return;
                }
                acc = QStringLiteral("ulvex_dateadd(%1, %2)").arg(r, acc);
                accDate = true;
            } else {
                if (plus) {
                    fail(QStringLiteral("Não é possível somar duas datas."));
                    return;
                }
                acc = QStringLiteral("ulvex_datediff(%1, %2)").arg(acc, r);
                accDate = false;
                days = true;
            }
        }
        Atom r;
        r.kind = Atom::Raw;
        r.type = accDate ? FieldType::DateTime : (days ? FieldType::Double : FieldType::Unknown);
        r.text = QLatin1Char('(') + acc + QLatin1Char(')');
        atoms.remove(s, e - s);
        atoms.insert(s, r);
    }
}

void Translator::processConcat(QList<Atom>& atoms)
{
    for (int i = 0; i < atoms.size(); ++i) {
        if (!atoms[i].isOp(QLatin1String("&")))
            continue;
        // The chain's extent: operands and arithmetic between boundaries.
        int start = i - 1;
        while (start >= 0 && !isBoundary(atoms[start]) && atoms[start].kind != Atom::Star)
            --start;
        ++start;
        int end = i + 1;
        while (end < atoms.size() && !isBoundary(atoms[end]))
            ++end;
        if (start >= i || end <= i + 1) {
            fail(QStringLiteral("Operador & sem operando."));
            return;
        }
        QStringList parts;
        QList<Atom> segment;
        auto flush = [&] {
            if (segment.isEmpty()) {
                fail(QStringLiteral("Operador & sem operando."));
                return;
            }
            QString text = render(segment);
            if (segment.size() == 1 && segment.first().type == FieldType::DateTime)
                text = QStringLiteral("ulvex_datetext(%1)").arg(text);
            if (segment.size() == 1 && segment.first().kind == Atom::String)
                parts << text; // a text literal is never Null
            else
                parts << QStringLiteral("coalesce(%1,'')").arg(text);
            segment.clear();
        };
        for (int j = start; j < end; ++j) {
            if (atoms[j].isOp(QLatin1String("&")))
                flush();
            else
                segment.append(atoms[j]);
        }
        flush();
        Atom r;
        r.kind = Atom::Raw;
        r.type = FieldType::Text;
        r.text = QLatin1Char('(') + parts.join(QLatin1String(" || ")) + QLatin1Char(')');
        atoms.remove(start, end - start);
        atoms.insert(start, r);
        i = start;
    }
}

// The atom whose type governs: itself, or the single operand of a group.
const Atom& governing(const Atom& a)
{
    if (a.kind == Atom::Group && a.inner.size() == 1)
        return governing(a.inner.first());
    return a;
}

void Translator::setContext(Atom& a, const Atom& other, bool assign)
{
    if (a.kind == Atom::Group && a.inner.size() == 1) {
        setContext(a.inner.first(), other, assign);
        return;
    }
    if (!a.isLiteral())
        return;
    a.ctx = other.type;
    a.ctxCol = other.col;
    a.assign = assign;
}

bool literalIsAscii(const Atom& a, const Params& params)
{
    const Atom& g = governing(a);
    if (g.kind == Atom::String)
        return text::isAscii(g.text);
    if (g.kind == Atom::Param) {
        for (const Param& p : params) {
            if (p.name.compare(g.text, Qt::CaseInsensitive) == 0)
                return p.value.typeId() != QMetaType::QString || text::isAscii(p.value.toString());
        }
    }
    return true;
}

void Translator::applyTextCollation(Atom& columnSide, const QList<const Atom*>& vals)
{
    bool ascii = true;
    for (const Atom* v : vals)
        ascii = ascii && literalIsAscii(*v, m_params);
    columnSide.suffix = ascii ? QStringLiteral(" COLLATE NOCASE") : QStringLiteral(" COLLATE ulvex_ci");
}

bool textLike(const Atom& a)
{
    const Atom& g = governing(a);
    if (g.kind == Atom::String || g.kind == Atom::Param)
        return true;
    return values::isTextType(g.type) || (g.type == FieldType::Unknown && g.kind != Atom::Number
                                          && g.kind != Atom::Null && g.kind != Atom::Bool);
}

void Translator::processComparisons(QList<Atom>& atoms)
{
    const int n = int(atoms.size());
    auto leftAlone = [&](int i) { return i == 0 || isBoundary(atoms[i - 1]); };
    auto rightAlone = [&](int i) { return i == n - 1 || isBoundary(atoms[i + 1]); };
    // The operand left of LIKE, IN or BETWEEN at `i` (a NOT between them
    // skipped); -1 when there is none.
    auto leftOperand = [&](int i) {
        int li = i - 1;
        if (li >= 0 && atoms[li].isKw(QLatin1String("NOT")))
            --li;
        return (li >= 0 && atoms[li].isOperand()) ? li : -1;
    };
    for (int i = 1; i + 1 < n; ++i) {
        Atom& op = atoms[i];
        if (isComparison(op)) {
            Atom& l = atoms[i - 1];
            Atom& r = atoms[i + 1];
            if (!l.isOperand() || !r.isOperand() || !leftAlone(i - 1) || !rightAlone(i + 1))
                continue;
            const Atom& gl = governing(l);
            const Atom& gr = governing(r);
            const bool lLit = gl.isLiteral();
            const bool rLit = gr.isLiteral();
            if (!lLit && rLit) {
                setContext(r, gl, false);
                if (textLike(gl) && (gr.kind == Atom::String || gr.kind == Atom::Param)
                    && (gl.type == FieldType::Unknown || values::isTextType(gl.type)))
                    applyTextCollation(l, {&r});
            } else if (lLit && !rLit) {
                setContext(l, gr, false);
                if (textLike(gr) && (gl.kind == Atom::String || gl.kind == Atom::Param)
                    && (gr.type == FieldType::Unknown || values::isTextType(gr.type)))
                    applyTextCollation(r, {&l});
            } else if (!lLit && !rLit) {
                if (values::isTextType(gl.type) && values::isTextType(gr.type))
                    l.suffix = QStringLiteral(" COLLATE NOCASE");
            }
            continue;
        }
        if (op.isKw(QLatin1String("LIKE"))) {
            const int li = leftOperand(i);
            if (li < 0)
                continue;
            Atom& l = atoms[li];
            if (governing(l).type == FieldType::DateTime && (li == 0 || isBoundary(atoms[li - 1]))) {
                l.prefix = QStringLiteral("ulvex_datetext(") + l.prefix;
                l.suffix += QStringLiteral(")");
            }
            continue;
        }
        if (op.isKw(QLatin1String("IN")) && atoms[i + 1].kind == Atom::Group && !atoms[i + 1].subquery) {
            const int li = leftOperand(i);
            if (li < 0 || !(li == 0 || isBoundary(atoms[li - 1])))
                continue;
            Atom& l = atoms[li];
            const Atom& gl = governing(l);
            if (gl.isLiteral())
                continue;
            QList<const Atom*> vals;
            Atom& list = atoms[i + 1];
            // Elements between commas that are single literals take the column's type.
            for (int j = 0; j < list.inner.size(); ++j) {
                Atom& e = list.inner[j];
                const bool alone = (j == 0 || list.inner[j - 1].kind == Atom::Comma)
                    && (j + 1 == list.inner.size() || list.inner[j + 1].kind == Atom::Comma);
                if (alone && governing(e).isLiteral()) {
                    setContext(e, gl, false);
                    vals.append(&e);
                }
            }
            if (values::isTextType(gl.type) || gl.type == FieldType::Unknown) {
                bool anyText = false;
                for (const Atom* v : vals)
                    anyText = anyText || governing(*v).kind == Atom::String || governing(*v).kind == Atom::Param;
                if (anyText)
                    applyTextCollation(l, vals);
            }
            continue;
        }
        if (op.isKw(QLatin1String("BETWEEN")) && i + 3 < n) {
            const int li = leftOperand(i);
            if (li < 0)
                continue;
            Atom& l = atoms[li];
            const Atom& gl = governing(l);
            Atom& a = atoms[i + 1];
            Atom& b = atoms[i + 3];
            if (!atoms[i + 2].isKw(QLatin1String("AND")) || gl.isLiteral())
                continue;
            setContext(a, gl, false);
            setContext(b, gl, false);
            if (values::isTextType(gl.type) && (governing(a).kind == Atom::String || governing(a).kind == Atom::Param))
                applyTextCollation(l, {&a, &b});
        }
    }
}

void Translator::processOrderBy(QList<Atom>& atoms)
{
    int i = 0;
    for (; i + 1 < atoms.size(); ++i) {
        if (atoms[i].isKw(QLatin1String("ORDER")) && atoms[i + 1].isKw(QLatin1String("BY")))
            break;
    }
    if (i + 1 >= atoms.size())
        return;
    int start = i + 2;
    for (int j = start; j <= atoms.size(); ++j) {
        const bool end = j == atoms.size() || atoms[j].kind == Atom::Comma
            || (atoms[j].kind == Atom::Raw && atoms[j].text.startsWith(QLatin1String("LIMIT")));
        if (!end)
            continue;
        // One term: an operand, optionally ASC or DESC.
        int termEnd = j;
        if (termEnd - 1 >= start && (atoms[termEnd - 1].isKw(QLatin1String("ASC")) || atoms[termEnd - 1].isKw(QLatin1String("DESC"))))
            --termEnd;
        if (termEnd - start == 1 && atoms[start].isOperand()) {
            Atom& a = atoms[start];
            const Atom& g = governing(a);
            FieldType t = g.type;
            if (g.kind == Atom::Name) {
                t = FieldType::Unknown;
            }
            if (g.kind == Atom::Number && g.type == FieldType::Double)
                t = FieldType::Unknown; // a column number: its column may be text
            if (values::isTextType(t) || t == FieldType::Unknown)
                a.suffix = QStringLiteral(" COLLATE ulvex_sort");
        }
        if (j < atoms.size() && atoms[j].kind == Atom::Raw)
            break;
        start = j + 1;
    }
}

// ---------------------------------------------------------------- emitting

QString Translator::constantSlot(const QVariant& v)
{
    BindSlot s;
    s.constant = v;
    m_out.bindSlots.append(s);
    return QStringLiteral("?%1").arg(m_out.bindSlots.size());
}

QString Translator::paramSlot(const Atom& a)
{
    const QString key = a.text;
    bool found = false;
    for (const Param& p : m_params) {
        if (p.name.compare(key, Qt::CaseInsensitive) == 0) {
            found = true;
            break;
        }
    }
    if (!found && !m_collect) {
        fail(QStringLiteral("O parâmetro :%1 não tem valor.").arg(key));
    }
    BindSlot s;
    s.param = key;
    s.type = a.ctx;
    if (a.ctxCol) {
        s.column = a.ctxCol->name;
        s.width = a.ctxCol->width;
    }
    s.assignment = a.assign;
    m_out.bindSlots.append(s);
    return QStringLiteral("?%1").arg(m_out.bindSlots.size());
}

QString Translator::literal(const Atom& a)
{
    const QString column = a.ctxCol ? a.ctxCol->name : QString();
    const FieldType ctx = a.ctx;
    auto textLiteral = [&](const QString& s) {
        if (s.contains(QChar(0)))
            return constantSlot(s);
        return quote(s);
    };
    if (a.kind == Atom::String) {
        const QString& s = a.text;
        switch (ctx) {
        case FieldType::DateTime: {
            if (s.trimmed().isEmpty() && a.assign)
                return QStringLiteral("NULL");
            const auto d = values::parseDate(s, values::DateOrder::DayMonthYear);
            if (!d) {
                fail(QStringLiteral("O valor '%1' não é uma data válida para o campo %2.").arg(s, column));
                return QStringLiteral("NULL");
            }
            return quote(*d);
        }
        case FieldType::YesNo: {
            if (s.trimmed().isEmpty() && a.assign)
                return QStringLiteral("0");
            const auto b = values::parseYesNo(s);
            if (!b) {
                fail(QStringLiteral("O valor '%1' não é um valor Sim/Não válido para o campo %2.").arg(s, column));
                return QStringLiteral("NULL");
            }
            return *b ? QStringLiteral("1") : QStringLiteral("0");
        }
        case FieldType::Integer:
        case FieldType::AutoNumber:
        case FieldType::Double: {
            if (s.trimmed().isEmpty() && a.assign)
                return QStringLiteral("NULL");
            const auto v = values::parseNumber(s, ctx != FieldType::Double);
            if (!v) {
                fail(QStringLiteral("O valor '%1' não é um número válido para o campo %2.").arg(s, column));
                return QStringLiteral("NULL");
            }
            if (v->typeId() == QMetaType::Double)
                return QString::number(v->toDouble(), 'g', 17);
            return QString::number(v->toLongLong());
        }
        case FieldType::Text:
        case FieldType::Memo:
            if (a.assign && a.ctxCol && a.ctxCol->width > 0 && s.size() > a.ctxCol->width)
                fail(widthMessage(column, a.ctxCol->width));
            return textLiteral(s);
        case FieldType::Unknown:
            return textLiteral(s);
        }
        return textLiteral(s);
    }
    if (a.kind == Atom::Number) {
        switch (ctx) {
        case FieldType::DateTime: {
            const auto d = values::dateFromSerial(a.text.toDouble());
            if (!d) {
                fail(QStringLiteral("O valor %1 não é uma data válida para o campo %2.").arg(a.text, column));
                return QStringLiteral("NULL");
            }
            return quote(*d);
        }
        case FieldType::YesNo:
            return a.text.toDouble() != 0 ? QStringLiteral("1") : QStringLiteral("0");
        case FieldType::Text:
        case FieldType::Memo:
            if (a.assign && a.ctxCol && a.ctxCol->width > 0 && a.text.size() > a.ctxCol->width)
                fail(widthMessage(column, a.ctxCol->width));
            return a.assign ? quote(a.text) : a.text;
        default:
            return a.text;
        }
    }
    if (a.kind == Atom::Date)
        return quote(a.text);
    if (a.kind == Atom::Bool)
        return a.text;
    if (a.kind == Atom::Param)
        return paramSlot(a);
    return a.text;
}

const QSet<QString>& unsupportedFunctions()
{
    static const QSet<QString> names = wordSet({
        "FORMAT", "DATEADD", "DATEDIFF", "DATEPART", "DATESERIAL", "DATEVALUE", "TIMESERIAL",
        "TIMEVALUE", "WEEKDAY", "WEEKDAYNAME", "MONTHNAME", "CDATE", "CVDATE", "CSTR", "CINT",
        "CLNG", "CDBL", "CSNG", "CBOOL", "CCUR", "CBYTE", "CVAR", "VAL", "STR", "STRCOMP",
        "STRCONV", "STRREVERSE", "INSTR", "INSTRREV", "SPACE", "STRING", "CHR", "ASC", "INT", "FIX",
        "SGN", "SWITCH", "CHOOSE", "ISNULL", "ISDATE", "ISNUMERIC", "DLOOKUP", "DCOUNT", "DSUM",
        "DMAX", "DMIN", "DAVG", "FIRST", "LAST", "STDEV", "STDEVP", "VAR", "VARP",
    });
    return names;
}

QString Translator::renderCall(const Atom& a)
{
    const QString f = a.func.toUpper();
    QStringList args;
    for (int i = 0; i < a.args.size(); ++i) {
        QList<Atom> arg = a.args.at(i);
        // Date functions read their argument as a date.
        if ((f == QLatin1String("YEAR") || f == QLatin1String("MONTH") || f == QLatin1String("DAY")
             || f == QLatin1String("HOUR") || f == QLatin1String("MINUTE") || f == QLatin1String("SECOND"))
            && arg.size() == 1 && arg.first().kind == Atom::String) {
            arg.first().ctx = FieldType::DateTime;
        }
        args << render(arg);
    }
    auto need = [&](int lo, int hi) {
        if (args.size() < lo || args.size() > hi) {
            fail(QStringLiteral("Número errado de argumentos para a função %1.").arg(a.func));
            return false;
        }
        return true;
    };
    auto strftimeOf = [&](const char* fmt) {
        if (!need(1, 1))
            return QString();
        return QStringLiteral("CAST(strftime('%1', %2) AS INTEGER)").arg(QLatin1String(fmt), args.at(0));
    };
    if (f == QLatin1String("UCASE") || f == QLatin1String("UPPER"))
        return need(1, 1) ? QStringLiteral("ulvex_upper(%1)").arg(args.at(0)) : QString();
    if (f == QLatin1String("LCASE") || f == QLatin1String("LOWER"))
        return need(1, 1) ? QStringLiteral("ulvex_lower(%1)").arg(args.at(0)) : QString();
    if (f == QLatin1String("TRIM") || f == QLatin1String("LTRIM") || f == QLatin1String("RTRIM"))
        return need(1, 1) ? QStringLiteral("%1(%2)").arg(f.toLower(), args.at(0)) : QString();
    if (f == QLatin1String("LEN"))
        return need(1, 1) ? QStringLiteral("length(%1)").arg(args.at(0)) : QString();
    if (f == QLatin1String("LEFT"))
        return need(2, 2) ? QStringLiteral("substr(%1, 1, %2)").arg(args.at(0), args.at(1)) : QString();
    if (f == QLatin1String("RIGHT"))
        return need(2, 2) ? QStringLiteral("ulvex_right(%1, %2)").arg(args.at(0), args.at(1)) : QString();
    if (f == QLatin1String("MID")) {
        if (!need(2, 3))
            return {};
        return QStringLiteral("substr(%1)").arg(args.join(QLatin1String(", ")));
    }
    if (f == QLatin1String("IIF")) {
        if (!need(3, 3))
            return {};
        return QStringLiteral("(CASE WHEN %1 THEN %2 ELSE %3 END)").arg(args.at(0), args.at(1), args.at(2));
    }
    if (f == QLatin1String("NZ")) {
        if (!need(1, 2))
            return {};
        return QStringLiteral("coalesce(%1, %2)").arg(args.at(0), args.size() > 1 ? args.at(1) : QStringLiteral("''"));
    }
    if (f == QLatin1String("NOW"))
        return need(0, 0) ? QStringLiteral("datetime('now', 'localtime')") : QString();
    if (f == QLatin1String("DATE"))
        return need(0, 0) ? QStringLiteral("date('now', 'localtime')") : QString();
    if (f == QLatin1String("TIME"))
        return need(0, 0) ? QStringLiteral("('1899-12-30 ' || time('now', 'localtime'))") : QString();
    if (f == QLatin1String("YEAR"))
        return strftimeOf("%Y");
    if (f == QLatin1String("MONTH"))
        return strftimeOf("%m");
    if (f == QLatin1String("DAY"))
        return strftimeOf("%d");
    if (f == QLatin1String("HOUR"))
        return strftimeOf("%H");
    if (f == QLatin1String("MINUTE"))
        return strftimeOf("%M");
    if (f == QLatin1String("SECOND"))
        return strftimeOf("%S");
    if (f == QLatin1String("MAX") || f == QLatin1String("MIN") || f == QLatin1String("COUNT")
        || f == QLatin1String("SUM") || f == QLatin1String("AVG") || f == QLatin1String("ABS")
        || f == QLatin1String("ROUND"))
        return QStringLiteral("%1(%2)").arg(f.toLower(), args.join(QLatin1String(", ")));
    if (f == QLatin1String("INSTR") && args.size() == 2)
        return QStringLiteral("instr(ulvex_lower(%1), ulvex_lower(%2))").arg(args.at(0), args.at(1));
    // Functions of the old engine that have no counterpart here; some share a
    // name with an engine function that means something else (Format).
    if (unsupportedFunctions().contains(f)) {
        fail(QStringLiteral("A função %1 não é aceita nesta versão do Ulvex.").arg(a.func));
        return {};
    }
    // Anything else goes to the engine as written.
    QString name = a.func;
    if (!isPlainAsciiName(name))
        name = quoteName(name);
    return QStringLiteral("%1(%2)").arg(name, args.join(QLatin1String(", ")));
}

QString Translator::renderAtom(const Atom& a)
{
    QString core;
    switch (a.kind) {
    case Atom::String:
    case Atom::Number:
    case Atom::Date:
    case Atom::Bool:
    case Atom::Param:
        core = literal(a);
        break;
    case Atom::Call:
        core = renderCall(a);
        break;
    case Atom::Group:
        core = QLatin1Char('(') + render(a.inner) + QLatin1Char(')');
        break;
    default:
        core = a.text;
        break;
    }
    return a.prefix + core + a.suffix;
}

QString Translator::render(const QList<Atom>& atoms)
{
    QString out;
    for (int i = 0; i < atoms.size(); ++i) {
        const Atom& a = atoms.at(i);
        if (i > 0 && a.kind != Atom::Comma)
            out += QLatin1Char(' ');
        out += renderAtom(a);
    }
    return out;
}

QList<FieldType> Translator::resultTypes(const QList<Atom>& atoms)
{
    QList<FieldType> types;
    if (atoms.isEmpty() || !atoms.first().isKw(QLatin1String("SELECT")))
        return types;
    int i = 1;
    if (i < atoms.size() && (atoms[i].isKw(QLatin1String("DISTINCT")) || atoms[i].isKw(QLatin1String("ALL"))))
        ++i;
    int start = i;
    for (int j = i; j <= atoms.size(); ++j) {
        const bool end = j == atoms.size() || atoms[j].kind == Atom::Comma || atoms[j].isKw(QLatin1String("FROM"));
        if (!end)
            continue;
        int termEnd = j;
        if (termEnd - start >= 3 && atoms[termEnd - 2].isKw(QLatin1String("AS")))
            termEnd -= 2;
        if (termEnd - start == 1 && atoms[start].kind == Atom::Star)
            return types; // the star's width is not known here
        if (termEnd - start == 1 && atoms[start].isOperand())
            types.append(governing(atoms[start]).type);
        else
            types.append(FieldType::Unknown);
        if (j == atoms.size() || atoms[j].isKw(QLatin1String("FROM")))
            break;
        start = j + 1;
    }
    return types;
}

// ---------------------------------------------------------------- statements

Status Translator::translateGeneric(const QList<Node>& nodes, int from)
{
    QList<Atom> atoms;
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
    int i = 1;
    if (i < atoms.size() && (atoms[i].isKw(QLatin1String("DISTINCT")) || atoms[i].isKw(QLatin1String("ALL"))
                             || atoms[i].isKw(QLatin1String("DISTINCTROW"))))
        ++i;
    if (i + 1 < atoms.size() && atoms[i].isKw(QLatin1String("TOP")))
        i += 2;
    int number = 1000;
    int start = i;
    for (int j = i; j <= atoms.size(); ++j) {
        const bool last = j == atoms.size() || atoms[j].isKw(QLatin1String("FROM"));
        if (!last && atoms[j].kind != Atom::Comma)
            continue;
        const int n = j - start;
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
    QList<Atom> atoms;
    Status st = atomize(nodes, from, to, &atoms);
    if (!st)
        return st;
    if (atoms.isEmpty())
        return Status::error(QStringLiteral("Valor ausente."), m_statement);
    process(atoms);
    if (assignTo && atoms.size() == 1) {
        Atom col;
        col.type = assignTo->type;
        col.col = assignTo;
        if (assignTo->type == FieldType::AutoNumber)
            col.type = FieldType::Integer;
        setContext(atoms.first(), col, true);
    }
    *out = render(atoms);
    return {};
}

// Splits nodes[from, to) at top-level commas.
QList<QPair<int, int>> splitCommas(const QList<Node>& nodes, int from, int to)
{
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
    if (i < nodes.size() && nodes.at(i).tok.isWord(QLatin1String("INTO")) && !nodes.at(i).group)
        ++i;
    if (i >= nodes.size() || nodes.at(i).group || !isNameToken(nodes.at(i).tok))
        return bad();
    const Token tableTok = nodes.at(i).tok;
    ++i;
    const TableInfo* table = m_cat.table(tableTok.text);
    if (!table)
        m_out.unresolved = true;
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
        QList<Atom> atoms;
        Status st = atomize(nodes, i, int(nodes.size()), &atoms);
        if (!st)
            return st;
        process(atoms);
        sql += QLatin1Char(' ') + render(atoms);
    } else {
        return bad();
    }
    m_out.sql = sql;
    return {};
}

Status Translator::translateUpdate(const QList<Node>& nodes)
{
    auto bad = [&] { return Status::error(QStringLiteral("Instrução UPDATE malformada."), m_statement); };
    if (nodes.size() < 4 || nodes.at(1).group || !isNameToken(nodes.at(1).tok))
        return bad();
    const Token tableTok = nodes.at(1).tok;
    const TableInfo* table = m_cat.table(tableTok.text);
    if (!table)
        m_out.unresolved = true;
    addScopeTable(tableTok.text, {});
    int i = 2;
    if (nodes.at(i).group || !nodes.at(i).tok.isWord(QLatin1String("SET")))
        return Status::error(QStringLiteral("UPDATE com junção ou sem SET não é suportado."), m_statement);
    ++i;
    int whereAt = int(nodes.size());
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
        if (b - a >= 4 && !nodes.at(a).group && !nodes.at(a + 1).group
            && (nodes.at(a + 1).tok.isPunct(QLatin1String(".")) || nodes.at(a + 1).tok.isPunct(QLatin1String("!"))))
            a += 2; // a qualified column: the table is known
        if (b - a < 3 || nodes.at(a).group || !isNameToken(nodes.at(a).tok) || nodes.at(a + 1).group
            || !nodes.at(a + 1).tok.isPunct(QLatin1String("=")))
            return Status::error(QStringLiteral("Atribuição malformada no SET."), m_statement);
        const QString name = nodes.at(a).tok.text;
        const ColumnInfo* c = m_cat.column(table, name);
        if (!c)
            m_out.unresolved = true;
        QString v;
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
    m_out.sql = QStringLiteral("DELETE ") + m_out.sql;
    m_out.resultTypes.clear();
    return {};
}

// ---------------------------------------------------------------- DDL

struct TypeMap {
    QString sql;        // canonical declared type
    FieldType type;
    int width = 0;
    bool counter = false;
};

std::optional<TypeMap> mapType(const QString& nameIn, int size)
{
    const QString n = nameIn.toUpper();
    auto text = [&](int w) { return TypeMap{QStringLiteral("VARCHAR(%1)").arg(w), FieldType::Text, w}; };
    auto memo = [] { return TypeMap{QStringLiteral("TEXT"), FieldType::Memo, 0}; };
    if (n == QLatin1String("TEXT"))
        return size > 0 ? text(size) : memo();
    if (n == QLatin1String("VARCHAR") || n == QLatin1String("CHAR") || n == QLatin1String("NVARCHAR")
        || n == QLatin1String("NCHAR") || n == QLatin1String("CHARACTER") || n == QLatin1String("STRING")
        || n == QLatin1String("ALPHANUMERIC") || n == QLatin1String("VARCHAR2"))
        return text(size > 0 ? size : 255);
    if (n == QLatin1String("MEMO") || n == QLatin1String("LONGTEXT") || n == QLatin1String("LONGCHAR")
        || n == QLatin1String("NOTE") || n == QLatin1String("NTEXT") || n == QLatin1String("CLOB"))
        return memo();
    if (n == QLatin1String("INT") || n == QLatin1String("INTEGER") || n == QLatin1String("LONG")
        || n == QLatin1String("SHORT") || n == QLatin1String("SMALLINT") || n == QLatin1String("BYTE")
        || n == QLatin1String("TINYINT") || n == QLatin1String("BIGINT") || n == QLatin1String("INTEGER1")
        || n == QLatin1String("INTEGER2") || n == QLatin1String("INTEGER4"))
        return TypeMap{QStringLiteral("INTEGER"), FieldType::Integer};
    if (n == QLatin1String("COUNTER") || n == QLatin1String("AUTOINCREMENT") || n == QLatin1String("IDENTITY"))
        return TypeMap{QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"), FieldType::AutoNumber, 0, true};
    if (n == QLatin1String("DOUBLE") || n == QLatin1String("REAL") || n == QLatin1String("FLOAT")
        || n == QLatin1String("FLOAT8") || n == QLatin1String("FLOAT4") || n == QLatin1String("SINGLE")
        || n == QLatin1String("CURRENCY") || n == QLatin1String("MONEY") || n == QLatin1String("NUMERIC")
        || n == QLatin1String("DECIMAL") || n == QLatin1String("DEC") || n == QLatin1String("NUMBER"))
        return TypeMap{QStringLiteral("REAL"), FieldType::Double};
    if (n == QLatin1String("DATETIME") || n == QLatin1String("DATE") || n == QLatin1String("TIME")
        || n == QLatin1String("TIMESTAMP"))
        return TypeMap{QStringLiteral("DATETIME"), FieldType::DateTime};
    if (n == QLatin1String("YESNO") || n == QLatin1String("BIT") || n == QLatin1String("BOOLEAN")
        || n == QLatin1String("LOGICAL") || n == QLatin1String("LOGICAL1"))
        return TypeMap{QStringLiteral("BOOLEAN"), FieldType::YesNo};
    if (n == QLatin1String("BINARY") || n == QLatin1String("VARBINARY") || n == QLatin1String("LONGBINARY")
        || n == QLatin1String("OLEOBJECT") || n == QLatin1String("IMAGE") || n == QLatin1String("GENERAL")
        || n == QLatin1String("BLOB"))
        return TypeMap{QStringLiteral("BLOB"), FieldType::Unknown};
    if (n == QLatin1String("GUID") || n == QLatin1String("UNIQUEIDENTIFIER"))
        return text(38);
    return std::nullopt;
}

QString nameOf(const Node& n)
{
    return n.tok.text;
}

bool isName(const Node& n)
{
    return !n.group && isNameToken(n.tok);
}

Status Translator::columnDefinition(const QList<Node>& nodes, const QString& table, QString* out,
                                    bool* counter, QString* colName)
{
    auto bad = [&](const QString& why) { return Status::error(why, m_statement); };
    if (nodes.isEmpty() || nodes.first().group
        || !(nodes.first().tok.kind == TokKind::Name || nodes.first().tok.kind == TokKind::Word))
        return bad(QStringLiteral("Definição de coluna malformada."));
    const QString name = nameOf(nodes.first());
    *colName = name;
    if (nodes.size() < 2 || nodes.at(1).group || nodes.at(1).tok.kind != TokKind::Word)
        return bad(QStringLiteral("A coluna %1 não tem tipo.").arg(name));
    QString typeName = nodes.at(1).tok.text;
    int i = 2;
    if (typeName.compare(QLatin1String("DOUBLE"), Qt::CaseInsensitive) == 0 && i < nodes.size()
        && nodes.at(i).tok.isWord(QLatin1String("PRECISION")))
        ++i;
    int size = 0;
    if (i < nodes.size() && nodes.at(i).group) {
        const Node& g = nodes.at(i);
        if (g.children.isEmpty() || g.children.first().group || g.children.first().tok.kind != TokKind::Number)
            return bad(QStringLiteral("Tamanho inválido na coluna %1.").arg(name));
        bool ok = false;
        size = g.children.first().tok.text.toInt(&ok);
        if (!ok || size <= 0 || size > 65535)
            return bad(QStringLiteral("Tamanho inválido na coluna %1.").arg(name));
        ++i;
    }
    const auto type = mapType(typeName, size);
    if (!type)
        return bad(QStringLiteral("Tipo de dado desconhecido na coluna %1: %2.").arg(name, typeName));
    // COUNTER(seed, step) carries its numbers in the group; they are not widths.
    QString sql = quoteName(name) + QLatin1Char(' ') + type->sql;
    if (values::isTextType(type->type))
        sql += QStringLiteral(" COLLATE NOCASE");
    *counter = type->counter;
    bool hasDefault = false;
    bool primary = type->counter;
    while (i < nodes.size()) {
        const Node& n = nodes.at(i);
        if (n.group)
            return bad(QStringLiteral("Definição da coluna %1 malformada.").arg(name));
        const QString up = n.tok.text.toUpper();
        if (n.tok.kind != TokKind::Word)
            return bad(QStringLiteral("Definição da coluna %1 malformada.").arg(name));
        if (up == QLatin1String("NOT") && i + 1 < nodes.size() && nodes.at(i + 1).tok.isWord(QLatin1String("NULL"))) {
            sql += QStringLiteral(" NOT NULL");
            i += 2;
        } else if (up == QLatin1String("NULL")) {
            ++i;
        } else if (up == QLatin1String("PRIMARY") && i + 1 < nodes.size() && nodes.at(i + 1).tok.isWord(QLatin1String("KEY"))) {
            if (!primary)
                sql += QStringLiteral(" PRIMARY KEY");
            primary = true;
            i += 2;
        } else if (up == QLatin1String("UNIQUE")) {
            if (!primary)
                sql += QStringLiteral(" UNIQUE");
            ++i;
        } else if (up == QLatin1String("CONSTRAINT") && i + 1 < nodes.size()) {
            i += 2; // the name; the constraint follows
        } else if (up == QLatin1String("WITH") && i + 1 < nodes.size()) {
            i += 2; // WITH COMPRESSION / COMP
        } else if (up == QLatin1String("DEFAULT") && i + 1 < nodes.size()) {
            ++i;
            int end = i + 1;
            if (!nodes.at(i).group && nodes.at(i).tok.kind == TokKind::Word && i + 1 < nodes.size() && nodes.at(i + 1).group)
                end = i + 2; // a function call
            ColumnInfo target;
            target.name = name;
            target.type = type->type == FieldType::AutoNumber ? FieldType::Integer : type->type;
            target.width = type->width;
            QString v;
            Status st = expression(nodes, i, end, &v, &target);
            if (!st)
                return st;
            if (!v.startsWith(QLatin1Char('\'')) && !v.startsWith(QLatin1Char('(')) && v != QLatin1String("NULL")) {
                bool numeric = false;
                v.toDouble(&numeric);
                if (!numeric)
                    v = QLatin1Char('(') + v + QLatin1Char(')');
            }
            sql += QStringLiteral(" DEFAULT ") + v;
            hasDefault = true;
            i = end;
        } else if (up == QLatin1String("REFERENCES")) {
            // Relations are not enforced here; skip the target.
            i += 2;
            if (i < nodes.size() && nodes.at(i).group)
                ++i;
        } else {
            return bad(QStringLiteral("Definição da coluna %1: '%2' inesperado.").arg(name, n.tok.text));
        }
    }
    if (type->type == FieldType::YesNo && !hasDefault)
        sql += QStringLiteral(" DEFAULT 0");
    if (type->type == FieldType::Text)
        sql += QStringLiteral(" CONSTRAINT %1 CHECK(length(%2)<=%3)")
                   .arg(quoteName(QStringLiteral("width:") + name), quoteName(name))
                   .arg(type->width);
    Q_UNUSED(table);
    *out = sql;
    return {};
}

Status Translator::translateCreate(const QList<Node>& nodes)
{
    auto bad = [&](const QString& why) { return Status::error(why, m_statement); };
    m_out.schemaChange = true;
    int i = 1;
    bool unique = false;
    if (i < nodes.size() && nodes.at(i).tok.isWord(QLatin1String("UNIQUE"))) {
        unique = true;
        ++i;
    }
    if (i < nodes.size() && nodes.at(i).tok.isWord(QLatin1String("INDEX"))) {
        // CREATE [UNIQUE] INDEX name ON table (col [ASC|DESC], ...) [WITH ...]
        if (i + 3 >= nodes.size() || !isName(nodes.at(i + 1)) || !nodes.at(i + 2).tok.isWord(QLatin1String("ON"))
            || !isName(nodes.at(i + 3)) || i + 4 >= nodes.size() || !nodes.at(i + 4).group)
            return bad(QStringLiteral("Instrução CREATE INDEX malformada."));
        const QString index = nameOf(nodes.at(i + 1));
        const TableInfo* t = m_cat.table(nameOf(nodes.at(i + 3)));
        if (!t)
            return bad(QStringLiteral("A tabela %1 não existe.").arg(nameOf(nodes.at(i + 3))));
        const Node& g = nodes.at(i + 4);
        QStringList cols;
        for (const auto& part : splitCommas(g.children, 0, int(g.children.size()))) {
            const int a = part.first;
            const int b = part.second;
            if (b - a < 1 || b - a > 2 || !isName(g.children.at(a)))
                return bad(QStringLiteral("Lista de colunas do índice malformada."));
            const ColumnInfo* c = m_cat.column(t, nameOf(g.children.at(a)));
            if (!c)
                return bad(QStringLiteral("A coluna %1 não existe na tabela %2.").arg(nameOf(g.children.at(a)), t->name));
            QString col = quoteName(c->name);
            if (b - a == 2) {
                const QString dir = g.children.at(a + 1).tok.text.toUpper();
                if (dir != QLatin1String("ASC") && dir != QLatin1String("DESC"))
                    return bad(QStringLiteral("Lista de colunas do índice malformada."));
                col += QLatin1Char(' ') + dir;
            }
            cols << col;
        }
        // WITH PRIMARY / DISALLOW NULL / IGNORE NULL: options of the old engine, not kept.
        for (int k = i + 5; k < nodes.size(); ++k) {
            if (k == i + 5 && !nodes.at(k).tok.isWord(QLatin1String("WITH")))
                return bad(QStringLiteral("Instrução CREATE INDEX malformada."));
        }
        m_out.sql = QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                        .arg(unique ? QStringLiteral("UNIQUE ") : QString(), quoteName(index),
                             quoteName(t->name), cols.join(QLatin1String(", ")));
        return {};
    }
    if (unique || i >= nodes.size() || !nodes.at(i).tok.isWord(QLatin1String("TABLE")))
        return bad(QStringLiteral("Só CREATE TABLE e CREATE INDEX são aceitos."));
    ++i;
    if (i + 1 >= nodes.size() || !isName(nodes.at(i)) || !nodes.at(i + 1).group || i + 2 != nodes.size())
        return bad(QStringLiteral("Instrução CREATE TABLE malformada."));
    const QString table = nameOf(nodes.at(i));
    if (m_cat.table(table))
        return bad(QStringLiteral("A tabela %1 já existe.").arg(table));
    const Node& g = nodes.at(i + 1);
    QStringList defs;
    QStringList constraints;
    QSet<QString> seen;
    QString counterColumn;
    for (const auto& part : splitCommas(g.children, 0, int(g.children.size()))) {
        const QList<Node> elem = g.children.mid(part.first, part.second - part.first);
        if (elem.isEmpty())
            return bad(QStringLiteral("Definição vazia em CREATE TABLE."));
        int k = 0;
        QString cname;
        if (elem.at(0).tok.isWord(QLatin1String("CONSTRAINT")) && !elem.at(0).group) {
            if (elem.size() < 2 || !isName(elem.at(1)))
                return bad(QStringLiteral("CONSTRAINT sem nome."));
            cname = nameOf(elem.at(1));
            k = 2;
        }
        const bool pk = k + 1 < elem.size() && elem.at(k).tok.isWord(QLatin1String("PRIMARY"))
            && elem.at(k + 1).tok.isWord(QLatin1String("KEY"));
        const bool uq = k < elem.size() && elem.at(k).tok.isWord(QLatin1String("UNIQUE"));
        if (pk || uq || k == 2) {
            const int gi = pk ? k + 2 : k + 1;
            if (!(pk || uq) || gi >= elem.size() || !elem.at(gi).group || gi + 1 != elem.size())
                return bad(QStringLiteral("Restrição de tabela malformada."));
            QStringList cols;
            for (const Node& c : elem.at(gi).children) {
                if (c.group)
                    return bad(QStringLiteral("Restrição de tabela malformada."));
                if (c.tok.isPunct(QLatin1String(",")))
                    continue;
                if (!isName(c))
                    return bad(QStringLiteral("Restrição de tabela malformada."));
                cols << c.tok.text;
            }
            if (cols.isEmpty())
                return bad(QStringLiteral("Restrição de tabela sem colunas."));
            if (pk && cols.size() == 1 && !counterColumn.isEmpty()
                && CatalogIndex::key(cols.first()) == CatalogIndex::key(counterColumn))
                continue; // the auto-number column is the key already
            QStringList quoted;
            for (const QString& c : cols)
                quoted << quoteName(c);
            QString sql;
            if (!cname.isEmpty())
                sql = QStringLiteral("CONSTRAINT ") + quoteName(cname) + QLatin1Char(' ');
            sql += (pk ? QStringLiteral("PRIMARY KEY (") : QStringLiteral("UNIQUE ("))
                + quoted.join(QLatin1String(", ")) + QLatin1Char(')');
            constraints << sql;
            continue;
        }
        QString def;
        bool counter = false;
        Status st = columnDefinition(elem, table, &def, &counter, &cname);
        if (!st)
            return st;
        const QString key = CatalogIndex::key(cname);
        if (seen.contains(key))
            return bad(QStringLiteral("A coluna %1 aparece duas vezes.").arg(cname));
        seen.insert(key);
        if (counter) {
            if (!counterColumn.isEmpty())
                return bad(QStringLiteral("Uma tabela só pode ter uma coluna de numeração automática."));
            counterColumn = cname;
        }
        defs << def;
    }
    if (defs.isEmpty())
        return bad(QStringLiteral("CREATE TABLE sem colunas."));
    if (!counterColumn.isEmpty()) {
        for (const QString& c : constraints) {
            if (c.contains(QLatin1String("PRIMARY KEY (")))
                return bad(QStringLiteral("A chave primária de %1 já é a coluna de numeração automática %2.")
                               .arg(table, counterColumn));
        }
    }
    m_out.sql = QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(table), (defs + constraints).join(QLatin1String(", ")));
    return {};
}

Status Translator::translateDrop(const QList<Node>& nodes)
{
    auto bad = [&](const QString& why) { return Status::error(why, m_statement); };
    m_out.schemaChange = true;
    if (nodes.size() >= 3 && nodes.at(1).tok.isWord(QLatin1String("TABLE")) && isName(nodes.at(2)) && nodes.size() == 3) {
        const TableInfo* t = m_cat.table(nameOf(nodes.at(2)));
        if (!t)
            return bad(QStringLiteral("A tabela %1 não existe.").arg(nameOf(nodes.at(2))));
        m_out.sql = QStringLiteral("DROP TABLE ") + quoteName(t->name);
        return {};
    }
    if (nodes.size() >= 3 && nodes.at(1).tok.isWord(QLatin1String("INDEX")) && isName(nodes.at(2))) {
        if (nodes.size() != 3 && !(nodes.size() == 5 && nodes.at(3).tok.isWord(QLatin1String("ON")) && isName(nodes.at(4))))
            return bad(QStringLiteral("Instrução DROP INDEX malformada."));
        m_out.sql = QStringLiteral("DROP INDEX ") + quoteName(nameOf(nodes.at(2)));
        return {};
    }
    return bad(QStringLiteral("Instrução DROP malformada."));
}

Status Translator::translateAlter(const QList<Node>& nodes)
{
    auto bad = [&](const QString& why) { return Status::error(why, m_statement); };
    m_out.schemaChange = true;
    if (nodes.size() < 5 || !nodes.at(1).tok.isWord(QLatin1String("TABLE")) || !isName(nodes.at(2)))
        return bad(QStringLiteral("Instrução ALTER TABLE malformada."));
    const TableInfo* t = m_cat.table(nameOf(nodes.at(2)));
    if (!t)
        return bad(QStringLiteral("A tabela %1 não existe.").arg(nameOf(nodes.at(2))));
    const QString action = nodes.at(3).tok.text.toUpper();
    int i = 4;
    if (i < nodes.size() && nodes.at(i).tok.isWord(QLatin1String("COLUMN")))
        ++i;
    if (action == QLatin1String("ADD")) {
        if (nodes.at(4).tok.isWord(QLatin1String("CONSTRAINT")) || nodes.at(4).tok.isWord(QLatin1String("PRIMARY")))
            return bad(QStringLiteral("ALTER TABLE ... ADD CONSTRAINT não é suportado."));
        for (int k = i; k < nodes.size(); ++k) {
            if (!nodes.at(k).group && nodes.at(k).tok.isPunct(QLatin1String(",")))
                return bad(QStringLiteral("Acrescente uma coluna por instrução ALTER TABLE."));
        }
        QString def;
        QString cname;
        bool counter = false;
        Status st = columnDefinition(nodes.mid(i), t->name, &def, &counter, &cname);
        if (!st)
            return st;
        if (counter)
            return bad(QStringLiteral("Não é possível acrescentar uma coluna de numeração automática a uma tabela existente."));
        if (m_cat.column(t, cname))
            return bad(QStringLiteral("A coluna %1 já existe na tabela %2.").arg(cname, t->name));
        m_out.sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteName(t->name), def);
        return {};
    }
    if (action == QLatin1String("DROP")) {
        if (i + 1 != nodes.size() || !isName(nodes.at(i)))
            return bad(QStringLiteral("Instrução ALTER TABLE ... DROP malformada."));
        const ColumnInfo* c = m_cat.column(t, nameOf(nodes.at(i)));
        if (!c)
            return bad(QStringLiteral("A coluna %1 não existe na tabela %2.").arg(nameOf(nodes.at(i)), t->name));
        m_out.sql = QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(quoteName(t->name), quoteName(c->name));
        return {};
    }
    return bad(QStringLiteral("Só ALTER TABLE ... ADD e ... DROP são aceitos."));
}

// ---------------------------------------------------------------- run

Status Translator::run(const QString& statement, Translation* out)
{
    m_statement = statement;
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
        return Status::error(st.message(), statement);

    const Node& first = nodes.first();
    const QString verb = first.group ? QStringLiteral("(") : first.tok.text.toUpper();
    if (!first.group && first.tok.kind != TokKind::Word)
        return Status::error(QStringLiteral("Instrução SQL inválida: esperava SELECT, INSERT, UPDATE, DELETE, CREATE, DROP ou ALTER."), statement);

    auto once = [&]() -> Status {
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
    if (verb != QLatin1String("CREATE") && verb != QLatin1String("DROP") && verb != QLatin1String("ALTER")) {
        st = once();
        if (!st)
            return st;
    }
    m_collect = false;
    m_error = Status();
    st = once();
    if (!st)
        return st;
    if (!m_error)
        return m_error;
    *out = m_out;
    return {};
}

} // namespace

Status translate(const QString& statement, const Params& params, const CatalogIndex& catalog,
                 Translation* out)
{
    Translator t(params, catalog);
    return t.run(statement, out);
}

Status bindValues(const Translation& translation, const Params& params, QVariantList* out)
{
    out->clear();
    out->reserve(translation.bindSlots.size());
    for (const BindSlot& s : translation.bindSlots) {
        if (s.param.isEmpty()) {
            out->append(s.constant);
            continue;
        }
        const Param* p = nullptr;
        for (const Param& q : params) {
            if (q.name.compare(s.param, Qt::CaseInsensitive) == 0) {
                p = &q;
                break;
            }
        }
        if (!p)
            return Status::error(QStringLiteral("O parâmetro :%1 não tem valor.").arg(s.param));
        const QVariant& v = p->value;
        if (v.isNull()) {
            out->append(QVariant());
            continue;
        }
        const QString text = v.toString();
        auto bad = [&](const QString& what) {
            return Status::error(QStringLiteral("O valor '%1' não é %2 para o campo %3.").arg(text, what, s.column));
        };
        switch (s.type) {
        case FieldType::DateTime: {
            if (v.typeId() == QMetaType::QDate) {
                out->append(values::storedDate(v.toDate()));
                break;
            }
            if (v.typeId() == QMetaType::QDateTime) {
                out->append(values::storedDateTime(v.toDateTime()));
                break;
            }
            if (text.trimmed().isEmpty() && s.assignment) {
                out->append(QVariant());
                break;
            }
            const auto d = values::parseDate(text, values::DateOrder::DayMonthYear);
            if (!d)
                return bad(QStringLiteral("uma data válida"));
            out->append(*d);
            break;
        }
        case FieldType::YesNo: {
            if (v.typeId() == QMetaType::Bool) {
                out->append(v.toBool() ? 1 : 0);
                break;
            }
            if (text.trimmed().isEmpty() && s.assignment) {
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
            const auto n = values::parseNumber(text, s.type != FieldType::Double);
            if (!n)
                return bad(QStringLiteral("um número válido"));
            out->append(*n);
            break;
        }
        default: {
            // Parameters are bound as text.
            QString t = text;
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
    }
    return {};
}

} // namespace ulvex::sql
