/*
 * Shows a sheet::Sheet as a flat table whose first sheet row supplies the column titles. setSheet
 * swaps the sheet in during a model reset and derives those titles with xlsColumnNames, and the
 * read methods shift rows by one to skip the title row.
 */
#include "exchange/gui/SheetModel.h"

#include "exchange/core/XlsImport.h"

namespace ulvex {

void SheetModel::setSheet(sheet::Sheet s)
{
    beginResetModel();
    m_open = !s.rows.isEmpty() || !s.name.isEmpty();
    m_sheet = std::move(s);
    m_names = xlsColumnNames(m_sheet);
    endResetModel();
}

int SheetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || m_sheet.rows.isEmpty())
        return 0;
    // The first row holds the titles, so a sheet of 3 rows shows 2 records.
    return int(m_sheet.rows.size()) - 1;
}

int SheetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant SheetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const sheet::CellValue& c = m_sheet.cell(index.row() + 1, index.column());
    if (role == Qt::DisplayRole)
        return c.toText();
    if (role == Qt::TextAlignmentRole && c.kind() == sheet::CellValue::Kind::Number)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_names.value(section);
    // Records are numbered from 1 in the row header.
    return section + 1;
}

} // namespace ulvex
