#pragma once

// Readers the tests check the spreadsheet writers with, independent of them:
// freexl for .xls, libzip and the sheet XML for .xlsx. Each gives every
// sheet as rows of cells, each cell as its kind and its value as text.

#include <QList>
#include <QString>
#include <QStringList>

namespace ulvex::test {

struct ReadCell {
    // "null", "int", "double", "text", "date", "datetime", "time" (freexl's
    // kinds); .xlsx: "null", "text", "number".
    QString kind = QStringLiteral("null");
    // The value: text as is; int and double as written by QString::number;
    // dates as freexl gives them (YYYY-MM-DD, YYYY-MM-DD HH:MM:SS, HH:MM:SS);
    // .xlsx numbers as the XML holds them.
    QString value;
    // .xlsx: the number format of the cell's style ("" for the default).
    QString format;
    bool operator==(const ReadCell& o) const { return kind == o.kind && value == o.value; }
};

struct ReadSheet {
    QString name;
    QList<QList<ReadCell>> rows; // every row padded to the sheet's columns
    // Column widths in characters, by column (0 where none is set).
    QList<double> widths;
    ReadCell cell(int row, int column) const
    {
        return row < rows.size() && column < rows[row].size() ? rows[row][column] : ReadCell{};
    }
};

struct ReadBook {
    bool ok = false;
    QString error;
    QList<ReadSheet> sheets;
};

ReadBook readXls(const QString& path);
ReadBook readXlsx(const QString& path);
// By the file's name, as the writers choose.
ReadBook readSheetFile(const QString& path);

} // namespace ulvex::test
