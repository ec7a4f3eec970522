// Runs arbitrary statements through the whole layer against an in-memory
// main database with the program's schema and a few rows: translation,
// binding, the connection's functions and collations, LIKE, and paged
// cursors. Each statement runs inside a write transaction that is rolled
// back, so every input meets the same rows. Nothing may crash, hang or read
// out of bounds; errors are fine.

#include "data/core/Schema.h"
#include "sqlengine/Database.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace ulvex;
using namespace ulvex::sql;

namespace {

const char* const kRows[] = {
    "INSERT INTO [Municípios] ([Município], Localidade, Regional) VALUES ('São Paulo', 'Capital', 1)",
    "INSERT INTO [Municípios] ([Município], Localidade, Regional) VALUES ('Açailândia', 'Interior', 2)",
    "INSERT INTO [Cadastro de Clandestinas] (Pasta, [Data de Abertura], Emissora, Cidade, CodCid, [Ação Judicial], "
    "Histórico) VALUES ('1/2006', '05/03/2006', 'Rádio Águas', 'São Paulo', 1, 1, 'linha 1' & '\n' & 'linha 2')",
    "INSERT INTO [Cadastro de Clandestinas] (Pasta, [Data de Abertura], Emissora, Cidade, CodCid) "
    "VALUES ('2/2006', '06/03/2006 14:30:00', 'belo som', 'Açailândia', 2)",
    "INSERT INTO [Cadastro de Clandestinas] (Pasta, Emissora) VALUES ('3/2007', NULL)",
    "INSERT INTO Clan_Fiscalização (Pasta, [Data de Fiscalização], Resultado) VALUES ('1/2006', '25/05/2006', 'LACRADO')",
    "INSERT INTO Clan_Fiscalização (Pasta, [Data de Fiscalização], Resultado) VALUES ('1/2006', '26/05/2006', 'NÃO LOCALIZADO')",
    "INSERT INTO Clan_Fiscalização (Pasta, [Data de Fiscalização], Resultado) VALUES ('2/2006', NULL, 'ação%_\\')",
};

Database& database()
{
    static std::unique_ptr<Database> db = [] {
        OpenOptions o;
        o.memory = true;
        Status st;
        std::unique_ptr<Database> d = Database::open(QString(), o, &st);
        if (d)
            st = Schema::create(*d);
        for (const char* row : kRows) {
            if (!st)
                break;
            const Status r = d->execute(QString::fromUtf8(row));
            if (!r) // a seed row the dialect refuses is a fault of the target
                st = r;
        }
        if (!d || !st) {
            std::fprintf(stderr, "fuzz_database: %s\n", qPrintable(st.message()));
            std::abort();
        }
        return d;
    }();
    return *db;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    Database& db = database();
    const QString statement = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const Params params{{QStringLiteral("pasta"), QStringLiteral("1/2006")},
                        {QStringLiteral("Datai"), QStringLiteral("01/01/2006")},
                        {QStringLiteral("n"), QStringLiteral("2147483648")},
                        {QStringLiteral("nome"), QStringLiteral("joão%")}};
    if (!db.beginWrite())
        std::abort(); // a transaction left open by an earlier input
    ResultSet rs;
    db.query(statement, params, &rs);
    // The same statement read in pages, backwards too, as the grids do.
    Status st;
    if (std::unique_ptr<Cursor> cursor = db.openCursor(statement, params, &st)) {
        QList<Row> rows;
        const qint64 n = cursor->rowCount();
        cursor->fetch(0, 2, &rows);
        cursor->fetch(n > 1 ? n - 1 : 0, 2, &rows);
        cursor->fetch(1, 3, &rows);
    }
    if (db.inTransaction())
        db.rollback();
    // A statement that changed the schema outside the transaction (none
    // should) would change what later inputs meet.
    return 0;
}
