// Keeps inserting cases into a main database until killed (or for the
// milliseconds given): the other workstation of the backup tests.

#include "sqlengine/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Needs the database path as the first argument; without it the process exits with 2, distinct
    // from the 1 used when opening or inserting fails.
    if (args.size() < 2)
        return 2;
    // Optional run time in milliseconds, 600000 when absent; a non-numeric value converts to 0, so
    // the loop never runs.
    const qint64 forMs = args.size() > 2 ? args[2].toLongLong() : 600000;
    ulvex::sql::OpenOptions o;
    ulvex::sql::Status s;
    auto db = ulvex::sql::Database::open(args[1], o, &s);
    if (!db) {
        std::fprintf(stderr, "%s\n", qPrintable(s.message()));
        return 1;
    }
    // The parent waits for this line to know the database is open, so it is flushed at once rather
    // than left in the buffer.
    std::printf("pronto\n");
    std::fflush(stdout);
    QElapsedTimer t;
    t.start();
    for (int n = 1; t.elapsed() < forMs; ++n) {
        s = db->execute(QStringLiteral("INSERT INTO [Cadastro de Clandestinas] (Pasta, Emissora, Cidade) "
                                       "VALUES ('%1/1999', 'ESCRITA CONCORRENTE %1', 'BETIM')").arg(n));
        if (!s) {
            std::fprintf(stderr, "%s\n", qPrintable(s.message()));
            return 1;
        }
        // After every 20th insert (rows 20, 40, 60…) the writer pauses 1 ms, so the inserts come
        // in bursts.
        if (n % 20 == 0)
            QThread::msleep(1);
    }
    return 0;
}
