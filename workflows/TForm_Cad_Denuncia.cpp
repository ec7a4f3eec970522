/*
 * Builds the complaints record window and its overrides of the record-window pattern. The
 * constructor sets up the pattern (base query, texts, features, search mode, panel colours,
 * dataset), opens the lookup lists, builds the menu and both pages, adds the extra buttons and
 * connects the region display. mostraRegiao derives the region and regional shown from the city in
 * DBLCid. gravaRegiao writes them into the row, but only while it is being edited or inserted. The
 * button overrides set the tags of B_Alt and B_Del and then call the pattern. The show and close
 * events open and close the lookup datasets.
 */
#include "workflows/TForm_Cad_Denuncia.h"

#include "workflows/Campos.h"

#include "core/AppContext.h"
#include "core/Colors.h"
#include "core/UFunction.h"
#include "data/module/TDM1.h"
#include "dataui/dataaware/DBControls.h"
#include "dataui/dataaware/DBGrid.h"
#include "dataui/recordwindow/Botoes.h"
#include "richtext/RichTextStatusBar.h"
#include "widgets/PanelColor.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>

namespace ulvex {

namespace {

const QString kTabela = QStringLiteral("Denúncias");
const QString kConsultaRefresh = QStringLiteral("select * from [Denúncias]");

// Opens a lookup dataset when it is closed.
void abreSeFechado(Dataset* ds)
{
    // A null dataset is skipped, and a dataset that is already open is left as it is.
    if (ds && !ds->isOpen())
        ds->open();
}

bool mesmoTexto(const QVariant& a, const QString& b)
{
    // Compares the variant's string form without regard to case; a null variant compares as an
    // empty string.
    return a.toString().compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

TForm_Cad_Denuncia::TForm_Cad_Denuncia(AppContext& ctx, QWidget* parent) : RecordWindow(ctx, parent)
{
    setObjectName(QStringLiteral("Form_Cad_Denuncia"));
    setWindowTitle(QStringLiteral("Cadastro de Denúncias."));
    setBaseQuery(kConsultaRefresh);
    setTexts({QStringLiteral("Entre com Algum Dado da Denúncia."), QStringLiteral("Esta Aplicação não foi Encontrada."),
              QStringLiteral("Você não tem Autorização para REGISTROS")});
    setFeatures(Filter | Refresh | Keys);
    setSearchMode(QStringLiteral("DEN"));
    addPanelColour(QStringLiteral("Form_Cad_Denuncia_Painel_Dados"), Painel_Dados);
    // Painel_Dados and GB_Dados are registered under the same colour key, so they always share one
    // colour.
    addPanelColour(QStringLiteral("Form_Cad_Denuncia_Painel_Dados"), GB_Dados);
    addPanelColour(QStringLiteral("Form_Cad_Denuncia_Painel_Nav"), Painel_Nav);
    TDM1* dm = ctx.dm();
    // Without a data module the window has no dataset, which is why the later methods check
    // dataset() for null.
    setDataset(dm ? dm->DS_Denuncia : nullptr, kTabela);
    // Window created: the lookup lists open.
    abreListas();

    criaMenu();
    // The data page binds its fields to dataset() as it creates them, so this must come after
    // setDataset.
    criaPaginaDados();
    criaPaginaMissao();

    BitBtn1 = botaoNavegacao(*this, "BitBtn1", QStringLiteral("Im&primir"), B_Del);
    // BitBtn1 goes right after B_Del and BitBtn2 right after BitBtn1, which keeps the two in that
    // order.
    BitBtn2 = botaoNavegacao(*this, "BitBtn2", QStringLiteral("Pas&ta"), BitBtn1);

    // The list: several rows selected at once, no sorting, no colouring.
    DBGLista = DBLG;
    DBGLista->setObjectName(QStringLiteral("DBGLista"));
    DBGLista->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGLista->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGLista->setColumns({{QStringLiteral("Código"), QString(), -1},
                          {QStringLiteral("Protocolo"), QString(), -1},
                          {QStringLiteral("Data"), QString(), -1},
                          {QStringLiteral("ANO"), QString(), -1},
                          {QStringLiteral("ID"), QStringLiteral("FOCUS"), -1},
                          {QStringLiteral("NOME"), QString(), 200},
                          {QStringLiteral("FREQUÊNCIA"), QString(), -1},
                          {QStringLiteral("UNIDADE"), QString(), -1},
                          {QStringLiteral("LOGRADOURO"), QString(), -1},
                          {QStringLiteral("ENDEREÇO"), QString(), 200},
                          {QStringLiteral("Bairro"), QString(), 120},
                          {QStringLiteral("CIDADE"), QString(), 120},
                          {QStringLiteral("AÇÃO"), QString(), -1},
                          {QStringLiteral("Data_Ação"), QStringLiteral("Data Ação"), -1},
                          {QStringLiteral("ORIGEM"), QString(), 120},
                          {QStringLiteral("DESTINO"), QString(), 120},
                          {QStringLiteral("FISCAL"), QString(), -1},
                          {QStringLiteral("OBSERVAÇÃO"), QString(), -1, false},
                          {QStringLiteral("CodCid"), QString(), -1, false},
                          {QStringLiteral("CodRegional"), QString(), -1, false},
                          {QStringLiteral("CODRegião"), QString(), -1, false}});
    BtnMontar = botaoRegistro(Panel1, "BtnMontar", QStringLiteral("Montar Missão"));
    // Index 1 puts the button second in Panel1's box layout.
    qobject_cast<QBoxLayout*>(Panel1->layout())->insertWidget(1, BtnMontar);
    connect(BtnMontar, &QPushButton::clicked, this, &TForm_Cad_Denuncia::BtnMontarClick);

    // The region and regional follow the row shown (moves, cancel, reload, a
    // click on the list) and a city picked on the list of cities.
    if (Dataset* ds = dataset())
        connect(ds, &Dataset::rowChanged, this, &TForm_Cad_Denuncia::mostraRegiao);
    // keyChosen comes only from a pick on the list. Row moves reach mostraRegiao through
    // rowChanged instead.
    connect(DBLCid, &DBLookupComboBox::keyChosen, this, &TForm_Cad_Denuncia::cidadeEscolhida);

    compartilhaPM1(ctx, {GB_Nav, GB_Conf, Painel_Dados, GB_Dados});
    resize(980, 640);
    registerInContext(QStringLiteral("TForm_Cad_Denuncia"));
}

TForm_Cad_Denuncia::~TForm_Cad_Denuncia()
{
    // The import is cleared so the dataset's post wrapper, which captures this window, is removed
    // before the window is destroyed.
    limpaImportacao();
}

void TForm_Cad_Denuncia::abrir(AppContext& ctx, QWidget* parent)
{
    // The window lives on the stack: exec() blocks until it closes, and the window is destroyed
    // when abrir returns.
    TForm_Cad_Denuncia janela(ctx, parent);
    janela.exec();
}

void TForm_Cad_Denuncia::abreListas()
{
    TDM1* dm = context().dm();
    if (!dm)
        return;
    for (Dataset* ds : {dm->QCid, dm->DS_Acao, dm->QRegiao, dm->QRegional, dm->QFunc, dm->Ds_Logradouro})
        abreSeFechado(ds);
}

void TForm_Cad_Denuncia::criaPaginaDados()
{
    GB_Dados->setTitle(QStringLiteral("Dados da Entidade."));
    TDM1* dm = context().dm();
    Dataset* ds = dataset();
    auto* grid = gradeDeCampos(GB_Dados);
    auto edit = [&](const char* name, const char* field, int width) {
        return campoTexto(GB_Dados, name, ds, QString::fromUtf8(field), width);
    };
    // Without its list dataset a lookup still binds to the complaint field but has nothing to pick
    // from. `key` is the list column the field stores and `shown` is the column it displays.
    auto lookup = [&](const char* name, const char* field, Dataset* list, const char* key, const char* shown) {
        auto* l = new DBLookupComboBox(GB_Dados);
        l->setObjectName(QString::fromLatin1(name));
        l->setMaxVisibleItems(20);
        l->setMinimumWidth(170);
        if (list)
            l->setList(list, QString::fromUtf8(key), QString::fromUtf8(shown));
        l->setField(ds, QString::fromUtf8(field));
        return l;
    };
    DBEdit1 = edit("DBEdit1", "Código", 80);
    DBEdit1->setReadOnly(true);
    DBEdit2 = edit("DBEdit2", "Protocolo", 170);
    DBEDenuncia = edit("DBEDenuncia", "ID", 110);
    DBEdit5 = edit("DBEdit5", "ANO", 50);
    DBENome = edit("DBENome", "NOME", 330);
    DBEfrequencia = edit("DBEfrequencia", "FREQUÊNCIA", 90);
    DBERua = edit("DBERua", "ENDEREÇO", 330);
    DBEdit12 = edit("DBEdit12", "DESTINO", 250);
    DBEdit13 = edit("DBEdit13", "ORIGEM", 250);
    Obs = campoMemo(GB_Dados, "Obs", ds, QStringLiteral("OBSERVAÇÃO"), 64);
    // A width of 0 sets no minimum width on this field, which is only paired with the picker and
    // gets no caption.
    DBEdit3 = edit("DBEdit3", "Data", 0);
    Data = seletorData(GB_Dados, "Data");
    // The picker writes its date back into `Data`, as the pattern pairs them.
    pairDatePicker(Data, DBEdit3);
    DBLAcao = lookup("DBLAcao", "AÇÃO", dm ? dm->DS_Acao : nullptr, "Código", "NOME");
    DBLFiscal = lookup("DBLFiscal", "FISCAL", dm ? dm->QFunc : nullptr, "CODIGO", "NOME");
    DBLLogradouro = lookup("DBLLogradouro", "LOGRADOURO", dm ? dm->Ds_Logradouro : nullptr, "Código", "NOME");
    DBLCid = lookup("DBLCid", "CodCid", dm ? dm->QCid : nullptr, "CodCid", "Município");
    DBLRegional = lookup("DBLRegional", "CodRegional", dm ? dm->QRegional : nullptr, "Cod da Regional", "Regional");
    DBLRegiao = lookup("DBLRegiao", "CODRegião", dm ? dm->QRegiao : nullptr, "Código", "REGIÃO");
    DBEBairro = edit("DBEBairro", "Bairro", 200);
    DBCUnidade = new DBComboBox(GB_Dados);
    DBCUnidade->setObjectName(QStringLiteral("DBCUnidade"));
    DBCUnidade->addItems({QStringLiteral("KHz"), QStringLiteral("MHz"), QStringLiteral("GHz")});
    DBCUnidade->setField(ds, QStringLiteral("UNIDADE"));
    DBCPrioridade = new DBComboBox(GB_Dados);
    DBCPrioridade->setObjectName(QStringLiteral("DBCPrioridade"));
    DBCPrioridade->addItems({QStringLiteral("ALTA"), QStringLiteral("NORMAL"), QStringLiteral("BAIXA")});
    DBCPrioridade->setField(ds, QStringLiteral("PRIORIDADE"));

    // The complaint's number, then a bold dot before its year digit.
    auto* numero = new QWidget(GB_Dados);
    auto* nl = new QHBoxLayout(numero);
    nl->setContentsMargins(0, 0, 0, 0);
    nl->setSpacing(3);
    nl->addWidget(DBEDenuncia);
    auto* ponto = new QLabel(QStringLiteral("."), numero);
    QFont negrito = ponto->font();
    negrito.setBold(true);
    ponto->setFont(negrito);
    nl->addWidget(ponto);

    campoComRotulo(grid, DBEdit1, QStringLiteral("CÓDIGO"), 0, 0);
    campoComRotulo(grid, DBEdit2, QStringLiteral("PROTOCOLO / SICAP"), 0, 1);
    // The grid cell holds the container `numero`, so the caption's buddy is moved to DBEDenuncia.
    // This makes the caption's shortcut focus the edit field.
    campoComRotulo(grid, numero, QStringLiteral("DENÚNCIA"), 0, 2)->setBuddy(DBEDenuncia);
    campoComRotulo(grid, DBEdit5, QStringLiteral("ANO"), 0, 3);
    campoComRotulo(grid, DBENome, QStringLiteral("NOME"), 1, 0, 2);
    campoComRotulo(grid, DBEfrequencia, QStringLiteral("FREQUÊNCIA"), 1, 2);
    campoComRotulo(grid, DBCUnidade, QStringLiteral("UNIDADE"), 1, 3);
    campoComRotulo(grid, DBLLogradouro, QStringLiteral("LOGRADOURO"), 2, 0);
    campoComRotulo(grid, DBERua, QStringLiteral("ENDEREÇO"), 2, 1, 2);
    campoComRotulo(grid, DBEBairro, QStringLiteral("BAIRRO"), 2, 3);
    campoComRotulo(grid, DBLCid, QStringLiteral("CIDADE"), 3, 0);
    campoComRotulo(grid, DBLRegional, QStringLiteral("REGIONAL"), 3, 1);
    campoComRotulo(grid, DBLRegiao, QStringLiteral("REGIÃO"), 3, 2);
    campoComRotulo(grid, Data, QStringLiteral("DATA DA DENÚNCIA"), 3, 3);
    campoComRotulo(grid, DBLAcao, QStringLiteral("SITUAÇÃO"), 4, 0);
    campoComRotulo(grid, DBLFiscal, QStringLiteral("FISCAL"), 4, 1);
    campoComRotulo(grid, DBCPrioridade, QStringLiteral("PRIORIDADE"), 4, 2);
    campoComRotulo(grid, DBEdit13, QStringLiteral("ORIGEM"), 5, 0, 2);
    campoComRotulo(grid, DBEdit12, QStringLiteral("DESTINO"), 5, 2, 2);
    campoComRotulo(grid, Obs, QStringLiteral("OBSERVAÇÃO"), 6, 0, 4);
    // Grid row 14 lies below the memo, whose caption and control take rows 12 and 13.
    grid->addWidget(DBEdit3, 14, 0);

    // Tab order follows this list, not the grid. For example, Data comes right after Obs, and the
    // lookups come before DBEBairro.
    ordemDeTabulacao({DBEdit1, DBEdit2, DBEDenuncia, DBEdit5, DBENome, DBEfrequencia, DBERua, DBEdit12,
                            DBEdit13, Obs, Data, DBLAcao, DBLFiscal, DBLLogradouro, DBLCid, DBLRegional, DBLRegiao,
                            DBEBairro, DBCUnidade, DBCPrioridade});
}

int TForm_Cad_Denuncia::tagAlt() const
{
    // Tags are kept in the button's dynamic "tag" property; while it is unset, toInt() gives 0.
    return B_Alt->property("tag").toInt();
}

int TForm_Cad_Denuncia::tagDel() const
{
    return B_Del->property("tag").toInt();
}

void TForm_Cad_Denuncia::setTags(int alt, int del)
{
    // A negative argument leaves that tag unchanged, so setTags(1, -1) sets only B_Alt.
    if (alt >= 0)
        B_Alt->setProperty("tag", alt);
    if (del >= 0)
        B_Del->setProperty("tag", del);
}

// ---------------------------------------------------------------- region and regional

QVariant TForm_Cad_Denuncia::regiaoDaCidade(const QString& cidade) const
{
    TDM1* dm = context().dm();
    Dataset* q = dm ? dm->QRegiao : nullptr;
    if (!q || !q->isOpen())
        return {};
    // Scans every row of QRegiao. The first row whose `Cidade` matches the name (ignoring case)
    // wins at once.
    const int colCidade = q->fieldIndex(QStringLiteral("Cidade"));
    const int colCodigo = q->fieldIndex(QStringLiteral("Código"));
    QVariant interior;
    const qint64 n = q->recordCount();
    for (qint64 r = 0; r < n; ++r) {
        const QVariant c = q->valueAt(r, colCidade);
        if (!cidade.isEmpty() && mesmoTexto(c, cidade))
            return q->valueAt(r, colCodigo);
        // Only the first "Interior" row is kept, as the fallback when no row matches. An empty
        // name skips the match entirely, so the result is the Interior code, or null when there is
        // no such row or the list is closed.
        if (interior.isNull() && mesmoTexto(c, QStringLiteral("Interior")))
            interior = q->valueAt(r, colCodigo);
    }
    return interior;
}

QVariant TForm_Cad_Denuncia::regionalDaCidade(const QVariant& codCid) const
{
    TDM1* dm = context().dm();
    if (!dm)
        return {};
    if (!codCid.isNull() && dm->QCid->isOpen()) {
        Dataset* cid = dm->QCid;
        const int colCod = cid->fieldIndex(QStringLiteral("CodCid"));
        const int colReg = cid->fieldIndex(QStringLiteral("Regional"));
        const qint64 n = cid->recordCount();
        for (qint64 r = 0; r < n; ++r) {
            // Codes are compared as strings, so a numeric key and a text key with the same digits
            // match.
            if (cid->valueAt(r, colCod).toString() == codCid.toString())
                return cid->valueAt(r, colReg);
        }
    }
    Dataset* reg = dm->QRegional;
    if (!reg->isOpen())
        return {};
    const int colNome = reg->fieldIndex(QStringLiteral("Regional"));
    const int colCod = reg->fieldIndex(QStringLiteral("Cod da Regional"));
    const qint64 n = reg->recordCount();
    for (qint64 r = 0; r < n; ++r) {
        if (reg->valueAt(r, colNome).toString() == QStringLiteral("Não Definido"))
            return reg->valueAt(r, colCod);
    }
    return {};
}

void TForm_Cad_Denuncia::mostraRegiao()
{
    TDM1* dm = context().dm();
    if (!dm)
        return;
    // rowChanged can fire before showEvent has opened the lists, so the three lists read here are
    // opened first.
    for (Dataset* ds : {dm->QCid, dm->QRegiao, dm->QRegional})
        abreSeFechado(ds);
    // A current index of -1 means no city is shown. Both lookups then get their fallbacks,
    // Interior and Não Definido.
    const bool temCidade = DBLCid->currentIndex() >= 0;
    DBLRegiao->setKeyValue(regiaoDaCidade(temCidade ? DBLCid->currentText() : QString()));
    DBLRegional->setKeyValue(regionalDaCidade(temCidade ? DBLCid->keyValue() : QVariant()));
}

void TForm_Cad_Denuncia::gravaRegiao()
{
    Dataset* ds = dataset();
    // In browse state nothing is written, so moving between rows never changes stored codes.
    if (!ds || (ds->state() != DatasetState::Edit && ds->state() != DatasetState::Insert))
        return;
    // Stored with the city, so that searches by region and regional find the complaint.
    ds->setValue(QStringLiteral("CODRegião"), DBLRegiao->keyValue());
    ds->setValue(QStringLiteral("CodRegional"), DBLRegional->keyValue());
}

void TForm_Cad_Denuncia::cidadeEscolhida()
{
    // Showing first means gravaRegiao stores the keys just derived for the new city.
    mostraRegiao();
    gravaRegiao();
}

// ---------------------------------------------------------------- pattern operations

void TForm_Cad_Denuncia::B_InsClick()
{
    // B_Alt's tag becomes 1 and B_Del's is left as it was. The date is set after the pattern's
    // insert, because it needs the new row.
    setTags(1, -1);
    RecordWindow::B_InsClick();
    dataDeHoje();
}

void TForm_Cad_Denuncia::dataDeHoje()
{
    // The date shown for a new complaint is the date it gets.
    Data->setDate(QDate::currentDate());
    // The picker's date goes into DBEdit3 as dd/MM/yyyy text, and updateRecord() pushes it into
    // the row's `Data` field.
    DBEdit3->setText(Data->date().toString(QStringLiteral("dd/MM/yyyy")));
    DBEdit3->updateRecord();
}

void TForm_Cad_Denuncia::B_AltClick()
{
    // Editing sets B_Alt's tag to 1 and B_Del's to 0.
    setTags(1, 0);
    RecordWindow::B_AltClick();
}

void TForm_Cad_Denuncia::B_DelClick()
{
    // Deleting sets only B_Del's tag to 1.
    setTags(-1, 1);
    RecordWindow::B_DelClick();
}

void TForm_Cad_Denuncia::B_CancelClick()
{
    RecordWindow::B_CancelClick();
    // Clearing the import after a cancel removes the post wrapper, so a later save marks no
    // pending row. The region is then shown again for the row the cancel left.
    limpaImportacao();
    mostraRegiao();
}

void TForm_Cad_Denuncia::BtnRefrehClick()
{
    RecordWindow::BtnRefrehClick();
    mostraRegiao();
    atualizarContador();
    // A reload resets both tags to 0.
    setTags(0, 0);
}

void TForm_Cad_Denuncia::BtnFiltrarClick()
{
    UFunction::Muda_Cursor(QStringLiteral("Ampuleta"));
    // When filtroPronto() returns 1, the cities are reloaded and QRegiao is reopened before the
    // pattern filters, so the lookups hold current rows.
    if (filtroPronto() == 1) {
        if (TDM1* dm = context().dm()) {
            dm->Abre_Municipios();
            dm->QRegiao->close();
            dm->QRegiao->open();
        }
    }
    RecordWindow::BtnFiltrarClick();
    UFunction::Muda_Cursor(QStringLiteral("Normal"));
}

// ---------------------------------------------------------------- events

void TForm_Cad_Denuncia::showEvent(QShowEvent* event)
{
    // A show that comes from the window system, such as un-minimising, also skips the set-up, so
    // the dataset is not closed and reopened.
    if (event->spontaneous() || context().shared().Radar_Aberto) {
        // Opened by the pending-complaints window, which has prepared the
        // datasets and run the import: nothing of the showing runs.
        QDialog::showEvent(event);
        centralizar();
        return;
    }
    UFunction::Muda_Cursor(QStringLiteral("Ampuleta"));
    BtnFiltrar->setProperty("tag", 1);
    BtnFechar->hide();
    UFunction::Muda_Cursor(QStringLiteral("Sql"));
    // The dataset opens again on the whole table.
    if (Dataset* ds = dataset())
        ds->close();
    // The lists are opened before the pattern's show so the lookups can show their text for the
    // first row.
    abreListas();
    RecordWindow::showEvent(event); // colours, the dataset opened, browse mode, counter, page 0
    StatusBar->atualizar();
    // The region is shown only after the pattern has opened the dataset, so it matches the first
    // row.
    mostraRegiao();
    UFunction::Muda_Cursor(QStringLiteral("Normal"));
}

void TForm_Cad_Denuncia::closeEvent(QCloseEvent* event)
{
    // The import is cleared before the pattern closes DS_Denuncia, so the wrapper is already gone
    // at that point.
    limpaImportacao();
    RecordWindow::closeEvent(event); // DS_Denuncia
    if (TDM1* dm = context().dm()) {
        // Closes the six lists that abreListas opens.
        for (Dataset* ds : {dm->DS_Acao, dm->QFunc, dm->Ds_Logradouro, dm->QRegiao, dm->QRegional, dm->QCid})
            ds->close();
    }
}

} // namespace ulvex
