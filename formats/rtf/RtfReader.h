#pragma once

// Reads RTF: font and colour tables, character formatting (\f \fs \b \i \ul
// \cf \plain), paragraphs (\par \pard \ql \qc \qr \qj \li \ri \fi \tx),
// tabs and line breaks, bullets and numbering (\pn groups and \ls lists),
// \uN with its \ucN fallback, \'hh in Windows-1252, and nested and ignorable
// ({\* ...}) groups. Unknown control words and destinations are skipped, an
// unclosed group is closed at the end of the input, and no input makes the
// reader fail other than input that is not RTF at all.

#include "formats/rtf/RtfModel.h"

#include <QByteArrayView>
#include <QString>

namespace ulvex::rtf {

// True when the bytes open as an RTF file does: "{\rtf", after blanks or a
// UTF-8 byte-order mark.
bool looksLikeRtf(QByteArrayView data);

// Reads the bytes into `document`. False when they are not RTF; `error`
// then says so and `document` is untouched.
bool read(QByteArrayView data, Document* document, QString* error = nullptr);

// The refusal text for input that is not RTF.
QString notRtfMessage();

} // namespace ulvex::rtf
