/*
 * Translates schema statements (CREATE TABLE, CREATE INDEX, DROP TABLE, DROP INDEX, ALTER TABLE
 * ADD or DROP COLUMN) from the parsed node list into backend DDL text in m_out.sql. mapType turns
 * a dialect type name and size into a declared backend type together with its field type, text
 * width and integer size. columnDefinition builds one column's SQL from that mapping, calling
 * expression() for DEFAULT values; translateCreate and translateAlter both rely on it. Each
 * translate function sets m_out.schemaChange first. Table and column names are resolved through
 * m_cat without regard to case, and every failure returns an error Status carrying m_statement.
 */
#include "sqlengine/TranslatorInternal.h"

#include "sqlengine/Values.h"

#include <optional>

namespace ulvex::sql::detail {

// ---------------------------------------------------------------- DDL

struct TypeMap {
    // Declared type text as written to the backend; width is set only for Text, counter only for
    // auto-number, and intBytes (1, 2, 4 or 8) only for integers, otherwise 0.
    QString sql;        // canonical declared type
    FieldType type;
    int width = 0;
    bool counter = false;
    int intBytes = 0;
};

// Matches the name case-insensitively; size is the number from the type's parentheses, or 0 when
// none was given. Returns nullopt for an unknown name, which the caller reports. Example: TEXT(50)
// gives VARCHAR(50) as Text with width 50, while TEXT alone gives a Memo.
std::optional<TypeMap> mapType(const QString& nameIn, int size)
{
    const QString n = nameIn.toUpper();
    auto text = [&](int w) { return TypeMap{QStringLiteral("VARCHAR(%1)").arg(w), FieldType::Text, w}; };
    auto memo = [] { return TypeMap{QStringLiteral("TEXT"), FieldType::Memo, 0}; };
    if (n == QLatin1String("TEXT"))
        return size > 0 ? text(size) : memo();
    // With no size given, these get width 255, so CHAR becomes VARCHAR(255).
    if (n == QLatin1String("VARCHAR") || n == QLatin1String("CHAR") || n == QLatin1String("NVARCHAR")
        || n == QLatin1String("NCHAR") || n == QLatin1String("CHARACTER") || n == QLatin1String("STRING")
        || n == QLatin1String("ALPHANUMERIC") || n == QLatin1String("VARCHAR2"))
        return text(size > 0 ? size : 255);
    if (n == QLatin1String("MEMO") || n == QLatin1String("LONGTEXT") || n == QLatin1String("LONGCHAR")
        || n == QLatin1String("NOTE") || n == QLatin1String("NTEXT") || n == QLatin1String("CLOB"))
        return memo();
    // Integers keep their size in the declared type: the catalog reads it back.
    if (n == QLatin1String("SHORT") || n == QLatin1String("SMALLINT") || n == QLatin1String("INTEGER2"))
        return TypeMap{QStringLiteral("SMALLINT"), FieldType::Integer, 0, false, 2};
    if (n == QLatin1String("BYTE") || n == QLatin1String("TINYINT") || n == QLatin1String("INTEGER1"))
        return TypeMap{QStringLiteral("TINYINT"), FieldType::Integer, 0, false, 1};
    if (n == QLatin1String("BIGINT"))
        return TypeMap{QStringLiteral("BIGINT"), FieldType::Integer, 0, false, 8};
    if (n == QLatin1String("INT") || n == QLatin1String("INTEGER") || n == QLatin1String("LONG")
        || n == QLatin1String("INTEGER4"))
        return TypeMap{QStringLiteral("INTEGER"), FieldType::Integer, 0, false, 4};
    // The declared type already makes the column the primary key. Its field type is AutoNumber,
    // not Integer, so no range check is added for it later.
    if (n == QLatin1String("COUNTER") || n == QLatin1String("AUTOINCREMENT") || n == QLatin1String("IDENTITY"))
        return TypeMap{QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"), FieldType::AutoNumber, 0, true};
    // Floating and fixed-point names all become REAL, and any size is ignored: DECIMAL(10) is just
    // REAL.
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
    // Binary data gets no field type, so no collation, width or range rule applies to it.
    if (n == QLatin1String("BINARY") || n == QLatin1String("VARBINARY") || n == QLatin1String("LONGBINARY")
        || n == QLatin1String("OLEOBJECT") || n == QLatin1String("IMAGE") || n == QLatin1String("GENERAL")
        || n == QLatin1String("BLOB"))
        return TypeMap{QStringLiteral("BLOB"), FieldType::Unknown};
    // Stored as a 38-character text column, with the same width check as any text.
    if (n == QLatin1String("GUID") || n == QLatin1String("UNIQUEIDENTIFIER"))
        return text(38);
    return std::nullopt;
}

// Takes the token text of a plain node; on a group node the token text is simply returned as it
// stands.
QString nameOf(const Node& n)
{
    return n.tok.text;
}

// Excludes groups and reserved words, unlike the looser first-node check in columnDefinition.
bool isName(const Node& n)
{
    return !n.group && isNameToken(n.tok);
}

// nodes holds one column element: name, type word, an optional size group, then modifiers. colName
// is written as soon as the name is read, before the type is checked.
Status Translator::columnDefinition(const QList<Node>& nodes, const QString& table, QString* out,
                                    bool* counter, QString* colName)
{
    auto bad = [&](const QString& why) { return Status::error(why, m_statement); };
    // The column name may be any word, keywords included, because only the token kind is checked
    // here.
    if (nodes.isEmpty() || nodes.first().group
        || !(nodes.first().tok.kind == TokKind::Name || nodes.first().tok.kind == TokKind::Word))
        return bad(QStringLiteral("Definição de coluna malformada."));
    const QString name = nameOf(nodes.first());
    *colName = name;
    if (nodes.size() < 2 || nodes.at(1).group || nodes.at(1).tok.kind != TokKind::Word)
        return bad(QStringLiteral("A coluna %1 não tem tipo.").arg(name));
    QString typeName = nodes.at(1).tok.text;
    int i = 2;
    // The two-word type DOUBLE PRECISION is read as DOUBLE.
    if (typeName.compare(QLatin1String("DOUBLE"), Qt::CaseInsensitive) == 0 && i < nodes.size()
        && nodes.at(i).tok.isWord(QLatin1String("PRECISION")))
        ++i;
    int size = 0;
    // Only the first child of the group is read, so COUNTER(1, 1) passes 1 as size, which mapType
    // ignores for counters. Sizes must lie between 1 and 65535.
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
    // Text columns compare without case in the backend, matching how the translator compares text.
    if (values::isTextType(type->type))
        sql += QStringLiteral(" COLLATE NOCASE");
    *counter = type->counter;
    bool hasDefault = false;
    // A counter's declared type already holds PRIMARY KEY, so starting as primary keeps a later
    // PRIMARY KEY or UNIQUE from being emitted twice.
    bool primary = type->counter;
    while (i < nodes.size()) {
        const Node& n = nodes.at(i);
        if (n.group)
            return bad(QStringLiteral("Definição da coluna %1 malformada.").arg(name));
        const QString up = n.tok.text.toUpper();
        if (n.tok.kind != TokKind::Word)
            return bad(QStringLiteral("Definição da coluna %1 malformada.").arg(name));
        // NOT must be followed by NULL; a lone NOT falls through to the error branch.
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
            // UNIQUE is dropped on a primary column, since the key is unique already.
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
            // The value is translated against a target built from the mapped type, so constants
            // convert as they would for this column. An auto-number target counts as Integer.
            ColumnInfo target;
            target.name = name;
            target.type = type->type == FieldType::AutoNumber ? FieldType::Integer : type->type;
            target.width = type->width;
            target.intBytes = type->intBytes;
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
    // Yes/no columns without an explicit default start at 0.
    if (type->type == FieldType::YesNo && !hasDefault)
        sql += QStringLiteral(" DEFAULT 0");
    // A named CHECK holds text to its width. For example, Nome VARCHAR(40) gets a length check
    // against 40 under the constraint name width:Nome. Memo is not Text, so it gets no such check.
    if (type->type == FieldType::Text)
        sql += QStringLiteral(" CONSTRAINT %1 CHECK(length(%2)<=%3)")
                   .arg(quoteName(QStringLiteral("width:") + name), quoteName(name))
                   .arg(type->width);
    // Integers: whole numbers within the declared size, whatever writes them.
    if (type->type == FieldType::Integer) {
        // Writes need an integer-typed value and, below 8 bytes, one within the bounds
        // values::integerRange gives for that size. For 8 bytes only the integer type is checked.
        // NULL always passes.
        const auto [low, high] = values::integerRange(type->intBytes);
        const QString col = quoteName(name);
        QString rule = QStringLiteral("typeof(%1)='integer'").arg(col);
        if (type->intBytes < 8)
            rule += QStringLiteral(" AND %1 BETWEEN %2 AND %3").arg(col).arg(low).arg(high);
        sql += QStringLiteral(" CONSTRAINT %1 CHECK(%2 IS NULL OR (%3))")
                   .arg(quoteName(QStringLiteral("range:") + name), col, rule);
    }
    // The table name plays no part in the column's SQL.
    Q_UNUSED(table);
    *out = sql;
    return {};
}

// nodes[0] is CREATE. UNIQUE is read first because it may only precede INDEX.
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
    // Needs an index name, ON, an existing table and a column group, in that order.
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
            // Each comma part is a column name, optionally followed by ASC or DESC. Columns are
            // emitted in the catalog's own spelling.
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
    // UNIQUE before TABLE is refused, as is any other object kind.
    if (unique || i >= nodes.size() || !nodes.at(i).tok.isWord(QLatin1String("TABLE")))
        return bad(QStringLiteral("Só CREATE TABLE e CREATE INDEX são aceitos."));
    ++i;
    // CREATE TABLE must end right after the table name and one group.
    if (i + 1 >= nodes.size() || !isName(nodes.at(i)) || !nodes.at(i + 1).group || i + 2 != nodes.size())
        return bad(QStringLiteral("Instrução CREATE TABLE malformada."));
    const QString table = nameOf(nodes.at(i));
    // The table name is refused when the catalog already has it under any case.
    if (m_cat.table(table))
        return bad(QStringLiteral("A tabela %1 já existe.").arg(table));
    const Node& g = nodes.at(i + 1);
    QStringList defs;
    QStringList constraints;
    QSet<QString> seen;
    QString counterColumn;
    // Each comma-separated element is either a table constraint or a column definition.
    for (const auto& part : splitCommas(g.children, 0, int(g.children.size()))) {
        const QList<Node> elem = g.children.mid(part.first, part.second - part.first);
        if (elem.isEmpty())
            return bad(QStringLiteral("Definição vazia em CREATE TABLE."));
        int k = 0;
        QString cname;
        // A CONSTRAINT prefix sets k to 2. What follows must then be PRIMARY KEY or UNIQUE, which
        // the k == 2 test below enforces.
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
            // The constraint's names are taken as written; they are not checked against the
            // table's columns.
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
            // A one-column primary key naming the counter is dropped only if the counter was
            // defined earlier in the list. Example: (ID COUNTER, PRIMARY KEY (ID)) drops the key,
            // while the reverse order keeps it and fails at the check after the loop.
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
        // For a column, cname is overwritten with the column's own name.
        Status st = columnDefinition(elem, table, &def, &counter, &cname);
        if (!st)
            return st;
        // Duplicates are compared by folded key, so Nome and NOME clash.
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
    // Any remaining primary key clashes with the counter's own PRIMARY KEY. The test searches the
    // generated constraint text.
    if (!counterColumn.isEmpty()) {
        for (const QString& c : constraints) {
            if (c.contains(QLatin1String("PRIMARY KEY (")))
                return bad(QStringLiteral("A chave primária de %1 já é a coluna de numeração automática %2.")
                               .arg(table, counterColumn));
        }
    }
    // Column definitions come first, table constraints after them.
    m_out.sql = QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(table), (defs + constraints).join(QLatin1String(", ")));
    return {};
}

// DROP TABLE takes exactly one existing table name and emits the catalog spelling. DROP INDEX
// takes a name with an optional ON table; that table is neither checked nor emitted.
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

// nodes[3] is the action, and a COLUMN word after it is skipped.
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
        // ADD followed directly by CONSTRAINT or PRIMARY is refused.
        if (nodes.at(4).tok.isWord(QLatin1String("CONSTRAINT")) || nodes.at(4).tok.isWord(QLatin1String("PRIMARY")))
            return bad(QStringLiteral("ALTER TABLE ... ADD CONSTRAINT não é suportado."));
        // Any top-level comma means more than one column. Commas inside groups, such as a size,
        // are not seen here.
        for (int k = i; k < nodes.size(); ++k) {
            if (!nodes.at(k).group && nodes.at(k).tok.isPunct(QLatin1String(",")))
                return bad(QStringLiteral("Acrescente uma coluna por instrução ALTER TABLE."));
        }
        QString def;
        QString cname;
        bool counter = false;
        // Everything after ADD [COLUMN] is read as one column definition.
        Status st = columnDefinition(nodes.mid(i), t->name, &def, &counter, &cname);
        if (!st)
            return st;
        if (counter)
            return bad(QStringLiteral("Não é possível acrescentar uma coluna de numeração automática a uma tabela existente."));
        // Existence is checked after parsing, so the name comparison ignores case.
        if (m_cat.column(t, cname))
            return bad(QStringLiteral("A coluna %1 já existe na tabela %2.").arg(cname, t->name));
        m_out.sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteName(t->name), def);
        return {};
    }
    if (action == QLatin1String("DROP")) {
        // DROP needs exactly one column name after DROP [COLUMN], which must exist; it is emitted
        // in the catalog spelling.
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

} // namespace ulvex::sql::detail
