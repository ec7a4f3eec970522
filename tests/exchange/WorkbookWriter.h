/*
 * Writes a test workbook through libxlsxwriter in a single call. The workbook is opened and three
 * number formats are made; each sheet spec then becomes a worksheet whose cells are written row by
 * row, chosen by each value's QVariant type, and closing the workbook writes the file. A false
 * return means the workbook could not be created, a sheet name was refused, or closing failed. The
 * writes of single cells are not checked.
 */
#pragma once

// Workbooks for the tests, written by libxlsxwriter: each sheet a name and
// rows of values. QString is text, numbers are numbers, QDate a date
// (dd/mm/yyyy), QDateTime a date and time, QTime a time of day, bool a
// boolean; an invalid QVariant leaves the cell out.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <xlsxwriter.h>

namespace ulvex::test {

using SheetRows = QList<QVariantList>;
using SheetSpec = QPair<QString, SheetRows>;

// `inlineStrings`: the writer's constant-memory mode, which writes text in
// the cells instead of the shared-strings part.
inline bool writeXlsx(const QString& path, const QList<SheetSpec>& sheets, bool inlineStrings = false)
{
    // Kept in a local so the UTF-8 bytes outlive the constData() pointer handed to libxlsxwriter.
    const QByteArray file = path.toUtf8();
    lxw_workbook_options options = {};
    // Zero-initialised options leave every other setting at the library default; only
    // constant_memory is switched, and only when inline strings are asked for.
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(file.constData(), &options);
    if (!wb)
        return false;
    // The three formats belong to the workbook and are shared by all its sheets, so they are made
    // once before any sheet is added.
    lxw_format* dateFmt = workbook_add_format(wb);
    format_set_num_format(dateFmt, "dd/mm/yyyy");
    lxw_format* dateTimeFmt = workbook_add_format(wb);
    format_set_num_format(dateTimeFmt, "dd/mm/yyyy hh:mm:ss");
    lxw_format* timeFmt = workbook_add_format(wb);
    format_set_num_format(timeFmt, "hh:mm");
    for (const SheetSpec& s : sheets) {
        const QByteArray name = s.first.toUtf8();
        // The library returns null when it refuses a sheet name, for example a duplicate.
        lxw_worksheet* ws = workbook_add_worksheet(wb, name.constData());
        if (!ws) {
            // Closing before returning false frees the workbook handle.
            workbook_close(wb);
            return false;
        }
        for (int r = 0; r < s.second.size(); ++r) {
            const QVariantList& row = s.second.at(r);
            for (int c = 0; c < row.size(); ++c) {
                const QVariant& v = row.at(c);
                // Indexes are zero-based, so the first list of a sheet fills spreadsheet row 1 and
                // its first value fills column A.
                const auto rr = lxw_row_t(r);
                const auto cc = lxw_col_t(c);
                // Types without a case here fall to default and leave the cell empty, as an
                // invalid QVariant does.
                switch (v.typeId()) {
                case QMetaType::QString: {
                    const QByteArray t = v.toString().toUtf8();
                    worksheet_write_string(ws, rr, cc, t.constData(), nullptr);
                    break;
                }
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::Double:
                    worksheet_write_number(ws, rr, cc, v.toDouble(), nullptr);
                    break;
                case QMetaType::Bool:
                    worksheet_write_boolean(ws, rr, cc, v.toBool() ? 1 : 0, nullptr);
                    break;
                case QMetaType::QDate: {
                    const QDate d = v.toDate();
                    // A date alone is written with a zero time, so it is the start of that day.
                    lxw_datetime dt = {d.year(), d.month(), d.day(), 0, 0, 0};
                    worksheet_write_datetime(ws, rr, cc, &dt, dateFmt);
                    break;
                }
                case QMetaType::QDateTime: {
                    const QDateTime x = v.toDateTime();
                    lxw_datetime dt = {x.date().year(), x.date().month(), x.date().day(),
                                       x.time().hour(), x.time().minute(), double(x.time().second())};
                    worksheet_write_datetime(ws, rr, cc, &dt, dateTimeFmt);
                    break;
                }
                case QMetaType::QTime: {
                    const QTime t = v.toTime();
                    // Year, month and day of zero make libxlsxwriter write only a fraction of a
                    // day; 12:00 becomes 0.5.
                    lxw_datetime dt = {0, 0, 0, t.hour(), t.minute(), double(t.second())};
                    worksheet_write_datetime(ws, rr, cc, &dt, timeFmt);
                    break;
                }
                default:
                    break;
                }
            }
        }
    }
    // The file is written only here, so a failure to save shows up as a false return.
    return workbook_close(wb) == LXW_NO_ERROR;
}

} // namespace ulvex::test
