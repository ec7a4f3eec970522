#pragma once

// Between the RTF model and QTextDocument: a document read from RTF is put
// into a QTextDocument, and a QTextDocument is taken apart for the writer.
// Indents convert at 15 twips per pixel (96 pixels per inch).

#include "formats/rtf/RtfModel.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QTextDocument;

namespace ulvex::rtf {

// Replaces the content of `target` with the model's paragraphs. Undo history
// of the target is cleared.
void toTextDocument(const Document& model, QTextDocument* target);
// The model of a QTextDocument; text without a font or size of its own takes
// the document's default font.
Document fromTextDocument(const QTextDocument& source);

// Reads RTF bytes into `target`. False for input that is not RTF: `error`
// says so and `target` is unchanged.
bool readRtf(QByteArrayView data, QTextDocument* target, QString* error = nullptr);
QByteArray writeRtf(const QTextDocument& source);

} // namespace ulvex::rtf
