#include "exchange/core/XlsImport.h"

#include "sqlengine/Values.h"

#include <QFileInfo>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ulvex {

using sheet::CellValue;

namespace {

const CellValue kBlank;

// A row's cells from the sheet's first used column; beyond them, empty.
struct RowView {
    RowView() = default;
    explicit RowView(const sheet::CellRow& row, qsizetype left = 0)
    {
        if (row.size() > left) {
            cells = row.constData() + left;
            size = row.size() - left;
        }
    }
    const CellValue& at(int column) const { return column >= 0 && column < size ? cells[column] : kBlank; }

    const CellValue* cells = nullptr;
    qsizetype size = 0;
};

// Column names of the first row, `count` of them: an empty heading is F + column number.
QStringList columnNames(const RowView& first, int count)
{
    QStringList names;
    for (int c = 0; c < count; ++c) {
        const QString heading = first.at(c).toText().trimmed();
        names.append(heading.isEmpty() ? QStringLiteral("F%1").arg(c + 1) : heading);
    }
    return names;
}

} // namespace

XlsVariant xlsVariant(const QString& d)
{
    XlsVariant v;
    if (d == QStringLiteral("Denúncias_Radar_Pendentes")) {
        v.allButLast = true;
        v.skip = XlsVariant::Skip::RepeatedKey;
    } else if (d == QStringLiteral("Entidades Interrompidas - 2002")
               || d == QStringLiteral("Entidades Fiscalizadas - 2003")
               || d == QStringLiteral("Entidades Fiscalizadas - 2004")
               || d == QStringLiteral("Entidades Fiscalizadas - 2005")) {
        v.allButLast = true;
    } else if (d == QStringLiteral("Entidades Fiscalizadas - 2006")) {
        v.stopNeedsSecond = true;
    } else if (d == QStringLiteral("Entidades Fiscalizadas")) {
        v.stopNeedsSecond = true;
        v.skip = XlsVariant::Skip::KnownEntity;
    } else if (d == QStringLiteral("Controle PAVDs_RD")) {
        v.stopNeedsSecond = true;
        v.pavdDates = true;
    }
    return v;
}

QStringList xlsColumnNames(const sheet::Sheet& sheet)
{
    return columnNames(sheet.rows.isEmpty() ? RowView() : RowView(sheet.rows.first()), sheet.columnCount());
}

int xlsRowCount(const sheet::Sheet& sheet)
{
    int n = 0;
    while (n + 1 < sheet.rows.size() && !sheet.cell(n + 1, 0).isBlank())
        ++n;
    return n;
}

QString xlsDestinationFor(const QString& fileName, const QStringList& destinations)
{
    QString stem = QFileInfo(fileName).fileName();
    for (const QLatin1StringView ext : {QLatin1StringView(".xlsx"), QLatin1StringView(".xls")}) {
        if (stem.endsWith(ext, Qt::CaseInsensitive)) {
            stem.chop(ext.size());
            break;
        }
    }
    // The office's workbooks of 2003 and 2004 carry the older name.
    static const QList<QPair<QString, QString>> older = {
        {QStringLiteral("Entidades Interrompidas - 2003"), QStringLiteral("Entidades Fiscalizadas - 2003")},
        {QStringLiteral("Entidades Interrompidas - 2004"), QStringLiteral("Entidades Fiscalizadas - 2004")},
    };
    QString wanted = stem;
    for (const auto& [file, table] : older)
        if (stem.compare(file, Qt::CaseInsensitive) == 0)
            wanted = table;
    for (const QString& d : destinations)
        if (d.compare(wanted, Qt::CaseInsensitive) == 0)
            return d;
    return QString();
}

namespace {

bool isPavdDate(const QString& column)
{
    const QString up = column.toUpper();
    return up == QStringLiteral("DATA DENÚNCIA") || up == QStringLiteral("DATA SOLICITAÇÃO");
}

// The value a cell gives a column: typed for the column, so that what the
// sheet holds is what is stored.
QVariant valueFor(const CellValue& cell, const sql::ColumnInfo* column)
{
    const sql::FieldType type = column ? column->type : sql::FieldType::Unknown;
    switch (cell.kind()) {
    case CellValue::Kind::Empty:
        return QStringLiteral("");
    case CellValue::Kind::Text:
        return cell.textValue();
    case CellValue::Kind::Number:
        if (type == sql::FieldType::DateTime) {
            const CellValue asDate = CellValue::date(cell.numberValue());
            if (asDate.kind() == CellValue::Kind::Date)
                return asDate.dateVariant();
        }
        if (sql::values::isNumericType(type) || type == sql::FieldType::YesNo)
            return cell.numberValue();
        return cell.toText();
    case CellValue::Kind::Date:
        if (type == sql::FieldType::DateTime)
            return cell.dateVariant();
        if (sql::values::isNumericType(type))
            return cell.dayNumber();
        return cell.toText();
    }
    return QVariant();
}

QString shown(const QVariant& v)
{
    if (v.typeId() == QMetaType::Double)
        return sheet::numberText(v.toDouble());
    return sql::displayText(v);
}

// The copy itself, row by row, whichever way the rows come: the first row
// names the columns, then each data row is checked against the
// destination's rules and inserted, all in one write transaction that is
// rolled back unless finish() commits it.
class Copier {
public:
    enum class Step { Go, Stop, Failed, Cancelled };

    Copier(sql::Database& db, const XlsImport& import, const QString& destination)
        : m_db(db), m_import(import), m_destination(destination), m_variant(xlsVariant(destination))
    {
    }

    XlsImportResult result;

    // Names the columns from the first row (`columns` wide, its sheet row
    // `firstRow`) and prepares the insert. False when the copy cannot start.
    bool begin(const RowView& first, int columns, int firstRow)
    {
        m_firstRow = firstRow;
        m_names = columnNames(first, columns);
        if (m_variant.allButLast && !m_names.isEmpty())
            m_names.removeLast();
        if (m_names.isEmpty())
            return fail(firstRow, QStringLiteral("A planilha não tem colunas para importar."));

        m_db.refreshCatalog();
        const sql::TableInfo* table = m_db.catalog().table(m_destination);
        if (!table)
            return fail(0, QStringLiteral("A tabela %1 não existe no banco de dados.").arg(m_destination));
        QStringList bracketed, holders;
        for (int c = 0; c < m_names.size(); ++c) {
            const int at = table->columnIndex(m_names[c]);
            if (at < 0)
                return fail(firstRow, QStringLiteral("A coluna \"%1\" da planilha não existe na tabela %2.")
                                          .arg(m_names[c], m_destination));
            m_columns.append(&table->columns.at(at));
            m_pavd.append(m_variant.pavdDates && isPavdDate(m_names[c]));
            bracketed.append(sql::bracket(m_names[c]));
            holders.append(QStringLiteral(":v%1").arg(c));
        }
        m_head = QStringLiteral("INSERT INTO ") + sql::bracket(m_destination) + QLatin1Char('(')
                 + bracketed.join(QStringLiteral(", ")) + QStringLiteral(") VALUES(");
        const QString insert = m_head + holders.join(QStringLiteral(", ")) + QLatin1Char(')');

        m_tx.emplace(m_db);
        if (!m_tx->status())
            return fail(firstRow, m_tx->status().message());
        // Translated and prepared once for every row.
        sql::Params sample;
        for (int c = 0; c < m_names.size(); ++c)
            sample.append({QStringLiteral("v%1").arg(c), QString()});
        sql::Status prepared;
        m_inserter = m_db.prepareStatement(insert, sample, &prepared);
        if (!m_inserter)
            return fail(firstRow, prepared.message());
        m_values.reserve(m_names.size());
        return true;
    }

    // Data row `r` (1-based: the row after the first is 1) of `total`.
    Step row(int r, const RowView& row, int total)
    {
        const int sheetRow = m_firstRow + r;
        const CellValue& key = row.at(0);
        if (key.isBlank() && (!m_variant.stopNeedsSecond || row.at(1).isBlank()))
            return Step::Stop;

        bool skip = false;
        if (m_variant.skip == XlsVariant::Skip::RepeatedKey) {
            const QString k = key.toText();
            skip = m_havePrevious && k == m_previousKey;
            m_previousKey = k;
            m_havePrevious = true;
        } else if (m_variant.skip == XlsVariant::Skip::KnownEntity) {
            // Already present: a row with the same entity name, date and frequency.
            QVariant date;
            if (key.kind() == CellValue::Kind::Date)
                date = key.dateVariant();
            else if (key.kind() == CellValue::Kind::Number)
                date = CellValue::date(key.numberValue()).dateVariant();
            else if (sql::values::parseDate(key.textValue(), sql::values::DateOrder::DayMonthYear))
                date = key.textValue();
            if (date.isValid()) {
                static const QString known = QStringLiteral(
                    "SELECT Count(*) FROM [Entidades Fiscalizadas] WHERE [NOME DA ENTIDADE] = :nome AND [Data] = :data "
                    "AND [FREQUÊNCIA] = :freq");
                sql::ResultSet rs;
                const sql::Status s = m_db.query(known,
                                                 {{QStringLiteral("nome"), row.at(1).toText()},
                                                  {QStringLiteral("data"), date},
                                                  {QStringLiteral("freq"), row.at(5).toText()}},
                                                 &rs);
                if (!s)
                    return failed(sheetRow, s.message());
                skip = !rs.isEmpty() && rs.value(0, 0).toLongLong() > 0;
            }
        }

        if (skip) {
            ++result.skipped;
        } else {
            m_values.clear();
            for (int c = 0; c < m_names.size(); ++c) {
                const CellValue& cell = row.at(c);
                if (m_pavd[c] && cell.isBlank())
                    m_values.append(QDate(1990, 1, 1));
                else
                    m_values.append(valueFor(cell, m_columns[c]));
            }
            if (m_import.showStatement)
                m_import.showStatement(written());
            const sql::Status s = m_inserter->execute(m_values);
            if (!s)
                return failed(sheetRow, s.message(), written());
            ++result.inserted;
        }
        return told(r, total) ? Step::Go : Step::Cancelled;
    }

    // When the rows were counted only as they came: the rows done are all
    // there were.
    bool settle() { return m_done == m_total || told(m_done, m_done); }

    // Commits the copy.
    void finish()
    {
        const sql::Status c = m_tx->commit();
        if (!c)
            fail(0, c.message());
    }

private:
    bool told(int done, int total)
    {
        m_done = done;
        m_total = total;
        if (!m_import.progress || m_import.progress(done, total))
            return true;
        result.outcome = XlsImportResult::Outcome::Cancelled;
        result.failedRow = m_firstRow + done;
        result.inserted = 0;
        result.skipped = 0;
        return false;
    }
    bool fail(int row, const QString& reason, const QString& statement = {})
    {
        result.outcome = XlsImportResult::Outcome::Failed;
        result.failedRow = row;
        result.reason = reason;
        result.statement = statement;
        result.inserted = 0;
        result.skipped = 0;
        return false;
    }
    Step failed(int row, const QString& reason, const QString& statement = {})
    {
        fail(row, reason, statement);
        return Step::Failed;
    }
    // The insert with the row's values written in, as shown to the user.
    QString written() const
    {
        QStringList quoted;
        for (const QVariant& v : m_values)
            quoted.append(sql::quote(shown(v)));
        return m_head + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
    }

    sql::Database& m_db;
    const XlsImport& m_import;
    const QString m_destination;
    const XlsVariant m_variant;
    int m_firstRow = 1;
    QStringList m_names;
    QList<const sql::ColumnInfo*> m_columns;
    QList<bool> m_pavd; // empty dates of this column become 01/01/1990
    QString m_head;
    std::optional<sql::WriteTransaction> m_tx;
    std::unique_ptr<sql::PreparedStatement> m_inserter;
    QVariantList m_values;
    QString m_previousKey;
    bool m_havePrevious = false;
    int m_done = 0, m_total = 0; // the last progress told
};

// Rows handed from the reading thread to the copying one, a batch at a
// time, at most `bound` batches waiting.
struct Batch {
    std::vector<sheet::SheetRow> rows;
    double done = 0; // the part of the sheet read
};

class RowQueue {
public:
    explicit RowQueue(int bound) : m_bound(size_t(std::max(1, bound))) {}

    // The reader's side: waits for room; false when the copy wants no more.
    // `spent` receives a batch the copy is done with, when there is one, so
    // that its cells are freed (and its room reused) on the reader's thread.
    bool push(Batch&& batch, Batch* spent = nullptr)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stopped || m_batches.size() < m_bound; });
        if (m_stopped)
            return false;
        m_batches.push_back(std::move(batch));
        if (spent && !m_spent.empty()) {
            *spent = std::move(m_spent.back());
            m_spent.pop_back();
        }
        m_changed.notify_all();
        return true;
    }
    // The copy's side: a batch it is done with, for the reader to free.
    void recycle(Batch&& batch)
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopped && m_spent.size() <= m_bound)
            m_spent.push_back(std::move(batch));
    }
    // No more batches will come.
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }
    // The copy's side: waits for a batch; false when none will come.
    bool pop(Batch* out)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stopped || m_closed || !m_batches.empty(); });
        if (m_stopped || m_batches.empty())
            return false;
        *out = std::move(m_batches.front());
        m_batches.pop_front();
        m_changed.notify_all();
        return true;
    }
    // The copy wants no more: the reader stops at its next batch.
    void stop()
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_batches.clear();
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_batches;
    std::vector<Batch> m_spent;
    const size_t m_bound;
    bool m_closed = false;
    bool m_stopped = false;
};

// Index of a row's first cell with a value.
qsizetype firstUsed(const sheet::CellRow& cells)
{
    qsizetype i = 0;
    while (i < cells.size() && cells.at(i).kind() == CellValue::Kind::Empty)
        ++i;
    return i;
}

} // namespace

XlsImportResult XlsImport::run(const sheet::Sheet& sheet, const QString& destination)
{
    Copier copy(m_db, *this, destination);
    if (!copy.begin(sheet.rows.isEmpty() ? RowView() : RowView(sheet.rows.first()), sheet.columnCount(),
                    sheet.firstRow))
        return copy.result;
    const int total = xlsRowCount(sheet);
    const int dataRows = int(sheet.rows.size()) - 1;
    for (int i = 0; i < dataRows; ++i) {
        const Copier::Step step = copy.row(i + 1, RowView(sheet.rows.at(i + 1)), total);
        if (step == Copier::Step::Stop)
            break;
        if (step != Copier::Step::Go)
            return copy.result;
    }
    copy.finish();
    return copy.result;
}

XlsImportResult XlsImport::run(sheet::Workbook& workbook, int index, const QString& destination)
{
    auto readWhole = [&] {
        sheet::Sheet whole;
        XlsImportResult result;
        if (!workbook.readSheet(index, &whole, &result.reason, &result.problem)) {
            result.outcome = XlsImportResult::Outcome::Unreadable;
            return result;
        }
        return run(whole, destination);
    };
    // Statements are shown as they run: no attempt may be given up and made again.
    if (showStatement)
        return readWhole();

    // The reader: rows in batches into the queue, on a thread of its own.
    RowQueue queue(queuedBatches);
    sheet::RowsRead end = sheet::RowsRead::Done;
    QString readError;
    sheet::Problem readProblem = sheet::Problem::None;
    const int rowsPerBatch = std::max(1, batchRows);
    std::thread reader([&] {
        Batch batch;
        batch.rows.reserve(size_t(rowsPerBatch));
        end = workbook.readRows(
            index,
            [&](sheet::SheetRow&& row, double done) {
                batch.rows.push_back(std::move(row));
                if (batch.rows.size() < size_t(rowsPerBatch))
                    return true;
                batch.done = done;
                Batch spent;
                const bool more = queue.push(std::move(batch), &spent);
                spent.rows.clear();
                batch = std::move(spent);
                batch.rows.reserve(size_t(rowsPerBatch));
                return more;
            },
            &readError, &readProblem);
        if (end == sheet::RowsRead::Done && !batch.rows.empty()) {
            batch.done = 1;
            queue.push(std::move(batch));
        }
        queue.close();
    });
    struct Join {
        RowQueue& queue;
        std::thread& reader;
        void finish()
        {
            queue.stop();
            if (reader.joinable())
                reader.join();
        }
        ~Join() { finish(); }
    } join{queue, reader};

    // The copy, on this thread (the database's). What the sheet's used range
    // is only shows at its end: the copy goes on with the range of the first
    // rows and is made again from the whole sheet when a later row widens it.
    std::optional<Copier> copy(std::in_place, m_db, *this, destination);
    bool started = false;
    bool copying = false;     // false once the copy stopped or failed: rows are only looked at
    bool cancelled = false;
    bool widened = false;
    int firstRow = 1;
    qsizetype left = 0, width = 0;
    int expected = 0;         // sheet row number of the next data row
    Batch batch;
    while (!cancelled && !widened && queue.pop(&batch)) {
        size_t from = 0;
        if (!started) {
            started = true;
            firstRow = batch.rows.front().number;
            left = firstUsed(batch.rows.front().cells);
            for (const sheet::SheetRow& r : batch.rows) {
                left = std::min(left, firstUsed(r.cells));
                width = std::max(width, r.cells.size());
            }
            copying = copy->begin(RowView(batch.rows.front().cells, left), int(width - left), firstRow);
            expected = firstRow + 1;
            from = 1;
        }
        const int last = batch.rows.back().number - firstRow;
        const int total = batch.done > 0 ? int(std::min(double(last) / batch.done, double(sheet::kMaxRows))) : last;
        for (size_t i = from; i < batch.rows.size(); ++i) {
            const sheet::SheetRow& r = batch.rows[i];
            if (firstUsed(r.cells) < left || r.cells.size() > width) {
                widened = true;
                break;
            }
            if (!copying)
                continue;
            Copier::Step step = Copier::Step::Go;
            if (r.number > expected) // an empty row between
                step = copy->row(expected - firstRow, RowView(), std::max(total, expected - firstRow));
            if (step == Copier::Step::Go)
                step = copy->row(r.number - firstRow, RowView(r.cells, left), std::max(total, r.number - firstRow));
            expected = r.number + 1;
            if (step == Copier::Step::Cancelled) {
                cancelled = true;
                break;
            }
            copying = step == Copier::Step::Go;
        }
        queue.recycle(std::move(batch));
    }
    join.finish();

    if (cancelled)
        return copy->result;
    if (widened || end == sheet::RowsRead::ReadWhole) {
        copy.reset(); // rolled back before the copy is made again
        return readWhole();
    }
    if (end != sheet::RowsRead::Done) {
        copy.reset();
        XlsImportResult result;
        result.outcome = XlsImportResult::Outcome::Unreadable;
        result.reason = readError;
        result.problem = readProblem;
        return result;
    }
    if (!started) // no cell in the whole sheet
        copy->begin(RowView(), 0, 1);
    else if (copy->result.outcome == XlsImportResult::Outcome::Done && copy->settle())
        copy->finish();
    return copy->result;
}

QString XlsImport::countMessage(int inserted)
{
    return QStringLiteral("Foram importados ") + QString::number(inserted) + QStringLiteral(" registros da tabela");
}

QString XlsImport::failureMessage(const XlsImportResult& r, const QString& sheetName)
{
    if (r.outcome == XlsImportResult::Outcome::Cancelled)
        return QStringLiteral("Importação cancelada. Nenhum registro foi gravado.");
    QString where = r.failedRow > 0 ? QStringLiteral("Não foi possível gravar a linha %1 da planilha \"%2\".")
                                          .arg(r.failedRow)
                                          .arg(sheetName)
                                    : QStringLiteral("Não foi possível gravar a planilha \"%1\".").arg(sheetName);
    return where + QLatin1Char('\r') + r.reason + QLatin1Char('\r')
           + QStringLiteral("Nenhum registro foi importado.");
}

} // namespace ulvex
