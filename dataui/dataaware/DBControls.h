#pragma once

// Data-aware controls: each shows one field of a dataset's current row and
// writes what the user types or picks back into the row (a browsing dataset
// is put into edit first).

#include "dataui/dataaware/FieldLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

namespace ulvex {

// One-line edit. Dates show as dd/MM/yyyy; the field's declared width is the
// edit's maximum length.
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);
    void setField(Dataset* dataset, const QString& field);
    FieldLink& link() { return m_link; }
    // Writes the edit's text into the field now.
    bool updateRecord();

private:
    void load();
    FieldLink m_link;
    bool m_loading = false;
};

// Multi-line text.
class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);
    void setField(Dataset* dataset, const QString& field);
    FieldLink& link() { return m_link; }

private:
    void load();
    FieldLink m_link;
    bool m_loading = false;
};

// Check box over a Yes/No field (or any field, with the values it stores).
class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    void setField(Dataset* dataset, const QString& field);
    // Values written when ticked / not ticked (default true / false).
    void setValues(const QVariant& checked, const QVariant& unchecked);
    FieldLink& link() { return m_link; }

private:
    void load();
    FieldLink m_link;
    QVariant m_checked = true;
    QVariant m_unchecked = false;
    bool m_loading = false;
};

// Drop-down list of fixed items. The field stores the item's text, or the
// item's value when values are given (items[i] is shown for values[i]). A
// stored value with no item shows no item.
class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr);
    void setField(Dataset* dataset, const QString& field);
    void setItemValues(const QStringList& values) { m_values = values; load(); }
    FieldLink& link() { return m_link; }

private:
    void load();
    FieldLink m_link;
    QStringList m_values;
    bool m_loading = false;
};

// Lookup list: shows `listField` of the rows of a list dataset and stores the
// chosen row's `keyField` in the bound field.
class DBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);
    void setField(Dataset* dataset, const QString& field);
    void setList(Dataset* list, const QString& keyField, const QString& listField);
    FieldLink& link() { return m_link; }
    // The chosen key; null when nothing is chosen.
    QVariant keyValue() const;
    // Chooses the row with this key (no write); false when there is none.
    bool setKeyValue(const QVariant& key);
    // Reads the list's rows again.
    void reloadList();

signals:
    void keyChosen(const QVariant& key);

private:
    void load();
    FieldLink m_link;
    QPointer<Dataset> m_list;
    QString m_keyField;
    QString m_listField;
    QList<QVariant> m_keys;
    bool m_loading = false;
};

// Ties a date picker to a hidden edit bound to a date column:
//   - when the edit's text changes and is not empty, the picker takes that
//     date (dd/MM/yyyy);
//   - when the picker loses the focus, the edit's text becomes the picker's
//     date, which writes the column of the row being edited;
//   - an empty column leaves the picker on its previous date.
class DatePickerLink : public QObject {
    Q_OBJECT
public:
    DatePickerLink(QDateEdit* picker, DBEdit* hidden, QObject* parent = nullptr);
    QDateEdit* picker() const { return m_picker; }
    DBEdit* hidden() const { return m_hidden; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeFromHidden(const QString& text);
    QPointer<QDateEdit> m_picker;
    QPointer<DBEdit> m_hidden;
};

} // namespace ulvex
