/*
 * Builds a fresh office through OfficeFixture and fills its cases table and its inspections table
 * with fixed rows for the report tests. The constructor runs carrega only when the office came up,
 * and ok then records whether every insert succeeded, so a test should check ok before it uses dm
 * or db. carrega builds each INSERT with two local lambdas, one for a case row and one for an
 * inspection row, and runs the statements in list order.
 */
#pragma once

// A small office for the report tests: five cases and their inspections,
// with an outcome recorded twice for one station, one on each end of a
// period, one without its accent, and accented and long texts.

#include "tests/support/OfficeFixture.h"

#include <QStringList>

#include <memory>

namespace ulvex::test {

class RelatoriosFixture {
public:
    RelatoriosFixture() : office(std::make_unique<OfficeFixture>(0))
    {
        // When the office fails to start, ok stays false and no rows are written.
        if (office->ok())
            ok = carrega();
    }

    std::unique_ptr<OfficeFixture> office;
    bool ok = false;

    TDM1& dm() { return office->dm(); }
    sql::Database& db() { return office->db(); }
    // Reduces the sql::Status to its truth value and drops the message, so a failed insert in
    // carrega gives no reason.
    bool exec(const QString& statement) { return bool(db().execute(statement)); }

    // A history of `n` numbered paragraphs with accents.
    static QStringList historicoLongo(int n)
    {
        QStringList p;
        // Numbering starts at 1, so historicoLongo(40) gives paragraphs "1." to "40."; an n of
        // zero or less gives an empty list.
        for (int i = 1; i <= n; ++i)
            p << QStringLiteral("%1. Fiscalização em São José: ação de lacração, equipamento apreendido e "
                                "notificação entregue ao responsável.")
                     .arg(i);
        return p;
    }

    bool carrega()
    {
        // Emissora, address, neighbourhood and history go through sql::quote, while folder,
        // opening date, frequency and city are placed inside literal quotes as they are. Those
        // four must therefore hold no apostrophe. Every case gets the same Cep.
        auto caso = [](int contador, const char* pasta, const char* abertura, const QString& emissora,
                       const char* freq, const QString& endereco, const QString& bairro, const char* cidade,
                       const QString& historico) {
            // The multi-argument arg fills %2 to %9 in a single pass, so text already substituted
            // is not scanned again for placeholders.
            return QStringLiteral("INSERT INTO [Cadastro de Clandestinas] (Contador, Pasta, [Data de Abertura], "
                                  "Emissora, [Freq/Canal], Endereço, Bairro, Cep, Cidade, Histórico) VALUES "
                                  "(%1, '%2', '%3', %4, '%5', %6, %7, '35.680-000', '%8', %9)")
                .arg(contador)
                .arg(QString::fromUtf8(pasta), QString::fromUtf8(abertura), sql::quote(emissora), QString::fromUtf8(freq),
                     sql::quote(endereco), sql::quote(bairro), QString::fromUtf8(cidade), sql::quote(historico));
        };
        // An inspection is tied to its case by the folder text, not by Contador.
        auto fiscal = [](const char* pasta, const char* data, const QString& resultado) {
            return QStringLiteral("INSERT INTO Clan_Fiscalização (Pasta, [Data de Fiscalização], Resultado) VALUES "
                                  "('%1', '%2', %3)")
                .arg(QString::fromUtf8(pasta), QString::fromUtf8(data), sql::quote(resultado));
        };
        // Cases 2 and 5 have an empty history, and case 4 has 40 paragraphs joined with newlines.
        // Folder 3/2006 gets one inspection per outcome on consecutive May days. The unaccented
        // "NAO LOCALIZADO" belongs to 3/2006 and the accented one to 12/2006.
        const QStringList comandos = {
            caso(1, "1/2006", "10/01/2006", QStringLiteral("RÁDIO AÇÃO FM"), "87,9",
                 QStringLiteral("Rua das Acácias, 100, fundos, próximo à praça da matriz de São Sebastião"),
                 QStringLiteral("Centro"), "ITAÚNA", QStringLiteral("Denúncia recebida; emissora lacrada.")),
            caso(2, "2/2006", "15/02/2006", QStringLiteral("SÃO JOSÉ COMUNITÁRIA"), "104,5",
                 QStringLiteral("Avenida Brasil 20"), QStringLiteral("Jardim Alvorada"), "BETIM", QString()),
            caso(3, "3/2006", "20/03/2006", QStringLiteral("ALFA"), "98,1", QStringLiteral("Rua Sete 7"),
                 QStringLiteral("Industrial"), "CONTAGEM", QStringLiteral("curto")),
            caso(4, "12/2006", "01/06/2006", QStringLiteral("RÁDIO LIBERDADE"), "106,3",
                 QStringLiteral("Rua José Bonifácio, 1.234"), QStringLiteral("Coração Eucarístico"), "BELO HORIZONTE",
                 historicoLongo(40).join(QLatin1Char('\n'))),
            caso(5, "1/2007", "05/01/2007", QStringLiteral("BETA FM"), "91,1", QStringLiteral("Rua Um"),
                 QStringLiteral("Centro"), "ITAÚNA", QString()),
            // Lacrado: 1/2006 twice (both ends of 2006), 2/2006 once, 1/2007 after 2006.
            fiscal("1/2006", "01/01/2006", QStringLiteral("LACRADO")),
            fiscal("2/2006", "15/06/2006", QStringLiteral("LACRADO")),
            fiscal("1/2006", "31/12/2006", QStringLiteral("LACRADO")),
            fiscal("3/2006", "10/05/2006", QStringLiteral("NAO LOCALIZADO")),
            fiscal("1/2007", "02/01/2007", QStringLiteral("LACRADO")),
            fiscal("2/2006", "20/02/2006", QStringLiteral("APREENDIDA")),
            fiscal("12/2006", "03/07/2006", QStringLiteral("NÃO LOCALIZADO")),
            fiscal("3/2006", "11/05/2006", QStringLiteral("IMPEDIDO DE VISTORIAR")),
            fiscal("3/2006", "12/05/2006", QStringLiteral("DESATIVADO")),
            fiscal("3/2006", "13/05/2006", QStringLiteral("LOCAL FECHADO")),
            fiscal("3/2006", "14/05/2006", QStringLiteral("AMPARADO JUDICIALMENTE")),
        };
        // Stops at the first failing statement. Rows written before it stay in the database, and
        // the constructor sets ok to false.
        for (const QString& c : comandos) {
            if (!exec(c))
                return false;
        }
        return true;
    }
};

} // namespace ulvex::test
