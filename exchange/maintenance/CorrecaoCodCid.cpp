#include "exchange/maintenance/CorrecaoCodCid.h"

#include "data/module/Dataset.h"
#include "data/module/TDM1.h"

#include <QHash>
#include <QStringList>

namespace ulvex {

namespace {

const QString kTabela = QStringLiteral("[Cadastro de Clandestinas]");

QString lista(const QList<qint64>& casos)
{
    QStringList numeros;
    numeros.reserve(casos.size());
    for (qint64 c : casos)
        numeros << QString::number(c);
    return numeros.join(QLatin1Char(','));
}

// The code of one city for some cases.
QString comCodigo(const QString& codigo, const QList<qint64>& casos)
{
    return QStringLiteral("UPDATE ") + kTabela + QStringLiteral(" SET CodCid = ") + sql::quote(codigo)
           + QStringLiteral(" WHERE  ") + kTabela + QStringLiteral(".Contador IN (") + lista(casos)
           + QLatin1Char(')');
}

// Each case's code found by the database from its city, in one pass over the
// cases (a case whose city is gone meanwhile keeps its code).
QString pelaCidade(const QList<qint64>& casos)
{
    return QStringLiteral("UPDATE ") + kTabela + QStringLiteral(" SET CodCid = Nz((SELECT TOP 1 Municípios.CodCid "
                                                              "FROM Municípios WHERE Municípios.Município = ")
           + kTabela + QStringLiteral(".Cidade), ") + kTabela + QStringLiteral(".CodCid) WHERE  ") + kTabela
           + QStringLiteral(".Contador IN (") + lista(casos) + QLatin1Char(')');
}

bool ascii(const QString& s)
{
    for (QChar c : s) {
        if (c.unicode() > 127)
            return false;
    }
    return true;
}

} // namespace

CorrecaoCodCid::Resultado CorrecaoCodCid::executar(const Passo& passo)
{
    Resultado r;
    Dataset* listaDePastas = m_dm.QUlvex;
    // The list's cases, read by the list's own statement with only the
    // columns the repair needs.
    QString selecao = listaDePastas->commandText().trimmed();
    while (selecao.endsWith(QLatin1Char(';')))
        selecao.chop(1);
    Dataset casosDaLista;
    casosDaLista.setDatabase(m_dm.database());
    casosDaLista.setPageSize(2000);
    casosDaLista.setCommandText(QStringLiteral("SELECT L.Contador, L.Cidade, L.CodCid FROM (") + selecao
                                + QStringLiteral(") AS L"));
    for (const sql::Param& p : listaDePastas->params())
        casosDaLista.setParam(p.name, p.value);
    if (const sql::Status st = casosDaLista.open(); !st) {
        r.falhou = true;
        r.erro = st.message();
        return r;
    }
    r.total = casosDaLista.recordCount();

    Andamento a;
    a.total = r.total;

    // The cases whose code is not their city's, in the list's order. Each
    // city name is looked up once, by the data module's own search. A name
    // in plain letters that names one city only is matched by the database
    // alike in one pass over many cases; the others get their code by value.
    struct Caso {
        qint64 contador;
        qsizetype cidade; // into `cidades`
    };
    struct Cidade {
        QString nome;
        QString codigo;
        bool pelaBase = false;
    };
    QList<Caso> casos;
    QList<Cidade> cidades;
    QHash<QString, qsizetype> cidadePorNome; // -1: no city has that name
    for (qint64 row = 0; row < r.total; ++row) {
        const QString nome = casosDaLista.valueAt(row, 1).toString();
        a.feitos = row + 1;
        if (!nome.trimmed().isEmpty()) {
            auto it = cidadePorNome.constFind(nome);
            if (it == cidadePorNome.constEnd()) {
                const QString codigo = m_dm.Busca_Campo(QStringLiteral("Municípios"), QStringLiteral("Município"),
                                                        nome, QStringLiteral("CodCid"));
                if (!m_dm.QAcao->isOpen()) { // the search failed; the data module has said why
                    r.falhou = true;
                    return r;
                }
                qsizetype i = -1;
                if (!codigo.isEmpty()) {
                    i = cidades.size();
                    cidades.append({nome, codigo, ascii(nome) && m_dm.QAcao->recordCount() == 1});
                }
                it = cidadePorNome.insert(nome, i);
            }
            if (*it >= 0 && casosDaLista.valueAt(row, 2).toString() != cidades.at(*it).codigo)
                casos.append({casosDaLista.valueAt(row, 0).toLongLong(), *it});
        }
        if (a.feitos % kLote == 0 || a.feitos == r.total) {
            if (passo && !passo(a)) {
                r.interrompida = true;
                return r;
            }
        }
    }
    casosDaLista.close();

    // The updates in the list's order, kLote cases per transaction.
    a.fase = Andamento::Fase::Gravacao;
    a.feitos = 0;
    a.total = casos.size();
    bool parar = passo && !passo(a);
    for (qsizetype inicio = 0; inicio < casos.size() && !parar; inicio += kLote) {
        const qsizetype fim = qMin<qsizetype>(inicio + kLote, casos.size());
        QStringList instrucoes;
        QList<qint64> pelaBase;
        QHash<QString, QList<qint64>> porCodigo;
        QStringList codigos;
        for (qsizetype i = inicio; i < fim; ++i) {
            const Cidade& c = cidades.at(casos.at(i).cidade);
            if (c.pelaBase) {
                pelaBase.append(casos.at(i).contador);
                continue;
            }
            auto it = porCodigo.find(c.codigo);
            if (it == porCodigo.end()) {
                it = porCodigo.insert(c.codigo, {});
                codigos << c.codigo;
            }
            it->append(casos.at(i).contador);
        }
        for (qsizetype i = 0; i < pelaBase.size(); i += kPorInstrucao)
            instrucoes << pelaCidade(pelaBase.mid(i, kPorInstrucao));
        for (const QString& codigo : codigos) {
            const QList<qint64>& doCodigo = porCodigo[codigo];
            for (qsizetype i = 0; i < doCodigo.size(); i += kPorInstrucao)
                instrucoes << comCodigo(codigo, doCodigo.mid(i, kPorInstrucao));
        }

        if (const sql::Status st = m_dm.iniciaTransacao(); !st) {
            r.falhou = true;
            r.erro = st.message();
            break;
        }
        qint64 mudados = 0;
        bool ok = true;
        for (const QString& instrucao : instrucoes) {
            qint64 n = 0;
            if (!(ok = m_dm.Executa_Sql(instrucao, false, false, &n)))
                break;
            mudados += n;
        }
        sql::Status fimLote;
        if (ok && !(fimLote = m_dm.confirmaTransacao()))
            ok = false;
        if (!ok) {
            m_dm.desfazTransacao(QStringLiteral("correção do CodCid das pastas"));
            r.falhou = true;
            r.erro = fimLote.message();
            break;
        }
        r.corrigidos += mudados;
        a.corrigidos = r.corrigidos;
        a.feitos = fim;
        a.contador = casos.at(fim - 1).contador;
        a.cidade = cidades.at(casos.at(fim - 1).cidade).nome;
        parar = passo && !passo(a);
        r.interrompida = parar && fim < casos.size();
    }
    // The list shows the codes written.
    if (r.corrigidos > 0 && listaDePastas->isOpen())
        listaDePastas->requery();
    return r;
}

} // namespace ulvex
