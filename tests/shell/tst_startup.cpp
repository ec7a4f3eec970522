// The entry sequence: first start (settings and the sample office), the main
// database connection and its failure path, hooks, the start file.

#include "core/AppContext.h"
#include "tests/support/ScriptedDialogService.h"
#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "app/shell/Startup.h"
#include "app/shell/TFormPrin.h"
#include "app/shell/TFrm_Splash.h"
#include "data/core/Office.h"
#include "data/core/ReplaceFiles.h"
#include "sqlengine/Database.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace ulvex;

namespace {

// Runs the `sqlite3` command-line tool with one statement and returns its trimmed standard output.
// It returns "<timeout>" if the tool takes more than 20 s, a text no expected count matches.
// Standard error is not read, so a failing statement yields an empty string.
QString sqlite3(const QString& file, const QString& statement)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file, statement});
    if (!p.waitForFinished(20000))
        return QStringLiteral("<timeout>");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Reads one value from the settings file. The result of `readText` is ignored, so a missing value
// gives an empty string.
QString storedText(const QString& settings, const QString& name)
{
    SettingsStore store(settings);
    QString v;
    store.readText(QString::fromLatin1(kChave), name, &v);
    return v;
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private:
    // A new folder is made for every test in `init()` and removed in `cleanup()`, so each test
    // starts with no settings and no data files.
    std::unique_ptr<QTemporaryDir> dir;
    QString settings;

    // A settings store naming a new, empty main database and a users database.
    QString makeOffice()
    {
        SettingsStore store(settings);
        const QString main = dir->filePath(QStringLiteral("escritorio.db"));
        const sql::Status st = initOffice(store, main, dir->filePath(QStringLiteral("usuarios.db")));
        if (!st)
            qWarning("initOffice: %s", qPrintable(st.message()));
        return main;
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        // The `config` subfolder is not created here. The empty-file row of the first-start test
        // creates it itself.
        settings = dir->filePath(QStringLiteral("config/ulvex.reg"));
        // Both variables point the program into the temporary folder, so the user's data folder
        // becomes `dir/dados` and the expected paths are `dados/ulvex/...`.
        qputenv("ULVEX_SETTINGS", settings.toLocal8Bit());
        qputenv("XDG_DATA_HOME", dir->filePath(QStringLiteral("dados")).toLocal8Bit());
    }
    void cleanup()
    {
        dir.reset();
    }

    // A plain first start makes an empty office (schema and reference rows)
    // in the user's data folder and says where its files are and how to point
    // at the office's shared files. A mistyped ULVEX_SETTINGS lands there, never
    // in the sample office.
    void firstStartMakesAnEmptyOffice_data()
    {
        // When true, a zero-length settings file exists beforehand. Both rows must still count as
        // a first start.
        QTest::addColumn<bool>("arquivoVazio");
        QTest::newRow("no settings file") << false;
        QTest::newRow("an empty settings file") << true;
    }
    void firstStartMakesAnEmptyOffice()
    {
        QFETCH(bool, arquivoVazio);
        if (arquivoVazio) {
            QVERIFY(QDir().mkpath(QFileInfo(settings).absolutePath()));
            QFile f(settings);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        ScriptedDialogService dialogs;
        {
            Startup startup(&dialogs);
            startup.setShowSplash(false);
            startup.start({QStringLiteral("ulvex")});
            QVERIFY(startup.firstStart());
            QVERIFY(startup.mainDatabase());
        }
        const QString banco = storedText(settings, QStringLiteral("Banco"));
        const QString cuser = storedText(settings, QStringLiteral("CUser"));
        QCOMPARE(banco, dir->filePath(QStringLiteral("dados/ulvex/ulvex.db")));
        QCOMPARE(cuser, dir->filePath(QStringLiteral("dados/ulvex/ulvex-usuarios.db")));
        QCOMPARE(storedText(settings, QStringLiteral("Log")), QStringLiteral("vazio"));
        QCOMPARE(sqlite3(banco, QStringLiteral("select count(*) from \"Cadastro de Clandestinas\"")), QStringLiteral("0"));
        QCOMPARE(sqlite3(banco, QStringLiteral("select count(*) from \"Municípios\"")), QStringLiteral("0"));
        // After an empty office is made, `Clan_Resultado` holds 7 rows while the case and
        // municipality tables stay empty.
        QCOMPARE(sqlite3(banco, QStringLiteral("select count(*) from \"Clan_Resultado\"")), QStringLiteral("7"));
        QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("dados/ulvex/ulvex-demonstracao.db"))));
        // Exactly one message appears. It must name both databases, the settings file and the menu
        // path to the options.
        QCOMPARE(dialogs.messages().size(), 1);
        const QString texto = dialogs.messages().first();
        QVERIFY2(texto.startsWith(QStringLiteral("Primeiro uso do Ulvex: foi criado um banco de dados vazio")),
                 qPrintable(texto));
        for (const QString& parte : {banco, cuser, settings, QStringLiteral("\"Configuração\" / \"Opções\"")})
            QVERIFY2(texto.contains(parte), qPrintable(parte));

        // The next start uses it and says nothing more.
        ScriptedDialogService again;
        Startup second(&again);
        second.setShowSplash(false);
        second.start({QStringLiteral("ulvex")});
        QVERIFY(!second.firstStart());
        QCOMPARE(second.mainDatabase()->path(), banco);
        QVERIFY(again.messages().isEmpty());
    }

    // "--demo" with settings that already exist makes no sample office and
    // does not move `Banco`: it says why.
    void demoOnlyOnAFirstStart()
    {
        const QString main = makeOffice();
        ScriptedDialogService dialogs;
        Startup startup(&dialogs);
        startup.setShowSplash(false);
        startup.start({QStringLiteral("ulvex"), QStringLiteral("--demo")});
        QVERIFY(!startup.firstStart());
        QCOMPARE(storedText(settings, QStringLiteral("Banco")), main);
        QCOMPARE(startup.mainDatabase()->path(), main);
        QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("dados/ulvex/ulvex-demonstracao.db"))));
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY2(dialogs.messages().first().startsWith(
                     QStringLiteral("O escritório de demonstração é criado só no primeiro uso")),
                 qPrintable(dialogs.messages().first()));
        // "--demo" is no file for the history editor.
        QVERIFY(startup.context().startFile().isEmpty());
    }

    void firstStartLaysDownTheDemoOfficeOnRequest()
    {
        QVERIFY(!QFile::exists(settings));
        ScriptedDialogService dialogs;
        QStringList progress;
        {
            // The splash is not disabled here, so `splash()` exists and its progress text can be
            // sampled.
            Startup startup(&dialogs);
            DemoOptions demo;
            demo.cases = 30;
            // The callback ignores its two counts and records the splash text at each call. The
            // `mainWindowCreated` hook adds the final entry.
            demo.progress = [&](qint64, qint64) { progress << startup.splash()->progress(); };
            startup.setFirstStartDemo(demo);
            startup.hooks().mainWindowCreated = [&](Startup& s, TFormPrin&) {
                progress << s.splash()->progress();
            };
            startup.start({QStringLiteral("ulvex"), QStringLiteral("--demo")});

            QVERIFY(startup.firstStart());
            QVERIFY(QFile::exists(settings));
            QVERIFY(dialogs.messages().isEmpty());
            QVERIFY(startup.mainDatabase());
            QVERIFY(startup.mainWindow());
            QVERIFY(startup.splash());
            QVERIFY(!startup.context().shared().Ir_Para_Marcador);
            QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Ulvex"));

            // `finish()` removes the splash and shows the main window maximised. Before it, the
            // splash is still present.
            startup.finish();
            QVERIFY(!startup.splash());
            QVERIFY(startup.mainWindow()->isVisible());
            QVERIFY(startup.mainWindow()->isMaximized());
        }
        // The splash showed the sample office's progress, then the main window's.
        QVERIFY(progress.size() >= 2);
        QCOMPARE(progress.last(), QStringLiteral("Abrindo a janela principal..."));
        const QRegularExpression percent(
            QStringLiteral("^Primeiro uso: criando o banco de dados de demonstração \\((\\d+)%\\)...$"));
        for (int i = 0; i + 1 < progress.size(); ++i)
            QVERIFY2(percent.match(progress.at(i)).hasMatch(), qPrintable(progress.at(i)));

        // Both databases under the user's data folder, read with the stock tool.
        const QString banco = storedText(settings, QStringLiteral("Banco"));
        const QString cuser = storedText(settings, QStringLiteral("CUser"));
        // The sample office under names of its own.
        QCOMPARE(banco, dir->filePath(QStringLiteral("dados/ulvex/ulvex-demonstracao.db")));
        QCOMPARE(cuser, dir->filePath(QStringLiteral("dados/ulvex/ulvex-demonstracao-usuarios.db")));
        QVERIFY(QFile::exists(banco));
        QVERIFY(QFile::exists(cuser));
        // Asking for 30 cases must yield 30 rows in the case table.
        QCOMPARE(sqlite3(banco, QStringLiteral("select count(*) from \"Cadastro de Clandestinas\"")),
                 QStringLiteral("30"));

        // The second start reuses what the first laid down.
        ScriptedDialogService again;
        Startup second(&again);
        second.setShowSplash(false);
        second.start({QStringLiteral("ulvex")});
        QVERIFY(!second.firstStart());
        QVERIFY(second.mainDatabase());
        QCOMPARE(second.mainDatabase()->path(), banco);
        QVERIFY(again.messages().isEmpty());
    }

    // A replacement of the office's files cut short (a kill in a child
    // process, after the new main database was put in place) is finished
    // before the program opens them, and the user is told.
    void startFinishesAnInterruptedReplacement()
    {
        const QString main = makeOffice();
        const QString users = dir->filePath(QStringLiteral("usuarios.db"));
        // Each ".novo" copy gets an extra table `Nova`, so a completed replacement shows up in
        // both files.
        for (const QString& f : {main, users}) {
            QVERIFY(QFile::copy(f, f + QStringLiteral(".novo")));
            QCOMPARE(sqlite3(f + QStringLiteral(".novo"), QStringLiteral("CREATE TABLE Nova (x); SELECT 'ok';")),
                     QStringLiteral("ok"));
        }
        // The replacement runs in a forked child so that the interruption, set through the
        // environment variable, ends only the child and not the test process.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            qputenv("ULVEX_TEST_REPLACE_STOP", "3");
            replaceFiles({{main, main + QStringLiteral(".novo")}, {users, users + QStringLiteral(".novo")}});
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        // Status 86 rather than the 0 from `_exit` shows the child ended inside `replaceFiles`,
        // which leaves the marker beside the main database.
        QCOMPARE(WEXITSTATUS(status), 86);
        QVERIFY(QFile::exists(replacementMarker(main)));

        // The next start must complete the replacement: one message containing "foi concluída",
        // the marker removed, and `Nova` present in both files.
        ScriptedDialogService dialogs;
        Startup startup(&dialogs);
        startup.setShowSplash(false);
        startup.start({QStringLiteral("ulvex")});
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY2(dialogs.messages().first().contains(QStringLiteral("foi concluída")), qPrintable(dialogs.messages().first()));
        QVERIFY(startup.mainDatabase());
        QVERIFY(!QFile::exists(replacementMarker(main)));
        for (const QString& f : {main, users})
            QCOMPARE(sqlite3(f, QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = 'Nova'")), QStringLiteral("1"));
    }

    void connectionFailure_data()
    {
        // In the row where the missing file is not fixed, the notice and error pair is shown twice
        // while the configuration step runs only once. Expected texts use "<missing>" for the bad
        // path.
        QTest::addColumn<QString>("banco");      // "<missing>" or "<empty db>"
        QTest::addColumn<bool>("fixedInDialog"); // the configuration step names the right file
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("connected");

        const QString missing = QStringLiteral("Este Banco não existe ou não está disponível.");
        const QString erro = QStringLiteral("Erro ao Atualizar Dados:");
        QTest::newRow("missing file, fixed")
            << "<missing>" << true << QStringList{missing, erro + "\r<missing>"} << true;
        QTest::newRow("missing file, not fixed")
            << "<missing>" << false
            << QStringList{missing, erro + "\r<missing>", missing, erro + "\r<missing>"} << false;
        // A freshly created, empty database does exist, so only the update error appears, and the
        // configuration step then supplies the good office.
        QTest::newRow("not a case database, fixed") << "<empty db>" << true << QStringList{erro}
                                                    << true;
    }
    void connectionFailure()
    {
        QFETCH(QString, banco);
        QFETCH(bool, fixedInDialog);
        QFETCH(QStringList, messages);
        QFETCH(bool, connected);

        const QString good = makeOffice();
        QString bad;
        if (banco == QLatin1String("<missing>")) {
            bad = dir->filePath(QStringLiteral("nao-existe.db"));
        } else {
            bad = dir->filePath(QStringLiteral("vazio.db"));
            sql::Status st;
            sql::OpenOptions create;
            // The database is opened with `create` set, so an empty database file exists at the
            // bad path.
            create.create = true;
            QVERIFY(sql::Database::open(bad, create, &st));
        }
        SettingsStore(settings).writeText(QString::fromLatin1(kChave), QStringLiteral("Banco"), bad);

        ScriptedDialogService dialogs;
        Startup startup(&dialogs);
        startup.setShowSplash(false);
        int configured = 0;
        // The hook counts its calls, checks that the main window does not exist yet, and in the
        // fixed rows writes the good path to `Banco` so that the retry connects.
        startup.hooks().configure = [&](AppContext& ctx, QWidget*) {
            ++configured;
            QVERIFY(!startup.mainWindow()); // before the main window exists
            if (fixedInDialog)
                ctx.fn().Grava_Registro(QString::fromLatin1(kChave), QStringLiteral("Banco"), good,
                                        -1);
        };
        startup.start({QStringLiteral("ulvex")});

        QCOMPARE(configured, 1);
        QStringList expected;
        // The placeholder is replaced with the real bad path. Each shown message only has to start
        // with its expected text, since it may carry more.
        for (QString m : messages)
            expected << m.replace(QStringLiteral("<missing>"), bad);
        const QStringList shown = dialogs.messages();
        QCOMPARE(shown.size(), expected.size());
        for (int i = 0; i < shown.size(); ++i)
            QVERIFY2(shown.at(i).startsWith(expected.at(i)), qPrintable(shown.at(i)));
        QCOMPARE(startup.mainDatabase() != nullptr, connected);
        // The program carries on either way.
        QVERIFY(startup.mainWindow());
    }

    void usersDatabaseNotSet()
    {
        // The main window's creation steps fall back on the start's own
        // configuration step, with the splash out of the dialog's way.
        makeOffice();
        SettingsStore(settings).removeValue(QString::fromLatin1(kChave), QStringLiteral("CUser"));
        const QString typed = dir->filePath(QStringLiteral("acesso.db"));
        ScriptedDialogService dialogs;
        // The splash is left enabled here so the hook can check that it is hidden while the dialog
        // runs and shown again afterwards.
        Startup startup(&dialogs);
        int configured = 0;
        // This starts true so that a hook that never ran fails the check.
        bool splashInTheWay = true;
        startup.hooks().configure = [&](AppContext& ctx, QWidget*) {
            ++configured;
            splashInTheWay = startup.splash() && startup.splash()->isVisible();
            ctx.fn().Grava_Registro(QString::fromLatin1(kChave), QStringLiteral("CUser"), typed, -1);
        };
        startup.start({QStringLiteral("ulvex")});
        QCOMPARE(configured, 1);
        QVERIFY(!splashInTheWay);
        QVERIFY(startup.splash()->isVisible());
        QVERIFY(startup.mainWindow());
        QCOMPARE(startup.mainWindow()->usersDatabasePath(), typed);
        QVERIFY(dialogs.messages().isEmpty());
    }

    void hooksRunInOrder()
    {
        makeOffice();
        ScriptedDialogService dialogs;
        Startup startup(&dialogs);
        startup.setShowSplash(false);
        QStringList order;
        // The hook takes over the data-module step and must open the main database itself. The "dm
        // after" label would reveal a call made after the main window exists.
        startup.hooks().createDataModule = [&](Startup& s) {
            order << (s.mainWindow() ? QStringLiteral("dm after") : QStringLiteral("dm"));
            QVERIFY(s.openMainDatabase());
        };
        startup.hooks().mainWindowCreated = [&](Startup& s, TFormPrin& w) {
            QCOMPARE(s.mainWindow(), &w);
            QCOMPARE(s.context().mainWindow(), static_cast<QWidget*>(&w));
            order << QStringLiteral("main window");
        };
        startup.start({QStringLiteral("ulvex")});
        QCOMPARE(order, (QStringList{QStringLiteral("dm"), QStringLiteral("main window")}));
        QVERIFY(dialogs.messages().isEmpty());
    }

    void startFile_data()
    {
        QTest::addColumn<QString>("argument"); // "<file>": an existing file
        QTest::addColumn<bool>("kept");
        QTest::newRow("existing file") << "<file>" << true;
        QTest::newRow("missing file") << "/nao/existe.rtf" << false;
        QTest::newRow("folder") << "<folder>" << false;
        QTest::newRow("none") << "" << false;
    }
    void startFile()
    {
        QFETCH(QString, argument);
        QFETCH(bool, kept);
        makeOffice();
        if (argument == QLatin1String("<file>")) {
            argument = dir->filePath(QStringLiteral("historico.rtf"));
            QFile f(argument);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{\\rtf1 }");
        } else if (argument == QLatin1String("<folder>")) {
            argument = dir->path();
        }
        QStringList args{QStringLiteral("ulvex")};
        // An empty argument adds nothing, so the "none" row starts with only the program name.
        if (!argument.isEmpty())
            args << argument;

        ScriptedDialogService dialogs;
        Startup startup(&dialogs);
        startup.setShowSplash(false);
        startup.start(args);
        QCOMPARE(startup.context().startFile(), kept ? argument : QString());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
