/*
 * Manages the employee (inspector) registry: a RecordWindow over the data module's QFunc, bound to
 * table FISCAL and loaded with the query ordered by name. The constructor builds the fields, the
 * list columns and two connections: a row change and each change of the SAIDA text re-sync the
 * leaving-date controls. The box "Gravar Saida" decides in validar whether the picker's date or
 * null is written to SAIDA. A confirmed save and a double-click on the counter panel both reload
 * the query through reabre. QFunc is never closed by this window, so closing it cancels any change
 * still open on that dataset.
 */
#include "workflows/TForm_Cad_Func.h"

#include "workflows/Campos.h"

#include "access/core/UserControl.h"
#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/UFunction.h"
#include "data/module/TDM1.h"
#include "dataui/dataaware/DBControls.h"
#include "dataui/dataaware/DBGrid.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>

namespace ulvex {

namespace {
// The base query, set in the constructor and used again by reabre.
const QString kConsulta = QStringLiteral("Select * FROM FISCAL order by nome");
const QString kNome = QStringLiteral("NOME");
const QString kSaida = QStringLiteral("SAIDA");
} // namespace

TForm_Cad_Func::TForm_Cad_Func(AppContext& ctx, QWidget* parent) : RecordWindow(ctx, parent)
{
    setObjectName(QStringLiteral("Form_Cad_Func"));
    setWindowTitle(QStringLiteral("Cadastro de Funcionários."));
    GB_Dados->setTitle(QStringLiteral("Dados"));
    // Pag_L names the inherited Pag_Lg page; it does not add a new one.
    Pag_L = Pag_Lg;
    Pag_L->setObjectName(QStringLiteral("Pag_L"));
    Pag_Control->setTabText(Pag_Control->indexOf(Pag_L), QStringLiteral("Lista Geral"));
    PQuant->setObjectName(QStringLiteral("Panel2"));
    // Needed for eventFilter: a double-click on this panel reloads the list.
    PQuant->installEventFilter(this);
    retiraDaNavegacao(*this, BtnRefreh);
    retiraDaNavegacao(*this, BtnFiltrar);
    setBaseQuery(kConsulta);
    setTexts({QStringLiteral("Entre com Algum Dado do Funcionário."),
              QStringLiteral("Este Funcionário não foi Encontrado."),
              QStringLiteral("Você não tem Autorização para REGISTROS")});
    setFeatures(RowColouring | Keys);
    // QFunc stays open when this window closes. The inspected-entities window also reads it,
    // through DBGFunc and the FISCAL A/B lookups.
    setClosesDataset(false);
    addPanelColour(QStringLiteral("Form_Cad_Func_Painel_Dados"), Painel_Dados);
    TDM1* dm = ctx.dm();
    Dataset* ds = dm ? dm->QFunc : nullptr;
    setDataset(ds, QStringLiteral("FISCAL"));
    setCodeField(QStringLiteral("CODIGO"));

    auto* grid = gradeDeCampos(GB_Dados);
    auto edit = [&](const char* name, const char* field, int width) {
        return campoTexto(GB_Dados, name, ds, QString::fromUtf8(field), width);
    };
    DBText1 = edit("DBText1", "CODIGO", 80);
    DBText1->setReadOnly(true);
    DBText1->setFrame(false);
    DBText1->setFocusPolicy(Qt::NoFocus);
    QFont f = DBText1->font();
    f.setBold(true);
    f.setPixelSize(16);
    DBText1->setFont(f);
    DBText1->setStyleSheet(QStringLiteral("background: transparent"));
    DBEdit2 = edit("DBEdit2", "NOME", 300);
    DBEdit3 = edit("DBEdit3", "CREDENCIAL", 110);
    DBEdit4 = edit("DBEdit4", "FONE", 120);
    DBEdit5 = edit("DBEdit5", "EMAIL", 240);
    DBEdit1 = edit("DBEdit1", "RUA", 300);
    DBEdit6 = edit("DBEdit6", "NUM", 70);
    DBEdit7 = edit("DBEdit7", "COMPL", 120);
    DBEdit8 = edit("DBEdit8", "BAIRRO", 200);
    Cidade = new DBLookupComboBox(GB_Dados);
    Cidade->setObjectName(QStringLiteral("Cidade"));
    Cidade->setMaxVisibleItems(20);
    if (dm)
        Cidade->setList(dm->QCid, QStringLiteral("CodCid"), QStringLiteral("Município"));
    // Bound even when `ds` is null, unlike the list, which is set only with a data module.
    Cidade->setField(ds, QStringLiteral("CIDADE"));
    DBEdit9 = edit("DBEdit9", "CEP", 100);
    DBEdit10 = edit("DBEdit10", "FONER", 120);
    DBEdit11 = edit("DBEdit11", "FONEC", 120);
    VSaida = new QCheckBox(QStringLiteral("Gravar Saida"), GB_Dados);
    VSaida->setObjectName(QStringLiteral("VSaida"));
    // Datai and Dataf are the text edits bound to INICIO and SAIDA. Each is paired with a picker,
    // DTi or DTf, which the grid shows under the captions.
    Datai = edit("Datai", "INICIO", 0);
    DTi = seletorData(GB_Dados, "DTi");
    pairDatePicker(DTi, Datai);
    Dataf = edit("Dataf", "SAIDA", 0);
    DTf = seletorData(GB_Dados, "DTf");
    pairDatePicker(DTf, Dataf);

    campoComRotulo(grid, DBText1, QStringLiteral("CODIGO"), 0, 0);
    campoComRotulo(grid, DBEdit2, QStringLiteral("NOME"), 0, 1, 2);
    campoComRotulo(grid, DBEdit3, QStringLiteral("CREDENCIAL"), 0, 3);
    campoComRotulo(grid, DBEdit4, QStringLiteral("FONE"), 1, 0);
    campoComRotulo(grid, DBEdit5, QStringLiteral("EMAIL"), 1, 1, 2);
    campoComRotulo(grid, DBEdit1, QStringLiteral("RUA"), 2, 0, 2);
    campoComRotulo(grid, DBEdit6, QStringLiteral("NUMERO"), 2, 2);
    campoComRotulo(grid, DBEdit7, QStringLiteral("COMPLEMENTO"), 2, 3);
    campoComRotulo(grid, DBEdit8, QStringLiteral("BAIRRO"), 3, 0);
    campoComRotulo(grid, Cidade, QStringLiteral("CIDADE"), 3, 1, 2);
    campoComRotulo(grid, DBEdit9, QStringLiteral("CEP"), 3, 3);
    campoComRotulo(grid, DBEdit10, QStringLiteral("FONE RESIDENCIAL"), 4, 0);
    campoComRotulo(grid, DBEdit11, QStringLiteral("CELULAR"), 4, 1);
    campoComRotulo(grid, DTi, QStringLiteral("INICIO"), 5, 0);
    // The SAIDA caption is kept so that mostraCamposSaida can hide it along with DTf and VSaida.
    LSaida = campoComRotulo(grid, DTf, QStringLiteral("SAIDA"), 5, 1);
    LSaida->setObjectName(QStringLiteral("LSaida"));
    // Rows 11 and 12 sit after row 5 with no widgets between them; empty grid rows take no height.
    grid->addWidget(VSaida, 11, 2, Qt::AlignLeft);
    grid->addWidget(Datai, 12, 0);
    grid->addWidget(Dataf, 12, 1);
    ordemDeTabulacao({DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit1, DBEdit6, DBEdit7, DBEdit8, Cidade, DBEdit9,
                            DBEdit10, DBEdit11, VSaida, DTi, DTf});
    setFirstField(DBEdit2);

    DBLG->setColumns({{QStringLiteral("CODIGO"), QString(), -1},
                      {QStringLiteral("NOME"), QString(), 150},
                      {QStringLiteral("CREDENCIAL"), QString(), 70},
                      {QStringLiteral("FONE"), QString(), 60},
                      {QStringLiteral("EMAIL"), QString(), 150},
                      {QStringLiteral("INICIO"), QString(), 65},
                      {QStringLiteral("SAIDA"), QString(), 65},
                      {QStringLiteral("RUA"), QString(), 150},
                      {QStringLiteral("NUM"), QString(), -1},
                      {QStringLiteral("COMPL"), QString(), 100},
                      {QStringLiteral("BAIRRO"), QString(), 150},
                      {QStringLiteral("CIDADE"), QString(), -1, false},
                      {QStringLiteral("CEP"), QString(), -1},
                      {QStringLiteral("FONER"), QString(), -1},
                      {QStringLiteral("FONEC"), QStringLiteral("CELULAR"), -1}});

    // Each move to another row re-syncs the box and the SAIDA controls.
    if (ds)
        connect(ds, &Dataset::rowChanged, this, &TForm_Cad_Func::linhaMudou);
    connect(Dataf, &QLineEdit::textChanged, this, &TForm_Cad_Func::mostraSaida);
    // Syncs the controls with the row the dataset is on when the window is built.
    linhaMudou();

    registerInContext(QStringLiteral("TForm_Cad_Func"));
    attachRights(ctx, this, QStringLiteral("Form_Cad_Func"), naDisabled);
}

TForm_Cad_Func::~TForm_Cad_Func() = default;

// Creates the window hidden, so the caller chooses when to show it.
TForm_Cad_Func* TForm_Cad_Func::criar(AppContext& ctx, QWidget* parent)
{
    auto* janela = new TForm_Cad_Func(ctx, parent);
    janela->hide();
    return janela;
}

void TForm_Cad_Func::abrir(AppContext& ctx, QWidget* parent)
{
    // Reuses the window the context already holds and creates one only when there is none, then
    // runs it modally.
    TForm_Cad_Func* janela = ctx.window<TForm_Cad_Func>();
    if (!janela)
        janela = criar(ctx, parent);
    janela->exec();
}

void TForm_Cad_Func::mostraCamposSaida(bool visivel)
{
    // Dataf is not in this list; only the picker, its caption and the box change visibility.
    for (QWidget* w : std::initializer_list<QWidget*>{DTf, LSaida, VSaida})
        w->setVisible(visivel);
}

// False when there is no dataset, the dataset is closed, SAIDA is null, or its value does not
// convert to a valid date.
bool TForm_Cad_Func::temSaida() const
{
    Dataset* ds = dataset();
    const QVariant saida = ds && ds->isOpen() ? ds->value(kSaida) : QVariant();
    return !saida.isNull() && saida.toDate().isValid();
}

// Copies a stored leaving date into DTf. The controls stay visible during Edit or Insert even
// without a date, so one can be entered.
void TForm_Cad_Func::mostraSaida()
{
    Dataset* ds = dataset();
    const bool tem = temSaida();
    if (tem)
        DTf->setDate(ds->value(kSaida).toDate());
    const bool editando = ds && (ds->state() == DatasetState::Edit || ds->state() == DatasetState::Insert);
    mostraCamposSaida(tem || editando);
}

void TForm_Cad_Func::linhaMudou()
{
    // A leaving date already stored stays when the row is confirmed, unless
    // the box is unticked.
    VSaida->setChecked(temSaida());
    mostraSaida();
}

// After the base action, the leaving-date controls are shown whatever the row holds; the same
// applies after B_AltClick and B_DelClick.
void TForm_Cad_Func::B_InsClick()
{
    RecordWindow::B_InsClick();
    mostraCamposSaida(true);
}

void TForm_Cad_Func::B_AltClick()
{
    RecordWindow::B_AltClick();
    mostraCamposSaida(true);
}

void TForm_Cad_Func::B_DelClick()
{
    RecordWindow::B_DelClick();
    mostraCamposSaida(true);
}

// The box and the controls are reset from the row as stored, undoing what the cancelled edit
// changed on them.
void TForm_Cad_Func::B_CancelClick()
{
    RecordWindow::B_CancelClick();
    linhaMudou();
}

// Runs its steps in this order. Step 2 writes SAIDA before the name is checked, so when step 3
// fails, the buffer already holds the new SAIDA. Returns false, saving nothing, when there is no
// dataset or no data module.
bool TForm_Cad_Func::validar()
{
    Dataset* ds = dataset();
    TDM1* dm = context().dm();
    if (!ds || !dm)
        return false;
    const QString nome = ds->text(kNome);
    // 1. Another employee whose name holds the first 8 characters of this one.
    if (ds->state() == DatasetState::Insert && !nome.trimmed().isEmpty()
        && dm->Procura_Registros(QStringLiteral("FISCAL"), kNome, nullptr, dm->QAcao, nome.left(8))) {
        const auto resposta = context().dialogs().question(
            this, QString::fromLatin1(kTituloAplicacao),
            QStringLiteral("Este Funcionário ") + nome + QStringLiteral(" já é Cadastrado Deseja Duplicar?"),
            DialogService::No | DialogService::Ok, DialogService::No, DialogService::No,
            DialogService::Icon::Warning);
        if (resposta != DialogService::Ok)
            return false;
    }
    // 2. The leaving date, when "Gravar Saida" is ticked.
    ds->setValue(kSaida, VSaida->isChecked() ? QVariant(DTf->date()) : QVariant());
    // 3. The name.
    if (nome.trimmed().isEmpty()) {
        context().fn().Mensagem(QStringLiteral("Favor preencher o Nome do funcionário"));
        DBEdit2->setFocus();
        return false;
    }
    return true;
}

void TForm_Cad_Func::B_ConfClick()
{
    Dataset* ds = dataset();
    // The state is read before the base confirm because the save is recognised only as a change
    // from Edit or Insert to Browse. A failed validation leaves Edit in place, so no reload
    // follows.
    const DatasetState antes = ds ? ds->state() : DatasetState::Inactive;
    RecordWindow::B_ConfClick();
    const bool gravou = (antes == DatasetState::Edit || antes == DatasetState::Insert) && ds
                        && ds->state() == DatasetState::Browse;
    if (gravou)
        reabre();
    linhaMudou();
}

// Closing and resetting the command text to the base query drops any narrowed result from
// B_LocClick. When opening fails, its message is shown and the counter and controls are still
// refreshed.
void TForm_Cad_Func::reabre()
{
    Dataset* ds = dataset();
    if (!ds)
        return;
    ds->close();
    ds->setCommandText(baseQuery());
    sql::Status st = ds->open();
    if (!st)
        context().fn().Mensagem(st.message());
    atualizarContador();
    linhaMudou();
}

void TForm_Cad_Func::B_LocClick()
{
    const QString padrao = QStringLiteral("Informação a Ser Procurado");
    const QString resposta = context().dialogs().input(
        this, QStringLiteral("Localizar"), QStringLiteral("Entre com Algum Dado do Funcionário."), padrao);
    TDM1* dm = context().dm();
    // Leaving the default text unchanged ends the search with nothing done.
    if (resposta == padrao || !dm || !dataset())
        return;
    UFunction::Muda_Cursor(QStringLiteral("Sql"));
    // The search runs on QFunc as a query: the table's own columns.
    if (dm->Procura_Registros(QStringLiteral("Fiscal"), QStringLiteral("todos"), nullptr, dataset(), resposta)) {
        modoNavegacao();
    } else {
        // The cursor goes back to normal before the message, and again after both outcomes.
        UFunction::Muda_Cursor(QStringLiteral("Normal"));
        context().fn().Mensagem(QStringLiteral("Este Funcionário não foi Encontrado."));
    }
    UFunction::Muda_Cursor(QStringLiteral("Normal"));
    atualizarContador();
    linhaMudou();
}

void TForm_Cad_Func::showEvent(QShowEvent* event)
{
    // The city list reads the cities, which another window may have closed.
    if (TDM1* dm = context().dm(); dm && !dm->QCid->isOpen())
        dm->Abre_Municipios();
    RecordWindow::showEvent(event);
}

void TForm_Cad_Func::closeEvent(QCloseEvent* event)
{
    // The window stays for the run and QFunc stays open for the other
    // windows: a change left half done is dropped, not left pending on them.
    if (Dataset* ds = dataset()) {
        // A change still open on QFunc is cancelled. The window is then put back in navigation
        // mode before the base close.
        if (ds->state() == DatasetState::Edit || ds->state() == DatasetState::Insert)
            ds->cancel();
    }
    modoNavegacao();
    linhaMudou();
    RecordWindow::closeEvent(event);
}

bool TForm_Cad_Func::eventFilter(QObject* watched, QEvent* event)
{
    // A double-click on the counter panel reloads the list and is consumed; every other event goes
    // to RecordWindow.
    if (watched == PQuant && event->type() == QEvent::MouseButtonDblClick) {
        reabre();
        return true;
    }
    return RecordWindow::eventFilter(watched, event);
}

} // namespace ulvex
