#pragma once

// A small office for the label tests: three cities and cases whose folder
// numbers exercise the year pictures (12/2005, 3/1993, 1/2090, 5/2050,
// 7/2015), folders without a city row, a folder whose year is not a number,
// and a run of 30 plain cases for the counters.

#include "tests/support/OfficeFixture.h"

#include "reports/labelwindow/TForm_Etq.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <memory>

namespace ulvex::test {

struct LabelCase {
    int contador;
    const char* pasta;
    const char* emissora;
    int codCid; // 0: no city code; 99: a code without a city row
    const char* cidade;
};

// By Contador.
inline const QList<LabelCase>& labelCases()
{
    static const QList<LabelCase> cases = {
        {1, "12/2005", "RADIO ALFA FM", 1, "ITAÚNA"},
        {2, "3/1993", "RADIO BETA", 2, "BELO HORIZONTE"},
        {3, "1/2090", "RADIO GAMA", 3, "BETIM"},
        {4, "5/2050", "RADIO DELTA", 1, "ITAÚNA"},
        {5, "7/2015", "RADIO SEM CIDADE", 99, ""},
        {6, "8/2013", "RÁDIO AÇÃO", 0, ""},
        {7, "9/20X5", "RADIO ANO TORTO", 2, "BELO HORIZONTE"},
    };
    return cases;
}

class LabelFixture {
public:
    // The plain cases are numbered 101 to 130, folders 1/2001 to 30/2001.
    static constexpr int kPlainFirst = 101;
    static constexpr int kPlainCount = 30;

    LabelFixture() : office(std::make_unique<OfficeFixture>(0))
    {
        if (!office->ok())
            return;
        ok = carrega();
    }

    std::unique_ptr<OfficeFixture> office;
    std::unique_ptr<TForm_Etq> w; // goes before the office
    bool ok = false;

    // Opens the label window (again), shown and active; the dialogs and the
    // SQL log start empty.
    TForm_Etq* abre()
    {
        w.reset();
        w = std::make_unique<TForm_Etq>(office->ctx());
        w->show();
        QApplication::setActiveWindow(w.get());
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("label window not active");
        dialogs().clear();
        office->clearLog();
        return w.get();
    }

    // The range filter from one folder number to another.
    void intervalo(const QString& from, const QString& to)
    {
        w->ED_P1->setText(from);
        w->ED_P2->setText(to);
        QTest::mouseClick(w->Btn_Filtra, Qt::LeftButton);
    }

    ScriptedDialogService& dialogs() { return office->dialogs(); }
    TDM1& dm() { return office->dm(); }
    AppContext& ctx() { return office->ctx(); }

    // Statements written to the SQL log (user, date and time cut off).
    QStringList comandosLogados() const
    {
        QStringList out;
        for (const QString& line : office->logLines())
            out << line.section(QLatin1Char(' '), 3);
        return out;
    }

    static QString plainPasta(int i) { return QStringLiteral("%1/2001").arg(i + 1); }

private:
    bool carrega()
    {
        QStringList comandos = {
            QStringLiteral("INSERT INTO [Municípios] (CodCid, Município) VALUES (1, 'ITAÚNA')"),
            QStringLiteral("INSERT INTO [Municípios] (CodCid, Município) VALUES (2, 'BELO HORIZONTE')"),
            QStringLiteral("INSERT INTO [Municípios] (CodCid, Município) VALUES (3, 'BETIM')"),
        };
        for (const LabelCase& c : labelCases())
            comandos << QStringLiteral("INSERT INTO [Cadastro de Clandestinas] (Contador, Pasta, Emissora, "
                                       "[Freq/Canal], CodCid) VALUES (%1, %2, %3, '87,9', %4)")
                            .arg(c.contador)
                            .arg(sql::quote(QString::fromUtf8(c.pasta)), sql::quote(QString::fromUtf8(c.emissora)),
                                 c.codCid ? QString::number(c.codCid) : QStringLiteral("Null"));
        for (int i = 0; i < kPlainCount; ++i)
            comandos << QStringLiteral("INSERT INTO [Cadastro de Clandestinas] (Contador, Pasta, Emissora, "
                                       "[Freq/Canal], CodCid) VALUES (%1, '%2', 'EMISSORA %3', '100,1', 3)")
                            .arg(kPlainFirst + i)
                            .arg(plainPasta(i))
                            .arg(i + 1);
        for (const QString& c : comandos) {
            const sql::Status st = office->db().execute(c);
            if (!st) {
                qWarning("%s: %s", qPrintable(c), qPrintable(st.message()));
                return false;
            }
        }
        return true;
    }
};

} // namespace ulvex::test
