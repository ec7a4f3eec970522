#pragma once

// The tables of the main database: every table and column the program
// touches, with types, widths, keys and lookup indexes, and the reference
// rows the windows expect to find in a new database.

#include "sqlengine/Database.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ulvex {

class Schema {
public:
    struct Column {
        QString name;
        // Column type in the program's dialect: TEXT(n), MEMO, INTEGER,
        // COUNTER, DOUBLE, DATETIME, YESNO.
        QString type;
    };
    struct Index {
        QString name;
        QStringList columns;
    };
    struct Table {
        QString name;
        QList<Column> columns;
        QList<Index> indexes;
        // Column by exact name; nullptr when absent.
        const Column* column(const QString& columnName) const;
        QStringList columnNames() const;
    };
    // One reference row: the table and its values by column, in statement order.
    struct Row {
        QString table;
        QStringList columns;
        QStringList values;
    };

    // Every table of the main database, in creation order.
    static const QList<Table>& tables();
    // Table by exact name; nullptr when absent.
    static const Table* table(const QString& name);

    // CREATE TABLE and CREATE INDEX statements in the dialect, in order.
    static QStringList createStatements();
    // The rows a new database starts with.
    static const QList<Row>& referenceRows();

    // Creates every table and index and inserts the reference rows, in one
    // write transaction. The database should be empty.
    static sql::Status create(sql::Database& db);

    // The case child tables, linked to the cases by `Pasta`.
    static const QStringList& caseChildTables();
    // The key that names one row of a case child table (an auto-number).
    static constexpr const char* kChaveLinha = "ID";
    // Brings a main database from before the child tables had their row key
    // up to date: each child table without it is rebuilt with it, values and
    // row order kept, in one write transaction. Ok at once when nothing is missing.
    static sql::Status addChildRowKeys(sql::Database& db);

    // Creates the indexes of the schema that a main database from before them
    // lacks (tables it does not hold are left alone). Ok at once when none is missing.
    static sql::Status addMissingIndexes(sql::Database& db);

    // The seven inspection outcome texts, in the order of their codes.
    static const QStringList& outcomes();
    // The station states: index 0, 1, 2.
    static const QStringList& stationStates();
    // Street types of `Logradouro`, in the order of their codes.
    static const QStringList& streetTypes();
    // Case criteria of `Critérios`: the code of each is its index here, which
    // is also its place in the list ordered by definition.
    static const QStringList& criteria();
    // Index of the criterion a new case starts with.
    static constexpr int kDefaultCriterion = 3;
    // Actions of `AÇÃO`, in the order of their codes.
    static const QStringList& actions();
    // Manufacturers of `Fabricante`, in the order of their codes.
    static const QStringList& manufacturers();

    // Names of the yearly copies of the inspected-entities table.
    static QStringList yearlyEntityTables();
};

} // namespace ulvex
