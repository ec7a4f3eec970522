/*
 * Builds the PAVD requests window on the data module's DsPavd. The constructor sets the base
 * query, texts, features and search mode, binds one edit per column to the dataset and lays them
 * out with captions in a three-column grid. It then defines the list grid's columns and registers
 * the window and its rights. Each menu use builds a fresh modal window that lives only for that
 * call. Sorting rebuilds the base query with an order clause, and the filter button always goes
 * straight to the search window.
 */
#include "workflows/TForm_Cad_Pavd.h"

#include "workflows/Campos.h"

#include "access/core/UserControl.h"
#include "core/AppContext.h"
#include "data/module/TDM1.h"
#include "dataui/dataaware/DBControls.h"
#include "dataui/dataaware/DBGrid.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>

namespace ulvex {

namespace {
// kTabela names the table given to setDataset and to the search window, while kConsulta is the
// base query that sortedQuery extends.
const QString kTabela = QStringLiteral("Controle PAVDs_RD");
const QString kConsulta = QStringLiteral("select * from [CONTROLE PAVDs_RD]");
} // namespace

TForm_Cad_Pavd::TForm_Cad_Pavd(AppContext& ctx, QWidget* parent) : RecordWindow(ctx, parent)
{
    setObjectName(QStringLiteral("Form_Cad_Pavd"));
    setWindowTitle(QStringLiteral("Cadastro e Controle de PAVDs."));
    GB_Dados->setTitle(QStringLiteral("Dados da Entidade."));
    setBaseQuery(kConsulta);
    setTexts({QStringLiteral("Entre com Algum Dado da Rádio."), QStringLiteral("Esta Aplicação não foi Encontrada."),
              QStringLiteral("Você não tem Autorização para Deletar REGISTROS")});
    setFeatures(Sorting | RowColouring | Filter | Refresh | Keys);
    setSearchMode(QStringLiteral("PAVD"));
    addPanelColour(QStringLiteral("Form_Cad_Pavd_Painel_Dados"), Painel_Dados);
    // ds is null when the context has no data module, and the fields below are then built on a
    // null dataset.
    Dataset* ds = ctx.dm() ? ctx.dm()->DsPavd : nullptr;
    setDataset(ds, kTabela);

    auto* grid = gradeDeCampos(GB_Dados);
    // Shorthand for the text fields, where only the object name, column and width change; the
    // column names are UTF-8 literals, hence fromUtf8.
    auto edit = [&](const char* name, const char* field, int width) {
        return campoTexto(GB_Dados, name, ds, QString::fromUtf8(field), width);
    };
    DBEditData = edit("DBEditData", "DATA SOLICITAÇÃO", 0);
    Data = seletorData(GB_Dados, "Data");
    // DBEditData is bound to the date column and the picker Data is tied to it, so only the picker
    // gets a caption in the grid.
    pairDatePicker(Data, DBEditData);
    DBEdit2 = edit("DBEdit2", "NOME DA ENTIDADE", 330);
    DBEdit3 = edit("DBEdit3", "ENDEREÇO", 330);
    DBEdit4 = edit("DBEdit4", "CEP", 90);
    DBEdit5 = edit("DBEdit5", "CIDADE", 200);
    DBEdit6 = edit("DBEdit6", "FREQUÊNCIA", 90);
    DBEdit7 = edit("DBEdit7", "LOCALIZAÇÃO", 200);
    DBEdit8 = edit("DBEdit8", "PAVD", 150);
    DBEdit9 = edit("DBEdit9", "DATA DENÚNCIA", 100);
    DBEdit10 = edit("DBEdit10", "N SICAP", 160);
    DBEdit11 = edit("DBEdit11", "N OFÍCIO AO DENUNCIADO", 160);
    DBEdit12 = edit("DBEdit12", "DENÚNCIA", 120);
    Obs = campoMemo(GB_Dados, "Obs", ds, QStringLiteral("OBSERVAÇÃO"), 70);

    campoComRotulo(grid, Data, QStringLiteral("DATA SOLICITAÇÃO"), 0, 0);
    campoComRotulo(grid, DBEdit2, QStringLiteral("NOME DA ENTIDADE"), 0, 1, 2);
    campoComRotulo(grid, DBEdit3, QStringLiteral("ENDEREÇO"), 1, 0, 2);
    campoComRotulo(grid, DBEdit4, QStringLiteral("CEP"), 1, 2);
    campoComRotulo(grid, DBEdit5, QStringLiteral("CIDADE"), 2, 0);
    campoComRotulo(grid, DBEdit6, QStringLiteral("FREQUÊNCIA"), 2, 1);
    campoComRotulo(grid, DBEdit7, QStringLiteral("LOCALIZAÇÃO"), 2, 2);
    campoComRotulo(grid, DBEdit8, QStringLiteral("PAVD"), 3, 0);
    campoComRotulo(grid, DBEdit9, QStringLiteral("DATA DENÚNCIA"), 3, 1);
    campoComRotulo(grid, DBEdit10, QStringLiteral("N SICAP"), 3, 2);
    campoComRotulo(grid, DBEdit11, QStringLiteral("N OFÍCIO AO DENUNCIADO"), 4, 0);
    campoComRotulo(grid, DBEdit12, QStringLiteral("DENÚNCIA"), 4, 1);
    campoComRotulo(grid, Obs, QStringLiteral("OBSERVAÇÃO"), 5, 0, 3);
    // The edit bound to the date column sits on row 12, below the captioned rows 0 to 5, and has
    // no caption of its own.
    grid->addWidget(DBEditData, 12, 0);
    // Tab order: the hidden edit's place first, the picker itself last.
    ordemDeTabulacao({DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit7, DBEdit8, DBEdit9, DBEdit10,
                            DBEdit11, DBEdit12, Obs, Data});
    // The picker, not its hidden edit, is the field that gets the focus first.
    setFirstField(Data);

    DBLG->setObjectName(QStringLiteral("DBLG"));
    // The list shows every column, with Código first and the rest in the same order as the data
    // fields.
    DBLG->setColumns({{QStringLiteral("Código"), QString(), -1},
                      {QStringLiteral("DATA SOLICITAÇÃO"), QString(), -1},
                      {QStringLiteral("NOME DA ENTIDADE"), QString(), 300},
                      {QStringLiteral("ENDEREÇO"), QString(), 300},
                      {QStringLiteral("CEP"), QString(), 70},
                      {QStringLiteral("CIDADE"), QString(), 200},
                      {QStringLiteral("FREQUÊNCIA"), QString(), 50},
                      {QStringLiteral("LOCALIZAÇÃO"), QString(), 150},
                      {QStringLiteral("PAVD"), QString(), 150},
                      {QStringLiteral("DATA DENÚNCIA"), QString(), -1},
                      {QStringLiteral("N SICAP"), QString(), 150},
                      {QStringLiteral("N OFÍCIO AO DENUNCIADO"), QString(), 150},
                      {QStringLiteral("DENÚNCIA"), QString(), 150},
                      {QStringLiteral("OBSERVAÇÃO"), QString(), -1, false}});

    registerInContext(QStringLiteral("TForm_Cad_Pavd"));
    attachRights(ctx, this, QStringLiteral("Form_Cad_Pavd"), naDisabled);
}

TForm_Cad_Pavd::~TForm_Cad_Pavd() = default;

void TForm_Cad_Pavd::abrir(AppContext& ctx, QWidget* parent)
{
    // This is a stack instance: exec blocks until the window closes and the window is destroyed on
    // return, so nothing persists between uses.
    TForm_Cad_Pavd janela(ctx, parent);
    janela.exec();
}

QString TForm_Cad_Pavd::sortedQuery(const QString& key) const
{
    // The key is appended as given, so key CIDADE gives select * from [CONTROLE PAVDs_RD] order by
    // CIDADE.
    return kConsulta + QStringLiteral(" order by ") + key;
}

void TForm_Cad_Pavd::BtnFiltrarClick()
{
    // Every click opens the search window: no ready mark, no colouring.
    context().shared().Tabela_Pesquisa = tabela();
    abrirPesquisa();
}

} // namespace ulvex
