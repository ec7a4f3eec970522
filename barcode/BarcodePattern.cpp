/*
 * Turns text into a BarcodePattern for one of eight symbologies. A pattern holds a string of
 * modules ('1' dark, '0' light), a parallel list of guard flags, the Code 128 symbol values and
 * caption parts. Each encoder in the anonymous namespace builds modules from its table and adds
 * them through append, which keeps guard the same length as modules. encodeBarcode is the public
 * entry and dispatches by TBarCodeTipo; barcodeTypeFromName maps a name to that enum, and
 * eanCheckDigit serves the EAN and UPC encoders.
 */
#include "barcode/BarcodePattern.h"

#include <algorithm>
#include <array>

namespace ulvex {

namespace {

// Code 128 (ISO/IEC 15417): bar and space widths of the symbols 0 to 105,
// bar first; each symbol is 11 modules wide.
constexpr std::array<const char*, 106> kCode128 = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232",
};
constexpr const char* kCode128Stop = "2331112"; // 13 modules
constexpr int kStartA = 103;
constexpr int kStartB = 104;
constexpr int kStartC = 105;
constexpr int kCodeB = 100;

// Code 39 (ISO/IEC 16388): the nine elements of each character, bar first,
// '1' wide and '0' narrow.
struct Code39Char {
    char ch;
    const char* elements;
};
constexpr std::array<Code39Char, 44> kCode39 = {{
    {'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"}, {'3', "101100000"},
    {'4', "000110001"}, {'5', "100110000"}, {'6', "001110000"}, {'7', "000100101"},
    {'8', "100100100"}, {'9', "001100100"}, {'A', "100001001"}, {'B', "001001001"},
    {'C', "101001000"}, {'D', "000011001"}, {'E', "100011000"}, {'F', "001011000"},
    {'G', "000001101"}, {'H', "100001100"}, {'I', "001001100"}, {'J', "000011100"},
    {'K', "100000011"}, {'L', "001000011"}, {'M', "101000010"}, {'N', "000010011"},
    {'O', "100010010"}, {'P', "001010010"}, {'Q', "000000111"}, {'R', "100000110"},
    {'S', "001000110"}, {'T', "000010110"}, {'U', "110000001"}, {'V', "011000001"},
    {'W', "111000000"}, {'X', "010010001"}, {'Y', "110010000"}, {'Z', "011010000"},
    {'-', "010000101"}, {'.', "110000100"}, {' ', "011000100"}, {'*', "010010100"},
    {'$', "010101000"}, {'/', "010100010"}, {'+', "010001010"}, {'%', "000101010"},
}};

// EAN/UPC (GS1): the L (odd) codes; R is L inverted, G is R reversed.
constexpr std::array<const char*, 10> kEanL = {
    "0001101", "0011001", "0010011", "0111101", "0100011",
    "0110001", "0101111", "0111011", "0110111", "0001011",
};
// EAN-13: L or G for the six left digits, by the first digit.
constexpr std::array<const char*, 10> kEan13Parity = {
    "LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
    "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL",
};

// Interleaved 2 of 5 (ISO/IEC 16390): wide flags of each digit's five elements.
constexpr std::array<const char*, 10> kI25 = {
    "00110", "10001", "01001", "11000", "00101", "10100", "01100", "00011", "10010", "01010",
};

QString eanCode(int digit, char set)
{
    // digit must be 0 to 9, because it indexes the table directly. R flips every module of L, and
    // G is R read backwards.
    const QString l = QString::fromLatin1(kEanL[size_t(digit)]);
    if (set == 'L')
        return l;
    QString r;
    for (QChar c : l)
        r += c == QLatin1Char('1') ? QLatin1Char('0') : QLatin1Char('1');
    if (set == 'R')
        return r;
    std::reverse(r.begin(), r.end());
    return r; // G
}

QString digitsOf(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

// Digits cut to `keep` when there are more than `keep - 1`, else padded with
// zeros on the left to `keep`; then the check digit.
QString eanDigits(const QString& text, int keep)
{
    QString digits = digitsOf(text);
    if (digits.size() > keep - 1)
        digits.truncate(keep);
    else
        digits = digits.rightJustified(keep, QLatin1Char('0'));
    return digits + QString::number(eanCheckDigit(digits));
}

int digitAt(const QString& digits, int i)
{
    // Assumes the character is an ASCII digit; any other character gives a value outside 0 to 9.
    return digits.at(i).unicode() - '0';
}

void append(BarcodePattern& p, const QString& modules, bool guard = false)
{
    // One guard flag is added per module, so guard[i] always describes modules[i].
    p.modules += modules;
    for (qsizetype i = 0; i < modules.size(); ++i)
        p.guard.append(guard);
}

// Widths "2122..." (bar first) to modules.
QString widthsToModules(const char* widths)
{
    QString m;
    bool dark = true;
    for (const char* w = widths; *w; ++w) {
        // Each width digit becomes that many modules, alternating dark and light and starting
        // dark. For example, "2131" gives "1101110".
        m += QString(*w - '0', dark ? QLatin1Char('1') : QLatin1Char('0'));
        dark = !dark;
    }
    return m;
}

// The value of a character in code set A or B; -1 when the set lacks it.
int code128Value(QChar c, TBarCodeTipo tipo)
{
    const char16_t u = c.unicode();
    // In set A, characters 32 to 95 map to 0 to 63 and control characters 0 to 31 map to 64 to 95.
    // Set B covers 32 to 126 only, and everything else gives -1.
    if (tipo == btCode128A) {
        if (u >= 32 && u <= 95)
            return u - 32;
        if (u < 32)
            return u + 64; // control characters
        return -1;
    }
    if (u >= 32 && u <= 126)
        return u - 32;
    return -1;
}

BarcodePattern code128(TBarCodeTipo tipo, const QString& text)
{
    BarcodePattern p;
    QList<int> data;
    int start = kStartB;
    QString caption = text;
    if (tipo == btCode128C) {
        start = kStartC;
        const QString digits = digitsOf(text);
        caption = digits;
        qsizetype i = 0;
        // Digits are packed in pairs, so "1234" gives the values 12 and 34.
        for (; i + 1 < digits.size(); i += 2)
            data.append(digitAt(digits, int(i)) * 10 + digitAt(digits, int(i + 1)));
        // A last single digit in code set B, so that it reads as typed.
        if (i < digits.size()) {
            // An odd last digit is sent as a switch to set B followed by its set B value; for '5'
            // that value is 53 - 32 = 21.
            data.append(kCodeB);
            data.append(code128Value(digits.at(i), btCode128B));
        }
    } else {
        start = tipo == btCode128A ? kStartA : kStartB;
        for (QChar c : text) {
            const int v = code128Value(c, tipo);
            // Characters the set lacks are dropped from the symbol, but the caption still shows
            // the full text.
            if (v >= 0)
                data.append(v);
        }
    }
    // The checksum weights the start value by 1 and each data value by its position. For "AB" in
    // set B: 104 + 33*1 + 34*2 = 205, and 205 % 103 = 102.
    int sum = start;
    for (qsizetype i = 0; i < data.size(); ++i)
        sum += data[i] * int(i + 1);
    p.values.append(start);
    p.values += data;
    p.values.append(sum % 103);
    for (int v : p.values)
        append(p, widthsToModules(kCode128[size_t(v)]));
    append(p, widthsToModules(kCode128Stop));
    p.caption.append({CaptionPart::AtLegendaPos, 0, 0, caption});
    return p;
}

const char* code39Elements(QChar c)
{
    for (const Code39Char& e : kCode39)
        if (c.unicode() == char16_t(e.ch))
            return e.elements;
    return nullptr;
}

void appendCode39(BarcodePattern& p, const char* elements)
{
    // Wide elements take three modules and narrow ones take one. A light module is added before
    // and after each character, so neighbouring characters are parted by two light modules.
    QString m = QStringLiteral("0");
    bool dark = true;
    for (const char* e = elements; *e; ++e) {
        m += QString(*e == '1' ? 3 : 1, dark ? QLatin1Char('1') : QLatin1Char('0'));
        dark = !dark;
    }
    m += QLatin1Char('0');
    append(p, m);
}

BarcodePattern code39(const QString& text)
{
    BarcodePattern p;
    // The '*' pattern frames the symbol as both start and stop.
    const char* star = code39Elements(QLatin1Char('*'));
    appendCode39(p, star);
    for (QChar c : text) {
        // "*" starts and stops the symbol: inside the text a scanner would
        // end there, so it is left out like a character the table lacks.
        if (c == QLatin1Char('*'))
            continue;
        if (const char* e = code39Elements(c))
            appendCode39(p, e);
    }
    appendCode39(p, star);
    p.caption.append({CaptionPart::AtLegendaPos, 0, 0, text});
    return p;
}

// EAN-13 and UPC-A: 101, six digits in L or G code as `parity` says, 01010,
// six digits in R code, 101 (95 modules).
void appendEan95(BarcodePattern& p, const QString& left, const char* parity, const QString& right)
{
    // The 101 and 01010 guards are flagged, so they can be told apart from digit modules. 3 + 42 +
    // 5 + 42 + 3 = 95 modules.
    append(p, QStringLiteral("101"), true);
    for (int i = 0; i < 6; ++i)
        append(p, eanCode(digitAt(left, i), parity[i]));
    append(p, QStringLiteral("01010"), true);
    for (int i = 0; i < 6; ++i)
        append(p, eanCode(digitAt(right, i), 'R'));
    append(p, QStringLiteral("101"), true);
}

BarcodePattern ean13(const QString& text)
{
    BarcodePattern p;
    const QString d = eanDigits(text, 12);
    // The first digit is not drawn as bars. It only chooses the L/G parity of the next six digits,
    // and it is shown in the caption instead.
    appendEan95(p, d.mid(1, 6), kEan13Parity[size_t(digitAt(d, 0))], d.mid(7, 6));
    p.caption = {{CaptionPart::AtLegendaPos, 0, 0, d.left(1)},
                 {CaptionPart::AtModule, 3, 3, d.mid(1, 6)},
                 {CaptionPart::AtModule, 50, 2, d.mid(7, 6)}};
    return p;
}

BarcodePattern ean8(const QString& text)
{
    BarcodePattern p;
    // Seven data digits plus the check digit give eight. The bars come out as 3 + 28 + 1 + 4 + 28
    // + 3 = 67 modules, with the centre's first light module not flagged as guard.
    const QString d = eanDigits(text, 7);
    append(p, QStringLiteral("101"), true);
    for (int i = 0; i < 4; ++i)
        append(p, eanCode(digitAt(d, i), 'L'));
    append(p, QStringLiteral("0"));
    append(p, QStringLiteral("1010"), true);
    for (int i = 4; i < 8; ++i)
        append(p, eanCode(digitAt(d, i), 'R'));
    append(p, QStringLiteral("101"), true);
    p.caption = {{CaptionPart::AtModule, 3, 3, d.left(4)}, {CaptionPart::AtModule, 36, 2, d.mid(4, 4)}};
    return p;
}

BarcodePattern upcA(const QString& text)
{
    BarcodePattern p;
    // Eleven digits plus the check digit give twelve, all encoded in L on the left. The caption
    // splits them as the first digit, five, five and the check digit at the end.
    const QString d = eanDigits(text, 11);
    appendEan95(p, d.left(6), "LLLLLL", d.mid(6, 6));
    p.caption = {{CaptionPart::AtLegendaPos, 0, 0, d.left(1)},
                 {CaptionPart::AtModule, 3, 3, d.mid(1, 5)},
                 {CaptionPart::AtModule, 50, 2, d.mid(6, 5)},
                 {CaptionPart::AtEnd, 0, 1, d.mid(11, 1)}};
    return p;
}

BarcodePattern interleaved2of5(const QString& text)
{
    BarcodePattern p;
    const QString digits = digitsOf(text);
    QString padded = digits;
    // An odd count gets a leading zero so that the digits pair up. The caption shows the digits as
    // typed, without that zero.
    if (padded.size() % 2 == 1)
        padded.prepend(QLatin1Char('0'));
    append(p, QStringLiteral("1010"));
    for (qsizetype i = 0; i + 1 < padded.size(); i += 2) {
        // In each pair the first digit sets the widths of five bars and the second the widths of
        // the five spaces between them, wide being three modules.
        const char* bars = kI25[size_t(digitAt(padded, int(i)))];
        const char* spaces = kI25[size_t(digitAt(padded, int(i + 1)))];
        QString m;
        for (int k = 0; k < 5; ++k) {
            m += QString(bars[k] == '1' ? 3 : 1, QLatin1Char('1'));
            m += QString(spaces[k] == '1' ? 3 : 1, QLatin1Char('0'));
        }
        append(p, m);
    }
    append(p, QStringLiteral("11101"));
    p.caption.append({CaptionPart::AtLegendaPos, 0, 0, digits});
    return p;
}

} // namespace

QStringList barcodeTypeNames()
{
    return {QStringLiteral("code128a"), QStringLiteral("code128b"), QStringLiteral("code128c"),
            QStringLiteral("code39"),   QStringLiteral("ean13"),    QStringLiteral("i2of5"),
            QStringLiteral("ean8"),     QStringLiteral("upca")};
}

bool barcodeTypeFromName(const QString& name, TBarCodeTipo* tipo)
{
    // The name is trimmed and compared without case. Its index in barcodeTypeNames() is cast to
    // TBarCodeTipo, so that list must keep the enum's order. On no match *tipo is left untouched.
    const qsizetype i = barcodeTypeNames().indexOf(name.trimmed().toLower());
    if (i < 0)
        return false;
    *tipo = TBarCodeTipo(i);
    return true;
}

int eanCheckDigit(const QString& digits)
{
    int sum = 0;
    int weight = 3;
    // Weights alternate 3 and 1 starting from the rightmost digit. For "123456789012" the sum is
    // 92, so the check digit is 10 - 2 = 8. A sum that is a multiple of 10 gives 0.
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += digitAt(digits, int(i)) * weight;
        weight = weight == 3 ? 1 : 3;
    }
    const int check = 10 - sum % 10;
    return check == 10 ? 0 : check;
}

BarcodePattern encodeBarcode(TBarCodeTipo tipo, const QString& text)
{
    // Text that is empty or only whitespace gives an empty pattern for every type.
    if (text.trimmed().isEmpty())
        return {};
    switch (tipo) {
    case btCode128A:
    case btCode128B:
    case btCode128C:
        return code128(tipo, text);
    case btCode39:
        return code39(text);
    case btCodeEAN13:
        return ean13(text);
    case btCode2e5I:
        return interleaved2of5(text);
    case btCodeEAN8:
        return ean8(text);
    case btCodeUPCA:
        return upcA(text);
    }
    return {};
}

} // namespace ulvex
