#pragma once

// The history report of one case TForm_Rel_His: A4 portrait, printed even
// with nothing in it. Its title shows "Pasta:", "Emissora:" and "Cidade:"
// with the case's values and the time of printing, then the case's history
// as rich text (an RTF history keeps its formatting, any other is text),
// continued on the next pages when it is long.

#include "reportengine/Report.h"

class QTextDocument;

namespace ulvex {

class TForm_Rel_His : public report::Report {
public:
    struct Caso {
        QString pasta;     // from the case list
        QString emissora;  // from the history query
        QString cidade;    // from the case list
        QString historico; // the case's stored history
    };

    explicit TForm_Rel_His(const Caso& caso);

    // The history as a document: RTF read as such, any other text as it is.
    static void documentoDoHistorico(QTextDocument* documento, const QString& texto);

    report::TextElement* QRPasta;
    report::TextElement* QREmissora;
    report::TextElement* QRCidade;
    report::RichTextElement* QRHistorico;
};

} // namespace ulvex
