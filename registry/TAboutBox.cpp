/*
 * Builds the about dialog and fills it once, at construction. The picture is drawn in code, and
 * the memory figures are read from /proc/meminfo and formatted for Brazilian Portuguese. The
 * labels go in a sunken panel above a centred OK button, and the dialog gets a fixed size and is
 * centred on the primary screen. When the file can't be read or lacks a line, memoria leaves that
 * field at -1 and the label says "desconhecida".
 */
#include "registry/TAboutBox.h"

#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace ulvex {

namespace {

// A broadcast mast sending waves.
QPixmap figura()
{
    // A 64 by 64 pixel canvas. It starts transparent so only the mast, ball and waves show.
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
    p.drawLine(32, 18, 18, 60);
    p.drawLine(32, 18, 46, 60);
    p.drawLine(25, 40, 39, 40);
    p.drawLine(21, 52, 43, 52);
    p.setBrush(QColor(0xC0, 0x00, 0x00));
    p.drawEllipse(QPointF(32, 16), 4, 4);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x00, 0x60, 0xC0), 2));
    // Both radii draw two arcs around the ball at (32, 16). Qt angles are in sixteenths of a
    // degree, so 30 * 16 with a span of 60 * 16 covers 30° to 90°, and the second arc covers 90°
    // to 150°.
    for (int r : {10, 17}) {
        p.drawArc(QRectF(32 - r, 16 - r, 2 * r, 2 * r), 30 * 16, 60 * 16);
        p.drawArc(QRectF(32 - r, 16 - r, 2 * r, 2 * r), 90 * 16, 60 * 16);
    }
    return pm;
}

} // namespace

TAboutBox::Memoria TAboutBox::memoria()
{
    Memoria m;
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return m;
    // -1 means the line was not found. A missing MemTotal leaves totalKb at -1, and a missing
    // MemAvailable leaves emUso at -1.
    qint64 total = -1;
    qint64 livre = -1;
    for (const QByteArray& linha : f.readAll().split('\n')) {
        // simplified() collapses runs of spaces, so "MemTotal:     16384 kB" splits into
        // "MemTotal:", "16384" and "kB". A blank or one-word line gives fewer than two parts and
        // is skipped.
        const QList<QByteArray> partes = linha.simplified().split(' ');
        if (partes.size() < 2)
            continue;
        if (partes.first() == "MemTotal:")
            total = partes.at(1).toLongLong();
        else if (partes.first() == "MemAvailable:")
            livre = partes.at(1).toLongLong();
    }
    // The total is stored even when the in-use figure can't be worked out, so the dialog can still
    // show it.
    m.totalKb = total;
    // In-use percent is (total - available) * 100 / total, using 64-bit integer division that
    // truncates. Available is clamped to total so the result is never negative. Example: total
    // 8000000, available 5000000 gives 37, since 37.5 is cut down.
    if (total > 0 && livre >= 0)
        m.emUso = int((total - qMin(livre, total)) * 100 / total);
    return m;
}

QString TAboutBox::textoMemoria(qint64 kilobytes)
{
    // Brazilian grouping uses dots, so 1234567 becomes "1.234.567 KB".
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(kilobytes) + QStringLiteral(" KB");
}

QString TAboutBox::textoUso(int percent)
{
    return QStringLiteral("%1 %").arg(percent);
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Sobre Ulvex."));

    ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setPixmap(figura());
    ProductName = new QLabel(QStringLiteral("Controle de Entidades Não Outorgadas."), this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont negrito = ProductName->font();
    negrito.setBold(true);
    ProductName->setFont(negrito);

    const Memoria m = memoria();
    // Unknown figures, marked by -1, are shown as "desconhecida" rather than as a number.
    PhysMem = new QLabel(m.totalKb >= 0 ? textoMemoria(m.totalKb) : QStringLiteral("desconhecida"), this);
    PhysMem->setObjectName(QStringLiteral("PhysMem"));
    FreeRes = new QLabel(m.emUso >= 0 ? textoUso(m.emUso) : QStringLiteral("desconhecida"), this);
    FreeRes->setObjectName(QStringLiteral("FreeRes"));
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* painel = new QFrame(this);
    painel->setFrameShape(QFrame::Panel);
    painel->setFrameShadow(QFrame::Sunken);
    auto* grade = new QGridLayout(painel);
    grade->addWidget(ProgramIcon, 0, 0, 3, 1, Qt::AlignTop);
    grade->addWidget(ProductName, 0, 1, 1, 2);
    grade->addWidget(new QLabel(QStringLiteral("Memória instalada no Computador"), painel), 1, 1);
    grade->addWidget(PhysMem, 1, 2, Qt::AlignRight);
    grade->addWidget(new QLabel(QStringLiteral("Memória em Uso:"), painel), 2, 1);
    grade->addWidget(FreeRes, 2, 2, Qt::AlignRight);
    grade->setHorizontalSpacing(12);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(painel);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    // The size is fixed at the layout's size hint, but never smaller than 380 by 150.
    setFixedSize(sizeHint().expandedTo(QSize(380, 150)));

    // Centred on the screen.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

} // namespace ulvex
