// How long the engine layer takes to refuse statements beyond its limits
// (length, terms, nesting), against the database it would run on. Goal:
// well under a second each, and no growth of memory with the statement.

#include "sqlengine/Database.h"
#include "sqlengine/Translator.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace ulvex::sql;

int main()
{
    QTemporaryDir dir;
    OpenOptions o;
    o.memory = true;
    Status st;
    std::unique_ptr<Database> db = Database::open(QString(), o, &st);
    if (!db) {
        std::fprintf(stderr, "%s\n", qPrintable(st.message()));
        return 1;
    }
    struct Case {
        const char* name;
        QString statement;
    };
    const Case cases[] = {
        {"10 MB, 5 million terms", QStringLiteral("SELECT 1") + QStringLiteral(" + 1").repeated(2500000)},
        {"just under the length, few terms",
         QStringLiteral("SELECT '") + QString(kMaxStatementLength - 20, QLatin1Char('x')) + QStringLiteral("' AS v")},
        {"just over the term limit", QStringLiteral("SELECT 1") + QStringLiteral("+1").repeated(kMaxStatementTerms / 2 + 1)},
        {"99 nested parentheses",
         QStringLiteral("SELECT ") + QStringLiteral("(").repeated(99) + QStringLiteral("1") + QStringLiteral(")").repeated(99)},
        {"at the term limit (a flat chain: the engine's depth)",
         QStringLiteral("SELECT 1") + QStringLiteral("+1").repeated(kMaxStatementTerms / 2 - 10) + QStringLiteral(" AS v")},
    };
    for (const Case& c : cases) {
        QElapsedTimer t;
        t.start();
        ResultSet rs;
        const Status r = db->query(c.statement, &rs);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        std::printf("%-36s %9.2f ms  %s\n", c.name, ms,
                    r ? "ran" : qPrintable(r.message().left(60)));
    }
    return 0;
}
