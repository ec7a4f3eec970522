// Start-up benchmark: from starting the program to its login window on
// screen, set against a bare Qt window started the same way. Each run is a
// new process (this program again, in a child mode), timed from its start
// until it says its window is shown. The first start (laying down the
// settings and an empty office) is run once beforehand and not counted.
//
//   bench_startup [--runs N] [--dir FOLDER]

#include "bench/common/BenchTools.h"

#include "app/program/Program.h"
#include "app/shell/Startup.h"
#include "tests/support/ScriptedDialogService.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <cstdlib>

using namespace ulvex;

namespace {

// Says "shown" once a visible, exposed top-level window named `name` (any
// when empty) exists, and ends the process at once. Looked at as each window
// comes on screen (its expose event), and on every pass of the event loop.
void reportWhenShown(const QString& name)
{
    auto check = [name] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && (name.isEmpty() || w->objectName() == name) && w->windowHandle()
                && w->windowHandle()->isExposed()) {
                std::printf("shown\n");
                std::fflush(stdout);
                std::_Exit(0);
            }
        }
    };
    struct Exposes : QObject {
        std::function<void()> check;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Expose && qobject_cast<QWindow*>(watched))
                check();
            return false;
        }
    };
    auto* exposes = new Exposes;
    exposes->setParent(qApp);
    exposes->check = check;
    qApp->installEventFilter(exposes);
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, check);
    timer->start(0);
    QTimer::singleShot(20000, [] {
        std::printf("timeout\n");
        std::fflush(stdout);
        std::_Exit(1);
    });
}

QElapsedTimer g_child;

// With BENCH_DETAIL set, the child says on stderr when each step ended.
void step(const char* name)
{
    if (qEnvironmentVariableIsSet("BENCH_DETAIL"))
        std::fprintf(stderr, "  %-30s %.1f ms\n", name, bench::ms(g_child));
}

int childProgram(int argc, char** argv, const QString& settings)
{
    g_child.start();
    QApplication app(argc, argv);
    step("QApplication");
    ScriptedDialogService dialogs;
    Startup startup(&dialogs, settings);
    startup.setDataModuleAfterLogin(true); // as the program does
    step("settings read");
    assembleProgram(startup);
    step("program assembled");
    // The program's own steps, each timed.
    if (auto data = startup.hooks().createDataModule) {
        startup.hooks().createDataModule = [data](Startup& s) {
            data(s);
            step("data module and database");
        };
    }
    if (auto created = startup.hooks().mainWindowCreated) {
        startup.hooks().mainWindowCreated = [created](Startup& s, TFormPrin& w) {
            step("main window built");
            created(s, w);
            step("commands and access layer");
        };
    }
    reportWhenShown(QStringLiteral("LoginWindow"));
    startup.start({QApplication::applicationFilePath()});
    step("start (database, main window)");
    startup.finish();
    step("main window shown");
    return QApplication::exec();
}

int childBare(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.resize(400, 300);
    reportWhenShown({});
    w.show();
    return app.exec();
}

// Wall time from starting the child until it reports its window; -1 on failure.
double runChild(const QStringList& args)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QApplication::applicationFilePath(), args);
    if (!p.waitForStarted(10000))
        return -1;
    QByteArray out;
    while (!out.contains('\n') && p.waitForReadyRead(30000))
        out += p.readAllStandardOutput();
    const double elapsed = bench::ms(t);
    p.waitForFinished(10000);
    if (qEnvironmentVariableIsSet("BENCH_DETAIL") && args.first() == QLatin1String("--child-program"))
        std::fprintf(stderr, "%s  login window on screen         %.1f ms (from the process start)\n",
                     p.readAllStandardError().constData(), elapsed);
    if (!out.startsWith("shown")) {
        std::fprintf(stderr, "child %s: %s %s\n", qPrintable(args.join(QLatin1Char(' '))), out.constData(),
                     p.readAllStandardError().constData());
        return -1;
    }
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--child-program") == 0)
        return childProgram(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc >= 2 && qstrcmp(argv[1], "--child-bare") == 0)
        return childBare(argc, argv);

    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("runs"), QStringLiteral("runs of each"), QStringLiteral("N"),
                      QStringLiteral("10")});
    parser.addOption({QStringLiteral("dir"), QStringLiteral("folder of the office"), QStringLiteral("FOLDER")});
    parser.process(app);
    const int runs = qMax(1, parser.value(QStringLiteral("runs")).toInt());
    QTemporaryDir temp;
    const QString folder = parser.isSet(QStringLiteral("dir")) ? parser.value(QStringLiteral("dir")) : temp.path();
    QDir().mkpath(folder);
    // The office's data folder stays inside the benchmark's folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder + QStringLiteral("/dados")));
    const QString settings = folder + QStringLiteral("/ulvex.reg");

    const QStringList program{QStringLiteral("--child-program"), settings};
    const QStringList bare{QStringLiteral("--child-bare")};
    if (runChild(program) < 0) // the first start, not counted
        return 1;
    QList<double> tProgram, tBare;
    for (int i = 0; i < runs; ++i) {
        tBare << runChild(bare);
        tProgram << runChild(program);
    }
    if (tBare.contains(-1) || tProgram.contains(-1))
        return 1;
    const double p = bench::median(tProgram);
    const double b = bench::median(tBare);
    std::printf("start to window on screen (%d runs each, median; best):\n", runs);
    std::printf("  program to its login window  %.1f ms; %.1f ms\n", p, bench::best(tProgram));
    std::printf("  bare Qt window               %.1f ms; %.1f ms\n", b, bench::best(tBare));
    std::printf("  ratio program / bare: %.2f (target <= 2)\n", b > 0 ? p / b : 0.0);
    return 0;
}
