/*
 * Data-aware editing widgets that mirror one field of a Dataset through the link `m_link`. Each
 * widget gives the link a refresh callback that reloads the display, and writes the user's edits
 * back through the link. While loading, `m_loading` is set so the widget's own change signals do
 * not write back. The combo boxes map each item to a stored value or a lookup key. DatePickerLink
 * keeps a date picker and a hidden DBEdit in step: the hidden text sets the picker's date, and the
 * picker's date goes back to the field when the picker loses focus.
 */
#include "dataui/dataaware/DBControls.h"

#include <QEvent>

namespace ulvex {

namespace {
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// Null counts as false and a Bool as itself. Any other value is trimmed and lowercased, and only
// "1", "-1", "true" or "sim" count as true: " Sim " gives true, while "0" or "yes" gives false.
bool truthy(const QVariant& v)
{
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString().trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("-1") || t == QLatin1String("true")
           || t == QLatin1String("sim");
}
} // namespace

// ---------------------------------------------------------------- DBEdit

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent)
{
    m_link.setOnRefresh([this] { load(); });
    // textEdited fires only for typing, so setText in load() never writes back to the field.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!m_loading)
            m_link.writeText(t);
    });
}

void DBEdit::setField(Dataset* dataset, const QString& field)
{
    m_link.setField(dataset, field);
}

void DBEdit::load()
{
    m_loading = true;
    const int width = m_link.width();
    // A width of 0 or less means the link knows no width, so the field falls back to QLineEdit's
    // default limit of 32767.
    setMaxLength(width > 0 ? width : 32767);
    const QString t = m_link.text();
    // Setting only on a real change avoids moving the cursor and avoids firing textChanged, which
    // DatePickerLink listens to on the hidden edit.
    if (t != text())
        setText(t);
    m_loading = false;
}

bool DBEdit::updateRecord()
{
    // Returns true without writing when the field already holds the shown text.
    if (m_link.text() == text())
        return true;
    return m_link.writeText(text());
}

// ---------------------------------------------------------------- DBMemo

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setProperty("multiLine", true);
    m_link.setOnRefresh([this] { load(); });
    // textChanged also fires inside setPlainText, so the m_loading guard is what stops load() from
    // echoing the text back.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            m_link.writeText(toPlainText());
    });
}

void DBMemo::setField(Dataset* dataset, const QString& field)
{
    m_link.setField(dataset, field);
}

void DBMemo::load()
{
    m_loading = true;
    const QString t = m_link.text();
    if (t != toPlainText())
        setPlainText(t);
    m_loading = false;
}

// ---------------------------------------------------------------- DBCheckBox

DBCheckBox::DBCheckBox(QWidget* parent) : QCheckBox(parent)
{
    m_link.setOnRefresh([this] { load(); });
    connect(this, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_loading)
            m_link.write(on ? m_checked : m_unchecked);
    });
}

void DBCheckBox::setField(Dataset* dataset, const QString& field)
{
    m_link.setField(dataset, field);
}

void DBCheckBox::setValues(const QVariant& checked, const QVariant& unchecked)
{
    m_checked = checked;
    m_unchecked = unchecked;
    load();
}

void DBCheckBox::load()
{
    m_loading = true;
    const QVariant v = m_link.value();
    bool on;
    // With a Bool as the checked value, any truthy field counts as checked. Otherwise only an
    // exact string match counts: with checked value "S", a field holding "s" stays unchecked.
    if (m_checked.typeId() == QMetaType::Bool)
        on = truthy(v);
    else
        on = !v.isNull() && v.toString() == m_checked.toString();
    setChecked(on);
    m_loading = false;
}

// ---------------------------------------------------------------- DBComboBox

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    m_link.setOnRefresh([this] { load(); });
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_loading || index < 0)
            return;
        // Item i stores m_values[i]. Items past the end of m_values store their own text.
        m_link.writeText(index < m_values.size() ? m_values.at(index) : itemText(index));
    });
}

void DBComboBox::setField(Dataset* dataset, const QString& field)
{
    m_link.setField(dataset, field);
}

void DBComboBox::load()
{
    m_loading = true;
    const QString t = m_link.text();
    int index = -1;
    // An empty field gives index -1, which blanks the combo. MatchFixedString matches the whole
    // text regardless of case.
    if (!t.isEmpty()) {
        if (!m_values.isEmpty())
            index = m_values.indexOf(t);
        else
            index = findText(t, Qt::MatchFixedString);
    }
    setCurrentIndex(index);
    m_loading = false;
}

// ---------------------------------------------------------------- DBLookupComboBox

DBLookupComboBox::DBLookupComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    m_link.setOnRefresh([this] { load(); });
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_loading || index < 0 || index >= m_keys.size())
            return;
        m_link.write(m_keys.at(index));
        emit keyChosen(m_keys.at(index));
    });
}

void DBLookupComboBox::setField(Dataset* dataset, const QString& field)
{
    m_link.setField(dataset, field);
}

void DBLookupComboBox::setList(Dataset* list, const QString& keyField, const QString& listField)
{
    // Drops the old list's connection so its resets no longer rebuild this combo.
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    m_keyField = keyField;
    m_listField = listField;
    if (list)
        connect(list, &Dataset::dataReset, this, &DBLookupComboBox::reloadList);
    reloadList();
}

void DBLookupComboBox::reloadList()
{
    // m_keys stays parallel to the items, so row r's key sits at index r. The load() at the end
    // selects the field's current key again.
    m_loading = true;
    clear();
    m_keys.clear();
    if (m_list && m_list->isOpen()) {
        const int keyCol = m_list->fieldIndex(m_keyField);
        const int listCol = m_list->fieldIndex(m_listField);
        const qint64 count = m_list->recordCount();
        for (qint64 r = 0; r < count; ++r) {
            addItem(sql::displayText(m_list->valueAt(r, listCol)));
            m_keys << m_list->valueAt(r, keyCol);
        }
    }
    m_loading = false;
    load();
}

QVariant DBLookupComboBox::keyValue() const
{
    const int i = currentIndex();
    return i >= 0 && i < m_keys.size() ? m_keys.at(i) : QVariant();
}

bool DBLookupComboBox::setKeyValue(const QVariant& key)
{
    m_loading = true;
    int index = -1;
    if (!key.isNull()) {
        for (int i = 0; i < m_keys.size(); ++i) {
            // Keys are compared through their display text rather than as variants. When no key
            // matches, the result is false and the combo is blank.
            if (sql::displayText(m_keys.at(i)) == sql::displayText(key)) {
                index = i;
                break;
            }
        }
    }
    setCurrentIndex(index);
    m_loading = false;
    return index >= 0;
}

void DBLookupComboBox::load()
{
    // An unbound link leaves the current selection as it is.
    if (m_link.bound())
        setKeyValue(m_link.value());
}

// ---------------------------------------------------------------- DatePickerLink

DatePickerLink::DatePickerLink(QDateEdit* picker, DBEdit* hidden, QObject* parent)
    : QObject(parent), m_picker(picker), m_hidden(hidden)
{
    picker->setDisplayFormat(kDateFormat);
    picker->installEventFilter(this);
    connect(hidden, &QLineEdit::textChanged, this, &DatePickerLink::takeFromHidden);
    takeFromHidden(hidden->text());
}

void DatePickerLink::takeFromHidden(const QString& text)
{
    // Blank or unparsable text leaves the picker's date unchanged.
    if (!m_picker || text.trimmed().isEmpty())
        return;
    // "05/03/2026 00:00:00" parses as 5 March 2026 from its first ten characters. "5/3/2026 10:00"
    // fails that first try and is parsed from the part before the space with d/M/yyyy.
    QDate d = QDate::fromString(text.trimmed().left(10), kDateFormat);
    if (!d.isValid())
        d = QDate::fromString(text.trimmed().section(QLatin1Char(' '), 0, 0), QStringLiteral("d/M/yyyy"));
    if (d.isValid())
        m_picker->setDate(d);
}

bool DatePickerLink::eventFilter(QObject* watched, QEvent* event)
{
    // On focus-out the picker's date goes into the hidden edit and then to the record. Its
    // textChanged calls takeFromHidden, which sets the same date back. The event still goes on to
    // the base filter.
    if (watched == m_picker && event->type() == QEvent::FocusOut && m_hidden) {
        const QString t = m_picker->date().toString(kDateFormat);
        if (m_hidden->text() != t) {
            m_hidden->setText(t);
            m_hidden->updateRecord();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ulvex
