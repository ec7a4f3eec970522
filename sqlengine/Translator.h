#pragma once

// Translates statements of the program's dialect into backend SQL, using the
// catalog of the open database: names resolve without regard to case (accents
// kept distinct), values are converted by the type of the column they meet,
// text comparisons ignore case, and the dialect's functions are mapped.

#include "sqlengine/Database.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace ulvex::sql {

// Fast look-ups in a catalog; the catalog must outlive the index.
class CatalogIndex {
public:
    CatalogIndex() = default;
    explicit CatalogIndex(const Catalog& catalog);
    const TableInfo* table(const QString& name) const;
    const ColumnInfo* column(const TableInfo* table, const QString& name) const;
    static QString key(const QString& name) { return name.toCaseFolded(); }

private:
    QHash<QString, const TableInfo*> m_exact;
    QHash<QString, const TableInfo*> m_folded;
    QHash<const TableInfo*, QHash<QString, int>> m_columns; // folded name -> index
};

// One `?` of the backend statement.
struct BindSlot {
    QString param;          // dialect parameter name; empty for a constant
    QVariant constant;      // value of a constant slot
    FieldType type = FieldType::Unknown; // conversion of the parameter's text
    QString column;         // the column the value meets, for messages
    int width = 0;          // text width, checked when assigned
    int intBytes = 0;       // integer size, checked when assigned
    bool assignment = false;
};

struct Translation {
    QString sql;
    QList<BindSlot> bindSlots;
    // Types of the result columns as far as the select list tells them
    // (Unknown where it does not); used when the backend cannot tell.
    QList<FieldType> resultTypes;
    bool schemaChange = false; // CREATE, DROP or ALTER
    bool hasLimit = false;     // the statement limits its rows itself (TOP)
    bool unresolved = false;   // a table or column name was not in the catalog
    // Backend text run after the statement succeeds (the server's auto-number
    // sequence moved past a key the statement gave itself).
    QString after;
};

// Limits on a statement, checked before it is translated: its length in
// characters, its tokens (names, values, operators), and how deep its
// parentheses nest (below the engine's own parser limit, whatever the
// translation adds).
inline constexpr int kMaxStatementLength = 1000000;
inline constexpr int kMaxStatementTerms = 20000;
inline constexpr int kMaxNesting = 32;

// Translates one statement. Parameter values are needed to choose how text
// is compared; their converted values are produced by bindValues().
Status translate(const QString& statement, const Params& params, const CatalogIndex& catalog,
                 Translation* out, Dialect dialect = Dialect::Sqlite);

// Converts the parameter values for the slots of a translation.
Status bindValues(const Translation& translation, const Params& params, QVariantList* out);
// The parameter a slot takes its value from: an index into `params`, -1 for
// a constant slot, -2 when no parameter has its name.
int paramIndex(const BindSlot& slot, const Params& params);
Status missingParam(const BindSlot& slot);
// Converts one value for its slot (the slot's constant for a constant slot),
// appending it to `out`.
Status bindValue(const BindSlot& slot, const QVariant& value, QVariantList* out);

// Part of a translation-cache key: what of the parameters the translation depends on.
QString paramSignature(const Params& params);

// The messages for a text too long and a number outside an integer column.
QString widthMessage(const QString& column, int width);
QString integerMessage(const QString& column, int intBytes);

} // namespace ulvex::sql
