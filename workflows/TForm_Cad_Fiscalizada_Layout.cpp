// Inspected-entities window: building the controls.

#include "workflows/TForm_Cad_Fiscalizada.h"

#include "workflows/Campos.h"

#include "data/module/TDM1.h"
#include "dataui/dataaware/DBControls.h"
#include "dataui/dataaware/DBGrid.h"
#include "dataui/dataaware/DBNavigator.h"
#include "dataui/recordwindow/Botoes.h"
#include "widgets/PanelColor.h"

#include "core/AppContext.h"
#include "core/Colors.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ulvex {

namespace {

// Colour of the bottom panel of the list page, turned into a QColor by colorFromBgr in
// criaPaginaLista; kCorDBN is used the same way for the navigator panel in criaPaginaExcel.
constexpr qint32 kCorExp = 8421376;      // 0x808000
constexpr qint32 kCorDBN = 10789024;     // 0xA4A0A0
const QString kTab = QString::fromUtf8(TForm_Cad_Fiscalizada::kTabela);

// A caption above its control, in a grid cell.
QWidget* comLegenda(QWidget* parent, const QString& legenda, QWidget* controle, QLabel** label = nullptr)
{
    // Builds a zero-margin box holding a caption with the control 1 pixel beneath it, and returns
    // the box for a grid cell. The control is reparented into the box, so callers may create it
    // with no parent. When `label` is given, it receives the caption, as the OBSERVAÇÃO box does
    // for LObs.
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(1);
    auto* l = new QLabel(legenda, box);
    // The buddy lets a mnemonic in the caption move focus to the control.
    l->setBuddy(controle);
    v->addWidget(l);
    // Reparenting also works for a composite control. The POTÊNCIA row widget, which already holds
    // DBEdit7 and its "Watts." label, moves into the box as a whole.
    controle->setParent(box);
    v->addWidget(controle);
    if (label)
        *label = l;
    return box;
}

// Makes an unparented DBEdit named `nome`. It is bound to `coluna` only when a dataset exists, so
// with no data module the page still builds, with unbound edits. Its parent comes later from
// comLegenda or from the caller.
DBEdit* campo(const char* nome, Dataset* ds, const QString& coluna)
{
    auto* e = new DBEdit;
    e->setObjectName(QString::fromLatin1(nome));
    if (ds)
        e->setField(ds, coluna);
    return e;
}

} // namespace

// Must run after RecordWindow has installed its layout: the menu bar is put on that layout through
// a static_cast, which requires the layout to be a QVBoxLayout.
void TForm_Cad_Fiscalizada::criaMenu()
{
    Menu_Fisc = new QMenuBar(this);
    Menu_Fisc->setObjectName(QStringLiteral("Menu_Fisc"));
    Imprimir1 = Menu_Fisc->addAction(QStringLiteral("Im&primir"));
    Imprimir1->setObjectName(QStringLiteral("Imprimir1"));
    Opes1 = Menu_Fisc->addMenu(QStringLiteral("&Opções"));
    Opes1->setObjectName(QStringLiteral("Opes1"));
    GrupoAnos = new QActionGroup(this);
    // Exclusive, so checking one year item unchecks the one checked before.
    GrupoAnos->setExclusive(true);
    // Makes one checkable action per item of itensMenuAno and appends it to itensAno in the same
    // order, so an action's position matches its CBAno index. Item 0 is named AtHoje1; item i is
    // named from anoDoIndice(i), so the 2002 item becomes Ano20021.
    const QStringList itens = itensMenuAno();
    for (int i = 0; i < itens.size(); ++i) {
        QAction* a = Opes1->addAction(itens[i]);
        a->setObjectName(i == 0 ? QStringLiteral("AtHoje1")
                                : QStringLiteral("Ano") + QString::number(anoDoIndice(i)) + QLatin1Char('1'));
        a->setCheckable(true);
        GrupoAnos->addAction(a);
        itensAno << a;
        // `i` is captured by value, so each action hands its own index to escolheAnoNoMenu.
        connect(a, &QAction::triggered, this, [this, i] { escolheAnoNoMenu(i); });
    }
    Sair1 = Menu_Fisc->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    // Going through QDialog::close, the Sair command passes through closeEvent like any other
    // close of the window.
    connect(Sair1, &QAction::triggered, this, &QDialog::close);
    static_cast<QVBoxLayout*>(layout())->setMenuBar(Menu_Fisc);
}

void TForm_Cad_Fiscalizada::criaPainelAno()
{
    // The year row: the "Selecione o Ano:" caption, CBAno and the search-mode radio group. It is
    // inserted at index 0 of the window's vertical layout, so it sits above everything
    // RecordWindow placed there.
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* h = new QHBoxLayout(Panel2);
    h->setContentsMargins(8, 4, 8, 4);
    auto* rotulo = new QLabel(QStringLiteral("Selecione o Ano:"), Panel2);
    rotulo->setObjectName(QStringLiteral("Label1"));
    CBAno = new QComboBox(Panel2);
    CBAno->setObjectName(QStringLiteral("CBAno"));
    // CBAno's items come from itensCBAno, while the menu items come from itensMenuAno.
    CBAno->addItems(itensCBAno());
    CBAno->setMinimumWidth(130);
    rotulo->setBuddy(CBAno);
    RB_Pesquisa = new QGroupBox(QStringLiteral("Localizar Dados"), Panel2);
    RB_Pesquisa->setObjectName(QStringLiteral("RB_Pesquisa"));
    auto* rb = new QHBoxLayout(RB_Pesquisa);
    rb->setContentsMargins(8, 2, 8, 2);
    grupoPesquisa = new QButtonGroup(this);
    const QStringList opcoes = {QStringLiteral("Denúncia"), QStringLiteral("Pasta"), QStringLiteral("Nenhum")};
    // Button ids 0, 1 and 2 follow the order Denúncia, Pasta, Nenhum, and object names are
    // RB_Pesquisa0 to RB_Pesquisa2. No button is checked here.
    for (int i = 0; i < opcoes.size(); ++i) {
        auto* r = new QRadioButton(opcoes[i], RB_Pesquisa);
        r->setObjectName(QStringLiteral("RB_Pesquisa%1").arg(i));
        grupoPesquisa->addButton(r, i);
        rb->addWidget(r);
    }
    h->addWidget(rotulo);
    h->addWidget(CBAno);
    h->addSpacing(20);
    h->addWidget(RB_Pesquisa);
    h->addStretch();
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, Panel2);
}

void TForm_Cad_Fiscalizada::criaPaginaDados()
{
    // Null when there is no data module. Every binding below is guarded on it, so the page is
    // still built without data.
    Dataset* ds = context().dm() ? context().dm()->Ds_Fiscalizadas : nullptr;
    GB_Dados->setTitle(QStringLiteral("Dados da Entidade."));
    auto* g = new QGridLayout(GB_Dados);
    g->setContentsMargins(10, 8, 10, 10);
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(5);

    DBText1 = campo("DBText1", ds, QStringLiteral("Código"));
    DBText1->setReadOnly(true);
    DBText1->setFrame(false);
    QFont negrito = DBText1->font();
    negrito.setBold(true);
    DBText1->setFont(negrito);
    DBText1->setFocusPolicy(Qt::NoFocus);
    DBText1->setMaximumWidth(80);
    // Created without a parent, because comLegenda gives it one. The grid's DATA cell shows this
    // picker.
    Data = seletorData(nullptr, "Data");
    Data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // DBEdit2 holds the Data field and is paired with the picker by pairDatePicker; the link is
    // kept in m_data. It gets GB_Dados as parent but is not placed in the grid.
    DBEdit2 = campo("DBEdit2", ds, QStringLiteral("Data"));
    DBEdit2->setParent(GB_Dados);
    m_data = pairDatePicker(Data, DBEdit2);
    DBEDenuncia = campo("DBEDenuncia", ds, QStringLiteral("DENÚNCIA/OFÍCIO"));
    DBEdit13 = campo("DBEdit13", ds, QStringLiteral("PASTA ULVEX"));
    DBEdit3 = campo("DBEdit3", ds, QStringLiteral("NOME DA ENTIDADE"));
    DBEdit4 = campo("DBEdit4", ds, QStringLiteral("ENDEREÇO"));
    DBEdit5 = campo("DBEdit5", ds, QStringLiteral("CIDADE"));
    DBEdit6 = campo("DBEdit6", ds, QStringLiteral("FREQUÊNCIA"));
    DBEdit7 = campo("DBEdit7", ds, QStringLiteral("POTÊNCIA"));
    DBEdit8 = campo("DBEdit8", ds, QStringLiteral("ATIVIDADE"));
    DBEdit9 = campo("DBEdit9", ds, QStringLiteral("MISSÃO"));
    Obs = new DBMemo;
    Obs->setObjectName(QStringLiteral("Obs"));
    if (ds)
        Obs->setField(ds, QStringLiteral("OBSERVAÇÃO"));
    Obs->setFixedHeight(84);
    DBEdit10 = campo("DBEdit10", ds, QStringLiteral("FISCAIS"));
    DBGFunc = new DBGrid;
    DBGFunc->setObjectName(QStringLiteral("DBGFunc"));
    // A read-only, row-selecting list of QFunc showing only NOME, captioned FISCAL and 190 wide.
    // It is the list escolheFiscal reads its current row from.
    DBGFunc->setReadOnly(true);
    DBGFunc->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGFunc->setMinimumHeight(110);
    if (context().dm()) {
        DBGFunc->setDataset(context().dm()->QFunc);
        DBGFunc->setColumns({{QStringLiteral("NOME"), QStringLiteral("FISCAL"), 190, true}});
    }
    CB_Tipo = new QComboBox;
    CB_Tipo->setObjectName(QStringLiteral("CB_Tipo"));
    CB_Tipo->addItems({QStringLiteral("Alameda"), QStringLiteral("Avenida"), QStringLiteral("Beco"),
                       QStringLiteral("Estrada"), QStringLiteral("Praça"), QStringLiteral("Rodovia"),
                       QStringLiteral("Rua"), QStringLiteral("Travessa"), QStringLiteral("Viela")});
    // CB_Tipo is bound to no field; it starts on "Rua".
    CB_Tipo->setCurrentText(QStringLiteral("Rua"));
    DBEdit1 = campo("DBEdit1", ds, QStringLiteral("SERVIÇO"));
    DBEdit11 = campo("DBEdit11", ds, QStringLiteral("REPRESENTANTE"));
    DBEdit14 = campo("DBEdit14", ds, QStringLiteral("CPF REPRESENTANTE"));
    DBEdit15 = campo("DBEdit15", ds, QStringLiteral("ENDEREÇO REPRESENTANTE"));
    DBEdit16 = campo("DBEdit16", ds, QStringLiteral("CPF_CNPJ DA ENTIDADE"));
    DBEdit18 = campo("DBEdit18", ds, QStringLiteral("I_AERONALTICA"));
    DBEdit19 = campo("DBEdit19", ds, QStringLiteral("REGIÃO"));
    DBEFiscalA = new DBLookupComboBox;
    DBEFiscalA->setObjectName(QStringLiteral("DBEFiscalA"));
    DBEFiscalB = new DBLookupComboBox;
    DBEFiscalB->setObjectName(QStringLiteral("DBEFiscalB"));
    // Both lookups list QFunc's NOME and store that same NOME into FISCAL A or FISCAL B, so the
    // record keeps the inspector's name rather than a code.
    if (ds && context().dm()) {
        DBEFiscalA->setList(context().dm()->QFunc, QStringLiteral("NOME"), QStringLiteral("NOME"));
        DBEFiscalA->setField(ds, QStringLiteral("FISCAL A"));
        DBEFiscalB->setList(context().dm()->QFunc, QStringLiteral("NOME"), QStringLiteral("NOME"));
        DBEFiscalB->setField(ds, QStringLiteral("FISCAL B"));
    }

    // The power reads in watts.
    auto* potencia = new QWidget;
    auto* ph = new QHBoxLayout(potencia);
    ph->setContentsMargins(0, 0, 0, 0);
    ph->addWidget(DBEdit7);
    auto* watts = new QLabel(QStringLiteral("Watts."), potencia);
    watts->setObjectName(QStringLiteral("LWatts"));
    watts->setFont(negrito);
    ph->addWidget(watts);

    // A grid of four columns. The name and the address each span two columns of row 1.
    g->addWidget(comLegenda(GB_Dados, QStringLiteral("Código"), DBText1), 0, 0);
    g->addWidget(comLegenda(GB_Dados, QStringLiteral("DATA"), Data), 0, 1);
    g->addWidget(comLegenda(GB_Dados, QStringLiteral("DENÚNCIA/OFÍCIO"), DBEDenuncia), 0, 2);
    g->addWidget(comLegenda(GB_Dados, QStringLiteral("PASTA ULVEX"), DBEdit13), 0, 3);
    g->addWidget(comLegenda(GB_Dados, QStringLiteral("NOME DA ENTIDADE"), DBEdit3), 1, 0, 1, 2);
    g->addWidget(comLegenda(GB_Dados, QStringLiteral("ENDEREÇO"), DBEdit4), 1, 2, 1, 2);
    g->addWidget(comLegenda(GB_Dados, QStringLiteral("CIDADE"), DBEdit5), 2, 0);
    g->addWidget(comLegenda(GB_Dados, QStringLiteral("FREQUÊNCIA"), DBEdit6), 2, 1);
    g->addWidget(comLegenda(GB_Dados, QStringLiteral("POTÊNCIA"), potencia), 2, 2);
    g->addWidget(comLegenda(GB_Dados, QStringLiteral("ATIVIDADE"), DBEdit8), 2, 3);
    g->addWidget(comLegenda(GB_Dados, QStringLiteral("MISSÃO"), DBEdit9), 3, 0);
    g->addWidget(comLegenda(GB_Dados, QStringLiteral("SERVIÇO"), DBEdit1), 3, 1);
    g->addWidget(comLegenda(GB_Dados, QStringLiteral("LOGRADOURO"), CB_Tipo), 3, 2);
    g->addWidget(comLegenda(GB_Dados, QStringLiteral("REGIÃO"), DBEdit19), 3, 3);
    g->addWidget(comLegenda(GB_Dados, QStringLiteral("REPRESENTANTE"), DBEdit11), 4, 0);
    g->addWidget(comLegenda(GB_Dados, QStringLiteral("CPF REPRESENTANTE"), DBEdit14), 4, 1);
    g->addWidget(comLegenda(GB_Dados, QStringLiteral("ENDEREÇO REPRESENTANTE"), DBEdit15), 4, 2);
    g->addWidget(comLegenda(GB_Dados, QStringLiteral("CPF CNPJ DA ENTIDADE"), DBEdit16), 4, 3);
    g->addWidget(comLegenda(GB_Dados, QStringLiteral("Inter. Aero"), DBEdit18), 5, 0);
    g->addWidget(comLegenda(GB_Dados, QStringLiteral("FISCAL A"), DBEFiscalA), 5, 1);
    g->addWidget(comLegenda(GB_Dados, QStringLiteral("FISCAL B"), DBEFiscalB), 5, 2);
    // The inspectors to pick, beside the inspection team and the observation
    // while an entity is being edited.
    g->addWidget(DBGFunc, 6, 0, 2, 1);
    m_caixaFiscais = comLegenda(GB_Dados, QStringLiteral("FISCAIS"), DBEdit10);
    m_caixaObs = comLegenda(GB_Dados, QStringLiteral("OBSERVAÇÃO"), Obs, &LObs);
    g->addWidget(m_caixaFiscais, 6, 1, 1, 3);
    g->addWidget(m_caixaObs, 7, 1, 1, 3);
    // LObs exists only once comLegenda has filled it, so it is named here, after that call.
    LObs->setObjectName(QStringLiteral("LObs"));
    // Each column is at least 170 pixels wide, and all four get the same stretch.
    for (int c = 0; c < 4; ++c)
        g->setColumnMinimumWidth(c, 170);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 1);
    g->setColumnStretch(3, 1);

    // The outcome commands on the observation.
    ObsMenu = new QMenu(this);
    ObsMenu->setObjectName(QStringLiteral("ObsMenu"));
    // One row per outcome command: the member to receive the action, its object name, its caption
    // and the phrase it adds. For example, Lacrado calls resultado(" LACRADO em "), which per the
    // header appends that phrase and the picker's date to the observation.
    const struct {
        QAction** item;
        const char* nome;
        const char* legenda;
        const char* frase;
    } itens[] = {
        {&Lacrado1, "Lacrado1", "Lacrado", " LACRADO em "},
        {&Qualificado1, "Qualificado1", "Qualificado", " QUALIFICADO em "},
        {&Desativado1, "Desativado1", "Desativado", " DESATIVADO em "},
        {&NoLocalizado1, "NoLocalizado1", "Não Localizado", " NÃO LOCALIZADO em "},
        {&Apreendido1, "Apreendido1", "Apreendido", " APREENDIDO em "},
        {&Comunicado1, "Comunicado1", "Comunicado", " FOI COMUNICADO em "},
        {&MBA1, "MBA1", "MBA", " Executado MBA em "},
    };
    for (const auto& i : itens) {
        QAction* a = ObsMenu->addAction(QString::fromUtf8(i.legenda));
        a->setObjectName(QString::fromLatin1(i.nome));
        const QString frase = QString::fromUtf8(i.frase);
        // The phrase is captured by value, so each action keeps its own text after the table goes
        // out of scope.
        connect(a, &QAction::triggered, this, [this, frase] { resultado(frase); });
        *i.item = a;
    }
    // A right-click on Obs opens ObsMenu at the click point, mapped from Obs's coordinates to the
    // screen.
    Obs->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Obs, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ObsMenu->popup(Obs->mapToGlobal(pos)); });

    // Tab order as the entity is typed.
    const QList<QWidget*> ordem = {DBText1, Data,   DBEDenuncia, DBEdit13, DBEdit3,  DBEdit4,  DBEdit5,
                                   DBEdit6, DBEdit7, DBEdit8,    DBEdit9,  Obs,      DBEdit10, DBGFunc,
                                   CB_Tipo, DBEdit1, DBEdit11,   DBEdit14, DBEdit15, DBEdit16, DBEdit18,
                                   DBEdit19, DBEFiscalA, DBEFiscalB};
    // The order follows the grid, except that DBText1 stays first even though it takes no focus.
    // The observation and FISCAIS come before the inspector list, and the inspector lookups come
    // last. setFirstField then puts DBEDenuncia in front.
    ordemDeTabulacao(ordem);
    setFirstField(DBEDenuncia);
}

// Columns of the list grid. Código and OBSERVAÇÃO are given -1 instead of a width, and OBSERVAÇÃO
// is the only one with false as its fourth value.
void TForm_Cad_Fiscalizada::criaPaginaLista()
{
    DBLG->setColumns({
        {QStringLiteral("Código"), {}, -1, true},
        {QStringLiteral("PASTA ULVEX"), {}, 77, true},
        {QStringLiteral("Data"), {}, 65, true},
        {QStringLiteral("NOME DA ENTIDADE"), {}, 250, true},
        {QStringLiteral("CPF_CNPJ DA ENTIDADE"), {}, 100, true},
        {QStringLiteral("ENDEREÇO"), {}, 250, true},
        {QStringLiteral("CIDADE"), {}, 250, true},
        {QStringLiteral("FREQUÊNCIA"), {}, 40, true},
        {QStringLiteral("SERVIÇO"), {}, 100, true},
        {QStringLiteral("POTÊNCIA"), {}, 40, true},
        {QStringLiteral("ATIVIDADE"), {}, 40, true},
        {QStringLiteral("MISSÃO"), {}, 40, true},
        {QStringLiteral("FISCAIS"), {}, 100, true},
        {QStringLiteral("REPRESENTANTE"), {}, 100, true},
        {QStringLiteral("CPF REPRESENTANTE"), {}, 70, true},
        {QStringLiteral("ENDEREÇO REPRESENTANTE"), {}, 250, true},
        {QStringLiteral("OBSERVAÇÃO"), {}, -1, false},
        {QStringLiteral("DENÚNCIA/OFÍCIO"), {}, 100, true},
    });
    // The bottom panel of the list: leaving a filter, and the export.
    Panel1->setObjectName(QStringLiteral("PainelExp"));
    setPanelColor(Panel1, colorFromBgr(kCorExp));
    // Requires Panel1's layout to be a QHBoxLayout. Every layout item is removed and deleted, but
    // deleting a QLayoutItem leaves its widget alone, so BtnFechar survives as Panel1's child and
    // is reparented into GB_Ex below.
    auto* h = static_cast<QHBoxLayout*>(Panel1->layout());
    while (h->count() > 0)
        delete h->takeAt(0);
    GB_Ex = new QGroupBox(Panel1);
    GB_Ex->setObjectName(QStringLiteral("GB_Ex"));
    auto* ex = new QHBoxLayout(GB_Ex);
    ex->setContentsMargins(6, 4, 6, 4);
    BtnFechar->setParent(GB_Ex);
    BtnExpExcel = botaoRegistro(GB_Ex, "BtnExpExcel", QStringLiteral("Exportar para Excel"));
    // Wide enough for the text "Cancelar Exportar" plus 40 pixels, so a caption up to that length
    // fits without the button resizing.
    BtnExpExcel->setFixedWidth(BtnExpExcel->fontMetrics().horizontalAdvance(QStringLiteral("Cancelar Exportar")) + 40);
    PBExporta = new QProgressBar(GB_Ex);
    PBExporta->setObjectName(QStringLiteral("PBExporta"));
    PBExporta->setFixedWidth(180);
    // Hidden when built; nothing here shows it again.
    PBExporta->hide();
    ex->addWidget(BtnFechar);
    ex->addWidget(BtnExpExcel);
    ex->addWidget(PBExporta);
    // A stretch on each side centres GB_Ex in the panel.
    h->addStretch();
    h->addWidget(GB_Ex);
    h->addStretch();
    // The panel is fixed to the group box's preferred height plus 8 pixels, so the list above
    // takes the rest of the page.
    Panel1->setFixedHeight(GB_Ex->sizeHint().height() + 8);
    connect(BtnExpExcel, &QPushButton::clicked, this, &TForm_Cad_Fiscalizada::BtnExpExcelClick);
}

void TForm_Cad_Fiscalizada::criaPaginaExcel()
{
    // The same Ds_Fiscalizadas as the edit page, so a cell changed here is a change to the record
    // the edit page shows.
    Dataset* ds = context().dm() ? context().dm()->Ds_Fiscalizadas : nullptr;
    Pag_Excel = new QWidget;
    Pag_Excel->setObjectName(QStringLiteral("Pag_Excel"));
    // Appended after the pages RecordWindow already has.
    Pag_Control->addTab(Pag_Excel, QStringLiteral("Edição Formato EXCEL"));
    auto* v = new QVBoxLayout(Pag_Excel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    DBGrid1 = new DBGrid(Pag_Excel);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataset(ds);
    // Editable, unlike DBGFunc. It lists 22 columns, all given -1 for width, including the REGIÃO,
    // I_AERONALTICA and FISCAL A/B fields that the list page omits.
    DBGrid1->setReadOnly(false);
    QList<GridColumn> colunas;
    for (const char* c : {"Código", "Data", "NOME DA ENTIDADE", "CPF_CNPJ DA ENTIDADE", "ENDEREÇO", "CIDADE",
                          "FREQUÊNCIA", "SERVIÇO", "POTÊNCIA", "ATIVIDADE", "MISSÃO", "FISCAIS", "REPRESENTANTE",
                          "CPF REPRESENTANTE", "ENDEREÇO REPRESENTANTE", "OBSERVAÇÃO", "DENÚNCIA/OFÍCIO",
                          "PASTA ULVEX", "REGIÃO", "I_AERONALTICA", "FISCAL A", "FISCAL B"})
        colunas.append({QString::fromUtf8(c), {}, -1, true});
    DBGrid1->setColumns(colunas);
    v->addWidget(DBGrid1, 1);
    Painel_DBN = new QWidget(Pag_Excel);
    Painel_DBN->setObjectName(QStringLiteral("Painel_DBN"));
    setPanelColor(Painel_DBN, colorFromBgr(kCorDBN));
    auto* h = new QHBoxLayout(Painel_DBN);
    h->setContentsMargins(6, 4, 6, 4);
    DBN = new DBNavigator(Painel_DBN);
    DBN->setObjectName(QStringLiteral("DBN"));
    // The navigator moves over the same dataset as the grid above it.
    DBN->setDataset(ds);
    h->addWidget(DBN);
    h->addStretch();
    v->addWidget(Painel_DBN);
}

} // namespace ulvex
