/*
 * Plans and performs the copy of Access tables into a target database. planAccessImport pairs each
 * source table with a target table of the same name, ignoring case, or with a CREATE TABLE when
 * creation is asked for. It records which source column index feeds which target column and lists
 * whatever has no place. nonEmptyTargets lets the caller warn before rows land in filled tables.
 * copyAccessTables then runs each CREATE, builds one parameterised INSERT per table and feeds it
 * row by row, stopping at the first refusal; fillEmptyReferenceTables seeds the schema's reference
 * rows into tables still empty.
 */
#include "exchange/core/AccessImport.h"

#include "data/core/Schema.h"
#include "formats/sheet/Workbook.h"
#include "sqlengine/Values.h"

#include <QSet>

namespace ulvex {

using mdb::SourceType;

namespace {

// Binary, OLE and unknown types have neither a column definition nor a conversion, so such columns
// are reported rather than copied.
bool placeable(SourceType t)
{
    return t != SourceType::Binary && t != SourceType::Ole && t != SourceType::Other;
}

// Only called for the types placeable rejects; any of them but Binary and Ole gets the generic
// wording.
QString typeName(SourceType t)
{
    switch (t) {
    case SourceType::Binary:
        return QStringLiteral("binário");
    case SourceType::Ole:
        return QStringLiteral("objeto OLE");
    default:
        return QStringLiteral("tipo desconhecido");
    }
}

// The column definition of a table made for the Access one.
QString definition(const mdb::SourceColumn& c)
{
    QString type;
    switch (c.type) {
    case SourceType::Boolean:
        type = QStringLiteral("YESNO");
        break;
    case SourceType::Byte:
    case SourceType::Integer:
    case SourceType::LongInteger:
        // Byte and both integer widths share INTEGER; only an auto-number column becomes the
        // counter key.
        type = c.autoNumber ? QStringLiteral("COUNTER PRIMARY KEY") : QStringLiteral("INTEGER");
        break;
    case SourceType::Currency:
    case SourceType::Single:
    case SourceType::Double:
    case SourceType::Numeric:
        type = QStringLiteral("DOUBLE");
        break;
    case SourceType::DateTime:
        type = QStringLiteral("DATETIME");
        break;
    case SourceType::Text:
        // A width of zero or above 255 falls back to 255: width 300 gives TEXT(255), width 40
        // gives TEXT(40).
        type = QStringLiteral("TEXT(%1)").arg(c.width > 0 && c.width <= 255 ? c.width : 255);
        break;
    case SourceType::Guid:
        type = QStringLiteral("TEXT(38)");
        break;
    // Memo and every type not listed above become MEMO.
    default:
        type = QStringLiteral("MEMO");
        break;
    }
    return sql::bracket(c.name) + QLatin1Char(' ') + type;
}

// A source value as the target column takes it.
QVariant valueFor(const QVariant& v, const sql::ColumnInfo& column)
{
    // Null or invalid source values stay null whatever the target type.
    if (v.isNull() || !v.isValid())
        return QVariant();
    // A column of unknown type is treated as text, so numbers go into it as their written form.
    const bool text = column.type == sql::FieldType::Text || column.type == sql::FieldType::Memo
                      || column.type == sql::FieldType::Unknown;
    switch (v.typeId()) {
    case QMetaType::Double:
        if (text)
            return sheet::numberText(v.toDouble());
        // A double into a date column is read as a sheet day number; when that gives no date, the
        // number is passed on unchanged.
        if (column.type == sql::FieldType::DateTime) {
            const sheet::CellValue d = sheet::CellValue::date(v.toDouble());
            return d.kind() == sheet::CellValue::Kind::Date ? d.dateVariant() : v;
        }
        return v;
    case QMetaType::LongLong:
        return text ? QVariant(QString::number(v.toLongLong())) : v;
    case QMetaType::Bool:
        // Booleans go to a yes/no column as they are, to text as "1" or "0", and to any other
        // column as 1 or 0.
        if (column.type == sql::FieldType::YesNo)
            return v;
        return text ? QVariant(QString(v.toBool() ? QLatin1Char('1') : QLatin1Char('0'))) : QVariant(v.toBool() ? 1 : 0);
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        // Dates into any column that is not a date column become their display text.
        return column.type == sql::FieldType::DateTime ? v : QVariant(sql::displayText(v));
    default:
        return v;
    }
}

} // namespace

AccessPlan planAccessImport(const QList<mdb::SourceTable>& source, const sql::Catalog& target, bool createMissing,
                            const QStringList& only)
{
    AccessPlan plan;
    // Case-folded, so a second source table differing only in case from one created here is listed
    // as unplaced instead of made twice.
    QSet<QString> madeHere; // tables this plan creates, folded
    for (const mdb::SourceTable& st : source) {
        const sql::TableInfo* t = target.table(st.name);
        // An empty `only` admits every table; otherwise one case-insensitive match is enough.
        bool allowed = only.isEmpty();
        for (const QString& o : only)
            allowed = allowed || o.compare(st.name, Qt::CaseInsensitive) == 0;
        // A table filtered out, or absent from the target without creation asked for, is listed
        // whole and gets no plan.
        if (!allowed || (!t && !createMissing)) {
            plan.unplacedTables.append(st.name);
            continue;
        }
        AccessTablePlan p;
        p.source = st.name;
        if (t) {
            p.target = t->name;
            for (int i = 0; i < st.columns.size(); ++i) {
                const mdb::SourceColumn& c = st.columns[i];
                const int at = t->columnIndex(c.name);
                if (at < 0)
                    p.unplaced.append(QStringLiteral("%1 (não existe na tabela %2)").arg(c.name, t->name));
                else if (!placeable(c.type))
                    p.unplaced.append(QStringLiteral("%1 (%2)").arg(c.name, typeName(c.type)));
                else {
                    // sourceColumns and targetColumns grow together, so entry i of one pairs with
                    // entry i of the other; copyAccessTables relies on this.
                    p.sourceColumns.append(i);
                    p.targetColumns.append(t->columns[at].name);
                }
            }
        } else {
            if (madeHere.contains(st.name.toCaseFolded())) {
                plan.unplacedTables.append(st.name);
                continue;
            }
            madeHere.insert(st.name.toCaseFolded());
            p.target = st.name;
            QStringList defs;
            QSet<QString> seen;
            for (int i = 0; i < st.columns.size(); ++i) {
                const mdb::SourceColumn& c = st.columns[i];
                if (!placeable(c.type)) {
                    p.unplaced.append(QStringLiteral("%1 (%2)").arg(c.name, typeName(c.type)));
                    continue;
                }
                // Repeated column names, compared case-folded, keep the first; later ones are
                // dropped without being listed as unplaced.
                if (seen.contains(c.name.toCaseFolded()))
                    continue;
                seen.insert(c.name.toCaseFolded());
                defs.append(definition(c));
                p.sourceColumns.append(i);
                p.targetColumns.append(c.name);
            }
            // No placeable column means no table can be made.
            if (defs.isEmpty()) {
                plan.unplacedTables.append(st.name);
                continue;
            }
            p.create = QStringLiteral("CREATE TABLE %1 (%2)").arg(sql::bracket(st.name), defs.join(QStringLiteral(", ")));
        }
        // An existing table that shares no usable column with the source is listed too.
        if (p.targetColumns.isEmpty()) {
            plan.unplacedTables.append(st.name);
            continue;
        }
        plan.tables.append(p);
    }
    return plan;
}

QStringList nonEmptyTargets(sql::Database& db, const AccessPlan& plan)
{
    QStringList out;
    for (const AccessTablePlan& p : plan.tables) {
        // Tables this plan creates start empty, and a target named by two plans is checked only
        // once.
        if (!p.create.isEmpty() || out.contains(p.target))
            continue;
        sql::ResultSet rs;
        // A failed count or an empty result leaves the table out of the list.
        if (db.query(QStringLiteral("SELECT Count(*) FROM ") + sql::bracket(p.target), &rs) && !rs.isEmpty()
            && rs.value(0, 0).toLongLong() > 0)
            out.append(p.target);
    }
    return out;
}

sql::Status copyAccessTables(mdb::TableSource& source, sql::Database& db, const AccessPlan& plan,
                             QList<AccessCount>* counts, const std::function<void(const QString&, qint64)>& progress)
{
    // Cleared first, so after a failure it holds only the tables finished before it.
    counts->clear();
    for (const AccessTablePlan& p : plan.tables) {
        if (!p.create.isEmpty()) {
            const sql::Status s = db.execute(p.create);
            if (!s)
                return sql::Status::error(QStringLiteral("Tabela %1: %2").arg(p.target, s.message()));
            // Refreshed so that the catalog lookup below finds the table just made.
            db.refreshCatalog();
        }
        const sql::TableInfo* t = db.catalog().table(p.target);
        if (!t)
            return sql::Status::error(QStringLiteral("A tabela %1 não existe no destino.").arg(p.target));
        QList<sql::ColumnInfo> columns;
        QStringList names, holders;
        for (int i = 0; i < p.targetColumns.size(); ++i) {
            // The target's column info is kept so valueFor can convert each value to that column's
            // type.
            columns.append(t->columns[t->columnIndex(p.targetColumns[i])]);
            names.append(sql::bracket(p.targetColumns[i]));
            // Placeholder ":vN" matches the parameter named "vN" built for each row below.
            holders.append(QStringLiteral(":v%1").arg(i));
        }
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(sql::bracket(p.target), names.join(QStringLiteral(", ")),
                                        holders.join(QStringLiteral(", ")));
        qint64 n = 0;
        sql::Status failed;
        sql::Params params;
        QString readError;
        const bool read = source.readRows(
            p.source,
            [&](const mdb::SourceRow& row) {
                params.clear();
                for (int i = 0; i < p.sourceColumns.size(); ++i)
                    params.append({QStringLiteral("v%1").arg(i), valueFor(row.value(p.sourceColumns[i]), columns[i])});
                const sql::Status s = db.execute(insert, params);
                if (!s) {
                    failed = sql::Status::error(
                        QStringLiteral("Tabela %1, registro %2: %3").arg(p.source).arg(n + 1).arg(s.message()));
                    // Returning false asks readRows to stop at this row.
                    return false;
                }
                ++n;
                // With 2500 rows, progress is told at 1000 and 2000, and the final 2500 comes
                // after the read.
                if (progress && n % 1000 == 0)
                    progress(p.target, n);
                return true;
            },
            &readError);
        // Checked before the read result so that the message names the refused row.
        if (!failed)
            return failed;
        if (!read)
            return sql::Status::error(QStringLiteral("Tabela %1: %2").arg(p.source, readError));
        if (progress)
            progress(p.target, n);
        counts->append({p.target, n});
    }
    return {};
}

sql::Status fillEmptyReferenceTables(sql::Database& db)
{
    QSet<QString> checked, empty;
    // Reference rows may hold several rows for one table; each table is counted only on its first
    // row.
    for (const Schema::Row& row : Schema::referenceRows()) {
        if (!checked.contains(row.table)) {
            checked.insert(row.table);
            sql::ResultSet rs;
            const sql::Status s = db.query(QStringLiteral("SELECT Count(*) FROM ") + sql::bracket(row.table), &rs);
            if (!s)
                return s;
            if (!rs.isEmpty() && rs.value(0, 0).toLongLong() == 0)
                empty.insert(row.table);
        }
        // A table empty at that first count gets all its reference rows, although it stops being
        // empty after the first insert.
        if (!empty.contains(row.table))
            continue;
        QStringList names, values;
        for (const QString& c : row.columns)
            names.append(sql::bracket(c));
        for (const QString& v : row.values)
            values.append(sql::quote(v));
        const sql::Status s = db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                             .arg(sql::bracket(row.table), names.join(QStringLiteral(", ")),
                                                  values.join(QStringLiteral(", "))));
        if (!s)
            return s;
    }
    return {};
}

} // namespace ulvex
