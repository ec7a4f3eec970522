/*
 * Keeps a table view and a dataset on the same row in both directions, and colours odd rows. The
 * grid owns a DatasetModel and a RowColourDelegate. syncFromDataset moves the view's current cell
 * to the dataset's record number when the dataset's row changes or the model's rows are reset,
 * inserted or removed. onCurrentChanged moves the dataset when the user picks another row. The
 * m_syncing flag and the model's changingRows() stop each direction from feeding back into the
 * other. The delegate draws odd records itself and leaves even records to the default painting.
 */
#include "dataui/dataaware/DBGrid.h"

#include "core/Colors.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

namespace ulvex {

// ---------------------------------------------------------------- delegate

RowColourDelegate::RowColourDelegate(QTableView* view, bool always)
    : QStyledItemDelegate(view), m_view(view), m_always(always)
{
}

void RowColourDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    // The cast gives null when the view is not a DBGrid; then only m_always can turn colouring on.
    const auto* grid = qobject_cast<const DBGrid*>(m_view);
    const bool colouring = m_always || (grid && grid->rowColouring());
    // Model rows start at 0 and record numbers at 1, so row 0 (record 1) is coloured and row 1
    // (record 2) takes the default path.
    const qint64 recNo = index.row() + 1;
    if (!colouring || recNo % 2 == 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    // The copy is filled from the model so that text, font and alignment match what the default
    // painting would use.
    initStyleOption(&opt, index);
    // Only the view's current cell counts as focused; the selection is not consulted.
    const bool focused = m_view->currentIndex() == index;
    const QColor back = colorFromBgr(focused ? kFocusedCell : kOddRow);
    const QColor fore = focused ? QColor(Qt::white) : opt.palette.color(QPalette::Text);
    painter->save();
    painter->fillRect(opt.rect, back);
    painter->setPen(fore);
    painter->setFont(opt.font);
    // The text keeps a 3-pixel margin on each side and is elided to fit; a cell 100 pixels wide
    // leaves 94 for the text.
    const QRect text = opt.rect.adjusted(3, 0, -3, 0);
    // The text is always centred vertically, while its horizontal alignment comes from the item.
    const int align = int(Qt::AlignVCenter) | int(opt.displayAlignment & Qt::AlignHorizontal_Mask);
    painter->drawText(text, align | Qt::TextSingleLine,
                      opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, text.width()));
    painter->restore();
}

// ---------------------------------------------------------------- grid

DBGrid::DBGrid(QWidget* parent) : QTableView(parent)
{
    m_model = new DatasetModel(this);
    m_delegate = new RowColourDelegate(this);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid starts read-only; setReadOnly(false) turns editing on.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows have a fixed height of the font's height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSortIndicatorShown(false);
    setWordWrap(false);
    // A title click only reports the field; the sort indicator is hidden, and sorting is left to
    // whoever receives the signal.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        emit titleClicked(m_model->fieldAt(section));
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &DBGrid::onCurrentChanged);
    // While rows come and go the view moves its current cell by itself; that
    // is no move of the user's, so the dataset is not told (changingRows).
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // Widths are applied again after every reset, because the model may have rebuilt its
        // columns.
        applyColumnWidths();
        syncFromDataset();
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DBGrid::syncFromDataset);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DBGrid::syncFromDataset);
}

void DBGrid::setDataset(Dataset* dataset)
{
    // Drops every connection from the old dataset to the grid; the model handles its own
    // connections in setDataset.
    if (Dataset* old = m_model->dataset())
        disconnect(old, nullptr, this, nullptr);
    m_model->setDataset(dataset);
    if (dataset)
        connect(dataset, &Dataset::rowChanged, this, &DBGrid::syncFromDataset);
    syncFromDataset();
}

void DBGrid::setColumns(const QList<GridColumn>& columns)
{
    m_model->setColumns(columns);
}

void DBGrid::setRowColouring(bool on)
{
    m_colouring = on;
    viewport()->update();
}

void DBGrid::setReadOnly(bool readOnly)
{
    m_model->setEditable(!readOnly);
    // With editing on, a double click, the edit key or any typed key opens an editor.
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed);
}

int DBGrid::minimumColumnWidth(int column) const
{
    // The title shows whole, and so does a date in a date column.
    int minimum = horizontalHeader()->sectionSizeHint(column);
    const Dataset* ds = m_model->dataset();
    const int field = ds ? ds->fieldIndex(m_model->fieldAt(column)) : -1;
    // For a date column the minimum is the larger of the title's hint and the width of
    // "00/00/0000" plus 12 pixels.
    if (field >= 0 && ds->columns().at(field).type == sql::FieldType::DateTime)
        minimum = qMax(minimum, fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 12);
    return minimum;
}

void DBGrid::applyColumnWidths()
{
    // The widths given are minimums: a narrower title or date would be cut.
    const QList<GridColumn> cols = m_model->effectiveColumns();
    for (int i = 0; i < cols.size(); ++i) {
        setColumnHidden(i, !cols.at(i).visible);
        if (!cols.at(i).visible)
            continue;
        // A width of -1 falls back to the header's default section size before the minimum is
        // applied.
        const int given = cols.at(i).width >= 0 ? cols.at(i).width : horizontalHeader()->defaultSectionSize();
        setColumnWidth(i, qMax(given, minimumColumnWidth(i)));
    }
}

void DBGrid::syncFromDataset()
{
    Dataset* ds = m_model->dataset();
    if (!ds || m_syncing)
        return;
    // recNo is 1-based, so a record number of 0 or one past the model's rows gives no row, and the
    // current cell is cleared.
    const qint64 row = ds->recNo() - 1;
    // Set before setCurrentIndex, so the currentChanged signal it raises is not sent back to the
    // dataset as a user move.
    m_syncing = true;
    if (row >= 0 && row < m_model->rowCount()) {
        int column = currentIndex().isValid() ? currentIndex().column() : 0;
        // The column is kept, and hidden columns are skipped to the right. If column 0 is hidden
        // and column 1 is shown, column 1 is used. The search stops at the last column even when
        // that one is hidden.
        while (column < m_model->columnCount() - 1 && isColumnHidden(column))
            ++column;
        const QModelIndex idx = m_model->index(int(row), column);
        // Setting the index only when it differs avoids a needless currentChanged.
        if (currentIndex() != idx)
            selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
        scrollTo(idx);
    } else {
        selectionModel()->clearCurrentIndex();
    }
    viewport()->update();
    m_syncing = false;
}

void DBGrid::onCurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The repaint runs on every move, because the focused-cell colour follows the current index.
    viewport()->update();
    Dataset* ds = m_model->dataset();
    if (m_syncing || m_model->changingRows() || !ds || !current.isValid())
        return;
    // A move within the same row changes only the column, so the dataset stays where it is.
    if (previous.isValid() && previous.row() == current.row())
        return;
    if (ds->recNo() == current.row() + 1)
        return;
    if (!ds->setRecNo(current.row() + 1)) {
        // The dataset could not move (a pending row could not be saved).
        syncFromDataset();
    }
}

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // Shift is allowed; Ctrl or Alt combinations are not treated as typed characters. The signal
    // goes out only after the view has handled the key.
    const bool character = !text.isEmpty() && text.at(0).isPrint()
                           && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    QTableView::keyPressEvent(event);
    if (character)
        emit characterTyped(text);
}

} // namespace ulvex
