/*
 * Presents the rows of one SQL statement as a navigable, editable record set over a sql::Database.
 * A cursor opened on the statement is read in fixed-size pages kept in a small cache that drops
 * the least recently used page, and the row count is learned from a short page or asked of the
 * cursor once. A current row, begin and end flags and a state (inactive, browse, edit, insert)
 * drive navigation, and each move first ends a pending edit by posting or cancelling it. Edits go
 * to a buffer beside a copy of the original row with a change flag per column; an insert adds a
 * virtual row at the current place that shifts the cursor rows after it down by one. Posting
 * writes an UPDATE or INSERT to the update table, locating the row by its keys or plain values,
 * and after an insert or delete the cursor is reopened and the row found again by its key.
 */
#include "data/module/Dataset.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <functional>

namespace ulvex {

namespace {

// Rows per fetch when findRow scans the whole result, both for the one-column projection and for
// the whole-row pass; it is independent of the cache page size and those reads bypass the page
// cache.
constexpr int kScanChunk = 2000;

// Null and the empty string count alike, so a cleared text field matches a Null column; setValue
// stores both as Null.
bool isEmptyValue(const QVariant& v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// Two empties match each other and nothing else; values of one type compare directly; values of
// different types compare by their sql::displayText, so a value read back with another type than
// it was stored with can still match.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (isEmptyValue(a) || isEmptyValue(b))
        return isEmptyValue(a) && isEmptyValue(b);
    if (a.typeId() == b.typeId())
        return a == b;
    return sql::displayText(a) == sql::displayText(b);
}

// Only integer and double types count; numeric text does not, so locate compares such a cell as
// text.
bool isNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// Text used by locate: Null gives an empty string, dates and date-times go through
// sql::displayText so they compare as shown, and a bool becomes "1" or "0", so true matches a
// search for "1".
QString valueText(const QVariant& v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return sql::displayText(v);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return v.toString();
    }
}

} // namespace

Dataset::Dataset(QObject* parent) : QObject(parent) {}

Dataset::Dataset(const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
}

Dataset::~Dataset() = default;

// Setting the pointer already held keeps the dataset open; any other database closes it first,
// since the cursor and cached pages came from the old one.
void Dataset::setDatabase(sql::Database* db)
{
    if (db == m_db)
        return;
    close();
    m_db = db;
}

// Any statement, even identical text, closes the dataset; open() must be called again to read it.
void Dataset::setCommandText(const QString& statement)
{
    close();
    m_commandText = statement;
}

// Names are stored without a leading colon and matched case-insensitively, so ":Id" and "id" set
// the same entry; an unknown name is appended, keeping earlier parameters in their order.
void Dataset::setParam(const QString& name, const QVariant& value)
{
    QString bare = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    for (sql::Param& p : m_params) {
        if (p.name.compare(bare, Qt::CaseInsensitive) == 0) {
            p.value = value;
            return;
        }
    }
    m_params.append(sql::Param{bare, value});
}

// Same name rules as setParam; an unknown name gives an invalid QVariant.
QVariant Dataset::param(const QString& name) const
{
    QString bare = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    for (const sql::Param& p : m_params) {
        if (p.name.compare(bare, Qt::CaseInsensitive) == 0)
            return p.value;
    }
    return {};
}

// An explicitly set table wins. Otherwise every column that reports a source table must name the
// same one, compared case-insensitively; columns with no table, such as expressions, are skipped.
// Columns from A plus a computed column give A; columns from A and B give an empty name, and post
// and remove then fail.
QString Dataset::updateTable() const
{
    if (!m_updateTable.isEmpty())
        return m_updateTable;
    QString table;
    for (const sql::ColumnInfo& c : m_columns) {
        if (c.table.isEmpty())
            continue;
        if (table.isEmpty())
            table = c.table;
        else if (table.compare(c.table, Qt::CaseInsensitive) != 0)
            return {}; // columns of several tables: no single place to write
    }
    return table;
}

// Explicit keys win; otherwise the primary-key columns of the update table in the catalog, or,
// when it has none, all its auto-number columns. Empty with no database, no single update table or
// no catalog entry, in which case whereForRow matches on plain column values.
QStringList Dataset::keyFields() const
{
    if (!m_keyFields.isEmpty())
        return m_keyFields;
    QStringList keys;
    if (!m_db)
        return keys;
    const sql::TableInfo* table = m_db->catalog().table(updateTable());
    if (!table)
        return keys;
    for (const sql::ColumnInfo& c : table->columns) {
        if (c.primaryKey)
            keys << c.name;
    }
    if (keys.isEmpty()) {
        for (const sql::ColumnInfo& c : table->columns) {
            if (c.type == sql::FieldType::AutoNumber)
                keys << c.name;
        }
    }
    return keys;
}

// Rows held in cached pages now, not the size of the result.
int Dataset::cachedRows() const
{
    int n = 0;
    for (const Page& p : m_pages)
        n += int(p.rows.size());
    return n;
}

// At least one row per page; the cache is emptied because page numbers depend on the page size.
// The current row and known count stay as they are.
void Dataset::setPageSize(int rows)
{
    m_pageSize = qMax(1, rows);
    resetCache();
}

// ---------------------------------------------------------------- open/close

sql::Status Dataset::openCursor()
{
    // Shared by open, requery, post and remove; each error carries the statement text so it can be
    // shown with the message.
    if (!m_db)
        return sql::Status::error(QStringLiteral("Sem conexão com o banco de dados."), m_commandText);
    if (m_commandText.trimmed().isEmpty())
        return sql::Status::error(QStringLiteral("Nenhum comando SQL foi definido."), m_commandText);
    sql::Status status;
    std::unique_ptr<sql::Cursor> cursor = m_db->openCursor(m_commandText, m_params, &status);
    // A null cursor with an ok status still counts as failure, with a generic message.
    if (!cursor)
        return status.ok() ? sql::Status::error(QStringLiteral("Falha ao abrir a consulta."),
                                                m_commandText)
                           : status;
    m_cursor = std::move(cursor);
    // Columns, cache and count are replaced together, since the cached pages and count describe
    // the previous cursor.
    m_columns = m_cursor->columns();
    resetCache();
    m_count = -1;
    // The first page tells the count at once when the result is small.
    QList<sql::Row> rows;
    // Reading page 0 at once lets open see an empty result without counting; on failure the new
    // cursor is dropped again.
    sql::Status st = m_cursor->fetch(0, m_pageSize, &rows);
    if (!st) {
        m_cursor.reset();
        return st;
    }
    // A short first page gives the exact count: with 50 rows per page and 12 rows read, the count
    // is 12; a full page leaves it unknown until a short page or cursorCount fixes it.
    if (rows.size() < m_pageSize && m_count < 0)
        m_count = rows.size();
    // A fresh use stamp ranks page 0 as the most recently used.
    m_pages.insert(0, Page{rows, ++m_useClock});
    return {};
}

sql::Status Dataset::open()
{
    // Opening an open dataset changes nothing and succeeds.
    if (isOpen())
        return {};
    sql::Status st = openCursor();
    m_lastError = st;
    if (!st)
        return st;
    // The first row becomes current, or -1 when empty; virtualCount may make the cursor count its
    // rows when page 0 was full.
    m_row = virtualCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_row < 0;
    m_buffer.clear();
    m_original.clear();
    m_changed.clear();
    setState(DatasetState::Browse);
    emit opened();
    emit dataReset();
    emit rowChanged();
    return {};
}

void Dataset::close()
{
    // Already closed means no cursor and inactive state; a second close sends no signals.
    if (!isOpen() && m_state == DatasetState::Inactive)
        return;
    // A pending edit or insert is dropped without writing.
    m_cursor.reset();
    resetCache();
    m_count = -1;
    m_row = -1;
    m_bof = m_eof = true;
    m_buffer.clear();
    m_original.clear();
    m_changed.clear();
    m_insertAt = -1;
    setState(DatasetState::Inactive);
    emit closed();
    emit dataReset();
    emit rowChanged();
}

// A closed dataset is simply opened; an open one rereads its statement and tries to stay on the
// same row.
sql::Status Dataset::requery()
{
    if (!isOpen())
        return open();
    // Values of the current row, taken before the cursor is replaced, identify it afterwards; in
    // insert state they come from the new row's buffer.
    sql::Row keyRow;
    if (m_row >= 0)
        keyRow = rowAt(m_row);
    qint64 oldRow = m_row;
    // A pending edit or insert is discarded, not posted.
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert) {
        m_buffer.clear();
        m_insertAt = -1;
    }
    m_cursor.reset();
    sql::Status st = openCursor();
    m_lastError = st;
    // On failure the dataset closes and the error stays as the last error.
    if (!st) {
        close();
        m_lastError = st;
        return st;
    }
    setState(DatasetState::Browse);
    emit dataReset();
    locateAfterRequery(keyRow, oldRow);
    return {};
}

// Picks the current row after the cursor was reopened, comparing only the key columns of keyRow:
// first at the old place, then at the last row, then by searching the whole result. With no match
// the old place is clamped into range, so fallback 7 with 5 rows left gives row 4; an empty result
// gives -1.
void Dataset::locateAfterRequery(const sql::Row& keyRow, qint64 fallback)
{
    const qint64 count = virtualCount();
    qint64 target = -1;
    QList<int> keyCols;
    for (const QString& k : keyFields()) {
        int c = fieldIndex(k);
        if (c >= 0)
            keyCols << c;
    }
    // Each key column must match by sameValue; with no key columns or no saved row nothing matches
    // and the position falls back to the old place.
    auto matches = [&](qint64 row) {
        if (row < 0 || row >= count || keyCols.isEmpty() || keyRow.isEmpty())
            return false;
        const sql::Row* r = cachedRow(row);
        if (!r)
            return false;
        for (int c : keyCols) {
            if (c >= keyRow.size() || c >= r->size() || !sameValue(keyRow.at(c), r->at(c)))
                return false;
        }
        return true;
    };
    // The two single-row checks read at most two pages, while findRow may scan the whole result,
    // so they run first.
    if (count > 0) {
        if (matches(fallback))
            target = fallback;
        else if (matches(count - 1))
            target = count - 1;
        else if (!keyCols.isEmpty() && !keyRow.isEmpty()) {
            // The first key column filters candidates; every key column confirms them.
            target = findRow(keyCols.first(), [&](const QVariant& v) {
                return sameValue(keyRow.at(keyCols.first()), v);
            }, [&](const sql::Row& r) {
                for (int c : keyCols) {
                    if (c >= keyRow.size() || c >= r.size() || !sameValue(keyRow.at(c), r.at(c)))
                        return false;
                }
                return true;
            });
        }
        if (target < 0)
            target = qBound<qint64>(0, fallback, count - 1);
    }
    m_row = target;
    // bof is set at row 0 or -1, but eof only when empty: landing on the last row does not set it.
    m_bof = m_row <= 0;
    m_eof = count == 0;
    emit rowChanged();
}

// ---------------------------------------------------------------- columns

int Dataset::fieldIndex(const QString& name) const
{
    // A bracketed name such as "[Nome]" finds the column Nome; names compare case-folded and the
    // first of duplicate names wins.
    QString bare = name;
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
        bare = bare.mid(1, bare.size() - 2);
    const QString folded = bare.toCaseFolded();
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].name.toCaseFolded() == folded)
            return i;
    }
    return -1;
}

QStringList Dataset::fieldNames() const
{
    QStringList names;
    for (const sql::ColumnInfo& c : m_columns)
        names << c.name;
    return names;
}

// When closed, a temporary cursor is opened just to read column info and dropped on return, so the
// dataset stays closed and its cache untouched.
sql::Status Dataset::refreshColumns()
{
    if (isOpen()) {
        m_columns = m_cursor->columns();
        return {};
    }
    if (!m_db)
        return sql::Status::error(QStringLiteral("Sem conexão com o banco de dados."), m_commandText);
    sql::Status st;
    std::unique_ptr<sql::Cursor> cursor = m_db->openCursor(m_commandText, m_params, &st);
    if (!cursor)
        return st.ok() ? sql::Status::error(QStringLiteral("Falha ao abrir a consulta."), m_commandText)
                       : st;
    m_columns = cursor->columns();
    return {};
}

// ---------------------------------------------------------------- page cache

void Dataset::resetCache()
{
    m_pages.clear();
    // Use stamps only rank pages within the cache, so the clock restarts with it.
    m_useClock = 0;
}

// Returns a cursor row, not counting an inserted row, through the cache: page = row / page size,
// and a miss fetches the whole page. With 100 rows per page, row 250 is row 50 of page 2, which
// holds rows 200 to 299. Null for a negative row, a row past the known count, a failed fetch (kept
// as the last error) or a row past the end of a short page.
const sql::Row* Dataset::cachedRow(qint64 cursorRow)
{
    if (!m_cursor || cursorRow < 0)
        return nullptr;
    const qint64 page = cursorRow / m_pageSize;
    auto it = m_pages.find(page);
    if (it == m_pages.end()) {
        // A known count spares a fetch past the end.
        if (m_count >= 0 && cursorRow >= m_count)
            return nullptr;
        QList<sql::Row> rows;
        sql::Status st = m_cursor->fetch(page * m_pageSize, m_pageSize, &rows);
        if (!st) {
            m_lastError = st;
            return nullptr;
        }
        // Eviction comes before the insertion, so the cache never holds more than m_maxPages; the
        // oldest stamp is found by a linear scan.
        if (m_pages.size() >= m_maxPages) {
            // Drop the page used longest ago.
            auto oldest = m_pages.begin();
            for (auto p = m_pages.begin(); p != m_pages.end(); ++p) {
                if (p.value().used < oldest.value().used)
                    oldest = p;
            }
            m_pages.erase(oldest);
        }
        // A short page fixes the count: page 3 of 100 rows returning 40 gives 340, and an empty
        // page 3 gives 300.
        if (rows.size() < m_pageSize && m_count < 0)
            m_count = page * m_pageSize + rows.size();
        it = m_pages.insert(page, Page{rows, 0});
    }
    it.value().used = ++m_useClock;
    const qint64 index = cursorRow - page * m_pageSize;
    if (index >= it.value().rows.size())
        return nullptr;
    // The pointer refers into the cache and is used before any later fetch can evict its page.
    return &it.value().rows.at(index);
}

qint64 Dataset::cursorCount()
{
    if (!m_cursor)
        return 0;
    // The cursor is asked once; a negative answer is kept as 0.
    if (m_count < 0) {
        qint64 n = m_cursor->rowCount();
        m_count = qMax<qint64>(0, n);
    }
    return m_count;
}

qint64 Dataset::virtualCount()
{
    // A pending insert counts as one more row than the cursor holds.
    return cursorCount() + (m_state == DatasetState::Insert ? 1 : 0);
}

// Probes by loading the row's page when the count is unknown, so no full count is needed; a row
// past the inserted one maps to the cursor row one lower, so with an insert at 3, row 5 is cursor
// row 4.
bool Dataset::rowExists(qint64 row)
{
    if (row < 0 || !m_cursor)
        return false;
    if (m_count >= 0)
        return row < virtualCount();
    if (m_state == DatasetState::Insert && row == m_insertAt)
        return true;
    qint64 cursorRow = (m_state == DatasetState::Insert && row > m_insertAt) ? row - 1 : row;
    return cachedRow(cursorRow) != nullptr;
}

sql::Row Dataset::emptyRow() const
{
    // One Null per column: the shape of a new row and of a row that could not be read.
    sql::Row row;
    row.reserve(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i)
        row.append(QVariant());
    return row;
}

// Row as the views see it: the inserted row comes from the buffer and rows after it are read one
// cursor row lower; in edit state the current row comes from the buffer, so unsaved values show.
sql::Row Dataset::rowAt(qint64 row)
{
    if (m_state == DatasetState::Insert) {
        if (row == m_insertAt)
            return m_buffer;
        if (row > m_insertAt)
            --row;
    } else if (m_state == DatasetState::Edit && row == m_row) {
        return m_buffer;
    }
    const sql::Row* r = cachedRow(row);
    return r ? *r : emptyRow();
}

QVariant Dataset::valueAt(qint64 row, int column)
{
    // Same mapping as rowAt for one value; a column out of range gives an invalid QVariant.
    if (column < 0 || column >= m_columns.size())
        return {};
    if (m_state == DatasetState::Insert) {
        if (row == m_insertAt)
            return m_buffer.value(column);
        if (row > m_insertAt)
            --row;
    } else if (m_state == DatasetState::Edit && row == m_row) {
        return m_buffer.value(column);
    }
    const sql::Row* r = cachedRow(row);
    return r ? r->value(column) : QVariant();
}

// ---------------------------------------------------------------- position

qint64 Dataset::recordCount()
{
    return isOpen() ? virtualCount() : 0;
}

qint64 Dataset::recNo() const
{
    // One-based; 0 when there is no current row.
    return m_row + 1;
}

bool Dataset::isEmpty()
{
    return recordCount() == 0;
}

// Posts when anything changed, otherwise cancels. A failed post is reported through errorOccurred
// and returns false, so the move is abandoned and the row stays pending.
bool Dataset::endPending()
{
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert)
        return true;
    if (modified()) {
        sql::Status st = post();
        if (!st) {
            emit errorOccurred(st);
            return false;
        }
        return true;
    }
    cancel();
    return true;
}

// No range check here: callers bound the target first. rowChanged is sent only when the index
// changes.
bool Dataset::moveTo(qint64 row)
{
    if (!isOpen())
        return false;
    if (!endPending())
        return false;
    const bool changed = row != m_row;
    m_row = row;
    if (changed)
        emit rowChanged();
    return true;
}

bool Dataset::first()
{
    if (!isOpen() || !endPending())
        return false;
    // Flags are set before moving, so an empty result leaves both bof and eof set.
    const bool empty = virtualCount() == 0;
    m_bof = true;
    m_eof = empty;
    if (empty)
        return false;
    return moveTo(0);
}

bool Dataset::last()
{
    if (!isOpen() || !endPending())
        return false;
    // This may make the cursor count every row when the count is still unknown.
    const qint64 count = virtualCount();
    m_eof = true;
    m_bof = count == 0;
    if (count == 0)
        return false;
    return moveTo(count - 1);
}

bool Dataset::next()
{
    if (!isOpen() || !endPending())
        return false;
    // rowExists needs no full count; stepping past the end only sets eof and keeps the current
    // row.
    if (m_row < 0 || !rowExists(m_row + 1)) {
        m_eof = true;
        return false;
    }
    m_bof = false;
    m_eof = false;
    return moveTo(m_row + 1);
}

bool Dataset::prior()
{
    if (!isOpen() || !endPending())
        return false;
    // At the first row, or with no row, only bof is set.
    if (m_row <= 0) {
        m_bof = true;
        return false;
    }
    m_bof = false;
    m_eof = false;
    return moveTo(m_row - 1);
}

bool Dataset::moveBy(qint64 delta)
{
    if (!isOpen() || delta == 0)
        return false;
    const qint64 count = virtualCount();
    if (count == 0)
        return false;
    // The target is clamped and the flags tell which edge was hit: from row 3, a move by -10 lands
    // on 0 with bof set; in 8 rows, a move by +10 lands on 7 with eof set.
    const qint64 target = qBound<qint64>(0, m_row + delta, count - 1);
    m_bof = m_row + delta < 0;
    m_eof = m_row + delta >= count;
    return moveTo(target);
}

bool Dataset::setRecNo(qint64 recNo)
{
    if (!isOpen())
        return false;
    // Picking the new row itself is a no-op and the row stays pending.
    if (m_state == DatasetState::Insert && recNo - 1 == m_insertAt)
        return true;
    if (m_state == DatasetState::Insert) {
        // Ending the new row (dropped, or saved and read again) moves the rows
        // after it: the row picked is found again by its key.
        if (recNo < 1 || recNo > virtualCount())
            return false;
        // The picked row is read before the insert ends, because ending it shifts positions. With
        // an insert at 2 and record 6 picked, the view row 5 is cursor row 4, which is the place
        // searched after the insert is posted or dropped.
        const sql::Row picked = rowAt(recNo - 1);
        const qint64 place = recNo - 1 > m_insertAt ? recNo - 2 : recNo - 1;
        if (!endPending())
            return false;
        locateAfterRequery(picked, place);
        return m_row >= 0;
    }
    // Outside insert state, a move outside 1..count is refused after any pending edit has already
    // been ended.
    if (!endPending())
        return false;
    const qint64 count = virtualCount();
    if (recNo < 1 || recNo > count)
        return false;
    m_bof = false;
    m_eof = false;
    return moveTo(recNo - 1);
}

// Returns the offset of the last ORDER BY outside quotes and brackets, or -1. A candidate "o" must
// start the text or follow whitespace or ")": "SELECT * FROM T ORDER BY A" gives 16, while a
// bracketed name holding those words is skipped.
int Dataset::orderByPosition(const QString& sql)
{
    // The last ORDER BY outside quotes and brackets.
    int found = -1;
    QChar quote;
    bool bracket = false;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (bracket) {
            if (c == QLatin1Char(']'))
                bracket = false;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            bracket = true;
        } else if ((c == QLatin1Char('o') || c == QLatin1Char('O'))
                   && (i == 0 || sql.at(i - 1).isSpace() || sql.at(i - 1) == QLatin1Char(')'))) {
            static const QRegularExpression orderBy(QStringLiteral("^order\\s+by\\b"),
                                                    QRegularExpression::CaseInsensitiveOption);
            if (orderBy.match(QStringView(sql).mid(i)).hasMatch())
                found = i;
        }
    }
    return found;
}

// Returns the cursor row, not counting an inserted row, of the first row accepted by rowMatches,
// or -1. matches tests one column value and only narrows the search; rowMatches decides.
qint64 Dataset::findRow(int column, const std::function<bool(const QVariant&)>& matches,
                        const std::function<bool(const sql::Row&)>& rowMatches)
{
    // This may make the cursor count its rows.
    const qint64 count = cursorCount();
    if (count == 0 || column < 0 || column >= m_columns.size())
        return -1;
    // Rows already in memory from the top first.
    for (qint64 page = 0;; ++page) {
        // Only pages contiguous from page 0 are checked; the first missing page ends this pass,
        // while a short page means the whole result was seen and nothing matched.
        auto it = m_pages.constFind(page);
        if (it == m_pages.cend())
            break;
        const QList<sql::Row>& rows = it.value().rows;
        for (int i = 0; i < rows.size(); ++i) {
            if (rowMatches(rows[i]))
                return page * m_pageSize + i;
        }
        if (rows.size() < m_pageSize)
            return -1;
    }
    // Then the one column alone, which reads far less than whole rows; the row
    // found is checked against the dataset itself, since rows that tie in the
    // statement's order could come back in another order.
    QString inner = m_commandText.trimmed();
    // Trailing semicolons are removed so the statement can be nested as a subquery.
    while (inner.endsWith(QLatin1Char(';')))
        inner = inner.left(inner.size() - 1).trimmed();
    QString projection = QStringLiteral("SELECT ") + sql::bracket(m_columns[column].name)
                         + QStringLiteral(" FROM (") + inner + QStringLiteral(")");
    // Without an ORDER BY the rows of one table come in the order of its
    // auto-number key; the projection alone could take another road (an index).
    if (orderByPosition(inner) < 0) {
        // Only a single key column of auto-number type gives an order to add.
        const QStringList keys = keyFields();
        const int k = keys.size() == 1 ? fieldIndex(keys.first()) : -1;
        if (k >= 0 && m_columns[k].type == sql::FieldType::AutoNumber)
            projection += QStringLiteral(" ORDER BY ") + sql::bracket(m_columns[k].name);
    }
    sql::Status st;
    std::unique_ptr<sql::Cursor> scan;
    // If the projection cannot be opened, scan stays null and the search falls to whole rows.
    if (m_db && !inner.isEmpty())
        scan = m_db->openCursor(projection, m_params, &st);
    // The column must come back as the dataset reads it: the same type, or
    // plain text and numbers, which read the same without a declared type.
    const sql::FieldType own = m_columns[column].type;
    // Dates, doubles and yes/no columns that come back untyped are not trusted, and take the
    // whole-row pass.
    const bool sameKind =
        scan && scan->columns().size() == 1
        && (scan->columns().first().type == own
            || (scan->columns().first().type == sql::FieldType::Unknown
                && (own == sql::FieldType::Text || own == sql::FieldType::Memo
                    || own == sql::FieldType::Integer || own == sql::FieldType::AutoNumber)));
    if (sameKind) {
        bool complete = true;
        // The first value that matches is checked against the dataset's own row at the same
        // position: a hit at offset 2000 plus 15 checks cursor row 2015, and if that row fails,
        // the orders differ and whole rows are read instead.
        for (qint64 offset = 0; offset < count; offset += kScanChunk) {
            QList<sql::Row> rows;
            if (!scan->fetch(offset, kScanChunk, &rows)) {
                complete = false;
                break;
            }
            for (int i = 0; i < rows.size(); ++i) {
                if (!rows[i].isEmpty() && matches(rows[i].first())) {
                    const sql::Row* r = cachedRow(offset + i);
                    if (r && rowMatches(*r))
                        return offset + i;
                    complete = false; // the orders differ: read whole rows
                    break;
                }
            }
            // A failed or short chunk ends the scan.
            if (!complete || rows.size() < kScanChunk)
                break;
        }
        // A full scan without any hit proves no row matches, so no whole rows are read.
        if (complete)
            return -1;
    }
    // Whole rows, in the dataset's own order.
    for (qint64 offset = 0; offset < count; offset += kScanChunk) {
        QList<sql::Row> rows;
        st = m_cursor->fetch(offset, kScanChunk, &rows);
        // A read failure becomes the last error; the result -1 is the same as not found.
        if (!st) {
            m_lastError = st;
            return -1;
        }
        for (int i = 0; i < rows.size(); ++i) {
            if (rowMatches(rows[i]))
                return offset + i;
        }
        if (rows.size() < kScanChunk)
            break;
    }
    return -1;
}

bool Dataset::locate(const QString& field, const QVariant& value, LocateOptions options)
{
    if (!isOpen())
        return false;
    const int column = fieldIndex(field);
    if (column < 0)
        return false;
    // The pending edit ends first, so the state is browse and the row found by findRow needs no
    // shift for an inserted row.
    if (!endPending())
        return false;
    // The wanted text is computed once and shared by every comparison.
    const QString wanted = valueText(value);
    const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool numericWanted = isNumeric(value);
    // A Null cell matches a Null value or one with empty text. Numbers compare as doubles unless
    // partialKey is set, so 5 matches 5.0; otherwise text compares whole or as a prefix under the
    // case option, so a partial "Ma" finds "Maria".
    auto matches = [&](const QVariant& v) {
        if (v.isNull())
            return value.isNull() || wanted.isEmpty();
        if (numericWanted && isNumeric(v) && !options.partialKey)
            return v.toDouble() == value.toDouble();
        const QString text = valueText(v);
        if (options.partialKey)
            return text.startsWith(wanted, cs);
        return text.compare(wanted, cs) == 0;
    };
    const qint64 row = findRow(column, matches, [&](const sql::Row& r) {
        return column < r.size() && matches(r.at(column));
    });
    if (row < 0)
        return false;
    // When nothing matches, position and flags stay as they were.
    m_bof = m_eof = false;
    return moveTo(row);
}

// ---------------------------------------------------------------- values

QVariant Dataset::value(int column) const
{
    // In edit or insert state the value comes from the buffer; otherwise it is read through the
    // cache, which a read may fill, hence the const_cast.
    if (column < 0 || column >= m_columns.size() || m_row < 0)
        return {};
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert)
        return m_buffer.value(column);
    return const_cast<Dataset*>(this)->valueAt(m_row, column);
}

QVariant Dataset::value(const QString& field) const
{
    return value(fieldIndex(field));
}

QString Dataset::text(const QString& field) const
{
    return sql::displayText(value(field));
}

bool Dataset::setValue(int column, const QVariant& v)
{
    // Only in edit or insert state; auto-number columns are refused, as the database assigns them.
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert)
        return false;
    if (column < 0 || column >= m_columns.size())
        return false;
    if (m_columns[column].type == sql::FieldType::AutoNumber)
        return false;
    // Empty text is stored as Null. The same value with the same type is accepted without signals
    // or flag change.
    const QVariant stored = isEmptyValue(v) ? QVariant() : v;
    if (sameValue(m_buffer.value(column), stored) && m_buffer.value(column).typeId() == stored.typeId())
        return true;
    m_buffer[column] = stored;
    // The flag is recomputed against the original row, so typing back what was read clears it
    // again.
    m_changed[column] = !sameValue(m_original.value(column), stored)
                        || (m_state == DatasetState::Insert && !stored.isNull());
    emit fieldChanged(m_columns[column].name);
    // The row reported is the one the views show: the inserted row during insert, else the current
    // row.
    emit rowUpdated(m_state == DatasetState::Insert ? m_insertAt : m_row);
    return true;
}

bool Dataset::setValue(const QString& field, const QVariant& v)
{
    return setValue(fieldIndex(field), v);
}

// Expects a valid column index. Empty text gives Null. Dates are tried as day/month/year, then
// with a time; integers through toLongLong; doubles accept a decimal comma, so "3,5" gives 3.5 but
// "1.234,5" stays text; yes/no accepts 1, -1, true, sim and 0, false, não in any case. Text that
// parses as none of these is returned as given, untrimmed.
QVariant Dataset::convertText(int column, const QString& text) const
{
    if (text.isEmpty())
        return {};
    const QString t = text.trimmed();
    switch (m_columns[column].type) {
    case sql::FieldType::DateTime: {
        for (const char* format : {"dd/MM/yyyy", "d/M/yyyy"}) {
            QDate d = QDate::fromString(t, QLatin1String(format));
            if (d.isValid())
                return d;
        }
        for (const char* format : {"dd/MM/yyyy hh:mm:ss", "d/M/yyyy h:mm:ss", "dd/MM/yyyy hh:mm"}) {
            QDateTime dt = QDateTime::fromString(t, QLatin1String(format));
            if (dt.isValid())
                return dt;
        }
        return text;
    }
    case sql::FieldType::Integer: {
        bool ok = false;
        qlonglong n = t.toLongLong(&ok);
        return ok ? QVariant(n) : QVariant(text);
    }
    case sql::FieldType::Double: {
        bool ok = false;
        QString n = t;
        n.replace(QLatin1Char(','), QLatin1Char('.'));
        double d = n.toDouble(&ok);
        return ok ? QVariant(d) : QVariant(text);
    }
    case sql::FieldType::YesNo: {
        const QString l = t.toLower();
        if (l == QLatin1String("1") || l == QLatin1String("-1") || l == QLatin1String("true")
            || l == QLatin1String("sim"))
            return true;
        if (l == QLatin1String("0") || l == QLatin1String("false") || l == QStringLiteral("não"))
            return false;
        return text;
    }
    default:
        return text;
    }
}

bool Dataset::setText(const QString& field, const QString& text)
{
    // An unknown field is refused before conversion, which needs a valid column.
    const int column = fieldIndex(field);
    if (column < 0)
        return false;
    return setValue(column, convertText(column, text));
}

bool Dataset::isFieldChanged(int column) const
{
    // Out of range, or any column in browse state (no flags then), gives false.
    return column >= 0 && column < m_changed.size() && m_changed[column];
}

bool Dataset::modified() const
{
    for (bool c : m_changed) {
        if (c)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- editing

void Dataset::setState(DatasetState state)
{
    // stateChanged is sent only on a real change.
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

bool Dataset::edit()
{
    if (!isOpen())
        return false;
    // Editing while already editing or inserting keeps the pending row.
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert)
        return true;
    // With no current row, or no rows at all, editing starts an insert instead.
    if (virtualCount() == 0 || m_row < 0)
        return insert();
    // The original row is kept beside the buffer so the change flags and the WHERE of the update
    // can use what was read.
    m_original = rowAt(m_row);
    m_buffer = m_original;
    m_changed = QList<bool>(m_columns.size(), false);
    setState(DatasetState::Edit);
    return true;
}

bool Dataset::insert()
{
    if (!isOpen())
        return false;
    // A pending edit or insert is posted or cancelled first; if that fails, no insert starts.
    if (!endPending())
        return false;
    // The row before the insert is remembered so cancel can return to it.
    m_rowBeforeInsert = m_row;
    const qint64 at = m_row < 0 ? 0 : m_row;
    // Sent before m_insertAt is set, so views still see the old row layout at that moment.
    emit rowAboutToBeInserted(at);
    m_insertAt = at;
    m_original = emptyRow();
    m_buffer = emptyRow();
    m_changed = QList<bool>(m_columns.size(), false);
    m_row = m_insertAt;
    setState(DatasetState::Insert);
    emit rowInserted(m_insertAt);
    emit rowChanged();
    return true;
}

void Dataset::cancel()
{
    // Edit drops the buffer and the row shows its read values again; insert removes the virtual
    // row and returns to the row before it, clamped into range; browse does nothing.
    if (m_state == DatasetState::Edit) {
        m_buffer.clear();
        m_original.clear();
        m_changed.clear();
        setState(DatasetState::Browse);
        emit rowUpdated(m_row);
        emit rowChanged();
    } else if (m_state == DatasetState::Insert) {
        const qint64 at = m_insertAt;
        emit rowAboutToBeRemoved(at);
        m_buffer.clear();
        m_original.clear();
        m_changed.clear();
        m_insertAt = -1;
        setState(DatasetState::Browse);
        emit rowRemoved(at);
        const qint64 count = virtualCount();
        m_row = count == 0 ? -1 : qBound<qint64>(0, m_rowBeforeInsert, count - 1);
        m_bof = m_row <= 0;
        m_eof = count == 0;
        emit rowChanged();
    }
}

// Builds a WHERE matching the row by its values in original, appending one parameter named k plus
// the column index per non-Null value: key ID in column 0 holding 42 gives a term ID = :k0 with k0
// = 42. The k names keep apart from the v names of an UPDATE's SET list. Returns empty with error
// set when a key is not a query column or no column is usable.
QString Dataset::whereForRow(const sql::Row& original, sql::Params* params, QString* error) const
{
    QStringList terms;
    const QStringList keys = keyFields();
    QList<int> cols;
    if (!keys.isEmpty()) {
        for (const QString& k : keys) {
            int c = fieldIndex(k);
            if (c < 0) {
                *error = QStringLiteral("A chave %1 não está entre os campos da consulta.").arg(k);
                return {};
            }
            cols << c;
        }
    } else {
        // No key: the row is the one whose every plain column holds these values.
        for (int c = 0; c < m_columns.size(); ++c) {
            const sql::FieldType t = m_columns[c].type;
            if (t != sql::FieldType::Memo && t != sql::FieldType::Unknown
                && t != sql::FieldType::Double)
                cols << c;
        }
    }
    if (cols.isEmpty()) {
        *error = QStringLiteral("A consulta não tem uma chave para localizar o registro.");
        return {};
    }
    for (int c : cols) {
        const QVariant v = original.value(c);
        const QString name = sql::bracket(m_columns[c].name);
        // Nulls need Is Null, since = never matches Null.
        if (v.isNull()) {
            terms << name + QStringLiteral(" Is Null");
        } else {
            const QString p = QStringLiteral("k%1").arg(c);
            terms << name + QStringLiteral(" = :") + p;
            params->append(sql::Param{p, v});
        }
    }
    return terms.join(QStringLiteral(" And "));
}

sql::Status Dataset::post()
{
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert)
        return {};
    // A wrapper, when set, runs around the write and its status is what post returns.
    if (m_postWrapper) {
        const PostWrapper wrapper = m_postWrapper; // it may replace itself
        return wrapper([this] { return postRow(); });
    }
    return postRow();
}

sql::Status Dataset::postRow()
{
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert)
        return {};
    if (!m_db)
        return sql::Status::error(QStringLiteral("Sem conexão com o banco de dados."));
    const QString table = updateTable();
    if (table.isEmpty()) {
        m_lastError = sql::Status::error(
            QStringLiteral("Não foi possível identificar a tabela onde gravar o registro."));
        return m_lastError;
    }

    if (m_state == DatasetState::Edit) {
        // An edit with nothing changed ends like cancel and writes nothing.
        if (!modified()) {
            cancel();
            return {};
        }
        QStringList sets;
        sql::Params params;
        // Only changed columns are written.
        for (int c = 0; c < m_columns.size(); ++c) {
            if (!m_changed[c])
                continue;
            const QString p = QStringLiteral("v%1").arg(c);
            sets << sql::bracket(m_columns[c].name) + QStringLiteral(" = :") + p;
            params.append(sql::Param{p, m_buffer.at(c)});
        }
        QString error;
        // The row is located by the values read, so a key changed in this edit still finds it.
        const QString where = whereForRow(m_original, &params, &error);
        if (where.isEmpty()) {
            m_lastError = sql::Status::error(error);
            return m_lastError;
        }
        const QString statement = QStringLiteral("UPDATE ") + sql::bracket(table)
                                  + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
                                  + QStringLiteral(" WHERE ") + where;
        sql::ExecResult result;
        sql::Status st = m_db->execute(statement, params, &result);
        // No row affected counts as failure.
        if (st && result.rowsAffected == 0)
            st = sql::Status::error(QStringLiteral("O registro não foi encontrado para gravação: "
                                                   "ele pode ter sido alterado ou apagado por "
                                                   "outro usuário."),
                                    statement);
        m_lastError = st;
        if (!st)
            return st; // the row stays pending
        // The row keeps its place; the page holds the new values.
        const sql::Row saved = m_buffer;
        // In edit state the current row is also the cursor row. Only a cached page is patched; an
        // evicted page is fetched again from the database when next needed.
        const qint64 page = m_row / m_pageSize;
        auto it = m_pages.find(page);
        if (it != m_pages.end() && m_row - page * m_pageSize < it.value().rows.size())
            it.value().rows[m_row - page * m_pageSize] = saved;
        m_buffer.clear();
        m_original.clear();
        m_changed.clear();
        setState(DatasetState::Browse);
        emit rowUpdated(m_row);
        emit rowChanged();
        return {};
    }

    // Insert.
    QStringList names;
    QStringList values;
    sql::Params params;
    // Columns not typed, or typed back to Null, are left out of the statement.
    for (int c = 0; c < m_columns.size(); ++c) {
        if (!m_changed[c] || m_buffer.at(c).isNull())
            continue;
        const QString p = QStringLiteral("v%1").arg(c);
        names << sql::bracket(m_columns[c].name);
        values << QStringLiteral(":") + p;
        params.append(sql::Param{p, m_buffer.at(c)});
    }
    // The statement then names just the first non-auto-number column, with Null.
    if (names.isEmpty()) {
        // A row with nothing typed: every column Null.
        for (int c = 0; c < m_columns.size(); ++c) {
            if (m_columns[c].type != sql::FieldType::AutoNumber) {
                names << sql::bracket(m_columns[c].name);
                values << QStringLiteral("Null");
                break;
            }
        }
    }
    const QString statement = QStringLiteral("INSERT INTO ") + sql::bracket(table)
                              + QStringLiteral(" (") + names.join(QStringLiteral(", "))
                              + QStringLiteral(") VALUES (") + values.join(QStringLiteral(", "))
                              + QStringLiteral(")");
    sql::ExecResult result;
    sql::Status st = m_db->execute(statement, params, &result);
    m_lastError = st;
    if (!st)
        return st;
    // The key row for relocation takes the new auto-number from lastInsertId, when positive, in
    // every auto-number column.
    sql::Row keyRow = m_buffer;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].type == sql::FieldType::AutoNumber && result.lastInsertId > 0)
            keyRow[c] = qlonglong(result.lastInsertId);
    }
    // The insert place is the fallback position after rereading.
    const qint64 at = m_insertAt;
    m_buffer.clear();
    m_original.clear();
    m_changed.clear();
    m_insertAt = -1;
    m_state = DatasetState::Browse; // the requery below reports the change
    sql::Status rq = [&] {
        m_cursor.reset();
        return openCursor();
    }();
    if (!rq) {
        close();
        m_lastError = rq;
        return {}; // the row was written; only the reread failed
    }
    emit stateChanged(DatasetState::Browse);
    emit dataReset();
    locateAfterRequery(keyRow, at);
    return {};
}

sql::Status Dataset::remove()
{
    if (!isOpen())
        return sql::Status::error(QStringLiteral("A consulta está fechada."));
    // Removing a pending new row only cancels it.
    if (m_state == DatasetState::Insert) {
        cancel();
        return {};
    }
    // A pending edit is dropped and the row as last read is deleted.
    if (m_state == DatasetState::Edit)
        cancel();
    if (m_row < 0 || virtualCount() == 0)
        return sql::Status::error(QStringLiteral("Não há registro para apagar."));
    const QString table = updateTable();
    if (table.isEmpty()) {
        m_lastError = sql::Status::error(
            QStringLiteral("Não foi possível identificar a tabela de onde apagar o registro."));
        return m_lastError;
    }
    // Taken after cancel, so these are the values read, which locate the row.
    const sql::Row row = rowAt(m_row);
    sql::Params params;
    QString error;
    const QString where = whereForRow(row, &params, &error);
    if (where.isEmpty()) {
        m_lastError = sql::Status::error(error);
        return m_lastError;
    }
    const QString statement = QStringLiteral("DELETE FROM ") + sql::bracket(table)
                              + QStringLiteral(" WHERE ") + where;
    sql::ExecResult result;
    sql::Status st = m_db->execute(statement, params, &result);
    // No row affected counts as failure.
    if (st && result.rowsAffected == 0)
        st = sql::Status::error(QStringLiteral("O registro não foi encontrado: ele pode ter sido "
                                               "apagado por outro usuário."),
                                statement);
    m_lastError = st;
    if (!st)
        return st;
    // After rereading, the same index is kept, clamped into range: deleting row 4 of 5 leaves row
    // 3; deleting the only row leaves -1.
    const qint64 at = m_row;
    m_cursor.reset();
    sql::Status rq = openCursor();
    // The row is already deleted; a failed reread closes the dataset yet still returns ok, the
    // error kept as the last error.
    if (!rq) {
        close();
        m_lastError = rq;
        return {};
    }
    emit dataReset();
    const qint64 count = virtualCount();
    m_row = count == 0 ? -1 : qMin(at, count - 1);
    m_bof = m_row <= 0;
    m_eof = count == 0;
    emit rowChanged();
    return {};
}

} // namespace ulvex
