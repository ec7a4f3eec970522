// Registry window: the print commands (folder cover, history, label), the
// history editor's file and editing commands, the field popup MED, the
// language switch, the city-code repair access and the about box.

#include "registry/TFrm_Cad_Cla.h"

#include "registry/TAboutBox.h"
#include "registry/TForm_Rel_His.h"

#include "core/AppContext.h"
#include "core/Colors.h"
#include "core/Config.h"
#include "core/DialogService.h"
#include "core/UFunction.h"
#include "dataui/dataaware/DBControls.h"
#include "exchange/maintenance/TForm_Atu.h"
#include "reportengine/DatasetSource.h"
#include "reports/TQRPasta.h"
#include "reports/labels/LabelReport.h"
#include "richtext/RichTextEdit.h"
#include "richtext/RichTextFile.h"
#include "richtext/RichTextRuler.h"
#include "richtext/RichTextToolBar.h"
#include "widgets/PanelColor.h"
#include "widgets/PrinterChoice.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QTabWidget>
#include <QWidget>

namespace ulvex {

namespace {

// Longest recipient text that MovimentarParaClick accepts. A longer entry is cut to this many
// characters, after a message, and then a space and the date are added.
constexpr int kMaxDestinatario = 22;

// Short form of sql::displayText, used by the print and move commands to turn case values into
// text.
QString texto(const QVariant& v)
{
    return sql::displayText(v);
}

// Keys of the field popup: they win over the main menu's while the focus is
// in a control that carries the popup.
struct TeclaMED {
    // Key combination that teclaMED compares with the pressed key, modifiers included.
    QKeySequence tecla;
    // Pointer to the member that holds the action. The one static table in teclaMED reaches this
    // window's own action through `this->*item`.
    QAction* TFrm_Cad_Cla::*item;
};

} // namespace

// ==================================================================== printing

void TFrm_Cad_Cla::ImprimirPastaClick()
{
    // Needs a data module and a shown case. A negative m_contadorCaso means no case is loaded.
    if (!m_dm || m_contadorCaso < 0)
        return;
    escolheImpressora(m_ctx, this);
    const QString pasta = texto(valorDoCaso(QStringLiteral("Pasta")));
    // A false return from TQRPasta::mostrar only shows the generic error message. Nothing else is
    // undone.
    if (!TQRPasta::mostrar(m_ctx, this, pasta))
        m_ctx.fn().Mensagem(QStringLiteral("Houve um ERRO, Favor contatar o Desenvolvedor"));
}

void TFrm_Cad_Cla::ImprimirHistoricoClick()
{
    if (!m_dm || m_contadorCaso < 0)
        return;
    escolheImpressora(m_ctx, this);
    // Qcon is closed before its Pasta parameter is set, so open() below runs the query for this
    // folder and does not leave an earlier result open.
    Dataset* q = m_dm->Qcon;
    if (q->isOpen())
        q->close();
    // Folder, city and history come from the case shown in the window. Only the station name comes
    // from the query.
    TForm_Rel_His::Caso caso;
    caso.pasta = texto(valorDoCaso(QStringLiteral("Pasta")));
    caso.cidade = texto(valorDoCaso(QStringLiteral("Cidade")));
    caso.historico = texto(valorDoCaso(QStringLiteral("Histórico")));
    q->setParam(QStringLiteral("Pasta"), caso.pasta);
    // usar("Normal") is restored right after open(), so the state is back before any failure
    // message.
    usar("Sql");
    const sql::Status st = q->open();
    usar("Normal");
    if (!st) {
        m_ctx.fn().Mensagem(st.message());
        return;
    }
    // An empty result leaves emissora unset, and the report is still previewed.
    if (!q->isEmpty()) {
        q->first();
        caso.emissora = q->text(QStringLiteral("Emissora"));
    }
    TForm_Rel_His relatorio(caso);
    relatorio.preview(m_ctx.dialogs(), this);
}

void TFrm_Cad_Cla::ImprimirEtiquetaClick()
{
    if (!m_dm || m_contadorCaso < 0)
        return;
    escolheImpressora(m_ctx, this);
    usar("Ampuleta");
    // Joins the case to its municipality by CodCid and keeps only the row whose Contador is the
    // current case. The counter is put into the text as a number: a case 57 gives `[Contador]= 57
    // And ...`.
    const QString sqlText =
        QStringLiteral("SELECT [Cadastro de Clandestinas].Pasta, [Cadastro de Clandestinas].Emissora, ")
        + QStringLiteral("Municípios.Município FROM Municípios INNER JOIN [Cadastro de Clandestinas] ")
        + QStringLiteral("ON Municípios.CodCid = [Cadastro de Clandestinas].CodCid ")
        + QStringLiteral("WHERE (([Cadastro de Clandestinas]![Contador]= ") + QString::number(m_contadorCaso)
        + QStringLiteral(" ") + QStringLiteral("And [Municípios]![CodCid]=[Cadastro de Clandestinas]![CodCid])) ");
    usar("Sql");
    // The result is read from QAction, not from Qcon.
    const bool ok = m_dm->Executa_Sql(sqlText, true, true);
    Dataset* q = m_dm->QAcao;
    // A failed or empty query shows no label. usar("Normal") at the end runs on every path.
    if (ok && q->isOpen() && !q->isEmpty()) {
        report::DatasetSource linhas(q);
        labels::LabelOptions opcoes;
        opcoes.columns = 1;
        // Labels are printed in colour only when RelCor is exactly 1. Any other value prints
        // without colour.
        opcoes.colour = m_ctx.config().RelCor == 1;
        // The report reads its rows through linhas, which lives only inside this block. The
        // preview runs before both go out of scope.
        const std::unique_ptr<report::Report> etiqueta = labels::labelReport(&linhas, opcoes);
        usar("Normal");
        etiqueta->preview(m_ctx.dialogs(), this);
    }
    usar("Normal");
}

// ==================================================================== history editor

void TFrm_Cad_Cla::instalaEditorHistorico()
{
    // ArquivoHis carries the file commands for MHis and is parented to the window. Its open and
    // save dialogs start in the application folder.
    ArquivoHis = new RichTextFile(MHis, m_ctx.dialogs(), this);
    ArquivoHis->setStartFolder(UFunction::Dir_Aplicacao());

    // The tool bar's file tools run the window's commands.
    auto liga = [this](RichTextToolBar::Tool tool, QAction* item) {
        if (QAction* a = StandardToolBar->toolAction(tool))
            connect(a, &QAction::triggered, item, &QAction::trigger);
    };
    liga(RichTextToolBar::Novo, Novo1);
    liga(RichTextToolBar::Abrir, Abrir1);
    liga(RichTextToolBar::Salvar, Savar1);
    liga(RichTextToolBar::Imprimir, ImprimirHistrico1);
    // Only the New tool follows Novo1's enabled state, kept in step through enabledChanged.
    if (QAction* a = StandardToolBar->toolAction(RichTextToolBar::Novo)) {
        a->setEnabled(Novo1->isEnabled());
        connect(Novo1, &QAction::enabledChanged, a, &QAction::setEnabled);
    }

    connect(Novo1, &QAction::triggered, this, [this] { ArquivoHis->novo(); });
    // Only a successful open goes on to historicoCarregado. A cancelled or failed open leaves the
    // case unmarked.
    connect(Abrir1, &QAction::triggered, this, [this] {
        if (ArquivoHis->abrir())
            historicoCarregado();
    });
    connect(Savar1, &QAction::triggered, this, [this] { ArquivoHis->salvar(); });
    // Save As stays disabled, and no handler is connected for it.
    SavarComo1->setEnabled(false);

    connect(Desfazer1, &QAction::triggered, MHis, &QTextEdit::undo);
    connect(Recortar1, &QAction::triggered, MHis, &QTextEdit::cut);
    connect(Copiar1, &QAction::triggered, MHis, &QTextEdit::copy);
    connect(Colar1, &QAction::triggered, MHis, &QTextEdit::paste);
    connect(Fontes1, &QAction::triggered, this, &TFrm_Cad_Cla::FontesClick);
    // atualizaEdicao runs again on every event that can change what is allowed: selection, undo
    // stack, clipboard content, and just before the Edit menu opens.
    connect(MHis, &QTextEdit::copyAvailable, this, &TFrm_Cad_Cla::atualizaEdicao);
    connect(MHis, &QTextEdit::undoAvailable, this, &TFrm_Cad_Cla::atualizaEdicao);
    connect(MHis, &QTextEdit::selectionChanged, this, &TFrm_Cad_Cla::atualizaEdicao);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TFrm_Cad_Cla::atualizaEdicao);
    connect(Editar1, &QMenu::aboutToShow, this, &TFrm_Cad_Cla::atualizaEdicao);

    // Status panel 1 says whether the history was changed since it was loaded or saved.
    connect(MHis->document(), &QTextDocument::modificationChanged, this, [this](bool modificado) {
        StatusPanel[1]->setText(modificado ? QStringLiteral("Modificado") : QString());
    });
    // Lets files be dropped on the window; dropEvent opens them as the history.
    setAcceptDrops(true);
    // Sets the edit commands once before any signal has fired.
    atualizaEdicao();
}

void TFrm_Cad_Cla::atualizaEdicao()
{
    // Cut and undo also need a writable editor, copy needs only a selection, and paste follows
    // canPaste.
    const bool selecao = MHis->textCursor().hasSelection();
    Recortar1->setEnabled(selecao && !MHis->isReadOnly());
    Copiar1->setEnabled(selecao);
    Desfazer1->setEnabled(MHis->document()->isUndoAvailable() && !MHis->isReadOnly());
    Colar1->setEnabled(MHis->canPaste());
}

void TFrm_Cad_Cla::FontesClick()
{
    // The font dialog starts from the attributes at the cursor. A size of zero or less leaves
    // QFont's default size.
    const TextAttributes a = MHis->attributes();
    QFont inicial(a.fontName);
    if (a.fontSize > 0)
        inicial.setPointSize(a.fontSize);
    inicial.setBold(a.bold);
    inicial.setItalic(a.italic);
    inicial.setUnderline(a.underline);
    // A cancelled dialog gives an empty optional and changes nothing. A chosen font goes to the
    // text through setCharFont.
    if (const std::optional<QFont> escolhida = m_ctx.dialogs().font(this, inicial))
        MHis->setCharFont(*escolhida);
}

// Returns false when confirmaMudancas declines to give up the current text or when the file cannot
// be opened. In both cases the case is not marked.
bool TFrm_Cad_Cla::abreArquivoHistorico(const QString& arquivo)
{
    if (!ArquivoHis->confirmaMudancas())
        return false;
    if (!ArquivoHis->abrirArquivo(arquivo))
        return false;
    historicoCarregado();
    return true;
}

// Skipped while m_carregando is set. Only text that differs from what m_exibido holds for MHis
// marks the field, so reopening the same text marks nothing.
void TFrm_Cad_Cla::historicoCarregado()
{
    // A file's text counts as a change of the history: confirming the case
    // stores it (as plain text).
    if (!m_carregando && MHis->toPlainText() != m_exibido.value(MHis).toString())
        marca(MHis);
}

void TFrm_Cad_Cla::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags that carry URLs are accepted. dropEvent then looks at the first one only.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFrm_Cad_Cla::dropEvent(QDropEvent* event)
{
    // Only the first file dropped.
    const QList<QUrl> urls = event->mimeData()->urls();
    // If the first URL is not a local file, the drop is ignored, even when later URLs are local.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    abreArquivoHistorico(urls.first().toLocalFile());
}

// ==================================================================== field popup MED

bool TFrm_Cad_Cla::carregaMED(const QWidget* w) const
{
    // A null widget never counts as a popup field.
    return w && m_camposMED.contains(w);
}

void TFrm_Cad_Cla::instalaMED()
{
    MED = new QMenu(this);
    MED->setObjectName(QStringLiteral("MED"));
    // Each popup item gets an object name, its text and a shortcut. The shortcut is shown in the
    // menu but fires only for the widget that owns the action.
    auto item = [this](const char* nome, const QString& texto, const QKeySequence& tecla) {
        auto* a = MED->addAction(texto);
        a->setObjectName(QString::fromLatin1(nome));
        a->setShortcut(tecla);
        // The keys are taken by the fields themselves (eventFilter).
        a->setShortcutContext(Qt::WidgetShortcut);
        return a;
    };
    MovimentarPara1 = item("MovimentarPara1", QStringLiteral("Movimentar Para"),
                           QKeySequence(QStringLiteral("Ctrl+M")));
    LocalizarPasta1 = item("LocalizarPasta1", QStringLiteral("Localizar Pasta"),
                           QKeySequence(QStringLiteral("Ctrl+Alt+P")));
    MED->addSeparator();
    Copiar2 = item("Copiar2", QStringLiteral("Copiar"), QKeySequence(QStringLiteral("Ctrl+C")));
    Recortar2 = item("Recortar2", QStringLiteral("Recortar"), QKeySequence(QStringLiteral("Ctrl+X")));
    Colar2 = item("Colar2", QStringLiteral("Colar"), QKeySequence(QStringLiteral("Ctrl+V")));
    MED->addSeparator();
    MarcarImpressao1 = item("MarcarImpressaodeEtiqueta1", QStringLiteral("Marcar Impressão de Etiqueta"),
                            QKeySequence(QStringLiteral("Ctrl+E")));
    // Nothing marks a folder for the label window yet.
    MarcarImpressao1->setEnabled(false);
    // Change Colour has no key and so has no row in teclaMED's table.
    AlterarCor1 = item("AlterarCor1", QStringLiteral("Alterar Cor"), QKeySequence());

    connect(MovimentarPara1, &QAction::triggered, this, &TFrm_Cad_Cla::MovimentarParaClick);
    connect(LocalizarPasta1, &QAction::triggered, this, &TFrm_Cad_Cla::LocalizarPastaClick);
    connect(Copiar2, &QAction::triggered, this, &TFrm_Cad_Cla::CopiarCampoClick);
    connect(Recortar2, &QAction::triggered, this, &TFrm_Cad_Cla::RecortarCampoClick);
    connect(Colar2, &QAction::triggered, this, &TFrm_Cad_Cla::ColarCampoClick);
    connect(AlterarCor1, &QAction::triggered, this, &TFrm_Cad_Cla::AlterarCorClick);

    // Every listed field gets this popup on a right-click and has the window as its event filter.
    m_camposMED = {E_Nome, E_Freq, E_Canal, E_Pot, E_End, E_Bairro, DBL_Cid, E_Cep, E_Fone, tip,
                   Dt_Ini, CBcrit, Sit, E_Lacre, DBLFab, E_Mov, MHis};
    for (QWidget* w : std::as_const(m_camposMED)) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint& pos) {
            mostraMED(w, w->mapToGlobal(pos));
        });
        w->installEventFilter(this);
    }
}

void TFrm_Cad_Cla::atualizaMED(QWidget* campo)
{
    // m_campoMED is the field that the popup's copy, cut and paste handlers act on. Each refresh
    // replaces it.
    m_campoMED = campo;
    // Moving a folder and looking one up reload the list: not while a case
    // is being entered or changed, whose input would be lost.
    const bool navegando = modo() == Navegacao;
    MovimentarPara1->setEnabled(navegando && m_contadorCaso >= 0);
    LocalizarPasta1->setEnabled(navegando);
    // A field is editable when it is enabled and visible, and it is neither a read-only line edit
    // nor the history while that is read-only. A date picker or combo counts as editable whenever
    // it is enabled and visible.
    const bool editavel = campo && campo->isEnabled() && campo->isVisible()
        && !(qobject_cast<QLineEdit*>(campo) && qobject_cast<QLineEdit*>(campo)->isReadOnly())
        && !(campo == MHis && MHis->isReadOnly());
    Copiar2->setEnabled(campo != nullptr);
    Recortar2->setEnabled(editavel);
    // Paste also needs clipboard text that is not null.
    Colar2->setEnabled(editavel && !QGuiApplication::clipboard()->text().isNull());
}

void TFrm_Cad_Cla::mostraMED(QWidget* campo, const QPoint& onde)
{
    atualizaMED(campo);
    MED->popup(onde);
}

// Returns true when the key belongs to the popup, so the caller can take it. With executar false
// it only checks. A matching key whose action is disabled is still reported: Ctrl+E finds
// MarcarImpressao1, which is disabled, and returns true without doing anything.
bool TFrm_Cad_Cla::teclaMED(QWidget* campo, QKeyEvent* event, bool executar)
{
    static const TeclaMED teclas[] = {
        {QKeySequence(QStringLiteral("Ctrl+M")), &TFrm_Cad_Cla::MovimentarPara1},
        {QKeySequence(QStringLiteral("Ctrl+Alt+P")), &TFrm_Cad_Cla::LocalizarPasta1},
        {QKeySequence(QStringLiteral("Ctrl+C")), &TFrm_Cad_Cla::Copiar2},
        {QKeySequence(QStringLiteral("Ctrl+X")), &TFrm_Cad_Cla::Recortar2},
        {QKeySequence(QStringLiteral("Ctrl+V")), &TFrm_Cad_Cla::Colar2},
        {QKeySequence(QStringLiteral("Ctrl+E")), &TFrm_Cad_Cla::MarcarImpressao1},
    };
    // The combination includes the modifiers, so Ctrl+Alt+P matches only its own row and not
    // Ctrl+M or another entry.
    const QKeySequence tecla(event->keyCombination());
    for (const TeclaMED& t : teclas) {
        if (t.tecla != tecla)
            continue;
        QAction* a = this->*t.item;
        // In the history editor cut, copy and paste keep their meaning.
        if (campo == MHis && (a == Copiar2 || a == Recortar2 || a == Colar2))
            return false;
        if (executar) {
            atualizaMED(campo);
            if (a->isEnabled())
                a->trigger();
        }
        return true;
    }
    return false;
}

// Any widget type not listed gives an empty string, so copying from it puts empty text on the
// clipboard.
QString TFrm_Cad_Cla::textoDoCampo(const QWidget* campo)
{
    if (auto* e = qobject_cast<const QLineEdit*>(campo))
        return e->text();
    if (auto* d = qobject_cast<const QDateEdit*>(campo))
        return d->text();
    if (auto* c = qobject_cast<const QComboBox*>(campo))
        return c->currentText();
    if (auto* t = qobject_cast<const QTextEdit*>(campo))
        return t->toPlainText();
    return {};
}

bool TFrm_Cad_Cla::poeTextoNoCampo(QWidget* campo, const QString& valor)
{
    if (auto* e = qobject_cast<QLineEdit*>(campo)) {
        e->setText(valor);
    } else if (auto* d = qobject_cast<QDateEdit*>(campo)) {
        // The text is parsed with the picker's own display format after trimming. Text that does
        // not parse leaves the date as it was and returns false.
        const QDate dia = QDate::fromString(valor.trimmed(), d->displayFormat());
        if (!dia.isValid())
            return false;
        d->setDate(dia);
    } else if (auto* c = qobject_cast<QComboBox*>(campo)) {
        if (c->isEditable()) {
            c->setEditText(valor);
        } else {
            // A non-editable combo takes only an item whose text matches in full, ignoring case:
            // "rural" selects an item "RURAL". Text that matches no item is refused.
            const int i = c->findText(valor.trimmed(), Qt::MatchFixedString);
            if (i < 0)
                return false;
            c->setCurrentIndex(i);
        }
    } else if (auto* t = qobject_cast<QTextEdit*>(campo)) {
        t->setPlainText(valor);
    } else {
        return false;
    }
    // saiuDoControle runs only after a value was actually put in, the same as leaving the control.
    // A refused value skips it.
    saiuDoControle(campo);
    return true;
}

void TFrm_Cad_Cla::CopiarCampoClick()
{
    if (!m_campoMED)
        return;
    if (m_campoMED == MHis) {
        MHis->copy();
        return;
    }
    QGuiApplication::clipboard()->setText(textoDoCampo(m_campoMED));
}

void TFrm_Cad_Cla::RecortarCampoClick()
{
    if (!m_campoMED)
        return;
    if (m_campoMED == MHis) {
        MHis->cut();
        return;
    }
    const QString valor = textoDoCampo(m_campoMED);
    // The clipboard gets the text only when clearing worked, or when the field is a combo. A
    // non-editable combo cannot be cleared but still copies. A date picker, which refuses empty
    // text, keeps its value and copies nothing.
    if (poeTextoNoCampo(m_campoMED, QString()) || qobject_cast<QComboBox*>(m_campoMED.data()))
        QGuiApplication::clipboard()->setText(valor);
}

void TFrm_Cad_Cla::ColarCampoClick()
{
    if (!m_campoMED)
        return;
    if (m_campoMED == MHis) {
        MHis->paste();
        return;
    }
    // The result is ignored. A date that does not parse or an unknown item leaves the field as it
    // was, with no message.
    poeTextoNoCampo(m_campoMED, QGuiApplication::clipboard()->text());
}

void TFrm_Cad_Cla::MovimentarParaClick()
{
    // Same conditions atualizaMED uses to enable the item, checked again because the key path can
    // reach here.
    if (!m_dm || m_contadorCaso < 0 || modo() != Navegacao)
        return;
    SharedFields& s = m_ctx.shared();
    // The folder is kept in Pasta_Atual before the list is read again, so it can be found
    // afterwards.
    s.Pasta_Atual = texto(valorDoCaso(QStringLiteral("Pasta")));
    QString destinatario = m_ctx.dialogs().input(
        this, QStringLiteral("Entre com o Destinatário desta Pasta a Data é Automática"),
        QStringLiteral("Destinatário sem Data"), QString());
    // A cancelled or empty entry stops before anything is written.
    if (destinatario.isEmpty())
        return;
    if (destinatario.size() > kMaxDestinatario) {
        m_ctx.fn().Mensagem(QStringLiteral("O Tamanho máximo para este campo é de 22 Caracteres"));
        destinatario = destinatario.left(kMaxDestinatario);
    }
    // The stored value is the recipient, a space and today's date as dd/MM/yy. With the
    // 22-character limit it is at most 31 characters long.
    const QString valor = destinatario + QLatin1Char(' ')
        + QDate::currentDate().toString(QStringLiteral("dd/MM/yy"));
    // The text goes in through sql::quote, and the counter as a plain number.
    const QString sqlText = QStringLiteral("UPDATE [CADASTRO DE CLANDESTINAS] SET  [Movimentado Para] = ")
        + sql::quote(valor) + QStringLiteral(" WHERE CONTADOR = ") + QString::number(m_contadorCaso);
    // If the update fails, the window is left as it was.
    if (!m_dm->Executa_Sql(sqlText, false, true))
        return;
    BtnRefrehClick();
    // The fields are reloaded only when the folder is found again. The filter is dropped in every
    // case.
    if (localizaPasta(s.Pasta_Atual)) {
        limpaCampos();
        carregaPasta();
    }
    layoutNavegacao();
    filtroAtivo = false;
    sqlFiltro.clear();
}

void TFrm_Cad_Cla::LocalizarPastaClick()
{
    if (!m_dm || modo() != Navegacao)
        return;
    const QString usuario = m_ctx.dialogs().input(this, QStringLiteral("Usuário"),
                                                  QStringLiteral("Entre com o nome do Usuário"), QString());
    if (usuario.isEmpty())
        return;
    // An active filter is dropped first, so the search runs over the whole register.
    if (filtroAtivo)
        BtnRefrehClick();
    Dataset* q = m_dm->QUlvex;
    usar("Sql");
    const bool achou = m_dm->Procura_Registros(QString::fromLatin1(kTabela), QStringLiteral("Movimentado Para"),
                                               q, nullptr, usuario);
    if (achou) {
        usar("Ampuleta");
        // The search's command text is kept as sqlFiltro, and filtroAtivo marks the list as
        // filtered.
        sqlFiltro = q->commandText();
        filtroAtivo = true;
        limpaCampos();
        carregaPasta();
        // Pasta_Atual takes the folder of the row the dataset is on after the search.
        m_ctx.shared().Pasta_Atual = q->text(QStringLiteral("Pasta"));
        mostraPesquisa();
        usar("Normal");
    } else {
        usar("Normal");
        m_ctx.fn().Mensagem(QStringLiteral("Não Existe Pasta Movimentada Para o Servidor: ") + usuario
                            + QStringLiteral("."));
        // When nothing matches, only the counters are refreshed. The list and any reset filter
        // stay as they are.
        atualizaContadores();
    }
}

void TFrm_Cad_Cla::AlterarCorClick()
{
    const QString chave = QStringLiteral("Frm_Cad_Cla_Painel_Dados");
    // The colour dialog starts from the panel's current background.
    const QColor atual = Painel_Dados->palette().color(QPalette::Window);
    const std::optional<QColor> cor = m_ctx.dialogs().color(this, atual);
    if (!cor)
        return;
    // The colour is stored as a BGR integer. It is written first, so a write that throws
    // UlvexError shows its message and leaves the panel and the config unchanged.
    const int valor = int(colorToBgr(*cor));
    try {
        m_ctx.fn().Grava_Registro(QString::fromLatin1(kChave), chave, QString(), valor);
    } catch (const UlvexError& e) {
        m_ctx.fn().Mensagem(e.message());
        return;
    }
    setPanelColor(Painel_Dados, *cor);
    m_ctx.config().setColour(chave, valor);
}

// ==================================================================== other commands

void TFrm_Cad_Cla::UlvexCodCidClick()
{
    // The repair window opens only when the typed text matches the expected one, compared in upper
    // case. Anything else returns with no message.
    const QString senha = m_ctx.dialogs().input(this, QStringLiteral("Senha"),
                                                QStringLiteral("Entre com a Senha de Autorização."), QString());
    if (senha.toUpper() != QLatin1String("KELTA"))
        return;
    TForm_Atu::abrir(m_ctx, this);
}

void TFrm_Cad_Cla::SobreClick()
{
    // The about box is a modal dialog on the stack and is gone when exec returns.
    TAboutBox caixa(this);
    caixa.exec();
}

// Returns the data of the first checked language item, or 0 when none is checked.
int TFrm_Cad_Cla::linguagem() const
{
    for (QAction* a : {English1, French1, German1}) {
        if (a->isChecked())
            return a->data().toInt();
    }
    return 0;
}

// Gives a code only for three exact language and country pairs. English in the United Kingdom, for
// example, gives 0.
int TFrm_Cad_Cla::linguagemDoSistema()
{
    const QLocale l = QLocale::system();
    if (l.language() == QLocale::English && l.territory() == QLocale::UnitedStates)
        return 1033;
    if (l.language() == QLocale::French && l.territory() == QLocale::France)
        return 1036;
    if (l.language() == QLocale::German && l.territory() == QLocale::Germany)
        return 1031;
    return 0;
}

void TFrm_Cad_Cla::mudaLinguagem(int locale)
{
    // No language module is installed: the window keeps its texts, the
    // history editor its font; the chosen item takes the check mark.
    const TextAttributes antes = MHis->attributes();
    // A locale that matches no item's data clears every check mark.
    for (QAction* a : {English1, French1, German1})
        a->setChecked(a->data().toInt() == locale);
    if (MHis->attributes().fontName != antes.fontName || MHis->attributes().fontSize != antes.fontSize) {
        MHis->setFontName(antes.fontName);
        MHis->setFontSize(antes.fontSize);
    }
}

void TFrm_Cad_Cla::instalaComandos()
{
    // The editor and the popup are built first, so their actions exist before the menu commands
    // and language items are wired.
    instalaEditorHistorico();
    instalaMED();

    connect(ImprimirPasta1, &QAction::triggered, this, &TFrm_Cad_Cla::ImprimirPastaClick);
    connect(ImprimirHistrico1, &QAction::triggered, this, &TFrm_Cad_Cla::ImprimirHistoricoClick);
    connect(ImprimirEtiqueta1, &QAction::triggered, this, &TFrm_Cad_Cla::ImprimirEtiquetaClick);
    connect(UlvexCodCid1, &QAction::triggered, this, &TFrm_Cad_Cla::UlvexCodCidClick);
    connect(Sobre1, &QAction::triggered, this, &TFrm_Cad_Cla::SobreClick);

    // These are the same numbers linguagemDoSistema returns, which lets mudaLinguagem match a
    // system language to an item.
    English1->setData(1033);
    French1->setData(1036);
    German1->setData(1031);
    for (QAction* a : {English1, French1, German1}) {
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a] { mudaLinguagem(a->data().toInt()); });
    }
    // A system language of 0 leaves every language item unchecked at start.
    if (const int l = linguagemDoSistema())
        mudaLinguagem(l);
}

} // namespace ulvex
