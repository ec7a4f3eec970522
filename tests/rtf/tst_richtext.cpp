// The rich-text control: tool bar, ruler and status bar over the editor, and
// its file commands through the scripted dialogs.

#include "richtext/RichTextEdit.h"
#include "richtext/RichTextFile.h"
#include "richtext/RichTextPanel.h"
#include "richtext/RichTextRuler.h"
#include "richtext/RichTextStatusBar.h"
#include "richtext/RichTextToolBar.h"
#include "tests/support/ScriptedDialogService.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QToolButton>

using namespace ulvex;
using Kind = ScriptedDialogService::Kind;

namespace {

// Drives a RichTextPanel through its child widgets, found by object name, and answers its file
// dialogs with a ScriptedDialogService whose answers are queued before each click. init builds a
// fresh panel with two lines of text marked unmodified and cleanup destroys it, so each case
// starts from the same text, while dialogs.clear() drops earlier answers and recorded
// interactions. The temporary directory is shared by all cases, so files written in one stay for
// the next. select and placeAt move the editor's cursor, which is what makes the tool bar, ruler
// and status bar show the state at that position.
void select(RichTextEdit* ed, int from, int to)
{
    QTextCursor c = ed->textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    ed->setTextCursor(c);
}

// Collapses any selection to `pos`; the tool bar then shows the styles of the text there.
void placeAt(RichTextEdit* ed, int pos)
{
    QTextCursor c = ed->textCursor();
    c.setPosition(pos);
    ed->setTextCursor(c);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // An unreadable file gives empty bytes, so the comparisons after it fail instead of throwing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // A failed open ends only this helper; the case that called it goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

class TestRichText : public QObject {
    Q_OBJECT

    ScriptedDialogService dialogs;
    // The panel owns the editor; `ed` points into it and is valid only until cleanup resets the
    // panel.
    std::unique_ptr<RichTextPanel> panel;
    RichTextEdit* ed = nullptr;
    // Shared by every case, so names already used there are removed before a save that must not
    // ask about overwriting.
    QTemporaryDir dir;

    // Returns null when no child has that name.
    QToolButton* button(const char* name) { return panel->findChild<QToolButton*>(QLatin1String(name)); }

private slots:
    void init()
    {
        dialogs.clear();
        panel = std::make_unique<RichTextPanel>(dialogs, QStringLiteral("Missao"));
        panel->resize(700, 400);
        panel->show();
        ed = panel->editor();
        ed->setPlainText(QStringLiteral("Primeira linha\nSegunda linha"));
        // The setup text must not count as a change; several cases type into the editor to make it
        // modified.
        ed->setModified(false);
    }
    void cleanup() { panel.reset(); }

    void defaults()
    {
        const TextAttributes a = ed->attributes();
        QCOMPARE(a.fontName, QStringLiteral("MS Sans Serif"));
        QCOMPARE(a.fontSize, 8);
        QCOMPARE(panel->file()->fileName(), QStringLiteral("Untitled"));
        // The font list is filled from the system's fonts, so only a non-empty list is required.
        QVERIFY(panel->toolBar()->fontName()->count() > 0);
        QCOMPARE(panel->findChild<QComboBox*>("FontName")->toolTip(), QStringLiteral("Nome da Fonte"));
        QCOMPARE(button("BulletsButton")->toolTip(), QStringLiteral("Modo Lista."));
    }

    // Tool-bar toggles act on the selection and show the selection's styles.
    void togglesFollowSelection_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("bold") << "BoldButton";
        QTest::newRow("italic") << "ItalicButton";
        QTest::newRow("underline") << "UnderlineButton";
    }
    void togglesFollowSelection()
    {
        QFETCH(QString, tool);
        QToolButton* b = button(qPrintable(tool));
        // Positions 0..8 select "Primeira"; the second line starts at 15, so 20 lies inside
        // "Segunda".
        select(ed, 0, 8);
        QTest::mouseClick(b, Qt::LeftButton);
        const TextAttributes a = ed->attributes();
        // Each row sets only one of the three flags, whichever its tool stands for.
        QVERIFY(a.bold || a.italic || a.underline);
        placeAt(ed, 20);
        // Moving into unstyled text must uncheck the button, and moving back into the styled word
        // checks it again.
        QVERIFY(!b->isChecked());
        placeAt(ed, 3);
        QVERIFY(b->isChecked());
        QVERIFY(ed->isModified());
        // Toggling again removes the style.
        select(ed, 0, 8);
        QTest::mouseClick(b, Qt::LeftButton);
        placeAt(ed, 3);
        QVERIFY(!b->isChecked());
    }

    // Bringing the tool bar in line writes nothing back into the text.
    void syncWritesNothing()
    {
        QTextCursor c(ed->document());
        c.movePosition(QTextCursor::End);
        QTextCharFormat f;
        f.setFontPointSize(14);
        f.setFontFamilies({QStringLiteral("DejaVu Serif")});
        // Appends " grande" in 14 pt DejaVu Serif, a format the tool bar must then show.
        c.insertText(QStringLiteral(" grande"), f);
        ed->setModified(false);
        // Modified flag and undo history are cleared so any write made while syncing the tool bar
        // shows up below.
        ed->document()->clearUndoRedoStacks();
        // characterCount includes the final paragraph separator, so this position lies inside "
        // grande" and the format read is the 14 pt one.
        placeAt(ed, ed->document()->characterCount() - 2);
        QCOMPARE(panel->toolBar()->fontSize()->value(), 14);
        QCOMPARE(panel->toolBar()->fontName()->currentText(), QStringLiteral("DejaVu Serif"));
        placeAt(ed, 2);
        // Position 2 is in "Primeira", still at the default 8 pt.
        QCOMPARE(panel->toolBar()->fontSize()->value(), 8);
        QVERIFY(!ed->isModified());
        QVERIFY(!ed->document()->isUndoAvailable());
    }

    void fontNameAndSize()
    {
        select(ed, 0, 8);
        QSpinBox* size = panel->toolBar()->fontSize();
        // A size change applies at once to the selected "Primeira".
        size->setValue(20);
        QComboBox* name = panel->toolBar()->fontName();
        const int i = name->findText(QStringLiteral("DejaVu Sans"));
        QVERIFY(i >= 0);
        name->setCurrentIndex(i);
        // setCurrentIndex alone does not emit textActivated, which is what applies the font, so it
        // is emitted by hand.
        emit name->textActivated(name->currentText());
        placeAt(ed, 3);
        QCOMPARE(ed->attributes().fontSize, 20);
        QCOMPARE(ed->attributes().fontName, QStringLiteral("DejaVu Sans"));
        // Text outside the selection keeps the default size.
        placeAt(ed, 20);
        QCOMPARE(ed->attributes().fontSize, 8);
    }

    void alignmentAndBullets()
    {
        placeAt(ed, 20);
        QTest::mouseClick(button("CenterAlign"), Qt::LeftButton);
        // Only the paragraph holding the cursor is centred.
        QVERIFY(ed->document()->lastBlock().blockFormat().alignment() & Qt::AlignHCenter);
        QVERIFY(!(ed->document()->firstBlock().blockFormat().alignment() & Qt::AlignHCenter));
        QVERIFY(button("CenterAlign")->isChecked());
        QVERIFY(!button("LeftAlign")->isChecked());
        // The alignment buttons follow the paragraph under the cursor: the first paragraph is
        // still left-aligned.
        placeAt(ed, 2);
        QVERIFY(button("LeftAlign")->isChecked());

        // 2..20 spans both paragraphs, so both join one list; the second click takes both out of
        // it.
        select(ed, 2, 20);
        QTest::mouseClick(button("BulletsButton"), Qt::LeftButton);
        QVERIFY(ed->document()->firstBlock().textList());
        QCOMPARE(ed->document()->firstBlock().textList(), ed->document()->lastBlock().textList());
        QVERIFY(button("BulletsButton")->isChecked());
        QTest::mouseClick(button("BulletsButton"), Qt::LeftButton);
        QVERIFY(!ed->document()->firstBlock().textList());
        QVERIFY(!ed->document()->lastBlock().textList());
    }

    void undoAndClipboardState()
    {
        // With no selection and no edits yet, Cut and Undo start disabled.
        QVERIFY(!button("CutButton")->isEnabled());
        QVERIFY(!button("UndoButton")->isEnabled());
        select(ed, 0, 8);
        QVERIFY(button("CutButton")->isEnabled());
        // Cutting "Primeira" leaves " linha" at the start and puts the word on the clipboard that
        // Paste uses below.
        QTest::mouseClick(button("CutButton"), Qt::LeftButton);
        QVERIFY(ed->toPlainText().startsWith(QStringLiteral(" linha")));
        QVERIFY(button("UndoButton")->isEnabled());
        QTest::mouseClick(button("UndoButton"), Qt::LeftButton);
        QVERIFY(ed->toPlainText().startsWith(QStringLiteral("Primeira linha")));
        placeAt(ed, 0);
        QVERIFY(button("PasteButton")->isEnabled());
        QTest::mouseClick(button("PasteButton"), Qt::LeftButton);
        // After undo the text is whole again, and pasting at 0 puts the cut word in front of it.
        QVERIFY(ed->toPlainText().startsWith(QStringLiteral("PrimeiraPrimeira linha")));
    }

    // Markers stand where the paragraph's indents put them; a released marker sets them.
    void rulerMarkers()
    {
        RichTextRuler* ruler = panel->ruler();
        placeAt(ed, 2);
        // Indents are first, left and right, in that order.
        ed->setParagraphIndents({30, 15, 12});
        // The ruler adds 2 to each marker's place; the first indent of 30 puts its marker at 40 +
        // 2.
        QCOMPARE(ruler->FirstInd->x(), 40 + 2);
        QCOMPARE(ruler->LeftInd->x(), 60 + 2);
        QCOMPARE(ruler->RightInd->x(), ruler->width() - 24 - 6);
        const ParagraphIndents back = ruler->recuosDosMarcadores();
        QCOMPARE(back.first, 30.0);
        QCOMPARE(back.left, 15.0);
        QCOMPARE(back.right, 12.0);

        // Drag the left marker 40 pixels to the right.
        QWidget* left = ruler->LeftInd;
        const QPoint centre(left->width() / 2, left->height() / 2);
        QTest::mousePress(left, Qt::LeftButton, {}, centre);
        // QTest has no move with a button held, so the move event is built with LeftButton in its
        // button state, which makes the marker treat it as a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(centre + QPoint(40, 0)), left->mapToGlobal(QPointF(centre + QPoint(40, 0))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(left, &move);
        // The release sets the paragraph's indents from the markers: 40 pixels moved the left
        // indent from 15 to 45, and the others stay.
        QTest::mouseRelease(left, Qt::LeftButton, {}, centre);
        const ParagraphIndents now = ed->paragraphIndents();
        QCOMPARE(now.first, 30.0);
        QCOMPARE(now.left, 45.0);
        QCOMPARE(now.right, 12.0);
        // The other paragraph keeps its indents.
        placeAt(ed, 20);
        // Only the paragraph under the cursor took the new indents; the second line still has
        // none.
        QCOMPARE(ed->paragraphIndents().first, 0.0);
    }

    void modifiedMarker()
    {
        // The middle status panel shows the modified marker and is empty while the text is
        // unchanged.
        QLabel* meio = panel->statusBar()->panel(1);
        QCOMPARE(meio->text(), QString());
        QTest::keyClicks(ed, "x");
        QCOMPARE(meio->text(), QStringLiteral("Modificado"));
        ed->setModified(false);
        QCOMPARE(meio->text(), QString());
    }

    void saveAndOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("rtf") << "missao.rtf";
        QTest::newRow("text") << "missao.txt";
        QTest::newRow("no extension gets .rtf") << "missao";
    }
    void saveAndOpen()
    {
        QFETCH(QString, name);
        select(ed, 0, 8);
        // Bolds "Primeira" and then replaces it with "Ação", which the save must keep, bold
        // included.
        ed->setBold(true);
        ed->insertPlainText(QStringLiteral("Ação"));
        const QString path = dir.filePath(name);
        QFile::remove(path);
        // The directory is shared, so files left by earlier rows are removed and the save asks no
        // overwrite question.
        QFile::remove(path + ".rtf");
        // The queued path answers the save-as dialog that the first save of an Untitled document
        // opens.
        dialogs.answerSaveFile(path);
        QTest::mouseClick(button("SaveButton"), Qt::LeftButton);
        // A name without a dot is saved with ".rtf" appended.
        const QString saved = name.contains('.') ? path : path + ".rtf";
        QCOMPARE(panel->file()->fileName(), saved);
        QVERIFY(!ed->isModified());
        const QByteArray bytes = readAll(saved);
        if (name.endsWith(".txt")) {
            // The text file holds one byte per accented letter and CRLF between the lines.
            QCOMPARE(bytes, QByteArray("A\xe7\xe3o linha\r\nSegunda linha"));
        } else {
            QVERIFY(bytes.startsWith("{\\rtf1"));
        }
        // Save again goes to the same file without a dialog.
        QTest::keyClicks(ed, "z");
        const QString text = ed->toPlainText();
        QTest::mouseClick(button("SaveButton"), Qt::LeftButton);
        // Once the document has a name, saving again writes to it without a second save-as dialog.
        QCOMPARE(dialogs.interactions(Kind::SaveFile).size(), 1);

        // The save just made left the editor unmodified, so the new-document button clears it
        // without asking.
        QTest::mouseClick(button("ToolButton1"), Qt::LeftButton);
        QCOMPARE(ed->toPlainText(), QString());
        QCOMPARE(panel->file()->fileName(), QStringLiteral("Untitled"));
        dialogs.answerOpenFile(saved);
        QTest::mouseClick(button("OpenButton"), Qt::LeftButton);
        QCOMPARE(ed->toPlainText(), text);
        QVERIFY(!ed->isModified());
        if (!name.endsWith(".txt")) {
            placeAt(ed, 2);
            // Position 2 lies inside "Ação", which must still be bold after the RTF round trip;
            // plain text keeps no styles.
            QVERIFY(ed->attributes().bold);
        }
    }

    // Opening while modified asks first; Cancel keeps everything, a save that
    // does not happen stops the opening too.
    void saveChangesCheck_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opens");
        QTest::newRow("cancel") << int(DialogService::Cancel) << false;
        QTest::newRow("no") << int(DialogService::No) << true;
        QTest::newRow("yes, save-as cancelled") << int(DialogService::Yes) << false;
    }
    void saveChangesCheck()
    {
        QFETCH(int, answer);
        QFETCH(bool, opens);
        const QString other = dir.filePath(QStringLiteral("outro.rtf"));
        writeFile(other, "{\\rtf1 outro}");
        // Typing makes the document modified, so Open must ask about saving first.
        QTest::keyClicks(ed, "typed ");
        dialogs.answerQuestion(DialogService::Button(answer));
        // No save-file answer is queued, so with Yes the save-as step gets none and the opening
        // stops.
        dialogs.answerOpenFile(other);
        QTest::mouseClick(button("OpenButton"), Qt::LeftButton);
        const auto q = dialogs.interactions(Kind::Question);
        QCOMPARE(q.size(), 1);
        QCOMPARE(q.first().text, QStringLiteral("Savar Mudanças para Untitled?"));
        if (opens) {
            QCOMPARE(ed->toPlainText(), QStringLiteral("outro"));
        } else {
            QVERIFY(ed->toPlainText().startsWith(QStringLiteral("typed ")));
            QVERIFY(ed->isModified());
            // When the opening stops, the open-file dialog is never shown.
            QCOMPARE(dialogs.interactions(Kind::OpenFile).size(), 0);
        }
    }

    void overwriteAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(DialogService::Yes);
        QTest::newRow("no") << int(DialogService::No);
    }
    void overwriteAsks()
    {
        QFETCH(int, answer);
        const QString path = dir.filePath(QStringLiteral("existe.rtf"));
        writeFile(path, "{\\rtf1 velho}");
        dialogs.answerSaveFile(path);
        dialogs.answerQuestion(DialogService::Button(answer));
        // salvarComo reports success only when the overwrite is confirmed.
        QVERIFY(panel->file()->salvarComo() == (answer == DialogService::Yes));
        QCOMPARE(dialogs.interactions(Kind::Question).first().text,
                 QStringLiteral("OK para sobrescrever %1").arg(QDir::toNativeSeparators(path)));
        // On No the old file is left as it was.
        QCOMPARE(readAll(path).contains("velho"), answer != DialogService::Yes);
    }

    // A file that cannot be read or written: a message naming it; the text
    // stays, modified.
    void fileErrors_data()
    {
        QTest::addColumn<bool>("saving");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << false << "nao_existe.rtf" << "o arquivo não existe.";
        QTest::newRow("not rtf") << false << "texto.rtf" << "o arquivo não é um documento RTF.";
        QTest::newRow("no folder") << true << "pasta_inexistente/m.rtf" << "a pasta não existe.";
        QTest::newRow("a folder") << true << "sub" << "o nome é de uma pasta.";
    }
    void fileErrors()
    {
        QFETCH(bool, saving);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        // The non-RTF file and the "sub" folder are what the "not rtf" and "a folder" rows point
        // at.
        writeFile(dir.filePath(QStringLiteral("texto.rtf")), "apenas texto");
        QDir(dir.path()).mkpath(QStringLiteral("sub"));
        QTest::keyClicks(ed, "digitado ");
        const QString before = ed->toPlainText();
        const QString path = dir.filePath(name);
        bool ok;
        if (saving) {
            // Setting the name and calling salvar writes without any dialog, so only the error
            // message is recorded.
            panel->file()->setFileName(path);
            ok = panel->file()->salvar();
        } else {
            ok = panel->file()->abrirArquivo(path);
        }
        QVERIFY(!ok);
        const QString verbo = saving ? QStringLiteral("gravar") : QStringLiteral("abrir");
        // One message: the verb, the path with native separators, then the reason after a carriage
        // return.
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("Não foi possível %1 o arquivo %2:\r%3")
                                                     .arg(verbo, QDir::toNativeSeparators(path), reason)});
        QCOMPARE(ed->toPlainText(), before);
        QVERIFY(ed->isModified());
    }

    void printPreview()
    {
        QTest::mouseClick(button("PrintButton"), Qt::LeftButton);
        const auto p = dialogs.interactions(Kind::PrintPreview);
        QCOMPARE(p.size(), 1);
        // The preview gets the first line of the text as its title.
        QCOMPARE(p.first().title, QStringLiteral("Primeira linha"));
        QVERIFY(p.first().pageCount >= 1);
    }

    // Several editors: tools act on the focused one, and on none without focus.
    void focusedEditor()
    {
        QWidget w;
        RichTextToolBar bar(&w);
        // A tool bar of its own with only the bold tool, serving the two editors given below.
        bar.addTool(RichTextToolBar::Negrito, QStringLiteral("B"), QStringLiteral("Negrito"));
        RichTextEdit a(&w), b(&w);
        QLineEdit outside(&w);
        a.setPlainText(QStringLiteral("aaa"));
        b.setPlainText(QStringLiteral("bbb"));
        bar.setEditors({&a, &b});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        a.selectAll();
        // Both editors hold a selection, so only focus decides which one the tool acts on.
        b.selectAll();
        b.setFocus();
        QTRY_VERIFY(b.hasFocus());
        bar.toolAction(RichTextToolBar::Negrito)->trigger();
        QVERIFY(!a.attributes().bold);
        QVERIFY(b.attributes().bold);
        outside.setFocus();
        QTRY_VERIFY(outside.hasFocus());
        // With focus on a widget that is not one of its editors, the tool bar has no current
        // editor.
        QCOMPARE(bar.currentEditor(), nullptr);
    }
};

// Builds the application and runs every slot of TestRichText in declaration order, with init and
// cleanup around each.
QTEST_MAIN(TestRichText)
#include "tst_richtext.moc"
