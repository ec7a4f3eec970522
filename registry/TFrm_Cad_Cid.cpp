/*
 * Dialog for the city list (table Municípios), shown modally through abrir. Every display comes
 * from the data module's shared QCid dataset: after a move, a grid click, a search or a save,
 * limpa clears the edits and carrega copies QCid's current row into them and updates the counter.
 * The edit mode lives in B_Conf's "tag" property (0 browse, 1 insert, 2 alter), set by the Incluir
 * and Alterar buttons and read by Confirmar to choose between insert and update. Each
 * non-spontaneous show and hide reopens the full list, so a search made here isn't left on the
 * shared dataset.
 */
#include "registry/TFrm_Cad_Cid.h"

#include "access/core/UserControl.h"
#include "data/module/TDM1.h"
#include "dataui/recordwindow/Botoes.h"
#include "dataui/recordwindow/RecordNavigator.h"
#include "dataui/recordwindow/RecordWindow.h"
#include "widgets/PanelColor.h"
#include "dataui/dataaware/DBGrid.h"

#include "core/AppContext.h"
#include "core/Colors.h"
#include "core/DialogService.h"
#include "core/UFunction.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QHideEvent>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace ulvex {

namespace {

// Panel colours are stored as integers and passed through colorFromBgr. The data panel's colour is
// replaced on each show by the configured one.
constexpr qint32 kCorDados = 12639424; // 0xC0DCC0
constexpr qint32 kCorOK = 255;         // 0x0000FF
constexpr qint32 kCorNav = 15780518;   // 0xF0CAA6
// The table name goes unbracketed to the data module's insert, update, delete and search calls.
const QString kTabela = QStringLiteral("Municípios");

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

TFrm_Cad_Cid::TFrm_Cad_Cid(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("Frm_Cad_Cid"));
    setWindowTitle(QStringLiteral("Cadastro de Cidades."));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Data panel: the edits in a row, the grid, the counter.
    Painel_Dados = new QWidget(this);
    Painel_Dados->setObjectName(QStringLiteral("Painel_Dados"));
    setPanelColor(Painel_Dados, colorFromBgr(kCorDados));
    auto* dados = new QVBoxLayout(Painel_Dados);
    dados->setContentsMargins(8, 8, 8, 6);
    auto* edits = new QGridLayout;
    edits->setHorizontalSpacing(6);
    edits->setVerticalSpacing(2);
    E_Cod = edit(Painel_Dados, "E_Cod");
    // The code is never typed: it stays read-only even when enabled.
    E_Cod->setReadOnly(true);
    E_Cod->setFixedWidth(70);
    E_Cid = edit(Painel_Dados, "E_Cid");
    E_Loc = edit(Painel_Dados, "E_Loc");
    E_Reg = edit(Painel_Dados, "E_Reg");
    E_Reg->setFixedWidth(80);
    E_RegD = edit(Painel_Dados, "E_RegD");
    // Each entry gives one column: the label in row 0, the edit in row 1, and a stretch factor
    // that shares the spare width 3:2:2 among city, locality and regional DPF. The fixed-width
    // code and regional edits get 0.
    const struct {
        QLineEdit* edit;
        const char* name;
        QString caption;
        int stretch;
    } campos[] = {
        {E_Cod, "Label1", QStringLiteral("Código:"), 0},
        {E_Cid, "Label2", QStringLiteral("Nome da Cidade:"), 3},
        {E_Loc, "Label3", QStringLiteral("Localidade:"), 2},
        {E_Reg, "Label4", QStringLiteral("Regional:"), 0},
        {E_RegD, "Label5", QStringLiteral("Regioanl DPF"), 2},
    };
    int coluna = 0;
    for (const auto& c : campos) {
        auto* label = new QLabel(c.caption, Painel_Dados);
        label->setObjectName(QString::fromLatin1(c.name));
        label->setBuddy(c.edit);
        edits->addWidget(label, 0, coluna);
        edits->addWidget(c.edit, 1, coluna);
        edits->setColumnStretch(coluna, c.stretch);
        ++coluna;
    }
    dados->addLayout(edits);
    dados->addSpacing(6);
    DBGCid = new DBGrid(Painel_Dados);
    DBGCid->setObjectName(QStringLiteral("DBGCid"));
    DBGCid->setReadOnly(true);
    dados->addWidget(DBGCid, 1);
    // The placeholder stays until carrega writes "Registro n de m".
    Lreg = new QLabel(QStringLiteral("00000"), Painel_Dados);
    Lreg->setObjectName(QStringLiteral("Lreg"));
    dados->addWidget(Lreg);
    root->addWidget(Painel_Dados, 1);

    // Confirmation panel.
    Painel_OK = new QWidget(this);
    Painel_OK->setObjectName(QStringLiteral("Painel_OK"));
    setPanelColor(Painel_OK, colorFromBgr(kCorOK));
    auto* ok = new QHBoxLayout(Painel_OK);
    ok->setContentsMargins(8, 6, 8, 6);
    B_Conf = botaoRegistro(Painel_OK, "B_Conf", QStringLiteral("Confirmar"));
    B_Cancel = botaoRegistro(Painel_OK, "B_Cancel", QStringLiteral("Cancelar"));
    ok->addStretch();
    ok->addWidget(B_Conf);
    ok->addSpacing(40);
    ok->addWidget(B_Cancel);
    ok->addStretch();
    root->addWidget(Painel_OK);

    // Navigation panel: first, prior, next, last, then the commands.
    Painel_Nav = new QWidget(this);
    Painel_Nav->setObjectName(QStringLiteral("Painel_Nav"));
    setPanelColor(Painel_Nav, colorFromBgr(kCorNav));
    auto* nav = new QHBoxLayout(Painel_Nav);
    nav->setContentsMargins(8, 6, 8, 6);
    nav->setSpacing(3);
    SP_F = setaRegistro(Painel_Nav, "SP_F", QStyle::SP_MediaSkipBackward, QStringLiteral("Primeira"));
    SP_P = setaRegistro(Painel_Nav, "SP_P", QStyle::SP_ArrowLeft, QStringLiteral("Anterior"));
    SP_N = setaRegistro(Painel_Nav, "SP_N", QStyle::SP_ArrowRight, QStringLiteral("Próxima"));
    SP_L = setaRegistro(Painel_Nav, "SP_L", QStyle::SP_MediaSkipForward, QStringLiteral("Última"));
    B_Ins = botaoRegistro(Painel_Nav, "B_Ins", QStringLiteral("&Incluir"));
    B_Alt = botaoRegistro(Painel_Nav, "B_Alt", QStringLiteral("&Alterar"));
    B_Loc = botaoRegistro(Painel_Nav, "B_Loc", QStringLiteral("&Localizar"));
    B_Del = botaoRegistro(Painel_Nav, "B_Del", QStringLiteral("&Deletar"));
    BitBtn1 = botaoRegistro(Painel_Nav, "BitBtn1", QStringLiteral("Refresh"));
    B_sai = botaoRegistro(Painel_Nav, "B_sai", QStringLiteral("&Sair"));
    nav->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{SP_F, SP_P, SP_N, SP_L, B_Ins, B_Alt, B_Loc, B_Del,
                                                      BitBtn1, B_sai})
        nav->addWidget(w);
    nav->addStretch();
    root->addWidget(Painel_Nav);

    // Navigation and layouts: the shared navigator. Enter in a one-line
    // field moves to the next control; no other keys.
    m_nav = new RecordNavigator(this);
    // The navigator gets QCid here only when a data module exists. showEvent sets it again after
    // reopening the list.
    if (TDM1* dm = ctx.dm())
        m_nav->setDataset(dm->QCid);
    m_nav->bindMove(SP_F, RecordNavigator::Move::First);
    m_nav->bindMove(SP_P, RecordNavigator::Move::Prior);
    m_nav->bindMove(SP_N, RecordNavigator::Move::Next);
    m_nav->bindMove(SP_L, RecordNavigator::Move::Last);
    // After each arrow move, the edits are cleared and then reloaded from the new current row.
    m_nav->setAfterMove([this] {
        limpa();
        carrega();
    });
    m_nav->setPanels({Painel_Nav, Painel_OK, nullptr, true});
    connect(B_Ins, &QPushButton::clicked, this, &TFrm_Cad_Cid::B_InsClick);
    connect(B_Alt, &QPushButton::clicked, this, &TFrm_Cad_Cid::B_AltClick);
    connect(B_Conf, &QPushButton::clicked, this, &TFrm_Cad_Cid::B_ConfClick);
    connect(B_Cancel, &QPushButton::clicked, this, &TFrm_Cad_Cid::B_CancelClick);
    connect(B_Del, &QPushButton::clicked, this, &TFrm_Cad_Cid::B_DelClick);
    connect(B_Loc, &QPushButton::clicked, this, &TFrm_Cad_Cid::B_LocClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_Cad_Cid::BitBtn1Click);
    connect(B_sai, &QPushButton::clicked, this, &QDialog::close);
    // The edits follow the grid on a double click or a character typed in it.
    connect(DBGCid, &DBGrid::doubleClicked, this, [this] {
        limpa();
        carrega();
    });
    connect(DBGCid, &DBGrid::characterTyped, this, [this] {
        limpa();
        carrega();
    });

    // The grid columns name QCid fields with pixel widths. Only CodCid is given its own title,
    // "Código".
    if (TDM1* dm = ctx.dm()) {
        DBGCid->setDataset(dm->QCid);
        DBGCid->setColumns({{QStringLiteral("CodCid"), QStringLiteral("Código"), 60},
                            {QStringLiteral("Município"), QString(), 200},
                            {QStringLiteral("Localidade"), QString(), 210},
                            {QStringLiteral("Regional"), QString(), 70},
                            {QStringLiteral("Regional DPF"), QString(), 140}});
    }

    // The main window's popup, for the panel colour.
    if (QWidget* principal = ctx.mainWindow()) {
        // The main window's menu is found by the object name "PM1". Without it the dialog gets no
        // context menu.
        if (QMenu* pm1 = principal->findChild<QMenu*>(QStringLiteral("PM1"))) {
            setContextMenuPolicy(Qt::CustomContextMenu);
            connect(this, &QWidget::customContextMenuRequested, pm1,
                    [this, pm1](const QPoint& pos) { pm1->popup(mapToGlobal(pos)); });
        }
    }

    // Created: browse layout, edits disabled.
    setModo(0);
    layoutNavegacao();
    resize(720, 480);
    ctx.registerWindow(QStringLiteral("TFrm_Cad_Cid"), this);
    attachRights(ctx, this, QStringLiteral("Frm_Cad_Cid"), naDisabled);
}

// Unregisters under the same key and pointer registered in the constructor.
TFrm_Cad_Cid::~TFrm_Cad_Cid()
{
    m_ctx.unregisterWindow(QStringLiteral("TFrm_Cad_Cid"), this);
}

void TFrm_Cad_Cid::abrir(AppContext& ctx, QWidget* parent)
{
    // Stack-allocated and modal, so the window, and its registration, last only until exec
    // returns.
    TFrm_Cad_Cid janela(ctx, parent);
    janela.exec();
}

int TFrm_Cad_Cid::modo() const
{
    // If the tag was never set, the property converts to 0, which means browse.
    return B_Conf->property("tag").toInt();
}

void TFrm_Cad_Cid::setModo(int modo)
{
    B_Conf->setProperty("tag", modo);
}

void TFrm_Cad_Cid::setEditsEnabled(bool enabled, bool withCode)
{
    for (QLineEdit* e : {E_Cid, E_Loc, E_Reg, E_RegD})
        e->setEnabled(enabled);
    // The code edit is enabled only when both flags hold. Even then it stays read-only, so in
    // alter mode the code can be seen but not changed.
    E_Cod->setEnabled(enabled && withCode);
}

void TFrm_Cad_Cid::layoutNavegacao()
{
    m_nav->browseLayout();
    setEditsEnabled(false, false);
}

void TFrm_Cad_Cid::limpa()
{
    for (QLineEdit* e : {E_Cod, E_Cid, E_Loc, E_Reg, E_RegD})
        e->clear();
}

void TFrm_Cad_Cid::carrega()
{
    TDM1* dm = m_ctx.dm();
    // Without a data module the edits stay as limpa left them and the counter isn't updated.
    if (!dm)
        return;
    UFunction::Muda_Cursor(QStringLiteral("Sql"));
    Dataset* q = dm->QCid;
    // CodCid is filled only if QCid has that field. The other four are read unchecked.
    if (dm->Existe_Campo(QStringLiteral("CodCid"), q))
        E_Cod->setText(q->text(QStringLiteral("CodCid")));
    E_Cid->setText(q->text(QStringLiteral("Município")));
    E_Loc->setText(q->text(QStringLiteral("Localidade")));
    E_Reg->setText(q->text(QStringLiteral("Regional")));
    E_RegD->setText(q->text(QStringLiteral("Regional DPF")));
    UFunction::Muda_Cursor(QStringLiteral("Normal"));
    const qint64 count = q->recordCount();
    // An empty list shows "Registro 0 de 0" instead of asking for a record number. Otherwise it
    // reads e.g. "Registro 3 de 120".
    Lreg->setText(QStringLiteral("Registro ") + QString::number(count > 0 ? q->recNo() : 0)
                  + QStringLiteral(" de ") + QString::number(count));
}

// ---------------------------------------------------------------- operations

void TFrm_Cad_Cid::SP_FClick()
{
    m_nav->move(RecordNavigator::Move::First);
}

void TFrm_Cad_Cid::SP_PClick()
{
    m_nav->move(RecordNavigator::Move::Prior);
}

void TFrm_Cad_Cid::SP_NClick()
{
    m_nav->move(RecordNavigator::Move::Next);
}

void TFrm_Cad_Cid::SP_LClick()
{
    m_nav->move(RecordNavigator::Move::Last);
}

void TFrm_Cad_Cid::B_InsClick()
{
    m_nav->editLayout();
    // The code stays disabled and empty: the insert sends no code, only the four other fields.
    setEditsEnabled(true, false);
    DBGCid->setEnabled(false);
    limpa();
    E_Cid->setFocus();
    // The mode is set last and only read by B_ConfClick.
    setModo(1);
}

void TFrm_Cad_Cid::B_AltClick()
{
    m_nav->editLayout();
    setEditsEnabled(true, true); // E_Cod stays read-only
    // The grid is locked: a double click would load another city into the
    // edits being changed, and the update would hit that city.
    DBGCid->setEnabled(false);
    E_Cid->setFocus();
    setModo(2);
}

void TFrm_Cad_Cid::B_ConfClick()
{
    TDM1* dm = m_ctx.dm();
    if (!dm)
        return;
    // Names and values pair up by position, so their order must match. [Regional DPF] is bracketed
    // because it has a space.
    const QStringList nomes{QStringLiteral("Município"), QStringLiteral("Regional"),
                            QStringLiteral("[Regional DPF]"), QStringLiteral("Localidade")};
    const QStringList valores{E_Cid->text(), E_Reg->text(), E_RegD->text(), E_Loc->text()};
    bool gravado = true;
    if (modo() == 1) {
        // QCid is closed before each write and reopened by Abre_Municipios afterwards, whatever
        // the outcome. If the mode is 0, nothing is written, gravado stays true and the dialog
        // just returns to browse.
        dm->QCid->close();
        gravado = dm->Insere_Registro(kTabela, nomes, valores);
        m_ctx.fn().Mensagem(gravado ? QStringLiteral("Gravado com sucesso!")
                                    : QStringLiteral("Erro na gravação. Tente novamente."));
    } else if (modo() == 2) {
        dm->QCid->close();
        // The update targets the row whose CodCid equals the code edit, the city that was loaded
        // when Alterar was pressed.
        gravado = dm->Altera_Registro(kTabela, QStringLiteral("CodCid"), nomes, valores, E_Cod->text());
        m_ctx.fn().Mensagem(gravado ? QStringLiteral("Alterado com sucesso!")
                                    : QStringLiteral("Erro na gravação. Tente novamente."));
    }
    dm->Abre_Municipios();
    if (!gravado)
        return; // the city as typed stays, to be corrected or cancelled
    // Only on success: back to browse, grid re-enabled, edits reloaded from the reopened list.
    layoutNavegacao();
    setModo(0);
    DBGCid->setEnabled(true);
    limpa();
    carrega();
}

void TFrm_Cad_Cid::B_CancelClick()
{
    // Cancelling drops whatever was typed: the edits are reloaded from QCid's current row.
    layoutNavegacao();
    DBGCid->setEnabled(true);
    setModo(0);
    limpa();
    carrega();
}

// Counts the rows in three tables whose city column equals the code, with singular or plural
// wording. The result is empty when nothing uses the city or there is no data module.
QString TFrm_Cad_Cid::usosDaCidade(const QString& codigo) const
{
    TDM1* dm = m_ctx.dm();
    if (!dm)
        return {};
    const struct {
        const char16_t* tabela;
        const char16_t* coluna;
        const char16_t* um;
        const char16_t* varios;
    } usos[] = {
        {u"Cadastro de Clandestinas", u"CodCid", u"pasta do cadastro de clandestinas",
         u"pastas do cadastro de clandestinas"},
        {u"DENÚNCIAS", u"CodCid", u"denúncia", u"denúncias"},
        {u"FISCAL", u"CIDADE", u"funcionário", u"funcionários"},
    };
    QStringList partes;
    for (const auto& u : usos) {
        const qint64 n = dm->Conta_Linhas(QString::fromUtf16(u.tabela), QString::fromUtf16(u.coluna), codigo);
        if (n > 0)
            partes << QString::number(n) + QLatin1Char(' ') + QString::fromUtf16(n == 1 ? u.um : u.varios);
    }
    if (partes.isEmpty())
        return {};
    const QString ultima = partes.takeLast();
    // Parts are joined Portuguese-style. One part stands alone; more give "A, B e C". Example: 2
    // folders and 1 report give "2 pastas do cadastro de clandestinas e 1 denúncia".
    return partes.isEmpty() ? ultima : partes.join(QStringLiteral(", ")) + QStringLiteral(" e ") + ultima;
}

void TFrm_Cad_Cid::B_DelClick()
{
    // No city shown (an empty list): nothing to delete.
    if (E_Cod->text().trimmed().isEmpty())
        return;
    // A city in use is not deleted: its users would keep a code of no city.
    const QString usos = usosDaCidade(E_Cod->text().trimmed());
    if (!usos.isEmpty()) {
        m_ctx.fn().Mensagem(QStringLiteral("Esta Cidade não pode ser deletada: ela é usada por ") + usos
                            + QLatin1Char('.'));
        return;
    }
    // Taken before the password and confirmation dialogs. Its valid() is checked again after them,
    // so deletion goes ahead only if it still holds.
    const SessionCheck sessao(m_ctx);
    const QString resposta = m_ctx.dialogs().input(this, QStringLiteral("Senha"),
                                                   QStringLiteral("Entre com a Senha de Autorização."),
                                                   QString());
    // A wrong password ends the deletion with no message.
    if (!RecordWindow::senhaConfere(resposta))
        return;
    // No is both the default and the escape answer, so Enter or Esc keeps the city.
    const auto sim = m_ctx.dialogs().question(
        this, QString::fromLatin1(kTituloAplicacao), QStringLiteral("Confima Exclusão desta Cadastro ?"),
        DialogService::Yes | DialogService::No, DialogService::No, DialogService::No);
    if (sim != DialogService::Yes || !sessao.valid())
        return;
    TDM1* dm = m_ctx.dm();
    // Deletes by code. A message appears only on success; a failed delete shows nothing.
    if (dm && dm->Apaga_Registros(kTabela, QStringLiteral("CodCid"), E_Cod->text()))
        m_ctx.fn().Mensagem(QStringLiteral("Deletado com Sucesso"));
}

void TFrm_Cad_Cid::B_LocClick()
{
    // The prompt's preset text doubles as a marker: an answer equal to it runs no search.
    const QString padrao = QStringLiteral("Informação a Ser Procurada");
    const QString resposta = m_ctx.dialogs().input(this, QStringLiteral("Localizar"),
                                                   QStringLiteral("Entre com Algum Dado da Cidade."), padrao);
    UFunction::Muda_Cursor(QStringLiteral("Sql"));
    TDM1* dm = m_ctx.dm();
    if (resposta != padrao && dm) {
        if (!dm->Procura_Registros(kTabela, QStringLiteral("todos"), dm->QCid, nullptr, resposta)) {
            UFunction::Muda_Cursor(QStringLiteral("Normal"));
            m_ctx.fn().Mensagem(QStringLiteral("Esta Cidade não foi Encontrada."));
            dm->Abre_Municipios();
        }
    }
    // The edits follow QCid whether the search hit, missed or was skipped.
    limpa();
    carrega();
    UFunction::Muda_Cursor(QStringLiteral("Normal"));
}

void TFrm_Cad_Cid::BitBtn1Click()
{
    // Refresh also unlocks a grid left disabled by an unfinished insert or alter. It doesn't
    // change the mode or layout.
    DBGCid->setEnabled(true);
    if (TDM1* dm = m_ctx.dm())
        dm->Abre_Municipios();
    limpa();
    carrega();
}

// ---------------------------------------------------------------- events

void TFrm_Cad_Cid::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, e.g. restoring after a minimise.
    // Skipping them means the list is reloaded only when the program itself shows the dialog.
    if (event->spontaneous())
        return;
    // The configured colour for Frm_Cad_Cid_Painel_Dados overrides kCorDados each time the dialog
    // is shown.
    setPanelColor(Painel_Dados,
                  colorFromBgr(m_ctx.config().colour(QStringLiteral("Frm_Cad_Cid_Painel_Dados"))));
    if (TDM1* dm = m_ctx.dm()) {
        dm->Abre_Municipios();
        m_nav->setDataset(dm->QCid);
    }
    limpa();
    carrega();
    // The browse layout is applied last, so the window always opens in browse with the edits
    // disabled.
    layoutNavegacao();
}

void TFrm_Cad_Cid::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // The city list is shared (the registry's city lookup reads it): a
    // search made here does not outlive the window.
    if (!event->spontaneous()) {
        // The list is reopened only while the data module is connected.
        if (TDM1* dm = m_ctx.dm(); dm && dm->conectado())
            dm->Abre_Municipios();
    }
}

} // namespace ulvex
