#pragma once

// The folder-label reports: one label per row (fields `Pasta`, `Emissora`
// and `Município`) with the year picture of the folder, its number, the
// station, the city and a Code 39 barcode of the number; one column on a
// 110 × 309 mm sheet (12 labels) or two columns on a 216 × 279 mm sheet
// (7 labels each, the first column filled first). In black the texts are
// black and the year picture is drawn in shades of grey. The free-label
// reports print two boxes of rich text, one under the other or side by side.

#include "reportengine/Report.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace ulvex::labels {

struct LabelOptions {
    int columns = 1; // 1 or 2
    bool colour = true;
};

// What the user is told about a sheet before it prints.
struct LabelNotes {
    QStringList withoutCity; // folders labelled with the city blank
    QStringList withoutYear; // folders whose year cannot be read: no year picture
    int labels = 0;
    // The messages to show, one per kind of note ("\r" breaks lines).
    QStringList messages() const;
};

// Reads the rows once (they are left on no particular row).
LabelNotes inspectLabels(report::DataSource& rows);

// The label report over `rows` (not owned; it must outlive the report).
std::unique_ptr<report::Report> labelReport(report::DataSource* rows, const LabelOptions& options);

// The free-label report: `columns` 1 or 2; each text is HTML or plain text
// (an empty text leaves its box empty).
std::unique_ptr<report::Report> freeLabelReport(int columns, const QString& first, const QString& second);

// The picture of a folder's year as the label prints it: the year picture
// in colour or in greys; a white field in a frame when the year cannot be
// read.
QImage labelYearPicture(const QString& pasta, bool colour);

} // namespace ulvex::labels
