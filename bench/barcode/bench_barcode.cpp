// Barcode element benchmark: draws the folder label's Code 39 picture for
// many folder numbers (each assignment of the text draws it again) and
// reports the time per barcode; the patterns alone are timed too.
//
//   bench_barcode [--count N] [--no-caption]

#include "barcode/TBrvQrDbBarCode.h"
#include "bench/common/Rss.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>

using namespace ulvex;

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int count = 100000;
    const QStringList args = QGuiApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--count"));
    if (at > 0 && at + 1 < args.size())
        count = qMax(1, args.at(at + 1).toInt());

    QStringList texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i)
        texts << QStringLiteral("%1/%2").arg(i % 9999 + 1).arg(1990 + i % 37);

    // The label's element: Code 39, caption on.
    TBrvQrDbBarCode element;
    element.setTipo(btCode39);
    element.setSuperior(0);
    element.setAltura(15);
    element.setLegenda(!args.contains(QStringLiteral("--no-caption")));
    element.setLegendaPos(10);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    element.setLegendaFont(font);
    element.setHeight(TBrvQrDbBarCode::mmToPixels(6.88));

    QElapsedTimer timer;
    timer.start();
    qint64 modules = 0;
    for (const QString& t : std::as_const(texts)) {
        element.setTexto(t);
        modules += element.pattern().modules.size();
    }
    const qint64 pictures = timer.nsecsElapsed();

    timer.restart();
    qint64 patternModules = 0;
    for (const QString& t : std::as_const(texts))
        patternModules += encodeBarcode(btCode39, t).modules.size();
    const qint64 patterns = timer.nsecsElapsed();

    std::printf("barcodes: %d Code 39 pictures (%lld modules)\n", count, static_cast<long long>(modules));
    std::printf("pictures: %.3f s, %.2f us per barcode\n", pictures / 1e9, pictures / 1e3 / count);
    std::printf("patterns only: %.3f s, %.2f us per barcode (%lld modules)\n", patterns / 1e9,
                patterns / 1e3 / count, static_cast<long long>(patternModules));
    std::printf("max RSS: %ld KB\n", bench::maxRssKb());
    return 0;
}
