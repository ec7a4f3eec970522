#pragma once

// A sample office for a new main database: station cases over several years
// with their letters, inspections and outcomes, the cities of one state, the
// inspectors, inspected entities, complaints, pending central complaints and
// PAVD requests. The same options always give the same rows.

#include "sqlengine/Database.h"

#include <QtGlobal>

#include <functional>

namespace ulvex {

struct DemoOptions {
    int cases = 400;
    // Average number of child rows (complaints, letters, inspections, ...)
    // per case; the total is exactly cases * childrenPerCase.
    int childrenPerCase = 3;
    int firstYear = 2003;
    int lastYear = 2026;
    quint64 seed = 20060312;
    // Sizes of the other registers; -1 means in proportion to the cases.
    int entities = -1;
    int complaints = -1;
    int pending = -1;
    int pavd = -1;
    int employees = -1;
    // Called now and then with the rows written so far and the rows to write.
    std::function<void(qint64 done, qint64 total)> progress;
};

struct DemoCounts {
    qint64 cases = 0;
    qint64 childRows = 0;
    qint64 cities = 0;
    qint64 employees = 0;
    qint64 entities = 0;
    qint64 yearlyEntities = 0;
    qint64 complaints = 0;
    qint64 pending = 0;
    qint64 pavd = 0;
    qint64 total() const
    {
        return cases + childRows + cities + employees + entities + yearlyEntities + complaints
            + pending + pavd;
    }
};

class DemoOffice {
public:
    // Adds the sample office to a database that has the schema and its
    // reference rows (Schema::create), in one write transaction.
    static sql::Status fill(sql::Database& db, const DemoOptions& options,
                            DemoCounts* counts = nullptr);
    // Clear message when the options cannot be honoured; empty when they can.
    static QString checkOptions(const DemoOptions& options);
};

} // namespace ulvex
