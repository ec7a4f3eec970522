/*
 * Builds the SQL console: a fixed-pitch, unwrapped editor above a grey button panel whose buttons
 * are placed by hand, not by a layout. posicionaBotoes recomputes their positions from the panel
 * width. It is called from the constructor, from eventFilter on each panel resize and from
 * showEvent, once the real width is known. Btn_OkClick hands the whole text to the data module's
 * Executa_Script and records the outcome in `Sql_Executado`. Btn_SalvarClick writes the text
 * through writeTextFile and remembers the file in `m_arquivo` for the next save.
 */
#include "exchange/maintenance/TForm_Exe_Sql.h"

#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/TextFile.h"
#include "core/UFunction.h"
#include "data/module/TDM1.h"
#include "widgets/PanelColor.h"

#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace ulvex {

namespace {

constexpr int kAlturaPainel = 41;
constexpr int kLargura = 75;
constexpr int kAltura = 25;

} // namespace

TForm_Exe_Sql::TForm_Exe_Sql(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("Form_Exe_Sql"));
    setWindowTitle(QString::fromUtf8(kCaption));
    // Abre_Editor_Sql creates the console on the stack, so it must not delete itself on close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(640, 420);

    MSql = new QPlainTextEdit(this);
    MSql->setObjectName(QStringLiteral("MSql"));
    MSql->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    MSql->setLineWrapMode(QPlainTextEdit::NoWrap);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(kAlturaPainel);
    setPanelColor(Panel1, QColor(128, 128, 128));

    Btn_Cancel = new QPushButton(QStringLiteral("Cancel"), Panel1);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Ok = new QPushButton(QStringLiteral("OK"), Panel1);
    Btn_Ok->setObjectName(QStringLiteral("Btn_Ok"));
    Btn_Salvar = new QPushButton(QStringLiteral("&Salvar..."), Panel1);
    Btn_Salvar->setObjectName(QStringLiteral("Btn_Salvar"));
    Btn_Salvar->setToolTip(QStringLiteral("Salvar os comandos em um arquivo (Ctrl+S)"));
    for (QPushButton* b : {Btn_Cancel, Btn_Ok, Btn_Salvar}) {
        b->setFixedSize(kLargura, kAltura);
        b->setAutoDefault(false);
    }
    // Salvar ends up 10 pixels wider than the other two, 85 in all.
    Btn_Salvar->setFixedWidth(kLargura + 10);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(MSql, 1);
    layout->addWidget(Panel1);

    connect(Btn_Ok, &QPushButton::clicked, this, &TForm_Exe_Sql::Btn_OkClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TForm_Exe_Sql::Btn_CancelClick);
    connect(Btn_Salvar, &QPushButton::clicked, this, &TForm_Exe_Sql::Btn_SalvarClick);
    auto* salvar = new QShortcut(QKeySequence::Save, this);
    connect(salvar, &QShortcut::activated, this, &TForm_Exe_Sql::Btn_SalvarClick);
    Panel1->installEventFilter(this);
    posicionaBotoes();
}

QString TForm_Exe_Sql::filtro()
{
    // Two description-and-pattern pairs, all separated by "|"; the same filter serves opening and
    // saving.
    return QStringLiteral("Comandos SQL (*.sql;*.txt)|*.sql;*.txt|Todos os Arquivos (*)|*");
}

void TForm_Exe_Sql::setTexto(const QString& texto)
{
    MSql->setPlainText(texto);
    // The loaded text counts as unmodified; only edits made after this set the document's modified
    // flag.
    MSql->document()->setModified(false);
}

QString TForm_Exe_Sql::texto() const
{
    return MSql->toPlainText();
}

void TForm_Exe_Sql::Btn_OkClick()
{
    const QString t = texto();
    // Blank text, or no data module, closes the console without running anything and leaves
    // `Sql_Executado` untouched.
    if (!t.trimmed().isEmpty() && m_ctx.dm()) {
        const bool ok = m_ctx.dm()->Executa_Script(t, true);
        m_ctx.shared().Sql_Executado = ok;
        // A refused file stays here to be corrected.
        if (!ok)
            return;
    }
    accept();
}

void TForm_Exe_Sql::Btn_CancelClick()
{
    reject();
}

bool TForm_Exe_Sql::Btn_SalvarClick()
{
    // The save dialog starts at the last file loaded or saved, or else at the program's folder.
    const QString inicio = m_arquivo.isEmpty() ? UFunction::Dir_Aplicacao() : m_arquivo;
    QString destino = m_ctx.dialogs().saveFile(this, QStringLiteral("Salvar Como"), filtro(), inicio);
    if (destino.isEmpty())
        return false;
    // A name without an extension gets ".sql", so "consulta" becomes "consulta.sql", while
    // "consulta.txt" is kept as typed.
    if (QFileInfo(destino).suffix().isEmpty())
        destino += QStringLiteral(".sql");
    QString erro;
    if (!writeTextFile(destino, texto(), &erro)) {
        m_ctx.fn().Mensagem(erro);
        return false;
    }
    m_arquivo = destino;
    MSql->document()->setModified(false);
    return true;
}

void TForm_Exe_Sql::posicionaBotoes()
{
    // With kAlturaPainel 41 and kAltura 25, y is 8. On a 640-wide panel meio is 320, so Cancel
    // sits at x 240 (320 - 5 - 75), OK at 325 and Salvar at 8, leaving a 10-pixel gap between
    // Cancel and OK around the centre.
    const int meio = Panel1->width() / 2;
    const int y = (kAlturaPainel - kAltura) / 2;
    Btn_Cancel->move(meio - 5 - Btn_Cancel->width(), y);
    Btn_Ok->move(meio + 5, y);
    Btn_Salvar->move(8, y);
}

bool TForm_Exe_Sql::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel1 && event->type() == QEvent::Resize)
        posicionaBotoes();
    return QDialog::eventFilter(watched, event);
}

void TForm_Exe_Sql::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Placed again once shown, because the panel's width before the first show is not yet the
    // laid-out one; the editor then takes the focus.
    posicionaBotoes();
    MSql->setFocus();
}

} // namespace ulvex
