#pragma once

// The data module: owns the connection to the main database, the shared
// queries and data sets the windows bind to, and the routines that assemble
// statements, show them when asked to, run them on the action query `QAcao`
// and write them to the SQL log.

#include "data/module/Dataset.h"

#include "sqlengine/Database.h"

#include <QColor>
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace ulvex {

class AppContext;

// What the station insert takes from the registry window, as the window shows it.
struct DadosClandestina {
    QDate dataAbertura;       // opening-date picker
    QString lacre;            // seal field
    QString criterio;         // chosen criterion text (a `Definição`)
    QString emissora;         // station name
    QString frequencia;       // frequency field
    QString potencia;         // power field
    QString endereco;         // address field
    QString cep;              // postal code
    QString bairro;           // district
    QString fone;             // telephone
    int tipo = -1;            // premises-type item: 0 R, 1 C, 2 I, anything else O
    QString cidade;           // name shown by the city lookup
    QString codCid;           // the city lookup's key; empty when no city is chosen
    bool acaoJudicial = false;
    bool lacrada = false;
    QString historico;        // history text
    QString movimentadoPara;  // moved-to field
    QString fabricante;       // name shown by the manufacturer lookup; empty when none chosen
    int situacao = -1;        // index of the state list; -1 when none
    QString codFab;           // `CodFab` of the manufacturers query's current row
};

// The registry window, as the data module reaches it. The window implements
// this and announces itself with TDM1::setJanelaCadastro while it is open.
class JanelaCadastro {
public:
    virtual ~JanelaCadastro() = default;
    // The record-code label shows the current case's `Contador`.
    virtual void mostrarCodigo(const QString& contador) = 0;
    // Text colour of the prior-inspection date picker.
    virtual void corDataVistoria(const QColor& cor) = 0;
    // Presses the window's Cancel button (after a refused update).
    virtual void cancelarAlteracao() = 0;
    // Replaces the history editor's text.
    virtual void substituirHistorico(const QString& texto) = 0;
    // Offers the window's save dialog with this title and, when accepted,
    // saves the history text to the chosen file.
    virtual void salvarHistorico(const QString& titulo) = 0;
};

class TDM1 : public QObject {
    Q_OBJECT
public:
    explicit TDM1(AppContext& ctx, QObject* parent = nullptr);
    ~TDM1() override;

    // Creation: connects the main database (UlvexBeforeConnect first) and
    // opens the shared tables. On any error shows "Erro ao Atualizar Dados:"
    // and returns false; the caller then opens the configuration dialog.
    bool criar();
    // Closes and connects again (after the configuration dialog changed the path).
    bool reconectar();
    void desconectar();
    bool conectado() const { return m_db != nullptr; }

    // The connection string of `Ulvex` and its tag (1 while the configuration
    // dialog has set the string itself).
    QString connectionString() const { return m_connectionString; }
    void setConnectionString(const QString& s) { m_connectionString = s; }
    int ulvexTag() const { return m_tag; }
    void setUlvexTag(int tag) { m_tag = tag; }
    static QString montaConnectionString(const QString& caminho);
    // The database path named by a connection string ("Data Source=").
    static QString caminhoDoBanco(const QString& connectionString);

    sql::Database* database() const { return m_db.get(); }

    // Every dataset by its name ("QUlvex", ...); nullptr for an unknown name.
    Dataset* dataset(const QString& nome) const;
    QList<Dataset*> datasets() const { return m_all; }

    // The registry window while it is open.
    void setJanelaCadastro(JanelaCadastro* janela) { m_janela = janela; }
    JanelaCadastro* janelaCadastro() const { return m_janela; }

    // `Pasta` of QUlvex's current row.
    QString Pasta_Selecionada;

    // Routines.
    // `linhas`, when given, receives the number of rows the statement changed.
    bool Executa_Sql(const QString& sql, bool abrir, bool log, qint64* linhas = nullptr);
    // A statement file: its statements, separated by `;`, run in order as one
    // transaction, each shown as Executa_Sql shows it and logged (when `log`)
    // once all of them have run. A failure undoes them all and the message
    // names the statement and the database's reason. True when all ran.
    bool Executa_Script(const QString& texto, bool log);

    // A write transaction of the routines above. Their statements reach the
    // SQL log only when it commits; a rollback logs one line saying what was
    // undone (`descricao`, e.g. "exclusão da pasta 8/2026").
    sql::Status iniciaTransacao();
    sql::Status confirmaTransacao();
    void desfazTransacao(const QString& descricao);
    bool Apaga_Registros(const QString& tabela, const QString& campo, const QString& valor);
    QString Busca_Campo(const QString& tabela, const QString& campo, const QString& valor,
                        const QString& resultado);
    // How many rows of `tabela` hold `valor` in `campo`; -1 when the table
    // cannot be read (a table the database does not have counts 0).
    qint64 Conta_Linhas(const QString& tabela, const QString& campo, const QString& valor);
    bool Insere_Registro(const QString& tabela, const QStringList& campos,
                         const QStringList& valores);
    bool Altera_Registro(const QString& tabela, const QString& chave, const QStringList& campos,
                         const QStringList& valores, const QString& valorChave);
    // True when the case was stored; false when the database refused it
    // (the message has been shown) so that the caller keeps the typed case.
    // `contador`, when given, receives the new case's `Contador`.
    bool Insere_Clandestina(const QString& tabela, const QString& pastaMostrada,
                            const DadosClandestina& dados, qint64* contador = nullptr);
    QString Proxima_Pasta(const QString& tabela);
    bool Procura_Registros(const QString& tabela, const QString& campo, Dataset* ds,
                           Dataset* query, const QString& texto);
    bool Abre_Consulta(const QString& sql, Dataset* ds);
    bool Abre_Cadastro(const QString& sql);
    bool Ordena_Cadastro(const QString& tabela, const QString& campo);
    int Ultimo_Campo(const QString& tabela);
    bool Existe_Campo(const QString& campo, Dataset* query);
    QDate Data_Vistoria(const QString& pasta);
    bool Abre_Municipios();
    bool Abre_Situacao();
    bool Abre_Criterios();
    bool Abre_Tabelas();

    // The number of a folder of year `ano` ("12/2026" gives 12 in 2026); -1
    // for a folder of another year or one that is not number/year.
    static int numeroDaPasta(const QString& pasta, int ano);
    // One term of the table search: "([" + column + "] Like '%" + text + "%') ", the
    // text quoted so that it stays a value.
    static QString condicaoProcura(const QString& coluna, const QString& texto);

    // Shared queries and data sets.
    Dataset* QUlvex;
    Dataset* QAcao;
    Dataset* QCid;
    Dataset* QSituacao;
    Dataset* Q_Crit;
    Dataset* QNova_D;
    Dataset* QEmissora;
    Dataset* QOFDPF;
    Dataset* QReclama;
    Dataset* QFiscal;
    Dataset* QRepresenta;
    Dataset* QVistoPre;
    Dataset* QResult;
    Dataset* QRel;
    Dataset* QClan_Fiscal;
    Dataset* DsPavd;
    Dataset* DsRadar;
    Dataset* QFunc;
    Dataset* QFab;
    Dataset* Qcon;
    Dataset* Ds_Fiscalizadas;
    Dataset* DS_Denuncia;
    Dataset* DS_Acao;
    Dataset* Ds_Logradouro;
    Dataset* QRegional;
    Dataset* QRegiao;

    // Statements the data sets start with.
    static QString sqlOutcomeList();
    static QString sqlHistoryReport();

signals:
    // The connection was opened or closed.
    void conexaoMudou(bool conectado);

private:
    Dataset* novo(const char* nome, const QString& sql);
    void UlvexBeforeConnect();
    bool conectar();
    void mostra(const QString& sql) const;
    // Logs a write; inside a transaction, keeps it until the commit.
    void loga(const QString& sql);
    // Runs a statement on QAcao (opening it when `abrir`), shown first when asked to.
    sql::Status executa(const QString& sql, bool abrir, qint64* linhas);
    // A failed statement in the log, with the engine's own text.
    void logaErro(const QString& sql, const sql::Status& status);
    void erroPadrao(const sql::Status& status) const;
    // True when the status is fine; otherwise its error is shown as above.
    bool aberto(const sql::Status& status) const;
    void DSUlvexDataChange();
    // Statement of the station insert for a folder number.
    QString montaInsertClandestina(const QString& tabela, const QString& pasta,
                                   const DadosClandestina& dados, const QString& criterio) const;
    // The cases' table and the tables of their related records.
    static QStringList tabelasDaPasta(const QString& tabela);
    // Next folder number from the tables, inside the caller's transaction when there is one.
    QString calculaPasta(const QString& tabela, sql::Status* status);
    // `pasta`, or the next number after it that no row holds.
    QString pastaLivre(const QString& tabela, QString pasta, sql::Status* status);

    AppContext& m_ctx;
    std::unique_ptr<sql::Database> m_db;
    QString m_connectionString;
    int m_tag = 0;
    QList<Dataset*> m_all;
    JanelaCadastro* m_janela = nullptr;
    QStringList m_logPendente; // writes of the open transaction
};

} // namespace ulvex
