/*
 * Copies every non-system table of one open database into another. It first reads the source
 * catalog, its index definitions and a row count per table. Then, inside one write transaction on
 * the destination, it drops the existing tables (only with force), creates the tables and their
 * indexes, and streams rows in pages of 500 through one parameterised INSERT per table. After each
 * table's rows it carries the auto-number counters over. readIndexes, counterOf and setCounter
 * each branch on the dialect: PostgreSQL goes through its catalog or helper functions, and the
 * other engine through sqlite_master and sqlite_sequence. The path overload opens both databases
 * and hands them to the first overload.
 */
#include "data/core/CopyDatabase.h"

#include <QRegularExpression>

namespace ulvex {

namespace {

// The engine's own bookkeeping, not copied as a table.
bool isSystemTable(const QString& name)
{
    // The match ignores case, so any spelling of the prefix counts as system. sqlite_sequence is
    // therefore never copied as a table; setCounter carries its values over instead.
    return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

// Builds the declared type word of a column for CREATE TABLE. Text with no positive width gets
// 255. Integer sizes 1, 2 and 8 get their own words, and any other size, including 4 or 0, becomes
// LONG. Unknown, and any type value not listed, falls through to LONGBINARY.
QString declaredType(const sql::ColumnInfo& c)
{
    switch (c.type) {
    case sql::FieldType::Text:
        return c.width > 0 ? QStringLiteral("TEXT(%1)").arg(c.width) : QStringLiteral("TEXT(255)");
    case sql::FieldType::Memo:
        return QStringLiteral("MEMO");
    case sql::FieldType::Integer:
        switch (c.intBytes) {
        case 1:
            return QStringLiteral("BYTE");
        case 2:
            return QStringLiteral("SHORT");
        case 8:
            return QStringLiteral("BIGINT");
        default:
            return QStringLiteral("LONG");
        }
    case sql::FieldType::AutoNumber:
        return QStringLiteral("COUNTER");
    case sql::FieldType::Double:
        return QStringLiteral("DOUBLE");
    case sql::FieldType::DateTime:
        return QStringLiteral("DATETIME");
    case sql::FieldType::YesNo:
        return QStringLiteral("YESNO");
    case sql::FieldType::Unknown:
        break;
    }
    return QStringLiteral("LONGBINARY");
}

// The key constraint is added only when the table has no AutoNumber column, because COUNTER
// carries the key. Example: Id AutoNumber and key, Code Text and key; counter becomes true, so no
// PRIMARY KEY clause is written, not even for Code.
QString createTable(const sql::TableInfo& t)
{
    QStringList defs;
    QStringList keys;
    bool counter = false;
    for (const sql::ColumnInfo& c : t.columns) {
        defs << sql::bracket(c.name) + QLatin1Char(' ') + declaredType(c);
        counter = counter || c.type == sql::FieldType::AutoNumber;
        if (c.primaryKey && c.type != sql::FieldType::AutoNumber)
            keys << sql::bracket(c.name);
    }
    if (!keys.isEmpty() && !counter)
        defs << QStringLiteral("CONSTRAINT PrimaryKey PRIMARY KEY (%1)").arg(keys.join(QLatin1String(", ")));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(sql::bracket(t.name), defs.join(QLatin1String(", ")));
}

// columns holds names already bracketed, each followed by " DESC" when the source definition
// ordered that column descending, so they can be joined straight into a CREATE INDEX.
struct IndexInfo {
    QString name;
    QString table;
    bool unique = false;
    QStringList columns;
};

// The indexes the database keeps besides its keys, read from the engine's
// own index definitions.
sql::Status readIndexes(sql::Database& db, QList<IndexInfo>* out)
{
    sql::ResultSet rs;
    sql::Status st;
    // PostgreSQL index names ending in _pkey back primary keys, which createTable already
    // declares, so they are left out. On SQLite, requiring non-null sql leaves out the automatic
    // indexes the engine makes for keys and unique constraints.
    if (db.dialect() == sql::Dialect::PostgreSql)
        st = db.query(QStringLiteral("SELECT indexname, tablename, indexdef FROM pg_indexes "
                                     "WHERE schemaname = current_schema() AND indexdef NOT LIKE '%_pkey %'"),
                      &rs);
    else
        st = db.query(QStringLiteral("SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'index' "
                                     "AND sql IS NOT NULL"),
                      &rs);
    if (!st)
        return st;
    // Captures the text inside the last parenthesised group at the end of the definition, with no
    // nesting allowed. An expression index such as (lower(x)) gives no capture: the split yields
    // one empty part, nothing matches, and the index is dropped at the isEmpty test below.
    static const QRegularExpression columns(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    // Group 1 matches a double-quoted identifier, where "" stands for one quote. Group 2 matches a
    // bare run of characters up to whitespace or a comma.
    static const QRegularExpression name(QStringLiteral("\"((?:[^\"]|\"\")*)\"|([^\\s,]+)"));
    for (int r = 0; r < rs.rowCount(); ++r) {
        IndexInfo i;
        i.name = rs.value(r, 0).toString();
        i.table = rs.value(r, 1).toString();
        const QString def = rs.value(r, 2).toString();
        // A second filter for key indexes whose text mentions both _pkey and PRIMARY.
        if (def.contains(QLatin1String("_pkey")) && def.contains(QLatin1String("PRIMARY")))
            continue;
        i.unique = def.startsWith(QLatin1String("CREATE UNIQUE"), Qt::CaseInsensitive);
        const QString list = columns.match(def).captured(1);
        for (const QString& part : list.split(QLatin1Char(','))) {
            const auto m = name.match(part.trimmed());
            if (!m.hasMatch())
                continue;
            // Example: the part `"Order ""No""" DESC` gives group 1 `Order ""No""`, which is
            // unescaped to `Order "No"`. The remaining text is DESC, so the entry is the bracketed
            // name plus " DESC". A bare `code ASC` takes group 2, code, with no suffix.
            QString col = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
            col.replace(QLatin1String("\"\""), QLatin1String("\""));
            const QString rest = part.trimmed().mid(m.capturedLength()).trimmed().toUpper();
            i.columns << sql::bracket(col) + (rest.startsWith(QLatin1String("DESC")) ? QStringLiteral(" DESC") : QString());
        }
        if (!i.columns.isEmpty())
            out->append(i);
    }
    // Definitions that cannot be parsed are dropped silently; only a failed catalog query is
    // returned as an error.
    return {};
}

// The next number the source's auto-number would give, where it keeps one.
qint64 counterOf(sql::Database& db, const sql::TableInfo& t, const QString& column)
{
    // The PostgreSQL path passes the table as a double-quoted identifier, with inner quotes
    // doubled, and the column, both as string literals. Any failure or empty result yields 0,
    // which setCounter treats as nothing to set.
    sql::ResultSet rs;
    if (db.dialect() == sql::Dialect::PostgreSql) {
        if (!db.query(QStringLiteral("SELECT ulvex_sequence_next(%1, %2)")
                          .arg(sql::quote(QLatin1Char('"') + QString(t.name).replace(QLatin1Char('"'), QLatin1String("\"\""))
                                          + QLatin1Char('"')),
                               sql::quote(column)),
                      &rs)
            || rs.isEmpty())
            return 0;
        return rs.value(0, 0).toLongLong();
    }
    // The lookup runs only when the catalog lists sqlite_sequence. seq is the last value issued,
    // so seq 41 returns 42 as the next one.
    if (!db.catalog().table(QStringLiteral("sqlite_sequence"))
        || !db.query(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = :t"), {{QStringLiteral("t"), t.name}}, &rs)
        || rs.isEmpty())
        return 0;
    return rs.value(0, 0).toLongLong() + 1;
}

sql::Status setCounter(sql::Database& db, const QString& table, const QString& column, qint64 next)
{
    // A next value of 0 or 1 means the source issued nothing, or its counter could not be read, so
    // the destination keeps its own start.
    if (next <= 1)
        return {};
    if (db.dialect() == sql::Dialect::PostgreSql)
        return db.execute(QStringLiteral("SELECT ulvex_sequence_past(%1, %2, %3)")
                              .arg(sql::quote(QLatin1Char('"') + QString(table).replace(QLatin1Char('"'), QLatin1String("\"\""))
                                              + QLatin1Char('"')),
                                   sql::quote(column))
                              .arg(next - 1));
    sql::ResultSet rs;
    sql::Status st = db.query(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = :t"), {{QStringLiteral("t"), table}}, &rs);
    if (!st)
        return st;
    if (rs.isEmpty())
        return db.execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (:t, :s)"),
                          {{QStringLiteral("t"), table}, {QStringLiteral("s"), QString::number(next - 1)}});
    // The counter is only raised, never lowered. Example: next 42 and seq already 50 after the
    // copied rows leaves it at 50; seq 30 is updated to 41.
    if (rs.value(0, 0).toLongLong() >= next - 1)
        return {};
    return db.execute(QStringLiteral("UPDATE sqlite_sequence SET seq = :s WHERE name = :t"),
                      {{QStringLiteral("t"), table}, {QStringLiteral("s"), QString::number(next - 1)}});
}

} // namespace

// Every read of the source (catalog, indexes, counts) happens before the destination transaction
// opens, so a failed read leaves the destination untouched.
sql::Status copyDatabase(sql::Database& from, sql::Database& to, const CopyOptions& options,
                         QList<CopiedTable>* copied)
{
    QList<sql::TableInfo> tables;
    for (const sql::TableInfo& t : from.catalog().tables) {
        if (!isSystemTable(t.name))
            tables.append(t);
    }
    QList<IndexInfo> indexes;
    sql::Status st = readIndexes(from, &indexes);
    if (!st)
        return st;
    qint64 total = 0;
    for (const sql::TableInfo& t : tables) {
        sql::ResultSet rs;
        // Counting every table first gives the progress callback a fixed total; the tables are
        // then read a second time for the rows.
        st = from.query(QStringLiteral("SELECT Count(*) FROM ") + sql::bracket(t.name), &rs);
        if (!st)
            return st;
        total += rs.value(0, 0).toLongLong();
    }

    QStringList existing;
    for (const QString& name : to.tableNames()) {
        if (!isSystemTable(name))
            existing << name;
    }
    // Without force, any user table in the destination stops the copy before anything is written.
    // The message names the destination path.
    if (!existing.isEmpty() && !options.force)
        return sql::Status::error(QStringLiteral("O banco de dados %1 já tem tabelas.").arg(to.path()));

    // Each early return below skips the commit at the end, so no part of a failed copy is
    // committed.
    sql::WriteTransaction tx(to);
    if (!tx.status())
        return tx.status();
    // The drops run before the creates so that a source table with the same name can be created
    // anew.
    for (const QString& name : existing) {
        if (!(st = to.execute(QStringLiteral("DROP TABLE ") + sql::bracket(name))))
            return st;
    }
    for (const sql::TableInfo& t : tables) {
        if (!(st = to.execute(createTable(t))))
            return st;
    }
    // The indexes exist before any row goes in. A unique index therefore rejects duplicate source
    // rows during the inserts, and the copy fails there.
    for (const IndexInfo& i : indexes) {
        if (!(st = to.execute(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                                  .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(), sql::bracket(i.name),
                                       sql::bracket(i.table), i.columns.join(QLatin1String(", "))))))
            return st;
    }
    qint64 done = 0;
    QList<CopiedTable> counts;
    for (const sql::TableInfo& t : tables) {
        QStringList names;
        QStringList holders;
        // The placeholders :c0, :c1, … follow catalog column order, and row value c is bound to
        // :cc. This relies on SELECT * returning the columns in the order the catalog lists them.
        for (int c = 0; c < t.columns.size(); ++c) {
            names << sql::bracket(t.columns.at(c).name);
            holders << QStringLiteral(":c%1").arg(c);
        }
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(sql::bracket(t.name), names.join(QLatin1String(", ")), holders.join(QLatin1String(", ")));
        std::unique_ptr<sql::Cursor> cursor = from.openCursor(QStringLiteral("SELECT * FROM ") + sql::bracket(t.name), {}, &st);
        if (!cursor)
            return st;
        // The row count is read once, and pages are fetched by offset. Example: 1201 rows are read
        // as 500, 500 and 201.
        const qint64 rows = cursor->rowCount();
        constexpr int kPage = 500;
        for (qint64 offset = 0; offset < rows; offset += kPage) {
            QList<sql::Row> page;
            if (!(st = cursor->fetch(offset, kPage, &page)))
                return st;
            for (const sql::Row& row : page) {
                sql::Params params;
                for (int c = 0; c < row.size(); ++c) {
                    QVariant v = row.at(c);
                    // Text goes as text; dates and Yes/No in their stored form.
                    if (v.typeId() == QMetaType::Bool)
                        v = v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
                    // Each parameter name matches the placeholder built at the top of the table
                    // loop.
                    params.append({QStringLiteral("c%1").arg(c), v});
                }
                // The error message gets the table name in front, and the failing statement is
                // kept.
                if (!(st = to.execute(insert, params)))
                    return sql::Status::error(QStringLiteral("Tabela %1: %2").arg(t.name, st.message()), st.statement());
            }
            // Progress moves one page at a time, so the callback runs once per page, not once per
            // row.
            done += page.size();
            if (options.progress)
                options.progress(done, total);
        }
        for (const sql::ColumnInfo& c : t.columns) {
            // The counter is set after the table's rows are in, so the row inserts cannot raise it
            // past the value set here. It is read from the source column by column.
            if (c.type == sql::FieldType::AutoNumber && !(st = setCounter(to, t.name, c.name, counterOf(from, t, c.name))))
                return st;
        }
        counts.append({t.name, rows});
    }
    // copied is filled only after a successful commit; on failure the caller's list is left as it
    // was.
    st = tx.commit();
    if (st && copied)
        *copied = counts;
    return st;
}

// The source is opened read-only, and the destination is opened with create. Either failure
// returns its status before anything is copied.
sql::Status copyDatabase(const QString& fromPath, const QString& toPath, const CopyOptions& options,
                         QList<CopiedTable>* copied)
{
    sql::Status st;
    sql::OpenOptions readOnly;
    readOnly.readOnly = true;
    std::unique_ptr<sql::Database> from = sql::Database::open(fromPath, readOnly, &st);
    if (!from)
        return st;
    sql::OpenOptions create;
    create.create = true;
    std::unique_ptr<sql::Database> to = sql::Database::open(toPath, create, &st);
    if (!to)
        return st;
    return copyDatabase(*from, *to, options, copied);
}

} // namespace ulvex
