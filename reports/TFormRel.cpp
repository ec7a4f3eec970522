/*
 * Builds and drives the list window of the reports menu. One dialog holds two read-only grids: the
 * general register list on QUlvex and the outcome list on QRel, and only one of them is visible at
 * a time. The static entry points create the window on the stack, pick a grid with mostraGeral or
 * mostraResultado and run it modally. listaResultado first asks for the period through TFrm_Data
 * and opens QRel with it. Clicking a column title reopens a dataset in a new order, and printing
 * hands the visible grid's dataset to TQRRel. Shared fields carry the period and the outcome, and
 * after a double click they carry the folder for the registry.
 */
#include "reports/TFormRel.h"

#include "reports/ListasRelatorio.h"
#include "reports/TFrm_Data.h"
#include "reports/TQRRel.h"

#include "core/AppContext.h"
#include "core/Colors.h"
#include "core/DialogService.h"
#include "core/UFunction.h"
#include "data/module/TDM1.h"
#include "dataui/dataaware/DBGrid.h"
#include "registry/TFrm_Cad_Cla.h"
#include "reportengine/DatasetSource.h"
#include "widgets/PanelColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <exception>

namespace ulvex {

namespace {

constexpr qint32 kCorPainel2 = 15780518; // sky blue
const QString kCadastro = QStringLiteral("Cadastro de Clandestinas");
const QString kErroCadastro = QStringLiteral("Ocorreu um Erro no Banco Favor Informar ao ") + QLatin1Char('\r')
    + QStringLiteral("Administrador do Banco de Dados");

// Both grids get the same setup, read-only and with row colouring, so either list looks and
// behaves alike.
DBGrid* grade(QWidget* parent, const char* nome)
{
    auto* g = new DBGrid(parent);
    g->setObjectName(QString::fromLatin1(nome));
    g->setReadOnly(true);
    g->setRowColouring(true);
    return g;
}

} // namespace

TFormRel::TFormRel(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("FormRel"));
    setWindowTitle(QStringLiteral("Lista geral de Entidades Cadastradas."));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    Painel1 = new QWidget(this);
    Painel1->setObjectName(QStringLiteral("Painel1"));
    auto* dados = new QVBoxLayout(Painel1);
    dados->setContentsMargins(4, 4, 4, 4);
    LGeral = grade(Painel1, "LGeral");
    DBRel = grade(Painel1, "DBRel");
    dados->addWidget(LGeral);
    dados->addWidget(DBRel);
    DBRel->hide(); // one grid at a time
    raiz->addWidget(Painel1, 1);

    Painel2 = new QWidget(this);
    Painel2->setObjectName(QStringLiteral("Painel2"));
    Painel2->setFixedHeight(41);
    setPanelColor(Painel2, colorFromBgr(kCorPainel2));
    auto* botoes = new QHBoxLayout(Painel2);
    botoes->setContentsMargins(8, 6, 8, 6);
    LReg = new QLabel(Painel2);
    LReg->setObjectName(QStringLiteral("LReg"));
    LReg->setFrameShape(QFrame::Panel);
    LReg->setFrameShadow(QFrame::Sunken);
    LReg->setAutoFillBackground(true);
    QPalette cinza = LReg->palette();
    cinza.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    LReg->setPalette(cinza);
    LReg->setMinimumWidth(140);
    LReg->setAlignment(Qt::AlignCenter);
    BtnSair = new QPushButton(QStringLiteral("&Sair"), Painel2);
    BtnSair->setObjectName(QStringLiteral("BtnSair"));
    BTnPrint = new QPushButton(QStringLiteral("&Imprimir"), Painel2);
    BTnPrint->setObjectName(QStringLiteral("BTnPrint"));
    for (QPushButton* b : {BtnSair, BTnPrint})
        b->setAutoDefault(false);
    botoes->addWidget(LReg);
    botoes->addStretch();
    botoes->addWidget(BTnPrint);
    botoes->addWidget(BtnSair);
    raiz->addWidget(Painel2);

    // Without a data module the grids stay unbound and empty, but the window is still built and
    // can be shown.
    if (TDM1* dm = ctx.dm()) {
        LGeral->setDataset(dm->QUlvex);
        LGeral->setColumns({
            {QStringLiteral("Contador"), {}, -1, false},
            {QStringLiteral("Pasta"), {}, -1, true},
            {QStringLiteral("Data de Abertura"), {}, -1, true},
            {QStringLiteral("Nº de Lacre"), {}, -1, true},
            {QStringLiteral("Critérios"), {}, -1, false},
            {QStringLiteral("Emissora"), {}, -1, true},
            {QStringLiteral("Freq/Canal"), {}, -1, true},
            {QStringLiteral("Potência"), {}, -1, true},
            {QStringLiteral("Endereço"), {}, -1, true},
            {QStringLiteral("Cep"), {}, -1, false},
            {QStringLiteral("Bairro"), {}, -1, true},
            {QStringLiteral("Fone"), {}, -1, false},
            {QStringLiteral("Tipo"), {}, -1, false},
            {QStringLiteral("Cidade"), {}, -1, true},
            {QStringLiteral("Ação Judicial"), {}, -1, false},
            {QStringLiteral("Deslacre"), {}, -1, false},
            {QStringLiteral("Histórico"), {}, -1, false},
            {QStringLiteral("Movimentado para"), {}, -1, true},
            {QStringLiteral("Fabricante"), {}, 50, true},
        });
        DBRel->setDataset(dm->QRel);
        DBRel->setColumns({
            {QStringLiteral("Pasta"), {}, 60, true},
            {QStringLiteral("Data de Fiscalização"), {}, -1, true},
            {QStringLiteral("Resultado"), {}, 90, true},
            {QStringLiteral("Emissora"), {}, 200, true},
            {QStringLiteral("Endereço"), {}, 200, true},
            {QStringLiteral("Bairro"), {}, 100, true},
            {QStringLiteral("Cidade"), {}, 130, true},
            {QStringLiteral("Cep"), {}, 55, true},
            {QStringLiteral("Nº de Lacre"), {}, 70, true},
            {QStringLiteral("Freq/Canal"), {}, -1, true},
            {QStringLiteral("Potência"), {}, 50, true},
        });
    }

    connect(BtnSair, &QPushButton::clicked, this, &QDialog::close);
    connect(BTnPrint, &QPushButton::clicked, this, &TFormRel::BTnPrintClick);
    connect(LGeral, &QAbstractItemView::doubleClicked, this, &TFormRel::LGeralDblClick);
    connect(LGeral, &DBGrid::titleClicked, this, &TFormRel::LGeralTitleClick);
    connect(DBRel, &DBGrid::titleClicked, this, &TFormRel::DBRelTitleClick);

    // The main window's colour popup.
    if (auto* pm1 = ctx.window<QMenu>(QStringLiteral("PM1"))) {
        // The popup opens at the point of the right click, mapped from this dialog's coordinates
        // to the screen.
        setContextMenuPolicy(Qt::CustomContextMenu);
        connect(this, &QWidget::customContextMenuRequested, pm1,
                [this, pm1](const QPoint& pos) { pm1->popup(mapToGlobal(pos)); });
    }

    resize(960, 520);
    // The window is registered under its class name for lookup through the context, and the
    // destructor removes that same entry.
    ctx.registerWindow(QStringLiteral("TFormRel"), this);

    // Creation: the register in the order of its counter.
    UFunction::Muda_Cursor(QStringLiteral("Sql"));
    if (TDM1* dm = ctx.dm())
        dm->Ordena_Cadastro(kCadastro, QStringLiteral("Contador"));
    UFunction::Muda_Cursor(QStringLiteral("Normal"));
}

TFormRel::~TFormRel()
{
    m_ctx.unregisterWindow(QStringLiteral("TFormRel"), this);
}

void TFormRel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimising. Only the
    // program's own show recentres the dialog on the main window and reapplies the configured
    // panel colours.
    if (event->spontaneous())
        return;
    if (QWidget* principal = m_ctx.mainWindow())
        move(principal->geometry().center() - rect().center());
    setPanelColor(Painel1, colorFromBgr(m_ctx.config().colour(QStringLiteral("FormRel_Painel1"))));
    setPanelColor(Painel2, colorFromBgr(m_ctx.config().colour(QStringLiteral("FormRel_Painel2"))));
}

Dataset* TFormRel::listaMostrada() const
{
    // isVisibleTo tells which grid the dialog will show even before the dialog itself is visible,
    // so the choice made by mostraGeral or mostraResultado holds from the start.
    return LGeral->isVisibleTo(this) ? LGeral->dataset() : DBRel->dataset();
}

void TFormRel::contaRegistros(Dataset* q)
{
    // A missing or closed dataset is counted as position 0 of 0 instead of being read.
    LReg->setText(q && q->isOpen() ? UFunction::Conta_Registros(q->recNo(), q->recordCount())
                                   : UFunction::Conta_Registros(0, 0));
}

void TFormRel::mostraGeral()
{
    DBRel->hide();
    LGeral->show();
    contaRegistros(LGeral->dataset());
}

void TFormRel::mostraResultado(const QString& caption)
{
    // The caption becomes the window title, which BTnPrintClick later prints as the report's
    // title.
    setWindowTitle(caption);
    LGeral->hide();
    DBRel->show();
    contaRegistros(DBRel->dataset());
}

void TFormRel::listaGeral(AppContext& ctx, QWidget* parent)
{
    bool abrirCadastro = false;
    {
        // The window lives in its own block, so it is destroyed and unregistered before the
        // registry dialog opens. The double-click flag is copied out before that happens.
        TFormRel janela(ctx, parent);
        janela.mostraGeral();
        janela.exec();
        abrirCadastro = janela.m_abrirCadastro;
    }
    if (!abrirCadastro)
        return;
    // Any std::exception from the registry dialog ends in the database error message, and the
    // bookmark flag is cleared.
    try {
        TFrm_Cad_Cla::executar(ctx, parent);
    } catch (const std::exception&) {
        ctx.fn().Mensagem(kErroCadastro);
        ctx.shared().Ir_Para_Marcador = false;
    }
}

void TFormRel::listaResultado(AppContext& ctx, QWidget* parent, const ComandoResultado& comando)
{
    TDM1* dm = ctx.dm();
    if (!dm)
        return;
    SharedFields& s = ctx.shared();
    UFunction::Muda_Cursor(QStringLiteral("Ampuleta"));
    // The period is cleared before asking for it. TFrm_Data writes it again whether OK or Cancel
    // ends the dialog.
    s.Data_Inicial.clear();
    s.Data_Final.clear();
    TFrm_Data::perguntar(ctx, parent);

    // The window is created before QRel is prepared, and its constructor reorders the register by
    // Contador.
    TFormRel janela(ctx, parent);
    preparaListaResultado(*dm->QRel, comando.resultado, s.Data_Inicial, s.Data_Final);
    // The outcome is kept in the shared fields so that DBRelTitleClick can rebuild the same
    // statement with another order.
    s.Resultado_Lista = comando.resultado;
    UFunction::Muda_Cursor(QStringLiteral("Sql"));
    const sql::Status st = dm->QRel->open();
    UFunction::Muda_Cursor(QStringLiteral("Normal"));
    // When the open fails, the message is shown and the window is never run; the local window is
    // destroyed on return.
    if (!st) {
        ctx.fn().Mensagem(st.message());
        return;
    }
    janela.mostraResultado(comando.caption);
    janela.exec();
}

void TFormRel::LGeralDblClick()
{
    Dataset* q = LGeral->dataset();
    SharedFields& s = m_ctx.shared();
    // A recNo of 0 or less means there is no current row, as with an empty or unopened register,
    // and it is reported as a database error.
    if (!q || !q->isOpen() || q->recNo() <= 0) {
        m_ctx.fn().Mensagem(kErroCadastro);
        s.Ir_Para_Marcador = false;
        return;
    }
    s.Pasta_Atual = q->text(QStringLiteral("Pasta"));
    s.Ir_Para_Marcador = true;
    // listaGeral reads this flag after exec returns. The folder number and Ir_Para_Marcador stay
    // in the shared fields for the registry.
    m_abrirCadastro = true;
    close();
}

void TFormRel::LGeralTitleClick(const QString& coluna)
{
    TDM1* dm = m_ctx.dm();
    if (!dm)
        return;
    // The register is reordered by the clicked title in brackets because titles can hold blanks;
    // clicking "Nº de Lacre" orders by [Nº de Lacre].
    dm->Ordena_Cadastro(kCadastro, QLatin1Char('[') + coluna + QLatin1Char(']'));
    dm->QRel->close();
    dm->QRel->setCommandText(sqlListaGeral(coluna));
    const sql::Status st = dm->QRel->open();
    if (!st)
        m_ctx.fn().Mensagem(st.message());
    // The counter is refreshed from the general grid's own dataset after the reorder.
    contaRegistros(LGeral->dataset());
}

void TFormRel::DBRelTitleClick(const QString& coluna)
{
    TDM1* dm = m_ctx.dm();
    if (!dm)
        return;
    const SharedFields& s = m_ctx.shared();
    UFunction::Muda_Cursor(QStringLiteral("Sql"));
    Dataset* q = dm->QRel;
    q->close();
    // Existe_Campo checks whether the clicked title is a column of the register QUlvex. If it is,
    // the statement orders by the register's column; otherwise it orders by the inspections'
    // column.
    q->setCommandText(sqlListaResultadoOrdenada(coluna, dm->Existe_Campo(coluna, dm->QUlvex)));
    // After the close and the new command text, the three parameters are set again from what
    // listaResultado stored, so the reordered list keeps the same outcome and period.
    q->setParam(QStringLiteral("Resultado"), s.Resultado_Lista);
    q->setParam(QStringLiteral("Datai"), s.Data_Inicial);
    q->setParam(QStringLiteral("Dataf"), s.Data_Final);
    const sql::Status st = q->open();
    UFunction::Muda_Cursor(QStringLiteral("Normal"));
    if (!st)
        m_ctx.fn().Mensagem(st.message());
    contaRegistros(q);
}

void TFormRel::BTnPrintClick()
{
    UFunction::Muda_Cursor(QStringLiteral("Ampuleta"));
    // The list on show, in the order shown.
    report::DatasetSource linhas(listaMostrada());
    // linhas is declared before relatorio, so the report is destroyed before the source it reads.
    TQRRel relatorio(&linhas);
    // The report's title line takes the window title: the outcome caption, or the general list's
    // title.
    relatorio.QRTitulo->setText(windowTitle());
    UFunction::Muda_Cursor(QStringLiteral("Normal"));
    relatorio.preview(m_ctx.dialogs(), this);
}

} // namespace ulvex
