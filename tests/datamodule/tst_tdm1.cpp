// The data module: creation, the shared queries, every routine with its
// messages and the statements it writes to the SQL log, the folder numbering
// and two workstations creating cases at the same moment.

#include "tests/support/OfficeFixture.h"
#include "tests/support/TestBackend.h"

#include "core/Config.h"
#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "data/module/TDM1.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QTest>

using namespace ulvex;
using ulvex::test::OfficeFixture;

namespace {

// The module's connection string is this prefix, then the database path, then kTail.
// creationOpensTheSharedTables compares the whole string and checks that caminhoDoBanco gets back
// the path between the two parts.
const QString kHead = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=");
const QString kTail = QStringLiteral(
    ";Jet OLEDB:Database Locking Mode=0;Jet OLEDB:Compact Without Replica Repair=False;"
    "Persist Security Info=False;Jet OLEDB:SFP=False");

// Records every call the data module makes on its registration window, so tests can check which
// codes were shown, which colours the inspection date got, how many edits were cancelled and which
// history texts were replaced or saved.
struct FakeJanela : JanelaCadastro {
    QStringList codigos;
    QList<QColor> cores;
    // Counts cancelarAlteracao calls; alteraRegistroRefused expects exactly one for each refused
    // update.
    int cancelados = 0;
    QString historico;
    QStringList salvos;
    void mostrarCodigo(const QString& contador) override { codigos << contador; }
    void corDataVistoria(const QColor& cor) override { cores << cor; }
    void cancelarAlteracao() override { ++cancelados; }
    void substituirHistorico(const QString& texto) override { historico = texto; }
    void salvarHistorico(const QString& titulo) override { salvos << titulo; }
};

// The current year plus delta, as text, so folder expectations such as "13/" + ano() follow the
// clock; ano(-1) is last year and ano(1) is next year.
QString ano(int delta = 0)
{
    return QString::number(QDate::currentDate().year() + delta);
}

// Builds a case with every field filled, several of them longer than their columns, so the logged
// INSERT in insereClandestina shows each cut and each conversion.
DadosClandestina casoCompleto()
{
    DadosClandestina d;
    d.dataAbertura = QDate(2006, 3, 5);
    d.lacre = QStringLiteral("000123");
    d.criterio = QString(); // filled by the test from the criteria table
    d.emissora = QStringLiteral("RADIO LIBERDADE FM DO VALE VERDE"); // 32: cut to 25
    d.frequencia = QStringLiteral("104,5FM"); // cut to 5
    d.potencia = QStringLiteral("250");
    d.endereco = QStringLiteral("Rua das Acácias, 12");
    d.cep = QStringLiteral("88.000-000");
    d.bairro = QStringLiteral("Centro");
    d.fone = QStringLiteral("(48)3222-0000");
    // Type 1 appears as 'C' in the expected statement and in the stored row.
    d.tipo = 1;
    d.cidade = QStringLiteral("Florianópolis");
    d.codCid = QStringLiteral("1");
    // Both flags are logged as '1' and '0'; on the server backend the stored booleans read back as
    // t and f.
    d.acaoJudicial = true;
    d.lacrada = false;
    // The apostrophe is doubled in the logged statement ('D''Ávila') but stored single, and the
    // same text also fills the Mhis column.
    d.historico = QStringLiteral("Denúncia de D'Ávila");
    // 31 characters; the expected INSERT keeps the first 30, so it ends in "05/03/200".
    d.movimentadoPara = QStringLiteral("fiscal1 / Criado em: 05/03/2006");
    d.fabricante = QStringLiteral("SEM IDENTIFICAÇÃO");
    d.situacao = 0;
    d.codFab = QStringLiteral("1");
    return d;
}

// Worker started twice at once by the concurrency test: creates `count` cases.
int criarCasos(const QString& settings, int count, const QString& tag)
{
    // Runs in a child process and builds its own settings, context and data module from the shared
    // settings file, so two such processes compete for one database like two workstations. It
    // returns 0 on success, 2 if the module cannot be created, 3 if the city list cannot be
    // reopened with more than three rows, and 1 if any insert failed.
    SettingsStore store(settings);
    ScriptedDialogService dialogs;
    AppContext ctx(&store, &dialogs);
    // The tag becomes the current user, so each process's rows carry the name of the process that
    // wrote them.
    ctx.setCurrentUserProvider([tag] { return tag; });
    Carrega_Config(ctx);
    // Showing and saving statements are both off, so the child never opens a dialog or needs a
    // window.
    ctx.config().DM_Mostra_SQL = 0;
    ctx.config().DM_Grava_Arq_SQL = 0;
    TDM1 dm(ctx);
    if (!dm.criar())
        return 2;
    // A list left half read, as a window's grid leaves it.
    dm.QCid->close();
    // With a page size of 3, the list stays open with rows still unread. The check below demands
    // more than three rows so the cursor really stops partway, and every insert must still succeed
    // next to it.
    dm.QCid->setPageSize(3);
    if (!dm.QCid->open() || dm.QCid->recordCount() <= 3)
        return 3;
    int falhas = 0;
    for (int i = 0; i < count; ++i) {
        DadosClandestina d;
        d.emissora = tag + QLatin1Char('-') + QString::number(i);
        d.endereco = QStringLiteral("Rua %1").arg(i);
        d.movimentadoPara = tag;
        // Each new case is dated today, so all of its folders fall in the current year; that is
        // what the gap check in the parent counts.
        d.dataAbertura = QDate::currentDate();
        // The folder asked for just before the insert may be taken by the other process by the
        // time of the insert. insereClandestinaMinimal shows the module stores its own computed
        // number, and the parent checks that those numbers are unique.
        if (!dm.Insere_Clandestina(QStringLiteral("Cadastro de Clandestinas"),
                                   dm.Proxima_Pasta(QStringLiteral("Cadastro de Clandestinas")), d))
            ++falhas;
    }
    // Failures go to stderr together with every dialog message collected, and the parent prints
    // that text through QVERIFY2 when the exit code is not 0.
    if (falhas)
        fprintf(stderr, "%d failures: %s\n", falhas, qPrintable(dialogs.messages().join(QLatin1Char('|'))));
    return falhas == 0 ? 0 : 1;
}

} // namespace

// Every slot runs on a fresh office fixture built in init, so each test starts from the same
// database with an empty SQL log and no recorded dialogs.
class TestTDM1 : public QObject {
    Q_OBJECT

private:
    // Created in init and released in cleanup; dm(), dialogs() and lastLog() reach through it, so
    // they work only while a test is running.
    std::unique_ptr<OfficeFixture> m_office;
    TDM1& dm() { return m_office->dm(); }
    ScriptedDialogService& dialogs() { return m_office->dialogs(); }
    // The last line of the SQL log, or an empty string when nothing was logged, in which case
    // statementOf also gives an empty string.
    QString lastLog()
    {
        const QStringList lines = m_office->logLines();
        return lines.isEmpty() ? QString() : lines.last();
    }
    // The statement part of a log line: after user, date and time.
    static QString statementOf(const QString& line)
    {
        // The user, date and time come first, each followed by a space, so the statement starts
        // after the third space: "fiscal1 d t UPDATE x" gives "UPDATE x", inner spaces included.
        return line.section(QLatin1Char(' '), 3);
    }
    // The folder is bound as a parameter, so malformed values such as "abc", "" or "12/06" reach
    // the table unchanged; Emissora gets a fixed 'X'.
    void addCase(const QString& pasta)
    {
        QVERIFY(m_office->db().execute(
            QStringLiteral("INSERT INTO [Cadastro de Clandestinas] (Pasta, Emissora) VALUES (:p, 'X')"),
            {{QStringLiteral("p"), pasta}}));
    }

private slots:
    void init()
    {
        m_office = std::make_unique<OfficeFixture>(12);
        QVERIFY2(m_office->ok(), qPrintable(m_office->error()));
        // The log is emptied after the fixture is built, so rows written during setup never appear
        // in a test's expectations.
        m_office->clearLog();
    }
    void cleanup() { m_office.reset(); }

    // Creation must open the fixed set of lookup data sets, leave QUlvex prepared but closed, and
    // ask the user nothing.
    void creationOpensTheSharedTables()
    {
        QCOMPARE(dm().connectionString(), kHead + m_office->mainPath() + kTail);
        QCOMPARE(TDM1::caminhoDoBanco(dm().connectionString()), m_office->mainPath());
        for (const char* name : {"QCid", "QSituacao", "Q_Crit", "QFunc", "QFab", "QClan_Fiscal", "QResult",
                                 "QNova_D", "QEmissora", "QOFDPF", "QReclama", "QFiscal", "QRepresenta",
                                 "QVistoPre", "Ds_Fiscalizadas"})
            QVERIFY2(dm().dataset(QString::fromLatin1(name))->isOpen(), name);
        // QUlvex already has its statement but is not opened by creation; the routines that need
        // the cases table open it later.
        QVERIFY(!dm().QUlvex->isOpen());
        QCOMPARE(dm().QCid->commandText(), QStringLiteral("SELECT * FROM [Municípios] order by Município"));
        QCOMPARE(dm().Q_Crit->commandText(), QStringLiteral("SELECT * FROM [Critérios] order by [Definição]"));
        QCOMPARE(dm().QUlvex->commandText(), QStringLiteral("select * from [Cadastro de Clandestinas]"));
        QVERIFY(dialogs().interactions().isEmpty());
    }

    void everySharedStatementRuns()
    {
        // Every data set opens on its statement as given (the child queries by folder).
        const QString pasta = m_office->scalar(QStringLiteral("SELECT Pasta FROM [Cadastro de Clandestinas]")).toString();
        // QAcao gets its statement from each call and has none of its own to run; QSituacao and
        // Q_Crit are left as the module opened them.
        for (Dataset* ds : dm().datasets()) {
            if (ds == dm().QAcao || ds == dm().QSituacao || ds == dm().Q_Crit)
                continue;
            ds->close();
            // Only data sets whose pasta parameter is not null get the folder of an existing case,
            // so child queries open on real rows.
            if (!ds->param(QStringLiteral("pasta")).isNull())
                ds->setParam(QStringLiteral("pasta"), pasta);
            // QRel also needs a result and a day/month/year date range; 1998 to 2030 covers the
            // dates used in these tests.
            if (ds == dm().QRel) {
                ds->setParam(QStringLiteral("Resultado"), QStringLiteral("LACRADO"));
                ds->setParam(QStringLiteral("Datai"), QStringLiteral("01/01/1998"));
                ds->setParam(QStringLiteral("Dataf"), QStringLiteral("31/12/2030"));
            }
            // sql::Status converts to a truth value for QVERIFY2 and carries the engine's message
            // for the failure text.
            sql::Status st = ds->open();
            QVERIFY2(st, qPrintable(ds->objectName() + QStringLiteral(": ") + st.message()));
        }
        QVERIFY(dm().QVistoPre->hasField(QStringLiteral("Situação")));
        QVERIFY(dm().Qcon->hasField(QStringLiteral("Emissora")));
    }

    // Two failures: a path that does not exist gives its own message before the general update
    // error, while an existing file that is not a database (the settings file itself) gives only
    // the general one.
    void creationFailure_data()
    {
        QTest::addColumn<QString>("banco");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("missing file") << QStringLiteral("/nao/existe/ulvex.db")
                                      << QStringList{QStringLiteral("Este Banco não existe ou não está disponível."),
                                                     QStringLiteral("Erro ao Atualizar Dados:")};
        QTest::newRow("not a database") << QStringLiteral("settings")
                                        << QStringList{QStringLiteral("Erro ao Atualizar Dados:")};
    }
    void creationFailure()
    {
        QFETCH(QString, banco);
        QFETCH(QStringList, messages);
        // The "settings" row is swapped for the real settings path: a file that exists but holds
        // no database.
        const QString path = banco == QLatin1String("settings") ? m_office->settingsPath() : banco;
        SettingsStore store(m_office->settingsPath());
        // Writes the path under the Banco key of the kChave section, where the new module's criar
        // reads it.
        QVERIFY(store.writeText(QString::fromLatin1(kChave), QStringLiteral("Banco"), path));
        // A second module on the same context, so the fixture's own module stays connected for
        // cleanup.
        TDM1 outro(m_office->ctx());
        QVERIFY(!outro.criar());
        QCOMPARE(dialogs().messages(), messages);
        // Either the connection failed or, if it opened, the city list did not.
        QVERIFY(!outro.conectado() || !outro.QCid->isOpen());
    }

    // Each row has a statement, whether to open it as a query, whether to log it, the expected
    // result, and the expected statement part of the log line. On failure the log line reads
    // "Erro!", the statement, and "--" with the engine's own text, which differs by backend, so
    // test::onServer() picks the expected line.
    void executaSql_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("log");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("logged"); // empty: nothing logged

        QTest::newRow("update, logged")
            << "UPDATE [Municípios] SET Localidade = 'X' WHERE CodCid = 1" << false << true << true
            << "UPDATE [Municípios] SET Localidade = 'X' WHERE CodCid = 1";
        QTest::newRow("update, not logged")
            << "UPDATE [Municípios] SET Localidade = 'X' WHERE CodCid = 1" << false << false << true << "";
        // The order by makes the first row CodCid 1, which the test reads after opening.
        QTest::newRow("select opened")
            << "select * from [Municípios] order by CodCid" << true << true << true
            << "select * from [Municípios] order by CodCid";
        // The engine's own text goes to the log only; the user reads the message.
        QTest::newRow("failure is always logged, with the engine's text")
            << "UPDATE [Tabela Nenhuma] SET a = 1" << false << false << false
            << (test::onServer() ? "Erro!   UPDATE [Tabela Nenhuma] SET a = 1   -- relation \"Tabela Nenhuma\" does not exist"
                                 : "Erro!   UPDATE [Tabela Nenhuma] SET a = 1   -- no such table: Tabela Nenhuma");
    }
    // After every call QAcao holds the statement just given. It is open only when opening was
    // asked for and succeeded.
    void executaSql()
    {
        QFETCH(QString, statement);
        QFETCH(bool, open);
        QFETCH(bool, log);
        QFETCH(bool, ok);
        QFETCH(QString, logged);
        QCOMPARE(dm().Executa_Sql(statement, open, log), ok);
        if (ok) {
            QVERIFY(dialogs().messages().isEmpty());
        } else {
            // On failure the user sees one fixed message whatever the engine said; \r is the line
            // break inside it.
            QCOMPARE(dialogs().messages(),
                     QStringList{QStringLiteral("Não foi possível EXECUTAR AÇÃO NO BANCO DE DADOS da forma "
                                                "necessária\rContacte o Administrador do Banco de Dados")});
        }
        const QStringList lines = m_office->logLines();
        if (logged.isEmpty()) {
            QVERIFY(lines.isEmpty());
        } else {
            QCOMPARE(lines.size(), 1);
            // Log lines start with the current user, here fiscal1, and a space.
            QVERIFY(lines.first().startsWith(QStringLiteral("fiscal1 ")));
            QCOMPARE(statementOf(lines.first()), logged);
        }
        QCOMPARE(dm().QAcao->commandText(), statement);
        QCOMPARE(dm().QAcao->isOpen(), open && ok);
        if (open && ok)
            QCOMPARE(dm().QAcao->value(QStringLiteral("CodCid")).toInt(), 1);
    }

    // Showing a statement does not depend on logging: with log false, the statement itself is the
    // only dialog message.
    void statementsAreShownWhenAsked()
    {
        m_office->ctx().config().DM_Mostra_SQL = 101; // any value but 0 shows them
        QVERIFY(dm().Executa_Sql(QStringLiteral("UPDATE [Municípios] SET Localidade = 'Y' WHERE CodCid = 2"),
                                 false, false));
        QCOMPARE(dialogs().messages(),
                 QStringList{QStringLiteral("UPDATE [Municípios] SET Localidade = 'Y' WHERE CodCid = 2")});
    }

    // The value is bound to :pCampo, so the log holds the statement with the placeholder, never
    // the value. The call counts as a success only when at least one row is deleted.
    void apagaRegistros()
    {
        const int antes = m_office->scalar(QStringLiteral("SELECT Count(*) FROM [Municípios]")).toInt();
        QVERIFY(dm().Apaga_Registros(QStringLiteral("Municípios"), QStringLiteral("CodCid"), QStringLiteral("3")));
        QCOMPARE(m_office->scalar(QStringLiteral("SELECT Count(*) FROM [Municípios]")).toInt(), antes - 1);
        QCOMPARE(m_office->scalar(QStringLiteral("SELECT Count(*) FROM [Municípios] WHERE CodCid = 3")).toInt(), 0);
        QCOMPARE(statementOf(lastLog()), QStringLiteral("Delete * from [Municípios] Where CodCid= :pCampo "));
        QVERIFY(dialogs().messages().isEmpty());

        // A value holding a quote is a value, never statement text: it names
        // no row, and a deletion of no row is a failure.
        QVERIFY(!dm().Apaga_Registros(QStringLiteral("Municípios"), QStringLiteral("Município"),
                                      QStringLiteral("x' or '1'='1")));
        QCOMPARE(m_office->scalar(QStringLiteral("SELECT Count(*) FROM [Municípios]")).toInt(), antes - 1);
        // The row deleted before (say, by another workstation) is not deleted twice.
        QVERIFY(!dm().Apaga_Registros(QStringLiteral("Municípios"), QStringLiteral("CodCid"), QStringLiteral("3")));
        const QString nenhum =
            QStringLiteral("Nenhum registro foi deletado: ele não existe mais na Tabela Municípios.");
        // Both attempts found no row, so both give the same message naming the table.
        QCOMPARE(dialogs().messages(), (QStringList{nenhum, nenhum}));
        dialogs().clear();

        // An unknown table gives a different message, built from the table name.
        QVERIFY(!dm().Apaga_Registros(QStringLiteral("Nenhuma"), QStringLiteral("CodCid"), QStringLiteral("1")));
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Ocorreu um erro na Tabela Nenhumado Ulvex")});
    }

    // Writes inside a transaction reach the log only when it commits; a
    // rollback leaves one line saying what was undone, and none of its writes.
    void transactionWritesAreLoggedAfterCommit()
    {
        const int antes = m_office->scalar(QStringLiteral("SELECT Count(*) FROM [Municípios]")).toInt();
        // After iniciaTransacao the module holds statements back instead of logging them, so the
        // log stays empty until the transaction ends.
        QVERIFY(dm().iniciaTransacao());
        QVERIFY(dm().Apaga_Registros(QStringLiteral("Municípios"), QStringLiteral("CodCid"), QStringLiteral("3")));
        QVERIFY(dm().Apaga_Registros(QStringLiteral("Municípios"), QStringLiteral("CodCid"), QStringLiteral("4")));
        QCOMPARE(m_office->logLines(), QStringList());
        // desfazTransacao takes a description of the undone work; its single log line counts the
        // held statements, here the two deletions.
        dm().desfazTransacao(QStringLiteral("exclusão da pasta 8/2026"));
        QCOMPARE(m_office->scalar(QStringLiteral("SELECT Count(*) FROM [Municípios]")).toInt(), antes);
        QStringList lines = m_office->logLines();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(statementOf(lines.first()),
                 QStringLiteral("ROLLBACK -- desfeito: exclusão da pasta 8/2026 (2 instrução(ões) não gravada(s))"));

        // Cleared so the commit's lines are checked on their own.
        m_office->clearLog();
        QVERIFY(dm().iniciaTransacao());
        QVERIFY(dm().Apaga_Registros(QStringLiteral("Municípios"), QStringLiteral("CodCid"), QStringLiteral("3")));
        QCOMPARE(m_office->logLines(), QStringList());
        // The commit writes the held statement to the log, and the deletion stays in the table.
        QVERIFY(dm().confirmaTransacao());
        lines = m_office->logLines();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(statementOf(lines.first()), QStringLiteral("Delete * from [Municípios] Where CodCid= :pCampo "));
        QCOMPARE(m_office->scalar(QStringLiteral("SELECT Count(*) FROM [Municípios]")).toInt(), antes - 1);
    }

    // Rows for Busca_Campo: the table name works with or without brackets and matching ignores
    // case. A missing row, or a value with a quote, gives an empty string and no message.
    void buscaCampo_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("expected");
        QTest::newRow("found") << "[Clan_Resultado]" << "Resultado" << "LACRADO" << "Resultado" << "LACRADO";
        QTest::newRow("found, any case") << "Clan_Resultado" << "Resultado" << "lacrado" << "Resultado" << "LACRADO";
        QTest::newRow("no row") << "[Clan_Resultado]" << "Resultado" << "NADA" << "Resultado" << "";
        QTest::newRow("quote in the value") << "[Clan_Resultado]" << "Resultado" << "O'Neil" << "Resultado" << "";
    }
    void buscaCampo()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, result);
        QFETCH(QString, expected);
        QCOMPARE(dm().Busca_Campo(table, column, value, result), expected);
        QVERIFY(dialogs().messages().isEmpty());
        QVERIFY(dm().QAcao->isOpen());
        // QAcao stays open on the lookup, and it is empty exactly when nothing was found.
        QCOMPARE(dm().QAcao->isEmpty(), expected.isEmpty());
    }

    // Values are stored exactly as given, while the logged statement shows each one in quotes with
    // its apostrophes doubled. The text with a semicolon and a DELETE is stored as data, and the
    // count rises by exactly one.
    void insereRegistroQuotesValues()
    {
        const QStringList campos{QStringLiteral("Município"), QStringLiteral("Regional"),
                                 QStringLiteral("[Regional DPF]"), QStringLiteral("Localidade")};
        const QStringList valores{QStringLiteral("Santa Bárbara d'Oeste"), QStringLiteral("1"),
                                  QStringLiteral("x'); DELETE FROM [Municípios]; --"), QStringLiteral("")};
        const int antes = m_office->scalar(QStringLiteral("SELECT Count(*) FROM [Municípios]")).toInt();
        QVERIFY(dm().Insere_Registro(QStringLiteral("Municípios"), campos, valores));
        QCOMPARE(m_office->scalar(QStringLiteral("SELECT Count(*) FROM [Municípios]")).toInt(), antes + 1);
        // Read back through the fixture's sqlite3 helper, apart from the module, taking the row
        // with the highest CodCid, which is the one just inserted.
        QCOMPARE(m_office->sqlite3(QStringLiteral(
                     "SELECT \"Município\" || '|' || \"Regional DPF\" FROM \"Municípios\" ORDER BY \"CodCid\" DESC LIMIT 1")),
                 QStringLiteral("Santa Bárbara d'Oeste|x'); DELETE FROM [Municípios]; --"));
        QCOMPARE(statementOf(lastLog()),
                 QStringLiteral("INSERT INTO [Municípios](Município,Regional,[Regional DPF],Localidade) VALUES "
                                "('Santa Bárbara d''Oeste','1','x''); DELETE FROM [Municípios]; --','')"));
        // A successful insert leaves QAcao closed.
        QVERIFY(!dm().QAcao->isOpen());
        // A refused row: false and no message (the caller reports).
        QVERIFY(!dm().Insere_Registro(QStringLiteral("Municípios"), {QStringLiteral("Nada")}, {QStringLiteral("x")}));
        QVERIFY(dialogs().messages().isEmpty());
    }

    void alteraRegistro()
    {
        // Nothing changed.
        QVERIFY(dm().Altera_Registro(QStringLiteral("Municípios"), QStringLiteral("CodCid"), {}, {}, QStringLiteral("1")));
        // Empty column and value lists count as success but only tell the user nothing changed;
        // nothing is written or logged.
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Você não fez nenhuma alteração")});
        QVERIFY(m_office->logLines().isEmpty());
        dialogs().clear();

        QVERIFY(dm().Altera_Registro(QStringLiteral("Municípios"), QStringLiteral("CodCid"),
                                     {QStringLiteral("Localidade"), QStringLiteral("[Regional DPF]")},
                                     {QStringLiteral("Sede"), QStringLiteral("DPF/SC")}, QStringLiteral("2")));
        // The logged form joins column='value' pairs with commas and puts the key after "="
        // without quotes: key "2" gives "CodCid =2".
        QCOMPARE(statementOf(lastLog()), QStringLiteral("UPDATE [Municípios] SET Localidade='Sede',[Regional "
                                                        "DPF]='DPF/SC' WHERE [Municípios].CodCid =2"));
        QCOMPARE(m_office->scalar(QStringLiteral("SELECT Localidade FROM [Municípios] WHERE CodCid = 2")),
                 QVariant(QStringLiteral("Sede")));
        QVERIFY(dialogs().messages().isEmpty());

        // A key value that is not a number cannot widen the statement (the
        // database may refuse the comparison; either way no row changes).
        dm().Altera_Registro(QStringLiteral("Municípios"), QStringLiteral("CodCid"),
                                     {QStringLiteral("Localidade")}, {QStringLiteral("Todas")},
                                     QStringLiteral("2 or 1=1"));
        // Only the table is checked, whatever the call returned: no row may read 'Todas'.
        QCOMPARE(m_office->scalar(QStringLiteral("SELECT Count(*) FROM [Municípios] WHERE Localidade = 'Todas'")).toInt(), 0);
    }

    // A refused update, and one that finds no row to change (gone from
    // another workstation, or no key at all), are failures: logged with the
    // error mark, the registry's entry cancelled, false for the caller.
    void alteraRegistroRefused_data()
    {
        // Each row has the column to set, the key, and the statement the error line must end with.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("statement");
        QTest::newRow("unknown column") << "ColunaNenhuma" << "1"
                                        << "UPDATE [Municípios] SET ColunaNenhuma='x' WHERE [Municípios].CodCid =1";
        QTest::newRow("no such row") << "Localidade" << "99999"
                                     << "UPDATE [Municípios] SET Localidade='x' WHERE [Municípios].CodCid =99999";
        // An empty key appears as '' in the statement, so the update names no row.
        QTest::newRow("empty key") << "Localidade" << ""
                                   << "UPDATE [Municípios] SET Localidade='x' WHERE [Municípios].CodCid =''";
    }
    void alteraRegistroRefused()
    {
        QFETCH(QString, column);
        QFETCH(QString, key);
        QFETCH(QString, statement);
        FakeJanela janela;
        // The window is set only for this call and removed before the checks, so the module never
        // keeps a pointer to the local janela.
        dm().setJanelaCadastro(&janela);
        m_office->clearLog();
        QVERIFY(!dm().Altera_Registro(QStringLiteral("Municípios"), QStringLiteral("CodCid"), {column},
                                      {QStringLiteral("x")}, key));
        dm().setJanelaCadastro(nullptr);
        QCOMPARE(janela.cancelados, 1);
        QCOMPARE(m_office->logLines().size(), 1);
        const QString line = lastLog();
        // Error lines start with the user and "Erro de Atualização" instead of the usual date and
        // time, and end with the statement that failed.
        QVERIFY2(line.startsWith(QStringLiteral("fiscal1 Erro de Atualização ")), qPrintable(line));
        QVERIFY2(line.endsWith(statement), qPrintable(line));
        // No row took the value, whether the column was unknown or the key matched nothing.
        QCOMPARE(m_office->scalar(QStringLiteral("SELECT Count(*) FROM [Municípios] WHERE Localidade = 'x'")).toInt(), 0);
    }

    // numeroDaPasta returns the number only for "number/year" with the year equal to the one
    // given, and -1 for anything else. " 41/2026 " gives 41 because blanks are trimmed, "007/2026"
    // gives 7, "12/06" gives -1 because 06 is not 2026, "99999999999/2026" gives -1 because it
    // does not fit an int, and digits from another script give -1.
    void numeroDaPasta_data()
    {
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<int>("ano");
        QTest::addColumn<int>("numero");
        QTest::newRow("same year") << "12/2006" << 2006 << 12;
        QTest::newRow("another year") << "12/2006" << 2007 << -1;
        QTest::newRow("a later year") << "7/2027" << 2026 << -1;
        QTest::newRow("blanks around") << " 41/2026 " << 2026 << 41;
        QTest::newRow("leading zeros") << "007/2026" << 2026 << 7;
        QTest::newRow("empty") << "" << 2026 << -1;
        QTest::newRow("no slash") << "2026" << 2026 << -1;
        QTest::newRow("two-digit year") << "12/06" << 2026 << -1;
        QTest::newRow("no number") << "/2026" << 2026 << -1;
        QTest::newRow("letters") << "abc" << 2026 << -1;
        QTest::newRow("dash") << "12-2026" << 2026 << -1;
        QTest::newRow("text after year") << "12/2026a" << 2026 << -1;
        QTest::newRow("huge number") << "99999999999/2026" << 2026 << -1;
        QTest::newRow("other digits") << "١٢/2026" << 2026 << -1;
    }
    void numeroDaPasta()
    {
        QFETCH(QString, pasta);
        QFETCH(int, ano);
        QFETCH(int, numero);
        QCOMPARE(TDM1::numeroDaPasta(pasta, ano), numero);
    }

    // The next folder number follows the highest number of the current year
    // that any case or related record holds; a number some row is filed
    // under is never handed out.
    void proximaPasta_data()
    {
        QTest::addColumn<QStringList>("pastas"); // in Contador order
        QTest::addColumn<QStringList>("outras"); // "table|column|folder" rows of other tables
        QTest::addColumn<QString>("proxima");
        const QStringList nada;
        QTest::newRow("empty table") << QStringList{} << nada << "1/" + ano();
        QTest::newRow("same year") << QStringList{"3/" + ano(), "12/" + ano()} << nada << "13/" + ano();
        QTest::newRow("last year") << QStringList{"40/" + ano(-1)} << nada << "1/" + ano();
        QTest::newRow("a later year does not count") << QStringList{"7/" + ano(1)} << nada << "1/" + ano();
        // 30 and 4 are both this year; the highest, 30, wins over the last row stored, giving 31.
        QTest::newRow("the highest, not the last") << QStringList{"30/" + ano(), "4/" + ano()} << nada
                                                   << "31/" + ano();
        // Last year's 9 and the malformed "abc" are ignored, so this year's highest, 17, gives 18.
        QTest::newRow("malformed last: after the highest of the year")
            << QStringList{"5/" + ano(), "9/" + ano(-1), "17/" + ano(), "abc"} << nada << "18/" + ano();
        QTest::newRow("empty last") << QStringList{"5/" + ano(), ""} << nada << "6/" + ano();
        QTest::newRow("malformed last, none this year") << QStringList{"9/" + ano(-1), "12/06"} << nada
                                                        << "1/" + ano();
        QTest::newRow("malformed only") << QStringList{"sem número"} << nada << "1/" + ano();
        // "x3/" and a year followed by "b" do not parse, so only 2 counts and the next is 3.
        QTest::newRow("malformed among this year's")
            << QStringList{"2/" + ano(), "x3/" + ano(), "1/" + ano() + "b"} << nada << "3/" + ano();
        // A deleted case leaves its letters to the station, representations
        // and prior inspections: their number is not handed out again.
        QTest::newRow("a deleted case's prior inspection")
            << QStringList{"7/" + ano()} << QStringList{"Clan_Vistorias Prévias|Pasta|8/" + ano()} << "9/" + ano();
        QTest::newRow("a deleted case's letter")
            << QStringList{} << QStringList{"Clan_Ofícios á Emissora|Pasta|8/" + ano()} << "9/" + ano();
        QTest::newRow("a deleted case's representation")
            << QStringList{"2/" + ano()} << QStringList{"Clan_Representação|Pasta|5/" + ano()} << "6/" + ano();
        // An inspected entity or a pending complaint filed under the next
        // number by hand: the number after it.
        QTest::newRow("an inspected entity under the next number")
            << QStringList{"3/" + ano()} << QStringList{"Entidades Fiscalizadas|PASTA ULVEX|4/" + ano()}
            << "5/" + ano();
        // 4 and 5 are both taken in other tables, so the next is 6.
        QTest::newRow("a pending complaint under the next number")
            << QStringList{"3/" + ano()}
            << QStringList{"Denúncias_Radar_Pendentes|Pasta ULVEX|4/" + ano(),
                           "Entidades Fiscalizadas|PASTA ULVEX|5/" + ano()}
            << "6/" + ano();
    }
    void proximaPasta()
    {
        QFETCH(QStringList, pastas);
        QFETCH(QStringList, outras);
        QFETCH(QString, proxima);
        // The cases table is emptied so only this row's folders are in it.
        QVERIFY(m_office->db().execute(QStringLiteral("Delete * from [Cadastro de Clandestinas]")));
        for (const QString& p : pastas)
            addCase(p);
        for (const QString& o : outras) {
            const QStringList parts = o.split(QLatin1Char('|'));
            // The table and column come from the row's text; the folder is bound as a parameter.
            QVERIFY(m_office->db().execute(QStringLiteral("INSERT INTO [%1] ([%2]) VALUES (:p)").arg(parts[0], parts[1]),
                                           {{QStringLiteral("p"), parts[2]}}));
        }
        QCOMPARE(dm().Proxima_Pasta(QStringLiteral("Cadastro de Clandestinas")), proxima);
        QVERIFY(dialogs().messages().isEmpty());
        // QUlvex is left on the table in Contador order, on its last row.
        QCOMPARE(dm().QUlvex->commandText(),
                 QStringLiteral("SELECT * FROM [Cadastro de Clandestinas] order by contador"));
        QCOMPARE(dm().QUlvex->recordCount(), qint64(pastas.size()));
        QCOMPARE(dm().QUlvex->recNo(), qint64(pastas.size()));
        // The insert gives the case that number, and its `Contador`.
        DadosClandestina d;
        d.emissora = QStringLiteral("NOVA");
        qint64 contador = -1;
        // The new Contador comes back through the pointer. It starts at -1, so a value never
        // written would match no row.
        QVERIFY(dm().Insere_Clandestina(QStringLiteral("Cadastro de Clandestinas"), proxima, d, &contador));
        // Pasta_Atual in the shared state holds the folder that was actually stored.
        QCOMPARE(m_office->ctx().shared().Pasta_Atual, proxima);
        QCOMPARE(m_office->scalar(QStringLiteral("SELECT Pasta FROM [Cadastro de Clandestinas] WHERE Contador = %1")
                                      .arg(contador)),
                 QVariant(proxima));
    }

    void insereClandestina()
    {
        DadosClandestina d = casoCompleto();
        // The case gets the definition text of criterion 2, and the expected statement writes '2':
        // the module stores the criterion's code, not its text.
        d.criterio = m_office->scalar(QStringLiteral("SELECT [Definição] FROM [Critérios] WHERE [Critérios] = 2")).toString();
        QVERIFY(!d.criterio.isEmpty());
        // Asked for right before the insert, so the computed number equals it and the expected
        // text can contain it.
        const QString pasta = dm().Proxima_Pasta(QStringLiteral("Cadastro de Clandestinas"));
        QVERIFY(dm().Insere_Clandestina(QStringLiteral("Cadastro de Clandestinas"), pasta, d));
        QVERIFY(dialogs().messages().isEmpty());
        QCOMPARE(m_office->ctx().shared().Pasta_Atual, pasta);
        // The columns come in a fixed order and each value is quoted. Text is cut to its column:
        // the station name to 25 characters, the frequency to "104,5" and Movimentado Para to 30.
        // The date is day/month/year, and the history is repeated in Mhis.
        const QString expected =
            QStringLiteral("INSERT INTO [Cadastro de Clandestinas] (Pasta, [Data de Abertura], [Nº de Lacre], "
                           "[Critérios], Emissora, [Freq/Canal], [Potência], [Endereço], Cep, Bairro, Fone, Tipo, "
                           "Cidade, [Ação Judicial], Deslacre, [Histórico], [Movimentado Para], Fabricante, CodCid, "
                           "Mhis, Situacao, CodFab) VALUES('")
            + pasta
            + QStringLiteral("', '05/03/2006', '000123', '2', 'RADIO LIBERDADE FM DO VAL', '104,5', '250', "
                             "'Rua das Acácias, 12', '88.000-000', 'Centro', '(48)3222-0000', 'C', 'Florianópolis', "
                             "'1', '0', 'Denúncia de D''Ávila', 'fiscal1 / Criado em: 05/03/200', "
                             "'SEM IDENTIFICAÇÃO', '1', 'Denúncia de D''Ávila', '0', '1')");
        QCOMPARE(statementOf(lastLog()), expected);
        // Stored values differ by backend: the server returns the date with a time and booleans as
        // t and f, and the other backend returns a plain date and 1 and 0.
        QCOMPARE(m_office->sqlite3(QStringLiteral(
                     "SELECT \"Pasta\", \"Data de Abertura\", \"Emissora\", \"Freq/Canal\", \"Tipo\", \"Ação Judicial\", "
                     "\"Deslacre\", \"Histórico\", \"Situacao\", \"Critérios\" FROM \"Cadastro de Clandestinas\" "
                     "ORDER BY \"Contador\" DESC LIMIT 1")),
                 pasta
                     + (test::onServer() ? QStringLiteral("|2006-03-05 00:00:00|RADIO LIBERDADE FM DO VAL|104,5|C|t|f|Denúncia de D'Ávila|0|2")
                                         : QStringLiteral("|2006-03-05|RADIO LIBERDADE FM DO VAL|104,5|C|1|0|Denúncia de D'Ávila|0|2")));
    }

    void insereClandestinaMinimal()
    {
        // No city, no manufacturer: neither column is written; no state: -1.
        DadosClandestina d;
        d.emissora = QStringLiteral("SEM CIDADE");
        d.endereco = QStringLiteral("Rua A");
        d.movimentadoPara = QStringLiteral("arquivo");
        d.tipo = -1;
        // "1/1900" is passed as the folder shown on screen; the stored folder is computed again at
        // insert, as the checks below show.
        QVERIFY(dm().Insere_Clandestina(QStringLiteral("Cadastro de Clandestinas"), QStringLiteral("1/1900"), d));
        const QString sqlText = statementOf(lastLog());
        QVERIFY(!sqlText.contains(QStringLiteral("Cidade")));
        QVERIFY(!sqlText.contains(QStringLiteral("CodCid")));
        QVERIFY(!sqlText.contains(QStringLiteral("Fabricante")));
        QVERIFY(sqlText.contains(QStringLiteral("Tipo")));
        // Type -1 appears as 'O', both flags as '0', and the values end with Movimentado Para and
        // -1.
        QVERIFY(sqlText.endsWith(QStringLiteral("'O', '0', '0', 'arquivo', '-1')")));
        // The shown number was stale: the computed one is stored.
        QVERIFY(m_office->ctx().shared().Pasta_Atual != QStringLiteral("1/1900"));
        QCOMPARE(m_office->scalar(QStringLiteral("SELECT Pasta FROM [Cadastro de Clandestinas] WHERE Emissora = 'SEM CIDADE'")),
                 QVariant(m_office->ctx().shared().Pasta_Atual));
    }

    // With both switches at 1 and a window set, the statement replaces the window's history, is
    // saved under the title "Salvado Sql", and is also shown as the only dialog message.
    void insereClandestinaShowsAndSaves()
    {
        FakeJanela janela;
        dm().setJanelaCadastro(&janela);
        m_office->ctx().config().DM_Mostra_SQL = 1;
        m_office->ctx().config().DM_Grava_Arq_SQL = 1;
        DadosClandestina d;
        d.emissora = QStringLiteral("MOSTRADA");
        QVERIFY(dm().Insere_Clandestina(QStringLiteral("Cadastro de Clandestinas"), QString(), d));
        QCOMPARE(janela.salvos, QStringList{QStringLiteral("Salvado Sql")});
        QVERIFY(janela.historico.startsWith(QStringLiteral("INSERT INTO [Cadastro de Clandestinas] (Pasta")));
        QCOMPARE(dialogs().messages(), QStringList{janela.historico});
        dm().setJanelaCadastro(nullptr);

        // Only the value 1 shows the station insert.
        dialogs().clear();
        // 101 shows statements in Executa_Sql (see statementsAreShownWhenAsked) but not in this
        // insert.
        m_office->ctx().config().DM_Mostra_SQL = 101;
        QVERIFY(dm().Insere_Clandestina(QStringLiteral("Cadastro de Clandestinas"), QString(), d));
        QVERIFY(dialogs().messages().isEmpty());
    }

    void insereClandestinaRefused()
    {
        // A table whose columns refuse the row: the caller hears of it.
        QVERIFY(m_office->db().execute(QStringLiteral(
            "CREATE TABLE [Casos Estreitos] (Contador COUNTER, Pasta TEXT(15), Emissora TEXT(3), "
            "[Endereço] TEXT(50), Tipo TEXT(1), [Ação Judicial] YESNO, Deslacre YESNO, [Movimentado Para] TEXT(30), "
            "Situacao INTEGER)")));
        // A marker value proving that a refused insert leaves Pasta_Atual as it was.
        m_office->ctx().shared().Pasta_Atual = QStringLiteral("antes");
        DadosClandestina d;
        d.emissora = QStringLiteral("LONGA DEMAIS");
        QVERIFY(!dm().Insere_Clandestina(QStringLiteral("Casos Estreitos"), QString(), d));
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Ocorreu um erro na Tabela Casos Estreitosdo Ulvex")});
        // A refusal leaves nothing behind: no log line, no row, no open transaction, and only the
        // message naming the table.
        QVERIFY(m_office->logLines().isEmpty());
        QCOMPARE(m_office->ctx().shared().Pasta_Atual, QStringLiteral("antes"));
        QCOMPARE(m_office->scalar(QStringLiteral("SELECT Count(*) FROM [Casos Estreitos]")).toInt(), 0);
        QVERIFY(!m_office->db().inTransaction());

        dialogs().clear();
        // A table that does not exist gives the same form of message.
        QVERIFY(!dm().Insere_Clandestina(QStringLiteral("Tabela Nenhuma"), QString(), d));
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Ocorreu um erro na Tabela Tabela Nenhumado Ulvex")});
    }

    void twoWorkstationsCreateCasesAtOnce()
    {
        // 500 cases per process, 1000 in all, so the two processes overlap for many inserts.
        const int porProcesso = 500;
        const int antes = m_office->scalar(QStringLiteral("SELECT Count(*) FROM [Cadastro de Clandestinas]")).toInt();
        QProcess a;
        QProcess b;
        const QString self = QCoreApplication::applicationFilePath();
        // Starts this same test binary, whose main sends "--criar-casos" with a settings path,
        // count and tag to criarCasos instead of the test run.
        a.start(self, {QStringLiteral("--criar-casos"), m_office->settingsPath(), QString::number(porProcesso),
                       QStringLiteral("A")});
        b.start(self, {QStringLiteral("--criar-casos"), m_office->settingsPath(), QString::number(porProcesso),
                       QStringLiteral("B")});
        // Each child gets up to two minutes; a timeout fails the test before the exit codes are
        // read.
        QVERIFY(a.waitForFinished(120000));
        QVERIFY(b.waitForFinished(120000));
        QVERIFY2(a.exitCode() == 0, a.readAllStandardError().constData());
        QVERIFY2(b.exitCode() == 0, b.readAllStandardError().constData());
        sql::ResultSet rs;
        QVERIFY(m_office->db().query(QStringLiteral("SELECT Pasta FROM [Cadastro de Clandestinas]"), &rs));
        QCOMPARE(rs.rowCount(), antes + 2 * porProcesso);
        QSet<QString> pastas;
        for (int r = 0; r < rs.rowCount(); ++r)
            pastas.insert(rs.value(r, 0).toString());
        // The set drops duplicates, so equal sizes mean no folder repeats among all rows, the
        // fixture's included.
        QCOMPARE(pastas.size(), rs.rowCount());
        // The stock tool agrees: every folder number once.
        QCOMPARE(m_office->sqlite3(QStringLiteral(
                     "SELECT count(*) FROM (SELECT \"Pasta\" FROM \"Cadastro de Clandestinas\" GROUP BY \"Pasta\" "
                     "HAVING count(*) > 1) AS repetidas")),
                 QStringLiteral("0"));
        // This year's numbers run without a gap.
        const int desteAno = m_office->sqlite3(QStringLiteral(
            "SELECT count(*) FROM \"Cadastro de Clandestinas\" WHERE substr(\"Pasta\", length(\"Pasta\") - 4) = '/") + ano() + QStringLiteral("'")).toInt();
        // this year's folders are counted by their last five characters, "/" plus the year. If
        // numbering runs from 1 with no gap, the folder numbered with that count exists exactly
        // once: 1000 such folders means "1000/" plus the year is present.
        QVERIFY(m_office->sqlite3(QStringLiteral("SELECT count(*) FROM \"Cadastro de Clandestinas\" WHERE \"Pasta\" = '")
                                  + QString::number(desteAno) + QLatin1Char('/') + ano() + QStringLiteral("'"))
                == QStringLiteral("1"));
    }

    void procuraRegistros_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::newRow("every column") << "todos" << "LIBERDADE" << true;
        QTest::newRow("every column, any case") << "todos" << "liberdade" << true;
        QTest::newRow("one column") << "Emissora" << "LIBERDADE" << true;
        QTest::newRow("one column, elsewhere") << "Bairro" << "LIBERDADE" << false;
        QTest::newRow("nothing") << "todos" << "zzzz-nada" << false;
        QTest::newRow("quote") << "todos" << "D'Ávila" << true;
    }
    void procuraRegistros()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(bool, found);
        // A known case whose station and history hold the searched text.
        addCase(QStringLiteral("900/2001"));
        QVERIFY(m_office->db().execute(QStringLiteral(
            "UPDATE [Cadastro de Clandestinas] SET Emissora = 'RADIO LIBERDADE', [Histórico] = 'de D''Ávila' "
            "WHERE Pasta = '900/2001'")));
        // Cleared so only this search's filter is checked.
        m_office->ctx().shared().Filtro_Pesquisa.clear();
        // Results go to QUlvex; the second data set is null.
        QCOMPARE(dm().Procura_Registros(QStringLiteral("Cadastro de Clandestinas"), column, dm().QUlvex, nullptr, text),
                 found);
        QVERIFY(dialogs().messages().isEmpty());
        QVERIFY(dm().QUlvex->commandText().startsWith(
            QStringLiteral("Select DISTINCT * from [Cadastro de Clandestinas] Where ([")));
        if (found)
            QVERIFY(dm().QUlvex->locate(QStringLiteral("Pasta"), QStringLiteral("900/2001")));
        if (column == QLatin1String("todos")) {
            const QString filtro = m_office->ctx().shared().Filtro_Pesquisa;
            QCOMPARE(m_office->ctx().shared().Tabela_Pesquisa, QStringLiteral("Cadastro de Clandestinas"));
            QVERIFY(filtro.contains(QStringLiteral("([Emissora] Like ")));
            QVERIFY(filtro.contains(QStringLiteral(")  or ([")));
            QVERIFY(!filtro.contains(QStringLiteral("[Data de Abertura]")));
            QVERIFY(!filtro.contains(QStringLiteral("[Ação Judicial]")));
            QVERIFY(!filtro.contains(QStringLiteral("[Deslacre]")));
            QCOMPARE(filtro.count(QStringLiteral(" Like ")), 20);
        } else {
            // A single column gives exactly this text, trailing space included, with the searched
            // text inside the pattern as given.
            QCOMPARE(dm().QUlvex->commandText(),
                     QStringLiteral("Select DISTINCT * from [Cadastro de Clandestinas] Where ([") + column
                         + QStringLiteral("] Like '%") + text + QStringLiteral("%') "));
        }
    }

    void procuraRegistrosWithoutDataset()
    {
        // With no first data set, the search statement goes to QAcao.
        QVERIFY(dm().Procura_Registros(QStringLiteral("Municípios"), QStringLiteral("todos"), nullptr, dm().QAcao,
                                       QStringLiteral("a")));
        QVERIFY(dm().QAcao->commandText().contains(QStringLiteral("([Município] Like '%a%') ")));
        // An unknown table is a read error, reported to the user with the table's name.
        QVERIFY(!dm().Procura_Registros(QStringLiteral("Tabela Nenhuma"), QStringLiteral("Nome"), nullptr, dm().QAcao,
                                        QStringLiteral("a")));
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Ocorreu um erro ao ler a tabela Tabela Nenhumado Ulvex")});
    }

    // Moving QUlvex passes Contador to the window's mostrarCodigo only while Cadastro_Aberto is
    // true; Pasta_Selecionada follows the current row either way.
    void dataChangeShowsTheCode()
    {
        FakeJanela janela;
        dm().setJanelaCadastro(&janela);
        m_office->ctx().shared().Cadastro_Aberto = true;
        QVERIFY(dm().Ordena_Cadastro(QStringLiteral("Cadastro de Clandestinas"), QStringLiteral("Contador")));
        QVERIFY(dm().QUlvex->next());
        QCOMPARE(janela.codigos.last(), dm().QUlvex->text(QStringLiteral("Contador")));
        QCOMPARE(dm().Pasta_Selecionada, dm().QUlvex->text(QStringLiteral("Pasta")));
        const int vezes = janela.codigos.size();
        m_office->ctx().shared().Cadastro_Aberto = false;
        QVERIFY(dm().QUlvex->next());
        QCOMPARE(janela.codigos.size(), vezes);
        QCOMPARE(dm().Pasta_Selecionada, dm().QUlvex->text(QStringLiteral("Pasta")));
        dm().setJanelaCadastro(nullptr);
    }

    // With no dated prior inspection, Data_Vistoria returns today and colours the date black;
    // otherwise it returns the earliest date and colours it white. Adding 02/03/2005 after
    // 14/07/2005 gives 2005-03-02, and the undated row is left out by the Is Not Null condition.
    void dataVistoria()
    {
        FakeJanela janela;
        dm().setJanelaCadastro(&janela);
        addCase(QStringLiteral("77/2005"));
        QCOMPARE(dm().Data_Vistoria(QStringLiteral("77/2005")), QDate::currentDate());
        QCOMPARE(janela.cores.last(), QColor(Qt::black));
        QVERIFY(m_office->db().execute(QStringLiteral(
            "INSERT INTO [Clan_Vistorias Prévias] (Pasta, [Data da Vistoria Prévia], Situação) "
            "VALUES ('77/2005', '14/07/2005', 'LACRADO')")));
        QCOMPARE(dm().Data_Vistoria(QStringLiteral("77/2005")), QDate(2005, 7, 14));
        QCOMPARE(janela.cores.last(), QColor(Qt::white));
        // The earliest date, not the first row stored; a row without a date does not count.
        QVERIFY(m_office->db().execute(QStringLiteral(
            "INSERT INTO [Clan_Vistorias Prévias] (Pasta, [Data da Vistoria Prévia], Situação) "
            "VALUES ('77/2005', '02/03/2005', 'LACRADO')")));
        QVERIFY(m_office->db().execute(QStringLiteral(
            "INSERT INTO [Clan_Vistorias Prévias] (Pasta, Situação) VALUES ('77/2005', 'LACRADO')")));
        QCOMPARE(dm().Data_Vistoria(QStringLiteral("77/2005")), QDate(2005, 3, 2));
        QCOMPARE(dm().QAcao->commandText(),
                 QStringLiteral("Select * from [Clan_Vistorias Prévias] Where Pasta = :pPasta and [Data da "
                                "Vistoria Prévia] Is Not Null order by [Data da Vistoria Prévia]"));
        dm().setJanelaCadastro(nullptr);
    }

    void smallRoutines()
    {
        QCOMPARE(dm().Ultimo_Campo(QStringLiteral("Cadastro de Clandestinas")), 22);
        // Field names match regardless of case.
        QVERIFY(dm().Existe_Campo(QStringLiteral("codcid"), dm().QCid));
        QVERIFY(dm().Existe_Campo(QStringLiteral("MHIS"), dm().QUlvex)); // closed: definitions read anyway
        QVERIFY(!dm().Existe_Campo(QStringLiteral("Nada"), dm().QCid));

        // An empty order gives the bare statement with a trailing space and no order by.
        QVERIFY(dm().Ordena_Cadastro(QStringLiteral("Cadastro de Clandestinas"), QString()));
        QCOMPARE(dm().QUlvex->commandText(), QStringLiteral("SELECT * FROM [Cadastro de Clandestinas] "));
        QVERIFY(dm().Ordena_Cadastro(QStringLiteral("Cadastro de Clandestinas"), QStringLiteral("[Emissora]")));
        QCOMPARE(dm().QUlvex->commandText(),
                 QStringLiteral("SELECT * FROM [Cadastro de Clandestinas] order by [Emissora]"));
        QVERIFY(dm().QUlvex->isOpen());

        QVERIFY(dm().Abre_Consulta(QStringLiteral("select * from Clan_Resultado"), dm().QResult));
        // A query that opens with no rows is false with no message; only a query that fails shows
        // the general database error.
        QVERIFY(!dm().Abre_Consulta(QStringLiteral("select * from Clan_Resultado where Codigo = -5"), dm().QResult));
        QVERIFY(dialogs().messages().isEmpty());
        QVERIFY(!dm().Abre_Consulta(QStringLiteral("select * from Nada"), dm().QResult));
        QCOMPARE(dialogs().messages(),
                 QStringList{QStringLiteral("Ocorreu um Erro no Banco de Dados\r Contacte o Administrador do Banco")});

        QVERIFY(dm().Abre_Cadastro(QStringLiteral("select * from [Cadastro de Clandestinas] where Pasta = ''")));
        QVERIFY(dm().QUlvex->isEmpty());
        QVERIFY(dm().Abre_Municipios());
        QVERIFY(dm().Abre_Situacao());
        // The situations table holds 3 rows in this fixture.
        QCOMPARE(dm().QSituacao->recordCount(), 3);
        QVERIFY(dm().Abre_Criterios());
    }

    void reconnect()
    {
        // Reconnecting reopens the shared data sets.
        QVERIFY(dm().reconectar());
        QVERIFY(dm().QCid->isOpen());
        // After desconectar the shared data sets are closed and any statement fails.
        dm().desconectar();
        QVERIFY(!dm().conectado());
        QVERIFY(!dm().QCid->isOpen());
        QVERIFY(!dm().Executa_Sql(QStringLiteral("select 1"), false, false));
    }
};

int main(int argc, char** argv)
{
    // Five or more arguments starting with "--criar-casos" mean a child of the concurrency test:
    // settings path, count and tag follow.
    if (argc >= 5 && qstrcmp(argv[1], "--criar-casos") == 0) {
        QCoreApplication app(argc, argv);
        // The count is read with QByteArray::toInt, which gives 0 for text that is not a number,
        // so such a child creates no case.
        return criarCasos(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(),
                          QString::fromLocal8Bit(argv[4]));
    }
    // Any other call runs the test class with the usual QTest arguments.
    QCoreApplication app(argc, argv);
    TestTDM1 t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_tdm1.moc"
