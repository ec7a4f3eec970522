#include "exchange/core/XlsImport.h"

#include "sqlengine/Values.h"

#include <QFileInfo>

namespace ulvex {

using sheet::CellValue;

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
    QStringList names;
    const int n = sheet.columnCount();
    for (int c = 0; c < n; ++c) {
        const QString heading = sheet.cell(0, c).toText().trimmed();
        names.append(heading.isEmpty() ? QStringLiteral("F%1").arg(c + 1) : heading);
    }
    return names;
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

} // namespace

XlsImportResult XlsImport::run(const sheet::Sheet& sheet, const QString& destination)
{
    XlsImportResult result;
    const XlsVariant variant = xlsVariant(destination);
    QStringList names = xlsColumnNames(sheet);
    if (variant.allButLast && !names.isEmpty())
        names.removeLast();
    auto fail = [&](int row, const QString& reason, const QString& statement = {}) {
        result.outcome = XlsImportResult::Outcome::Failed;
        result.failedRow = row;
        result.reason = reason;
        result.statement = statement;
        result.inserted = 0;
        result.skipped = 0;
        return result;
    };
    if (names.isEmpty())
        return fail(sheet.firstRow, QStringLiteral("A planilha não tem colunas para importar."));

    m_db.refreshCatalog();
    const sql::TableInfo* table = m_db.catalog().table(destination);
    if (!table)
        return fail(0, QStringLiteral("A tabela %1 não existe no banco de dados.").arg(destination));
    QList<const sql::ColumnInfo*> columns;
    QStringList bracketed, holders;
    for (int c = 0; c < names.size(); ++c) {
        const int at = table->columnIndex(names[c]);
        if (at < 0)
            return fail(sheet.firstRow, QStringLiteral("A coluna \"%1\" da planilha não existe na tabela %2.")
                                            .arg(names[c], destination));
        columns.append(&table->columns.at(at));
        bracketed.append(sql::bracket(names[c]));
        holders.append(QStringLiteral(":v%1").arg(c));
    }
    const QString head = QStringLiteral("INSERT INTO ") + sql::bracket(destination) + QLatin1Char('(')
                         + bracketed.join(QStringLiteral(", ")) + QStringLiteral(") VALUES(");
    const QString insert = head + holders.join(QStringLiteral(", ")) + QLatin1Char(')');
    const QString known = QStringLiteral(
        "SELECT Count(*) FROM [Entidades Fiscalizadas] WHERE [NOME DA ENTIDADE] = :nome AND [Data] = :data "
        "AND [FREQUÊNCIA] = :freq");

    sql::WriteTransaction tx(m_db);
    if (!tx.status())
        return fail(sheet.firstRow, tx.status().message());
    // Translated and prepared once for every row.
    sql::Params sample;
    for (int c = 0; c < names.size(); ++c)
        sample.append({QStringLiteral("v%1").arg(c), QString()});
    sql::Status prepared;
    const std::unique_ptr<sql::PreparedStatement> inserter = m_db.prepareStatement(insert, sample, &prepared);
    if (!inserter)
        return fail(sheet.firstRow, prepared.message());

    const int total = xlsRowCount(sheet);
    const int dataRows = int(sheet.rows.size()) - 1;
    QString previousKey;
    bool havePrevious = false;
    QVariantList values;
    values.reserve(names.size());
    for (int i = 0; i < dataRows; ++i) {
        const int r = i + 1;
        const int sheetRow = sheet.firstRow + r;
        const CellValue& key = sheet.cell(r, 0);
        if (key.isBlank() && (!variant.stopNeedsSecond || sheet.cell(r, 1).isBlank()))
            break;

        bool skip = false;
        if (variant.skip == XlsVariant::Skip::RepeatedKey) {
            const QString k = key.toText();
            skip = havePrevious && k == previousKey;
            previousKey = k;
            havePrevious = true;
        } else if (variant.skip == XlsVariant::Skip::KnownEntity) {
            // Already present: a row with the same entity name, date and frequency.
            QVariant date;
            if (key.kind() == CellValue::Kind::Date)
                date = key.dateVariant();
            else if (key.kind() == CellValue::Kind::Number)
                date = CellValue::date(key.numberValue()).dateVariant();
            else if (sql::values::parseDate(key.textValue(), sql::values::DateOrder::DayMonthYear))
                date = key.textValue();
            if (date.isValid()) {
                sql::ResultSet rs;
                const sql::Status s = m_db.query(known,
                                                 {{QStringLiteral("nome"), sheet.cell(r, 1).toText()},
                                                  {QStringLiteral("data"), date},
                                                  {QStringLiteral("freq"), sheet.cell(r, 5).toText()}},
                                                 &rs);
                if (!s)
                    return fail(sheetRow, s.message());
                skip = !rs.isEmpty() && rs.value(0, 0).toLongLong() > 0;
            }
        }

        if (skip) {
            ++result.skipped;
        } else {
            values.clear();
            for (int c = 0; c < names.size(); ++c) {
                const CellValue& cell = sheet.cell(r, c);
                if (variant.pavdDates && cell.isBlank() && isPavdDate(names[c]))
                    values.append(QDate(1990, 1, 1));
                else
                    values.append(valueFor(cell, columns[c]));
            }
            auto written = [&] {
                QStringList quoted;
                for (const QVariant& v : std::as_const(values))
                    quoted.append(sql::quote(shown(v)));
                return head + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
            };
            if (showStatement)
                showStatement(written());
            const sql::Status s = inserter->execute(values);
            if (!s)
                return fail(sheetRow, s.message(), written());
            ++result.inserted;
        }
        if (progress && !progress(r, total)) {
            result.outcome = XlsImportResult::Outcome::Cancelled;
            result.failedRow = sheetRow;
            result.inserted = 0;
            result.skipped = 0;
            return result;
        }
    }
    const sql::Status c = tx.commit();
    if (!c)
        return fail(0, c.message());
    return result;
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
