/*
 * Builds the data the registry window's tests run against, and drives that window for them. The
 * constructor opens an OfficeFixture and, only if it opened, inserts the cities, the four cases,
 * the records related to folder 1/2005 and three inspected entities; `ok` tells whether all of
 * that succeeded. `abre` then opens a fresh window on that data and clears the dialog script and
 * the SQL log, so a test sees only what it causes itself. `comDialogo` answers the modal date
 * dialog that a popup item opens, and `comandosLogados` reads back the statements the window
 * logged.
 */
#pragma once

// A small office for the registry window's tests: four cities, four cases
// with known values and a few related records, and helpers to open the
// window, answer the date dialog and read what was written.

#include "tests/support/OfficeFixture.h"

#include "registry/TFrm_Cad_Cla.h"
#include "registry/TFrm_His_Data.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>



namespace ulvex::test {

class RegistroFixture {
public:
    // `ok` stays false when the office fails to open or when any insert fails; tests check it
    // first and then report `office->error()`. The 0 given to OfficeFixture matters: the tests
    // count exactly the four cases inserted here ("Reg 1/4"), while 450 given elsewhere yields a
    // list of 450.
    RegistroFixture() : office(std::make_unique<OfficeFixture>(0))
    {
        if (!office->ok())
            return;
        ok = carrega();
    }

    // Declared before `w`, and members are destroyed in reverse order, so the window goes first
    // while the office and its database still exist.
    std::unique_ptr<OfficeFixture> office;
    // Replaced by every call to `abre`; the assignment destroys the previous window.
    std::unique_ptr<TFrm_Cad_Cla> w;
    bool ok = false;

    ScriptedDialogService& dialogs() { return office->dialogs(); }
    TDM1& dm() { return office->dm(); }
    sql::Database& db() { return office->db(); }

    // True when the statement's status reports success; the status message is dropped here, unlike
    // in `carrega`.
    bool exec(const QString& statement) { return bool(db().execute(statement)); }
    QVariant scalar(const QString& statement) { return office->scalar(statement); }
    // The table name goes between brackets as given, while the folder passes through `sql::quote`;
    // conta("Clan_Fiscalização", "1/2005") counts the two inspections inserted below.
    int conta(const QString& tabela, const QString& pasta)
    {
        return scalar(QStringLiteral("SELECT Count(*) FROM [") + tabela + QStringLiteral("] WHERE Pasta = ")
                      + sql::quote(pasta))
            .toInt();
    }

    // The four cases, by `Contador`: 1/2005, 2/2005, 3/2005 and 12/2006.
    bool carrega()
    {
        // Each case exercises a display rule. 1/2005 fills every field. 2/2005 leaves the seal,
        // power, postal code, city code and Mhis null, with criterion 99 and type X. 3/2005 has
        // city code 2 while Cidade says OUTRA, and an empty Mhis. 12/2006 has Contador 4, so it
        // comes last in Contador order. Only 1/2005 has related records.
        const QStringList comandos = {
            QStringLiteral("INSERT INTO [Municípios] (CodCid, Município) VALUES (1, 'ITAUNA')"),
            QStringLiteral("INSERT INTO [Municípios] (CodCid, Município) VALUES (2, 'BELO HORIZONTE')"),
            QStringLiteral("INSERT INTO [Municípios] (CodCid, Município) VALUES (3, 'BETIM')"),
            QStringLiteral("INSERT INTO [Municípios] (CodCid, Município) VALUES (4, 'CONTAGEM')"),
            QStringLiteral(
                "INSERT INTO [Cadastro de Clandestinas] (Contador, Pasta, [Data de Abertura], [Nº de Lacre], "
                "Critérios, Emissora, [Freq/Canal], Potência, Endereço, Cep, Bairro, Fone, Tipo, Cidade, "
                "[Ação Judicial], Deslacre, Histórico, [Movimentado Para], Fabricante, CodCid, Mhis, Situacao, "
                "CodFab) VALUES (1, '1/2005', '10/01/2005', '001234', 3, 'RADIO ALFA', '87,9', '25', "
                "'Rua das Flores 100', '35.680-000', 'Centro', '(37)3241-0000', 'R', 'ITAUNA', 0, 1, "
                "'historico antigo', 'ARQUIVO', 'FABRICAÇÃO CASEIRA', 1, 'historico um', 1, 2)"),
            QStringLiteral(
                "INSERT INTO [Cadastro de Clandestinas] (Contador, Pasta, [Data de Abertura], Critérios, "
                "Emissora, [Freq/Canal], Endereço, Bairro, Tipo, Cidade, [Ação Judicial], Deslacre, "
                "Histórico, [Movimentado Para]) VALUES (2, '2/2005', '15/02/2005', 99, 'SÃO JOSÉ FM', "
                "'98,1', 'Avenida Brasil 20', 'Jardim', 'X', 'BETIM', 1, 0, 'texto do historico', "
                "'FISCALIZAÇÃO')"),
            QStringLiteral(
                "INSERT INTO [Cadastro de Clandestinas] (Contador, Pasta, [Data de Abertura], Critérios, "
                "Emissora, [Freq/Canal], Endereço, Bairro, Tipo, Cidade, CodCid, [Ação Judicial], Deslacre, "
                "Histórico, Mhis, [Movimentado Para], Situacao) VALUES (3, '3/2005', '20/03/2005', 0, "
                "'Sao Jose Comunitaria', '104,5', 'Rua Sete 7', 'Industrial', 'C', 'OUTRA', 2, 0, 0, "
                "'sem mhis', '', 'PROCURADORIA', 2)"),
            QStringLiteral(
                "INSERT INTO [Cadastro de Clandestinas] (Contador, Pasta, [Data de Abertura], Critérios, "
                "Emissora, [Freq/Canal], Endereço, Bairro, Tipo, Cidade, CodCid, [Ação Judicial], Deslacre, "
                "Histórico, [Movimentado Para], Situacao, Fabricante, CodFab) VALUES (4, '12/2006', "
                "'05/03/2006', 6, 'RADIO X', '87,9', 'Praça da Matriz 1', 'Centro', 'I', 'CONTAGEM', 4, "
                "0, 0, 'caso x', 'ARQUIVO', 0, 'IMPORTADO SEM MARCA', 3)"),
            // Related records of 1/2005.
            QStringLiteral("INSERT INTO [Clan_Fiscalização] (Pasta, [Data de Fiscalização], Resultado, "
                           "[Nun Ofício]) VALUES ('1/2005', '05/03/2006', 'LACRADO', '0100/2006')"),
            QStringLiteral("INSERT INTO [Clan_Fiscalização] (Pasta, [Data de Fiscalização], Resultado, "
                           "[Nun Ofício]) VALUES ('1/2005', '10/04/2006', 'APREENDIDA', '0101/2006')"),
            QStringLiteral("INSERT INTO [Clan_Novas Denúncias] (Pasta, [Data de Nova Denúncia], [Nun Ofício]) "
                           "VALUES ('1/2005', '01/02/2005', '0200/2005')"),
            QStringLiteral("INSERT INTO [Clan_Ofícios à DPF] (Pasta, [Data Ofício DPF], [Nun Ofício]) "
                           "VALUES ('1/2005', '03/03/2005', '0300/2005')"),
            QStringLiteral("INSERT INTO [Clan_Ofícios á Emissora] (Pasta, [Data Ofício à Emissora], "
                           "[Nun Ofício]) VALUES ('1/2005', '04/03/2005', '0400/2005')"),
            QStringLiteral("INSERT INTO [Clan_Ofícios ao Reclamante] (Pasta, [Data Ofício ao Reclamante], "
                           "[Nun Ofício]) VALUES ('1/2005', '05/03/2005', '0500/2005')"),
            QStringLiteral("INSERT INTO [Clan_Representação] (Pasta, [Data Representação], [Nun Ofício]) "
                           "VALUES ('1/2005', '06/03/2005', '0600/2005')"),
            QStringLiteral("INSERT INTO [Clan_Vistorias Prévias] (Pasta, [Data da Vistoria Prévia], Situação) "
                           "VALUES ('1/2005', '07/03/2005', 'LACRADO')"),
            // Inspected entities, one filed under 1/2005, one at its address, one elsewhere.
            QStringLiteral("INSERT INTO [Entidades Fiscalizadas] ([NOME DA ENTIDADE], ENDEREÇO, CIDADE, "
                           "[PASTA ULVEX]) VALUES ('ALFA FM', 'Outra Rua 5', 'DIVINOPOLIS', '1/2005')"),
            QStringLiteral("INSERT INTO [Entidades Fiscalizadas] ([NOME DA ENTIDADE], ENDEREÇO, CIDADE, "
                           "[PASTA ULVEX]) VALUES ('SEM NOME', 'Rua das Flores 100', 'BETIM', '')"),
            QStringLiteral("INSERT INTO [Entidades Fiscalizadas] ([NOME DA ENTIDADE], ENDEREÇO, CIDADE, "
                           "[PASTA ULVEX]) VALUES ('OUTRA RADIO', 'Avenida Norte 9', 'MONTES CLAROS', '')"),
        };
        // Stops at the first statement that fails and prints it with the database message. Rows
        // inserted before it stay, and `ok` ends false.
        for (const QString& c : comandos) {
            const sql::Status st = db().execute(c);
            if (!st) {
                qWarning("%s: %s", qPrintable(c), qPrintable(st.message()));
                return false;
            }
        }
        // Runs after the inserts so that the data module reads the four cities just written.
        dm().Abre_Municipios();
        return true;
    }

    // Opens the registry window, shown and active, on the first case.
    TFrm_Cad_Cla* abre()
    {
        // The new window is built before the previous one, if there is one, is destroyed by the
        // assignment.
        w = std::make_unique<TFrm_Cad_Cla>(office->ctx());
        w->show();
        // Key-press tests need the window to hold focus; a window that never becomes active only
        // prints a warning, and the tests go on.
        QApplication::setActiveWindow(w.get());
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("registry window not active");
        // Opening the window may show dialogs and log statements; clearing both leaves only what
        // the test itself causes.
        dialogs().clear();
        office->clearLog();
        return w.get();
    }

    // Statements written to the SQL log (user, date and time cut off).
    QStringList comandosLogados() const
    {
        QStringList out;
        // `section(' ', 3)` drops the first three space-separated fields. The line "u d t UPDATE
        // x" gives "UPDATE x", and a line with fewer than four fields gives an empty string.
        for (const QString& line : office->logLines())
            out << line.section(QLatin1Char(' '), 3);
        return out;
    }

    // Runs `acao` on the date dialog once it is shown, then triggers the
    // popup item; true when the dialog was shown. A dialog `acao` leaves
    // open is cancelled.
    bool comDialogo(QAction* item, std::function<void(TFrm_His_Data&)> acao)
    {
        // Shared with the lambda, which may run after this function has returned if no dialog ever
        // opened.
        auto visto = std::make_shared<bool>(false);
        // A zero-delay timer fires only when events are processed, which happens inside the modal
        // loop that `trigger` enters, so the dialog is already on screen. With no dialog open,
        // `activeModalWidget` finds none and the lambda returns at once.
        QTimer::singleShot(0, [visto, acao] {
            auto* d = qobject_cast<TFrm_His_Data*>(QApplication::activeModalWidget());
            if (!d)
                return;
            *visto = true;
            acao(*d);
            // Closing a dialog that is still open ends its modal loop, so `trigger` returns;
            // otherwise the test would wait forever.
            if (d->isVisible())
                d->reject();
        });
        item->trigger();
        // Without this wait, a timer that found no dialog would fire during a later test.
        QTest::qWait(1); // a dialog that did not open leaves the timer to run here
        return *visto;
    }
};

} // namespace ulvex::test
