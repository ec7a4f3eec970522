/*
 * Builds and drives the Excel import dialog: a grid over a SheetModel on top, a centred group of
 * controls below and a status bar. BtnAbrirClick opens a workbook and lists its sheet names,
 * BtnRefreshClick reads the sheet named in Edit1 into the model, and BtnGravarClick hands the
 * model's sheet to an XlsImport run that writes the rows into the table chosen in Destino. During
 * that run setGravando disables the controls and remembers how they were, while the progress
 * callback runs the event loop so that Cancel and closing can set m_cancel. The destination list
 * is refilled on every non-spontaneous show.
 */
#include "exchange/gui/TFrm_Xls.h"

#include "access/core/UserControl.h"
#include "core/AppContext.h"
#include "core/Colors.h"
#include "core/DialogService.h"
#include "core/UFunction.h"
#include "data/module/TDM1.h"
#include "dataui/dataaware/DBGrid.h"
#include "dataui/recordwindow/KeyPreview.h"
#include "exchange/core/Workbooks.h"
#include "exchange/core/XlsImport.h"
#include "exchange/gui/SheetModel.h"
#include "widgets/PanelColor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace ulvex {

namespace {

// Auto-default is off so a focused button does not become the default button for Enter; every
// button gets the same minimum width.
QPushButton* botao(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setMinimumWidth(110);
    return b;
}

// The buddy ties the label to the control it names, so the label's mnemonic moves focus there.
QLabel* rotulo(QWidget* parent, const char* name, const QString& caption, QWidget* buddy)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setBuddy(buddy);
    return l;
}

} // namespace

// BtnRefreshClick compares Edit1 against this text to tell that no sheet name has been typed yet.
QString TFrm_Xls::textoInicial()
{
    return QStringLiteral("Digite a planilha desejada aqui");
}

// Creates every widget, wires the buttons, registers the window with the context and applies the
// access rights kept for Frm_Xls.
TFrm_Xls::TFrm_Xls(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("Frm_Xls"));
    setWindowTitle(QStringLiteral("Importar Dados em Tabelas Excel."));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The sheet.
    Painel_Dados = new QWidget(this);
    Painel_Dados->setObjectName(QStringLiteral("Painel_Dados"));
    auto* dados = new QVBoxLayout(Painel_Dados);
    dados->setContentsMargins(6, 6, 6, 6);
    DBxls = new QTableView(Painel_Dados);
    DBxls->setObjectName(QStringLiteral("DBxls"));
    m_model = new SheetModel(this);
    DBxls->setModel(m_model);
    DBxls->setItemDelegate(new RowColourDelegate(DBxls, true));
    DBxls->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBxls->setSelectionMode(QAbstractItemView::SingleSelection);
    DBxls->setWordWrap(false);
    // Rows get a fixed height of the font height plus 6 pixels.
    DBxls->verticalHeader()->setDefaultSectionSize(DBxls->fontMetrics().height() + 6);
    DBxls->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBxls->horizontalHeader()->setDefaultSectionSize(120);
    // resizeColumnsToContents measures at most 200 rows per column, which keeps sizing quick on
    // long sheets.
    DBxls->horizontalHeader()->setResizeContentsPrecision(200);
    dados->addWidget(DBxls);
    root->addWidget(Painel_Dados, 1);

    // The controls, centred.
    Painel_Conf = new QWidget(this);
    Painel_Conf->setObjectName(QStringLiteral("Painel_Conf"));
    auto* conf = new QHBoxLayout(Painel_Conf);
    conf->setContentsMargins(6, 6, 6, 6);
    GB_CO = new QGroupBox(QStringLiteral("Controles"), Painel_Conf);
    GB_CO->setObjectName(QStringLiteral("GB_CO"));
    auto* grid = new QGridLayout(GB_CO);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);

    Edit1 = new QLineEdit(textoInicial(), GB_CO);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(220);
    Destino = new QComboBox(GB_CO);
    Destino->setObjectName(QStringLiteral("Destino"));
    Destino->setMinimumWidth(220);
    Destino->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ListBox1 = new QListWidget(GB_CO);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setMinimumWidth(200);
    ListBox1->setFixedHeight(96);

    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(rotulo(GB_CO, "Label1", QStringLiteral("Planílha:"), Edit1));
    left->addWidget(Edit1);
    left->addSpacing(6);
    left->addWidget(rotulo(GB_CO, "Label2", QStringLiteral("Tabela de Destino."), Destino));
    left->addWidget(Destino);
    left->addStretch();
    auto* middle = new QVBoxLayout;
    middle->setSpacing(2);
    middle->addWidget(rotulo(GB_CO, "Label3", QStringLiteral("Planílhas Existentes:"), ListBox1));
    middle->addWidget(ListBox1);
    middle->addStretch();

    BtnAbrir = botao(GB_CO, "BtnAbrir", QStringLiteral("&Abrir Tabela"));
    BtnRefresh = botao(GB_CO, "BtnRefresh", QStringLiteral("&Refresh"));
    BtnGravar = botao(GB_CO, "BtnGravar", QStringLiteral("&Gravar Dados"));
    BtnLiberar = botao(GB_CO, "BtnLiberar", QStringLiteral("&Liberar Tabela"));
    BtnSair = botao(GB_CO, "BtnSair", QStringLiteral("&Sair"));
    auto* buttons = new QGridLayout;
    buttons->setSpacing(4);
    buttons->addWidget(BtnAbrir, 0, 0);
    buttons->addWidget(BtnRefresh, 1, 0);
    buttons->addWidget(BtnGravar, 2, 0);
    buttons->addWidget(BtnLiberar, 0, 1);
    buttons->addWidget(BtnSair, 1, 1);

    GB1 = new QProgressBar(GB_CO);
    GB1->setObjectName(QStringLiteral("GB1"));
    // A 0..0 range would make a busy indicator; raising the maximum to 1 leaves an empty 0..1 bar.
    GB1->setRange(0, 0);
    GB1->setMaximum(1);
    GB1->setValue(0);
    BtnCancelar = botao(GB_CO, "BtnCancelar", QStringLiteral("&Cancelar"));
    // Cancel is enabled only while a write runs, through setGravando.
    BtnCancelar->setEnabled(false);

    grid->addLayout(left, 0, 0);
    grid->addLayout(middle, 0, 1);
    grid->addLayout(buttons, 0, 2);
    grid->addWidget(GB1, 1, 0, 1, 2);
    grid->addWidget(BtnCancelar, 1, 2);

    conf->addStretch(1);
    conf->addWidget(GB_CO);
    conf->addStretch(1);
    root->addWidget(Painel_Conf);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    root->addWidget(StatusBar1);

    connect(BtnAbrir, &QPushButton::clicked, this, &TFrm_Xls::BtnAbrirClick);
    connect(BtnRefresh, &QPushButton::clicked, this, [this] { BtnRefreshClick(); });
    connect(BtnGravar, &QPushButton::clicked, this, &TFrm_Xls::BtnGravarClick);
    connect(BtnLiberar, &QPushButton::clicked, this, &TFrm_Xls::BtnLiberarClick);
    // Closing goes through closeEvent, so during a write this cancels first instead of closing.
    connect(BtnSair, &QPushButton::clicked, this, &QDialog::close);
    // Only the flag is set here; the progress callback reports it to XlsImport, which stops the
    // run.
    connect(BtnCancelar, &QPushButton::clicked, this, [this] { m_cancel = true; });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TFrm_Xls::ListBox1DblClick);

    // Locked while writing; Cancel is left out so it stays usable.
    m_lockedWhileCopying = {BtnAbrir, BtnRefresh, BtnGravar, BtnLiberar, BtnSair, Edit1, Destino, ListBox1};

    // Enter moves to the next control.
    m_keys = new KeyPreview(this, [this](QKeyEvent* e, QWidget* focus) {
        return KeyPreview::enterAsTab(this, e, focus);
    });

    resize(900, 560);
    ctx.registerWindow(QStringLiteral("TFrm_Xls"), this);
    attachRights(ctx, this, QStringLiteral("Frm_Xls"), naDisabled);
}

TFrm_Xls::~TFrm_Xls()
{
    // Undoes the registration made in the constructor.
    m_ctx.unregisterWindow(QStringLiteral("TFrm_Xls"), this);
}

// The window lives on this stack frame: exec blocks until it closes, then the destructor
// unregisters it.
void TFrm_Xls::abrir(AppContext& ctx, QWidget* parent)
{
    TFrm_Xls janela(ctx, parent);
    janela.exec();
}

void TFrm_Xls::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, which come from the window system, skip the recolouring and the refill.
    if (event->spontaneous())
        return;
    // Each panel colour is read from the configuration as a BGR value under its own key.
    setPanelColor(Painel_Dados, colorFromBgr(m_ctx.config().colour(QStringLiteral("Frm_Xls_Painel_Dados"))));
    setPanelColor(Painel_Conf, colorFromBgr(m_ctx.config().colour(QStringLiteral("Frm_Xls_Painel_Conf"))));
    preencheDestinos();
}

void TFrm_Xls::preencheDestinos()
{
    // The old choice is kept by text; if that table is gone, indexOf gives -1 and nothing stays
    // selected.
    const QString atual = Destino->currentText();
    Destino->clear();
    TDM1* dm = m_ctx.dm();
    sql::Database* db = dm ? dm->database() : nullptr;
    // Without a data module or database the list stays empty.
    if (!db)
        return;
    QStringList nomes;
    // System tables whose names begin with sqlite_ or MSys, in any case, are left out.
    for (const QString& n : db->tableNames())
        if (!n.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)
            && !n.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive))
            nomes.append(n);
    std::sort(nomes.begin(), nomes.end(),
              [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
    Destino->addItems(nomes);
    Destino->setCurrentIndex(nomes.indexOf(atual));
}

void TFrm_Xls::BtnAbrirClick()
{
    const QString arquivo = m_ctx.dialogs().openFile(this, QStringLiteral("Abrir"),
                                                     QStringLiteral("Excel|*.xls;*.xlsx"));
    if (arquivo.isEmpty())
        return;
    UFunction::Muda_Cursor(QStringLiteral("Ampuleta"));
    sheet::Problem problem = sheet::Problem::None;
    // The previous workbook is released only after the new one opens, so a failed open changes
    // nothing.
    std::unique_ptr<sheet::Workbook> livro = openWorkbook(arquivo, &problem);
    UFunction::Muda_Cursor(QStringLiteral("Normal"));
    if (!livro) {
        // The workbook shown before stays open, the lists as they were.
        m_ctx.fn().Mensagem(QStringLiteral("Ocorreu um erro tente novamente"));
        return;
    }
    BtnLiberarClick();
    m_workbook = std::move(livro);
    m_path = arquivo;
    ListBox1->clear();
    ListBox1->addItems(m_workbook->sheetNames());
    // The lambda runs at once and passes every table name in Destino to xlsDestinationFor.
    const QString destino = xlsDestinationFor(arquivo, [this] {
        QStringList l;
        for (int i = 0; i < Destino->count(); ++i)
            l.append(Destino->itemText(i));
        return l;
    }());
    // An empty suggestion keeps the current choice; a name not in the list gives -1 and clears it.
    if (!destino.isEmpty())
        Destino->setCurrentIndex(Destino->findText(destino, Qt::MatchExactly));
}

bool TFrm_Xls::BtnRefreshClick()
{
    // The reading below still goes ahead after these messages; without a workbook, ok stays false
    // and the error dialog appears as well.
    if (m_workbook && Edit1->text() == textoInicial())
        m_ctx.fn().Mensagem(QStringLiteral("Digite uma planilha no Campo : Planilha "));
    else if (!m_workbook)
        m_ctx.fn().Mensagem(QStringLiteral("Primeiro abra uma planilha !"));
    StatusBar1->clearMessage();
    // The grid and row count are cleared first, so a failed read leaves an empty grid.
    m_model->clear();
    m_rows = 0;

    sheet::Sheet folha;
    bool ok = false;
    if (m_workbook) {
        const int indice = m_workbook->sheetIndex(Edit1->text());
        UFunction::Muda_Cursor(QStringLiteral("Ampuleta"));
        // A negative index short-circuits, and readSheet is not called.
        ok = indice >= 0 && m_workbook->readSheet(indice, &folha, nullptr);
        UFunction::Muda_Cursor(QStringLiteral("Normal"));
    }
    if (!ok) {
        m_ctx.dialogs().message(this, QString::fromLatin1(kTituloAplicacao),
                                m_path + QStringLiteral(" nào é uma tabela válida para importação"),
                                DialogService::Icon::Error);
        return false;
    }
    m_rows = xlsRowCount(folha);
    m_model->setSheet(std::move(folha));
    DBxls->resizeColumnsToContents();
    // The maximum is at least 1, so an empty sheet still shows an empty bar rather than a busy
    // one.
    GB1->setMaximum(std::max(1, m_rows));
    GB1->setValue(0);
    if (m_model->rowCount() > 0)
        DBxls->setCurrentIndex(m_model->index(0, 0));
    return true;
}

void TFrm_Xls::ListBox1DblClick()
{
    QListWidgetItem* item = ListBox1->currentItem();
    if (!item)
        return;
    Edit1->setText(item->text());
    BtnRefreshClick();
}

void TFrm_Xls::BtnLiberarClick()
{
    // Without an open workbook, the grid and row count are left as they are.
    if (!m_workbook)
        return;
    m_workbook.reset();
    m_model->clear();
    m_rows = 0;
}

void TFrm_Xls::setGravando(bool on)
{
    // Each control's enabled state is saved before it is disabled and put back afterwards, so
    // controls already disabled by access rights stay disabled; value(i, true) falls back to
    // enabled.
    m_copying = on;
    if (on) {
        m_enabledBefore.clear();
        for (QWidget* w : m_lockedWhileCopying) {
            m_enabledBefore.append(w->isEnabled());
            w->setEnabled(false);
        }
    } else {
        for (int i = 0; i < m_lockedWhileCopying.size(); ++i)
            m_lockedWhileCopying[i]->setEnabled(m_enabledBefore.value(i, true));
    }
    BtnCancelar->setEnabled(on);
}

void TFrm_Xls::BtnGravarClick()
{
    // Blocks re-entry while a write is running, since the progress callback runs the event loop.
    if (m_copying)
        return;
    if (!m_model->isOpen()) {
        m_ctx.fn().Mensagem(QStringLiteral("Primeiro abra uma planilha !"));
        return;
    }
    const QString destino = Destino->currentText();
    if (destino.isEmpty()) {
        m_ctx.fn().Mensagem(QStringLiteral("Escolha a Tabela de Destino."));
        return;
    }
    TDM1* dm = m_ctx.dm();
    if (!dm || !dm->database()) {
        m_ctx.fn().Mensagem(QStringLiteral("Sem conexão com o banco de dados."));
        return;
    }

    XlsImport copia(*dm->database());
    // A non-zero DM_Mostra_SQL shows every statement before it runs.
    if (m_ctx.config().DM_Mostra_SQL != 0)
        copia.showStatement = [this](const QString& sql) { m_ctx.fn().Mensagem(sql); };
    QElapsedTimer relogio;
    relogio.start();
    // The gauge's maximum is at least 1 and its value is clamped to that maximum. The timer is
    // captured by reference; it lives on this frame for as long as run does.
    copia.progress = [this, &relogio](int feitas, int total) {
        GB1->setMaximum(std::max(1, total));
        GB1->setValue(std::min(feitas, GB1->maximum()));
        // Let the window repaint and the cancel button work, without
        // paying for it on every row.
        if (relogio.elapsed() >= 50) {
            StatusBar1->showMessage(QStringLiteral("Gravando %1 de %2").arg(feitas).arg(total));
            QCoreApplication::processEvents();
            relogio.restart();
        }
        // Returning false tells the run to stop.
        return !m_cancel;
    };

    // Cleared before the run, so a Cancel from an earlier write does not stop this one.
    m_cancel = false;
    GB1->setMaximum(std::max(1, m_rows));
    GB1->setValue(0);
    setGravando(true);
    UFunction::Muda_Cursor(QStringLiteral("Ampuleta"));
    // The run blocks until it finishes or is cancelled; the hourglass cursor stays on during it.
    const XlsImportResult r = copia.run(m_model->sheet(), destino);
    UFunction::Muda_Cursor(QStringLiteral("Normal"));
    setGravando(false);
    StatusBar1->clearMessage();
    GB1->setValue(0);

    switch (r.outcome) {
    case XlsImportResult::Outcome::Done:
        m_ctx.fn().Mensagem(XlsImport::countMessage(r.inserted));
        break;
    case XlsImportResult::Outcome::Cancelled:
    case XlsImportResult::Outcome::Unreadable: // (the sheet here is read already)
        m_ctx.fn().Mensagem(XlsImport::failureMessage(r, m_model->sheet().name));
        break;
    case XlsImportResult::Outcome::Failed:
        // A failed statement is logged with the current user before the two messages are shown.
        if (!r.statement.isEmpty())
            m_ctx.fn().Grava_Log(QStringLiteral("Erro!   ") + r.statement, m_ctx.fn().Usuario_Atual());
        m_ctx.fn().Mensagem(XlsImport::failureMessage(r, m_model->sheet().name));
        m_ctx.fn().Mensagem(QStringLiteral("Faça contato como o Adminstrador do Banco de Dados"));
        break;
    }
    // Set by closeEvent during the write; the close is made again now that m_copying is false, so
    // this time it goes through.
    if (m_closeAfter)
        close();
}

void TFrm_Xls::closeEvent(QCloseEvent* event)
{
    // Closed while copying: the copy is cancelled first, and the window
    // closes when it has been undone.
    if (m_copying) {
        // The flag stops the run at its next progress call, and BtnGravarClick closes the window
        // once the run has returned.
        m_cancel = true;
        m_closeAfter = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace ulvex
