// Inspected-entities window: showing and closing, the years, sorting, the
// quick search, editing with the complaint marking, the lookups, the
// inspectors picker, the outcome commands and the export.

#include "workflows/TForm_Cad_Fiscalizada.h"

#include "workflows/Campos.h"

#include "access/core/UserControl.h"
#include "data/module/TDM1.h"
#include "dataui/dataaware/DBControls.h"
#include "dataui/dataaware/DBGrid.h"
#include "dataui/dataaware/DBNavigator.h"
#include "formats/export/SheetExport.h"
#include "search/TFrmLoc.h"

#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/UFunction.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ulvex {

namespace {

// Runs the inspected-entities record window over the data module's Ds_Fiscalizadas. The year combo
// and the year menu both lead to carregaAno, which rebuilds the dataset's statement from the year
// condition, the quick-search filter and the sort order; the filter, table and sort order are kept
// in the context's shared fields. Insert and edit set a tag on B_Alt, and B_ConfClick then posts
// the record and marks the named complaint's action; B_Del only sets a tag, and B_ConfClick
// deletes behind a password. The export streams the rows to a spreadsheet and stops when
// m_cancelarExportacao is set.
const QString kTab = QString::fromUtf8(TForm_Cad_Fiscalizada::kTabela);
const QString kTodos = QStringLiteral("TODOS");
const QString kErroGravar = QStringLiteral("Erro ao Gravar na Base de Dados");
const QString kSqlDenuncias = QStringLiteral("select * from DENÚNCIAS");
const QString kSqlAcao = QStringLiteral("select * from AÇÃO");
const QString kSqlEntidades = QStringLiteral("select * from [Entidades Fiscalizadas]");

void muda(const char* nome)
{
    UFunction::Muda_Cursor(QString::fromLatin1(nome));
}

// Strips only leading whitespace and keeps trailing whitespace: "  Rio " becomes "Rio ". An empty
// string stays empty.
QString semBrancosIniciais(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return s.mid(i);
}

// Opens a data module data set on its own statement when it is closed or
// holds another.
bool abreNaBase(Dataset* ds, const QString& sqlText)
{
    // An open data set is reused only if its command text matches exactly. A data set left on any
    // other statement, such as a search, is closed, cleared of parameters and reopened on sqlText.
    if (ds->isOpen() && ds->commandText() == sqlText)
        return true;
    ds->close();
    ds->clearParams();
    ds->setCommandText(sqlText);
    return bool(ds->open());
}

bool editando(const Dataset* ds)
{
    // A null dataset counts as not editing, so the callers need no separate null check.
    return ds && (ds->state() == DatasetState::Edit || ds->state() == DatasetState::Insert);
}

} // namespace

// ==================================================================== creation

TForm_Cad_Fiscalizada::TForm_Cad_Fiscalizada(AppContext& ctx, QWidget* parent) : RecordWindow(ctx, parent)
{
    muda("Ampuleta");
    setObjectName(QStringLiteral("Form_Cad_Fiscalizada"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    TDM1* dm = ctx.dm();
    // Without a data module no dataset is attached, which is why most handlers check dataset() for
    // null.
    setBaseQuery(kSqlEntidades);
    if (dm)
        setDataset(dm->Ds_Fiscalizadas, kTab);
    setTexts({QStringLiteral("Entre com Algum Dado da Entidadde."), QStringLiteral("Esta INFORMAÇÃO não foi Encontrada."),
              QStringLiteral("Você não tem Autorização para Apagar REGISTROS")});
    setFeatures(Sorting | RowColouring | Filter | Refresh | Keys);
    setSearchMode(QStringLiteral("EF"));
    setFecharDisables(true);
    addPanelColour(QStringLiteral("Form_Cad_Fiscalizada_Painel_Dados"), Painel_Dados);
    addPanelColour(QStringLiteral("Form_Cad_Fiscalizada_Painel_Dados"), GB_Dados);
    addPanelColour(QStringLiteral("Form_Cad_Fiscalizada_Painel_Nav"), Painel_Nav);
    GB_Dados->setAutoFillBackground(true);

    criaMenu();
    criaPainelAno();
    criaPaginaDados();
    criaPaginaLista();
    criaPaginaExcel();

    // The navigation group: "Pas&ta" after "Localizar", "Im&primir" after "Refreh".
    BitBtn2 = botaoNavegacao(*this, "BitBtn2", QStringLiteral("Pas&ta"), B_Loc);
    BitBtn1 = botaoNavegacao(*this, "BitBtn1", QStringLiteral("Im&primir"), BtnRefreh);

    connect(BitBtn2, &QPushButton::clicked, this, &TForm_Cad_Fiscalizada::BitBtn2Click);
    // m_carregandoAno is true only while code sets the combo itself, and then the handler returns.
    // A user's change loads the year and checks the matching menu item.
    connect(CBAno, &QComboBox::currentIndexChanged, this, [this](int indice) {
        if (m_carregandoAno)
            return;
        carregaAno();
        marcaItemAno(indice);
    });
    connect(DBGFunc, &DBGrid::doubleClicked, this, &TForm_Cad_Fiscalizada::escolheFiscal);
    connect(DBEdit3, &QLineEdit::textChanged, this, &TForm_Cad_Fiscalizada::pastaDoNome);
    // The filter gives both edits focus-out lookups: the complaint fill-in and the default power.
    DBEDenuncia->installEventFilter(this);
    DBEdit7->installEventFilter(this);
    // The spreadsheet page replaces the navigation panel.
    connect(Pag_Control, &QTabWidget::currentChanged, this, [this](int) {
        const bool excel = Pag_Control->currentWidget() == Pag_Excel;
        if (excel)
            Painel_Nav->hide();
        else if (Painel_Conf->isHidden())
            Painel_Nav->show();
    });
    // Deleting through the navigator is allowed only after the password prompt succeeds.
    DBN->setDeleteCheck([this] { return perguntaSenha(); });
    connect(DBN, &DBNavigator::failed, this, [this](const QString&) { context().fn().Mensagem(kErroGravar); });

    // The panels carry the main window's colour popup; entering a group
    // tells the popup which panel it recolours.
    compartilhaPM1(ctx, {Painel_Dados, Painel_Nav, Painel_Conf});
    // focusChanged is application-wide, so focus moving within other windows is ignored. Focus
    // outside the three groups leaves Painel_Alvo unchanged.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* agora) {
        if (!agora || agora->window() != this)
            return;
        if (GB_Nav->isAncestorOf(agora))
            context().shared().Painel_Alvo = QStringLiteral("NAV");
        else if (GB_Dados->isAncestorOf(agora))
            context().shared().Painel_Alvo = QStringLiteral("CE");
        else if (GB_Conf->isAncestorOf(agora))
            context().shared().Painel_Alvo = QStringLiteral("CONF");
    });

    // The window starts in the navigation layout, with the inspectors grid hidden.
    posicionaObservacao(false);
    registerInContext(QStringLiteral("TForm_Cad_Fiscalizada"));
    attachRights(ctx, this, QStringLiteral("Form_Cad_Fiscalizada"), naInvisible);
    resize(qMax(980, GB_Nav->width() + 40), 700);
    muda("Normal");
}

TForm_Cad_Fiscalizada::~TForm_Cad_Fiscalizada() = default;

// Shows the window modally. It lives on the stack and is destroyed when exec returns.
void TForm_Cad_Fiscalizada::executar(AppContext& ctx, QWidget* parent)
{
    muda("Ampuleta");
    TForm_Cad_Fiscalizada janela(ctx, parent);
    muda("Normal");
    janela.exec();
}

// The tags are dynamic "tag" properties on the buttons; a property that was never set reads as 0.
// tagAlt 1 marks an insert or edit begun by B_Ins or B_Alt, and tagDel 1 marks a deletion begun by
// B_Del.
int TForm_Cad_Fiscalizada::tagAlt() const
{
    return B_Alt->property("tag").toInt();
}

int TForm_Cad_Fiscalizada::tagDel() const
{
    return B_Del->property("tag").toInt();
}

void TForm_Cad_Fiscalizada::setTagAlt(int v)
{
    B_Alt->setProperty("tag", v);
}

void TForm_Cad_Fiscalizada::setTagDel(int v)
{
    B_Del->setProperty("tag", v);
}

// ==================================================================== events

void TForm_Cad_Fiscalizada::showEvent(QShowEvent* event)
{
    // Runs on the first non-spontaneous show only. The combo is set while m_carregandoAno is true
    // so that its handler does not load. The single load at carregaAno comes after Tabela_Pesquisa
    // has been set.
    if (!event->spontaneous() && !m_mostrado) {
        m_mostrado = true;
        muda("Ampuleta");
        BtnFiltrar->setProperty("tag", 1);
        ofereceFechar(false);
        // The window opens on the current year, its menu item checked.
        const int atual = indiceDoAno(QDate::currentDate().year());
        m_carregandoAno = true;
        CBAno->setCurrentIndex(atual);
        m_carregandoAno = false;
        marcaItemAno(atual);
        grupoPesquisa->button(0)->setChecked(true);
        DBEdit2->hide();
        context().shared().Tabela_Pesquisa = kTab;
        muda("Sql");
        carregaAno();
    }
    RecordWindow::showEvent(event);
    muda("Normal");
}

void TForm_Cad_Fiscalizada::closeEvent(QCloseEvent* event)
{
    // While exporting, the close is refused and the export is asked to stop. It ends at its next
    // row, and the user must then close again.
    if (m_exportando) {
        // Closing stops the export first.
        m_cancelarExportacao = true;
        event->ignore();
        return;
    }
    muda("Sql");
    m_fechado = true;
    RecordWindow::closeEvent(event);
    // The dataset is left closed, with no parameters, on the plain entity statement instead of a
    // year, search or sort query.
    if (Dataset* ds = dataset()) {
        ds->close();
        ds->clearParams();
        ds->setCommandText(kSqlEntidades);
    }
    // Gives the shared active screen back to the one changeEvent recorded when this window took
    // over.
    if (!m_telaAnterior.isEmpty())
        context().shared().Tela_Ativa = m_telaAnterior;
    muda("Normal");
}

void TForm_Cad_Fiscalizada::changeEvent(QEvent* event)
{
    RecordWindow::changeEvent(event);
    // On activation the previous screen is recorded only when the shared value is not already this
    // window's, so reactivating does not overwrite m_telaAnterior with this window's own name.
    // m_fechado stops this once the window has closed.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible() && !m_fechado) {
        const QString tela = QString::fromLatin1(kTela);
        if (context().shared().Tela_Ativa != tela) {
            m_telaAnterior = context().shared().Tela_Ativa;
            context().shared().Tela_Ativa = tela;
        }
    }
}

bool TForm_Cad_Fiscalizada::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == DBEDenuncia)
            preencheDaDenuncia();
        else if (watched == DBEdit7)
            potenciaPadrao();
    }
    // Every event, including the focus-outs handled above, is passed on to the base class.
    return RecordWindow::eventFilter(watched, event);
}

// ==================================================================== years

int TForm_Cad_Fiscalizada::anoDoIndice(int indice)
{
    // Index 0 ("Até Hoje") maps to year 0, meaning all years, and index i maps to kPrimeiroAno + i
    // - 1: index 1 is kPrimeiroAno. indiceDoAno is the inverse, and years before kPrimeiroAno map
    // to 0.
    return indice <= 0 ? 0 : kPrimeiroAno + indice - 1;
}

int TForm_Cad_Fiscalizada::indiceDoAno(int ano)
{
    return ano < kPrimeiroAno ? 0 : ano - kPrimeiroAno + 1;
}

QStringList TForm_Cad_Fiscalizada::itensCBAno()
{
    QStringList itens{QStringLiteral("Até Hoje")};
    // The combo and menu lists must match index for index with anoDoIndice: "Até Hoje" first, then
    // one item per year from kPrimeiroAno up to the later of 2010 and the current year. Only their
    // labels differ.
    for (int ano = kPrimeiroAno; ano <= qMax(2010, QDate::currentDate().year()); ++ano)
        itens << QStringLiteral("Ano de %1").arg(ano);
    return itens;
}

QStringList TForm_Cad_Fiscalizada::itensMenuAno()
{
    QStringList itens{QStringLiteral("Até Hoje")};
    for (int ano = kPrimeiroAno; ano <= qMax(2010, QDate::currentDate().year()); ++ano)
        itens << QStringLiteral("Ano %1").arg(ano);
    return itens;
}

void TForm_Cad_Fiscalizada::marcaItemAno(int indice)
{
    // Checks exactly the item at indice; an index outside the list unchecks them all.
    for (int i = 0; i < itensAno.size(); ++i)
        itensAno[i]->setChecked(i == indice);
}

void TForm_Cad_Fiscalizada::escolheAnoNoMenu(int indice)
{
    marcaItemAno(indice);
    // The combo follows the menu without firing its handler, and the year is then loaded once.
    m_carregandoAno = true;
    CBAno->setCurrentIndex(indice);
    m_carregandoAno = false;
    carregaAno();
}

QString TForm_Cad_Fiscalizada::filtroComAno() const
{
    // The filter in parentheses: a quick search's terms are joined by "or".
    QString f = QStringLiteral("(") + context().shared().Filtro_Pesquisa + QStringLiteral(")");
    if (!condicaoAno.isEmpty())
        f += QStringLiteral(" AND ") + condicaoAno;
    return f;
}

QString TForm_Cad_Fiscalizada::consultaDoAno() const
{
    const SharedFields& s = context().shared();
    // Three cases. A quick search queries Tabela_Pesquisa with filtroComAno, ordered by
    // Ordem_Pesquisa or by Data when that is empty. A chosen year applies condicaoAno. Otherwise
    // every entity is listed, ordered by Data.
    if (filtroAtivo) {
        const QString ordem = s.Ordem_Pesquisa.isEmpty() ? QStringLiteral("Data") : s.Ordem_Pesquisa;
        return QStringLiteral("select * from [") + s.Tabela_Pesquisa + QStringLiteral("] where ") + filtroComAno()
               + QStringLiteral(" order by ") + ordem;
    }
    if (anoFiltro != kTodos)
        return QStringLiteral("Select * from [Entidades Fiscalizadas] where ") + condicaoAno
               + QStringLiteral(" Order by Data");
    return QStringLiteral("Select * from [entidades Fiscalizadas] Order by Data");
}

void TForm_Cad_Fiscalizada::carregaAno()
{
    const int indice = CBAno->currentIndex();
    const int ano = anoDoIndice(indice);
    anoFiltro = ano ? QString::number(ano) : kTodos;
    condicaoAno = ano ? QStringLiteral("([Entidades Fiscalizadas].Data Like '%") + anoFiltro + QStringLiteral("%')")
                      : QString();
    setWindowTitle(QString::fromUtf8(kPrefixo)
                   + (ano ? QStringLiteral(" ") + anoFiltro + QStringLiteral(".") : QStringLiteral(" Até Hoje.")));
    muda("Sql");
    if (Dataset* ds = dataset()) {
        ds->close();
        ds->clearParams();
        ds->setCommandText(consultaDoAno());
        const sql::Status st = ds->open();
        // An open failure is shown to the user, and the counter is still updated.
        if (!st)
            context().fn().Mensagem(st.message());
    }
    atualizarContador();
    muda("Normal");
}

// ==================================================================== modes

void TForm_Cad_Fiscalizada::posicionaObservacao(bool edicao)
{
    // Relies on GB_Dados having a QGridLayout. The inspectors box goes on row 6 and the
    // observation box on row 7. In navigation they start at column 0 and span 4 columns; in edit
    // mode they start at column 1, span 3, and DBGFunc is shown.
    auto* g = static_cast<QGridLayout*>(GB_Dados->layout());
    for (auto [caixa, linha] : {std::pair<QWidget*, int>{m_caixaFiscais, 6}, {m_caixaObs, 7}}) {
        g->removeWidget(caixa);
        g->addWidget(caixa, linha, edicao ? 1 : 0, 1, edicao ? 3 : 4);
    }
    DBGFunc->setVisible(edicao);
}

void TForm_Cad_Fiscalizada::modoEdicao()
{
    RecordWindow::modoEdicao();
    posicionaObservacao(true);
}

void TForm_Cad_Fiscalizada::modoNavegacao()
{
    RecordWindow::modoNavegacao();
    posicionaObservacao(false);
    setTagAlt(0);
    setTagDel(0);
}

void TForm_Cad_Fiscalizada::B_InsClick()
{
    Dataset* ds = dataset();
    // The tag is set before the insert so that B_ConfClick saves this row, and it is reset if the
    // insert fails. The picker is set to today before the insert.
    setTagAlt(1);
    Data->setDate(QDate::currentDate());
    if (!ds || !ds->insert()) {
        setTagAlt(0);
        return;
    }
    // The date shown is the date stored, also when the picker is never entered.
    ds->setValue(QStringLiteral("Data"), QDate::currentDate());
    modoEdicao();
    Pag_Control->setCurrentIndex(0);
    DBEDenuncia->setFocus();
    atualizarContador();
}

// Same tag rule as B_InsClick. Clearing tagDel stops a pending deletion from being carried out by
// the next confirmation.
void TForm_Cad_Fiscalizada::B_AltClick()
{
    Dataset* ds = dataset();
    setTagAlt(1);
    setTagDel(0);
    if (!ds || !ds->edit()) {
        setTagAlt(0);
        return;
    }
    modoEdicao();
    Pag_Control->setCurrentIndex(0);
    Data->setFocus();
    atualizarContador();
}

// Nothing is deleted here: the tag and edit mode lead B_ConfClick to the deletion.
void TForm_Cad_Fiscalizada::B_DelClick()
{
    setTagDel(1);
    modoEdicao();
}

void TForm_Cad_Fiscalizada::B_CancelClick()
{
    if (Dataset* ds = dataset())
        ds->cancel();
    setTagAlt(0);
    setTagDel(0);
    modoNavegacao();
    atualizarContador();
}

// Used by the navigator's delete check and by B_ConfClick. A failed check shows the refusal
// message and returns false.
bool TForm_Cad_Fiscalizada::perguntaSenha()
{
    const QString resposta = context().dialogs().input(this, QStringLiteral("Senha"),
                                                       QStringLiteral("Entre com a Senha de Autorização."), QString());
    if (senhaConfere(resposta))
        return true;
    context().fn().Mensagem(QStringLiteral("Você não tem Autorização para Apagar REGISTROS"));
    return false;
}

void TForm_Cad_Fiscalizada::B_ConfClick()
{
    Dataset* ds = dataset();
    if (!ds)
        return;
    if (!editando(ds)) {
        // After B_Del: the deletion, behind the password.
        if (tagDel() == 1 && ds->isOpen() && !ds->isEmpty() && perguntaSenha()) {
            const sql::Status st = ds->remove();
            if (!st)
                context().fn().Mensagem(st.message());
        }
        modoNavegacao();
        atualizarContador();
        return;
    }
    if (ds->state() == DatasetState::Insert && tagAlt() != 1) {
        // A row begun on the spreadsheet page is not saved from here.
        ds->cancel();
        modoNavegacao();
        atualizarContador();
        return;
    }
    // What is still being typed is written first.
    if (auto* e = qobject_cast<DBEdit*>(QApplication::focusWidget()))
        e->updateRecord();
    if (QApplication::focusWidget() == Data)
        ds->setValue(QStringLiteral("Data"), Data->date());
    // The complaint number is read as it stands on screen before the post and is used for the
    // marking that follows.
    const QString denuncia = DBEDenuncia->text();
    const sql::Status st = ds->post();
    if (!st) {
        // Nothing typed is lost: the entity stays on screen to be corrected.
        context().fn().Mensagem(kErroGravar);
        return;
    }
    if (!marcaDenuncia(denuncia)) {
        // The entity is saved; it stays on screen in edit mode, so that a
        // new confirmation marks the complaint again.
        context().fn().Mensagem(kErroGravar);
        if (ds->edit()) {
            setTagAlt(1);
            return;
        }
    }
    modoNavegacao();
    atualizarContador();
    ds->cancel();
}

// ==================================================================== searches and sorting

void TForm_Cad_Fiscalizada::B_LocClick()
{
    // Getting back the unchanged default text counts as a cancel.
    Dataset* ds = dataset();
    TDM1* dm = context().dm();
    const QString padrao = QStringLiteral("Informação a Ser Procurado");
    const QString resposta = context().dialogs().input(
        this, QStringLiteral("Localizar"), QStringLiteral("Entre com Algum Dado da Entidadde."), padrao);
    if (resposta == padrao || !ds || !dm)
        return;
    muda("Sql");
    // Procura_Registros replaces the dataset's statement, which is kept in sqlFiltro. filtroAtivo
    // makes later year changes and sorts build on Filtro_Pesquisa instead of the plain year query.
    if (dm->Procura_Registros(kTab, QStringLiteral("todos"), ds, nullptr, resposta)) {
        modoNavegacao();
        sqlFiltro = ds->commandText();
        filtroAtivo = true;
        // The search slots describe the quick search, so that a sort or a
        // year change works on its result.
        SharedFields& s = context().shared();
        s.Tabela_Pesquisa = kTab;
        s.Ordem_Pesquisa = QStringLiteral("Data");
    } else {
        // The cursor is reset before the message so that it is normal while the message shows.
        muda("Normal");
        context().fn().Mensagem(QStringLiteral("Esta INFORMAÇÃO não foi Encontrada."));
    }
    muda("Normal");
    atualizarContador();
}

void TForm_Cad_Fiscalizada::BtnRefrehClick()
{
    muda("Sql");
    // Drops the quick search and its colours, then reloads the year chosen in the combo and clears
    // both button tags.
    filtroAtivo = false;
    sqlFiltro.clear();
    ofereceFechar(false);
    setFiltrarColour(false);
    BtnFiltrar->setProperty("tag", 1);
    setPQuantColour(false);
    emit context().statusMessage(3, QString());
    carregaAno();
    marcaItemAno(CBAno->currentIndex());
    atualizarContador();
    setTagAlt(0);
    setTagDel(0);
    muda("Normal");
}

void TForm_Cad_Fiscalizada::BtnFiltrarClick()
{
    muda("Ampuleta");
    RecordWindow::BtnFiltrarClick();
}

void TForm_Cad_Fiscalizada::DBLGTitleClick(const QString& field)
{
    Dataset* ds = dataset();
    if (!ds || field.isEmpty())
        return;
    muda("Sql");
    SharedFields& s = context().shared();
    // The field is bracketed and kept as Ordem_Pesquisa, so a later year change under a quick
    // search keeps this order. Without a search, year 2015 and column CIDADE, the statement is
    // "select * from [Entidades Fiscalizadas] where  ([Entidades Fiscalizadas].Data Like '%2015%')
    // order by [CIDADE]"; with no year, the where part is absent.
    s.Ordem_Pesquisa = QStringLiteral("[") + field + QStringLiteral("]");
    ds->close();
    QString sqlText;
    if (filtroAtivo)
        sqlText = QStringLiteral("select * from [") + s.Tabela_Pesquisa + QStringLiteral("] where ") + filtroComAno()
                  + QStringLiteral(" order by ") + s.Ordem_Pesquisa;
    else
        sqlText = QStringLiteral("select * from [Entidades Fiscalizadas] ")
                  + (condicaoAno.isEmpty() ? QString() : QStringLiteral("where ")) + QStringLiteral(" ")
                  + condicaoAno + QStringLiteral(" order by ") + s.Ordem_Pesquisa;
    ds->clearParams();
    ds->setCommandText(sqlText);
    const sql::Status st = ds->open();
    if (!st)
        context().fn().Mensagem(st.message()); // the list stays closed until BtnRefreh
    // A non-zero DM_Mostra_SQL shows the statement that was run.
    if (context().config().DM_Mostra_SQL != 0)
        context().fn().Mensagem(sqlText);
    atualizarContador();
    muda("Normal");
}

void TForm_Cad_Fiscalizada::BitBtn2Click()
{
    Dataset* ds = dataset();
    const QString padrao = QStringLiteral("Número Da Pasta");
    const QString resposta = context().dialogs().input(
        this, QStringLiteral("Localizar"), QStringLiteral("Entre com Número da Pasta da Rádio."), padrao);
    if (resposta == padrao || !ds)
        return;
    // Searches the PASTA ULVEX column for the folder number as typed.
    if (!ds->locate(QStringLiteral("PASTA ULVEX"), resposta))
        context().fn().Mensagem(QStringLiteral("Não Foi Possivel localizar Pasta"));
    atualizarContador();
}

// ==================================================================== lookups

void TForm_Cad_Fiscalizada::preencheDaDenuncia()
{
    Dataset* ds = dataset();
    TDM1* dm = context().dm();
    // Runs only while editing, with the first search option checked, DBEdit13 empty and a
    // complaint number typed. m_preenchendo stops a nested run while the fields are being written.
    if (m_preenchendo || !dm || !editando(ds) || grupoPesquisa->checkedId() != 0 || !DBEdit13->text().isEmpty()
        || DBEDenuncia->text().isEmpty())
        return;
    m_preenchendo = true;
    muda("Sql");
    // The typed number is written to the record before it is used for the search.
    DBEDenuncia->updateRecord();
    Dataset* den = dm->DS_Denuncia;
    if (!dm->Procura_Registros(QStringLiteral("Denúncias"), QStringLiteral("ID"), den, nullptr, DBEDenuncia->text())) {
        muda("Normal");
        m_preenchendo = false;
        return;
    }
    den->first();
    const QString nome = semBrancosIniciais(den->text(QStringLiteral("NOME")));
    const QString cidade = semBrancosIniciais(den->text(QStringLiteral("CIDADE")));
    const QString frequencia = semBrancosIniciais(den->text(QStringLiteral("FREQUÊNCIA")));
    const QString endereco = semBrancosIniciais(den->text(QStringLiteral("ENDEREÇO")));
    const QString bairro = semBrancosIniciais(den->text(QStringLiteral("Bairro")));
    // With number "15" and ANO "9" the field becomes "15.2009".
    ds->setText(QStringLiteral("DENÚNCIA/OFÍCIO"),
                DBEDenuncia->text() + QStringLiteral(".200") + den->text(QStringLiteral("ANO")));
    ds->setText(QStringLiteral("NOME DA ENTIDADE"), nome);
    // An empty address gives "Bairro: Centro"; otherwise the result is "Rua A, Bairro: Centro".
    ds->setText(QStringLiteral("ENDEREÇO"), endereco.isEmpty() ? QStringLiteral("Bairro: ") + bairro
                                                               : endereco + QStringLiteral(", Bairro: ") + bairro);
    ds->setText(QStringLiteral("CIDADE"), cidade);
    ds->setText(QStringLiteral("FREQUÊNCIA"), frequencia);
    // INTERIOR stays when QRegiao cannot be opened or has no row for the complaint's city.
    QString regiao = QStringLiteral("INTERIOR");
    if (dm->QRegiao->isOpen() || dm->QRegiao->open()) {
        if (dm->QRegiao->locate(QStringLiteral("Cidade"), den->text(QStringLiteral("CIDADE"))))
            regiao = semBrancosIniciais(dm->QRegiao->text(QStringLiteral("REGIÃO")));
    }
    ds->setText(QStringLiteral("REGIÃO"), regiao);
    // The station's folder in the registry, by the complaint's name, city and
    // frequency (as written into the entity: leading blanks would find nothing).
    const QString pasta = TFrmLoc::pastaDaEstacao(context(), nome, cidade, frequencia);
    if (!pasta.isEmpty())
        ds->setText(QStringLiteral("PASTA ULVEX"), pasta);
    muda("Normal");
    m_preenchendo = false;
}

void TForm_Cad_Fiscalizada::pastaDoNome()
{
    Dataset* ds = dataset();
    TDM1* dm = context().dm();
    if (!dm || !editando(ds))
        return;
    // Runs on every text change of DBEdit3 while editing. The folder is looked up in Cadastro de
    // Clandestinas by the station name as typed, and the result is written to PASTA ULVEX.
    const QString pasta = dm->Busca_Campo(QStringLiteral("[Cadastro de Clandestinas]"), QStringLiteral("EMISSORA"),
                                          DBEdit3->text(), QStringLiteral("Pasta"));
    ds->setText(QStringLiteral("PASTA ULVEX"), pasta);
}

void TForm_Cad_Fiscalizada::potenciaPadrao()
{
    Dataset* ds = dataset();
    // A power field left empty gets "NV" when the field loses focus.
    if (editando(ds) && DBEdit7->text().isEmpty())
        ds->setText(QStringLiteral("POTÊNCIA"), QStringLiteral("NV"));
}

void TForm_Cad_Fiscalizada::escolheFiscal()
{
    Dataset* ds = dataset();
    TDM1* dm = context().dm();
    // A double-click adds the QFunc row's NOME to the comma list in FISCAIS and also fills the
    // first empty one of FISCAL A and FISCAL B. When both are filled, only FISCAIS grows.
    if (!dm || !editando(ds) || dm->QFunc->isEmpty())
        return;
    muda("Sql");
    const QString nome = dm->QFunc->text(QStringLiteral("NOME"));
    const QString fiscais = ds->text(QStringLiteral("FISCAIS"));
    ds->setText(QStringLiteral("FISCAIS"), fiscais.isEmpty() ? nome : fiscais + QStringLiteral(", ") + nome);
    if (ds->text(QStringLiteral("FISCAL A")).isEmpty())
        ds->setText(QStringLiteral("FISCAL A"), nome);
    else if (ds->text(QStringLiteral("FISCAL B")).isEmpty())
        ds->setText(QStringLiteral("FISCAL B"), nome);
    muda("Normal");
}

void TForm_Cad_Fiscalizada::resultado(const QString& frase)
{
    Dataset* ds = dataset();
    if (!editando(ds))
        return;
    muda("Sql");
    // Each outcome is appended with a comma and no space, followed by the picker's date:
    // "Visitada" plus phrase "Lacrada em " on 5 March 2015 gives "Visitada,Lacrada em 05/03/2015".
    QString obs = ds->text(QStringLiteral("OBSERVAÇÃO"));
    if (!obs.isEmpty())
        obs += QLatin1Char(',');
    obs += frase + Data->date().toString(QStringLiteral("dd/MM/yyyy"));
    ds->setText(QStringLiteral("OBSERVAÇÃO"), obs);
    muda("Normal");
}

bool TForm_Cad_Fiscalizada::marcaDenuncia(const QString& denuncia)
{
    TDM1* dm = context().dm();
    // A blank complaint counts as success, so B_ConfClick shows no error.
    if (!dm || denuncia.trimmed().isEmpty())
        return true; // no complaint named: none to mark
    Dataset* den = dm->DS_Denuncia;
    Dataset* acao = dm->DS_Acao;
    bool ok = abreNaBase(den, kSqlDenuncias) && abreNaBase(acao, kSqlAcao);
    LocateOptions semCaixa;
    semCaixa.caseInsensitive = true;
    // The complaint's AÇÃO is set to the code of the action named FISCALIZADA, ignoring case. If
    // that action is missing but both sets opened, nothing is marked and true is returned.
    if (ok && acao->locate(QStringLiteral("NOME"), QStringLiteral("FISCALIZADA"), semCaixa)) {
        const QVariant codigo = acao->value(QStringLiteral("Código"));
        // The complaint is looked up by ID and then by Protocolo. Both matches are marked, and the
        // first failed write cancels its edit and stops the loop.
        for (const QString& coluna : {QStringLiteral("ID"), QStringLiteral("Protocolo")}) {
            if (!den->locate(coluna, denuncia, semCaixa))
                continue;
            if (!den->edit() || !den->setValue(QStringLiteral("AÇÃO"), codigo) || !den->post()) {
                den->cancel();
                ok = false;
                break;
            }
        }
    }
    // Both data sets are closed whatever happened.
    den->close();
    acao->close();
    return ok;
}

// ==================================================================== export

QString TForm_Cad_Fiscalizada::arquivoDaResposta(const QString& resposta, bool doDialogo)
{
    // A typed name that is relative is placed in the application folder, while paths from the
    // dialog are kept as they are. ".xls" is added unless the name already ends in .xls or .xlsx,
    // ignoring case: "lista" becomes the application folder followed by "lista.xls".
    QString arquivo = resposta.trimmed();
    if (!doDialogo && QFileInfo(arquivo).isRelative())
        arquivo = UFunction::Dir_Aplicacao() + arquivo;
    if (!arquivo.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)
        && !arquivo.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        arquivo += QStringLiteral(".xls");
    return arquivo;
}

void TForm_Cad_Fiscalizada::BtnExpExcelClick()
{
    // While an export runs, the same button cancels it instead of starting another.
    if (m_exportando) {
        // "Cancelar Exportar": the export stops at its next row.
        m_cancelarExportacao = true;
        return;
    }
    const QString resposta = context().dialogs().input(this, QStringLiteral("Nome do arquivo"),
                                                       QStringLiteral("Entre com o nome do arquivo."), QString());
    BtnExpExcel->setText(QStringLiteral("Cancelar Exportar"));
    QString arquivo;
    // An empty answer opens the save dialog; cancelling that dialog exports nothing. The button
    // text is restored afterwards in every case.
    if (resposta.trimmed().isEmpty()) {
        const QString escolhido = context().dialogs().saveFile(this, QStringLiteral("Exportar para Excel"),
                                                               QStringLiteral("XLS|*.xls|XLSX|*.xlsx"));
        if (!escolhido.isEmpty())
            arquivo = arquivoDaResposta(escolhido, true);
    } else {
        arquivo = arquivoDaResposta(resposta, false);
    }
    if (!arquivo.isEmpty())
        exporta(arquivo);
    BtnExpExcel->setText(QStringLiteral("Exportar para Excel"));
}

sheet::ExportResult TForm_Cad_Fiscalizada::exportaLista(Dataset* ds, const QString& arquivo,
                                                        const std::function<bool(qint64)>& progresso)
{
    // The rows are read through the dataset's page cache, one after the
    // other: the list is never held whole.
    const qint64 total = ds->isOpen() ? ds->recordCount() : 0;
    // total and the column list are taken once at the start. The source returns false after the
    // last row, which ends the sheet.
    const QStringList colunas = ds->fieldNames();
    qint64 linha = 0;
    sheet::FunctionRowSource linhas([&](QVariantList* row, QString*) {
        if (linha >= total)
            return false;
        row->clear();
        for (int c = 0; c < colunas.size(); ++c)
            row->append(ds->valueAt(linha, c));
        ++linha;
        return true;
    });
    return sheet::exportRows(arquivo, colunas, linhas, progresso);
}

void TForm_Cad_Fiscalizada::exporta(const QString& arquivo)
{
    Dataset* ds = dataset();
    if (!ds)
        return;
    muda("Ampuleta");
    m_exportando = true;
    m_cancelarExportacao = false;
    // Nothing else runs while the rows are written; the button stays to stop them.
    const bool navHabilitado = Painel_Nav->isEnabled();
    const bool fecharHabilitado = BtnFechar->isEnabled();
    Painel_Nav->setEnabled(false);
    Pag_Control->tabBar()->setEnabled(false);
    DBLG->setEnabled(false);
    BtnFechar->setEnabled(false);
    const qint64 total = ds->isOpen() ? ds->recordCount() : 0;
    // The progress range is clamped to INT_MAX because QProgressBar takes an int.
    PBExporta->setRange(0, int(qMin<qint64>(total, INT_MAX)));
    PBExporta->setValue(0);
    PBExporta->show();

    const sheet::ExportResult r = exportaLista(ds, arquivo, [this](qint64 feitas) {
        PBExporta->setValue(int(qMin<qint64>(feitas, INT_MAX)));
        // processEvents lets the cancel button and a close request run during the export.
        // Returning false once the flag is set cancels the export.
        QApplication::processEvents();
        return !m_cancelarExportacao;
    });

    PBExporta->hide();
    Painel_Nav->setEnabled(navHabilitado);
    Pag_Control->tabBar()->setEnabled(true);
    DBLG->setEnabled(true);
    BtnFechar->setEnabled(fecharHabilitado);
    m_exportando = false;
    muda("Normal");
    switch (r.outcome) {
    // The outcome comes from sheet::exportRows. Only Written reports a row count and the file
    // path, and Cancelled says that no file was written.
    case sheet::ExportResult::Written:
        context().fn().Mensagem(QStringLiteral("Exportação concluída: %1 registro(s) gravado(s) em %2")
                                    .arg(r.rows)
                                    .arg(QDir::toNativeSeparators(arquivo)));
        break;
    case sheet::ExportResult::Cancelled:
        context().fn().Mensagem(QStringLiteral("Exportação cancelada: o arquivo não foi gravado."));
        break;
    case sheet::ExportResult::Failed:
        context().fn().Mensagem(QStringLiteral("Não foi possível exportar para Excel:\r") + r.error);
        break;
    }
}

} // namespace ulvex
