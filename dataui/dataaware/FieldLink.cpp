/*
 * Binds one field of a dataset to a control. setField replaces the link's own dataset connections,
 * and each row, reset, state or matching field change calls refresh, which runs the control's
 * m_refresh callback. write and writeText put a browsing dataset into edit and store the value.
 * m_writing suppresses refresh during the link's own writes, so the control is not reloaded from
 * the change it just made.
 */
#include "dataui/dataaware/FieldLink.h"

namespace ulvex {

FieldLink::FieldLink(QObject* parent) : QObject(parent) {}

void FieldLink::setField(Dataset* dataset, const QString& field)
{
    // Only the connections recorded in m_connections are dropped; any other connection to this
    // object stays.
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_dataset = dataset;
    m_field = field;
    if (dataset) {
        m_connections << connect(dataset, &Dataset::rowChanged, this, &FieldLink::refresh)
                      << connect(dataset, &Dataset::dataReset, this, &FieldLink::refresh)
                      << connect(dataset, &Dataset::stateChanged, this, &FieldLink::refresh)
                      << connect(dataset, &Dataset::fieldChanged, this, &FieldLink::onFieldChanged);
    }
    // The control loads from the new binding at once.
    refresh();
}

QVariant FieldLink::value() const
{
    return m_dataset ? m_dataset->value(m_field) : QVariant();
}

QString FieldLink::text() const
{
    return m_dataset ? m_dataset->text(m_field) : QString();
}

bool FieldLink::editing() const
{
    return m_dataset
           && (m_dataset->state() == DatasetState::Edit || m_dataset->state() == DatasetState::Insert);
}

bool FieldLink::write(const QVariant& value)
{
    if (!bound() || !m_dataset->isOpen() || !m_dataset->hasField(m_field))
        return false;
    m_writing = true;
    // edit() is called only when the dataset is not already editing; if it fails, no value is set.
    bool ok = editing() || m_dataset->edit();
    if (ok)
        ok = m_dataset->setValue(m_field, value);
    m_writing = false;
    return ok;
}

bool FieldLink::writeText(const QString& text)
{
    if (!bound() || !m_dataset->isOpen() || !m_dataset->hasField(m_field))
        return false;
    m_writing = true;
    bool ok = editing() || m_dataset->edit();
    if (ok)
        ok = m_dataset->setText(m_field, text);
    m_writing = false;
    return ok;
}

int FieldLink::width() const
{
    if (!m_dataset)
        return 0;
    const int c = m_dataset->fieldIndex(m_field);
    if (c < 0)
        return 0;
    const sql::ColumnInfo& info = m_dataset->columns().at(c);
    // Only Text fields report a width; every other type, an unknown field or no dataset gives 0.
    return info.type == sql::FieldType::Text ? info.width : 0;
}

void FieldLink::refresh()
{
    if (m_writing)
        return;
    if (m_refresh)
        m_refresh();
}

void FieldLink::onFieldChanged(const QString& field)
{
    // The name is matched without regard to case, so the link still refreshes when the dataset
    // reports the field in a different case.
    if (field.compare(m_field, Qt::CaseInsensitive) == 0
        || field.toCaseFolded() == m_field.toCaseFolded())
        refresh();
}

} // namespace ulvex
