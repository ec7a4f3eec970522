/*
 * Builds the pending radar complaints window on DsRadar and turns its current row into a
 * complaint. The constructor sets Radar_Aberto in the shared state and adds the Rece&ber and
 * Im&primir buttons. It reroutes the base refresh button to receber, builds one captioned field
 * per kCampos entry on a four-column grid, and attaches a popup menu to three group boxes. receber
 * opens the datasets the complaints window needs, runs its import and modal display, then
 * requeries this list. Radar_Aberto is cleared on close and on destruction.
 */
#include "workflows/TForm_Cad_Radar.h"

#include "workflows/Campos.h"
#include "workflows/TForm_Cad_Denuncia.h"

#include "access/core/UserControl.h"
#include "core/AppContext.h"
#include "core/Colors.h"
#include "core/DialogService.h"
#include "core/UFunction.h"
#include "data/module/TDM1.h"
#include "dataui/dataaware/DBControls.h"
#include "dataui/dataaware/DBGrid.h"
#include "widgets/PanelColor.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>

namespace ulvex {

namespace {

const QString kTabela = QStringLiteral("Denúncias_Radar_Pendentes");
const QString kConsulta = QStringLiteral("select * from [Denúncias_Radar_Pendentes]");
// kCor is both the panel colour name given to addPanelColour and the key under which alterarCor
// stores and configures the colour.
const QString kCor = QStringLiteral("Frm_Cad_Radar_Painel_Dados");

// The fields in tab order, with their captions where they differ from the column.
struct Campo {
    const char* coluna;
    const char* rotulo;
};
// The order here is both the tab order and the grid order, and a null caption means the column
// name is used.
const Campo kCampos[] = {
    {"E-mail do Reclamante", nullptr},
    {"Número da Denúncia", nullptr},
    {"Data", nullptr},
    {"Hora", nullptr},
    {"Motivo", nullptr},
    {"Status no Focus", nullptr},
    {"Denúncia Relacionada", nullptr},
    {"Pasta ULVEX", "Pasta ULVEX"},
    {"Encaminhamento", nullptr},
    {"Obs No Radar", nullptr},
    {"OBSERVAÇÃO", nullptr},
    {"Estado do Reclamado", nullptr},
    {"Nome do Reclamado", nullptr},
    {"Frequência do Reclamado", "Freqüência do Reclamado"},
    {"Endereço do Reclamado", nullptr},
    {"Bairro do Reclamado", nullptr},
    {"Cidade do Reclamado", nullptr},
    {"Distrito do Reclamado", nullptr},
    {"CEP do Reclamado", nullptr},
    {"Região", nullptr},
    {"Telefone do Reclamado", nullptr},
    {"Nome do Reclamante", nullptr},
    {"Endereço do Reclamante", nullptr},
    {"Bairro do Reclamante", nullptr},
    {"Fax do Reclamante", nullptr},
    {"Telefone do Reclamante", nullptr},
    {"Estado do Reclamante", nullptr},
    {"CEP do Reclamante", nullptr},
    {"Cidade do Reclamante", nullptr},
};

} // namespace

TForm_Cad_Radar::TForm_Cad_Radar(AppContext& ctx, QWidget* parent) : RecordWindow(ctx, parent)
{
    ctx.shared().Radar_Aberto = true;
    setObjectName(QStringLiteral("Form_Cad_Radar"));
    setWindowTitle(QStringLiteral("Cadastro de Denúncias Pendentes no Radar."));
    GB_Dados->setTitle(QStringLiteral("GB_Dados"));
    setBaseQuery(kConsulta);
    setTexts({QStringLiteral("Entre com Algum Dado da Rádio."), QStringLiteral("Esta Aplicação não foi Encontrada."),
              QStringLiteral("Você não tem Autorização para REGISTROS")});
    setFeatures(Sorting | RowColouring | Keys);
    addPanelColour(kCor, Painel_Dados);
    Dataset* ds = ctx.dm() ? ctx.dm()->DsRadar : nullptr;
    setDataset(ds, kTabela);
    PQuant->setObjectName(QStringLiteral("Panel2"));
    DBLG->setObjectName(QStringLiteral("DBGRadar"));

    // Navigation: ... B_Loc, Rece&ber, &Filtrar, B_Del, &Refreh, Im&primir, B_sai.
    BtnExp = botaoNavegacao(*this, "BtnExp", QStringLiteral("Rece&ber"), B_Loc);
    BRefreh = BtnRefreh;
    BRefreh->setObjectName(QStringLiteral("BRefreh"));
    // Removes this window's existing connections from the button, so a click runs only receber,
    // which is connected below.
    disconnect(BRefreh, nullptr, this, nullptr);
    BitBtn1 = botaoNavegacao(*this, "BitBtn1", QStringLiteral("Im&primir"), BRefreh);
    connect(BtnExp, &QPushButton::clicked, this, &TForm_Cad_Radar::receber);
    connect(BRefreh, &QPushButton::clicked, this, &TForm_Cad_Radar::receber);

    auto* grid = gradeDeCampos(GB_Dados);
    QList<QWidget*> ordem;
    int i = 0;
    // i counts grid cells, four per row, and a text field takes one cell at row i/4, column i%4.
    for (const Campo& c : kCampos) {
        const QString coluna = QString::fromUtf8(c.coluna);
        const QString rotulo = c.rotulo ? QString::fromUtf8(c.rotulo) : coluna;
        QWidget* controle;
        if (coluna == QLatin1String("Obs No Radar") || coluna == QStringLiteral("OBSERVAÇÃO")) {
            DBMemo* memo = campoMemo(GB_Dados, coluna == QStringLiteral("OBSERVAÇÃO") ? "Obs2" : "Obs1", ds,
                                     coluna, 52);
            (coluna == QStringLiteral("OBSERVAÇÃO") ? Obs2 : Obs1) = memo;
            controle = memo;
            // The two memos side by side, each two columns wide, on a row of their own.
            const bool segundo = coluna == QStringLiteral("OBSERVAÇÃO");
            if (!segundo)
                i = (i + 3) / 4 * 4;
            campoComRotulo(grid, controle, rotulo, i / 4, segundo ? 2 : 0, 2);
            i += 2;
        } else {
            DBEdit* e = campoTexto(GB_Dados, "", ds, coluna, 170);
            // The object name is set to the column name after creation, since the helper was given
            // an empty one.
            e->setObjectName(coluna);
            campos.insert(coluna, e);
            controle = e;
            campoComRotulo(grid, controle, rotulo, i / 4, i % 4);
            ++i;
        }
        ordem << controle;
    }
    ordemDeTabulacao(ordem);
    setFirstField(nullptr); // B_Ins and B_Alt leave the focus where it is

    // Popup menu of the panels.
    ObsMenu = new QMenu(this);
    ObsMenu->setObjectName(QStringLiteral("ObsMenu"));
    // These four entries get no handler; only AlterarCor1 is connected.
    for (const char* nome : {"Lacrado", "Qualificado", "Desativado", "Não Localizado"})
        ObsMenu->addAction(QString::fromUtf8(nome));
    AlterarCor1 = ObsMenu->addAction(QStringLiteral("Alterar Cor"));
    AlterarCor1->setObjectName(QStringLiteral("AlterarCor1"));
    connect(AlterarCor1, &QAction::triggered, this, &TForm_Cad_Radar::alterarCor);
    for (QWidget* w : std::initializer_list<QWidget*>{GB_Nav, GB_Conf, GB_Dados}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& pos) { ObsMenu->popup(w->mapToGlobal(pos)); });
    }

    resize(1000, 660);
    registerInContext(QStringLiteral("TForm_Cad_Radar"));
    attachRights(ctx, this, QStringLiteral("Form_Cad_Radar"), naDisabled);
}

TForm_Cad_Radar::~TForm_Cad_Radar()
{
    // The flag is cleared here as well as in closeEvent, so it drops whether the window is closed
    // or only destroyed.
    context().shared().Radar_Aberto = false;
}

void TForm_Cad_Radar::abrir(AppContext& ctx, QWidget* parent)
{
    TForm_Cad_Radar janela(ctx, parent);
    janela.exec();
}

QString TForm_Cad_Radar::sortedQuery(const QString& key) const
{
    return kConsulta + QStringLiteral(" order by ") + key;
}

void TForm_Cad_Radar::closeEvent(QCloseEvent* event)
{
    RecordWindow::closeEvent(event); // DsRadar
    context().shared().Radar_Aberto = false;
}

void TForm_Cad_Radar::receber()
{
    Dataset* ds = dataset();
    TDM1* dm = context().dm();
    // With no dataset, the clipboard gets an empty string and the import runs with it.
    const QString numero = ds ? ds->text(QStringLiteral("Número da Denúncia")) : QString();
    QGuiApplication::clipboard()->setText(numero);
    // The complaints window, with the datasets it works on; its own showing
    // is skipped while this window is open.
    bool pronto = dm != nullptr;
    if (pronto) {
        const struct {
            Dataset* ds;
            QString sql;
        } abrir[] = {{dm->DS_Denuncia, QStringLiteral("select * from [Denúncias]")},
                     {dm->Ds_Logradouro, QStringLiteral("select * from Logradouro")}};
        for (const auto& a : abrir) {
            // Datasets that are already open keep their current command text; only closed ones are
            // set to the full-table query.
            if (a.ds->isOpen())
                continue;
            a.ds->setCommandText(a.sql);
            // Once an open fails, pronto stays false and the && skips the remaining opens.
            pronto = pronto && a.ds->open();
        }
    }
    if (!pronto) {
        context().fn().Mensagem(QStringLiteral("Aconteceu um erro na criação da tela."));
        return;
    }
    context().shared().Radar_Aberto = true;
    {
        // The block is scoped so the complaints window is destroyed before this list is requeried.
        TForm_Cad_Denuncia denuncias(context(), this);
        // The import runs before the complaint is shown.
        denuncias.importar(numero);
        denuncias.exec();
    }
    // The pending row may have been marked as received.
    if (ds && ds->isOpen()) {
        ds->requery();
        atualizarContador();
    }
}

void TForm_Cad_Radar::alterarCor()
{
    // A cancelled dialog gives no value, and then nothing changes.
    const std::optional<QColor> cor = context().dialogs().color(this, panelColor(Painel_Dados));
    if (!cor)
        return;
    // The colour is kept as a packed BGR integer, both in the stored record and in the config.
    const qint32 valor = colorToBgr(*cor);
    bool gravou = false;
    try {
        gravou = context().fn().Grava_Registro(QString::fromLatin1(kChave), kCor, QString(), valor);
    } catch (const UlvexError&) {
        gravou = false;
    }
    if (!gravou)
        context().fn().Mensagem(QStringLiteral("Ocorreu um ERRO"));
    // The panel and the config take the new colour even when the save failed; only the error
    // message differs.
    setPanelColor(Painel_Dados, *cor);
    context().config().setColour(kCor, valor);
}

} // namespace ulvex
