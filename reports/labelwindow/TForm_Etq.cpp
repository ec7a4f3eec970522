/*
 * Dialog for printing folder labels and free labels, laid out on three tabs. On the first tab the
 * user selects folders into the QAcao dataset by a `Contador` range, a typed list or everything,
 * and m_selecao records a successful selection. Btn_PrintClick checks that flag before
 * imprimeEtiquetas inspects the rows, shows the notes and previews the label report. The second
 * tab edits two rich texts that imprimeLivres turns into the free-label report. A programmatic
 * show resets the controls from the saved configuration, and activation swaps this dialog's name
 * into the shared Tela_Ativa and back out.
 */
#include "reports/labelwindow/TForm_Etq.h"

#include "access/core/UserControl.h"
#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/UFunction.h"
#include "data/module/TDM1.h"
#include "dataui/dataaware/DBGrid.h"
#include "dataui/recordwindow/KeyPreview.h"
#include "reports/labels/LabelQueries.h"
#include "reports/labels/LabelReport.h"
#include "reportengine/DatasetSource.h"
#include "widgets/PrinterChoice.h"
#include "richtext/RichTextEdit.h"
#include "richtext/RichTextFile.h"
#include "richtext/RichTextToolBar.h"
#include "widgets/PanelColor.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHideEvent>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace ulvex {

namespace {

// This name is written into the shared Tela_Ativa while the dialog is active.
const QString kTela = QStringLiteral("FRM_ETQ");
const QColor kCeu(0xA6, 0xCA, 0xF0); // sky blue of the editors
// These are the CB_Cor background colours for colour and for black printing.
const QColor kCorColorido(0xFF, 0x00, 0x00);
const QColor kCorPreto(0x80, 0x80, 0x80);
// Labels on a sheet of the two-column report; the one-column sheet holds 12.
constexpr int kPorFolhaDuas = 14;
// Used only for the page count shown when one column is chosen.
constexpr int kPorFolhaUma = 12;

QPushButton* botao(QWidget* parent, const char* name, const QString& text)
{
    // With autoDefault off, Enter does not press whichever button last had the focus.
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QLabel* rotulo(QWidget* parent, const QString& text, QWidget* buddy = nullptr)
{
    // With a buddy, a mnemonic in the caption moves the focus to that control.
    auto* l = new QLabel(text, parent);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

} // namespace

// ---------------------------------------------------------------- RadioGroup

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent) : QWidget(parent)
{
    // Each radio button's id in the group is its position in items, so itemIndex, setItemIndex and
    // clicked all speak in item positions.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_box = new QGroupBox(caption, this);
    outer->addWidget(m_box);
    auto* lay = new QVBoxLayout(m_box);
    m_group = new QButtonGroup(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items.at(i), m_box);
        b->setObjectName(QStringLiteral("Item%1").arg(i));
        m_group->addButton(b, i);
        lay->addWidget(b);
    }
    connect(m_group, &QButtonGroup::idClicked, this, &RadioGroup::clicked);
}

int RadioGroup::itemIndex() const
{
    // Returns -1 when no button is checked; showEvent uses that state for a saved column value
    // that is missing or out of range.
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    // An index with no button, such as -1, falls through to unchecking all of them.
    if (index >= 0 && m_group->button(index)) {
        m_group->button(index)->setChecked(true);
        return;
    }
    // None chosen: an exclusive group cannot uncheck its checked button.
    m_group->setExclusive(false);
    for (QAbstractButton* b : m_group->buttons())
        b->setChecked(false);
    // Exclusivity is restored so that the user's next click checks exactly one button again.
    m_group->setExclusive(true);
}

QRadioButton* RadioGroup::button(int index) const
{
    // Returns null when index has no button.
    return qobject_cast<QRadioButton*>(m_group->button(index));
}

// ---------------------------------------------------------------- window

TForm_Etq::TForm_Etq(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("Form_Etq"));
    setWindowTitle(QStringLiteral("Impressão de Etiquetas Ulvex"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The tabs are built first because the pop-up wiring below uses Painel_Dados and
    // Painel_Opcoes, which montaFiltro creates.
    PageControl1->addTab(montaFiltro(), QStringLiteral("Filtro e Impressão."));
    PageControl1->addTab(montaLivre(), QStringLiteral("Etiqueta Livre"));
    PageControl1->addTab(montaConfiguracao(), QStringLiteral("Configuração da Etiqueta"));
    root->addWidget(PageControl1);

    // The main window's colour pop-up on the data and options panels.
    if (QWidget* principal = ctx.mainWindow()) {
        // Without a main window or its `PM1` menu, the panels get no pop-up.
        if (QMenu* pm1 = principal->findChild<QMenu*>(QStringLiteral("PM1"))) {
            for (QWidget* panel : {Painel_Dados, Painel_Opcoes}) {
                panel->setContextMenuPolicy(Qt::CustomContextMenu);
                connect(panel, &QWidget::customContextMenuRequested, pm1,
                        [panel, pm1](const QPoint& pos) { pm1->popup(panel->mapToGlobal(pos)); });
            }
        }
    }

    // Enter moves to the next control, except in the editors.
    m_keys = new KeyPreview(this, [this](QKeyEvent* e, QWidget* focus) {
        return KeyPreview::enterAsTab(this, e, focus);
    });

    // The window is at least 880 × 600, or larger if its contents need it. With the fixed-size
    // hint above, it cannot be resized.
    setFixedSize(QSize(880, 600).expandedTo(sizeHint()));
    // The destructor unregisters with the same name and pointer, so the two calls must stay in
    // step.
    ctx.registerWindow(QStringLiteral("TForm_Etq"), this);
    attachRights(ctx, this, QStringLiteral("Form_Etq"), naDisabled);
}

TForm_Etq::~TForm_Etq()
{
    m_ctx.unregisterWindow(QStringLiteral("TForm_Etq"), this);
}

void TForm_Etq::abrir(AppContext& ctx, QWidget* parent)
{
    // The dialog is modal and lives on the stack: it and every widget it owns are destroyed when
    // exec returns.
    TForm_Etq janela(ctx, parent);
    janela.exec();
}

QWidget* TForm_Etq::montaImprimir(QLabel** printer, QPushButton** print, QPushButton** setup, QPushButton** cancel,
                                  QPushButton** close, const char* suffix)
{
    // suffix is empty for the first tab and "_L" for the free-label tab, giving names such as
    // Btn_Cancel_L. The printer label and the print button get whole names chosen by the suffix
    // instead.
    const auto name = [suffix](const char* base) { return QByteArray(base) + suffix; };
    auto* box = new QGroupBox(QStringLiteral("Imprimir"));
    auto* lay = new QGridLayout(box);
    *printer = new QLabel(box);
    (*printer)->setObjectName(QString::fromLatin1(suffix[0] ? "LPrin_L" : "LPrin"));
    (*printer)->setWordWrap(true);
    QFont bold = (*printer)->font();
    bold.setBold(true);
    (*printer)->setFont(bold);
    *print = botao(box, suffix[0] ? "BtnPrint" : "Btn_Print", QStringLiteral("Im&primir"));
    *setup = botao(box, name(suffix[0] ? "BtrnPrin" : "BtrnPrin").constData(), QStringLiteral("Configura Impressora"));
    *cancel = botao(box, name("Btn_Cancel").constData(), QStringLiteral("&Cancelar"));
    *close = botao(box, name("Btn_Close").constData(), QStringLiteral("&Sair"));
    (*print)->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    (*cancel)->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    (*close)->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    lay->addWidget(*printer, 0, 0, 1, 2);
    lay->addWidget(*print, 1, 0);
    lay->addWidget(*setup, 1, 1);
    lay->addWidget(*cancel, 2, 0);
    lay->addWidget(*close, 2, 1);
    return box;
}

QWidget* TForm_Etq::montaFiltro()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto* lay = new QHBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    // Data panel: the two selections, the grid and the counters.
    Painel_Dados = new QWidget(page);
    Painel_Dados->setObjectName(QStringLiteral("Painel_Dados"));
    setPanelColor(Painel_Dados, palette().color(QPalette::Window));
    auto* dados = new QVBoxLayout(Painel_Dados);
    auto* selecoes = new QHBoxLayout;

    auto* intervalo = new QGroupBox(QStringLiteral("Selecionar um Intervalo"), Painel_Dados);
    intervalo->setObjectName(QStringLiteral("GroupBox1"));
    auto* fi = new QGridLayout(intervalo);
    ED_P1 = new QLineEdit(intervalo);
    ED_P1->setObjectName(QStringLiteral("ED_P1"));
    ED_P2 = new QLineEdit(intervalo);
    ED_P2->setObjectName(QStringLiteral("ED_P2"));
    Btn_Filtra = botao(intervalo, "Btn_Filtra", QStringLiteral("&Filtrar"));
    Btn_Todos = botao(intervalo, "Btn_Todos", QStringLiteral("&Todos"));
    fi->addWidget(rotulo(intervalo, QStringLiteral("Pasta Inicial:"), ED_P1), 0, 0);
    fi->addWidget(ED_P1, 1, 0);
    fi->addWidget(rotulo(intervalo, QStringLiteral("Pasta Final:"), ED_P2), 2, 0);
    fi->addWidget(ED_P2, 3, 0);
    fi->addWidget(Btn_Filtra, 4, 0);
    fi->addWidget(Btn_Todos, 5, 0);
    fi->setRowStretch(6, 1);
    selecoes->addWidget(intervalo);

    auto* grupo = new QGroupBox(QStringLiteral("Selecionar um Grupo"), Painel_Dados);
    grupo->setObjectName(QStringLiteral("GroupBox2"));
    auto* fg = new QVBoxLayout(grupo);
    // The grid starts with five empty rows for typing folder numbers; the event filter adds and
    // removes rows from the keyboard.
    NP = new QTableWidget(5, 1, grupo);
    NP->setObjectName(QStringLiteral("NP"));
    NP->setHorizontalHeaderLabels({QStringLiteral("Número daPasta")});
    NP->horizontalHeader()->setStretchLastSection(true);
    NP->verticalHeader()->setMinimumSectionSize(15);
    NP->verticalHeader()->setDefaultSectionSize(15);
    NP->verticalHeader()->hide();
    NP->setMinimumWidth(130);
    NP->installEventFilter(this);
    Btn_Filtrar2 = botao(grupo, "Btn_Filtrar2", QStringLiteral("F&iltrar"));
    fg->addWidget(NP);
    fg->addWidget(Btn_Filtrar2);
    selecoes->addWidget(grupo);
    dados->addLayout(selecoes);

    DB_Filtro = new DBGrid(Painel_Dados);
    DB_Filtro->setObjectName(QStringLiteral("DB_Filtro"));
    DB_Filtro->setReadOnly(true);
    DB_Filtro->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DB_Filtro->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Without the data module, the grid has no dataset and no columns. It shows QAcao, the dataset
    // whose counts filtra reports.
    if (TDM1* dm = m_ctx.dm()) {
        DB_Filtro->setDataset(dm->QAcao);
        DB_Filtro->setColumns({{QStringLiteral("Pasta"), QString(), 80},
                               {QStringLiteral("Emissora"), QString(), 335},
                               {QStringLiteral("Freq/Canal"), QStringLiteral("Freqüência"), 80}});
    }
    dados->addWidget(DB_Filtro, 1);
    auto* contadores = new QHBoxLayout;
    L_Reg = new QLabel(Painel_Dados);
    L_Reg->setObjectName(QStringLiteral("L_Reg"));
    L_Reg->setMinimumWidth(220);
    L_Pag = new QLabel(Painel_Dados);
    L_Pag->setObjectName(QStringLiteral("L_Pag"));
    contadores->addWidget(L_Reg);
    contadores->addStretch();
    contadores->addWidget(L_Pag);
    dados->addLayout(contadores);
    // The data panel takes all extra width (stretch 1), while the options panel keeps its own
    // width.
    lay->addWidget(Painel_Dados, 1);

    // Options panel: colour, columns, printing.
    Painel_Opcoes = new QWidget(page);
    Painel_Opcoes->setObjectName(QStringLiteral("Painel_Opcoes"));
    setPanelColor(Painel_Opcoes, palette().color(QPalette::Window));
    auto* opcoes = new QVBoxLayout(Painel_Opcoes);
    CB_Cor = new QCheckBox(Painel_Opcoes);
    CB_Cor->setObjectName(QStringLiteral("CB_Cor"));
    QFont negrito = CB_Cor->font();
    negrito.setBold(true);
    negrito.setPointSize(12);
    CB_Cor->setFont(negrito);
    opcoes->addWidget(CB_Cor);
    RBCol = new RadioGroup(QStringLiteral("Quantidade de Colunas"),
                           {QStringLiteral("Uma Coluna"), QStringLiteral("Duas Colunas")}, Painel_Opcoes);
    RBCol->setObjectName(QStringLiteral("RBCol"));
    opcoes->addWidget(RBCol);
    BtnSaveConfig = botao(Painel_Opcoes, "BtnSaveConfig", QStringLiteral("Salvar Configuração"));
    opcoes->addWidget(BtnSaveConfig);
    opcoes->addStretch();
    opcoes->addWidget(montaImprimir(&LPrin, &Btn_Print, &BtrnPrin, &Btn_Cancel, &Btn_Close, ""));
    lay->addWidget(Painel_Opcoes);

    connect(Btn_Filtra, &QPushButton::clicked, this, &TForm_Etq::Btn_FiltraClick);
    connect(Btn_Filtrar2, &QPushButton::clicked, this, &TForm_Etq::Btn_Filtrar2Click);
    connect(Btn_Todos, &QPushButton::clicked, this, &TForm_Etq::Btn_TodosClick);
    connect(Btn_Print, &QPushButton::clicked, this, &TForm_Etq::Btn_PrintClick);
    connect(BtnSaveConfig, &QPushButton::clicked, this, &TForm_Etq::BtnSaveConfigClick);
    connect(BtrnPrin, &QPushButton::clicked, this, &TForm_Etq::BtrnPrinClick);
    connect(CB_Cor, &QCheckBox::clicked, this, &TForm_Etq::CB_CorClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TForm_Etq::Btn_CancelClick);
    // Sair closes at once, while Btn_CancelClick clears the range fields first.
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::close);
    // The counter text includes the current record and its sheet arithmetic depends on the column
    // choice, so it is redone on either click.
    connect(RBCol, &RadioGroup::clicked, this, &TForm_Etq::Contadores);
    connect(DB_Filtro, &QAbstractItemView::clicked, this, &TForm_Etq::Contadores);
    return page;
}

QWidget* TForm_Etq::montaLivre()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto* lay = new QVBoxLayout(page);
    ToolBar1 = new RichTextToolBar(page);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    lay->addWidget(ToolBar1);

    auto* corpo = new QHBoxLayout;
    auto* editores = new QVBoxLayout;
    // Each editor gets Arial 10, a sky-blue base and its own caption, and Tab is typed into the
    // text instead of moving the focus.
    const auto editor = [&](const char* name, const QString& caption) {
        auto* e = new RichTextEdit(page);
        e->setObjectName(QString::fromLatin1(name));
        e->setTabChangesFocus(false);
        e->setDefaultAttributes(QStringLiteral("Arial"), 10);
        QPalette pal = e->palette();
        pal.setColor(QPalette::Base, kCeu);
        e->setPalette(pal);
        editores->addWidget(rotulo(page, caption, e));
        editores->addWidget(e);
        // The pop-up: paste and copy on the focused editor.
        e->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(e, &QWidget::customContextMenuRequested, this, [this, e](const QPoint& pos) {
            // The menu is built anew on each request and destroyed when exec returns. Its actions
            // go through editorAtivo rather than e and do nothing when it returns null.
            QMenu menu(this);
            menu.setObjectName(QStringLiteral("PopupMenu1"));
            QAction* colar = menu.addAction(QStringLiteral("Colar"), this, [this] {
                if (QTextEdit* ed = editorAtivo())
                    ed->paste();
            });
            colar->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
            QAction* copiar = menu.addAction(QStringLiteral("Copiar"), this, [this] {
                if (QTextEdit* ed = editorAtivo())
                    ed->copy();
            });
            copiar->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
            menu.exec(e->mapToGlobal(pos));
        });
        return e;
    };
    RE_1 = editor("RE_1", QStringLiteral("Primeira Etiqueta:"));
    RE_2 = editor("RE_2", QStringLiteral("Segunda Etiqueta:"));
    corpo->addLayout(editores, 1);
    // montaFerramentas must run after RE_1 and RE_2 exist, because it hands them to the toolbar.
    montaFerramentas();

    auto* lado = new QVBoxLayout;
    RBCol_L = new RadioGroup(QStringLiteral("Quantidade de Colunas"),
                             {QStringLiteral("Uma Coluna"), QStringLiteral("Duas Colunas")}, page);
    RBCol_L->setObjectName(QStringLiteral("RBCol_L"));
    lado->addWidget(RBCol_L);
    BtnSConfig = botao(page, "BtnSConfig", QStringLiteral("Salvar Configuração"));
    lado->addWidget(BtnSConfig);
    lado->addStretch();
    lado->addWidget(montaImprimir(&LPrin_L, &BtnPrint, &BtrnPrin_L, &Btn_Cancel_L, &Btn_Close_L, "_L"));
    corpo->addLayout(lado);
    lay->addLayout(corpo, 1);

    connect(BtnPrint, &QPushButton::clicked, this, &TForm_Etq::BtnPrintClick);
    // BtnSConfig runs the same save as BtnSaveConfig, which stores RBCol and CB_Cor.
    connect(BtnSConfig, &QPushButton::clicked, this, &TForm_Etq::BtnSaveConfigClick);
    connect(BtrnPrin_L, &QPushButton::clicked, this, &TForm_Etq::BtrnPrinClick);
    // On this tab Cancelar only closes, unlike the first tab's Btn_CancelClick, which also clears
    // the range.
    connect(Btn_Cancel_L, &QPushButton::clicked, this, &QDialog::close);
    connect(Btn_Close_L, &QPushButton::clicked, this, &QDialog::close);
    return page;
}

void TForm_Etq::montaFerramentas()
{
    // The tools act on the focused editor and do nothing while neither has
    // the focus; open and save work on the first editor, print prints the
    // free labels.
    const auto acao = [this](RichTextToolBar::Tool tool, const char* name, const QString& hint) {
        ToolBar1->addTool(tool, QString::fromLatin1(name), hint);
        return ToolBar1->toolAction(tool);
    };
    AcAbrir = acao(RichTextToolBar::Abrir, "AcAbrir", QStringLiteral("Abrir Aquivos existentes"));
    AcSalvar = acao(RichTextToolBar::Salvar, "AcSalvar", QStringLiteral("Salvar em arquivo"));
    AcImprimir = acao(RichTextToolBar::Imprimir, "AcImprimir", QStringLiteral("Imprimir"));
    ToolBar1->addSeparator();
    AcDesfazer = acao(RichTextToolBar::Desfazer, "AcDesfazer", QStringLiteral("Desfazer alteração"));
    AcRecortar = acao(RichTextToolBar::Recortar, "AcRecortar", QStringLiteral("Recortar texto selecionado"));
    AcCopiar = acao(RichTextToolBar::Copiar, "AcCopiar", QStringLiteral("Copiar texto selecionado"));
    AcColar = acao(RichTextToolBar::Colar, "AcColar", QStringLiteral("Colar texto"));
    ToolBar1->addSeparator();
    AcNegrito = acao(RichTextToolBar::Negrito, "AcNegrito", QStringLiteral("Negrito"));
    AcItalico = acao(RichTextToolBar::Italico, "AcItalico", QStringLiteral("Itálico"));
    AcSublinhado = acao(RichTextToolBar::Sublinhado, "AcSublinhado", QStringLiteral("Sublinhado"));
    ToolBar1->addSeparator();
    AcEsquerda = acao(RichTextToolBar::Esquerda, "AcEsquerda", QStringLiteral("Alinhar texto a esquerda"));
    AcCentro = acao(RichTextToolBar::Centro, "AcCentro", QStringLiteral("Texto centralizado"));
    AcDireita = acao(RichTextToolBar::Direita, "AcDireita", QStringLiteral("Alinhar texto a direita"));
    AcNumerado = acao(RichTextToolBar::Numeracao, "AcNumerado", QStringLiteral("Texto Numerado"));
    AcFonte = acao(RichTextToolBar::Fonte, "AcFonte", QStringLiteral("Configurar fontes"));
    ToolBar1->setEditors({RE_1, RE_2});
    ToolBar1->setDialogs(&m_ctx.dialogs());
    // Only these three tools get handlers in this class; the print tool runs the same free-label
    // print as BtnPrint.
    connect(AcAbrir, &QAction::triggered, this, &TForm_Etq::abreArquivo);
    connect(AcSalvar, &QAction::triggered, this, &TForm_Etq::salvaArquivo);
    connect(AcImprimir, &QAction::triggered, this, &TForm_Etq::BtnPrintClick);
}

QWidget* TForm_Etq::montaConfiguracao()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet3"));
    auto* form = new QFormLayout(page);
    const QStringList captions = {
        QStringLiteral("Altura da Etiqueta:"),     QStringLiteral("Largura da Etiqueta"),
        QStringLiteral("Espaçamento Vertical:"),   QStringLiteral("Espaçamento Horizontal:"),
        QStringLiteral("Quantidade de Colunas:"), QStringLiteral("Altura da Página"),
        QStringLiteral("Largura da Página:"),      QStringLiteral("Gap Vertical:"),
    };
    // The eight spin boxes are named Medida1 to Medida8 in caption order and collected in Medidas.
    // They read and show numbers in Brazilian format, with a decimal comma and three decimals up
    // to 999.999.
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    for (int i = 0; i < captions.size(); ++i) {
        auto* spin = new QDoubleSpinBox(page);
        spin->setObjectName(QStringLiteral("Medida%1").arg(i + 1));
        spin->setLocale(br);
        spin->setDecimals(3);
        spin->setRange(0, 999.999);
        spin->setSingleStep(1);
        spin->setFixedWidth(110);
        form->addRow(rotulo(page, captions.at(i), spin), spin);
        Medidas << spin;
    }
    return page;
}

// ---------------------------------------------------------------- showing

void TForm_Etq::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show from the window system, such as restoring from minimised, keeps the
    // user's state. Only a show by the program resets the tabs, the editors, the printer name and
    // the saved options.
    if (event->spontaneous())
        return;
    PageControl1->setCurrentIndex(0);
    mostraImpressora();
    RE_1->clear();
    RE_2->clear();
    RBCol_L->setItemIndex(0);
    const Config& cfg = m_ctx.config();
    // RelCor 1 means colour; any other value shows black.
    CB_Cor->setChecked(cfg.RelCor == 1);
    mostraCor();
    // A saved value other than 0 or 1 (gravaConfiguracao stores 255 for none) leaves both buttons
    // unchecked, so printing asks for a choice.
    RBCol->setItemIndex(cfg.RelCol == 0 || cfg.RelCol == 1 ? cfg.RelCol : -1);
    L_Reg->clear();
    ED_P1->clear();
    ED_P2->clear();
    ED_P1->setFocus();
}

void TForm_Etq::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        SharedFields& shared = m_ctx.shared();
        // The previous name is remembered only when another screen was active, so repeated
        // activations do not overwrite it with this dialog's own name.
        if (shared.Tela_Ativa != kTela) {
            m_telaAnterior = shared.Tela_Ativa;
            shared.Tela_Ativa = kTela;
        }
    }
}

void TForm_Etq::hideEvent(QHideEvent* event)
{
    // Closed (or cancelled with Esc): the previous window is active again.
    if (!event->spontaneous() && m_ctx.shared().Tela_Ativa == kTela && !m_telaAnterior.isNull())
        m_ctx.shared().Tela_Ativa = m_telaAnterior;
    QDialog::hideEvent(event);
}

QString TForm_Etq::nomeImpressora() const
{
    return nomeDaImpressora(m_ctx);
}

void TForm_Etq::mostraImpressora()
{
    const QString nome = nomeImpressora();
    LPrin->setText(nome);
    // Both tabs show the same printer name.
    LPrin_L->setText(nome);
}

void TForm_Etq::mostraCor()
{
    const bool colorido = CB_Cor->isChecked();
    CB_Cor->setText(colorido ? QStringLiteral("Imprimir Colorido") : QStringLiteral("Imprimir em Preto"));
    setPanelColor(CB_Cor, colorido ? kCorColorido : kCorPreto);
}

void TForm_Etq::CB_CorClick()
{
    mostraCor();
}

// ---------------------------------------------------------------- selection

bool TForm_Etq::filtra(const QString& statement)
{
    TDM1* dm = m_ctx.dm();
    // Returns false and leaves the counters as they were when there is no data module or the
    // statement fails.
    if (!dm || !dm->Executa_Sql(statement, true, true))
        return false;
    L_Reg->setText(UFunction::Conta_Registros(dm->QAcao->recNo(), dm->QAcao->recordCount()));
    QPalette pal = L_Reg->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    // On success the count is shown in black, which undoes any red that Contadores set.
    L_Reg->setPalette(pal);
    return true;
}

void TForm_Etq::Btn_FiltraClick()
{
    TDM1* dm = m_ctx.dm();
    if (!dm)
        return;
    // QUlvex only turns folder numbers into `Contador` values. It is opened on the whole register
    // when needed, and a failed open stops without a message.
    Dataset* q = dm->QUlvex;
    if (!q->isOpen()) {
        q->setCommandText(QStringLiteral("select * from [Cadastro de Clandestinas]"));
        if (!q->open())
            return;
    }
    // Each end of the range must name a folder: a number not found would
    // otherwise take the row the list happens to be on.
    qint64 contador[2] = {0, 0};
    const QLineEdit* edits[2] = {ED_P1, ED_P2};
    for (int i = 0; i < 2; ++i) {
        const QString pasta = edits[i]->text();
        if (pasta.trimmed().isEmpty()) {
            m_ctx.fn().Mensagem(QStringLiteral("Informe a Pasta Inicial e a Pasta Final."));
            return;
        }
        // locate leaves q on the found row, so the next value() reads that folder's `Contador`.
        if (!q->locate(QStringLiteral("Pasta"), pasta)) {
            m_ctx.fn().Mensagem(QStringLiteral("A pasta ") + pasta + QStringLiteral(" não foi encontrada."));
            return;
        }
        contador[i] = q->value(QStringLiteral("Contador")).toLongLong();
    }
    // For example, folders found with `Contador` 40 and 95 select rows 40 to 95 in that order. If
    // the first is above the second, the selection is empty and printing later refuses it.
    if (!filtra(labels::rangeStatement(contador[0], contador[1])))
        return;
    // Only a successful filter marks a selection, and Btn_PrintClick requires one.
    m_selecao = true;
    // On two columns the counters are redone to show how many labels complete the sheet; on one
    // column, filtra's text stays.
    if (RBCol->itemIndex() == 1)
        Contadores();
}

void TForm_Etq::Btn_Filtrar2Click()
{
    TDM1* dm = m_ctx.dm();
    if (!dm)
        return;
    if (QWidget* editor = NP->focusWidget(); editor && editor != NP && NP->isAncestorOf(editor))
        NP->setFocus(); // commits a cell being typed
    QStringList pastas;
    for (int r = 0; r < NP->rowCount(); ++r)
        if (const QTableWidgetItem* item = NP->item(r, 0); item && !item->text().isEmpty())
            pastas << item->text();
    const QString statement = labels::listStatement(pastas);
    // An all-blank grid gives an empty statement, and nothing happens, not even a message.
    if (statement.isEmpty())
        return;
    if (!dm->QUlvex->isOpen()) {
        dm->QUlvex->setCommandText(QStringLiteral("select * from [Cadastro de Clandestinas]"));
        dm->QUlvex->open();
    }
    if (!filtra(statement))
        return;
    m_selecao = true;
    if (RBCol->itemIndex() == 1)
        Contadores();
}

void TForm_Etq::Btn_TodosClick()
{
    if (!filtra(labels::allStatement()))
        return;
    m_todos = true;
}

void TForm_Etq::Contadores()
{
    TDM1* dm = m_ctx.dm();
    // Without an open QAcao, the counters stay as they are.
    if (!dm || !dm->QAcao->isOpen())
        return;
    Dataset* q = dm->QAcao;
    const qint64 n = q->recordCount();
    QPalette pal = L_Reg->palette();
    if (RBCol->itemIndex() == 1) {
        // Worked numbers: 30 rows leave 30 % 14 = 2, so falta is 12 and the text asks for 12 more
        // and shows 30 / 14 = 2 pages. With 27 rows falta is 1, and with 28 it is 14; both keep
        // the earlier texts and only turn them black. On one column, 30 rows show 30 / 12 = 2
        // pages.
        const qint64 falta = kPorFolhaDuas - n % kPorFolhaDuas;
        if (falta >= 2 && falta <= kPorFolhaDuas - 1) {
            L_Reg->setText(UFunction::Conta_Registros(q->recNo(), n) + QStringLiteral(" Adicione + ")
                           + QString::number(falta));
            pal.setColor(QPalette::WindowText, Qt::red);
            L_Pag->setText(QString::number(n / kPorFolhaDuas) + QStringLiteral(" Página(s)"));
        } else {
            pal.setColor(QPalette::WindowText, Qt::black);
        }
    } else {
        L_Reg->setText(UFunction::Conta_Registros(q->recNo(), n));
        pal.setColor(QPalette::WindowText, Qt::black);
        L_Pag->setText(QString::number(n / kPorFolhaUma) + QStringLiteral(" Página(s)"));
    }
    L_Reg->setPalette(pal);
}

bool TForm_Etq::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == NP && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int row = NP->currentRow();
        switch (key->key()) {
        // Insert appends an empty row at the end, wherever the cursor is.
        case Qt::Key_Insert:
            NP->insertRow(NP->rowCount());
            return true;
        case Qt::Key_Down:
            // Down on the last row appends a row and moves into it; any other Down press goes on
            // to the table.
            if (row == NP->rowCount() - 1) {
                NP->insertRow(NP->rowCount());
                NP->setCurrentCell(row + 1, 0);
                return true;
            }
            break;
        case Qt::Key_Delete:
            // The entry under the cursor goes; the last row left is emptied.
            if (row >= 0) {
                if (NP->rowCount() > 1) {
                    NP->removeRow(row);
                    // The cursor stays at the same position, or moves up one row when the last row
                    // was removed.
                    NP->setCurrentCell(qMin(row, NP->rowCount() - 1), 0);
                } else {
                    // Replacing the item empties the only row, since this filter never removes the
                    // last remaining row.
                    NP->setItem(0, 0, new QTableWidgetItem);
                }
            }
            // Delete is consumed even with no current row, so the table never handles it itself.
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_Etq::Btn_CancelClick()
{
    ED_P1->clear();
    ED_P2->clear();
    close();
}

// ---------------------------------------------------------------- settings, printer

void TForm_Etq::BtnSaveConfigClick()
{
    gravaConfiguracao();
}

void TForm_Etq::gravaConfiguracao()
{
    // No column choice is stored as 255, which showEvent reads back as none.
    const int col = RBCol->itemIndex() == 0 || RBCol->itemIndex() == 1 ? RBCol->itemIndex() : 255;
    const int cor = CB_Cor->isChecked() ? 1 : 0;
    const QString chave = QString::fromLatin1(kChave);
    const struct {
        const char* nome;
        int valor;
        int* copia;
    } valores[] = {{"RelCol", col, &m_ctx.config().RelCol}, {"RelCor", cor, &m_ctx.config().RelCor}};
    // Each value is written separately: a failed write shows a message and keeps the in-memory
    // value, and the other value is still tried.
    for (const auto& v : valores) {
        try {
            m_ctx.fn().Grava_Registro(chave, QString::fromLatin1(v.nome), QString(), v.valor);
            // The next opening in this run starts from what was saved.
            *v.copia = v.valor;
        } catch (const UlvexError&) {
            m_ctx.fn().Mensagem(QStringLiteral("Houve um erro na Gravação do Registro"));
        }
    }
}

void TForm_Etq::BtrnPrinClick()
{
    QString nome;
    // A cancelled choice changes nothing; a confirmed choice with an empty name falls back to
    // nomeImpressora.
    if (!escolheImpressora(m_ctx, this, &nome))
        return;
    LPrin->setText(nome.isEmpty() ? nomeImpressora() : nome);
    LPrin_L->setText(LPrin->text());
}

// ---------------------------------------------------------------- printing

void TForm_Etq::Btn_PrintClick()
{
    // Checks run in order: a column choice, then m_todos, then a non-empty selection. Column index
    // 0 or 1 becomes 1 or 2 report columns.
    const int colunas = RBCol->itemIndex();
    if (colunas != 0 && colunas != 1) {
        m_ctx.fn().Mensagem(QStringLiteral("É preciso selecionar a quantidade de Colunas por Página."));
        if (QRadioButton* b = RBCol->button(0))
            b->setFocus();
        return;
    }
    if (m_todos) {
        m_ctx.fn().Mensagem(QStringLiteral("Esta função está sendo implementada"));
        return;
    }
    TDM1* dm = m_ctx.dm();
    // A successful filter that returned no rows also stops here.
    if (!m_selecao || !dm || !dm->QAcao->isOpen() || dm->QAcao->isEmpty()) {
        m_ctx.fn().Mensagem(QStringLiteral("Nenhuma pasta selecionada: use Filtrar antes de imprimir."));
        return;
    }
    imprimeEtiquetas(colunas + 1, CB_Cor->isChecked());
}

void TForm_Etq::BtnPrintClick()
{
    // Any choice other than Duas Colunas, including none, prints one column.
    imprimeLivres(RBCol_L->itemIndex() == 1 ? 2 : 1);
}

void TForm_Etq::imprimeEtiquetas(int colunas, bool colorido)
{
    // The same DatasetSource is read by inspectLabels and then lent to the report; it lives on the
    // stack until the preview returns, as labelReport requires. Any exception restores the cursor
    // and shows a generic message.
    try {
        UFunction::Muda_Cursor(QStringLiteral("Ampuleta"));
        report::DatasetSource rows(m_ctx.dm()->QAcao);
        // Folders labelled without a city or without a year picture are named.
        const labels::LabelNotes notes = labels::inspectLabels(rows);
        UFunction::Muda_Cursor(QStringLiteral("Normal"));
        for (const QString& aviso : notes.messages())
            m_ctx.fn().Mensagem(aviso);
        const std::unique_ptr<report::Report> r = labels::labelReport(&rows, {colunas, colorido});
        // The report is passed by reference and destroyed when this block ends.
        m_ctx.dialogs().printPreview(this, *r);
    } catch (...) {
        UFunction::Muda_Cursor(QStringLiteral("Normal"));
        m_ctx.fn().Mensagem(QStringLiteral("Houve um ERRO, Favor contatar o Desenvolvedor"));
    }
}

void TForm_Etq::imprimeLivres(int colunas)
{
    // An empty editor sends an empty string, so its box stays empty.
    const auto texto = [](RichTextEdit* e) { return e->document()->isEmpty() ? QString() : e->toHtml(); };
    try {
        const std::unique_ptr<report::Report> r = labels::freeLabelReport(colunas, texto(RE_1), texto(RE_2));
        m_ctx.dialogs().printPreview(this, *r);
    } catch (...) {
        m_ctx.fn().Mensagem(QStringLiteral("Houve um ERRO, Favor contatar o Desenvolvedor"));
    }
}

// ---------------------------------------------------------------- free-label editors

RichTextEdit* TForm_Etq::editorAtivo() const
{
    // May return null; every caller in this class checks for it.
    return ToolBar1->currentEditor();
}

namespace {

const QString kFiltroArquivos = QStringLiteral("Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT");

} // namespace

void TForm_Etq::abreArquivo()
{
    const QString path = m_ctx.dialogs().openFile(this, QStringLiteral("Abrir"), kFiltroArquivos);
    if (path.isEmpty())
        return;
    QString erro;
    // Loading always goes into RE_1; a failure shows the error text and leaves the title
    // unchanged.
    if (!RE_1->loadFile(path, &erro)) {
        m_ctx.fn().Mensagem(erro);
        return;
    }
    // The path in the title is the name salvaArquivo offers for saving.
    setWindowTitle(path);
}

void TForm_Etq::salvaArquivo()
{
    const QString path = m_ctx.dialogs().saveFile(this, QStringLiteral("Salvar"), kFiltroArquivos, windowTitle());
    if (path.isEmpty())
        return;
    QString erro;
    // Only RE_1 is saved; the second editor's text is not written.
    if (!RE_1->saveFile(path, &erro)) {
        m_ctx.fn().Mensagem(erro);
        return;
    }
    setWindowTitle(path);
}

} // namespace ulvex
