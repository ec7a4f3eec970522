/*
 * Builds the about dialog: a framed panel with the emblem beside a column of labels taken from
 * lines(), and a centred OK button that accepts the dialog. The panel colour is read from the
 * configuration under "Frm_Sobre_Painel_Sobre" and converted from BGR order. The window size is
 * fixed once the layout is built, and showEvent recentres the window over its parent each time it
 * opens.
 */
#include "app/shell/TFrm_Sobre.h"

#include "core/AppContext.h"
#include "core/Colors.h"
#include "core/Config.h"
#include "core/Version.h"
#include "app/shell/ShellPictures.h"
#include "widgets/PanelColor.h"
#include "widgets/PictureBox.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ulvex {

TFrm_Sobre::TFrm_Sobre(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("Frm_Sobre"));
    setWindowTitle(QStringLiteral("Sobre"));
    // Clears only the context-help button flag and keeps the other window flags.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);

    m_painel = new QFrame(this);
    m_painel->setObjectName(QStringLiteral("Painel_Sobre"));
    static_cast<QFrame*>(m_painel)->setFrameShape(QFrame::StyledPanel);
    auto* inner = new QHBoxLayout(m_painel);
    inner->setContentsMargins(16, 16, 24, 16);
    inner->setSpacing(20);

    auto* picture = new PictureBox(m_painel);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    picture->setStretch(false);
    picture->setPixmap(shellpictures::emblem());
    picture->setFixedSize(128, 128);
    inner->addWidget(picture, 0, Qt::AlignVCenter);

    auto* text = new QVBoxLayout;
    text->setSpacing(6);
    const QStringList texts = lines();
    // Object names are picked by position, so lines() must return at most three entries or
    // names[i] would be read past its end.
    const char* const names[3] = {"ProductName", "Comments", "Version"};
    for (int i = 0; i < texts.size(); ++i) {
        auto* label = new QLabel(texts.at(i), m_painel);
        label->setObjectName(QString::fromLatin1(names[i]));
        label->setAlignment(Qt::AlignCenter);
        QFont f = label->font();
        if (i == 0) {
            f.setPointSizeF(f.pointSizeF() * 2.0);
            f.setBold(true);
        } else if (i == 1) {
            f.setPointSizeF(f.pointSizeF() * 1.15);
        }
        label->setFont(f);
        text->addWidget(label);
    }
    inner->addLayout(text, 1);
    outer->addWidget(m_painel, 1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();
    outer->addLayout(buttons);

    setPanelColor(m_painel, colorFromBgr(m_ctx.config().colour(QStringLiteral("Frm_Sobre_Painel_Sobre"))));
    // The size is frozen at the layout's size hint, but never smaller than 460 by 200.
    setFixedSize(sizeHint().expandedTo(QSize(460, 200)));
}

QStringList TFrm_Sobre::lines()
{
    return {QStringLiteral("Ulvex"), QStringLiteral("Controle de Emissoras Não Outorgadas"),
            QStringLiteral("Versão ") + QString::fromLatin1(programVersion())};
}

void TFrm_Sobre::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The move comes after the base show. Without a parent widget the position is left as it is.
    if (QWidget* owner = parentWidget()) {
        QRect r = frameGeometry();
        r.moveCenter(owner->frameGeometry().center());
        move(r.topLeft());
    }
}

} // namespace ulvex
