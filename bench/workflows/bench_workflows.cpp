// Complaints window benchmark on a sample office with 200,000 complaints:
// opening the complaints list (the window shown, the list page painted, the
// counter) and reloading it, against the stock sqlite3 tool reading the same
// statement on the same file.
//
//   bench_workflows [--complaints N] [--dir FOLDER]
//
// The database is kept in FOLDER (default: the temporary folder) and reused
// by the next run.

#include "bench/common/BenchOffice.h"
#include "bench/common/BenchSession.h"
#include "bench/common/BenchTools.h"
#include "workflows/TForm_Cad_Denuncia.h"

#include "core/AppContext.h"
#include "core/Config.h"
#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "data/module/TDM1.h"
#include "tests/support/ScriptedDialogService.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLabel>
#include <QTabWidget>

#include <cstdio>

using namespace ulvex;
using namespace ulvex::bench;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("complaints"), QStringLiteral("complaints in the sample office"),
                      QStringLiteral("N"), QStringLiteral("200000")});
    parser.addOption({QStringLiteral("dir"), QStringLiteral("folder of the database"), QStringLiteral("FOLDER"),
                      QDir::tempPath()});
    parser.process(app);
    const int complaints = parser.value(QStringLiteral("complaints")).toInt();
    const QString folder = parser.value(QStringLiteral("dir"));
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/bench-denuncias-%1.db").arg(complaints);
    DemoOptions demo;
    demo.cases = 2000;
    demo.childrenPerCase = 1;
    demo.complaints = complaints;
    if (!makeOffice(file, demo))
        return 1;

    bench::Session session(folder + QStringLiteral("/bench-denuncias.reg"));
    if (!session.open(file, folder))
        return 1;
    AppContext& ctx = session.ctx;
    TDM1& dm = *session.dm;

    // Opening the list: the window created and shown, its list page painted
    // with the counter, as the user sees it.
    QList<double> abrir;
    QString contador;
    for (int i = 0; i < kRuns; ++i) {
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        TForm_Cad_Denuncia w(ctx);
        w.show();
        w.Pag_Control->setCurrentIndex(1);
        w.repaint();
        QApplication::processEvents();
        abrir << ms(t);
        contador = w.LReg->text();
        w.close();
    }
    // Reloading the whole list ("&Refreh") in an open window.
    QList<double> recarregar;
    {
        TForm_Cad_Denuncia w(ctx);
        w.show();
        w.Pag_Control->setCurrentIndex(1);
        QApplication::processEvents();
        for (int i = 0; i < kRuns; ++i) {
            QElapsedTimer t;
            t.start();
            w.BtnRefrehClick();
            w.repaint();
            QApplication::processEvents();
            recarregar << ms(t);
        }
        w.close();
    }
    // Every row of the list read through the dataset, as scrolling to its end does.
    QList<double> tudo;
    {
        Dataset* ds = dm.DS_Denuncia;
        ds->close();
        ds->setCommandText(QStringLiteral("select * from [Denúncias]"));
        ds->open();
        for (int i = 0; i < kRuns; ++i) {
            ds->requery();
            QElapsedTimer t;
            t.start();
            const qint64 n = ds->recordCount();
            qint64 lidos = 0;
            for (qint64 r = 0; r < n; ++r)
                lidos += ds->rowAt(r).isEmpty() ? 0 : 1;
            tudo << ms(t);
            if (lidos != n)
                std::fprintf(stderr, "read %lld of %lld rows\n", lidos, n);
        }
        ds->close();
    }
    const double tool = sqlite3Ms(file, QStringLiteral("SELECT * FROM \"DENÚNCIAS\";\n"));
    const double toolCount = sqlite3Ms(file, QStringLiteral("SELECT count(*) FROM \"DENÚNCIAS\";\n"));
    std::printf("complaints list (%s):\n", qPrintable(contador));
    std::printf("  window opened on the list  best %.1f ms, median %.1f ms\n", best(abrir), median(abrir));
    std::printf("  list reloaded (Refreh)     best %.1f ms\n", best(recarregar));
    std::printf("  stock sqlite3, select * from DENÚNCIAS  %.1f ms (count(*) alone %.1f ms)\n", tool, toolCount);
    std::printf("  every row read through the dataset  best %.1f ms\n", best(tudo));
    std::printf("  ratio window / sqlite3: %.2f (target <= 1.5); reload / sqlite3: %.2f;"
                " whole list read / sqlite3: %.2f\n",
                tool > 0 ? best(abrir) / tool : 0.0, tool > 0 ? best(recarregar) / tool : 0.0,
                tool > 0 ? best(tudo) / tool : 0.0);
    return 0;
}
