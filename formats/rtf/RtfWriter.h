#pragma once

// Writes RTF that the reader reads back unchanged and other word processors
// read too: a font and a colour table, one \pard paragraph per paragraph
// ending in \par, character formatting as it changes, bullets and numbering
// as \pn groups with their visible \pntext, text in Windows-1252 with \uN
// (and a "?" fallback) for characters outside it.

#include "formats/rtf/RtfModel.h"

#include <QByteArray>

namespace ulvex::rtf {

QByteArray write(const Document& document);

} // namespace ulvex::rtf
