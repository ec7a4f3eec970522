// The complaints window: its menu and the mission page.

#include "workflows/TForm_Cad_Denuncia.h"

#include "core/AppContext.h"
#include "core/UFunction.h"
#include "data/module/TDM1.h"
#include "dataui/dataaware/DBGrid.h"
#include "richtext/RichTextEdit.h"
#include "richtext/RichTextFile.h"
#include "richtext/RichTextPanel.h"
#include "richtext/RichTextRuler.h"
#include "richtext/RichTextStatusBar.h"
#include "richtext/RichTextToolBar.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace ulvex {

// Builds the complaints window's menu and its mission page, and fills that page from the
// complaints list. criaMenu adds four actions with shortcuts to one menu. criaPaginaMissao adds a
// tab with a rich-text panel and keeps its editor, toolbar, ruler, status bar and file object in
// members. BtnMontarClick walks the grid's selected rows and appends one line per complaint, built
// by linhaMissao, to the mission text. ImprimirClick prints through the panel's file object, but
// only while the mission tab is current and the text is not empty.
void TForm_Cad_Denuncia::criaMenu()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    TratarDenuncias1 = MainMenu1->addMenu(QStringLiteral("Tratar Denúncias"));
    TratarDenuncias1->setObjectName(QStringLiteral("TratarDenuncias1"));
    // Each entry is added to TratarDenuncias1 with its object name and shortcut; an empty
    // QKeySequence leaves the entry without a shortcut.
    auto item = [this](const char* name, const QString& caption, const QKeySequence& keys) {
        QAction* a = TratarDenuncias1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        return a;
    };
    Relatorios1 = item("Relatorios1", QStringLiteral("&Relatórios"), QKeySequence(Qt::CTRL | Qt::Key_R));
    ReceberDenuncia1 = item("ReceberDenuncia1", QStringLiteral("Receber &Denúncia"), {});
    ImportarDenuncia1 = item("ImportarDenuncia1", QStringLiteral("Importar Denúncia"), {});
    Imprimir1 = item("Imprimir1", QStringLiteral("Im&primir"), QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(ReceberDenuncia1, &QAction::triggered, this, &TForm_Cad_Denuncia::ReceberDenunciaClick);
    connect(ImportarDenuncia1, &QAction::triggered, this, &TForm_Cad_Denuncia::ImportarDenunciaClick);
    connect(Imprimir1, &QAction::triggered, this, &TForm_Cad_Denuncia::ImprimirClick);
    // The bar goes into the window's existing layout, so layout() must already be set when this
    // runs.
    layout()->setMenuBar(MainMenu1);
}

void TForm_Cad_Denuncia::criaPaginaMissao()
{
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    Pag_Control->addTab(TabSheet1, QStringLiteral("Missão"));
    auto* layout = new QVBoxLayout(TabSheet1);
    layout->setContentsMargins(0, 0, 0, 0);
    PainelMissao = new RichTextPanel(context().dialogs(), QStringLiteral("Missao"), TabSheet1);
    layout->addWidget(PainelMissao);
    Missao = PainelMissao->editor();
    StandardToolBar = PainelMissao->toolBar();
    Ruler = PainelMissao->ruler();
    Ruler->setRounding(RichTextRuler::Rounding::Truncate);
    StatusBar = PainelMissao->statusBar();
    ArquivoMissao = PainelMissao->file();
    ArquivoMissao->setStartFolder(UFunction::Dir_Aplicacao());

    // One bold line to start with.
    QTextCursor c(Missao->document());
    QTextCharFormat negrito;
    negrito.setFontWeight(QFont::Bold);
    // The title is indented by 65 spaces and written bold. Later lines are inserted with a default
    // format, so they are not bold.
    c.insertText(QString(65, QLatin1Char(' ')) + QStringLiteral("Preparação de Missao"), negrito);
    // Clearing the undo stack and the modified flag makes the heading part of the blank document:
    // undo cannot remove it, and it does not count as an unsaved change.
    Missao->document()->clearUndoRedoStacks();
    Missao->setModified(false);
    Missao->moveCursor(QTextCursor::Start);
    StandardToolBar->sincronizar();
    StatusBar->atualizar();
}

QString TForm_Cad_Denuncia::linhaMissao() const
{
    // Reads the dataset's current record. With no dataset or no data module the line is empty.
    Dataset* ds = dataset();
    TDM1* dm = context().dm();
    if (!ds || !dm)
        return {};
    QString linha;
    const QList<sql::ColumnInfo>& colunas = ds->columns();
    for (int c = 0; c < colunas.size(); ++c) {
        const QVariant v = ds->value(c);
        // Null columns are left out, so the line lists only filled values.
        if (v.isNull())
            continue;
        QString texto = ds->text(colunas[c].name);
        // The AÇÃO column holds an action code. It is replaced by the matching NOME from DS_Acao,
        // which is opened if needed, comparing the codes as strings. With no match the code's own
        // text stays.
        if (colunas[c].name == QStringLiteral("AÇÃO")) {
            // The action by its name.
            Dataset* acao = dm->DS_Acao;
            if (!acao->isOpen())
                acao->open();
            const int colCod = acao->fieldIndex(QStringLiteral("Código"));
            const int colNome = acao->fieldIndex(QStringLiteral("NOME"));
            const qint64 n = acao->recordCount();
            for (qint64 r = 0; r < n; ++r) {
                if (acao->valueAt(r, colCod).toString() == v.toString()) {
                    texto = acao->valueAt(r, colNome).toString();
                    break;
                }
            }
        }
        if (c > 0)
            linha += QStringLiteral(", ");
        linha += texto;
    }
    return linha;
}

void TForm_Cad_Denuncia::BtnMontarClick()
{
    Dataset* ds = dataset();
    QList<qint64> linhas;
    if (QItemSelectionModel* sel = DBGLista->selectionModel()) {
        for (const QModelIndex& i : sel->selectedRows())
            linhas << i.row();
    }
    // With nothing selected, the list page (index 0) is shown and the document is left untouched.
    if (linhas.isEmpty() || !ds) {
        Pag_Control->setCurrentIndex(0);
        return;
    }
    // Each selected complaint, in the order of selection, on a line of its own.
    QTextCursor c(Missao->document());
    for (qint64 linha : std::as_const(linhas)) {
        // Grid rows start at zero and record numbers start at one, so row 0 is record 1. Rows the
        // dataset cannot move to are skipped, and the dataset is left on the last selected record
        // it reached.
        if (!ds->setRecNo(linha + 1))
            continue;
        c.movePosition(QTextCursor::End);
        // A new block is started before each line, so the text goes below the heading and below
        // earlier lines.
        c.insertBlock(QTextBlockFormat(), QTextCharFormat());
        c.insertText(linhaMissao(), QTextCharFormat());
    }
    atualizarContador();
    Pag_Control->setCurrentIndex(Pag_Control->indexOf(TabSheet1));
}

void TForm_Cad_Denuncia::ImprimirClick()
{
    if (Pag_Control->currentWidget() != TabSheet1 || Missao->toPlainText().isEmpty())
        return;
    ArquivoMissao->imprimir();
}

} // namespace ulvex
