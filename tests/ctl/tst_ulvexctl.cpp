// The real ulvexctl binary, run as an administrator would: init, sql with
// parameters and its output format, failures, import-reg and usage.

#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "tests/ctl/CtlRun.h"
#include "tests/data/SqliteTool.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace ulvex;

using Run = ulvex::test::CtlRun;

// Runs the built ulvexctl as a separate process for every check. QtTest calls private slots in
// declaration order, and later slots rely on earlier ones: init_ creates the shared office that
// the sql, failure and import-reg slots read, and outputFormat creates format.db, which
// failureWhileReadingPrintsNothing reads.
class TestUlvexctl : public QObject {
    Q_OBJECT

private:
    // One temporary directory for the whole run. It holds every settings store, database, script
    // and .reg file the slots make, and it is removed with the test object.
    QTemporaryDir m_dir;
    // Settings store used by every ctl call that names no store of its own. init_ records the two
    // paths below in it, and import-reg merges into it.
    QString m_settings;
    // Main database of the shared office. The test never creates its office folder, so init has to
    // create it.
    QString m_main;
    QString m_users;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Runs ulvexctl with ULVEX_SETTINGS set to the given store, or to m_settings when the argument
    // is empty. XDG_DATA_HOME is pointed into the temporary directory, so every run sees the same
    // data folder. Returns the exit code and both output streams.
    Run ctl(const QStringList& args, const QString& settings = {})
    {
        return test::runUlvexctl(args, {{QStringLiteral("ULVEX_SETTINGS"), settings.isEmpty() ? m_settings : settings},
                                        {QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("xdg"))}});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // ULVEX_BIN_DIR is joined to the rest of the path at compile time. A failure here stops
        // the test case before any slot runs a binary that is not there.
        QVERIFY2(QFileInfo::exists(QStringLiteral(ULVEX_BIN_DIR "/ctl/ulvexctl")), "ulvexctl not built");
        m_settings = path(QStringLiteral("ulvex.reg"));
        m_main = path(QStringLiteral("office/ulvex.db"));
        m_users = path(QStringLiteral("office/usuarios.db"));
    }

    // Named init_ because QtTest would call a slot named init before every test function. This one
    // must run once, as the first test, to create the office with 120 demo cases that the later
    // slots query.
    void init_()
    {
        const Run r = ctl({QStringLiteral("init"), QStringLiteral("--main"), m_main, QStringLiteral("--users"), m_users,
                           QStringLiteral("--demo"), QStringLiteral("--cases"), QStringLiteral("120")});
        // Exit code 0 means success. On failure, the tool's stderr becomes the failure message.
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(m_main));
        QVERIFY(r.out.contains(QStringLiteral("Pastas: 120")));
        SettingsStore store(m_settings);
        QString banco, cuser;
        // Banco and CUser under kChave hold the main and users database paths. Only the first
        // read's status is checked; if the second read fails, cuser stays empty and the compare
        // below fails instead.
        QCOMPARE(store.readText(QString::fromLatin1(kChave), QStringLiteral("Banco"), &banco), SettingsStore::Status::Ok);
        store.readText(QString::fromLatin1(kChave), QStringLiteral("CUser"), &cuser);
        QCOMPARE(banco, m_main);
        QCOMPARE(cuser, m_users);
        // The case count is checked with the stock sqlite3 tool, as an independent reader, only
        // when that tool is installed.
        if (test::haveSqlite())
            QCOMPARE(test::sqlite(m_main, QStringLiteral("SELECT count(*) FROM \"Cadastro de Clandestinas\"")).out.trimmed(),
                     QStringLiteral("120"));
    }

    // Runs after init_, so m_main and m_users already exist. A plain init over them must fail with
    // code 1, say the files exist, and point at --force.
    void initRefusesExisting()
    {
        const Run again = ctl({QStringLiteral("init"), QStringLiteral("--main"), m_main, QStringLiteral("--users"), m_users});
        QCOMPARE(again.code, 1);
        QVERIFY(again.err.contains(QStringLiteral("já existe")));
        QVERIFY(again.err.contains(QStringLiteral("--force")));
        // Forced, into a second pair so the office above stays for the tests below.
        const QString main2 = path(QStringLiteral("office2/a.db"));
        const QString users2 = path(QStringLiteral("office2/b.db"));
        const QString settings2 = path(QStringLiteral("second.reg"));
        // The first init on a fresh pair succeeds, the same init again is refused, and the forced
        // one below replaces the pair.
        QCOMPARE(ctl({QStringLiteral("init"), QStringLiteral("--main"), main2, QStringLiteral("--users"), users2}, settings2).code, 0);
        QCOMPARE(ctl({QStringLiteral("init"), QStringLiteral("--main"), main2, QStringLiteral("--users"), users2}, settings2).code, 1);
        const Run forced = ctl({QStringLiteral("init"), QStringLiteral("--main"), main2, QStringLiteral("--users"), users2,
                                QStringLiteral("--force")},
                               settings2);
        QVERIFY2(forced.code == 0, qPrintable(forced.err));
    }

    void sqlWithParameter()
    {
        // There is no --db, so the statement runs on the database recorded as Banco by init_. The
        // :pasta parameter binds the text 2/2003, which must name exactly one demo case.
        const Run r = ctl({QStringLiteral("sql"), QStringLiteral("--param"), QStringLiteral("pasta=2/2003"),
                           QStringLiteral("SELECT Pasta, [Data de Abertura] FROM [Cadastro de Clandestinas] WHERE Pasta = :pasta")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Output is a tab-separated header line, then one line per row. Empty parts are skipped,
        // so the final newline adds no line: header plus one row gives 2.
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("Pasta\tData de Abertura"));
        QVERIFY2(lines[1].startsWith(QStringLiteral("2/2003\t")), qPrintable(lines[1]));
        // The second field, the opening date, must parse as dd/MM/yyyy.
        QVERIFY(QDate::fromString(lines[1].section(QLatin1Char('\t'), 1), QStringLiteral("dd/MM/yyyy")).isValid());

        // A date parameter in day/month/year, compared with a date column.
        const Run dates = ctl({QStringLiteral("sql"), QStringLiteral("--db"), m_main, QStringLiteral("--param"),
                               QStringLiteral("Datai=01/01/2004"), QStringLiteral("--param"), QStringLiteral("Dataf=31/12/2004"),
                               QStringLiteral("select count(*) as N from [Cadastro de Clandestinas] where [Data de Abertura]>=:Datai "
                                              "and [Data de Abertura]<=:Dataf")});
        QVERIFY2(dates.code == 0, qPrintable(dates.err));
        // Dates are stored as ISO text, so sqlite3 counts the same year with LIKE '2004-%'. Its
        // output already ends in a newline. ulvexctl must print exactly the N header followed by
        // that same count.
        if (test::haveSqlite())
            QCOMPARE(dates.out, QStringLiteral("N\n") + test::sqlite(m_main, QStringLiteral(
                "SELECT count(*) FROM \"Cadastro de Clandestinas\" WHERE \"Data de Abertura\" LIKE '2004-%'")).out);
    }

    // Null as nothing, dates as dd/MM/yyyy (with the time when there is one),
    // Yes/No as 1 or 0, one line per row.
    void outputFormat_data()
    {
        // Each row gives a statement and the exact stdout expected when it runs on format.db.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected");
        // Row 1 stores a date with no time, so no time is printed. Its Boolean 1 prints as 1, and
        // non-ASCII text passes through as it is.
        QTest::newRow("null, date, yes/no")
            << "SELECT Nome, Quando, Ativo FROM Formato WHERE Id = 1 ORDER BY Id"
            << "Nome\tQuando\tAtivo\nJOÃO\t05/03/2006\t1\n";
        QTest::newRow("time of day") << "SELECT Quando, Ativo FROM Formato WHERE Id = 2"
                                     << "Quando\tAtivo\n05/03/2006 14:30:05\t0\n";
        // Nome, Quando and Ativo are NULL for Id 3. The line is therefore 3 followed by three
        // empty tab-separated fields.
        QTest::newRow("nulls") << "SELECT Id, Nome, Quando, Ativo FROM Formato WHERE Id = 3"
                               << "Id\tNome\tQuando\tAtivo\n3\t\t\t\n";
        // Nota holds a newline, a tab and one backslash. They print as backslash-n, backslash-t
        // and a doubled backslash, so a value never breaks a line or splits a field.
        QTest::newRow("escapes") << "SELECT Nota FROM Formato WHERE Id = 2" << "Nota\nlinha 1\\nlinha\\t2 c:\\\\x\n";
        // A query with no rows still prints its header line.
        QTest::newRow("no rows") << "SELECT Id FROM Formato WHERE Id = 99" << "Id\n";
        // A NUL character inside text prints as backslash-0.
        QTest::newRow("NUL inside a value") << "SELECT Nome FROM Formato WHERE Id = 4" << "Nome\na\\0b\n";
        // The & operator joins text and a number as text: 'JOÃO' & '/' & 1 gives JOÃO/1.
        QTest::newRow("concatenation") << "select Nome & '/' & Id as X from Formato where Id = 1" << "X\nJOÃO/1\n";
    }
    void outputFormat()
    {
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        const QString db = path(QStringLiteral("format.db"));
        // format.db is made on the first data row only, then reused by the later rows and by
        // failureWhileReadingPrintsNothing. Making it needs sqlite3, so without the tool this slot
        // fails rather than skipping.
        if (!QFileInfo::exists(db)) {
            QVERIFY(test::haveSqlite());
            // The SQL literal 'c:\x' holds a single backslash; the C++ source doubles it. The
            // recursive query fills Muitas with Ids 1 to 2500, which only the reading-failure
            // tests use.
            const test::SqliteRun made = test::sqlite(db, QStringLiteral(
                "CREATE TABLE Formato (Id INTEGER PRIMARY KEY, Nome VARCHAR(30) COLLATE NOCASE, Quando DATETIME, "
                "Ativo BOOLEAN, Nota TEXT COLLATE NOCASE);"
                "INSERT INTO Formato VALUES (1, 'JOÃO', '2006-03-05', 1, NULL);"
                "INSERT INTO Formato VALUES (2, 'MARIA', '2006-03-05 14:30:05', 0, 'linha 1' || char(10) || 'linha' || char(9) || '2 c:\\x');"
                "INSERT INTO Formato VALUES (3, NULL, NULL, NULL, NULL);"
                "INSERT INTO Formato VALUES (4, 'a' || char(0) || 'b', NULL, NULL, NULL);"
                "CREATE TABLE Muitas (Id INTEGER PRIMARY KEY);"
                "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2500) "
                "INSERT INTO Muitas SELECT x FROM n;"));
            QVERIFY2(made.ok(), qPrintable(made.err));
        }
        const Run r = ctl({QStringLiteral("sql"), QStringLiteral("--db"), db, statement});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, expected);
    }

    void statementWithoutRows()
    {
        // A separate office made without --demo, with its own store, so the shared office and its
        // settings stay untouched.
        const QString db = path(QStringLiteral("rows.db"));
        QCOMPARE(ctl({QStringLiteral("init"), QStringLiteral("--main"), db, QStringLiteral("--users"),
                      path(QStringLiteral("rows-users.db"))},
                     path(QStringLiteral("rows.reg")))
                     .code,
                 0);
        // The apostrophe in D'ÁVILA reaches the statement as a bound value, not as part of the SQL
        // text.
        const Run ins = ctl({QStringLiteral("sql"), QStringLiteral("--db"), db, QStringLiteral("--param"),
                             QStringLiteral("nome=D'ÁVILA"),
                             QStringLiteral("INSERT INTO [Municípios] (Município, Localidade) VALUES (:nome, 'Centro')")});
        QVERIFY2(ins.code == 0, qPrintable(ins.err));
        // A statement that returns no rows prints nothing at all, not even a header.
        QCOMPARE(ins.out, QString());
        const Run sel = ctl({QStringLiteral("sql"), QStringLiteral("--db"), db,
                             QStringLiteral("select Município from Municípios where Município like '%ávila'")});
        // The pattern has a lower-case á, yet it matches the stored upper-case Á. LIKE here must
        // therefore ignore case for accented letters too.
        QCOMPARE(sel.out, QStringLiteral("Município\nD'ÁVILA\n"));
    }

    // init --force replaces both databases together. A kill at any step of
    // the replacement (the hook ends the process there) leaves a marker; the
    // next init finishes the replacement, or undoes it when a new file is
    // gone, and says which. Either way the office is all old or all new.
    void initForceIsAllOrNothing_data()
    {
        // The step at which the test hook ends the process, from 1 (marker written) to 7 (old
        // files removed).
        QTest::addColumn<int>("stop");
        QTest::addColumn<bool>("dropNewUsers"); // a prepared file lost before the recovery
        QTest::addColumn<QString>("outcome");
        QTest::newRow("marker written") << 1 << false << "new";
        QTest::newRow("old main aside") << 2 << false << "new";
        QTest::newRow("new main in") << 3 << false << "new";
        QTest::newRow("old users aside") << 4 << false << "new";
        QTest::newRow("new users in") << 5 << false << "new";
        QTest::newRow("folder synced") << 6 << false << "new";
        QTest::newRow("old files removed") << 7 << false << "new";
        // With the prepared users file gone, the replacement cannot be completed. Recovery must
        // therefore restore both old files, even when the new main is already in place.
        QTest::newRow("new users file lost, main in") << 3 << true << "old";
        QTest::newRow("new users file lost, main aside") << 2 << true << "old";
    }
    void initForceIsAllOrNothing()
    {
        QFETCH(int, stop);
        QFETCH(bool, dropNewUsers);
        QFETCH(QString, outcome);
        QVERIFY(test::haveSqlite());
        // Each data row works in its own folder and store, so the kills in one row leave nothing
        // behind for the next.
        const QString folder = path(QStringLiteral("swap%1%2").arg(stop).arg(dropNewUsers));
        const QString main = folder + QStringLiteral("/ulvex.db");
        const QString users = folder + QStringLiteral("/usuarios.db");
        const QString settings = folder + QStringLiteral(".reg");
        const QStringList init{QStringLiteral("init"), QStringLiteral("--main"), main, QStringLiteral("--users"), users};
        QCOMPARE(ctl(init, settings).code, 0);
        // The old office is told from the new by a table of its own in each file.
        for (const QString& db : {main, users})
            QVERIFY(test::sqlite(db, QStringLiteral("CREATE TABLE Velho (x); INSERT INTO Velho VALUES (1);")).ok());

        // ctl sets no other variables, so the run is started directly to add
        // ULVEX_TEST_REPLACE_STOP with the chosen step.
        const Run killed = test::runUlvexctl(init + QStringList{QStringLiteral("--force")},
                                             {{QStringLiteral("ULVEX_SETTINGS"), settings},
                                              {QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("xdg"))},
                                              {QStringLiteral("ULVEX_TEST_REPLACE_STOP"), QString::number(stop)}});
        // Code 86 shows that the hook, not an ordinary error, ended the run.
        QCOMPARE(killed.code, 86);
        // The marker sits next to the main database and must survive the kill at every step.
        QVERIFY(QFileInfo::exists(main + QStringLiteral(".troca")));
        if (dropNewUsers)
            QVERIFY(QFile::remove(users + QStringLiteral(".novo")));

        // The next init finishes or undoes the replacement first, and says which.
        const Run next = ctl(init, settings);
        QCOMPARE(next.code, 1); // the office is there: without --force it is kept
        // The stderr of the next init must say that the replacement was completed for new, or
        // undone for old.
        const QString said = outcome == QLatin1String("new") ? QStringLiteral("foi concluída") : QStringLiteral("foi desfeita");
        QVERIFY2(next.err.contains(said), qPrintable(next.err));

        // Both files are old, or both new, with nothing left over.
        for (const QString& db : {main, users}) {
            // Velho was created only in the old files: a count of 1 means the file is old, 0 means
            // it is new.
            const test::SqliteRun r = test::sqlite(db, QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = 'Velho';"));
            QVERIFY2(r.ok(), qPrintable(r.err));
            QCOMPARE(r.out.trimmed(), outcome == QLatin1String("old") ? QStringLiteral("1") : QStringLiteral("0"));
            QVERIFY(test::sqlite(db, QStringLiteral("PRAGMA integrity_check;")).out.trimmed() == QLatin1String("ok"));
        }
        // Exactly the two databases remain: no marker, no .novo file and no set-aside old file.
        QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{QStringLiteral("ulvex.db"), QStringLiteral("usuarios.db")}));
        // And the office works: a forced init now goes through.
        QCOMPARE(ctl(init + QStringList{QStringLiteral("--force")}, settings).code, 0);
    }

    void failures_data()
    {
        // Exit code 1 is for statements, databases or files that fail; exit code 2 is for bad
        // usage.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("unknown table") << QStringList{"sql", "select * from [Tabela Inexistente]"} << 1;
        QTest::newRow("malformed") << QStringList{"sql", "selec * fro"} << 1;
        QTest::newRow("too wide") << QStringList{"sql", "insert into [Clan_Representação] (Pasta) values ('12345/20066')"} << 1;
        // A --db path inside a folder that does not exist is a runtime failure, not a usage error.
        QTest::newRow("missing database") << QStringList{"sql", "--db", "/nonexistent/x.db", "select 1"} << 1;
        QTest::newRow("no statement") << QStringList{"sql"} << 2;
        // A --param without an equals sign is a usage error.
        QTest::newRow("bad parameter") << QStringList{"sql", "--param", "semigual", "select 1"} << 2;
        QTest::newRow("unknown option") << QStringList{"sql", "--banco", "x", "select 1"} << 2;
        QTest::newRow("unknown command") << QStringList{"restaurar"} << 2;
        QTest::newRow("no command") << QStringList{} << 2;
        // --cases must be a number.
        QTest::newRow("bad count") << QStringList{"init", "--cases", "muitas"} << 2;
    }
    // Every failure leaves stdout empty and writes a non-empty message. Usage errors also print
    // the usage text.
    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        const Run r = ctl(args);
        QCOMPARE(r.code, code);
        QCOMPARE(r.out, QString());
        QVERIFY(!r.err.trimmed().isEmpty());
        if (code == 2)
            QVERIFY2(r.err.contains(QStringLiteral("Uso: ulvexctl")), qPrintable(r.err));
    }

    // A statement that fails while its rows are read prints no header and no
    // rows, on the first page or a later one; --verbose adds the engine's text.
    void failureWhileReadingPrintsNothing_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("original");
        // Id starts at 1, so the length -Id is already negative on the first row.
        QTest::newRow("first row") << "SELECT Id, Right('abc', -Id) AS R FROM Muitas"
                                   << "A função Right não aceita comprimento negativo." << QString();
        // 2200 - Id stays at zero or above up to Id 2200 and turns negative at Id 2201. So 2200
        // rows are read before the failure, and none of them, nor the header, may reach stdout.
        QTest::newRow("second page") << "SELECT Id, Right('abc', 2200 - Id) AS R FROM Muitas ORDER BY Id"
                                     << "A função Right não aceita comprimento negativo." << QString();
        // The missing column name makes a syntax error. The tool's own message comes first;
        // --verbose adds the engine's text after a fixed label.
        QTest::newRow("engine text") << "SELECT Id AS FROM Muitas" << "Erro de sintaxe perto de \"AS\"."
                                     << "near \"AS\": syntax error";
    }
    void failureWhileReadingPrintsNothing()
    {
        QFETCH(QString, statement);
        QFETCH(QString, message);
        QFETCH(QString, original);
        const QString db = path(QStringLiteral("format.db"));
        QVERIFY(QFileInfo::exists(db)); // made by outputFormat
        const Run r = ctl({QStringLiteral("sql"), QStringLiteral("--db"), db, statement});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out, QString());
        // Without --verbose, stderr is exactly the message and one newline.
        QCOMPARE(r.err, message + QLatin1Char('\n'));
        const Run v = ctl({QStringLiteral("sql"), QStringLiteral("--verbose"), QStringLiteral("--db"), db, statement});
        QCOMPARE(v.code, 1);
        QCOMPARE(v.out, QString());
        QVERIFY2(v.err.startsWith(message), qPrintable(v.err));
        // Only the syntax-error row has engine text to look for.
        if (!original.isEmpty())
            QVERIFY2(v.err.contains(QStringLiteral("Mensagem do banco de dados: ") + original), qPrintable(v.err));
    }

    // --file: the statements in order, in one transaction. A failure names
    // the statement's number and the database's message, prints no rows and
    // leaves the database as it was.
    void sqlFile_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");  // the whole error output when it ends a line, else a part of it
        QTest::addColumn<QString>("rows"); // Arquivo's rows afterwards, as the test's sqlite3 prints them
        // The semicolon inside 'b;c' does not end a statement. The 2 affected rows are the insert
        // and the update; the SELECT adds none. Only the SELECT's rows go to stdout, and the
        // summary goes to stderr.
        QTest::newRow("all run") << "INSERT INTO Arquivo (Id, Nome) VALUES (2, 'b;c');\n"
                                    "UPDATE Arquivo SET Nome = Nome & '!' WHERE Id = 1;\n"
                                    "SELECT Nome FROM Arquivo ORDER BY Id;\n"
                                 << 0 << "Nome\na!\nb;c\n"
                                 << "3 instrução(ões) executada(s); 2 registro(s) afetado(s).\n" << "1\ta!\n2\tb;c\n";
        QTest::newRow("third refused") << "INSERT INTO Arquivo (Id, Nome) VALUES (2, 'b');\n"
                                          "SELECT Nome FROM Arquivo;\n"
                                          "-- a comment; then\nINSERT INTO Nenhuma (x) VALUES (1);\n"
                                       << 1 << ""
                                       << "Falhou a instrução 3 de 3 (linha 4): Tabela desconhecida: Nenhuma.\n"
                                          "Nenhuma instrução do arquivo foi gravada.\n"
                                       << "1\ta\n";
        // DELETE * FROM is accepted. The last INSERT repeats Id 2 and fails, and the rollback
        // brings back row 1, which the DELETE had removed. The last statement has no semicolon and
        // still counts.
        QTest::newRow("duplicate key") << "INSERT INTO Arquivo (Id, Nome) VALUES (2, 'b');\nDELETE * FROM Arquivo WHERE Id = 1;\n"
                                          "INSERT INTO Arquivo (Id, Nome) VALUES (2, 'c')"
                                       << 1 << "" << "Falhou a instrução 3 de 3 (linha 3): " << "1\ta\n";
        QTest::newRow("text left open") << "INSERT INTO Arquivo (Id, Nome) VALUES (2, 'b');\nSELECT 'x;\n"
                                        << 1 << "" << "Linha 2: Texto sem aspas" << "1\ta\n";
        // The file holds only a comment and empty statements. The run still ends with code 0, with
        // a message on stderr.
        QTest::newRow("nothing") << "-- nada\n;;\n" << 0 << "" << "não tem instruções" << "1\ta\n";
    }
    void sqlFile()
    {
        QFETCH(QString, script);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QString, rows);
        QVERIFY(test::haveSqlite());
        const QString db = path(QStringLiteral("arquivo.db"));
        // The database is made again for each row, starting from the single row (1, a).
        QFile::remove(db);
        QVERIFY(test::sqlite(db, QStringLiteral("CREATE TABLE Arquivo (Id INTEGER PRIMARY KEY, Nome VARCHAR(20) "
                                                "COLLATE NOCASE); INSERT INTO Arquivo VALUES (1, 'a');"))
                    .ok());
        const QString file = path(QStringLiteral("comandos.sql"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(script.toUtf8());
        }
        const Run r = ctl({QStringLiteral("sql"), QStringLiteral("--db"), db, QStringLiteral("--file"), file});
        QCOMPARE(r.code, code);
        QCOMPARE(r.out, out);
        // A whole line is the whole error output; a part of one is found in it.
        if (err.endsWith(QLatin1Char('\n')))
            QCOMPARE(r.err, err);
        else
            QVERIFY2(r.err.contains(err), qPrintable(r.err));
        // The rows left afterwards are read with sqlite3, not with ulvexctl.
        QCOMPARE(test::sqlite(db, QStringLiteral("SELECT Id, Nome FROM Arquivo ORDER BY Id")).out, rows);
    }

    void sqlFileUsage()
    {
        // Giving --file together with a statement is a usage error, code 2. x.sql does not exist,
        // so usage is checked before the file is opened.
        const Run both = ctl({QStringLiteral("sql"), QStringLiteral("--file"), path(QStringLiteral("x.sql")),
                              QStringLiteral("select 1")});
        QCOMPARE(both.code, 2);
        // A script file that does not exist is a runtime failure, code 1.
        const Run missing = ctl({QStringLiteral("sql"), QStringLiteral("--file"), path(QStringLiteral("falta.sql"))});
        QCOMPARE(missing.code, 1);
        QVERIFY2(missing.err.contains(QStringLiteral("o arquivo não existe")), qPrintable(missing.err));
    }

    void failingStatementMessage()
    {
        // The same statement as the too wide failure row. Here the message must also name the
        // Pasta column.
        const Run r = ctl({QStringLiteral("sql"), QStringLiteral("insert into [Clan_Representação] (Pasta) values ('12345/20066')")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Pasta")), qPrintable(r.err));
    }

    void noDatabaseConfigured()
    {
        // No test creates empty.reg, so no Banco path is recorded. sql without --db must fail and
        // name Banco.
        const Run r = ctl({QStringLiteral("sql"), QStringLiteral("select 1")}, path(QStringLiteral("empty.reg")));
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(QStringLiteral("Banco")));
    }

    void importReg()
    {
        const QString reg = path(QStringLiteral("extra.reg"));
        {
            QFile f(reg);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // REGEDIT4 in Windows-1252: "Não" has 0xE3.
            f.write("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Ulvex]\r\n\"Img\"=\"C:\\\\Fotos\\\\N\xe3o.bmp\"\r\n"
                    "\"RelCol\"=dword:00000001\r\n");
        }
        // Imports into m_settings, which already holds the paths recorded by init_.
        const Run r = ctl({QStringLiteral("import-reg"), reg});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        SettingsStore store(m_settings);
        QString img;
        // The file writes Img and the read asks for img, so names must match without regard to
        // case.
        QCOMPARE(store.readText(QString::fromLatin1(kChave), QStringLiteral("img"), &img), SettingsStore::Status::Ok);
        // Doubled backslashes in the file come back single, and the Windows-1252 byte comes back
        // as ã.
        QCOMPARE(img, QStringLiteral("C:\\Fotos\\Não.bmp"));
        qint32 relCol = 0;
        // A dword value is stored as an integer, here 1.
        store.readInt(QString::fromLatin1(kChave), QStringLiteral("RelCol"), &relCol);
        QCOMPARE(relCol, 1);
        // The paths recorded by init are still there.
        QString banco;
        store.readText(QString::fromLatin1(kChave), QStringLiteral("Banco"), &banco);
        QCOMPARE(banco, m_main);
    }

    void importRegErrors()
    {
        const QString bad = path(QStringLiteral("bad.reg"));
        {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The value is not in quotes, so the file cannot be parsed.
            f.write("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Ulvex]\r\n\"Img\"=sem aspas\r\n");
        }
        const Run r = ctl({QStringLiteral("import-reg"), bad});
        QCOMPARE(r.code, 1);
        // The error names the file that failed to parse.
        QVERIFY2(r.err.contains(QStringLiteral("bad.reg")), qPrintable(r.err));
        // A missing .reg file fails with code 1; giving no file at all is a usage error, code 2.
        QCOMPARE(ctl({QStringLiteral("import-reg"), path(QStringLiteral("none.reg"))}).code, 1);
        QCOMPARE(ctl({QStringLiteral("import-reg")}).code, 2);
    }

    void help_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("contains");
        // Each form exits 0 and prints usage on stdout, including a text found only in that part
        // of the help.
        QTest::newRow("--help") << QStringList{"--help"} << "import-reg";
        QTest::newRow("help sql") << QStringList{"help", "sql"} << "--param NOME=VALOR";
        QTest::newRow("init --help") << QStringList{"init", "--help"} << "--children-per-case";
    }
    void help()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, contains);
        const Run r = ctl(args);
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains(QStringLiteral("Uso: ulvexctl")) && r.out.contains(contains), qPrintable(r.out));
    }

    // Two runs (two processes) with the same options give the same office.
    void demoSameInEveryRun()
    {
        if (!test::haveSqlite())
            QSKIP("sqlite3 is not installed");
        QByteArray dumps[2];
        for (int i = 0; i < 2; ++i) {
            // Each run gets its own folder and store, so the second init does not meet the first
            // one's files.
            const QString main = path(QStringLiteral("same%1/m.db").arg(i));
            const Run r = ctl({QStringLiteral("init"), QStringLiteral("--main"), main, QStringLiteral("--users"),
                               path(QStringLiteral("same%1/u.db").arg(i)), QStringLiteral("--cases"), QStringLiteral("80"),
                               QStringLiteral("--children-per-case"), QStringLiteral("4")},
                              path(QStringLiteral("same%1.reg").arg(i)));
            QVERIFY2(r.code == 0, qPrintable(r.err));
            dumps[i] = test::sqlite(main, QStringLiteral(".dump")).out.toUtf8();
        }
        // The dump must exceed 10000 bytes, so that two near-empty dumps cannot pass as equal.
        QVERIFY(dumps[0].size() > 10000);
        // Byte-for-byte equal dumps from two processes show that the generated rows depend only on
        // the options.
        QVERIFY(dumps[0] == dumps[1]);
    }

    // --settings points at another store than $ULVEX_SETTINGS.
    void settingsOption()
    {
        const QString other = path(QStringLiteral("other.reg"));
        // --settings comes before the command. ctl still sets ULVEX_SETTINGS to m_settings, so
        // finding the paths in other.reg shows that the option wins over the variable.
        const Run r = ctl({QStringLiteral("--settings"), other, QStringLiteral("init"), QStringLiteral("--main"),
                           path(QStringLiteral("o/m.db")), QStringLiteral("--users"), path(QStringLiteral("o/u.db"))});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        SettingsStore store(other);
        QString banco;
        store.readText(QString::fromLatin1(kChave), QStringLiteral("Banco"), &banco);
        QCOMPARE(banco, path(QStringLiteral("o/m.db")));
    }
};

// Builds main with a QCoreApplication and no GUI. The moc include at the end is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestUlvexctl)
#include "tst_ulvexctl.moc"
