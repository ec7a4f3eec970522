// Table maintenance: the SQL console on a statement file (one transaction,
// all or nothing, the failing statement named), its save, "Limpar Tabela",
// the city-code repair (matching, count, stop and failure between batches),
// and the main-menu items that open them.

#include "tests/support/OfficeFixture.h"
#include "tests/support/TestFiles.h"

#include "app/program/Program.h"
#include "app/shell/Startup.h"
#include "app/shell/TFormPrin.h"
#include "core/UFunction.h"
#include "core/Windows1252.h"
#include "exchange/maintenance/CorrecaoCodCid.h"
#include "exchange/maintenance/Manutencao.h"
#include "exchange/maintenance/TForm_Atu.h"
#include "exchange/maintenance/TForm_Exe_Sql.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace ulvex;
using ulvex::test::OfficeFixture;
using ulvex::test::FileSizeLimit;
using ulvex::test::readBytes;
using ulvex::test::shotsFolder;
using ulvex::test::writeBytes;

namespace {

// Common head of the database error messages; the tests match it as a prefix, followed by "\r" and
// the details of each case.
const QString kErro = QStringLiteral("Não foi possível EXECUTAR AÇÃO NO BANCO DE DADOS da forma necessária");

// The statement of a log line ("user date time statement").
QString statementOf(const QString& line)
{
    // section(' ', 3) keeps every field from the fourth on, so spaces inside the statement
    // survive: "u d t Delete * From [x]" gives "Delete * From [x]".
    return line.section(QLatin1Char(' '), 3);
}

// Runs `fn` on the modal window once it is up; stops looking when it goes.
class OnModal {
public:
    // Polls every 10 ms for the active modal widget. The timer only ticks while an event loop
    // runs, such as the one of the modal dialog itself. Polling ends when the callback runs or
    // when this object is destroyed.
    explicit OnModal(std::function<void(QWidget*)> fn)
    {
        m_timer.setInterval(10);
        // fn is captured by value, so the lambda keeps its own copy; this is captured because the
        // timer is a member and lives exactly as long as the object.
        QObject::connect(&m_timer, &QTimer::timeout, [this, fn] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                // Stopped before fn runs, so a message box opened from inside fn (after an OK
                // click, say) does not trigger the callback a second time.
                m_timer.stop();
                fn(w);
            }
        });
        m_timer.start();
    }

private:
    // Held by value: once the OnModal leaves scope, its timer is gone and nothing more is looked
    // for.
    QTimer m_timer;
};

} // namespace

// Each test slot gets a fresh office fixture; dialogs are scripted through the fixture's dialog
// service, and modal windows are driven by OnModal.
class TestMaintenance : public QObject {
    Q_OBJECT

private:
    // Rebuilt in init() and dropped in cleanup(), so no database rows, log lines or scripted
    // answers pass from one test to the next.
    std::unique_ptr<OfficeFixture> m_office;
    OfficeFixture& office() { return *m_office; }
    ScriptedDialogService& dialogs() { return m_office->dialogs(); }
    AppContext& ctx() { return m_office->ctx(); }
    int count(const QString& table)
    {
        // The name goes inside brackets unchanged, so it works for names with spaces or accents
        // such as Municípios.
        return office().scalar(QStringLiteral("SELECT Count(*) FROM [%1]").arg(table)).toInt();
    }
    void exec(const QString& statement)
    {
        const sql::Status st = office().db().execute(statement);
        // QVERIFY2 returns only from this helper; the failure is still recorded, but the calling
        // test goes on.
        QVERIFY2(st.ok(), qPrintable(st.message()));
    }
    // Runs "Manutenção de Tabela" on a file holding `bytes`; `onConsole` runs
    // on the console when it shows.
    bool runConsole(const QByteArray& bytes, const std::function<void(TForm_Exe_Sql*)>& onConsole)
    {
        // Raw bytes are written, so a test can hand over Windows-1252 or UTF-8 text as it needs.
        const QString file = office().path(QStringLiteral("comandos.sql"));
        if (!writeBytes(file, bytes))
            return false;
        // The scripted dialog service answers the console's open-file dialog with this path.
        dialogs().answerOpenFile(file);
        // Any modal window other than the console is closed, so an unexpected dialog cannot block
        // the run; the watcher lives until this helper returns.
        OnModal modal([onConsole](QWidget* w) {
            auto* console = qobject_cast<TForm_Exe_Sql*>(w);
            if (!console) {
                w->close();
                return;
            }
            onConsole(console);
        });
        // Blocks while the modal console is open, so onConsole has already run when this returns;
        // false also comes back when the file could not be written.
        return Abre_Editor_Sql(ctx(), nullptr);
    }
    // Cases with the cities given (null for a QVariant()), CodCid 999.
    void addCases(const QVariantList& cidades)
    {
        // All inserts run in one write transaction, committed at the end.
        QVERIFY(office().db().beginWrite().ok());
        int n = 0;
        for (const QVariant& c : cidades) {
            // n starts at 1, giving Pasta "1/2026", "2/2026" and so on; later tests address the
            // cases by Contador in that same order, 1 to N.
            ++n;
            const sql::Status st = office().db().execute(
                QStringLiteral("INSERT INTO [Cadastro de Clandestinas] (Pasta, Emissora, Cidade, CodCid) "
                               "VALUES (:p, 'RADIO', :c, 999)"),
                {{QStringLiteral("p"), QStringLiteral("%1/2026").arg(n)}, {QStringLiteral("c"), c}});
            QVERIFY2(st.ok(), qPrintable(st.message()));
        }
        QVERIFY(office().db().commit().ok());
        office().dm().QUlvex->close();
    }
    qint64 addCity(const QString& nome)
    {
        sql::ExecResult r;
        const sql::Status st = office().db().execute(
            QStringLiteral("INSERT INTO [Municípios] ([Município], Localidade) VALUES (:n, 'MG')"),
            {{QStringLiteral("n"), nome}}, &r);
        // The Status converts to bool; on failure -1 is returned instead of an id.
        return st ? r.lastInsertId : -1;
    }

private slots:
    void initTestCase() { ulvex::test::quietOffscreen(); }

    void init()
    {
        m_office = std::make_unique<OfficeFixture>();
        QVERIFY2(m_office->ok(), qPrintable(m_office->error()));
        // Cities are emptied after the fixture is built, so row counts such as the 0 expected
        // after a rollback start from an empty table.
        exec(QStringLiteral("Delete * From [Municípios]"));
        // The log is cleared after that delete, so its line never shows up among the lines a test
        // checks.
        office().clearLog();
        // Reset so each test sees only what the console itself sets.
        ctx().shared().Sql_Executado = false;
    }
    void cleanup() { m_office.reset(); }

    // -------------------------------------------------------------- SQL console

    // Statements of the program's dialect run in order; the file may be
    // Windows-1252; each statement reaches the log once all have run.
    void consoleRunsDialectStatements()
    {
        // Each statement exercises the dialect: a ';' inside a literal must not split the
        // statement, & concatenates, table!field names a column, 'ouro preto' must match 'Ouro
        // Preto' despite case, #3/5/2026# is a date, and accented text must survive Windows-1252.
        const QStringList statements = {
            QStringLiteral("INSERT INTO [Municípios] ([Município], Localidade) VALUES ('Ouro Preto', 'Centro; Sul')"),
            QStringLiteral("UPDATE [Municípios] SET Localidade = Localidade & ' (MG)' WHERE [Municípios]![Município] "
                           "= 'ouro preto'"),
            QStringLiteral("INSERT INTO [Cadastro de Clandestinas] (Pasta, [Data de Abertura], Cidade, Emissora) "
                           "VALUES ('1/2026', #3/5/2026#, 'Ouro Preto', 'Rádio Ação')"),
        };
        // The file starts with a comment line and uses CRLF endings; both are checked below in how
        // the console shows the text and what it logs.
        const QByteArray file = toWindows1252(QStringLiteral("-- carga de teste\r\n") + statements.join(QStringLiteral(";\r\n"))
                                              + QStringLiteral(";\r\n"));
        QString shown;
        QString title;
        bool focused = false;
        const bool ok = runConsole(file, [&](TForm_Exe_Sql* c) {
            // Read inside the callback, because clicking OK runs the file and closes the console.
            shown = c->MSql->toPlainText();
            title = c->windowTitle();
            focused = c->focusWidget() == c->MSql;
            c->grab().save(shotsFolder() + QStringLiteral("/console-sql.png"));
            c->Btn_Ok->click();
        });
        QVERIFY(ok);
        QCOMPARE(title, QStringLiteral("Editor & Executor de comandos SQL"));
        QVERIFY(focused);
        QVERIFY(ctx().shared().Sql_Executado);
        // The console shows LF endings, and the final line ending after the last ';' is dropped.
        QCOMPARE(shown, QStringLiteral("-- carga de teste\n") + statements.join(QStringLiteral(";\n")) + QLatin1Char(';'));
        QCOMPARE(dialogs().messages(), QStringList());
        // The single row keeps 'Centro; Sul' whole and has ' (MG)' appended, so the UPDATE matched
        // and the literal was not split at its ';'.
        QCOMPARE(office().scalar(QStringLiteral("SELECT Localidade FROM [Municípios]")).toString(),
                 QStringLiteral("Centro; Sul (MG)"));
        QCOMPARE(office().scalar(QStringLiteral("SELECT [Data de Abertura] FROM [Cadastro de Clandestinas]")).toDate(),
                 QDate(2026, 3, 5));
        QCOMPARE(office().scalar(QStringLiteral("SELECT Emissora FROM [Cadastro de Clandestinas]")).toString(),
                 QStringLiteral("Rádio Ação"));
        QStringList logged;
        // Only the three statements reach the log; the comment line does not.
        for (const QString& line : office().logLines())
            logged << statementOf(line);
        QCOMPARE(logged, statements);
    }

    // A file whose third statement is refused leaves the database as it was;
    // the message names the statement and the database's reason; the console
    // stays open with the text.
    void consoleFileIsAllOrNothing_data()
    {
        QTest::addColumn<QString>("third");
        QTest::addColumn<QString>("reason");
        // A table the database does not know; the message must name it.
        QTest::newRow("unknown table") << "INSERT INTO [Nenhuma] (x) VALUES (1)" << "Nenhuma";
        // A value too long for the Tipo column; the message must name the column.
        QTest::newRow("text too long") << "UPDATE [Cadastro de Clandestinas] SET Tipo = 'XYZ'" << "Tipo";
        // An empty reason always matches contains(), so this row checks only the head and tail of
        // the message.
        QTest::newRow("syntax") << "DELET FROM [Municípios]" << "";
    }
    void consoleFileIsAllOrNothing()
    {
        QFETCH(QString, third);
        QFETCH(QString, reason);
        // One case is added so the Tipo check at the end has a row; the flag is set true to prove
        // a failed run clears it.
        addCases({QStringLiteral("BETIM")});
        ctx().shared().Sql_Executado = true;
        // The file opens with CREATE TABLE, so the rollback must also undo a schema change; this
        // is checked through the catalog and directly in SQLite's schema table.
        const QString text = QStringLiteral("CREATE TABLE Nova (x INTEGER);\n"
                                            "INSERT INTO Nova (x) VALUES (1);\n"
                                            "INSERT INTO [Municípios] ([Município]) VALUES ('Betim');\n")
                             + third + QStringLiteral(";\n");
        bool stillOpen = false;
        QString textAfter;
        runConsole(text.toUtf8(), [&](TForm_Exe_Sql* c) {
            // A failed run leaves the console open, so visibility and text are read in the same
            // callback, and Cancel then closes it so runConsole can return.
            c->Btn_Ok->click();
            stillOpen = c->isVisible();
            textAfter = c->MSql->toPlainText();
            c->Btn_Cancel->click();
        });
        QVERIFY(stillOpen);
        // The console drops the final line ending, so one '\n' is added back before comparing with
        // the file text.
        QCOMPARE(textAfter + QLatin1Char('\n'), text);
        QVERIFY(!ctx().shared().Sql_Executado);
        QVERIFY(!office().db().catalog().table(QStringLiteral("Nova")));
        // Asked of the database file through the sqlite3 tool rather than the program's
        // connection, so no cached catalog can hide the table.
        QCOMPARE(office().sqlite3(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = 'Nova'")).trimmed(),
                 QStringLiteral("0"));
        QCOMPARE(count(QStringLiteral("Municípios")), 0);
        QCOMPARE(office().scalar(QStringLiteral("SELECT Tipo FROM [Cadastro de Clandestinas]")), QVariant());

        const QStringList messages = dialogs().messages();
        QCOMPARE(messages.size(), 1);
        // "instrução 4 de 4 (linha 4)" gives the statement's index and the line it starts on; here
        // each statement has its own line, so both are 4.
        const QString head = kErro + QStringLiteral("\rFalhou a instrução 4 de 4 (linha 4): ");
        QVERIFY2(messages.first().startsWith(head), qPrintable(messages.first()));
        QVERIFY(messages.first().endsWith(QStringLiteral("\rNenhuma instrução do arquivo foi gravada.")));
        QVERIFY2(messages.first().contains(reason), qPrintable(messages.first()));

        const QStringList lines = office().logLines();
        // The three statements that ran before the failure are not logged: only the failed one,
        // marked "Erro!   ", and the rollback note counting the 3 that were not saved.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(statementOf(lines.at(0)).startsWith(QStringLiteral("Erro!   ") + third), qPrintable(lines.at(0)));
        QCOMPARE(statementOf(lines.at(1)),
                 QStringLiteral("ROLLBACK -- desfeito: arquivo de comandos, falha na instrução 4 de 4 (linha 4) "
                                "(3 instrução(ões) não gravada(s))"));
    }

    // A text left open is named by its line before anything runs.
    void consoleOpenText()
    {
        // The second literal never closes, so parsing fails before anything runs and even the
        // first INSERT leaves no row.
        runConsole("INSERT INTO [Municípios] ([Município]) VALUES ('Betim');\nINSERT INTO [Municípios] "
                   "([Município]) VALUES ('sem fim);\n",
                   [](TForm_Exe_Sql* c) {
                       c->Btn_Ok->click();
                       c->Btn_Cancel->click();
                   });
        QCOMPARE(count(QStringLiteral("Municípios")), 0);
        QCOMPARE(dialogs().messages().size(), 1);
        QVERIFY2(dialogs().messages().first().startsWith(kErro + QStringLiteral("\rLinha 2: Texto sem aspas")),
                 qPrintable(dialogs().messages().first()));
    }

    // A file that cannot be read: the error, and no console.
    void consoleUnreadableFile()
    {
        // This file is never created.
        const QString missing = office().path(QStringLiteral("sumiu.sql"));
        dialogs().answerOpenFile(missing);
        bool shown = false;
        OnModal modal([&](QWidget* w) {
            shown = true;
            w->close();
        });
        // Set true beforehand; the call below still returns true.
        ctx().shared().Sql_Executado = true;
        QVERIFY(Abre_Editor_Sql(ctx(), nullptr));
        // Gives the 10 ms watcher a few ticks, so a console opened by mistake would be seen.
        QTest::qWait(30);
        QVERIFY(!shown);
        // The missing-file message is the only message.
        QCOMPARE(dialogs().messages(),
                 QStringList{QStringLiteral("Não foi possível abrir o arquivo %1:\ro arquivo não existe.").arg(missing)});
    }

    // Cancelling the open dialog gives an empty console; OK on it runs nothing
    // and leaves Sql_Executado as it was.
    void consoleWithoutFile_data()
    {
        QTest::addColumn<bool>("before");
        QTest::newRow("was true") << true;
        QTest::newRow("was false") << false;
    }
    void consoleWithoutFile()
    {
        QFETCH(bool, before);
        ctx().shared().Sql_Executado = before;
        // A sentinel that differs from the empty string, so the compare fails if the console never
        // showed.
        QString shown = QStringLiteral("?");
        OnModal modal([&](QWidget* w) {
            if (auto* c = qobject_cast<TForm_Exe_Sql*>(w)) {
                shown = c->MSql->toPlainText();
                c->Btn_Ok->click();
            } else {
                w->close();
            }
        });
        // With no file scripted, the open dialog is cancelled; OK on the empty console then runs
        // nothing, and the return value equals the flag set before the call.
        QCOMPARE(Abre_Editor_Sql(ctx(), nullptr), before);
        QCOMPARE(shown, QString());
        // The open-file dialog is asked for exactly once.
        QCOMPARE(dialogs().interactions(ScriptedDialogService::Kind::OpenFile).size(), 1);
        QCOMPARE(dialogs().messages(), QStringList());
        QCOMPARE(office().logLines(), QStringList());
    }

    // Salvar writes the text aside and renames it into place; a write that
    // fails keeps the old file whole and the text in the console, and says why.
    void consoleSave()
    {
        // Built directly, without the modal run, so Btn_SalvarClick can be called and its bool
        // result checked.
        TForm_Exe_Sql console(ctx());
        const QString text = QStringLiteral("DELETE * FROM [Municípios] WHERE [Município] = 'São José';\nSELECT 1");
        console.setTexto(text);
        const QString file = office().path(QStringLiteral("salvo.sql"));
        dialogs().answerSaveFile(file);
        QVERIFY(console.Btn_SalvarClick());
        // Saved as Windows-1252 with CRLF endings and no line ending added after "SELECT 1".
        QCOMPARE(readBytes(file), toWindows1252(QString(text).replace(QLatin1String("\n"), QLatin1String("\r\n"))));
        // The console remembers where it saved.
        QCOMPARE(console.arquivo(), file);

        const QByteArray old = readBytes(file);
        // Over 20000 characters, well beyond the 4096-byte limit set below, so the write cannot
        // complete.
        const QString longer = text + QStringLiteral("\n-- ") + QString(20000, QLatin1Char('x'));
        console.setTexto(longer);
        dialogs().answerSaveFile(file);
        {
            // The limit lasts only for this block; readBytes below runs without it.
            FileSizeLimit limit(4096);
            QVERIFY(!console.Btn_SalvarClick());
        }
        // The old file is byte for byte as before, because the new text was written to another
        // file and that file never replaced it.
        QCOMPARE(readBytes(file), old);
        QCOMPARE(console.texto(), longer);
        QCOMPARE(dialogs().messages().size(), 1);
        QVERIFY2(dialogs().messages().first().startsWith(
                     QStringLiteral("Não foi possível gravar o arquivo %1:\r").arg(file)),
                 qPrintable(dialogs().messages().first()));
        // Only salvo.sql matches salvo*, so the failed save left no side file behind.
        QCOMPARE(QDir(office().path(QString())).entryList({QStringLiteral("salvo*")}, QDir::Files),
                 QStringList{QStringLiteral("salvo.sql")});
    }

    // -------------------------------------------------------------- Limpar Tabela

    void limparTabela_data()
    {
        QTest::addColumn<QString>("answer"); // "<cancel>" cancels the box
        QTest::addColumn<int>("left");       // rows of Municípios after
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("logged");
        // The message for any delete the database refuses.
        const QString erro = kErro + QStringLiteral("\rContacte o Administrador do Banco de Dados");
        // Cancelling the box leaves all 3 rows, shows no message and logs nothing.
        QTest::newRow("cancelled") << "<cancel>" << 3 << "" << QStringList{};
        QTest::newRow("table") << "Municípios" << 0 << "Deletado Com Sucesso"
                               << QStringList{"Delete * From [Municípios]"};
        // Table names match whatever their case; the logged statement keeps the name as typed.
        QTest::newRow("any case") << "municípios" << 0 << "Deletado Com Sucesso"
                                  << QStringList{"Delete * From [municípios]"};
        QTest::newRow("no such table") << "Nenhuma" << 3 << erro
                                       << QStringList{"Erro!   Delete * From [Nenhuma]",
                                                      "ROLLBACK -- desfeito: limpeza da tabela Nenhuma"};
        QTest::newRow("empty name") << "" << 3 << erro
                                    << QStringList{"Erro!   Delete * From []", "ROLLBACK -- desfeito: limpeza da tabela "};
        // A bracket in the answer cannot turn the statement into another one.
        QTest::newRow("bracket in the name")
            << "Municípios] WHERE [Regional" << 3 << erro
            << QStringList{"Erro!   Delete * From [Municípios WHERE Regional]",
                           "ROLLBACK -- desfeito: limpeza da tabela Municípios] WHERE [Regional"};
    }
    void limparTabela()
    {
        QFETCH(QString, answer);
        QFETCH(int, left);
        QFETCH(QString, message);
        QFETCH(QStringList, logged);
        // Three rows, one with Regional = 1: had the bracket row become "Delete * From
        // [Municípios] WHERE [Regional]", SABARÁ would be deleted and 2 rows would be left, not
        // the 3 expected.
        addCity(QStringLiteral("BETIM"));
        addCity(QStringLiteral("CONTAGEM"));
        exec(QStringLiteral("INSERT INTO [Municípios] ([Município], Regional) VALUES ('SABARÁ', 1)"));
        if (answer == QLatin1String("<cancel>"))
            dialogs().cancelInput();
        else
            dialogs().answerInput(answer);
        // Asks for the table name through the scripted input box checked below.
        LimparTabela(ctx(), nullptr);
        const auto inputs = dialogs().interactions(ScriptedDialogService::Kind::Input);
        QCOMPARE(inputs.size(), 1);
        QCOMPARE(inputs.first().title, QStringLiteral("Tabela"));
        QCOMPARE(inputs.first().text, QStringLiteral("Entre com o Nome da Tabela a ser Limpa."));
        QCOMPARE(inputs.first().defaultText, QStringLiteral("Nome Da Tabela"));
        QCOMPARE(count(QStringLiteral("Municípios")), left);
        QCOMPARE(dialogs().messages(), message.isEmpty() ? QStringList() : QStringList{message});
        const QStringList lines = office().logLines();
        QCOMPARE(lines.size(), logged.size());
        // The log lines are compared by prefix, since a line may carry more after the statement.
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(statementOf(lines.at(i)).startsWith(logged.at(i)), qPrintable(lines.at(i)));
        // Success, cancel and failure alike leave no transaction open.
        QVERIFY(!office().db().inTransaction());
    }

    // -------------------------------------------------------------- city-code repair

    // Cities are matched as the database compares text: case ignored (accented
    // letters too), accents kept; a case whose city is in no row keeps its code.
    void repairMatchesCities()
    {
        const qint64 betim = addCity(QStringLiteral("BETIM"));
        const qint64 saoJose = addCity(QStringLiteral("SÃO JOSÉ"));
        const qint64 ouroPreto = addCity(QStringLiteral("Ouro Preto"));
        const qint64 sabara = addCity(QStringLiteral("SABARA"));
        // Both SABARA rows match "sabara" when case is ignored; the expected code is the id of the
        // first one.
        addCity(QStringLiteral("Sabara")); // the same name again: the first row counts
        struct Caso {
            QVariant cidade;
            qint64 codigo; // expected CodCid
        };
        const QList<Caso> casos = {
            {QStringLiteral("BETIM"), betim},
            {QStringLiteral("betim"), betim},
            {QStringLiteral("SÃO JOSÉ"), saoJose},
            {QStringLiteral("são josé"), saoJose},
            {QStringLiteral("SAO JOSE"), 999},       // without accents: another name
            {QStringLiteral("OURO PRETO"), ouroPreto},
            {QStringLiteral("Ouro  Preto"), 999},    // spelled differently
            {QStringLiteral("CONTAGEM"), 999},       // no such city
            {QStringLiteral("sabara"), sabara},
            {QString(), 999},
            {QVariant(), 999},
        };
        QVariantList cidades;
        for (const Caso& c : casos)
            cidades << c.cidade;
        // A twelfth case, 'Betim', is added whose code is set to BETIM's id before the repair.
        cidades << QStringLiteral("Betim");
        addCases(cidades);
        // The last case has its code already: it is not counted as repaired.
        exec(QStringLiteral("UPDATE [Cadastro de Clandestinas] SET CodCid = %1 WHERE Contador = %2")
                 .arg(betim)
                 .arg(cidades.size()));

        TForm_Atu w(ctx());
        QCOMPARE(w.windowTitle(), QStringLiteral("Atualizando Tabelas."));
        // The status label starts empty.
        QCOMPARE(w.Sql->text(), QString());
        w.show();
        QStringList captions;
        // Records the button caption at each progress change; while the repair runs, the first
        // caption must be the waiting text.
        connect(w.Atu_Pb, &QProgressBar::valueChanged, &w, [&] { captions << w.Button1->text(); });
        // The repair runs within this click, and the window is already hidden when the click
        // returns.
        w.Button1->click();
        QVERIFY(!captions.isEmpty());
        QCOMPARE(captions.first(), QStringLiteral("Por Favor Aguarde"));
        QVERIFY(!w.isVisible());
        QCOMPARE(w.Sql->text(), QString());
        // 6 repaired: BETIM, betim, SÃO JOSÉ, são josé, OURO PRETO and sabara; the 12 cases are
        // the 11 of the table plus 'Betim', which already had its code.
        QCOMPARE(dialogs().messages(),
                 QStringList{QStringLiteral("Correção concluída: 6 registro(s) corrigido(s) de 12 pasta(s).")});
        for (int i = 0; i < casos.size(); ++i) {
            const QVariant got = office().scalar(
                QStringLiteral("SELECT CodCid FROM [Cadastro de Clandestinas] WHERE Contador = %1").arg(i + 1));
            QVERIFY2(got.toLongLong() == casos.at(i).codigo,
                     qPrintable(QStringLiteral("%1: %2").arg(casos.at(i).cidade.toString(), got.toString())));
        }
        // The repair's statements are not logged.
        QCOMPARE(office().logLines(), QStringList());
    }

    // A stop request ends the repair after the batch under way: the cases of
    // committed batches are repaired, the others untouched, and the window
    // says how many.
    void repairStopsBetweenBatches()
    {
        const qint64 betim = addCity(QStringLiteral("BETIM"));
        // kLote + 2000 cases: one full batch, then a second batch of 2000.
        addCases(QVariantList(CorrecaoCodCid::kLote + 2000, QStringLiteral("BETIM")));
        TForm_Atu w(ctx());
        w.show();
        bool stopped = false;
        connect(w.Atu_Pb, &QProgressBar::valueChanged, &w, [&] {
            // Once the label shows "Registro :", the repair is under way, and a second click on
            // the same button asks it to stop; this happens only once.
            if (!stopped && w.Sql->text().startsWith(QStringLiteral("Registro :"))) {
                stopped = true;
                w.grab().save(shotsFolder() + QStringLiteral("/correcao-codcid.png"));
                w.Button1->click();
            }
        });
        w.Button1->click();
        QVERIFY(stopped);
        QVERIFY(w.resultado().interrompida);
        // The batch under way (the first) finishes and commits; the 2000 cases of the second batch
        // are not touched.
        QCOMPARE(w.resultado().corrigidos, CorrecaoCodCid::kLote);
        QVERIFY(!w.isVisible());
        QCOMPARE(dialogs().messages(),
                 QStringList{QStringLiteral("Correção interrompida: %1 registro(s) corrigido(s); os demais "
                                            "ficaram como estavam.")
                                 .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(CorrecaoCodCid::kLote))});
        QCOMPARE(office().scalar(QStringLiteral("SELECT Count(*) FROM [Cadastro de Clandestinas] WHERE CodCid = %1")
                                     .arg(betim))
                     .toInt(),
                 CorrecaoCodCid::kLote);
        QCOMPARE(office().scalar(QStringLiteral("SELECT Count(*) FROM [Cadastro de Clandestinas] WHERE CodCid = 999"))
                     .toInt(),
                 2000);
    }

    // Closing the window while the repair runs is a stop request too.
    void repairStopsWhenClosed()
    {
        addCity(QStringLiteral("BETIM"));
        // 1500 cases, so progress changes while the repair runs and the window can be closed
        // midway.
        addCases(QVariantList(1500, QStringLiteral("BETIM")));
        TForm_Atu w(ctx());
        w.show();
        bool asked = false;
        connect(w.Atu_Pb, &QProgressBar::valueChanged, &w, [&] {
            if (!asked) {
                asked = true;
                // The close is taken as a stop request; the window stays visible until the repair
                // has stopped.
                w.close();
                QVERIFY(w.isVisible()); // not yet: it closes when the repair has stopped
            }
        });
        w.Button1->click();
        QVERIFY(asked);
        QVERIFY(w.resultado().interrompida);
        QVERIFY(!w.isVisible());
    }

    // A batch the database refuses is undone whole; the batches before stay
    // committed; the repair stops and the window says how many were repaired.
    void repairFailureLeavesTheBatchUntouched()
    {
        const qint64 betim = addCity(QStringLiteral("BETIM"));
        addCases(QVariantList(CorrecaoCodCid::kLote + 5000, QStringLiteral("BETIM")));
        // The trigger refuses the update of case kLote + 2000, which lies in the second batch; the
        // trailing SELECT 1 gives output, so a non-null result shows the script ran.
        QVERIFY(!office()
                     .sqlite3(QStringLiteral("CREATE TRIGGER recusa BEFORE UPDATE OF CodCid ON \"Cadastro de "
                                             "Clandestinas\" WHEN NEW.Contador = %1 BEGIN SELECT RAISE(ABORT, "
                                             "'recusado'); END; SELECT 1;")
                                  .arg(CorrecaoCodCid::kLote + 2000))
                     .isNull());
        TForm_Atu w(ctx());
        w.show();
        w.Button1->click();
        QVERIFY(w.resultado().falhou);
        // Only the first batch counts; none of the second.
        QCOMPARE(w.resultado().corrigidos, qint64(CorrecaoCodCid::kLote));
        const QString lote = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(CorrecaoCodCid::kLote);
        // Two messages in order: the database error, then the summary with the count formatted for
        // Brazil.
        QCOMPARE(dialogs().messages(),
                 (QStringList{kErro + QStringLiteral("\rContacte o Administrador do Banco de Dados"),
                              QStringLiteral("A correção parou por um erro: %1 registro(s) corrigido(s); os "
                                             "demais ficaram como estavam.")
                                  .arg(lote)}));
        QCOMPARE(office().scalar(QStringLiteral("SELECT Count(*) FROM [Cadastro de Clandestinas] WHERE CodCid = %1")
                                     .arg(betim))
                     .toInt(),
                 CorrecaoCodCid::kLote);
        // The highest Contador carrying the new code is kLote, so the second batch's rows that
        // came before the refused one were undone too.
        QCOMPARE(office().scalar(QStringLiteral("SELECT Max(Contador) FROM [Cadastro de Clandestinas] WHERE CodCid = %1")
                                     .arg(betim))
                     .toInt(),
                 CorrecaoCodCid::kLote);
        QVERIFY(!office().db().inTransaction());
        const QStringList lines = office().logLines();
        // The repair logs nothing when it succeeds, but a refused batch logs the failed UPDATE and
        // the rollback note.
        QCOMPARE(lines.size(), 2);
        QVERIFY(statementOf(lines.at(0)).startsWith(QStringLiteral("Erro!   UPDATE [Cadastro de Clandestinas] SET CodCid")));
        QVERIFY(statementOf(lines.at(1)).startsWith(QStringLiteral("ROLLBACK -- desfeito: correção do CodCid das pastas")));
    }

    // The repair works on the list as it stands (a search result repairs only its cases).
    void repairFollowsTheList()
    {
        const qint64 betim = addCity(QStringLiteral("BETIM"));
        addCases({QStringLiteral("BETIM"), QStringLiteral("BETIM"), QStringLiteral("BETIM")});
        Dataset* q = office().dm().QUlvex;
        // The list is reopened on a filter that leaves out case 2; the repair must follow it.
        q->setCommandText(QStringLiteral("select * from [Cadastro de Clandestinas] where Contador <> 2"));
        QVERIFY(q->open().ok());
        CorrecaoCodCid correcao(office().dm());
        const CorrecaoCodCid::Resultado r = correcao.executar({});
        // Cases 1 and 3 are repaired; case 2 keeps 999.
        QCOMPARE(r.corrigidos, qint64(2));
        QCOMPARE(office().scalar(QStringLiteral("SELECT CodCid FROM [Cadastro de Clandestinas] WHERE Contador = 2")).toInt(),
                 999);
        // The list still holds 2 rows, and its current row already shows BETIM's id instead of
        // 999.
        QCOMPARE(q->recordCount(), qint64(2));
        QCOMPARE(q->value(QStringLiteral("CodCid")).toLongLong(), betim); // the list shows the new codes
    }

    // -------------------------------------------------------------- main menu

    void menuItems()
    {
        OfficeFixture started(3, false);
        QVERIFY2(started.ok(), qPrintable(started.error()));
        ScriptedDialogService startDialogs;
        // Starts the full program with its own scripted dialogs and settings, without the splash,
        // to reach the real main window.
        Startup startup(&startDialogs, started.settingsPath());
        startup.setShowSplash(false);
        instalarCadastro(startup);
        startup.start({QStringLiteral("ulvex")});
        TFormPrin* prin = startup.mainWindow();
        QVERIFY(prin);

        QWidget* parent = nullptr;
        // Every modal window is closed; for the console, its parent is kept, to check that the
        // menu item opens it over the main window.
        OnModal modal([&](QWidget* w) {
            if (qobject_cast<TForm_Exe_Sql*>(w))
                parent = w->parentWidget();
            w->close();
        });
        QVERIFY(prin->runCommand(QStringLiteral("CriarTabela1")));
        QCOMPARE(parent, prin);

        // Clears the first command's interactions and scripts a cancel for the table-name box.
        startDialogs.clear();
        startDialogs.cancelInput();
        QVERIFY(prin->runCommand(QStringLiteral("LimparTabela1")));
        const auto inputs = startDialogs.interactions(ScriptedDialogService::Kind::Input);
        QCOMPARE(inputs.size(), 1);
        QCOMPARE(inputs.first().title, QStringLiteral("Tabela"));
        // Cancelling the name box shows no message.
        QCOMPARE(startDialogs.messages(), QStringList());
    }
};

// QTEST_MAIN supplies main(), creating the QApplication and running the slots; the moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
