// The registry window's commands: "Movimentar Para" and "Localizar Pasta"
// of the field popup, its copy and paste on the focused field and its keys,
// "Alterar Cor", the history editor's file commands (open, save, drop) and
// what a change of the case stores from it, the three print commands read
// back with pdftotext, the city-code repair access, the about box and the
// language switch.

#include "RegistroFixture.h"

#include "tests/barcode/Zbar.h"
#include "tests/support/PdfTools.h"
#include "tests/support/TestFiles.h"

#include "core/AppContext.h"
#include "core/Colors.h"
#include "core/Config.h"
#include "core/SharedFields.h"
#include "core/UFunction.h"
#include "exchange/maintenance/TForm_Atu.h"
#include "registry/TAboutBox.h"
#include "richtext/RichTextEdit.h"
#include "richtext/RichTextFile.h"
#include "richtext/RichTextRuler.h"
#include "richtext/RichTextToolBar.h"
#include "widgets/PanelColor.h"

#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUrl>

using namespace ulvex;
using ulvex::test::RegistroFixture;
using Kind = ScriptedDialogService::Kind;
using ulvex::test::FileSizeLimit;
using ulvex::test::readBytes;
using ulvex::test::shotsFolder;
using ulvex::test::writeBytes;

namespace {

// The text unrtf finds in an RTF file; a null string when it cannot run.
QString unrtfText(const QString& path)
{
    // Runs unrtf with text output and no pictures, waiting up to 60 seconds; a failure to start, a
    // timeout or a non-zero exit all give a null QString, which historyFileRoundTrip reads through
    // isNull as the tool being absent.
    QProcess p;
    p.start(QStringLiteral("unrtf"), {QStringLiteral("--text"), QStringLiteral("--nopict"), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    QStringList linhas;
    // The output is read as Latin-1 and split into lines; lines beginning with '#' or "---" are
    // dropped, and only the remaining lines are kept as the file's text.
    for (const QString& l : QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (!l.startsWith(QLatin1Char('#')) && !l.startsWith(QLatin1String("---")))
            linhas << l;
    }
    // Trimming removes the blank lines left at either end after filtering; the caller only looks
    // for a sentence with contains, so the line breaks inside do not matter.
    return linhas.join(QLatin1Char('\n')).trimmed();
}

// An RTF history: a bold word and a second paragraph.
const QByteArray kRtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 "
                        "Den\\'fancia recebida em \\b mar\\'e7o\\b0 .\\par Lacrada na segunda visita.\\par}";
// The plain text that kRtf must give once loaded: the escaped characters come out as the accented
// letters, the bold is lost, and each \par gives one line break with none after the last. The
// space after \b0 only ends the control word, so the text reads "março." with no space before the
// period.
const QString kRtfTexto = QStringLiteral("Denúncia recebida em março.\nLacrada na segunda visita.");

} // namespace

// Every test function, and every data row, gets a new RegistroFixture in init that cleanup drops,
// so database rows and scripted dialog answers never carry over. Only m_dir lives for the whole
// run, so each test writes its files under its own name.
class TestCadClaComandos : public QObject {
    Q_OBJECT

private:
    // Recreated by init before each test and reset by cleanup after it.
    std::unique_ptr<RegistroFixture> f;
    // One temporary folder for the whole class: it holds the RTF and TXT files the tests write and
    // the PDFs the print previews leave, and it is removed when the test object is destroyed.
    QTemporaryDir m_dir;

    // Opens the window and sends print previews into m_dir, where printCommands finds the PDF
    // through the recorded preview interaction.
    TFrm_Cad_Cla* abre()
    {
        TFrm_Cad_Cla* w = f->abre();
        f->dialogs().setPreviewPdfFolder(m_dir.path());
        return w;
    }
    // Reads [Movimentado Para] straight from the table, so the tests check the stored value rather
    // than what the window shows.
    QString movido(int contador)
    {
        return f->scalar(QStringLiteral("SELECT [Movimentado Para] FROM [Cadastro de Clandestinas] "
                                        "WHERE Contador = %1")
                             .arg(contador))
            .toString();
    }
    // Moves the window to the case with `contador` through the list page.
    void vaiPara(TFrm_Cad_Cla* w, int contador)
    {
        // Moves the shared QUlvex dataset to the row, then the list click loads that row into the
        // window; the final check confirms the window now shows that case.
        QVERIFY(f->dm().QUlvex->locate(QStringLiteral("Contador"), contador));
        w->LGeralCellClick();
        QCOMPARE(w->contadorDoCaso(), qint64(contador));
    }
    void tecla(QWidget* w, const QKeySequence& seq)
    {
        // Only the first chord of the sequence is sent, as a real key click on the widget, so the
        // window's own shortcut handling runs just as it would from the keyboard.
        const QKeyCombination k = seq[0];
        QTest::keyClick(w, k.key(), k.keyboardModifiers());
    }

private slots:
    void initTestCase()
    {
        ulvex::test::quietOffscreen();
        // Checked once, because every file-based test writes its files into this folder.
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        f = std::make_unique<RegistroFixture>();
        // If the fixture could not be built, the test stops here before the window is touched.
        QVERIFY(f->ok);
    }
    void cleanup() { f.reset(); }

    // ------------------------------------------------------------ Movimentar Para

    void movimentarPara_data()
    {
        // resposta is what the scripted input prompt returns, guardado is the part expected before
        // the date, and mensagens lists the messages expected in order.
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<QString>("guardado"); // before the date
        QTest::addColumn<QStringList>("mensagens");
        const QString aviso = QStringLiteral("O Tamanho máximo para este campo é de 22 Caracteres");
        QTest::newRow("short name") << QStringLiteral("JOAO") << QStringLiteral("JOAO") << QStringList();
        QTest::newRow("22 characters") << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUV")
                                       << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUV") << QStringList();
        // The 30-character answer is cut to its first 22 characters: "MARIA DA CONCEICAO SOU" is
        // 5+1+2+1+9+1+3 = 22, and the user gets the size warning.
        QTest::newRow("30 characters") << QStringLiteral("MARIA DA CONCEICAO SOUZA SILVA")
                                       << QStringLiteral("MARIA DA CONCEICAO SOU") << QStringList{aviso};
        // The apostrophe and the semicolon are stored exactly as typed; the logged statement below
        // passes the value through sql::quote.
        QTest::newRow("apostrophe stays a value") << QStringLiteral("D'ARC; DROP")
                                                  << QStringLiteral("D'ARC; DROP") << QStringList();
    }
    void movimentarPara()
    {
        QFETCH(QString, resposta);
        QFETCH(QString, guardado);
        QFETCH(QStringList, mensagens);
        TFrm_Cad_Cla* w = abre();
        vaiPara(w, 3);
        f->dialogs().answerInput(resposta);
        w->MHis->setFocus();
        // Ctrl+M, pressed with the focus in the history editor, runs Movimentar Para on the case
        // on screen (case 3 here).
        tecla(w->MHis, QKeySequence(QStringLiteral("Ctrl+M")));

        // The stored value is the name, one space, then today's date as dd/MM/yy, so it is at most
        // 22 + 1 + 8 = 31 characters long.
        const QString valor = guardado + QLatin1Char(' ') + QDate::currentDate().toString(QStringLiteral("dd/MM/yy"));
        const auto inputs = f->dialogs().interactions(Kind::Input);
        // There is exactly one prompt, and its default text is empty.
        QCOMPARE(inputs.size(), 1);
        QCOMPARE(inputs.first().title, QStringLiteral("Entre com o Destinatário desta Pasta a Data é Automática"));
        QCOMPARE(inputs.first().text, QStringLiteral("Destinatário sem Data"));
        QCOMPARE(inputs.first().defaultText, QString());
        QCOMPARE(f->dialogs().messages(), mensagens);
        QCOMPARE(movido(3), valor);
        // Case 1 keeps its "ARQUIVO", which shows that the update touches only the row on screen.
        QCOMPARE(movido(1), QStringLiteral("ARQUIVO")); // only the case shown
        // The statement is compared character for character, including the upper-case table name
        // and the double space after SET, so any change in how the statement is built breaks this
        // check.
        QVERIFY(f->comandosLogados().contains(
            QStringLiteral("UPDATE [CADASTRO DE CLANDESTINAS] SET  [Movimentado Para] = ") + sql::quote(valor)
            + QStringLiteral(" WHERE CONTADOR = 3")));
        // The window shows the moved case again, browsing.
        QCOMPARE(w->contadorDoCaso(), qint64(3));
        // The field may hold fewer characters than the stored value, so only its first maxLength
        // characters are compared.
        QCOMPARE(w->E_Mov->text(), valor.left(w->E_Mov->maxLength()));
        // After the move the window is browsing again and no filter is left on.
        QCOMPARE(w->modo(), TFrm_Cad_Cla::Navegacao);
        QVERIFY(!w->filtroAtivo);
    }

    void movimentarParaCancelled()
    {
        TFrm_Cad_Cla* w = abre();
        // Scripts the next input prompt to be cancelled.
        f->dialogs().cancelInput();
        // Opening the popup on the history editor first sets the field its commands work on; the
        // action is then triggered directly.
        w->mostraMED(w->MHis, QPoint(0, 0));
        w->MovimentarPara1->trigger();
        QCOMPARE(movido(1), QStringLiteral("ARQUIVO"));
        // When the prompt is cancelled nothing is stored, no statement is logged and no message is
        // shown.
        QVERIFY(f->comandosLogados().isEmpty());
        QVERIFY(f->dialogs().messages().isEmpty());
    }

    // A case being changed is not reloaded under the user's input.
    void movingWaitsForTheChange()
    {
        TFrm_Cad_Cla* w = abre();
        // Change mode makes the name field editable; the new name stays unsaved until the change
        // is confirmed.
        w->B_AltClick();
        QCOMPARE(w->modo(), TFrm_Cad_Cla::Alteracao);
        w->E_Nome->setFocus();
        w->E_Nome->setText(QStringLiteral("NOVO NOME"));
        tecla(w->E_Nome, QKeySequence(QStringLiteral("Ctrl+M")));
        tecla(w->E_Nome, QKeySequence(QStringLiteral("Ctrl+Alt+P")));
        // Neither shortcut opens a prompt, and no dialog of any kind appears while the case is
        // being changed.
        QVERIFY(f->dialogs().interactions().isEmpty());
        QCOMPARE(w->E_Nome->text(), QStringLiteral("NOVO NOME"));
        QCOMPARE(w->modo(), TFrm_Cad_Cla::Alteracao);
        // The popup, opened during the change, shows both folder commands disabled.
        w->mostraMED(w->E_Nome, QPoint(0, 0));
        QVERIFY(!w->MovimentarPara1->isEnabled());
        QVERIFY(!w->LocalizarPasta1->isEnabled());
        w->MED->hide();
    }

    // ------------------------------------------------------------ Localizar Pasta

    void localizarPasta_data()
    {
        QTest::addColumn<QString>("resposta");
        // The folder numbers the search is expected to find, kept sorted for the comparison.
        QTest::addColumn<QStringList>("pastas");
        QTest::newRow("part of a name") << QStringLiteral("ARQ") << QStringList{QStringLiteral("1/2005"), QStringLiteral("12/2006")};
        // "ARQ" and "arquivo" find the same two folders, so the match accepts part of a name and
        // ignores letter case.
        QTest::newRow("another case") << QStringLiteral("arquivo") << QStringList{QStringLiteral("1/2005"), QStringLiteral("12/2006")};
        QTest::newRow("one") << QStringLiteral("CURADORIA") << QStringList{QStringLiteral("3/2005")};
        // A name with an apostrophe finds nothing and ends with the "no folder" message rather
        // than an error.
        QTest::newRow("apostrophe") << QStringLiteral("O'BRIEN") << QStringList();
        QTest::newRow("nobody") << QStringLiteral("NINGUEM") << QStringList();
    }
    void localizarPasta()
    {
        QFETCH(QString, resposta);
        QFETCH(QStringList, pastas);
        TFrm_Cad_Cla* w = abre();
        f->dialogs().answerInput(resposta);
        w->MHis->setFocus();
        // Ctrl+Alt+P with the focus in the history editor runs Localizar Pasta.
        tecla(w->MHis, QKeySequence(QStringLiteral("Ctrl+Alt+P")));

        const auto inputs = f->dialogs().interactions(Kind::Input);
        QCOMPARE(inputs.size(), 1);
        QCOMPARE(inputs.first().title, QStringLiteral("Usuário"));
        QCOMPARE(inputs.first().text, QStringLiteral("Entre com o nome do Usuário"));
        // The key is the popup's, not the main menu's cover.
        QVERIFY(f->dialogs().interactions(Kind::PrinterSetup).isEmpty());
        QVERIFY(f->dialogs().interactions(Kind::PrintPreview).isEmpty());
        if (pastas.isEmpty()) {
            // When nothing is found, the only message is the fixed sentence with the answer and a
            // period appended, and the test ends there.
            QCOMPARE(f->dialogs().messages(),
                     QStringList{QStringLiteral("Não Existe Pasta Movimentada Para o Servidor: ") + resposta
                                 + QStringLiteral(".")});
            return;
        }
        QVERIFY(f->dialogs().messages().isEmpty());
        Dataset* q = f->dm().QUlvex;
        QStringList achadas;
        // Walks QUlvex from first to eof and collects Pasta; the list is sorted because the test
        // does not check the dataset's order.
        for (q->first(); !q->eof(); q->next())
            achadas << q->text(QStringLiteral("Pasta"));
        achadas.sort();
        QCOMPARE(achadas, pastas);
        // The result is shown on the search page with the filter flag set, and the shared
        // Pasta_Atual matches the folder label.
        QCOMPARE(w->Pag_Control->currentWidget(), w->PagPesquisa);
        QVERIFY(w->filtroAtivo);
        QCOMPARE(f->office->ctx().shared().Pasta_Atual, w->L_pasta->text());
    }

    // ------------------------------------------------------------ Copiar, Colar

    void copyAndPasteActOnTheFocusedField()
    {
        TFrm_Cad_Cla* w = abre();
        // Change mode enables the data fields, which are disabled while browsing.
        w->B_AltClick();
        QClipboard* clip = QGuiApplication::clipboard();
        // The clipboard is seeded so that a copy that did nothing would leave "antes" behind and
        // fail the comparison.
        clip->setText(QStringLiteral("antes"));
        const QString nome = w->E_Nome->text();
        const QString bairro = w->E_Bairro->text();
        const QString historico = w->MHis->toPlainText();

        w->E_Nome->setFocus();
        // Only the first two characters are selected, yet the whole name is expected on the
        // clipboard: Ctrl+C on a field copies all of its text.
        w->E_Nome->setSelection(0, 2);
        tecla(w->E_Nome, QKeySequence(QStringLiteral("Ctrl+C")));
        QCOMPARE(clip->text(), nome);

        w->E_End->setFocus();
        // Pasting replaces the whole address with the name and leaves the other fields alone.
        tecla(w->E_End, QKeySequence(QStringLiteral("Ctrl+V")));
        QCOMPARE(w->E_End->text(), nome);
        QCOMPARE(w->E_Nome->text(), nome);
        QCOMPARE(w->E_Bairro->text(), bairro);
        QCOMPARE(w->MHis->toPlainText(), historico);

        // From the popup, on the field it was opened on.
        clip->setText(QStringLiteral("Bairro Novo"));
        w->E_Bairro->setFocus();
        // The popup opens at a point inside the neighbourhood field, and its Colar pastes into
        // that field, not into the one pasted earlier.
        w->mostraMED(w->E_Bairro, w->E_Bairro->mapToGlobal(QPoint(2, 2)));
        QVERIFY(w->Colar2->isEnabled());
        w->Colar2->trigger();
        w->MED->hide();
        QCOMPARE(w->E_Bairro->text(), QStringLiteral("Bairro Novo"));
        QCOMPARE(w->E_End->text(), nome);

        // A list takes a pasted text only when it is one of its items.
        w->Sit->setFocus();
        clip->setText(QStringLiteral("Desativada"));
        tecla(w->Sit, QKeySequence(QStringLiteral("Ctrl+V")));
        // Sit is a list: "Desativada" is one of its items and gets selected; "Qualquer" is not, so
        // the selection stays as it was.
        QCOMPARE(w->Sit->currentText(), QStringLiteral("Desativada"));
        clip->setText(QStringLiteral("Qualquer"));
        tecla(w->Sit, QKeySequence(QStringLiteral("Ctrl+V")));
        QCOMPARE(w->Sit->currentText(), QStringLiteral("Desativada"));

        // Confirmed, the pasted values are stored.
        w->E_Nome->setFocus();
        // Confirming stores both pasted values in case 1, the case the window opens on.
        w->B_ConfClick();
        QCOMPARE(f->scalar(QStringLiteral("SELECT Endereço FROM [Cadastro de Clandestinas] WHERE Contador = 1")).toString(),
                 nome);
        QCOMPARE(f->scalar(QStringLiteral("SELECT Bairro FROM [Cadastro de Clandestinas] WHERE Contador = 1")).toString(),
                 QStringLiteral("Bairro Novo"));
    }

    void historyEditorKeepsItsCopyAndPaste()
    {
        TFrm_Cad_Cla* w = abre();
        QClipboard* clip = QGuiApplication::clipboard();
        clip->setText(QStringLiteral("x"));
        // The history editor is focused while browsing, and its first four characters are
        // selected.
        w->MHis->setFocus();
        QTextCursor c = w->MHis->textCursor();
        c.setPosition(0);
        c.setPosition(4, QTextCursor::KeepAnchor);
        w->MHis->setTextCursor(c);
        tecla(w->MHis, QKeySequence(QStringLiteral("Ctrl+C")));
        // Unlike the fields, the editor copies only its selection.
        QCOMPARE(clip->text(), w->MHis->toPlainText().left(4));
    }

    // While browsing the data fields are disabled (their clicks reach the
    // data panel's colour popup): the history editor gives the field popup.
    void popupWhileBrowsing()
    {
        TFrm_Cad_Cla* w = abre();
        // This confirms the window is browsing, with its data fields disabled.
        QVERIFY(!w->E_Nome->isEnabled());
        const QPoint p(5, 5);
        // The context-menu event goes straight to the editor's viewport, with both the local and
        // the global position filled in.
        QContextMenuEvent ev(QContextMenuEvent::Mouse, p, w->MHis->viewport()->mapToGlobal(p));
        QApplication::sendEvent(w->MHis->viewport(), &ev);
        // QTRY_VERIFY polls up to its timeout, so the popup may appear after sendEvent returns.
        QTRY_VERIFY(w->MED->isVisible());
        QVERIFY(w->MovimentarPara1->isEnabled());
        QVERIFY(w->LocalizarPasta1->isEnabled());
        QVERIFY(w->Copiar2->isEnabled());
        w->MED->hide();
        // Changing the case, a field gives it too, on that field.
        w->B_AltClick();
        QContextMenuEvent ev2(QContextMenuEvent::Mouse, p, w->E_End->mapToGlobal(p));
        QApplication::sendEvent(w->E_End, &ev2);
        QTRY_VERIFY(w->MED->isVisible());
        w->Copiar2->trigger();
        w->MED->hide();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Rua das Flores 100"));
    }

    // ------------------------------------------------------------ Alterar Cor

    void alterarCor_data()
    {
        // escolhe sets whether the scripted colour dialog returns a colour or is cancelled.
        QTest::addColumn<bool>("escolhe");
        QTest::newRow("colour chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void alterarCor()
    {
        QFETCH(bool, escolhe);
        TFrm_Cad_Cla* w = abre();
        AppContext& ctx = f->office->ctx();
        const QString chave = QStringLiteral("Frm_Cad_Cla_Painel_Dados");
        // The stored colour and the panel's colour are read first, so a cancelled dialog can be
        // shown to change neither.
        const int antes = ctx.config().colour(chave);
        const QColor corAntes = w->Painel_Dados->palette().color(QPalette::Window);
        const QColor nova(0x12, 0x34, 0x56);
        // An empty optional makes the colour dialog act as cancelled.
        f->dialogs().answerColor(escolhe ? std::optional<QColor>(nova) : std::nullopt);
        w->mostraMED(w->MHis, QPoint(0, 0));
        w->AlterarCor1->trigger();
        w->MED->hide();
        // The colour dialog is shown exactly once in both rows.
        QCOMPARE(f->dialogs().interactions(Kind::Color).size(), 1);
        if (escolhe) {
            QCOMPARE(w->Painel_Dados->palette().color(QPalette::Window), nova);
            // A chosen colour must reach three places: the panel's palette, the registry value
            // read under kChave and the key, and the config; the last two hold colorToBgr of the
            // colour.
            QCOMPARE(ctx.fn().Ler_Registro_Int(QString::fromLatin1(kChave), chave), colorToBgr(nova));
            QCOMPARE(ctx.config().colour(chave), colorToBgr(nova));
        } else {
            QCOMPARE(w->Painel_Dados->palette().color(QPalette::Window), corAntes);
            QCOMPARE(ctx.config().colour(chave), antes);
        }
    }

    // ------------------------------------------------------------ history editor

    // Open an RTF file into the history while changing the case, confirm:
    // the case's history is the file's text without formatting. Saving
    // writes the formatting back to the file; a file dropped on the window
    // loads as opening it does.
    void historyFileRoundTrip()
    {
        const QString rtf = m_dir.filePath(QStringLiteral("historico.rtf"));
        // The RTF file is written into the class's temporary folder before the window opens.
        QVERIFY(writeBytes(rtf, kRtf));
        TFrm_Cad_Cla* w = abre();
        // Change mode comes first, so the opened text can be confirmed into the case later.
        w->B_AltClick();
        f->dialogs().answerOpenFile(rtf);
        w->Abrir1->trigger();
        QCOMPARE(w->MHis->toPlainText(), kRtfTexto);
        QCOMPARE(w->ArquivoHis->fileName(), rtf);
        // Loading a file leaves the editor unmodified, so the second status panel stays empty.
        QVERIFY(!w->MHis->isModified());
        QCOMPARE(w->StatusPanel[1]->text(), QString());
        const auto abrir = f->dialogs().interactions(Kind::OpenFile);
        QCOMPARE(abrir.size(), 1);
        // The filter is a '|'-separated list of description and pattern pairs.
        QCOMPARE(abrir.first().filter, QStringLiteral("Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT"));

        // Typing marks the editor; saving writes the RTF, formatting kept, to its file.
        w->MHis->moveCursor(QTextCursor::End);
        // Typing marks the editor as modified, and the status panel shows "Modificado".
        w->MHis->insertPlainText(QStringLiteral(" Fim."));
        QVERIFY(w->MHis->isModified());
        QCOMPARE(w->StatusPanel[1]->text(), QStringLiteral("Modificado"));
        w->Savar1->trigger();
        QVERIFY(!w->MHis->isModified());
        QCOMPARE(w->StatusPanel[1]->text(), QString());
        // A history opened from a file is saved back to that file without a save dialog, and the
        // modified mark is cleared.
        QVERIFY(f->dialogs().interactions(Kind::SaveFile).isEmpty());
        const QString lido = unrtfText(rtf);
        QVERIFY2(!lido.isNull(), "unrtf is needed");
        QVERIFY2(lido.contains(QStringLiteral("Lacrada na segunda visita. Fim.")), qPrintable(lido));
        // Besides the text unrtf reads back, the raw bytes must still hold a bold control word,
        // which shows the formatting was written too.
        QVERIFY(readBytes(rtf).contains("\\b"));

        // Confirmed, the case's history is the text without formatting.
        w->B_ConfClick();
        QCOMPARE(w->modo(), TFrm_Cad_Cla::Navegacao);
        // Line breaks are normalised to \n before comparing, so the check accepts either CRLF or
        // LF in the stored history.
        QCOMPARE(f->scalar(QStringLiteral("SELECT Histórico FROM [Cadastro de Clandestinas] WHERE Contador = 1"))
                     .toString()
                     .replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                 kRtfTexto + QStringLiteral(" Fim."));
        QCOMPARE(w->MHis->toPlainText(), kRtfTexto + QStringLiteral(" Fim."));

        // A dropped file (only the first) replaces the text.
        const QString txt = m_dir.filePath(QStringLiteral("solto.txt"));
        QVERIFY(writeBytes(txt, "Texto solto\r\nsegunda linha"));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(txt), QUrl::fromLocalFile(rtf)});
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // The window must accept drops, or the event below would test nothing a real drag could
        // reach.
        QVERIFY(w->acceptDrops());
        // Straight to the window, as a drag would end there.
        static_cast<QObject*>(w)->event(&drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(w->MHis->toPlainText(), QStringLiteral("Texto solto\nsegunda linha"));
        QCOMPARE(w->ArquivoHis->fileName(), txt);
    }

    // A file opened while the case is changed is stored, as plain text, on
    // confirming, though nothing was typed after it.
    void openedFileIsStoredOnConfirm()
    {
        const QString rtf = m_dir.filePath(QStringLiteral("direto.rtf"));
        QVERIFY(writeBytes(rtf, kRtf));
        TFrm_Cad_Cla* w = abre();
        // This runs on case 4, so the stored history cannot be mistaken for case 1's earlier round
        // trip.
        vaiPara(w, 4);
        w->B_AltClick();
        f->dialogs().answerOpenFile(rtf);
        w->Abrir1->trigger();
        w->B_ConfClick();
        QCOMPARE(w->modo(), TFrm_Cad_Cla::Navegacao);
        QCOMPARE(f->scalar(QStringLiteral("SELECT Histórico FROM [Cadastro de Clandestinas] WHERE Contador = 4"))
                     .toString()
                     .replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                 kRtfTexto);
        // Confirming right after opening, with nothing typed, stores the file's plain text and
        // shows no message.
        QVERIFY(f->dialogs().messages().isEmpty());
    }

    // Opening over a modified history asks first; Cancel keeps everything.
    void openAsksToSaveChanges()
    {
        const QString rtf = m_dir.filePath(QStringLiteral("outro.rtf"));
        QVERIFY(writeBytes(rtf, kRtf));
        TFrm_Cad_Cla* w = abre();
        w->MHis->moveCursor(QTextCursor::End);
        // The text is typed while browsing, so the editor is modified before Abrir is triggered.
        w->MHis->insertPlainText(QStringLiteral(" digitado"));
        const QString texto = w->MHis->toPlainText();
        // Cancel is scripted for the save question and a file for the open dialog; the open dialog
        // must never appear.
        f->dialogs().answerQuestion(DialogService::Cancel);
        f->dialogs().answerOpenFile(rtf);
        w->Abrir1->trigger();
        const auto perguntas = f->dialogs().interactions(Kind::Question);
        QCOMPARE(perguntas.size(), 1);
        // With no file opened yet, the question names the history "Untitled".
        QCOMPARE(perguntas.first().text, QStringLiteral("Savar Mudanças para Untitled?"));
        QVERIFY(f->dialogs().interactions(Kind::OpenFile).isEmpty());
        QCOMPARE(w->MHis->toPlainText(), texto);
    }

    // A save that fails keeps the old file whole and the editor's text.
    void failedSaveKeepsTheOldFile()
    {
        const QString rtf = m_dir.filePath(QStringLiteral("grande.rtf"));
        QVERIFY(writeBytes(rtf, kRtf));
        TFrm_Cad_Cla* w = abre();
        f->dialogs().answerOpenFile(rtf);
        w->Abrir1->trigger();
        w->MHis->moveCursor(QTextCursor::End);
        // 20000 characters make the RTF far larger than the 4096-byte limit set below, so the save
        // must fail.
        const QString longo = QString(20000, QLatin1Char('x'));
        w->MHis->insertPlainText(longo);
        const QString texto = w->MHis->toPlainText();
        {
            // The limit holds only within the braces, so the later file reads are not limited.
            FileSizeLimit limite(4096);
            w->Savar1->trigger();
        }
        // The old file keeps exactly its original bytes, the editor keeps its text and stays
        // modified, and the single message names the file.
        QCOMPARE(readBytes(rtf), kRtf);
        QCOMPARE(w->MHis->toPlainText(), texto);
        QVERIFY(w->MHis->isModified());
        const QStringList m = f->dialogs().messages();
        QCOMPARE(m.size(), 1);
        QVERIFY2(m.first().contains(rtf), qPrintable(m.first()));
    }

    // The statement put into the history by the data module is saved aside
    // and renamed: a failure leaves the old file whole and says why.
    void savedStatementKeepsTheOldFile()
    {
        const QString arquivo = m_dir.filePath(QStringLiteral("sql.txt"));
        QVERIFY(writeBytes(arquivo, "antigo\r\n"));
        TFrm_Cad_Cla* w = abre();
        // The history is filled with 20000 characters, over the 4096-byte limit, and the save
        // dialog is scripted to name the existing file.
        w->substituirHistorico(QString(20000, QLatin1Char('s')));
        f->dialogs().answerSaveFile(arquivo);
        {
            FileSizeLimit limite(4096);
            w->salvarHistorico(QStringLiteral("Salvado Sql"));
        }
        // The failed save leaves "antigo\r\n" untouched and shows one message that names the file.
        QCOMPARE(readBytes(arquivo), QByteArray("antigo\r\n"));
        QCOMPARE(f->dialogs().messages().size(), 1);
        QVERIFY(f->dialogs().messages().first().contains(arquivo));

        // The log is cleared so the check below sees only the second save's messages.
        f->dialogs().clear();
        w->substituirHistorico(QStringLiteral("SELECT 1"));
        f->dialogs().answerSaveFile(arquivo);
        w->salvarHistorico(QStringLiteral("Salvado Sql"));
        QVERIFY(f->dialogs().messages().isEmpty());
        // Without a limit the file holds exactly the statement, with no line ending added.
        QCOMPARE(readBytes(arquivo), QByteArray("SELECT 1"));
    }

    // A file named at start is in the history editor when the window opens.
    void startFileLoaded()
    {
        const QString txt = m_dir.filePath(QStringLiteral("inicio.txt"));
        QVERIFY(writeBytes(txt, "Texto do arquivo de partida"));
        // The start file must be set before the window opens, because it is read when the window
        // opens.
        f->office->ctx().setStartFile(txt);
        TFrm_Cad_Cla* w = abre();
        QCOMPARE(w->MHis->toPlainText(), QStringLiteral("Texto do arquivo de partida"));
        QCOMPARE(w->ArquivoHis->fileName(), txt);
    }

    void editMenuFollowsTheEditor()
    {
        TFrm_Cad_Cla* w = abre();
        w->MHis->setFocus();
        // With the cursor at the start there is no selection, so Copy and Cut are off; selecting
        // to the end turns both on, while Save As stays off when browsing.
        w->MHis->moveCursor(QTextCursor::Start);
        QVERIFY(!w->Copiar1->isEnabled());
        QVERIFY(!w->Recortar1->isEnabled());
        w->MHis->moveCursor(QTextCursor::End, QTextCursor::KeepAnchor);
        QVERIFY(w->Copiar1->isEnabled());
        QVERIFY(w->Recortar1->isEnabled());
        QVERIFY(!w->SavarComo1->isEnabled());
        // New is for a case being entered or changed.
        QVERIFY(!w->Novo1->isEnabled());
        w->B_AltClick();
        QVERIFY(w->Novo1->isEnabled());
        QVERIFY(w->StandardToolBar->toolAction(RichTextToolBar::Novo)->isEnabled());
        w->Novo1->trigger();
        QCOMPARE(w->MHis->toPlainText(), QString());
        QCOMPARE(w->ArquivoHis->fileName(), QStringLiteral("Untitled"));
        w->B_CancelClick();
        QVERIFY(!w->StandardToolBar->toolAction(RichTextToolBar::Novo)->isEnabled());
    }

    void fontsDialogAppliesToTheSelection()
    {
        TFrm_Cad_Cla* w = abre();
        w->MHis->selectAll();
        // The scripted font dialog returns a 14-point bold font for the selected text; only the
        // size and the bold are checked afterwards, not the family.
        QFont fonte(QStringLiteral("DejaVu Serif"));
        fonte.setPointSize(14);
        fonte.setBold(true);
        f->dialogs().answerFont(fonte);
        w->Fontes1->trigger();
        const TextAttributes a = w->MHis->attributes();
        QCOMPARE(a.fontSize, 14);
        QVERIFY(a.bold);
        QCOMPARE(f->dialogs().interactions(Kind::Font).size(), 1);
    }

    // ------------------------------------------------------------ printing

    void printCommands_data()
    {
        // item is the QAction's objectName, looked up with findChild.
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("contador");
        QTest::addColumn<QStringList>("textos"); // in the PDF, in this order
        QTest::newRow("cover") << QStringLiteral("ImprimirPasta1") << 1
                               << QStringList{QStringLiteral("Capa de Pasta"), QStringLiteral("1/2005"),
                                              QStringLiteral("RADIO ALFA")};
        QTest::newRow("history") << QStringLiteral("ImprimirHistrico1") << 1
                                 << QStringList{QStringLiteral("Pasta:"), QStringLiteral("1/2005"),
                                                QStringLiteral("Emissora:"), QStringLiteral("RADIO ALFA"),
                                                QStringLiteral("Cidade:"), QStringLiteral("ITAUNA"),
                                                QStringLiteral("historico antigo")};
        // Case 4 is expected to print its folder, station, city and history even though it has no
        // related rows.
        QTest::newRow("history without related rows")
            << QStringLiteral("ImprimirHistrico1") << 4
            << QStringList{QStringLiteral("12/2006"), QStringLiteral("RADIO X"), QStringLiteral("CONTAGEM"),
                           QStringLiteral("caso x")};
        QTest::newRow("label") << QStringLiteral("ImprimirEtiqueta1") << 4
                               << QStringList{QStringLiteral("12/2006"), QStringLiteral("RADIO X"),
                                              QStringLiteral("CONTAGEM")};
    }
    void printCommands()
    {
        QFETCH(QString, item);
        QFETCH(int, contador);
        QFETCH(QStringList, textos);
        // A missing tool fails the test rather than skipping it.
        if (!ulvex::test::havePdfTools())
            QFAIL("pdftotext and pdfinfo (poppler-utils) are needed");
        TFrm_Cad_Cla* w = abre();
        vaiPara(w, contador);
        // The log is cleared after the move, so it holds only the print command's interactions.
        f->dialogs().clear();
        auto* acao = w->findChild<QAction*>(item);
        QVERIFY(acao);
        QVERIFY(acao->isEnabled());
        acao->trigger();

        const auto& log = f->dialogs().interactions();
        // The printer set-up must come first, followed by exactly one preview and no message.
        QVERIFY(log.size() >= 2);
        QCOMPARE(log.first().kind, Kind::PrinterSetup);
        const auto previews = f->dialogs().interactions(Kind::PrintPreview);
        QCOMPARE(previews.size(), 1);
        QVERIFY(f->dialogs().messages().isEmpty());
        const QString pdf = previews.first().pdfPath;
        QVERIFY(QFile::exists(pdf));
        const QString nome = QStringLiteral("%1/registro-%2-%3").arg(shotsFolder(), item).arg(contador);
        // The old copy is removed first because QFile::copy does not overwrite; the PDF and a PNG
        // of page 1 are kept as registro-<item>-<contador> in the shots folder.
        QFile::remove(nome + QStringLiteral(".pdf"));
        QFile::copy(pdf, nome + QStringLiteral(".pdf"));
        ulvex::test::pdfPagePng(pdf, 1, nome);
        const QString texto = ulvex::test::pdfText(pdf);
        // Each text is searched for from the end of the one before it, so the order counts: if
        // "Pasta:" is found at 10, the search for "1/2005" starts at 16.
        int de = 0;
        for (const QString& t : textos) {
            const int i = int(texto.indexOf(t, de));
            QVERIFY2(i >= 0, qPrintable(t + QStringLiteral(" not in:\n") + texto));
            de = i + int(t.size());
        }
        // The label's barcode reads back as the folder number.
        if (item == QLatin1String("ImprimirEtiqueta1")) {
            QVERIFY2(ulvex::test::haveZbar(), "zbarimg (zbar-tools) is needed");
            // Page 1 is rendered again with 300 as the last argument, and zbar must read exactly
            // one code from it, the folder number "12/2006".
            const QString png = ulvex::test::pdfPagePng(pdf, 1, m_dir.filePath(QStringLiteral("etiqueta300")), 300);
            QVERIFY(!png.isEmpty());
            QCOMPARE(ulvex::test::zbarDecodeFile(png), QStringList{QStringLiteral("12/2006")});
        }
    }

    // The label of a case whose city code names no city: nothing, not even a message.
    void labelWithoutCity()
    {
        TFrm_Cad_Cla* w = abre();
        vaiPara(w, 2);
        f->dialogs().clear();
        // Case 2 gets no preview and no message.
        w->ImprimirEtiqueta1->trigger();
        QVERIFY(f->dialogs().interactions(Kind::PrintPreview).isEmpty());
        QVERIFY(f->dialogs().messages().isEmpty());
    }

    // The printer chosen for one command stays for the next, also when
    // that one's set-up is cancelled.
    void printerChoiceStays()
    {
        TFrm_Cad_Cla* w = abre();
        AppContext& ctx = f->office->ctx();
        // The current printer is set to 3 so it can be seen kept or replaced.
        ctx.shared().Impressora_Atual = 3;
        f->dialogs().answerPrinter(std::nullopt);
        // A cancelled set-up keeps printer 3 and still prints; the three previews counted at the
        // end show that every trigger printed.
        w->ImprimirHistrico1->trigger();
        QCOMPARE(ctx.shared().Impressora_Atual, 3);
        QCOMPARE(f->dialogs().interactions(Kind::PrintPreview).size(), 1);
        PrinterChoice escolha;
        escolha.printerName = QString(); // the default printer
        // Choosing the default printer, an empty name, sets the shared value to -1, and a later
        // cancelled set-up keeps -1.
        f->dialogs().answerPrinter(escolha);
        w->ImprimirPasta1->trigger();
        QCOMPARE(ctx.shared().Impressora_Atual, -1);
        f->dialogs().answerPrinter(std::nullopt);
        w->ImprimirPasta1->trigger();
        QCOMPARE(ctx.shared().Impressora_Atual, -1);
        QCOMPARE(f->dialogs().interactions(Kind::PrintPreview).size(), 3);
    }

    // ------------------------------------------------------------ other commands

    void codCidAccess_data()
    {
        // senha is the scripted answer to the password prompt; an empty value means the prompt is
        // cancelled.
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("abreJanela");
        QTest::newRow("code") << QStringLiteral("KELTA") << true;
        QTest::newRow("code in lower case") << QStringLiteral("kelta") << true;
        QTest::newRow("wrong code") << QStringLiteral("KT47PW") << false;
        // A wrong password, like a cancelled prompt, opens no window and shows no message.
        QTest::newRow("cancelled") << QString() << false;
    }
    void codCidAccess()
    {
        QFETCH(QString, senha);
        QFETCH(bool, abreJanela);
        TFrm_Cad_Cla* w = abre();
        if (senha.isEmpty())
            f->dialogs().cancelInput();
        else
            f->dialogs().answerInput(senha);
        QString titulo;
        // The repair window is modal and blocks trigger(), so this timer runs inside its loop,
        // records the title and closes it; if no such window is open, titulo stays empty.
        QTimer::singleShot(200, [&titulo] {
            if (auto* d = qobject_cast<TForm_Atu*>(QApplication::activeModalWidget())) {
                titulo = d->windowTitle();
                d->close();
            }
        });
        w->UlvexCodCid1->trigger();
        // Waiting past 200 ms makes the timer fire while titulo, captured by reference, still
        // exists, even when no window blocked trigger().
        QTest::qWait(250);
        const auto inputs = f->dialogs().interactions(Kind::Input);
        QCOMPARE(inputs.size(), 1);
        QCOMPARE(inputs.first().title, QStringLiteral("Senha"));
        QCOMPARE(inputs.first().text, QStringLiteral("Entre com a Senha de Autorização."));
        QCOMPARE(titulo, abreJanela ? QStringLiteral("Atualizando Tabelas.") : QString());
        QVERIFY(f->dialogs().messages().isEmpty());
    }

    void aboutBox()
    {
        TFrm_Cad_Cla* w = abre();
        QString titulo;
        QString produto;
        QString memoria;
        // The zero timer fires once the about box's modal loop runs: it records the texts, saves a
        // picture and clicks OK so that trigger() returns.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
            if (!d)
                return;
            titulo = d->windowTitle();
            produto = d->ProductName->text();
            memoria = d->PhysMem->text();
            d->grab().save(shotsFolder() + QStringLiteral("/registro-sobre.png"));
            d->OKButton->click();
        });
        w->Sobre1->trigger();
        QCOMPARE(titulo, QStringLiteral("Sobre Ulvex."));
        QCOMPARE(produto, QStringLiteral("Controle de Entidades Não Outorgadas."));
        // Only the " KB" ending is checked, because the amount depends on the machine.
        QVERIFY2(memoria.endsWith(QStringLiteral(" KB")), qPrintable(memoria));
    }

    void memoryTexts_data()
    {
        QTest::addColumn<qint64>("kb");
        QTest::addColumn<QString>("texto");
        // textoMemoria groups thousands with dots: 16318464 gives "16.318.464 KB" and 512 has no
        // separator; textoUso puts a space before the percent sign.
        QTest::newRow("millions") << qint64(16318464) << QStringLiteral("16.318.464 KB");
        QTest::newRow("thousands") << qint64(2048) << QStringLiteral("2.048 KB");
        QTest::newRow("small") << qint64(512) << QStringLiteral("512 KB");
    }
    void memoryTexts()
    {
        QFETCH(qint64, kb);
        QFETCH(QString, texto);
        QCOMPARE(TAboutBox::textoMemoria(kb), texto);
        QCOMPARE(TAboutBox::textoUso(37), QStringLiteral("37 %"));
    }

    void languageSwitch()
    {
        TFrm_Cad_Cla* w = abre();
        w->MHis->selectAll();
        // Size 12 is set on the whole text, so each language switch can be shown to keep the font
        // name and size.
        w->MHis->setFontSize(12);
        const TextAttributes antes = w->MHis->attributes();
        const QString caption = w->windowTitle();
        struct {
            QAction* item;
            int locale;
        } casos[] = {{w->English1, 1033}, {w->French1, 1036}, {w->German1, 1031}};
        for (const auto& c : casos) {
            c.item->trigger();
            QCOMPARE(w->linguagem(), c.locale);
            // The items act as a group: only the last one chosen is checked.
            for (QAction* a : {w->English1, w->French1, w->German1})
                QCOMPARE(a->isChecked(), a == c.item);
            QCOMPARE(w->MHis->attributes().fontName, antes.fontName);
            QCOMPARE(w->MHis->attributes().fontSize, antes.fontSize);
            QCOMPARE(w->windowTitle(), caption);
        }
    }

    // Every item of the registry's menus does something now.
    void menusAreLive()
    {
        TFrm_Cad_Cla* w = abre();
        // Each listed menu item must be enabled on a freshly opened window, and a failure names
        // the item by its objectName.
        for (QAction* a : {w->Abrir1, w->Savar1, w->ImprimirPasta1, w->ImprimirHistrico1, w->ImprimirEtiqueta1,
                           w->Fontes1, w->English1, w->French1, w->German1, w->UlvexCodCid1, w->Sobre1})
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        QStringList itens;
        // The popup's item texts, separators skipped, must be exactly these seven, in this order.
        for (QAction* a : w->MED->actions()) {
            if (!a->isSeparator())
                itens << a->text();
        }
        QCOMPARE(itens, (QStringList{QStringLiteral("Movimentar Para"), QStringLiteral("Localizar Pasta"),
                                     QStringLiteral("Copiar"), QStringLiteral("Recortar"), QStringLiteral("Colar"),
                                     QStringLiteral("Marcar Impressão de Etiqueta"), QStringLiteral("Alterar Cor")}));
    }

    // ------------------------------------------------------------ look

    void render()
    {
        TFrm_Cad_Cla* w = abre();
        // The fixed size keeps the screenshots comparable, and the short wait lets pending events
        // run before visibility is checked and the window grabbed.
        w->resize(900, 640);
        QTest::qWait(20);
        QVERIFY(w->StandardToolBar->isVisible());
        QVERIFY(w->Ruler->isVisible());
        QVERIFY(w->grab().save(shotsFolder() + QStringLiteral("/registro-cadastro.png")));
        // The popup opens on the history editor at a point inside the window, and is grabbed once
        // it is visible.
        w->mostraMED(w->MHis, w->mapToGlobal(QPoint(300, 350)));
        QTRY_VERIFY(w->MED->isVisible());
        QVERIFY(w->MED->grab().save(shotsFolder() + QStringLiteral("/registro-med.png")));
        w->MED->hide();
    }
};

// QTEST_MAIN supplies main with the application object; the moc include is needed because this
// Q_OBJECT class is defined in the .cpp file.
QTEST_MAIN(TestCadClaComandos)
#include "tst_cad_cla_comandos.moc"
