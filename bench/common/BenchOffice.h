#pragma once

// Helpers shared by the benchmarks: a sample office of a given size, built
// once and kept, and the quick search as the stock sqlite3 tool runs it.

#include "data/core/DemoOffice.h"
#include "data/core/Schema.h"
#include "sqlengine/Database.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <cstdio>

namespace ulvex::bench {

// Builds the office under a temporary name and moves it into place, so an
// interrupted run never leaves a half-built file to be reused.
inline bool makeOffice(const QString& file, const DemoOptions& demo)
{
    if (QFile::exists(file))
        return true;
    QElapsedTimer t;
    t.start();
    const QString partial = file + QStringLiteral(".part");
    QFile::remove(partial);
    sql::Status st;
    sql::OpenOptions o;
    o.create = true;
    {
        auto db = sql::Database::open(partial, o, &st);
        if (!db || !(st = Schema::create(*db))) {
            std::fprintf(stderr, "schema: %s\n", qPrintable(st.message()));
            return false;
        }
        if (!(st = DemoOffice::fill(*db, demo))) {
            std::fprintf(stderr, "sample office: %s\n", qPrintable(st.message()));
            return false;
        }
    }
    QFile::remove(partial + QStringLiteral("-wal"));
    QFile::remove(partial + QStringLiteral("-shm"));
    if (!QFile::rename(partial, file))
        return false;
    std::printf("built %d cases (%d child rows) in %.1f s\n", demo.cases, demo.cases * demo.childrenPerCase,
                double(t.elapsed()) / 1000.0);
    return true;
}

inline bool makeOffice(const QString& file, int cases, int childrenPerCase = 5)
{
    DemoOptions demo;
    demo.cases = cases;
    demo.childrenPerCase = childrenPerCase;
    return makeOffice(file, demo);
}

// The quick search over every column of the cases but the date and the two
// Yes/No columns, in the stock tool's own SQL.
inline QString quickSearchForTool(const sql::Catalog& catalog, const QString& text)
{
    const sql::TableInfo* t = catalog.table(QStringLiteral("Cadastro de Clandestinas"));
    QStringList terms;
    for (const sql::ColumnInfo& c : t->columns) {
        if (c.name == QLatin1String("Data de Abertura") || c.name == QLatin1String("Ação Judicial")
            || c.name == QLatin1String("Deslacre"))
            continue;
        terms << QStringLiteral("(\"%1\" LIKE '%%2%')").arg(c.name, text);
    }
    return QStringLiteral("SELECT DISTINCT * FROM \"Cadastro de Clandestinas\" WHERE ")
           + terms.join(QLatin1String(" OR ")) + QLatin1Char(';');
}

} // namespace ulvex::bench
