#pragma once

// The list report TQRRel: A4 portrait, 10 mm margins, printed also when
// empty. Page header with the logo, "Relatório.", the title and the printing
// time; column header; one word-wrapped detail row per station; page footer
// with the page number. Detail positions are in the report's layout units
// on a band 861 units wide.

#include "reportengine/Report.h"

namespace ulvex {

class TQRRel : public report::Report {
public:
    // Rows with the outcome statement's columns (or the register's).
    explicit TQRRel(report::DataSource* rows = nullptr);

    // Millimetres of `units` layout units.
    static double mm(double units);

    report::TextElement* QRTitulo; // the list's title
};

} // namespace ulvex
