#pragma once

// The tie between one control and one field of a dataset: the control is
// told when the field's value may have changed (the row moved, the rows were
// read again, the field was set) and writes the user's changes back.

#include "data/module/Dataset.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

namespace ulvex {

class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(QObject* parent = nullptr);

    void setField(Dataset* dataset, const QString& field);
    Dataset* dataset() const { return m_dataset; }
    const QString& field() const { return m_field; }
    bool bound() const { return m_dataset && !m_field.isEmpty(); }

    // Called with the field's current value whenever it may have changed.
    void setOnRefresh(std::function<void()> refresh) { m_refresh = std::move(refresh); }

    QVariant value() const;
    QString text() const;
    // Writes the user's change: puts a browsing dataset into edit first.
    // False when the dataset is closed or the field is unknown.
    bool write(const QVariant& value);
    bool writeText(const QString& text);
    // Declared width of a text field; 0 when none.
    int width() const;
    bool editing() const;
    // Re-reads the value into the control.
    void refresh();

private:
    void onFieldChanged(const QString& field);

    QPointer<Dataset> m_dataset;
    QString m_field;
    std::function<void()> m_refresh;
    bool m_writing = false;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace ulvex
