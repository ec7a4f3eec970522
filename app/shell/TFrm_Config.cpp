#include "app/shell/TFrm_Config.h"

#include "access/core/UserControl.h"

#include "core/AppContext.h"
#include "core/Colors.h"
#include "core/Config.h"
#include "core/DialogService.h"
#include "core/UFunction.h"
#include "widgets/PanelColor.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ulvex {

namespace {

const char* const kFilter = "Banco de Dados|*.db;*.sqlite;*.mdb|Todos os Arquivos|*";

QString shown(const QString& stored)
{
    return stored == QLatin1String("vazio") ? QString() : stored;
}

} // namespace

TFrm_Config::TFrm_Config(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("Frm_Config"));
    setWindowTitle(QStringLiteral("Configuração do Sistema."));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_painel = new QWidget(this);
    m_painel->setObjectName(QStringLiteral("Painel_Dados"));
    auto* grid = new QGridLayout(m_painel);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);

    auto addRow = [&](int row, const QString& caption, const QString& editName,
                      const QString& buttonName, const QString& browseTitle) {
        auto* label = new QLabel(caption, m_painel);
        auto* edit = new QLineEdit(m_painel);
        edit->setObjectName(editName);
        edit->setMinimumWidth(380);
        label->setBuddy(edit);
        auto* button = new QToolButton(m_painel);
        button->setObjectName(buttonName);
        button->setText(QStringLiteral("..."));
        button->setToolTip(browseTitle);
        connect(button, &QToolButton::clicked, this,
                [this, edit, browseTitle] { browse(edit, browseTitle); });
        grid->addWidget(label, row * 2, 0, 1, 2);
        grid->addWidget(edit, row * 2 + 1, 0);
        grid->addWidget(button, row * 2 + 1, 1);
        return edit;
    };
    m_banco = addRow(0, QStringLiteral("Banco de Dados:"), QStringLiteral("E_Banco"),
                     QStringLiteral("SPAbrirBD"), QStringLiteral("Abrir Banco de Dados"));
    m_acesso = addRow(1, QStringLiteral("Controle de Acesso:"), QStringLiteral("E_Acesso"),
                      QStringLiteral("SPAbrirCU"), QStringLiteral("Abrir Banco de Usuários"));
    grid->setRowStretch(4, 1);
    outer->addWidget(m_painel, 1);

    auto* conf = new QWidget(this);
    conf->setObjectName(QStringLiteral("Painel_Conf"));
    setPanelColor(conf, colorFromBgr(15780518));
    auto* buttons = new QHBoxLayout(conf);
    buttons->setContentsMargins(12, 8, 12, 8);
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), conf);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), conf);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addWidget(conf);

    connect(ok, &QPushButton::clicked, this, [this] {
        if (store())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Values straight from the store: the dialog may open before the main
    // window has loaded its copies.
    m_banco->setText(shown(m_ctx.fn().Ler_Registro(QString::fromLatin1(kChave),
                                                   QStringLiteral("Banco"))));
    m_acesso->setText(shown(m_ctx.fn().Ler_Registro(QString::fromLatin1(kChave),
                                                    QStringLiteral("CUser"))));

    m_ctx.registerWindow(QStringLiteral("TFrm_Config"), this);
    attachRights(m_ctx, this, QStringLiteral("Frm_Config"), naDisabled);
}

TFrm_Config::~TFrm_Config()
{
    m_ctx.unregisterWindow(QStringLiteral("TFrm_Config"), this);
}

void TFrm_Config::run(AppContext& ctx, QWidget* parent)
{
    TFrm_Config dialog(ctx, parent);
    dialog.exec();
    Carrega_Config(ctx);
}

void TFrm_Config::showEvent(QShowEvent* event)
{
    setPanelColor(m_painel,
                  colorFromBgr(m_ctx.config().colour(QStringLiteral("Frm_Config_Painel"))));
    QDialog::showEvent(event);
    if (QWidget* owner = parentWidget(); owner && owner->isVisible()) {
        QRect r = frameGeometry();
        r.moveCenter(owner->frameGeometry().center());
        move(r.topLeft());
    }
}

void TFrm_Config::browse(QLineEdit* edit, const QString& title)
{
    const QString start = edit->text().isEmpty() ? QString() : QFileInfo(edit->text()).absolutePath();
    const QString file = m_ctx.dialogs().openFile(this, title, QString::fromLatin1(kFilter), start);
    if (!file.isEmpty())
        edit->setText(file);
}

bool TFrm_Config::store()
{
    const QString chave = QString::fromLatin1(kChave);
    auto value = [](const QLineEdit* e) {
        const QString t = e->text().trimmed();
        return t.isEmpty() ? QStringLiteral("vazio") : t;
    };
    try {
        m_ctx.fn().Grava_Registro(chave, QStringLiteral("Banco"), value(m_banco), -1);
        m_ctx.fn().Grava_Registro(chave, QStringLiteral("CUser"), value(m_acesso), -1);
    } catch (const UlvexError& e) {
        m_ctx.fn().Mensagem(e.message());
        return false;
    }
    return true;
}

} // namespace ulvex
