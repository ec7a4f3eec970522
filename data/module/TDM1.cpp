/*
 * Holds the program's named datasets and its one database connection, and carries out the routines
 * the forms call to read, write, number and search records. The constructor creates each dataset
 * as a child with its statement and registers it in m_all; conectar attaches all of them to the
 * opened database, and desconectar closes and detaches them before dropping it. criar connects,
 * upgrades the schema and opens the lookup and case-record datasets, in that order. Most routines
 * reuse the shared dataset QAcao and re-prepare it for each statement, so its contents belong only
 * to the last routine that ran. Writes are logged through loga, which holds entries back while a
 * transaction is open and writes them once it commits.
 */
#include "data/module/TDM1.h"

#include "core/AppContext.h"
#include "core/UFunction.h"
#include "data/core/Schema.h"
#include "sqlengine/Script.h"
#include "sqlengine/Address.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace ulvex {

namespace {

// Text placed before and after the database path to build the stored connection string;
// caminhoDoBanco reads the path back out of it.
const QString kHead = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=");
const QString kTail = QStringLiteral(
    ";Jet OLEDB:Database Locking Mode=0;Jet OLEDB:Compact Without Replica Repair=False;"
    "Persist Security Info=False;Jet OLEDB:SFP=False");
// The lookup statements are shared by the single Abre_ routines and by Abre_Tabelas, so both open
// the lookups in the same order.
const QString kSqlMunicipios = QStringLiteral("SELECT * FROM [Municípios] order by Município");
const QString kSqlSituacao = QStringLiteral("SELECT * FROM [Situacao] order by Codigo");
const QString kSqlCriterios = QStringLiteral("SELECT * FROM [Critérios] order by [Definição]");
const QString kErroExecucao =
    QStringLiteral("Não foi possível EXECUTAR AÇÃO NO BANCO DE DADOS da forma necessária");
const QString kErroBanco =
    QStringLiteral("Ocorreu um Erro no Banco de Dados") + QLatin1Char('\r')
    + QStringLiteral(" Contacte o Administrador do Banco");

// Joins statement lines with newline characters. Each part is a null-terminated UTF-16 literal, so
// the accented table and column names reach the statement unchanged.
QString linhas(std::initializer_list<const char16_t*> parts)
{
    QStringList l;
    for (const char16_t* p : parts)
        l << QString::fromUtf16(p);
    return l.join(QLatin1Char('\n'));
}

// Key values go into statement text as they are when they are numbers, and
// quoted otherwise, so that no key value can change the statement's meaning.
QString valorDeChave(const QString& valor)
{
    // Only the trimmed copy is tested, and only it is returned when it converts. Example: " 42 "
    // gives 42 unquoted, while "7/x" fails the integer test and is quoted as given.
    const QString t = valor.trimmed();
    bool ok = false;
    t.toLongLong(&ok);
    if (ok)
        return t;
    return sql::quote(valor);
}

// Gives a data set a new statement: closed, its parameters dropped.
void prepara(Dataset* ds, const QString& sqlText)
{
    ds->close();
    ds->clearParams();
    ds->setCommandText(sqlText);
}

// ... and opens it on that statement with these parameters.
sql::Status reabre(Dataset* ds, const QString& sqlText, const sql::Params& params = {})
{
    // Clears the parameters first, so the reopened dataset carries only the ones passed here.
    prepara(ds, sqlText);
    for (const sql::Param& p : params)
        ds->setParam(p.name, p.value);
    return ds->open();
}

} // namespace

// Each dataset is a child of this object, so its lifetime ends with the module. QAcao, QSituacao
// and Q_Crit start without a statement and get one from reabre or prepara before their first open.
TDM1::TDM1(AppContext& ctx, QObject* parent) : QObject(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("DM1"));
    QUlvex = novo("QUlvex", QStringLiteral("select * from [Cadastro de Clandestinas]"));
    QAcao = novo("QAcao", QString());
    QCid = novo("QCid", QStringLiteral("Select * From [Municípios]"));
    QSituacao = novo("QSituacao", QString());
    Q_Crit = novo("Q_Crit", QString());
    QNova_D = novo("QNova_D",
                   linhas({u"SELECT [Clan_Novas Denúncias].[ID], [Clan_Novas Denúncias].[Data de "
                           u"Nova Denúncia], [Clan_Novas Denúncias].[Data Ofício de "
                           u"Finalização],[Clan_Novas Denúncias].[Nun Ofício]",
                           u"FROM [Clan_Novas Denúncias]",
                           u"WHERE (([Clan_Novas Denúncias]![Pasta]=:pasta))",
                           u"ORDER BY [Clan_Novas Denúncias].[Data de Nova Denúncia];"}));
    QEmissora = novo("QEmissora",
                     linhas({u"SELECT [Clan_Ofícios á Emissora].[Data Ofício à Emissora], "
                             u"[Clan_Ofícios á Emissora].[Nun Ofício], [Clan_Ofícios á Emissora].ID",
                             u"FROM [Clan_Ofícios á Emissora]",
                             u"WHERE (([Clan_Ofícios á Emissora]![Pasta]=:pasta))",
                             u"ORDER BY [Clan_Ofícios á Emissora].[Data Ofício à Emissora];"}));
    QOFDPF = novo("QOFDPF",
                  linhas({u"SELECT [Clan_Ofícios à DPF].[Data Ofício DPF], [Clan_Ofícios à "
                          u"DPF].[Nun Ofício], [Clan_Ofícios à DPF].ID",
                          u"FROM [Clan_Ofícios à DPF]",
                          u"WHERE (([Clan_Ofícios à DPF]![Pasta]=:pasta))",
                          u"ORDER BY [Clan_Ofícios à DPF].[Data Ofício DPF];"}));
    QReclama = novo("QReclama",
                    linhas({u"SELECT [Clan_Ofícios ao Reclamante].[Data Ofício ao Reclamante], "
                            u"[Clan_Ofícios ao Reclamante].[Nun Ofício], [Clan_Ofícios ao Reclamante].ID",
                            u"FROM [Clan_Ofícios ao Reclamante]",
                            u"WHERE (([Clan_Ofícios ao Reclamante]![Pasta]=:pasta))",
                            u"ORDER BY [Clan_Ofícios ao Reclamante].[Data Ofício ao Reclamante];"}));
    QFiscal = novo("QFiscal",
                   linhas({u"SELECT Clan_Fiscalização.[Data de Fiscalização], "
                           u"Clan_Fiscalização.Resultado, Clan_Fiscalização.ID",
                           u"FROM Clan_Fiscalização",
                           u"WHERE (([Clan_Fiscalização]![Pasta]=:pasta)) order by "
                           u"Clan_Fiscalização.[Data de Fiscalização];"}));
    QRepresenta = novo("QRepresenta",
                       linhas({u"SELECT [Clan_Representação].[Data Representação], "
                               u"[Clan_Representação].[Nun Ofício],",
                               u"[Clan_Representação].[Pasta], [Clan_Representação].ID FROM Clan_Representação",
                               u"WHERE (([Clan_Representação]![Pasta]=:pasta))",
                               u"ORDER BY Clan_Representação.[Data Representação];"}));
    QVistoPre = novo("QVistoPre",
                     linhas({u"SELECT [Clan_Vistorias Prévias].[Data da Vistoria Prévia], "
                             u"[Clan_Vistorias Prévias].Situação, [Clan_Vistorias Prévias].ID",
                             u"FROM [Clan_Vistorias Prévias]",
                             u"WHERE (([Clan_Vistorias Prévias]![Pasta]=:pasta))",
                             u"ORDER BY [Clan_Vistorias Prévias].[Data da Vistoria Prévia];"}));
    QResult = novo("QResult", QStringLiteral("select * from Clan_Resultado"));
    QRel = novo("QRel", sqlOutcomeList());
    QClan_Fiscal = novo("QClan_Fiscal", QStringLiteral("select * from Clan_Fiscalização"));
    DsPavd = novo("DsPavd", QStringLiteral("select *  from [Controle PAVDs_RD]"));
    DsRadar = novo("DsRadar", QStringLiteral("select * from Denúncias_Radar_Pendentes"));
    QFunc = novo("QFunc", QStringLiteral("Select * FROM FISCAL order by nome"));
    QFab = novo("QFab", QStringLiteral("select * from Fabricante"));
    Qcon = novo("Qcon", sqlHistoryReport());
    Ds_Fiscalizadas = novo("Ds_Fiscalizadas", QStringLiteral("select * from [Entidades Fiscalizadas]"));
    DS_Denuncia = novo("DS_Denuncia", QStringLiteral("select * from DENÚNCIAS"));
    DS_Acao = novo("DS_Acao", QStringLiteral("select * from AÇÃO"));
    Ds_Logradouro = novo("Ds_Logradouro", QStringLiteral("select * from Logradouro"));
    QRegional = novo("QRegional", QStringLiteral("select * from Regionais order by Regional"));
    QRegiao = novo("QRegiao", QStringLiteral("Select * from [Região] order by Cidade"));

    // The pending complaints have no auto-number key: their number names a row.
    DsRadar->setUpdateTable(QStringLiteral("Denúncias_Radar_Pendentes"));
    DsRadar->setKeyFields({QStringLiteral("Número da Denúncia")});

    // Gives every named parameter a value up front, so criar can open the case-record datasets
    // before any case is chosen; with an empty folder they match no case.
    for (Dataset* child : {QNova_D, QEmissora, QOFDPF, QReclama, QFiscal, QRepresenta, QVistoPre})
        child->setParam(QStringLiteral("pasta"), QString());
    QRel->setParam(QStringLiteral("Resultado"), QString());
    QRel->setParam(QStringLiteral("Datai"), QString());
    QRel->setParam(QStringLiteral("Dataf"), QString());
    Qcon->setParam(QStringLiteral("Pasta"), QString());

    // Both signals re-run the handler, so Pasta_Selecionada follows the case list whether the row
    // moves or one of its fields is set.
    connect(QUlvex, &Dataset::rowChanged, this, &TDM1::DSUlvexDataChange);
    connect(QUlvex, &Dataset::fieldChanged, this, &TDM1::DSUlvexDataChange);
}

TDM1::~TDM1()
{
    // Closes and detaches every dataset before the database object is released, so no dataset
    // keeps a cursor on it.
    desconectar();
}

Dataset* TDM1::novo(const char* nome, const QString& sql)
{
    // The Latin-1 name becomes the object name that dataset() searches by.
    auto* ds = new Dataset(QString::fromLatin1(nome), this);
    ds->setCommandText(sql);
    m_all.append(ds);
    return ds;
}

Dataset* TDM1::dataset(const QString& nome) const
{
    // Case-insensitive lookup by object name; the first match wins, and nullptr is returned when
    // none matches.
    for (Dataset* ds : m_all) {
        if (ds->objectName().compare(nome, Qt::CaseInsensitive) == 0)
            return ds;
    }
    return nullptr;
}

QString TDM1::sqlOutcomeList()
{
    // Needs :Resultado, :Datai and :Dataf. The empty last part leaves a trailing newline after the
    // ORDER BY.
    return linhas({u"SELECT Clan_Fiscalização.Pasta, Clan_Fiscalização.[Data de Fiscalização], "
                   u"Clan_Fiscalização.Resultado, [Cadastro de Clandestinas].Emissora, [Cadastro "
                   u"de Clandestinas].Endereço, [Cadastro de Clandestinas].Bairro, [Cadastro de "
                   u"Clandestinas].Cidade, [Cadastro de Clandestinas].Cep, [Cadastro de "
                   u"Clandestinas].[Nº de Lacre], [Cadastro de Clandestinas].Critérios, [Cadastro "
                   u"de Clandestinas].[Freq/Canal], [Cadastro de Clandestinas].Potência",
                   u"FROM [Cadastro de Clandestinas] INNER JOIN Clan_Fiscalização ON [Cadastro de "
                   u"Clandestinas].Pasta = Clan_Fiscalização.Pasta",
                   u"WHERE (([Clan_Fiscalização]![Pasta]=[Cadastro de Clandestinas]![Pasta] And "
                   u"[Clan_Fiscalização]![Resultado]=:Resultado) And [Clan_Fiscalização]![Data de "
                   u"Fiscalização]>=:Datai And [Clan_Fiscalização]![Data de "
                   u"Fiscalização]<=:Dataf  )",
                   u"ORDER BY Clan_Fiscalização.[Data de Fiscalização];", u""});
}

QString TDM1::sqlHistoryReport()
{
    // The outer joins keep a case that has no inspection, result or complaint as one row with
    // nulls. A case with several inspections and several new complaints yields one row for each
    // pairing.
    return linhas(
        {u"SELECT [Cadastro de Clandestinas].Pasta, [Cadastro de Clandestinas].Emissora, "
         u"[Cadastro de Clandestinas].Cidade, Clan_Fiscalização.[Data de Fiscalização], "
         u"Clan_Fiscalização.Resultado, Clan_Resultado.Codigo, [Clan_Novas Denúncias].[Data de "
         u"Nova Denúncia], [Entidades Fiscalizadas - 2005].[NOME DA ENTIDADE] AS Entidade2005, "
         u"[Entidades Fiscalizadas - 2006].[NOME DA ENTIDADE] AS Entidade2006",
         u"FROM [Cadastro de Clandestinas]",
         u"LEFT OUTER JOIN Clan_Fiscalização ON Clan_Fiscalização.Pasta = [Cadastro de "
         u"Clandestinas].Pasta",
         u"LEFT OUTER JOIN Clan_Resultado ON Clan_Resultado.Resultado = "
         u"Clan_Fiscalização.Resultado",
         u"LEFT OUTER JOIN [Clan_Novas Denúncias] ON [Clan_Novas Denúncias].Pasta = [Cadastro "
         u"de Clandestinas].Pasta",
         u"LEFT OUTER JOIN [Entidades Fiscalizadas - 2005] ON [Entidades Fiscalizadas - "
         u"2005].[PASTA ULVEX] = [Cadastro de Clandestinas].Pasta",
         u"LEFT OUTER JOIN [Entidades Fiscalizadas - 2006] ON [Entidades Fiscalizadas - "
         u"2006].[PASTA ULVEX] = [Cadastro de Clandestinas].Pasta",
         u"WHERE [Cadastro de Clandestinas].Pasta = :Pasta",
         u"ORDER BY Clan_Fiscalização.[Data de Fiscalização];"});
}

// ---------------------------------------------------------------- connection

QString TDM1::montaConnectionString(const QString& caminho)
{
    return kHead + caminho + kTail;
}

QString TDM1::caminhoDoBanco(const QString& connectionString)
{
    // Example: "A=1;Data Source= x.db ;B=2" gives "x.db". When no ';' follows, the rest of the
    // string is the path, and an empty string is returned when the key is absent.
    const QString key = QStringLiteral("Data Source=");
    const int at = connectionString.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    const int start = at + key.size();
    const int end = connectionString.indexOf(QLatin1Char(';'), start);
    return connectionString.mid(start, end < 0 ? -1 : end - start).trimmed();
}

void TDM1::UlvexBeforeConnect()
{
    // With tag 1 the stored connection string is left as it is.
    if (m_tag == 1)
        return;
    const QString banco = m_ctx.fn().Ler_Registro(QString::fromLatin1(kChave), QStringLiteral("Banco"));
    // A server address is no file: the connection tells whether it is there.
    if (banco.isEmpty() || (!sql::isServerAddress(banco) && !QFileInfo(banco).isFile())) {
        m_ctx.fn().Mensagem(QStringLiteral("Este Banco não existe ou não está disponível."));
        return;
    }
    // For "vazio" the previous connection string is kept.
    if (banco != QLatin1String("vazio"))
        m_connectionString = montaConnectionString(banco);
}

bool TDM1::conectar()
{
    // Drops any earlier connection first, so the datasets never point at two databases.
    desconectar();
    const QString caminho = caminhoDoBanco(m_connectionString);
    if (caminho.isEmpty())
        return false;
    sql::OpenOptions options;
    // A missing file is not created. The failure status is discarded here, and the callers show
    // their own message.
    options.create = false;
    sql::Status status;
    m_db = sql::Database::open(caminho, options, &status);
    if (!m_db)
        return false;
    // Only after a successful open is every dataset attached, so a failed connect leaves them all
    // detached.
    for (Dataset* ds : m_all)
        ds->setDatabase(m_db.get());
    emit conexaoMudou(true);
    return true;
}

void TDM1::desconectar()
{
    // With nothing connected, nothing is closed and no signal is emitted, so repeated calls
    // (destructor, reconectar, conectar) are harmless.
    if (!m_db)
        return;
    for (Dataset* ds : m_all) {
        ds->close();
        ds->setDatabase(nullptr);
    }
    m_db.reset();
    emit conexaoMudou(false);
}

bool TDM1::criar()
{
    // The order matters: the connection string is built from the stored setting, the connection is
    // opened, the schema is upgraded, and only then are datasets opened over tables that may just
    // have gained columns or keys.
    UlvexBeforeConnect();
    if (!conectar()) {
        m_ctx.fn().Mensagem(QStringLiteral("Erro ao Atualizar Dados:"));
        return false;
    }
    // A main database from before the case's related records had their row
    // key gets it now; without it their dates cannot be changed.
    if (const sql::Status s = Schema::addChildRowKeys(*m_db); !s)
        m_ctx.fn().Mensagem(QStringLiteral("Não foi possível preparar as tabelas do histórico das pastas:")
                            + QLatin1Char('\r') + s.message());
    // Indexes added since the file was made; a file that cannot take them
    // (read-only) works without them, only slower.
    if (const sql::Status s = Schema::addMissingIndexes(*m_db); !s)
        logaErro(QStringLiteral("-- índices do esquema"), s);
    // Stops at the first lookup that fails to open; the case-record datasets below then stay
    // closed.
    if (!Abre_Tabelas())
        return false;
    // The case's related records and the inspected entities are open from the start.
    for (Dataset* ds : {QNova_D, QEmissora, QOFDPF, QReclama, QFiscal, QRepresenta, QVistoPre,
                        Ds_Fiscalizadas}) {
        if (!ds->open()) {
            m_ctx.fn().Mensagem(QStringLiteral("Erro ao Atualizar Dados:"));
            return false;
        }
    }
    return true;
}

bool TDM1::reconectar()
{
    // criar disconnects again through conectar, which is then a no-op.
    desconectar();
    return criar();
}

// ---------------------------------------------------------------- helpers

void TDM1::mostra(const QString& sql) const
{
    // Any nonzero setting shows every statement passed here before it runs.
    if (m_ctx.config().DM_Mostra_SQL != 0)
        m_ctx.fn().Mensagem(sql);
}

void TDM1::loga(const QString& sql)
{
    // While a transaction is open the entry waits in m_logPendente, so a rollback never leaves log
    // lines for writes that did not happen.
    if (m_db && m_db->inTransaction()) {
        m_logPendente.append(sql);
        return;
    }
    m_ctx.fn().Grava_Log(sql, m_ctx.fn().Usuario_Atual());
}

sql::Status TDM1::iniciaTransacao()
{
    // Pending entries from an earlier, unfinished transaction are dropped, not carried into the
    // new one.
    m_logPendente.clear();
    if (!m_db)
        return sql::Status::error(QStringLiteral("Sem conexão com o banco de dados."));
    return m_db->beginWrite();
}

sql::Status TDM1::confirmaTransacao()
{
    if (!m_db)
        return sql::Status::error(QStringLiteral("Sem conexão com o banco de dados."));
    const sql::Status st = m_db->commit();
    if (!st)
        return st; // still open: the caller undoes it
    // The list is emptied before replaying, and with the transaction now closed each loga call
    // writes straight to the log.
    const QStringList escritas = std::exchange(m_logPendente, {});
    for (const QString& sql : escritas)
        loga(sql);
    return st;
}

void TDM1::desfazTransacao(const QString& descricao)
{
    if (m_db && m_db->inTransaction())
        m_db->rollback();
    // Counts the statements whose log entries are discarded. Example: two statements ran before
    // the third failed, so the rollback line reports 2.
    const qsizetype n = std::exchange(m_logPendente, {}).size();
    m_ctx.fn().Grava_Log(QStringLiteral("ROLLBACK -- desfeito: %1 (%2 instrução(ões) não gravada(s))")
                             .arg(descricao)
                             .arg(n),
                         m_ctx.fn().Usuario_Atual());
}

void TDM1::erroPadrao(const sql::Status& status) const
{
    // What an error no routine handles shows: the engine's own message.
    m_ctx.fn().Mensagem(status.message());
}

// Shows the engine's message on failure and returns whether the status is a success, so callers
// can test and report in one expression.
bool TDM1::aberto(const sql::Status& status) const
{
    if (!status)
        erroPadrao(status);
    return bool(status);
}

void TDM1::DSUlvexDataChange()
{
    // The code is shown only when a window is attached and the case form is open. The selected
    // folder is updated in every case.
    if (m_janela && m_ctx.shared().Cadastro_Aberto)
        m_janela->mostrarCodigo(QUlvex->text(QStringLiteral("Contador")));
    Pasta_Selecionada = QUlvex->text(QStringLiteral("Pasta"));
}

// ---------------------------------------------------------------- routines

sql::Status TDM1::executa(const QString& sqlText, bool abrir, qint64* linhas)
{
    // QAcao gets the statement text even when it is executed directly on the database, so QAcao
    // always reflects the last routine's statement.
    prepara(QAcao, sqlText);
    mostra(sqlText);
    sql::Status st;
    sql::ExecResult result;
    if (!m_db)
        st = sql::Status::error(QStringLiteral("Sem conexão com o banco de dados."), sqlText);
    else if (abrir)
        st = QAcao->open(); // opening runs the statement once
    else
        st = m_db->execute(sqlText, {}, &result);
    if (linhas)
        *linhas = st && !abrir ? result.rowsAffected : 0;
    return st;
}

void TDM1::logaErro(const QString& sqlText, const sql::Status& status)
{
    // The engine's own text goes to the log only; the user reads the message.
    m_ctx.fn().Grava_Log(QStringLiteral("Erro!   ") + sqlText
                             + (status.detail().isEmpty() ? QString() : QStringLiteral("   -- ") + status.detail()),
                         m_ctx.fn().Usuario_Atual());
}

// On failure the user sees a fixed message and the statement with the engine detail goes to the
// log. On success the statement is logged only when log is set.
bool TDM1::Executa_Sql(const QString& sqlText, bool abrir, bool log, qint64* linhas)
{
    const sql::Status st = executa(sqlText, abrir, linhas);
    if (!st) {
        m_ctx.fn().Mensagem(kErroExecucao + QLatin1Char('\r')
                            + QStringLiteral("Contacte o Administrador do Banco de Dados"));
        logaErro(sqlText, st);
        return false;
    }
    if (log)
        loga(sqlText);
    return true;
}

bool TDM1::Executa_Script(const QString& texto, bool log)
{
    const QString nadaGravado = QStringLiteral("Nenhuma instrução do arquivo foi gravada.");
    QList<sql::ScriptStatement> instrucoes;
    // The whole text is split before anything runs, so a script that cannot be split writes
    // nothing.
    if (const sql::Status st = sql::splitScript(texto, &instrucoes); !st) {
        m_ctx.fn().Mensagem(kErroExecucao + QLatin1Char('\r') + st.message() + QLatin1Char('\r') + nadaGravado);
        logaErro(texto, st);
        return false;
    }
    // A script with no statements counts as done without opening a transaction.
    if (instrucoes.isEmpty())
        return true;
    if (const sql::Status st = iniciaTransacao(); !st) {
        m_ctx.fn().Mensagem(kErroExecucao + QLatin1Char('\r') + st.message() + QLatin1Char('\r') + nadaGravado);
        return false;
    }
    const qsizetype total = instrucoes.size();
    // Each statement runs inside the one write transaction. The first failure rolls back all
    // earlier statements, so the file is applied completely or not at all.
    for (const sql::ScriptStatement& i : instrucoes) {
        const sql::Status st = executa(i.text, false, nullptr);
        if (!st) {
            logaErro(i.text, st);
            desfazTransacao(QStringLiteral("arquivo de comandos, falha na ") + sql::describeStatement(i, total));
            // Closes QAcao, which may still hold the failed statement's results.
            QAcao->close();
            m_ctx.fn().Mensagem(kErroExecucao + QLatin1Char('\r') + QStringLiteral("Falhou a ")
                                + sql::describeStatement(i, total) + QStringLiteral(": ") + st.message()
                                + QLatin1Char('\r') + nadaGravado);
            return false;
        }
        if (log)
            loga(i.text); // written to the log when the transaction commits
    }
    // A failed commit is undone explicitly, since a failed commit leaves the transaction open.
    if (const sql::Status st = confirmaTransacao(); !st) {
        desfazTransacao(QStringLiteral("arquivo de comandos, falha ao confirmar"));
        m_ctx.fn().Mensagem(kErroExecucao + QLatin1Char('\r') + st.message() + QLatin1Char('\r') + nadaGravado);
        return false;
    }
    return true;
}

bool TDM1::Apaga_Registros(const QString& tabela, const QString& campo, const QString& valor)
{
    // The value travels as the :pCampo parameter; the table is bracketed, while the field name is
    // used exactly as passed.
    const QString sqlText = QStringLiteral("Delete * from [") + tabela + QStringLiteral("] Where ")
                            + campo + QStringLiteral("= :pCampo ");
    prepara(QAcao, sqlText);
    QAcao->setParam(QStringLiteral("pCampo"), valor);
    mostra(sqlText);
    sql::ExecResult result;
    // Executes directly on the database with QAcao's parameters; QAcao itself is only prepared,
    // never opened.
    sql::Status st = m_db ? m_db->execute(sqlText, QAcao->params(), &result)
                          : sql::Status::error(QStringLiteral("Sem conexão com o banco de dados."));
    if (!st) {
        m_ctx.fn().Mensagem(QStringLiteral("Ocorreu um erro na Tabela ") + tabela
                            + QStringLiteral("do Ulvex"));
        return false;
    }
    // The statement is logged before the zero-row check, so a delete that matched nothing still
    // appears in the log.
    loga(sqlText);
    // A deletion that finds no row (gone from another workstation) deleted
    // nothing and is a failure, not a success.
    if (result.rowsAffected == 0) {
        m_ctx.fn().Mensagem(QStringLiteral("Nenhum registro foi deletado: ele não existe mais na Tabela ")
                            + tabela + QLatin1Char('.'));
        return false;
    }
    return true;
}

QString TDM1::Busca_Campo(const QString& tabela, const QString& campo, const QString& valor,
                          const QString& resultado)
{
    // The table name is used as passed, so callers bracket names with spaces themselves, as
    // Insere_Clandestina does with "[Critérios]".
    const sql::Status st = reabre(QAcao,
                                  QStringLiteral("Select * from ") + tabela + QStringLiteral(" Where ")
                                      + campo + QStringLiteral(" = :pCampo "),
                                  {{QStringLiteral("pCampo"), valor}});
    // An empty string stands for both a failed query and no match; on a match the first row's
    // field is returned as text.
    if (!aberto(st) || QAcao->isEmpty())
        return {};
    return QAcao->text(resultado);
}

qint64 TDM1::Conta_Linhas(const QString& tabela, const QString& campo, const QString& valor)
{
    // Returns -1 without a connection or when the query fails, and 0 when the catalog has no such
    // table, so a missing table reads as no rows.
    if (!m_db)
        return -1;
    if (!m_db->catalog().table(tabela))
        return 0;
    sql::ResultSet rs;
    const sql::Status st = m_db->query(QStringLiteral("SELECT Count(*) FROM [") + tabela + QStringLiteral("] WHERE [")
                                           + campo + QStringLiteral("] = :pCampo"),
                                       {{QStringLiteral("pCampo"), valor}}, &rs);
    if (!aberto(st) || rs.isEmpty())
        return -1;
    return rs.value(0, 0).toLongLong();
}

bool TDM1::Insere_Registro(const QString& tabela, const QStringList& campos,
                           const QStringList& valores)
{
    // Every value is quoted as text whatever the column's type, and the engine converts it on
    // insert.
    QStringList quoted;
    for (const QString& v : valores)
        quoted << sql::quote(v);
    const QString sqlText = QStringLiteral("INSERT INTO [") + tabela + QStringLiteral("](")
                            + campos.join(QLatin1Char(',')) + QStringLiteral(")")
                            + QStringLiteral(" VALUES (") + quoted.join(QLatin1Char(','))
                            + QStringLiteral(")");
    prepara(QAcao, sqlText);
    mostra(sqlText);
    // A failure shows no message and is not logged; only the false result reports it.
    if (!m_db || !m_db->execute(sqlText))
        return false;
    loga(sqlText);
    QAcao->close();
    return true;
}

bool TDM1::Altera_Registro(const QString& tabela, const QString& chave, const QStringList& campos,
                           const QStringList& valores, const QString& valorChave)
{
    // No changed fields counts as success: the user is told and nothing is written.
    if (campos.isEmpty()) {
        m_ctx.fn().Mensagem(QStringLiteral("Você não fez nenhuma alteração"));
        return true;
    }
    QStringList pares;
    // A field with no matching value gets an empty quoted value, because QStringList::value
    // returns an empty string past the end.
    for (int i = 0; i < campos.size(); ++i)
        pares << campos.at(i) + QStringLiteral("=") + sql::quote(valores.value(i));
    const QString sqlText = QStringLiteral("UPDATE [") + tabela + QStringLiteral("] SET ")
                            + pares.join(QLatin1Char(',')) + QStringLiteral(" WHERE [") + tabela
                            + QStringLiteral("].") + chave + QStringLiteral(" =")
                            + valorDeChave(valorChave);
    prepara(QAcao, sqlText);
    mostra(sqlText);
    // An update that finds no row (gone from another workstation, or no key)
    // changed nothing and is a failure, not a success.
    sql::ExecResult result;
    // A missing connection, a failed statement and an update that matched no row are handled
    // alike: the statement is logged with an error mark and the window is told to cancel its edit.
    if (!m_db || !m_db->execute(sqlText, {}, &result) || result.rowsAffected == 0) {
        m_ctx.fn().Grava_Log(sqlText, m_ctx.fn().Usuario_Atual() + QStringLiteral(" Erro de Atualização"));
        if (m_janela)
            m_janela->cancelarAlteracao();
        return false;
    }
    loga(sqlText);
    QAcao->close();
    return true;
}

int TDM1::numeroDaPasta(const QString& pasta, int ano)
{
    // Accepts only "number/four-digit year" after trimming, with 1 to 9 digits. Example: with the
    // current year Y, "12/Y" gives 12, while the same number under another year, or any other
    // form, gives -1.
    static const QRegularExpression forma(QStringLiteral("^([0-9]{1,9})/([0-9]{4})$"));
    const QRegularExpressionMatch m = forma.match(pasta.trimmed());
    if (!m.hasMatch() || m.captured(2).toInt() != ano)
        return -1;
    return m.captured(1).toInt();
}

QStringList TDM1::tabelasDaPasta(const QString& tabela)
{
    // The main table first, then the tables of the case's related records from the schema.
    return QStringList{tabela} + Schema::caseChildTables();
}

QString TDM1::calculaPasta(const QString& tabela, sql::Status* status)
{
    // One after the highest number of the current year that a case or any
    // of the case's related records holds: a case entered out of order, or
    // the related records a deleted case leaves behind, never see their
    // number handed out again.
    *status = m_db ? sql::Status() : sql::Status::error(QStringLiteral("Sem conexão com o banco de dados."));
    if (!*status)
        return {};
    // The query keeps only folders whose trimmed text ends in "/" plus the current year.
    // numeroDaPasta then drops any that are not of the full form, and their -1 never raises the
    // maximum.
    const int ano = QDate::currentDate().year();
    int maior = 0;
    for (const QString& t : tabelasDaPasta(tabela)) {
        // A missing related table is skipped, but the main table is always queried, so a missing
        // main table fails here.
        if (t != tabela && !m_db->catalog().table(t))
            continue; // a main database without that table
        sql::ResultSet rs;
        *status = m_db->query(QStringLiteral("SELECT DISTINCT Pasta FROM [") + t
                                  + QStringLiteral("] WHERE Right(Trim(Pasta), 5) = ")
                                  + sql::quote(QLatin1Char('/') + QString::number(ano)),
                              &rs);
        if (!*status)
            return {};
        for (int r = 0; r < rs.rowCount(); ++r)
            maior = qMax(maior, numeroDaPasta(rs.value(r, 0).toString(), ano));
    }
    // The next number would have ten digits, which numeroDaPasta no longer reads, so numbering
    // restarts at 1. Example: numbers 3 and 7 found gives "8/" plus the year.
    if (maior >= 999999999)
        maior = 0;
    return QString::number(maior + 1) + QLatin1Char('/') + QString::number(ano);
}

QString TDM1::pastaLivre(const QString& tabela, QString pasta, sql::Status* status)
{
    // Rows filed under a folder number by hand (the inspected entities, the
    // pending complaints) count too: the number goes to the next free one.
    QList<QPair<QString, QString>> onde;
    for (const QString& t : tabelasDaPasta(tabela))
        onde.append({t, QStringLiteral("Pasta")});
    onde.append({QStringLiteral("Entidades Fiscalizadas"), QStringLiteral("PASTA ULVEX")});
    onde.append({QStringLiteral("Denúncias_Radar_Pendentes"), QStringLiteral("Pasta ULVEX")});
    const int ano = QDate::currentDate().year();
    // Tries at most 1000 consecutive numbers. In each try the number counts as used as soon as one
    // table holds it, and later tables are not queried.
    for (int tentativa = 0; tentativa < 1000; ++tentativa) {
        bool usada = false;
        for (const auto& [t, coluna] : onde) {
            // Tables absent from the catalog are skipped, so an older database without them still
            // gets a number.
            if (!m_db->catalog().table(t))
                continue;
            sql::ResultSet rs;
            *status = m_db->query(QStringLiteral("SELECT Count(*) FROM [") + t + QStringLiteral("] WHERE [")
                                      + coluna + QStringLiteral("] = :pasta"),
                                  {{QStringLiteral("pasta"), pasta}}, &rs);
            if (!*status)
                return {};
            usada = rs.value(0, 0).toLongLong() > 0;
            if (usada)
                break;
        }
        if (!usada)
            return pasta;
        // Moves to the next number of the current year. Example: "8/Y" taken gives "9/Y" for the
        // next try.
        pasta = QString::number(numeroDaPasta(pasta, ano) + 1) + QLatin1Char('/') + QString::number(ano);
    }
    *status = sql::Status::error(QStringLiteral("Não há número de pasta livre."));
    return {};
}

QString TDM1::Proxima_Pasta(const QString& tabela)
{
    sql::Status st;
    QString pasta = calculaPasta(tabela, &st);
    // Each step runs only when the previous one succeeded. On failure the error is shown and
    // whatever number was reached, possibly empty, is still returned.
    if (st)
        pasta = pastaLivre(tabela, pasta, &st);
    // The case list is left on the table in `Contador` order, on its last row.
    if (st)
        st = reabre(QUlvex, QStringLiteral("SELECT * FROM [") + tabela + QStringLiteral("] ")
                                + QStringLiteral("order by contador"));
    if (st)
        QUlvex->last();
    if (!st)
        erroPadrao(st);
    return pasta;
}

QString TDM1::montaInsertClandestina(const QString& tabela, const QString& pasta,
                                     const DadosClandestina& d, const QString& criterio) const
{
    // Maps the type index to its letter: 0 is R, 1 is C, 2 is I, and any other value is O.
    QString tipo;
    switch (d.tipo) {
    case 0:
        tipo = QStringLiteral("R");
        break;
    case 1:
        tipo = QStringLiteral("C");
        break;
    case 2:
        tipo = QStringLiteral("I");
        break;
    default:
        tipo = QStringLiteral("O");
        break;
    }
    // Text fields are cut to fixed lengths before quoting. The same history text goes to both
    // Histórico and Mhis.
    const QList<QPair<QString, QString>> colunas = {
        {QStringLiteral("Pasta"), pasta.left(15)},
        {QStringLiteral("[Data de Abertura]"),
         d.dataAbertura.isValid() ? d.dataAbertura.toString(QStringLiteral("dd/MM/yyyy")) : QString()},
        {QStringLiteral("[Nº de Lacre]"), d.lacre.left(255)},
        {QStringLiteral("[Critérios]"), criterio},
        {QStringLiteral("Emissora"), d.emissora.left(25)},
        {QStringLiteral("[Freq/Canal]"), d.frequencia.left(5)},
        {QStringLiteral("[Potência]"), d.potencia.left(50)},
        {QStringLiteral("[Endereço]"), d.endereco.left(255)},
        {QStringLiteral("Cep"), d.cep.left(15)},
        {QStringLiteral("Bairro"), d.bairro.left(255)},
        {QStringLiteral("Fone"), d.fone.left(25)},
        {QStringLiteral("Tipo"), tipo},
        {QStringLiteral("Cidade"), d.cidade},
        {QStringLiteral("[Ação Judicial]"), d.acaoJudicial ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("Deslacre"), d.lacrada ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("[Histórico]"), d.historico},
        {QStringLiteral("[Movimentado Para]"), d.movimentadoPara.left(30)},
        {QStringLiteral("Fabricante"), d.fabricante},
        {QStringLiteral("CodCid"), d.codCid},
        {QStringLiteral("Mhis"), d.historico},
        {QStringLiteral("Situacao"), QString::number(d.situacao)},
        {QStringLiteral("CodFab"), d.codFab},
    };
    QString nomes;
    QString valores;
    for (const auto& [nome, valor] : colunas) {
        // Empty values are left out of the column list, so those columns take the table's default.
        // Tipo, Ação Judicial, Deslacre and Situacao are never empty, so the list is never empty.
        if (valor.isEmpty())
            continue;
        if (nomes.isEmpty()) {
            nomes = nome;
            valores = sql::quote(valor);
        } else {
            nomes += QStringLiteral(", ") + nome;
            valores += QStringLiteral(", ") + sql::quote(valor);
        }
    }
    return QStringLiteral("INSERT INTO [") + tabela + QStringLiteral("] (") + nomes
           + QStringLiteral(")") + QStringLiteral(" VALUES(") + valores + QStringLiteral(")");
}

bool TDM1::Insere_Clandestina(const QString& tabela, const QString& pastaMostrada,
                              const DadosClandestina& dados, qint64* contador)
{
    UFunction& fn = m_ctx.fn();
    fn.Muda_Cursor(QStringLiteral("Ampuleta"));
    if (!m_db) {
        fn.Mensagem(QStringLiteral("Ocorreu um erro na Tabela ") + tabela + QStringLiteral("do Ulvex"));
        fn.Muda_Cursor(QStringLiteral("Normal"));
        return false;
    }
    // The number is worked out before the write only when the statement is
    // shown or kept; it is taken again in the write transaction below.
    sql::Status st;
    // The number is computed up front only when the statement is shown, or saved through an
    // attached window. Otherwise the number on screen stands in until the transaction below, and
    // st stays the default success status.
    const bool mostraSql = m_ctx.config().DM_Mostra_SQL == 1 || (m_ctx.config().DM_Grava_Arq_SQL == 1 && m_janela);
    QString pasta = mostraSql ? calculaPasta(tabela, &st) : pastaMostrada.left(15);
    // Only a number that differs from the one shown is cut again to the column's 15 characters.
    if (pasta != pastaMostrada)
        pasta = pasta.left(15);
    // Turns the chosen definition into its criteria code. This reopens QAcao, and an unmatched
    // definition gives an empty code, which leaves the column out.
    const QString criterio = Busca_Campo(QStringLiteral("[Critérios]"), QStringLiteral("[Definição]"),
                                         dados.criterio, QStringLiteral("Critérios"));
    QString sqlText = montaInsertClandestina(tabela, pasta, dados, criterio);
    if (m_ctx.config().DM_Grava_Arq_SQL == 1 && m_janela) {
        m_janela->substituirHistorico(sqlText);
        m_janela->salvarHistorico(QStringLiteral("Salvado Sql"));
    }
    if (m_ctx.config().DM_Mostra_SQL == 1)
        fn.Mensagem(sqlText);
    fn.Muda_Cursor(QStringLiteral("Sql"));

    // The number is taken again, and checked unused, in the write transaction
    // of the insert, so that two workstations creating cases at the same
    // moment never get the same number.
    sql::ExecResult inserido;
    // A failed early number calculation skips the transaction and goes straight to the error path.
    if (st)
        st = m_db->beginWrite();
    if (st) {
        QString agora = calculaPasta(tabela, &st);
        if (st)
            agora = pastaLivre(tabela, agora, &st);
        // When the number taken under the write lock differs, the statement is rebuilt with it, so
        // the statement shown or saved earlier can differ from the one executed.
        if (st && agora.left(15) != pasta) {
            pasta = agora.left(15);
            sqlText = montaInsertClandestina(tabela, pasta, dados, criterio);
        }
        if (st) {
            prepara(QAcao, sqlText);
            st = m_db->execute(sqlText, {}, &inserido);
        }
        if (st)
            st = m_db->commit();
        // Any failure after beginWrite rolls back, so no partial case is written.
        if (!st && m_db->inTransaction())
            m_db->rollback();
    }
    if (!st) {
        fn.Mensagem(QStringLiteral("Ocorreu um erro na Tabela ") + tabela + QStringLiteral("do Ulvex"));
        fn.Muda_Cursor(QStringLiteral("Normal"));
        return false;
    }
    // The caller gets the engine's last inserted id, and the shared current folder becomes the
    // number actually written.
    if (contador)
        *contador = inserido.lastInsertId;
    loga(sqlText);
    m_ctx.shared().Pasta_Atual = pasta;
    fn.Muda_Cursor(QStringLiteral("Normal"));
    return true;
}

QString TDM1::condicaoProcura(const QString& coluna, const QString& texto)
{
    // Wraps the text in % on both sides for a contains-match. Example: texto "rua" with column
    // Bairro gives a Like test on Bairro against the quoted '%rua%'.
    return QStringLiteral("([") + coluna + QStringLiteral("] Like ")
           + sql::quote(QStringLiteral("%") + texto + QStringLiteral("%")) + QStringLiteral(") ");
}

bool TDM1::Procura_Registros(const QString& tabela, const QString& campo, Dataset* ds,
                             Dataset* query, const QString& texto)
{
    // Results go to ds when given, else to query, else to QAcao.
    Dataset* alvo = ds ? ds : (query ? query : QAcao);
    QString condicao;
    if (campo.compare(QLatin1String("todos"), Qt::CaseInsensitive) != 0) {
        condicao = condicaoProcura(campo, texto);
    } else {
        // Every column of the table, but the date and the two Yes/No columns of the cases.
        QStringList colunas;
        // Column names come from the catalog, else from ds's open columns, else from opening the
        // whole table in QAcao. That last route is then replaced by the search statement below.
        const sql::TableInfo* info = m_db ? m_db->catalog().table(tabela) : nullptr;
        if (info) {
            for (const sql::ColumnInfo& c : info->columns)
                colunas << c.name;
        } else if (ds && ds->fieldCount() > 0) {
            colunas = ds->fieldNames();
        } else if (Ultimo_Campo(tabela) >= 0) {
            colunas = QAcao->fieldNames();
        }
        static const QStringList fora = {QStringLiteral("Data de Abertura"),
                                         QStringLiteral("Ação Judicial"),
                                         QStringLiteral("Deslacre")};
        QStringList termos;
        for (const QString& c : colunas) {
            bool excluida = false;
            for (const QString& f : fora)
                excluida = excluida || c.toCaseFolded() == f.toCaseFolded();
            if (!excluida)
                termos << condicaoProcura(c, texto);
        }
        condicao = termos.join(QStringLiteral(" or "));
        // Only an every-column search stores its table and condition in shared state for later
        // use.
        m_ctx.shared().Tabela_Pesquisa = tabela;
        m_ctx.shared().Filtro_Pesquisa = condicao;
    }
    const QString sqlText = QStringLiteral("Select DISTINCT * from [") + tabela
                            + QStringLiteral("] Where ") + condicao;
    prepara(alvo, sqlText);
    // A table with no searchable columns gives an empty condition; it fails as "Tabela sem
    // colunas." instead of sending a WHERE with nothing after it.
    sql::Status st = condicao.isEmpty()
                         ? sql::Status::error(QStringLiteral("Tabela sem colunas."), sqlText)
                         : alvo->open();
    if (!st) {
        m_ctx.fn().Mensagem(QStringLiteral("Ocorreu um erro ao ler a tabela ") + tabela
                            + QStringLiteral("do Ulvex"));
        return false;
    }
    // False covers both an error, which also shows a message, and a search that found no row.
    return !alvo->isEmpty();
}

bool TDM1::Abre_Consulta(const QString& sqlText, Dataset* ds)
{
    if (!ds)
        return false;
    // True only when the statement opened and returned at least one row; only an open failure
    // shows a message.
    if (!reabre(ds, sqlText)) {
        m_ctx.fn().Mensagem(kErroBanco);
        return false;
    }
    return !ds->isEmpty();
}

bool TDM1::Abre_Cadastro(const QString& sqlText)
{
    return aberto(reabre(QUlvex, sqlText));
}

bool TDM1::Ordena_Cadastro(const QString& tabela, const QString& campo)
{
    QString sqlText = QStringLiteral("SELECT * FROM [") + tabela + QStringLiteral("] ");
    // Without a field the statement has no ORDER BY, and the rows come in the engine's order.
    if (!campo.isEmpty())
        sqlText = QStringLiteral("SELECT * FROM [") + tabela + QStringLiteral("] order by ") + campo;
    return aberto(reabre(QUlvex, sqlText));
}

int TDM1::Ultimo_Campo(const QString& tabela)
{
    if (!aberto(reabre(QAcao, QStringLiteral("select * from [") + tabela + QStringLiteral("]"))))
        return -1;
    // The index of the last column, so count minus 1. A failed open gives -1, and so does a table
    // with no columns.
    return QAcao->fieldCount() - 1;
}

bool TDM1::Existe_Campo(const QString& campo, Dataset* query)
{
    // Column names are read again, even on a closed dataset, so the answer matches the dataset's
    // current statement.
    if (!query || !query->refreshColumns())
        return false;
    // Names are compared in upper case, so the test ignores case.
    const QString alvo = campo.toUpper();
    for (const QString& nome : query->fieldNames()) {
        if (nome.toUpper() == alvo)
            return true;
    }
    return false;
}

QDate TDM1::Data_Vistoria(const QString& pasta)
{
    // The earliest prior inspection, as the registry's grid lists them.
    const bool ok = aberto(reabre(QAcao,
                                  QStringLiteral("Select * from [Clan_Vistorias Prévias] Where Pasta = :pPasta "
                                                 "and [Data da Vistoria Prévia] Is Not Null "
                                                 "order by [Data da Vistoria Prévia]"),
                                  {{QStringLiteral("pPasta"), pasta}}));
    // No inspection, or a failed query, paints the window's date black and returns today's date.
    if (!ok || QAcao->isEmpty()) {
        if (m_janela)
            m_janela->corDataVistoria(QColor(0, 0, 0));
        return QDate::currentDate();
    }
    if (m_janela)
        m_janela->corDataVistoria(QColor(255, 255, 255));
    const QVariant v = QAcao->value(QStringLiteral("Data da Vistoria Prévia"));
    // The first row is the earliest, because the statement orders by date ascending. The value is
    // converted by its type, and text that is not dd/MM/yyyy gives an invalid date.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return QDate::fromString(v.toString(), QStringLiteral("dd/MM/yyyy"));
}

bool TDM1::Abre_Municipios()
{
    return aberto(reabre(QCid, kSqlMunicipios));
}

bool TDM1::Abre_Situacao()
{
    return aberto(reabre(QSituacao, kSqlSituacao));
}

bool TDM1::Abre_Criterios()
{
    return aberto(reabre(Q_Crit, kSqlCriterios));
}

bool TDM1::Abre_Tabelas()
{
    // An already open dataset is left as it is. An empty statement opens the dataset on the one it
    // was created with, and otherwise it is reopened on the given text.
    auto abre = [this](Dataset* ds, const QString& sqlText) {
        if (ds->isOpen())
            return true;
        return bool(sqlText.isEmpty() ? ds->open() : reabre(ds, sqlText));
    };
    // The && chain stops at the first dataset that fails, so later ones stay closed, and the user
    // gets one message for all of them.
    const bool ok = abre(QCid, kSqlMunicipios) && abre(QSituacao, kSqlSituacao)
                    && abre(Q_Crit, kSqlCriterios) && abre(QFunc, QString()) && abre(QFab, QString())
                    && abre(QClan_Fiscal, QString()) && abre(QResult, QString());
    if (!ok)
        m_ctx.fn().Mensagem(kErroBanco);
    return ok;
}

} // namespace ulvex
