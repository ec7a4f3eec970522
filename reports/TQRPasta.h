#pragma once

// The folder cover TQRPasta: A4 portrait, 10 mm margins, one folder's row
// (the first row of its source; printed with empty fields when there is
// none). Page header with "Capa de Pasta", the red folder number and the
// picture; title band with the station, its address and city and the case
// history in a rich-text box; page footer with the printing time.
//
// The title band ends with the history box, so that the three bands fit the
// printable page. A history longer than its box makes the box grow and
// continues on a second page, under the page header, cut between lines.

#include "reportengine/Report.h"

class QTextDocument;
class QWidget;

namespace ulvex {

class AppContext;

class TQRPasta : public report::Report {
public:
    explicit TQRPasta(report::DataSource* row = nullptr);

    // The main menu's "Capas de Pastas" once a number is typed: the data
    // module's look-up leaves its action query on the folder's row (none
    // when no folder has that number), and the cover of that row shows in
    // the print preview. False when the query could not be read.
    static bool mostrar(AppContext& ctx, QWidget* parent, const QString& pasta);

    // The history as a document: RTF read as such, other text as it is.
    static void documentoDoHistorico(QTextDocument* documento, const QString& texto);

    report::TextElement* QRDBText1;         // the folder number
    report::RichTextElement* QRDBRichText1; // the history
};

} // namespace ulvex
