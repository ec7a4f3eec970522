#pragma once

// A dataset: a statement in the program's dialect with its named parameters,
// opened on the database through the engine layer, with a current row, the
// states browse / edit / insert and the usual dataset rules:
//   - moving to another row or starting an insert first ends a pending edit
//     or insert, saving it when a field changed and dropping it otherwise;
//   - starting an edit while one is pending changes nothing;
//   - deleting while a new row is pending drops that row.
// Rows are read on demand in pages, so a dataset over a large table holds
// only the pages it has shown; RecordCount is exact.

#include "sqlengine/Database.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace ulvex {

enum class DatasetState { Inactive, Browse, Edit, Insert };

struct LocateOptions {
    bool caseInsensitive = false; // compare text without regard to case
    bool partialKey = false;      // the field's text starts with the value
};

class Dataset : public QObject {
    Q_OBJECT
public:
    explicit Dataset(QObject* parent = nullptr);
    Dataset(const QString& name, QObject* parent = nullptr);
    ~Dataset() override;

    void setDatabase(sql::Database* db);
    sql::Database* database() const { return m_db; }

    // The statement. Setting it closes an open dataset.
    void setCommandText(const QString& statement);
    const QString& commandText() const { return m_commandText; }

    // Named parameters (`:name`), matched without regard to case.
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    const sql::Params& params() const { return m_params; }
    void clearParams() { m_params.clear(); }

    // Where posts and deletes are written. By default the table the columns
    // come from and its primary key in the catalog.
    void setUpdateTable(const QString& table) { m_updateTable = table; }
    void setKeyFields(const QStringList& fields) { m_keyFields = fields; }
    QString updateTable() const;
    QStringList keyFields() const;

    // Rows per page read from the engine, and pages kept in memory.
    void setPageSize(int rows);
    int pageSize() const { return m_pageSize; }
    void setMaxPages(int pages) { m_maxPages = qMax(2, pages); }
    // Rows held in memory by the page cache.
    int cachedRows() const;

    // Opening and closing. `open` on an open dataset does nothing.
    sql::Status open();
    void close();
    // Reads the statement again; the current row stays the one with the same
    // key where it can, else the same position.
    sql::Status requery();
    bool isOpen() const { return m_cursor != nullptr; }
    bool active() const { return isOpen(); }
    DatasetState state() const { return m_state; }
    const sql::Status& lastError() const { return m_lastError; }

    // Column definitions, kept after closing.
    const QList<sql::ColumnInfo>& columns() const { return m_columns; }
    int fieldCount() const { return int(m_columns.size()); }
    // Without regard to case; -1 when absent.
    int fieldIndex(const QString& name) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    QStringList fieldNames() const;
    // Reads the statement's columns again, also while closed.
    sql::Status refreshColumns();

    // Position. RecNo is 1-based, 0 when there is no row.
    qint64 recordCount();
    qint64 recNo() const;
    bool isEmpty();
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool first();
    bool prior();
    bool next();
    bool last();
    bool moveBy(qint64 delta);
    bool setRecNo(qint64 recNo);
    // Moves to the first row whose field matches; the row stays when none does.
    bool locate(const QString& field, const QVariant& value, LocateOptions options = {});

    // The current row (the pending buffer while editing or inserting).
    QVariant value(const QString& field) const;
    QVariant value(int column) const;
    QString text(const QString& field) const;
    bool isNull(const QString& field) const { return value(field).isNull(); }
    // Only in edit or insert state; false otherwise or for an unknown field.
    bool setValue(const QString& field, const QVariant& value);
    bool setValue(int column, const QVariant& value);
    // Text as typed: converted by the column's type (dd/MM/yyyy dates, numbers,
    // Yes/No); empty text is Null. Text that does not convert is kept as text
    // and refused by the database when posted.
    bool setText(const QString& field, const QString& text);
    bool isFieldChanged(int column) const;
    bool modified() const;

    // Where the statement's own ORDER BY starts (outside quotes and
    // brackets); -1 when it has none.
    static int orderByPosition(const QString& sql);

    // Any row, 0-based (the grid reads through this).
    QVariant valueAt(qint64 row, int column);
    sql::Row rowAt(qint64 row);

    // Editing.
    bool edit();
    bool insert();
    sql::Status post();
    // Runs every save of an edit or insert (post, and the one on the way to
    // a move or an insert) through `wrapper`, which calls `save` and may run
    // statements of its own around it in one transaction. Empty: saves directly.
    using PostWrapper = std::function<sql::Status(const std::function<sql::Status()>& save)>;
    void setPostWrapper(PostWrapper wrapper) { m_postWrapper = std::move(wrapper); }
    void cancel();
    sql::Status remove();

signals:
    void opened();
    void closed();
    // The rows were read again or changed wholesale.
    void dataReset();
    // The current row moved or its values were reloaded.
    void rowChanged();
    void stateChanged(ulvex::DatasetState state);
    // A field of the current row was set.
    void fieldChanged(const QString& field);
    // The values of one row changed (0-based).
    void rowUpdated(qint64 row);
    // A pending new row is about to appear at / leave the 0-based position,
    // and has done so.
    void rowAboutToBeInserted(qint64 row);
    void rowInserted(qint64 row);
    void rowAboutToBeRemoved(qint64 row);
    void rowRemoved(qint64 row);
    // A save done on the way to a move or an insert failed.
    void errorOccurred(const sql::Status& status);

private:
    struct Page {
        QList<sql::Row> rows;
        quint64 used = 0;
    };

    sql::Status openCursor();
    sql::Status postRow();
    // Position of the first row that matches, -1 when none: `matches` tests
    // the column's value, `rowMatches` a whole row.
    qint64 findRow(int column, const std::function<bool(const QVariant&)>& matches,
                   const std::function<bool(const sql::Row&)>& rowMatches);
    void resetCache();
    const sql::Row* cachedRow(qint64 cursorRow);
    bool rowExists(qint64 row);
    qint64 cursorCount();
    qint64 virtualCount();
    bool endPending();
    bool moveTo(qint64 row);
    void setState(DatasetState state);
    void loadCurrent();
    sql::Row emptyRow() const;
    QString whereForRow(const sql::Row& original, sql::Params* params, QString* error) const;
    int keyColumnInCatalog(const sql::TableInfo& table) const;
    QVariant convertText(int column, const QString& text) const;
    void locateAfterRequery(const sql::Row& keyRow, qint64 fallback);

    sql::Database* m_db = nullptr;
    QString m_commandText;
    sql::Params m_params;
    QString m_updateTable;
    QStringList m_keyFields;

    std::unique_ptr<sql::Cursor> m_cursor;
    QList<sql::ColumnInfo> m_columns;
    qint64 m_count = -1; // rows of the cursor; -1 until known
    QHash<qint64, Page> m_pages;
    quint64 m_useClock = 0;
    int m_pageSize = 200;
    int m_maxPages = 16;

    qint64 m_row = -1; // 0-based current row; -1 when none
    bool m_bof = true;
    bool m_eof = true;
    DatasetState m_state = DatasetState::Inactive;
    sql::Row m_buffer;   // the row being edited or inserted
    sql::Row m_original; // its values before the edit
    QList<bool> m_changed;
    PostWrapper m_postWrapper;
    qint64 m_insertAt = -1;  // position of the pending new row
    qint64 m_rowBeforeInsert = -1;
    sql::Status m_lastError;
};

} // namespace ulvex

Q_DECLARE_METATYPE(ulvex::DatasetState)
