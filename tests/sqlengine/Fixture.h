/*
 * Builds a fresh main database for the engine tests and gives helpers to inspect it. schema() and
 * data() hold statements in the layer's bracketed dialect, and create() opens a new database
 * through Database::open and runs them in order, stopping at the first refusal. rowsText() turns a
 * ResultSet into one '|'-joined string per row, so tests can compare whole tables with a single
 * QCOMPARE. sqlite3() and haveSqlite3() run the external sqlite3 command-line tool on the same
 * file, to check what it sees. The schema has to run before the data, and create() keeps that
 * order by appending data() after schema().
 */
#pragma once

// A small main database with the shapes of the case tables, built through the
// layer itself in the program's dialect.

#include "sqlengine/Database.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

#include <optional>

namespace fixture {

// Returns a function-local static list that is built on the first call and shared by every caller.
// The CREATE TABLE statements come before the two CREATE INDEX statements, because each index
// names a table that must already exist. Types such as COUNTER, YESNO, MEMO, LONG and TEXT(n)
// belong to the layer's dialect, and the catalog tests read them back as FieldType and width.
inline const QStringList& schema()
{
    static const QStringList s = {
        "CREATE TABLE [Cadastro de Clandestinas] ([Contador] COUNTER, [Pasta] TEXT(255), "
        "[Data de Abertura] DATETIME, [Nº de Lacre] TEXT(255), [Critérios] INTEGER, [Emissora] TEXT(25), "
        "[Freq/Canal] TEXT(255), [Potência] TEXT(255), [Endereço] TEXT(255), [Cep] TEXT(255), "
        "[Bairro] TEXT(255), [Fone] TEXT(255), [Tipo] TEXT(1), [Cidade] TEXT(255), [Ação Judicial] YESNO, "
        "[Deslacre] YESNO, [Histórico] MEMO, [Movimentado Para] TEXT(255), [Fabricante] TEXT(100), "
        "[CodCid] LONG, [Mhis] MEMO, [Situacao] INTEGER, [CodFab] INTEGER, "
        "CONSTRAINT PrimaryKey PRIMARY KEY ([Contador]))",
        "CREATE TABLE [Clan_Novas Denúncias] (Pasta TEXT(255), ID COUNTER PRIMARY KEY, "
        "[Data de Nova Denúncia] DATETIME, [Data Ofício de Finalização] DATETIME, [Nun Ofício] TEXT(30))",
        "CREATE TABLE [Clan_Ofícios á Emissora] (Pasta TEXT(255), [Data Ofício à Emissora] DATETIME, [Nun Ofício] TEXT(255))",
        "CREATE TABLE [Clan_Ofícios à DPF] (Pasta TEXT(255), [Data Ofício DPF] DATETIME, [Nun Ofício] TEXT(255))",
        "CREATE TABLE [Clan_Ofícios ao Reclamante] (Pasta TEXT(255), [Data Ofício ao Reclamante] DATETIME, [Nun Ofício] TEXT(255))",
        "CREATE TABLE Clan_Fiscalização (Pasta TEXT(255), [Data de Fiscalização] DATETIME, Resultado TEXT(255), [Nun Ofício] TEXT(255))",
        "CREATE TABLE [Clan_Representação] (Pasta TEXT(10), [Data Representação] DATETIME, [Nun Ofício] TEXT(30))",
        "CREATE TABLE [Clan_Vistorias Prévias] (Pasta TEXT(255), [Data da Vistoria Prévia] DATETIME, Situação TEXT(255))",
        "CREATE TABLE Clan_Resultado (Codigo INTEGER, Resultado TEXT(255))",
        "CREATE TABLE [Municípios] (CodCid COUNTER PRIMARY KEY, [Município] TEXT(255), Localidade TEXT(255), "
        "Regional INTEGER, [Regional DPF] TEXT(255))",
        "CREATE TABLE [Entidades Fiscalizadas] ([Código] COUNTER PRIMARY KEY, Data DATETIME, "
        "[NOME DA ENTIDADE] TEXT(250), [ENDEREÇO] TEXT(250), [CIDADE] TEXT(250), [OBSERVAÇÃO] MEMO, "
        "[PASTA ULVEX] TEXT(250), [FISCAIS] TEXT(250))",
        "CREATE TABLE [DENÚNCIAS] ([Código] COUNTER PRIMARY KEY, Protocolo TEXT(30), Data DATETIME, "
        "ID TEXT(150), ANO TEXT(4), NOME TEXT(250), Hora DATETIME)",
        "CREATE INDEX Pasta ON Clan_Fiscalização (Pasta)",
        "CREATE INDEX CadPasta ON [Cadastro de Clandestinas] (Pasta)",
    };
    return s;
}

// Rows for the tables above, valid only after schema() has run. Dates are dd/MM/yyyy text and
// Yes/No values are '1' or '0' text, and the layer converts both. COUNTER columns are never given,
// so the engine numbers the rows 1, 2, 3… in insert order. The tests rely on this: Contador = 3 is
// the third clandestine row, and the three towns leave 4 as the next CodCid.
inline const QStringList& data()
{
    static const QStringList s = {
        "INSERT INTO [Municípios] ([Município], Localidade, Regional) VALUES ('São Paulo', 'Capital', '1')",
        "INSERT INTO [Municípios] ([Município], Localidade, Regional) VALUES ('Campinas', 'Interior', '2')",
        "INSERT INTO [Municípios] ([Município], Localidade, Regional) VALUES ('Santos', 'Litoral', '2')",
        "INSERT INTO [Cadastro de Clandestinas] (Pasta, [Data de Abertura], [Nº de Lacre], [Critérios], "
        "Emissora, Cidade, [Ação Judicial], Deslacre, [Movimentado Para], CodCid, Situacao) VALUES "
        "('1/2006', '05/03/2006', '123', '1', 'Rádio Águas', 'São Paulo', '1', '0', 'JOÃO DA SILVA', '1', '0')",
        "INSERT INTO [Cadastro de Clandestinas] (Pasta, [Data de Abertura], [Nº de Lacre], Emissora, Cidade, "
        "[Ação Judicial], Deslacre, [Movimentado Para], CodCid) VALUES "
        "('2/2006', '06/03/2006', '456', 'belo som', 'Campinas', '0', '1', 'maria', '2')",
        "INSERT INTO [Cadastro de Clandestinas] (Pasta, [Data de Abertura], Emissora, Cidade, [Ação Judicial], "
        "Deslacre, CodCid) VALUES ('1/2007', '10/01/2007', 'JOÃO FM', 'são paulo', '0', '0', '1')",
        "INSERT INTO [Cadastro de Clandestinas] (Pasta, [Data de Abertura], Emissora, Cidade, [Ação Judicial], "
        "Deslacre, [Movimentado Para], CodCid, Situacao) VALUES "
        "('2/2007', '15/06/2007', 'Ágape', 'Santos', '1', '1', 'Arquivo 12/08/2008', '3', '2')",
        "INSERT INTO Clan_Fiscalização (Pasta, [Data de Fiscalização], Resultado) VALUES ('1/2006', '10/04/2006', 'LACRADO')",
        "INSERT INTO Clan_Fiscalização (Pasta, [Data de Fiscalização], Resultado) VALUES ('1/2006', '10/05/2007', 'APREENDIDA')",
        "INSERT INTO Clan_Fiscalização (Pasta, [Data de Fiscalização], Resultado) VALUES ('2/2006', '01/02/2007', 'LACRADO')",
        "INSERT INTO Clan_Fiscalização (Pasta, [Data de Fiscalização], Resultado) VALUES ('1/2007', '02/02/2007', 'NÃO LOCALIZADO')",
        "INSERT INTO Clan_Fiscalização (Pasta, [Data de Fiscalização], Resultado) VALUES ('2/2007', '20/06/2007', 'LACRADO')",
        "INSERT INTO [Clan_Novas Denúncias] (Pasta, [Data de Nova Denúncia], [Nun Ofício]) VALUES ('1/2006', '01/03/2006', '10/2006')",
        "INSERT INTO [Clan_Novas Denúncias] (Pasta, [Data de Nova Denúncia], [Data Ofício de Finalização]) VALUES ('1/2006', '01/02/2006', '15/03/2006')",
        "INSERT INTO [Clan_Ofícios á Emissora] (Pasta, [Data Ofício à Emissora], [Nun Ofício]) VALUES ('1/2006', '02/03/2006', 'E-1')",
        "INSERT INTO [Clan_Ofícios à DPF] (Pasta, [Data Ofício DPF], [Nun Ofício]) VALUES ('1/2006', '03/03/2006', 'D-1')",
        "INSERT INTO [Clan_Ofícios ao Reclamante] (Pasta, [Data Ofício ao Reclamante], [Nun Ofício]) VALUES ('1/2006', '04/03/2006', 'R-1')",
        "INSERT INTO [Clan_Representação] (Pasta, [Data Representação], [Nun Ofício]) VALUES ('1/2006', '05/03/2006', 'P-1')",
        "INSERT INTO [Clan_Vistorias Prévias] (Pasta, [Data da Vistoria Prévia], Situação) VALUES ('1/2006', '06/03/2006', 'LACRADO')",
        "INSERT INTO Clan_Resultado (Codigo, Resultado) VALUES (1, 'LACRADO')",
        "INSERT INTO Clan_Resultado (Codigo, Resultado) VALUES (2, 'NÃO LOCALIZADO')",
        "INSERT INTO [Entidades Fiscalizadas] (Data, [NOME DA ENTIDADE], [ENDEREÇO], CIDADE, [OBSERVAÇÃO], [PASTA ULVEX]) "
        "VALUES ('01/02/2006', 'RADIO X', 'Rua A, 10', 'Santos', 'LACRADO em 01/02/2006', '1/2006')",
        "INSERT INTO [Entidades Fiscalizadas] (Data, [NOME DA ENTIDADE], [ENDEREÇO], CIDADE, [OBSERVAÇÃO]) "
        "VALUES ('03/03/2007', 'Rádio Ação', 'Av. B, 20', 'Campinas', 'sem observação')",
        "INSERT INTO [Entidades Fiscalizadas] (Data, [NOME DA ENTIDADE], CIDADE) VALUES ('31/12/2007 23:10', 'ÚLTIMA FM', 'Santos')",
        "INSERT INTO [DENÚNCIAS] (Protocolo, Data, ID, ANO, NOME, Hora) VALUES ('P1', '05/05/2007', 'F-100', '7', 'Rádio Ação', '14:30')",
    };
    return s;
}

// Builds the fixture database at `path`; fails the running test on error.
inline std::unique_ptr<ulvex::sql::Database> create(const QString& path, bool withData = true)
{
    using namespace ulvex::sql;
    // create = true lets open() make a file that does not exist yet; the "missing, no create" case
    // in openFailures shows a missing file is refused without it.
    OpenOptions o;
    o.create = true;
    Status st;
    auto db = Database::open(path, o, &st);
    // The open error is logged, so its cause appears in the test log next to the caller's failing
    // QVERIFY on the null pointer.
    if (!db) {
        qWarning("%s", qPrintable(st.message()));
        return nullptr;
    }
    // Schema first, then the rows when asked. withData = false gives empty tables, for tests that
    // insert their own rows or only read the catalog.
    QStringList all = schema();
    if (withData)
        all += data();
    // Statements run one at a time in list order. The first refused one is logged together with
    // its text, and null is returned, so a caller never receives a half-built fixture.
    for (const QString& s : all) {
        st = db->execute(s);
        if (!st) {
            qWarning("%s\n%s", qPrintable(st.message()), qPrintable(s));
            return nullptr;
        }
    }
    return db;
}

// Rows as text: fields joined by '|', with displayText's forms.
inline QStringList rowsText(const ulvex::sql::ResultSet& rs)
{
    // Columns keep the ResultSet's order, and an empty ResultSet gives an empty list. A NULL
    // becomes the empty text displayText gives it, so "a||b" marks a null in the middle field.
    QStringList out;
    for (const auto& row : rs.rows) {
        QStringList f;
        for (const QVariant& v : row)
            f << ulvex::sql::displayText(v);
        out << f.join(QLatin1Char('|'));
    }
    return out;
}

// Runs the stock sqlite3 tool; its standard output, or nothing when it failed.
inline std::optional<QString> sqlite3(const QString& file, const QString& sql, QString* err = nullptr)
{
    // The arguments go to the tool as a list, not through a shell, so SQL with quotes and spaces
    // reaches it unchanged. -batch puts the tool in batch mode instead of an interactive session.
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql});
    // A run that does not end within 30 seconds, or that crashes, gives nullopt with a fixed
    // message, because its output may be incomplete.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit) {
        if (err)
            *err = QStringLiteral("sqlite3 did not finish");
        return std::nullopt;
    }
    // stderr is handed back even on success, so callers can require it to be empty after a write.
    // A nonzero exit code still gives nullopt, and the tool's own error stays in err.
    if (err)
        *err = QString::fromUtf8(p.readAllStandardError());
    if (p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline bool haveSqlite3()
{
    // True when an executable named sqlite3 is found on the search path; tests that need the tool
    // skip when it is not.
    return !QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty();
}

} // namespace fixture
