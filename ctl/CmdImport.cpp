// ulvexctl import-xls: a workbook sheet copied into a table, as the import
// window does it; import-mdb: an Access database brought into the office's
// databases.

#include "ctl/Ctl.h"

#include "access/core/AccessSetup.h"
#include "access/core/DataConn.h"
#include "access/core/Seal.h"
#include "access/core/UserStore.h"
#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "data/core/Schema.h"
#include "exchange/core/AccessImport.h"
#include "exchange/core/Workbooks.h"
#include "exchange/core/XlsImport.h"
#include "formats/mdb/MdbReader.h"
#include "sqlengine/Database.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace ulvex::ctl {

namespace {

// Checks the arguments, opens the workbook and finds the sheet, then opens the database and checks
// the target table, and copies through XlsImport with a progress line. Returns Usage for argument
// errors, Failed for anything refused, and Ok with the inserted count.
int runImportXls(Context& ctx, const QStringList& args)
{
    const QString name = QStringLiteral("import-xls");
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("db"), QString(), QStringLiteral("ARQUIVO")},
        {QStringLiteral("sheet"), QString(), QStringLiteral("NOME")},
        {QStringLiteral("into"), QString(), QStringLiteral("TABELA")},
    });
    if (!parseArguments(parser, args, ctx, name))
        return Usage;
    const QStringList positional = parser.positionalArguments();
    // Exactly one workbook file is taken as a positional argument.
    if (positional.size() != 1)
        return reportUsage(ctx, name, positional.isEmpty() ? QStringLiteral("Informe a planilha (arquivo .xls ou .xlsx).")
                                                           : QStringLiteral("Informe uma única planilha."));
    const QString sheetName = parser.value(QStringLiteral("sheet"));
    const QString table = parser.value(QStringLiteral("into"));
    if (sheetName.isEmpty())
        return reportUsage(ctx, name, QStringLiteral("Informe a planilha do livro com --sheet NOME."));
    if (table.isEmpty())
        return reportUsage(ctx, name, QStringLiteral("Informe a tabela de destino com --into TABELA."));

    const QString file = positional.first();
    sheet::Problem problem = sheet::Problem::None;
    // When the workbook cannot be opened, problem receives the reason, which is shown through
    // problemText.
    std::unique_ptr<sheet::Workbook> workbook = openWorkbook(file, &problem);
    if (!workbook) {
        ctx.err() << QStringLiteral("Ocorreu um erro tente novamente (%1: %2)\n").arg(file, problemText(problem));
        return Failed;
    }
    const int index = workbook->sheetIndex(sheetName);
    // refused reports the file as not importable with the reason appended, and yields Failed so
    // each caller can return it directly.
    auto refused = [&](const QString& why) {
        ctx.err() << file + QStringLiteral(" nào é uma tabela válida para importação") << why << "\n";
        return Failed;
    };
    // A negative index means the workbook has no sheet with that name.
    if (index < 0)
        return refused(QStringLiteral(" (não há planilha %1)").arg(sheetName));
    // The sheet is read while it is copied; when the copy cannot even begin,
    // a sheet that cannot be read is still what is told first.
    auto unreadable = [&] {
        // Reads the whole sheet into a throwaway Sheet just to learn whether it can be read. On
        // failure, problem holds the reason that refused then shows.
        sheet::Sheet whole;
        return !workbook->readSheet(index, &whole, nullptr, &problem);
    };

    QString path;
    QString noDatabase;
    // On failure, noDatabase receives the message, which is printed only when the sheet itself is
    // readable.
    if (!mainDatabasePath(ctx, parser.value(QStringLiteral("db")), &path, QStringLiteral("--db"), &noDatabase)) {
        if (unreadable())
            return refused(QStringLiteral(" (%1)").arg(problemText(problem)));
        ctx.err() << noDatabase;
        return Failed;
    }
    sql::Status status;
    std::unique_ptr<sql::Database> db = sql::Database::open(path, sql::OpenOptions(), &status);
    if (!db) {
        if (unreadable())
            return refused(QStringLiteral(" (%1)").arg(problemText(problem)));
        ctx.err() << status.message() << "\n";
        return Failed;
    }
    // The table must already exist in the catalog; this command does not create it.
    if (!db->catalog().table(table)) {
        if (unreadable())
            return refused(QStringLiteral(" (%1)").arg(problemText(problem)));
        ctx.err() << QStringLiteral("A tabela %1 não existe no banco %2.\n").arg(table, path);
        return Failed;
    }

    XlsImport copy(*db);
    int lastPercent = -1;
    if (ctx.err().isTerminal()) {
        // The percent is clamped to 100, so 250 done of 200 gives 100, and a zero total also gives
        // 100. The line is redrawn only on a change, and the callback returns true on every call.
        copy.progress = [&ctx, &lastPercent](int done, int total) {
            const int percent = total > 0 ? std::min(100, done * 100 / total) : 100;
            if (percent != lastPercent) {
                lastPercent = percent;
                ctx.err() << QStringLiteral("\rImportando: %1%").arg(percent);
                ctx.err().flush();
            }
            return true;
        };
    }
    const XlsImportResult result = copy.run(*workbook, index, table);
    // Ends the progress line if anything was drawn, before any result message.
    if (lastPercent >= 0)
        ctx.err() << "\n";
    // A sheet found unreadable during the copy gets the same refusal as one found unreadable
    // before it.
    if (result.outcome == XlsImportResult::Outcome::Unreadable)
        return refused(QStringLiteral(" (%1)").arg(problemText(result.problem)));
    if (result.outcome != XlsImportResult::Outcome::Done) {
        QString text = XlsImport::failureMessage(result, workbook->sheetNames().at(index));
        // Carriage returns become newlines because, on a terminal, \r returns to the start of the
        // line and later text would overwrite earlier text.
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        ctx.err() << text << "\n";
        return Failed;
    }
    ctx.out() << XlsImport::countMessage(result.inserted) << "\n";
    return Ok;
}

// One target database of import-mdb: opened (made when missing), its plan,
// and the write transaction the copy runs in.
struct Target {
    QString path;
    // Set by open when the file did not exist. drop removes files only in that case, so a database
    // that already existed is never deleted.
    bool created = false;
    std::unique_ptr<sql::Database> db;
    AccessPlan plan;
    // Rows copied per table, filled by copyAccessTables and printed by printPlan.
    QList<AccessCount> counts;

    // Creates the file when it is missing, but only inside a folder that already exists. Prints
    // the reason and returns false on any failure.
    bool open(Context& ctx)
    {
        created = !QFileInfo::exists(path);
        if (created && !QFileInfo(path).absoluteDir().exists()) {
            ctx.err() << QStringLiteral("A pasta de %1 não existe.\n").arg(path);
            return false;
        }
        sql::OpenOptions options;
        options.create = created;
        sql::Status status;
        db = sql::Database::open(path, options, &status);
        if (!db) {
            ctx.err() << status.message() << "\n";
            return false;
        }
        return true;
    }
    // Undoes what the copy did: the transaction, and a file it made.
    void drop()
    {
        // Rollback runs only while a transaction is open, so it does nothing after a commit or
        // before beginWrite. The database is closed before any file is removed.
        if (db && db->inTransaction())
            db->rollback();
        db.reset();
        if (created) {
            // The side files with the -wal, -shm and -journal suffixes are removed along with the
            // file, so nothing from this run is left.
            QFile::remove(path);
            QFile::remove(path + QStringLiteral("-wal"));
            QFile::remove(path + QStringLiteral("-shm"));
            QFile::remove(path + QStringLiteral("-journal"));
        }
    }
};

// Runs each schema statement in order and stops at the first failure, returning its status. The
// catalog is refreshed only after all succeed, so later planning sees the new tables.
sql::Status createMainTables(sql::Database& db)
{
    for (const QString& statement : Schema::createStatements())
        if (const sql::Status s = db.execute(statement); !s)
            return s;
    db.refreshCatalog();
    return {};
}

// The users tables are made with the installation's key in the settings. ensureUsersTable runs
// only if ensureTables succeeded, and the catalog is refreshed either way.
sql::Status createUsersTables(sql::Database& db, quint16 key)
{
    TUCADOConn conn(&db);
    AccessSettings settings;
    settings.encryptKey = key;
    UserStore store(conn, settings);
    sql::Status s = store.ensureTables();
    if (s)
        s = store.ensureUsersTable();
    db.refreshCatalog();
    return s;
}

// Users whose validation key does not unseal under this installation's key.
int usersWithForeignKeys(sql::Database& db, quint16 key)
{
    // If the query fails, the count is 0 and no warning is printed.
    sql::ResultSet rs;
    if (!db.query(QStringLiteral("SELECT UCIdUser, UCLogin, UCPassword, UCKey FROM UCTabUsers WHERE UCTypeRec = 'U'"),
                  &rs))
        return 0;
    int bad = 0;
    for (int r = 0; r < rs.rowCount(); ++r) {
        // A user's key must unseal to the user id, login and unsealed password joined together.
        // For example, id 7, login ana and password x give 7anax; any other result counts the
        // user.
        const QString expected = QString::number(rs.value(r, 0).toLongLong()) + rs.value(r, 1).toString()
                                 + UnsealText(rs.value(r, 2).toString(), key);
        if (UnsealText(rs.value(r, 3).toString(), key) != expected)
            ++bad;
    }
    return bad;
}

// Asks before appending to tables that already hold rows. When stdin is not a terminal it refuses
// at once and points to --append.
bool confirm(Context& ctx, const QStringList& tables)
{
    ctx.err() << QStringLiteral("Atenção: estas tabelas do destino já têm registros, e os do banco do Access "
                                "seriam acrescentados a eles:\n  %1\n")
                     .arg(tables.join(QStringLiteral("\n  ")));
    if (!::isatty(STDIN_FILENO)) {
        ctx.err() << "Nada foi importado. Use --append para acrescentar assim mesmo.\n";
        return false;
    }
    ctx.err() << "Continuar? [s/N] ";
    ctx.err().flush();
    char answer[16] = {};
    // Reads at most 15 characters. Only an answer starting with s or S continues; Enter, end of
    // input or anything else means no.
    if (!std::fgets(answer, sizeof answer, stdin) || (answer[0] != 's' && answer[0] != 'S')) {
        ctx.err() << "Nada foi importado.\n";
        return false;
    }
    return true;
}

// Prints the target's copied tables with their row counts and total, then the source tables and
// columns that found no place. all changes only the wording of the unplaced-tables line.
void printPlan(Context& ctx, const QString& what, const Target& t, bool all)
{
    qint64 total = 0;
    ctx.out() << QStringLiteral("%1 (%2): %3 tabela(s) copiada(s)\n")
                     .arg(what, QDir::toNativeSeparators(t.path))
                     .arg(t.counts.size());
    for (const AccessCount& c : t.counts) {
        ctx.out() << QStringLiteral("  %1: %2 registro(s)\n").arg(c.table).arg(c.rows);
        total += c.rows;
    }
    ctx.out() << QStringLiteral("  Total: %1 registro(s)\n").arg(total);
    if (!t.plan.unplacedTables.isEmpty())
        ctx.out() << (all ? QStringLiteral("  Tabelas não copiadas: %1\n")
                          : QStringLiteral("  Tabelas que não existem no Ulvex (não copiadas; --all as cria): %1\n"))
                             .arg(t.plan.unplacedTables.join(QStringLiteral(", ")));
    for (const AccessTablePlan& p : t.plan.tables)
        for (const QString& c : p.unplaced)
            ctx.out() << QStringLiteral("  Coluna não copiada: %1.%2\n").arg(p.source, c);
}

// Opens the Access sources and reads the key, resolves and opens the targets, then plans, asks,
// copies, commits and reports. Any failure before commit rolls back both targets and deletes the
// files this run created.
int runImportMdb(Context& ctx, const QStringList& args)
{
    const QString name = QStringLiteral("import-mdb");
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("main"), QString(), QStringLiteral("ARQUIVO")},
        {QStringLiteral("users"), QString(), QStringLiteral("ARQUIVO")},
        {QStringLiteral("users-db"), QString(), QStringLiteral("ARQUIVO")},
        {QStringLiteral("all"), QString()},
        {QStringLiteral("append"), QString()},
    });
    if (!parseArguments(parser, args, ctx, name))
        return Usage;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        return reportUsage(ctx, name, positional.isEmpty() ? QStringLiteral("Informe o banco do Access (.mdb).")
                                                           : QStringLiteral("Informe um único banco do Access."));
    const bool all = parser.isSet(QStringLiteral("all"));
    const bool append = parser.isSet(QStringLiteral("append"));
    QElapsedTimer timer;
    timer.start();

    QString error;
    // The sources are opened before any target is touched, so a bad .mdb leaves nothing behind.
    std::unique_ptr<mdb::MdbReader> source = mdb::MdbReader::open(positional.first(), &error);
    if (!source) {
        ctx.err() << error << "\n";
        return Failed;
    }
    std::unique_ptr<mdb::MdbReader> usersSource;
    // The users source, the users target and its plan exist only when --users is given.
    if (parser.isSet(QStringLiteral("users"))) {
        usersSource = mdb::MdbReader::open(parser.value(QStringLiteral("users")), &error);
        if (!usersSource) {
            ctx.err() << error << "\n";
            return Failed;
        }
    }
    QString keyError;
    // A non-empty keyError means the key could not be read. The key is needed both to create the
    // users tables and to check users' keys afterwards.
    const quint16 key = encryptKeyFrom(ctx.store(), &keyError);
    if (!keyError.isEmpty()) {
        ctx.err() << keyError << "\n";
        return Failed;
    }

    Target main;
    if (!mainDatabasePath(ctx, parser.value(QStringLiteral("main")), &main.path, QStringLiteral("--main")))
        return Failed;
    Target users;
    if (usersSource) {
        // --users-db takes precedence; otherwise the CUser setting is used, where an empty value
        // or the text vazio means no users database is configured.
        users.path = parser.value(QStringLiteral("users-db"));
        if (users.path.isEmpty()) {
            const SettingsStore::Status s =
                ctx.store().readText(QString::fromLatin1(kChave), QStringLiteral("CUser"), &users.path);
            if (s != SettingsStore::Status::Ok || users.path.isEmpty() || users.path == QLatin1String("vazio")) {
                ctx.err() << QStringLiteral("Nenhum banco de usuários configurado (valor CUser em %1). "
                                            "Use --users-db ARQUIVO.\n")
                                 .arg(QDir::toNativeSeparators(ctx.store().path()));
                return Failed;
            }
        }
    }

    // fail prints the message, undoes both targets and yields Failed. drop on a target that was
    // never opened does nothing.
    auto fail = [&](const QString& message) {
        ctx.err() << message << "\nNada foi importado.\n";
        main.drop();
        users.drop();
        return int(Failed);
    };

    // Everything is planned and checked before the first write.
    if (!main.open(ctx))
        return fail(QStringLiteral("O banco principal não pode ser aberto."));
    if (usersSource && !users.open(ctx))
        return fail(QStringLiteral("O banco de usuários não pode ser aberto."));
    if (const sql::Status b = main.db->beginWrite(); !b)
        return fail(b.message());
    // A new main file gets the program's tables inside the write transaction, so a later failure
    // removes them along with the file.
    if (main.created)
        if (const sql::Status s = createMainTables(*main.db); !s)
            return fail(s.message());
    // Planning reads the catalog, so it must come after the tables are created.
    main.plan = planAccessImport(source->tables(), main.db->catalog(), all);
    if (usersSource) {
        if (const sql::Status b = users.db->beginWrite(); !b)
            return fail(b.message());
        if (const sql::Status s = createUsersTables(*users.db, key); !s)
            return fail(s.message());
        // The users plan is made with all turned off and the four uctables names passed in.
        users.plan = planAccessImport(usersSource->tables(), users.db->catalog(), false,
                                      {uctables::Users, uctables::Rights, uctables::RightsEx, uctables::Log});
    }
    // Collects the target tables that already hold rows. Users tables are prefixed with the users
    // database path so the prompt tells the two databases apart.
    QStringList full = nonEmptyTargets(*main.db, main.plan);
    if (usersSource)
        for (const QString& t : nonEmptyTargets(*users.db, users.plan))
            full.append(QDir::toNativeSeparators(users.path) + QStringLiteral(": ") + t);
    // --append skips the question. Declining, or having no terminal, undoes both targets.
    if (!full.isEmpty() && !append && !confirm(ctx, full)) {
        main.drop();
        users.drop();
        return Failed;
    }

    int lastLength = 0;
    // Progress goes to stderr only on a terminal. Each line is padded to the previous line's
    // length, so "\rPEDIDOS: 5" written after "\rCLIENTES: 12000" clears the leftover characters.
    auto progress = [&](const QString& table, qint64 rows) {
        if (!ctx.err().isTerminal())
            return;
        const QString line = QStringLiteral("\r%1: %2").arg(table).arg(rows);
        ctx.err() << line.leftJustified(lastLength);
        lastLength = int(line.size());
        ctx.err().flush();
    };
    sql::Status s = copyAccessTables(*source, *main.db, main.plan, &main.counts, progress);
    // Each step runs only if the previous ones succeeded. Reference tables are filled only in a
    // newly created main database.
    if (s && main.created)
        s = fillEmptyReferenceTables(*main.db);
    if (s && usersSource)
        s = copyAccessTables(*usersSource, *users.db, users.plan, &users.counts, progress);
    // Ends the progress line before any error or report.
    if (lastLength > 0)
        ctx.err() << "\n";
    if (!s)
        return fail(s.message());
    // The users database is committed before the main one.
    if (usersSource)
        if (const sql::Status c = users.db->commit(); !c)
            return fail(c.message());
    if (const sql::Status c = main.db->commit(); !c)
        return fail(c.message());

    printPlan(ctx, QStringLiteral("Banco principal"), main, all);
    if (usersSource) {
        printPlan(ctx, QStringLiteral("Banco de usuários"), users, false);
        // The check runs after commit, so a warning does not undo the import; it counts users
        // whose key does not match under this installation's key.
        if (const int bad = usersWithForeignKeys(*users.db, key))
            ctx.err() << QStringLiteral("Aviso: %1 usuário(s) com chave de validação que não confere com EncryptKey "
                                        "(%2): não poderão entrar até que a senha seja trocada por um administrador.\n")
                             .arg(bad)
                             .arg(key);
    }
    // The elapsed time goes to stderr with two decimals, so 1234 ms prints as 1.23 s.
    ctx.err() << QStringLiteral("Tempo: %1 s\n").arg(double(timer.elapsed()) / 1000.0, 0, 'f', 2);
    return Ok;
}

} // namespace

// Registers import-xls and import-mdb with their usage lines and help texts.
void addImportCommands(CommandTable& table)
{
    table.append({QStringLiteral("import-xls"), QStringLiteral("[--db ARQUIVO] --sheet NOME --into TABELA PLANILHA"),
                  QStringLiteral("Copia as linhas de uma planilha do Excel (.xls ou .xlsx) para uma tabela."),
                  QStringLiteral("  --db ARQUIVO     banco a usar (padrão: o valor Banco das configurações)\n"
                                 "  --sheet NOME     planilha do livro\n"
                                 "  --into TABELA    tabela de destino\n"
                                 "A primeira linha da planilha dá os nomes das colunas. A cópia é a da janela de\n"
                                 "importação: uma só transação; uma linha recusada desfaz tudo e é informada."),
                  runImportXls});
    table.append({QStringLiteral("import-mdb"),
                  QStringLiteral("[--main ARQUIVO] [--users ARQUIVO.mdb] [--users-db ARQUIVO] [--all] [--append] "
                                 "BANCO.mdb"),
                  QStringLiteral("Traz um banco do Access (.mdb) para o banco principal e o banco de usuários."),
                  QStringLiteral("  --main ARQUIVO       banco principal de destino (padrão: o valor Banco); criado\n"
                                 "                       quando não existe, com as tabelas do Ulvex\n"
                                 "  --users ARQUIVO.mdb  banco de usuários do Access a trazer para as tabelas de\n"
                                 "                       acesso (as senhas seladas continuam valendo)\n"
                                 "  --users-db ARQUIVO   banco de usuários de destino (padrão: o valor CUser)\n"
                                 "  --all                cria também as tabelas que o Ulvex não tem\n"
                                 "  --append             acrescenta a tabelas que já têm registros sem perguntar\n"
                                 "Cada tabela com o nome de uma tabela do Ulvex (sem distinguir maiúsculas) é copiada\n"
                                 "coluna a coluna pelo nome; as chaves numeradas são mantidas e a numeração continua\n"
                                 "depois delas. Tabelas e colunas sem lugar são listadas. A cópia é uma só transação:\n"
                                 "uma falha não deixa nada no destino."),
                  runImportMdb});
}

} // namespace ulvex::ctl
