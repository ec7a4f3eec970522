#pragma once

// The module patterns of the barcode element's eight symbologies: text in,
// dark and light modules out, with the guard modules that reach below the
// bars and the parts of the caption. No drawing here.

#include <QList>
#include <QString>
#include <QStringList>

namespace ulvex {

// In ordinal order, as stored.
enum TBarCodeTipo {
    btCode128A,
    btCode128B,
    btCode128C,
    btCode39,
    btCodeEAN13,
    btCode2e5I, // Interleaved 2 of 5
    btCodeEAN8,
    btCodeUPCA,
};

// One part of the caption and where its left edge goes.
struct CaptionPart {
    enum Anchor {
        AtLegendaPos, // the element's LegendaPos
        AtModule,     // the left edge of module `module` (1-based) + `offset`
        AtEnd,        // the x after the last module + `offset`
    };
    Anchor anchor = AtLegendaPos;
    int module = 0;
    int offset = 0;
    QString text;
};

struct BarcodePattern {
    QString modules;         // '1' dark, '0' light, left to right
    QList<bool> guard;       // per module: reaches below the bars
    QList<CaptionPart> caption;
    QList<int> values;       // Code 128: the symbol values, start and check included

    bool isEmpty() const { return modules.isEmpty(); }
};

// Every symbology's name for the command line ("code128a", ..., "i2of5"),
// in ordinal order.
QStringList barcodeTypeNames();
// The symbology of a name; false when the name is unknown.
bool barcodeTypeFromName(const QString& name, TBarCodeTipo* tipo);

// The pattern of a text. A blank text gives an empty pattern.
BarcodePattern encodeBarcode(TBarCodeTipo tipo, const QString& text);

// Check digit of EAN-13, EAN-8 and UPC-A: weights 3 and 1 from the right.
int eanCheckDigit(const QString& digits);

} // namespace ulvex
