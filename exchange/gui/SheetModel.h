#pragma once

// A sheet in a grid: the first row gives the column titles, every further
// row is one record.

#include "formats/sheet/Workbook.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace ulvex {

class SheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SheetModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setSheet(sheet::Sheet sheet);
    void clear() { setSheet({}); }
    const sheet::Sheet& sheet() const { return m_sheet; }
    bool isOpen() const { return m_open; }
    const QStringList& columnNames() const { return m_names; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    sheet::Sheet m_sheet;
    QStringList m_names;
    bool m_open = false;
};

} // namespace ulvex
