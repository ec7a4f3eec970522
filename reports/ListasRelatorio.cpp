/*
 * Supports the result-list reports with a fixed table of `ComandoResultado` entries and a lookup
 * of an entry by its `resultado` text. It converts dates to and from day/month/year text. It also
 * builds SQL text for the lists, either binding the shared outcome query's parameters on a
 * `Dataset` or reordering that query by a chosen column.
 */
#include "reports/ListasRelatorio.h"

#include "data/module/Dataset.h"
#include "data/module/TDM1.h"

namespace ulvex {

const QList<ComandoResultado>& comandosResultado()
{
    // Built once on first call and returned by reference, so pointers from `comandoDoResultado`
    // stay valid for the program's life.
    static const QList<ComandoResultado> comandos = {
        {QStringLiteral("Apreendidas1"), QStringLiteral("Apreendidas1Click"), QStringLiteral("APREENDIDA"),
         QStringLiteral("Lista das Emissoras Apreendidas")},
        {QStringLiteral("Lacradas1"), QStringLiteral("Lacradas1Click"), QStringLiteral("LACRADO"),
         QStringLiteral("Lista das Emissoras Lacradas")},
        {QStringLiteral("Qualificadas1"), QStringLiteral("Qualificadas1Click"), QStringLiteral("IMPEDIDO DE VISTORIAR"),
         QStringLiteral("Lista das Emissoras Qualificadas")},
        {QStringLiteral("Desativadas1"), QStringLiteral("Desativadas1Click"), QStringLiteral("DESATIVADO"),
         QStringLiteral("Lista das Emissoras Desativadas")},
        {QStringLiteral("Fiscalizadas1"), QStringLiteral("Fiscalizadas1Click"), QStringLiteral("LOCAL FECHADO"),
         QStringLiteral("Lista das Emissoras em Local Fechado")},
        {QStringLiteral("NoLocalizado1"), QStringLiteral("NoLocalizado1Click"), QStringLiteral("NÃO LOCALIZADO"),
         QStringLiteral("Lista das Emissoras não Localizadas")},
        {QStringLiteral("AmparadoJudicialmente1"), QStringLiteral("AmparadoJudicialmente1Click"),
         QStringLiteral("AMPARADO JUDICIALMENTE"), QStringLiteral("Lista das Emissoras Amparadas Judiciamente.")},
    };
    return comandos;
}

const ComandoResultado* comandoDoResultado(const QString& resultado)
{
    // Exact, case-sensitive match; null when no entry has that result.
    for (const ComandoResultado& c : comandosResultado()) {
        if (c.resultado == resultado)
            return &c;
    }
    return nullptr;
}

QString textoData(const QDate& data)
{
    return data.toString(QStringLiteral("dd/MM/yyyy"));
}

QDate leData(const QString& texto)
{
    const QString t = texto.trimmed();
    // A four-digit year is tried first. Qt reads two-digit years as 1900–1999, so 05/03/12 becomes
    // 1912 and then 2012, while 05/03/87 stays 1987. Unparsable text gives an invalid date.
    QDate d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    if (!d.isValid()) {
        d = QDate::fromString(t, QStringLiteral("d/M/yy"));
        if (d.isValid() && d.year() < 1950)
            d = d.addYears(100); // two-digit years: 50 to 99 are 1900s, the rest 2000s
    }
    return d;
}

void preparaListaResultado(Dataset& q, const QString& resultado, const QString& datai, const QString& dataf)
{
    // Closed first so the command and parameters can change; it is not reopened here, so the
    // caller opens it afterwards.
    q.close();
    q.setCommandText(TDM1::sqlOutcomeList());
    q.setParam(QStringLiteral("Resultado"), resultado);
    q.setParam(QStringLiteral("Datai"), datai);
    q.setParam(QStringLiteral("Dataf"), dataf);
}

QString nomeDeColuna(const QString& coluna)
{
    // A name holding a space, a slash or any listed accented character is bracketed so it can
    // serve as an SQL identifier; other names pass unchanged.
    static const QString especiais = QStringLiteral(" /ºÃÇÉÊãçéê");
    for (const QChar ch : coluna) {
        if (especiais.contains(ch))
            return QLatin1Char('[') + coluna + QLatin1Char(']');
    }
    return coluna;
}

QString sqlListaResultadoOrdenada(const QString& coluna, bool daCadastro)
{
    QStringList linhas = TDM1::sqlOutcomeList().split(QLatin1Char('\n'));
    // Keeps the shared query's first three lines and replaces the rest with an `ORDER BY` on the
    // chosen table's column; anything after the third line is dropped.
    linhas = linhas.mid(0, 3);
    linhas << (daCadastro ? QStringLiteral("ORDER BY [Cadastro de Clandestinas].")
                          : QStringLiteral("ORDER BY Clan_Fiscalização."))
                  + nomeDeColuna(coluna) + QLatin1Char(';');
    return linhas.join(QLatin1Char('\n'));
}

QString sqlListaGeral(const QString& coluna)
{
    // Always brackets the column, unlike `nomeDeColuna`.
    return QStringLiteral("Select * from [Cadastro de Clandestinas] order by ") + QLatin1Char('[') + coluna
        + QLatin1Char(']');
}

QString sqlCapa()
{
    // The caller binds the folder through `:pCampo`.
    return QStringLiteral("Select * from [Cadastro de Clandestinas] Where Pasta = :pCampo ");
}

} // namespace ulvex
