/*
 * Builds the start-up splash: a frameless splash-screen window whose one bordered panel stacks the
 * caption, the emblem, an author line and a progress label that starts empty, at a fixed 520 by
 * 340. showNow centres and paints it, and setProgress then replaces the progress line. Both pump
 * events without user input, so the window repaints even while start-up code keeps the event loop
 * busy.
 */
#include "app/shell/TFrm_Splash.h"

#include "core/Colors.h"
#include "app/shell/ShellPictures.h"
#include "widgets/PanelColor.h"
#include "widgets/PictureBox.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace ulvex {

TFrm_Splash::TFrm_Splash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Frm_Splash"));
    setWindowTitle(QStringLiteral("Ulvex"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* painel = new QFrame(this);
    painel->setObjectName(QStringLiteral("Painel_Splash"));
    painel->setFrameShape(QFrame::Box);
    painel->setLineWidth(1);
    // kPanelColour is stored in BGR order, hence the conversion before it is used as a colour.
    setPanelColor(painel, colorFromBgr(kPanelColour));
    outer->addWidget(painel);

    auto* layout = new QVBoxLayout(painel);
    layout->setContentsMargins(28, 22, 28, 16);
    layout->setSpacing(10);

    auto* caption = new QLabel(QStringLiteral("Controle de Emissoras não Outorgadas"), painel);
    caption->setObjectName(QStringLiteral("L_Titulo"));
    caption->setAlignment(Qt::AlignCenter);
    QFont f = caption->font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    caption->setFont(f);
    caption->setStyleSheet(QStringLiteral("color: #123c44;"));
    layout->addWidget(caption);

    auto* picture = new PictureBox(painel);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setStretch(false);
    picture->setPixmap(shellpictures::emblem());
    picture->setFixedSize(160, 160);
    layout->addWidget(picture, 0, Qt::AlignHCenter);

    auto* author = new QLabel(QStringLiteral("Desenvolvido pela equipe do Ulvex"),
                              painel);
    author->setObjectName(QStringLiteral("L_Autor"));
    author->setAlignment(Qt::AlignCenter);
    layout->addWidget(author);

    m_progress = new QLabel(painel);
    m_progress->setObjectName(QStringLiteral("L_Progresso"));
    m_progress->setAlignment(Qt::AlignCenter);
    QFont small = m_progress->font();
    // The progress line is drawn at 0.9 times the default font size.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_progress->setFont(small);
    layout->addWidget(m_progress);

    setFixedSize(520, 340);
}

void TFrm_Splash::showNow()
{
    // The window is centred on the primary screen's available geometry. With no primary screen it
    // keeps its default position.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(), size());
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    show();
    raise();
    repaint();
    // Pending events are handled here so the window is painted now. User input is excluded so that
    // clicks and keys are not acted on during start-up.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrm_Splash::setProgress(const QString& text)
{
    m_progress->setText(text);
    // While the window is hidden the text is only stored, and it appears when the window is shown.
    if (isVisible()) {
        m_progress->repaint();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

QString TFrm_Splash::progress() const
{
    return m_progress->text();
}

} // namespace ulvex
