#pragma once

// A database whose tables are read whole, row by row: the Access reader
// implements it, and tests feed the same interface from memory.

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace ulvex::mdb {

enum class SourceType {
    Boolean, Byte, Integer, LongInteger, Currency, Single, Double, DateTime, Binary, Text, Ole, Memo,
    Guid, Numeric, Other
};

struct SourceColumn {
    QString name;
    SourceType type = SourceType::Text;
    int width = 0;           // characters of a text column
    bool autoNumber = false; // numbered by the database on insert
};

struct SourceTable {
    QString name;
    QList<SourceColumn> columns;
};

// One row: a value per column, in column order. Values are null, QString,
// qlonglong, double, bool, QDate (a date without time of day) or QDateTime
// (UTC, so that no time falls into a daylight-saving gap); binary columns
// give QByteArray.
using SourceRow = QVariantList;

class TableSource {
public:
    virtual ~TableSource() = default;
    // The user tables, system tables left out.
    virtual QList<SourceTable> tables() = 0;
    // Reads every row of a table; `row` returns false to stop. False with
    // `error` when the table cannot be read.
    virtual bool readRows(const QString& table, const std::function<bool(const SourceRow&)>& row,
                          QString* error) = 0;
};

// Tables held in memory.
class MemoryTableSource : public TableSource {
public:
    void addTable(SourceTable table, QList<SourceRow> rows)
    {
        m_tables.append(std::move(table));
        m_rows.append(std::move(rows));
    }
    QList<SourceTable> tables() override { return m_tables; }
    bool readRows(const QString& table, const std::function<bool(const SourceRow&)>& row, QString* error) override
    {
        for (int i = 0; i < m_tables.size(); ++i) {
            if (m_tables[i].name != table)
                continue;
            for (const SourceRow& r : m_rows[i])
                if (!row(r))
                    break;
            return true;
        }
        if (error)
            *error = QStringLiteral("tabela inexistente: %1").arg(table);
        return false;
    }

private:
    QList<SourceTable> m_tables;
    QList<QList<SourceRow>> m_rows;
};

} // namespace ulvex::mdb
