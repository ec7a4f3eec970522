// Registry window benchmark on the sample office with 100,000 cases and
// 500,000 child rows: showing a case (carregaPasta on the case's page, where
// the seven related-record lists wait for their page, and on that page,
// where they are read), the quick search, the folder search and sorting the
// list by `Emissora`. Each is set against the stock sqlite3 tool running the
// seven related-record statements, or the same statements, on the same file.
//
//   bench_registry [--cases N] [--shows K] [--dir FOLDER]
//
// The database is kept in FOLDER (default: the temporary folder) and reused
// by the next run.

#include "bench/common/BenchOffice.h"
#include "bench/common/BenchSession.h"
#include "bench/common/BenchTools.h"
#include "registry/TFrm_Cad_Cla.h"

#include "core/AppContext.h"
#include "core/Config.h"
#include "tests/support/ScriptedDialogService.h"
#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "data/core/DemoOffice.h"
#include "data/core/Schema.h"
#include "data/module/TDM1.h"

#include <QApplication>
#include <QTabWidget>
#include <QTextEdit>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryFile>

#include <algorithm>
#include <functional>
#include <cstdio>

using namespace ulvex;

namespace {

using bench::best;
using bench::kRuns;
using bench::median;
using bench::ms;
using bench::sqlite3Ms;

// Passes the value to sql::quote.
QString q(const QString& v)
{
    return sql::quote(v);
}


// The statements showing one case runs, as the stock tool reads them: the
// seven related-record queries (the criterion, the city name and the prior
// inspection come from lists the window already holds).
QString statementsOfACase(const QString& pasta)
{
    // The folder is quoted once. Each statement ends in ';' and sits on its own line, with the
    // final newline added. Later code relies on this: it splits the script on '\n' and chops the
    // ';' from each line.
    const QString p = q(pasta);
    QStringList s;
    s << QStringLiteral("SELECT \"Data de Fiscalização\", Resultado FROM \"Clan_Fiscalização\" WHERE Pasta = %1 "
                        "ORDER BY \"Data de Fiscalização\";").arg(p);
    s << QStringLiteral("SELECT ID, \"Data de Nova Denúncia\", \"Data Ofício de Finalização\", \"Nun Ofício\" "
                        "FROM \"Clan_Novas Denúncias\" WHERE Pasta = %1 ORDER BY \"Data de Nova Denúncia\";").arg(p);
    s << QStringLiteral("SELECT \"Data Ofício DPF\", \"Nun Ofício\" FROM \"Clan_Ofícios à DPF\" WHERE Pasta = %1 "
                        "ORDER BY \"Data Ofício DPF\";").arg(p);
    s << QStringLiteral("SELECT \"Data Ofício à Emissora\", \"Nun Ofício\" FROM \"Clan_Ofícios á Emissora\" "
                        "WHERE Pasta = %1 ORDER BY \"Data Ofício à Emissora\";").arg(p);
    s << QStringLiteral("SELECT \"Data Ofício ao Reclamante\", \"Nun Ofício\" FROM \"Clan_Ofícios ao Reclamante\" "
                        "WHERE Pasta = %1 ORDER BY \"Data Ofício ao Reclamante\";").arg(p);
    s << QStringLiteral("SELECT \"Data Representação\", \"Nun Ofício\", Pasta FROM \"Clan_Representação\" "
                        "WHERE Pasta = %1 ORDER BY \"Data Representação\";").arg(p);
    s << QStringLiteral("SELECT \"Data da Vistoria Prévia\", Situação FROM \"Clan_Vistorias Prévias\" "
                        "WHERE Pasta = %1 ORDER BY \"Data da Vistoria Prévia\";").arg(p);
    return s.join(QLatin1Char('\n')) + QLatin1Char('\n');
}


} // namespace

int main(int argc, char** argv)
{
    // Unless a platform is already chosen, the window runs offscreen and needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("cases"), QStringLiteral("cases in the sample office"), QStringLiteral("N"),
                      QStringLiteral("100000")});
    parser.addOption({QStringLiteral("shows"), QStringLiteral("cases shown one after the other"),
                      QStringLiteral("K"), QStringLiteral("200")});
    parser.addOption({QStringLiteral("dir"), QStringLiteral("folder of the database"), QStringLiteral("FOLDER"),
                      QDir::tempPath()});
    parser.process(app);
    const int cases = parser.value(QStringLiteral("cases")).toInt();
    // Values below 1, including a non-number, become 1.
    const int shows = qMax(1, parser.value(QStringLiteral("shows")).toInt());
    const QString folder = parser.value(QStringLiteral("dir"));
    QDir().mkpath(folder);
    // The file name follows the case count, for example bench-registro-100000.db. makeOffice
    // builds this file or reuses it.
    const QString file = folder + QStringLiteral("/bench-registro-%1.db").arg(cases);
    if (!bench::makeOffice(file, cases))
        return 1;

    bench::Session session(folder + QStringLiteral("/bench-registro.reg"));
    if (!session.open(file, folder))
        return 1;
    AppContext& ctx = session.ctx;
    TDM1& dm = *session.dm;
    ScriptedDialogService& dialogs = session.dialogs;
    // Set before the window is built, so every search below runs with this value.
    ctx.config().PesquisaExata = QStringLiteral("0");
    sql::Database& db = *dm.database();

    // The opening time covers the constructor, show() and one pass of the event loop.
    QElapsedTimer abrir;
    abrir.start();
    TFrm_Cad_Cla w(ctx);
    w.show();
    QApplication::processEvents();
    const double opening = ms(abrir);
    Dataset* ulvex = dm.QUlvex;
    const qint64 total = ulvex->recordCount();
    std::printf("cases: %lld; window opened on the first case in %.1f ms\n", total, opening);

    // ------------------------------------------------------------ showing a case
    // K cases spread over the list, each shown as the navigation shows it.
    QList<qint64> linhas;
    // The rows are spread evenly from 1 to total: row = 1 + (total - 1) × i / (shows - 1), in
    // integer arithmetic. With total 100000 and shows 200, this gives 1, 503, …, 100000. With
    // shows 1 the divisor is held at 1, giving row 1 only.
    for (int i = 0; i < shows; ++i)
        linhas << 1 + (total - 1) * i / qMax(1, shows - 1);
    QString script;
    // Each case shown in turn; the time of each, and the tool's statements.
    auto mostraCasos = [&](QString* statements) {
        QList<double> tempos;
        for (qint64 linha : linhas) {
            // Between two cases the window paints and the event loop runs, as
            // it does between a user's clicks.
            QApplication::processEvents();
            ulvex->setRecNo(linha);
            w.limpaCampos();
            QElapsedTimer t;
            t.start();
            w.carregaPasta();
            tempos << ms(t);
            if (statements)
                *statements += statementsOfACase(w.L_pasta->text());
        }
        return tempos;
    };
    const QList<double> mostrar = mostraCasos(&script);
    double soma = 0;
    for (double v : mostrar)
        soma += v;
    const double porCaso = soma / mostrar.size();
    // The tool runs the whole script once, and the time is split evenly over the cases shown.
    const double ferramentaPorCaso = sqlite3Ms(file, script) / linhas.size();
    // The same statements through the engine layer, without the window
    // (the tool's quoted names become bracketed names of the dialect).
    double camada = 0;
    {
        QElapsedTimer t;
        t.start();
        // Each line's double quotes are turned into bracket pairs by toggling. For example,
        // "Clan_Fiscalização" becomes [Clan_Fiscalização]. Single-quoted folder values are copied
        // unchanged.
        for (const QString& s : script.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            QString dialeto;
            bool aberto = false;
            for (QChar c : s) {
                if (c == QLatin1Char('"')) {
                    dialeto += aberto ? QLatin1Char(']') : QLatin1Char('[');
                    aberto = !aberto;
                } else {
                    dialeto += c;
                }
            }
            dialeto.chop(1); // the ';'
            sql::ResultSet rs;
            db.query(dialeto, &rs);
        }
        // This is the engine layer's total for all the cases' statements, divided by the number of
        // cases.
        camada = ms(t) / linhas.size();
    }
    std::printf("\nshowing a case (carregaPasta, %d cases spread over the list):\n", int(linhas.size()));
    std::printf("  window           mean %.2f ms, median %.2f ms, worst %.2f ms\n", porCaso, median(mostrar),
                *std::max_element(mostrar.begin(), mostrar.end()));
    std::printf("  same statements  engine layer %.2f ms, stock sqlite3 %.2f ms per case\n", camada,
                ferramentaPorCaso);
    // The ratio prints 0 when the tool's time is not positive.
    std::printf("  ratio window / sqlite3: %.2f (target <= 2)\n",
                ferramentaPorCaso > 0 ? porCaso / ferramentaPorCaso : 0.0);
    {
        // The same cases on the related records' page, where their seven lists are read.
        w.Pag_Control->setCurrentWidget(w.Pag_His);
        // This is the same walk over the cases on the history page, with no statements gathered.
        // The data page is restored afterwards, so the later sections start from it.
        const QList<double> naPagina = mostraCasos(nullptr);
        w.Pag_Control->setCurrentWidget(w.PagDados);
        std::printf("  on the related records' page: median %.2f ms, ratio %.2f\n", median(naPagina),
                    ferramentaPorCaso > 0 ? median(naPagina) / ferramentaPorCaso : 0.0);
    }

    if (qEnvironmentVariableIsSet("BENCH_DETAIL")) {
        // Where showing a case spends its time.
        auto parte = [&](const char* nome, const std::function<void()>& fn) {
            // Each part is timed over the same rows and summed. The event loop and the move to the
            // row fall outside the timer, except in the parts that do them themselves.
            double gasto = 0;
            for (qint64 linha : linhas) {
                QApplication::processEvents();
                ulvex->setRecNo(linha);
                QElapsedTimer t;
                t.start();
                fn();
                gasto += ms(t);
            }
            std::printf("  %-28s %.3f ms per case\n", nome, gasto / linhas.size());
        };
        {
            // Moving the list is timed alone, with no event processing between the moves.
            QElapsedTimer t;
            t.start();
            for (qint64 linha : linhas)
                ulvex->setRecNo(linha);
            std::printf("  %-28s %.3f ms per case\n", "moving the list", ms(t) / linhas.size());
        }
        parte("limpaCampos", [&] { w.limpaCampos(); });
        parte("carregaPasta", [&] { w.carregaPasta(); });
        parte("carregaHistorico", [&] { w.carregaHistorico(); });
        parte("7 child datasets, no grid", [&] {
            for (Dataset* ds : {dm.QFiscal, dm.QNova_D, dm.QOFDPF, dm.QEmissora, dm.QReclama, dm.QRepresenta,
                                dm.QVistoPre}) {
                // Signals are blocked while each dataset is reopened, so nothing that listens to
                // them runs within the time.
                ds->blockSignals(true);
                ds->setParam(QStringLiteral("pasta"), ulvex->text(QStringLiteral("Pasta")));
                ds->close();
                ds->open();
                ds->blockSignals(false);
            }
        });
        // The history text laid out in its visible editor.
        parte("MHis setPlainText", [&] { w.MHis->setPlainText(ulvex->text(QStringLiteral("Histórico"))); });
    }
    // With BENCH_SHOW_ONLY set, the run ends after the showing-a-case section.
    if (qEnvironmentVariableIsSet("BENCH_SHOW_ONLY"))
        return 0;

    // ------------------------------------------------------------ quick search
    const QString padrao = UFunction::Padrao_Pesquisa(QStringLiteral("São José"));
    QList<double> busca;
    qint64 achados = 0;
    // Each run refreshes the list and queues "São José" as the answer to the input the scripted
    // dialogs hand out. Then only B_LocClick is timed. achados holds the record count after the
    // last search.
    for (int i = 0; i < kRuns; ++i) {
        QApplication::processEvents();
        w.BtnRefrehClick();
        dialogs.answerInput(QStringLiteral("São José"));
        QElapsedTimer t;
        t.start();
        w.B_LocClick();
        busca << ms(t);
        achados = ulvex->recordCount();
    }
    // The tool gets the quick search written for it from the catalog and the same pattern the
    // window uses.
    const double buscaTool = sqlite3Ms(file, bench::quickSearchForTool(db.catalog(), padrao));
    std::printf("\nquick search \"São José\" (pattern %s, every column, %lld found):\n", qPrintable(padrao), achados);
    std::printf("  window %.1f ms (search, result shown, first case loaded); stock sqlite3 %.1f ms; ratio %.2f\n",
                best(busca), buscaTool, buscaTool > 0 ? best(busca) / buscaTool : 0.0);

    // ------------------------------------------------------------ folder search
    w.BtnRefrehClick();
    sql::ResultSet rs;
    // The target is the case whose Contador is nine tenths of the total, for example 90000 of
    // 100000. The folder is empty when no row has that Contador.
    db.query(QStringLiteral("SELECT Pasta FROM [Cadastro de Clandestinas] WHERE Contador = %1").arg(total * 9 / 10),
             &rs);
    const QString pasta = rs.isEmpty() ? QString() : rs.value(0, 0).toString();
    QList<double> pastaMs;
    for (int i = 0; i < kRuns; ++i) {
        QApplication::processEvents();
        // Each run starts from the first record, so the search always travels from the top of the
        // list.
        ulvex->first();
        dialogs.answerInput(pasta);
        QElapsedTimer t;
        t.start();
        w.BtnLocPastaClick();
        pastaMs << ms(t);
    }
    if (w.L_pasta->text() != pasta)
        std::fprintf(stderr, "folder search did not find %s\n", qPrintable(pasta));
    // There are two references: the indexed lookup of the single folder, and reading the whole
    // list in Contador order.
    const double pastaIndexada =
        sqlite3Ms(file, QStringLiteral("SELECT * FROM \"Cadastro de Clandestinas\" WHERE Pasta = %1;").arg(q(pasta)));
    const double pastaVarredura =
        sqlite3Ms(file, QStringLiteral("SELECT * FROM \"Cadastro de Clandestinas\" ORDER BY Contador;"));
    std::printf("\nfolder search %s (90%% down the list):\n", qPrintable(pasta));
    std::printf("  window %.1f ms; stock sqlite3 by the index %.1f ms, reading the ordered list %.1f ms;"
                " ratio to the list read %.2f\n",
                best(pastaMs), pastaIndexada, pastaVarredura, pastaVarredura > 0 ? best(pastaMs) / pastaVarredura : 0.0);
    std::printf("  ratio window / indexed lookup: %.2f (target <= 5)\n",
                pastaIndexada > 0 ? best(pastaMs) / pastaIndexada : 0.0);

    if (qEnvironmentVariableIsSet("BENCH_DETAIL")) {
        // Where the folder search spends its time.
        auto parte = [&](const char* nome, const std::function<void()>& fn) {
            QList<double> v;
            for (int i = 0; i < kRuns; ++i) {
                QApplication::processEvents();
                QElapsedTimer t;
                t.start();
                fn();
                v << ms(t);
            }
            std::printf("  %-28s %.3f ms\n", nome, best(v));
        };
        sql::ResultSet r;
        parte("lookup by the folder", [&] {
            db.query(QStringLiteral("SELECT Min(Contador) FROM [Cadastro de Clandestinas] WHERE Pasta = :pasta"),
                     {{QStringLiteral("pasta"), pasta}}, &r);
        });
        // contador comes from the last lookup's result, or 0 if that result is empty.
        const qint64 contador = r.isEmpty() ? 0 : r.value(0, 0).toLongLong();
        parte("cases before it", [&] {
            db.query(QStringLiteral("SELECT Count(*) FROM [Cadastro de Clandestinas] WHERE Contador < ")
                         + QString::number(contador),
                     {}, &r);
        });
        // In a list ordered by Contador, antes + 1 would be the case's record number. The list's
        // statement is printed so that its order can be checked.
        const qint64 antes = r.isEmpty() ? 0 : r.value(0, 0).toLongLong();
        std::printf("  (case %lld, %lld before it; list: %s)\n", contador, antes, qPrintable(ulvex->commandText()));
        parte("moving the list there", [&] {
            ulvex->first();
            ulvex->setRecNo(antes + 1);
        });
        parte("carregaPasta", [&] {
            w.limpaCampos();
            w.carregaPasta();
        });
    }

    // ------------------------------------------------------------ sorting by Emissora
    QList<double> ordem;
    // Each run refreshes the list and shows a case near the top. Only the click on the Emissora
    // title is timed.
    for (int i = 0; i < kRuns; ++i) {
        QApplication::processEvents();
        w.BtnRefrehClick();
        w.SP_LClick(); // a case near the top of the list is shown
        QElapsedTimer t;
        t.start();
        w.LGeralTitleClick(QStringLiteral("Emissora"));
        ordem << ms(t);
    }
    // The first reference is a count plus the first 200 rows in Emissora order. The second is the
    // whole list in that order.
    const double ordemTool = sqlite3Ms(file, QStringLiteral("SELECT count(*) FROM \"Cadastro de Clandestinas\";\n"
                                                            "SELECT * FROM \"Cadastro de Clandestinas\" ORDER BY "
                                                            "Emissora LIMIT 200;"));
    const double ordemToolTudo =
        sqlite3Ms(file, QStringLiteral("SELECT * FROM \"Cadastro de Clandestinas\" ORDER BY Emissora;"));
    std::printf("\nsorting the list by Emissora (the first case of the new order shown):\n");
    std::printf("  window %.1f ms; stock sqlite3 count + first page %.1f ms, whole ordered list %.1f ms;"
                " ratio to the whole list %.2f\n",
                best(ordem), ordemTool, ordemToolTudo, ordemToolTudo > 0 ? best(ordem) / ordemToolTudo : 0.0);
    return 0;
}
