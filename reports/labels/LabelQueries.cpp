/*
 * Builds the SQL text for the three ways of choosing folders: a range of `Contador` values, a list
 * of typed folder numbers, or every row. The range and list statements share one SELECT, with a
 * LEFT JOIN to `Municípios`, and one ORDER BY, so each function only supplies its WHERE part. The
 * select text ends in a space so that "WHERE" can follow it directly.
 */
#include "reports/labels/LabelQueries.h"

#include "sqlengine/Database.h"

namespace ulvex::labels {

namespace {

QString selectFrom()
{
    return QStringLiteral("SELECT [Cadastro de Clandestinas].Pasta, [Cadastro de Clandestinas].Emissora, ")
           + QStringLiteral("Municípios.Município FROM [Cadastro de Clandestinas] LEFT JOIN Municípios ")
           + QStringLiteral("ON Municípios.CodCid = [Cadastro de Clandestinas].CodCid ");
}

QString orderBy()
{
    return QStringLiteral(" order by [Cadastro de Clandestinas].Contador");
}

} // namespace

QString rangeStatement(qint64 first, qint64 last)
{
    return selectFrom() + QStringLiteral("WHERE (([Cadastro de Clandestinas]![Contador]>=") + QString::number(first)
           + QStringLiteral(" And ") + QStringLiteral("[Cadastro de Clandestinas]![Contador]<=")
           + QString::number(last) + QStringLiteral("))") + orderBy();
}

QString listStatement(const QStringList& pastas)
{
    QString conditions;
    // Empty entries are skipped, so blank grid cells add no condition. Each value passes through
    // sql::quote before it joins the OR chain.
    for (const QString& pasta : pastas) {
        if (pasta.isEmpty())
            continue;
        conditions += (conditions.isEmpty() ? QStringLiteral(" [Cadastro de Clandestinas]![Pasta] = ")
                                            : QStringLiteral(" Or [Cadastro de Clandestinas]![Pasta] = "))
                      + sql::quote(pasta);
    }
    if (conditions.isEmpty())
        return {};
    return selectFrom() + QStringLiteral("WHERE (((") + conditions + QStringLiteral(")))") + orderBy();
}

QString allStatement()
{
    // This statement selects `Freq/Canal` instead of the city and has no join and no WHERE.
    return QStringLiteral("select [Cadastro de Clandestinas].Pasta, [Cadastro de Clandestinas].Emissora, "
                          "[Cadastro de Clandestinas].[Freq/Canal] from [Cadastro de Clandestinas]")
           + orderBy();
}

} // namespace ulvex::labels
