// The label window without its reports: what it shows when opened, the
// range, list and "all" selections and the statements they log, the
// counters, the folder-number list's keys, the saved settings, the colour
// switch, the printer choice and the free-label editors' tools.

#include "tests/reports/LabelFixture.h"

#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "core/Windows1252.h"
#include "dataui/dataaware/DBGrid.h"
#include "reports/labelwindow/TForm_Etq.h"
#include "richtext/RichTextEdit.h"
#include "richtext/RichTextFile.h"
#include "richtext/RichTextToolBar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>

using namespace ulvex;
using ulvex::test::LabelFixture;

namespace {

// The query prefix that every range and list filter logs. It ends with a space so the WHERE clause
// can follow it directly, and the logged statement is compared character for character.
const QString kSelect = QStringLiteral(
    "SELECT [Cadastro de Clandestinas].Pasta, [Cadastro de Clandestinas].Emissora, Municípios.Município "
    "FROM [Cadastro de Clandestinas] LEFT JOIN Municípios ON Municípios.CodCid = [Cadastro de Clandestinas].CodCid ");
// Starts with a space because it is appended straight after the WHERE clause or the table name.
const QString kOrder = QStringLiteral(" order by [Cadastro de Clandestinas].Contador");

} // namespace

// Each test function gets a new LabelFixture from init, so it starts with the seeded office, no
// window, no scripted dialog answers and an empty SQL log.
class TestFormEtq : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<LabelFixture> m_f;
    // Owned by the fixture's w; it dangles after abre runs again or after cleanup.
    TForm_Etq* m_w = nullptr;

    ScriptedDialogService& dialogs() { return m_f->dialogs(); }
    Dataset& qacao() { return *m_f->dm().QAcao; }

    void openWindow() { m_w = m_f->abre(); }

    // Folder numbers of the window's current result, in record order. The list is empty while
    // QAcao is closed, that is, before any filter has run.
    QStringList pastas()
    {
        QStringList out;
        if (!qacao().isOpen())
            return out;
        for (qint64 r = 0; r < qacao().recordCount(); ++r)
            out << qacao().valueAt(r, qacao().fieldIndex(QStringLiteral("Pasta"))).toString();
        return out;
    }

    void range(const QString& from, const QString& to) { m_f->intervalo(from, to); }

    // Fills the folder-number grid and presses the list filter. The grid keeps at least one row
    // even for an empty list, and the table takes ownership of each item.
    void list(const QStringList& numbers)
    {
        m_w->NP->setRowCount(qMax(1, int(numbers.size())));
        for (int i = 0; i < numbers.size(); ++i)
            m_w->NP->setItem(i, 0, new QTableWidgetItem(numbers.at(i)));
        QTest::mouseClick(m_w->Btn_Filtrar2, Qt::LeftButton);
    }

    // The counter test reads the WindowText role of the label's palette as its text colour.
    static QColor textColour(const QLabel* l) { return l->palette().color(QPalette::WindowText); }

    // The value stored under the settings key.
    int stored(const QString& name)
    {
        // Reads the integer saved for name under the kChave section, as written by the save
        // buttons.
        return m_f->ctx().fn().Ler_Registro_Int(QString::fromLatin1(kChave), name);
    }

private slots:
    void initTestCase() { ulvex::test::quietOffscreen(); }
    void init()
    {
        m_f = std::make_unique<LabelFixture>();
        QVERIFY(m_f->ok);
    }
    // Resetting the fixture destroys its window before its office.
    void cleanup() { m_f.reset(); }

    // The rows show how RelCol maps to the column choice: 1 gives 1 and 0 gives 0, while 255 and
    // 101 both leave nothing chosen (-1). RelCor 1 gives colour, and RelCor 0 or 101 gives black.
    void shown_data()
    {
        QTest::addColumn<int>("relCol");
        QTest::addColumn<int>("relCor");
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("colour");
        QTest::newRow("two columns, colour") << 1 << 1 << 1 << true;
        QTest::newRow("one column, black") << 0 << 0 << 0 << false;
        QTest::newRow("none chosen") << 255 << 0 << -1 << false;
        QTest::newRow("missing settings") << 101 << 101 << -1 << false;
    }

    void shown()
    {
        QFETCH(int, relCol);
        QFETCH(int, relCor);
        QFETCH(int, choice);
        QFETCH(bool, colour);
        m_f->ctx().config().RelCol = relCol;
        m_f->ctx().config().RelCor = relCor;
        // Set before opening so the test can check that opening replaces the active-screen name
        // and closing restores it.
        m_f->ctx().shared().Tela_Ativa = QStringLiteral("FORMPRIN");
        openWindow();
        QCOMPARE(m_w->windowTitle(), QStringLiteral("Impressão de Etiquetas Ulvex"));
        QCOMPARE(m_w->PageControl1->count(), 3);
        QCOMPARE(m_w->PageControl1->tabText(0), QStringLiteral("Filtro e Impressão."));
        QCOMPARE(m_w->PageControl1->tabText(1), QStringLiteral("Etiqueta Livre"));
        QCOMPARE(m_w->PageControl1->tabText(2), QStringLiteral("Configuração da Etiqueta"));
        QCOMPARE(m_w->PageControl1->currentIndex(), 0);
        QCOMPARE(m_w->RBCol->itemIndex(), choice);
        QCOMPARE(m_w->RBCol_L->itemIndex(), 0);
        QCOMPARE(m_w->CB_Cor->isChecked(), colour);
        QCOMPARE(m_w->CB_Cor->text(), colour ? QStringLiteral("Imprimir Colorido") : QStringLiteral("Imprimir em Preto"));
        QCOMPARE(m_w->CB_Cor->palette().color(QPalette::Window), colour ? QColor::fromRgb(0xFF0000) : QColor::fromRgb(0x808080));
        QVERIFY(!m_w->LPrin->text().isEmpty());
        QCOMPARE(m_w->LPrin_L->text(), m_w->LPrin->text());
        QVERIFY(m_w->ED_P1->hasFocus());
        QVERIFY(m_w->L_Reg->text().isEmpty());
        QCOMPARE(m_w->NP->horizontalHeaderItem(0)->text(), QStringLiteral("Número daPasta"));
        QCOMPARE(m_w->NP->verticalHeader()->defaultSectionSize(), 15);
        QCOMPARE(m_w->Medidas.size(), 8);
        QCOMPARE(m_f->ctx().shared().Tela_Ativa, QStringLiteral("FRM_ETQ"));
        QCOMPARE(m_f->ctx().window<QWidget>(QStringLiteral("TForm_Etq")), m_w);
        // Only the first row saves screenshots of the three tabs, taken after a range filter, to
        // the temp directory.
        if (QTest::currentDataTag() == QLatin1String("two columns, colour")) {
            range(QStringLiteral("12/2005"), QStringLiteral("9/20X5"));
            m_w->grab().save(QDir::temp().filePath(QStringLiteral("etq-filtro.png")));
            m_w->PageControl1->setCurrentIndex(1);
            m_w->grab().save(QDir::temp().filePath(QStringLiteral("etq-livre.png")));
            m_w->PageControl1->setCurrentIndex(2);
            m_w->grab().save(QDir::temp().filePath(QStringLiteral("etq-config.png")));
        }
        // Closing gives the previous window its name back.
        QTest::mouseClick(m_w->Btn_Close, Qt::LeftButton);
        QVERIFY(!m_w->isVisible());
        QCOMPARE(m_f->ctx().shared().Tela_Ativa, QStringLiteral("FORMPRIN"));
    }

    // 3/1993 is Contador 2 and 8/2013 is Contador 6, so the filter logs Contador >= 2 and <= 6 and
    // returns the five cases 2 to 6 in Contador order. This includes folder 1/2090, whose year
    // lies outside the range.
    void rangeFilter()
    {
        openWindow();
        range(QStringLiteral("3/1993"), QStringLiteral("8/2013"));
        QCOMPARE(pastas(), (QStringList{"3/1993", "1/2090", "5/2050", "7/2015", "8/2013"}));
        // Folders without a city row come with the city empty.
        QVERIFY(qacao().locate(QStringLiteral("Pasta"), QStringLiteral("7/2015")));
        QCOMPARE(qacao().text(QStringLiteral("Município")), QString());
        QVERIFY(qacao().locate(QStringLiteral("Pasta"), QStringLiteral("3/1993")));
        QCOMPARE(qacao().text(QStringLiteral("Município")), QStringLiteral("BELO HORIZONTE"));
        QCOMPARE(m_f->comandosLogados(),
                 QStringList{kSelect
                             + QStringLiteral("WHERE (([Cadastro de Clandestinas]![Contador]>=2 And "
                                              "[Cadastro de Clandestinas]![Contador]<=6))")
                             + kOrder});
        // The counter text is built from the current record number and the five rows found.
        QCOMPARE(m_w->L_Reg->text(), UFunction::Conta_Registros(qacao().recNo(), 5));
        QCOMPARE(m_w->DB_Filtro->model()->rowCount(), 5);
        QVERIFY(dialogs().messages().isEmpty());
    }

    // "5/205" differs from the stored "5/2050", so a folder must match exactly. An empty start
    // field gives its own message.
    void rangeWithUnknownFolder_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("first unknown") << "99/1999" << "5/2050" << "A pasta 99/1999 não foi encontrada.";
        QTest::newRow("last unknown") << "12/2005" << "5/205" << "A pasta 5/205 não foi encontrada.";
        QTest::newRow("empty") << "" << "5/2050" << "Informe a Pasta Inicial e a Pasta Final.";
    }

    // A folder number that is not found would take the row the list was on.
    void rangeWithUnknownFolder()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        openWindow();
        // A valid first range (Contador 1 to 3) gives a result that the failing filter must leave
        // untouched. The log is cleared afterwards so only the failing attempt is checked.
        range(QStringLiteral("12/2005"), QStringLiteral("1/2090"));
        const QStringList before = pastas();
        m_f->office->clearLog();
        range(from, to);
        QCOMPARE(dialogs().messages(), QStringList{message});
        QCOMPARE(pastas(), before);
        QVERIFY(m_f->comandosLogados().isEmpty());
    }

    // The empty entry is left out of the OR list, while "nada" and "1'2" are queried and match
    // nothing. The apostrophe is doubled in the SQL. Rows come back in Contador order, so 12/2005
    // (Contador 1) precedes 7/2015 (Contador 5) despite the list order.
    void listFilter()
    {
        openWindow();
        list({QStringLiteral("7/2015"), QString(), QStringLiteral("12/2005"), QStringLiteral("nada"),
              QStringLiteral("1'2")});
        QCOMPARE(pastas(), (QStringList{"12/2005", "7/2015"}));
        QCOMPARE(m_f->comandosLogados(),
                 QStringList{kSelect
                             + QStringLiteral("WHERE ((( [Cadastro de Clandestinas]![Pasta] = '7/2015' Or "
                                              "[Cadastro de Clandestinas]![Pasta] = '12/2005' Or "
                                              "[Cadastro de Clandestinas]![Pasta] = 'nada' Or "
                                              "[Cadastro de Clandestinas]![Pasta] = '1''2')))")
                             + kOrder});
        QVERIFY(dialogs().messages().isEmpty());
    }

    // With every list entry empty, no statement is logged and the earlier range result (Contador 1
    // and 2) stays.
    void emptyListDoesNothing()
    {
        openWindow();
        range(QStringLiteral("12/2005"), QStringLiteral("3/1993"));
        m_f->office->clearLog();
        list({QString(), QString()});
        QVERIFY(m_f->comandosLogados().isEmpty());
        QCOMPARE(pastas(), (QStringList{"12/2005", "3/1993"}));
    }

    // After "&Todos" printing from the first tab only says it is not built,
    // even after a later filter.
    void allFolders()
    {
        // The "all" query selects Freq/Canal instead of the city, has no WHERE and no join, and
        // returns all 37 rows: the 7 named cases plus the 30 plain ones.
        openWindow();
        m_w->RBCol->setItemIndex(0);
        QTest::mouseClick(m_w->Btn_Todos, Qt::LeftButton);
        QCOMPARE(m_f->comandosLogados(),
                 QStringList{QStringLiteral("select [Cadastro de Clandestinas].Pasta, [Cadastro de Clandestinas].Emissora, "
                                            "[Cadastro de Clandestinas].[Freq/Canal] from [Cadastro de Clandestinas]")
                             + kOrder});
        QCOMPARE(qacao().recordCount(), qint64(test::labelCases().size() + LabelFixture::kPlainCount));
        QVERIFY(m_w->listaTodos());
        // The later list filter does not clear listaTodos, so printing still only shows the
        // not-built message and opens no preview.
        list({QStringLiteral("12/2005")});
        QTest::mouseClick(m_w->Btn_Print, Qt::LeftButton);
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Esta função está sendo implementada")});
        QVERIFY(dialogs().interactions(ScriptedDialogService::Kind::PrintPreview).isEmpty());
    }

    // RelCol 255 leaves no column choice. Printing then shows the message, moves the focus to the
    // choice group (or one of its buttons) and opens no preview.
    void printNeedsColumns()
    {
        m_f->ctx().config().RelCol = 255;
        openWindow();
        range(QStringLiteral("12/2005"), QStringLiteral("3/1993"));
        QTest::mouseClick(m_w->Btn_Print, Qt::LeftButton);
        QCOMPARE(dialogs().messages(),
                 QStringList{QStringLiteral("É preciso selecionar a quantidade de Colunas por Página.")});
        QVERIFY(m_w->RBCol->isAncestorOf(QApplication::focusWidget()) || m_w->RBCol->hasFocus());
        QVERIFY(dialogs().interactions(ScriptedDialogService::Kind::PrintPreview).isEmpty());
    }

    // Two columns: 15 rows add " Adicione + 13" in red with 1 page, and 12 rows add " + 2" with 0
    // pages. For 28 and 27 rows the suffix is absent, the text stays black and L_Pag is not
    // written. One column: 25 rows give 2 pages and 11 rows give 0.
    void counters_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("reg");   // L_Reg after the suffix
        QTest::addColumn<bool>("red");
        QTest::addColumn<QString>("pag");   // L_Pag; "keep" when unchanged
        QTest::newRow("two columns, 15") << 1 << 15 << " Adicione + 13" << true << "1 Página(s)";
        QTest::newRow("two columns, 12") << 1 << 12 << " Adicione + 2" << true << "0 Página(s)";
        QTest::newRow("two columns, 28") << 1 << 28 << "" << false << "keep";
        QTest::newRow("two columns, 27") << 1 << 27 << "" << false << "keep";
        QTest::newRow("one column, 25") << 0 << 25 << "" << false << "2 Página(s)";
        QTest::newRow("one column, 11") << 0 << 11 << "" << false << "0 Página(s)";
    }

    void counters()
    {
        QFETCH(int, columns);
        QFETCH(int, count);
        QFETCH(QString, reg);
        QFETCH(bool, red);
        QFETCH(QString, pag);
        m_f->ctx().config().RelCol = columns;
        openWindow();
        // A sentinel so the "keep" rows can prove that the page label was left alone.
        m_w->L_Pag->setText(QStringLiteral("antes"));
        // plainPasta(0) is "1/2001" and plainPasta(count - 1) is "count/2001", which are Contador
        // 101 to 100 + count, so exactly count rows come back.
        range(LabelFixture::plainPasta(0), LabelFixture::plainPasta(count - 1));
        if (columns == 0)
            m_w->RBCol->button(0)->click();
        QCOMPARE(qacao().recordCount(), qint64(count));
        QCOMPARE(m_w->L_Reg->text(), UFunction::Conta_Registros(qacao().recNo(), count) + reg);
        QCOMPARE(textColour(m_w->L_Reg), red ? QColor(Qt::red) : QColor(Qt::black));
        QCOMPARE(m_w->L_Pag->text(), pag == QLatin1String("keep") ? QStringLiteral("antes") : pag);
    }

    // Insert adds a row at the end, the down arrow on the last row adds one,
    // Delete removes the entry under the cursor.
    void folderListKeys()
    {
        // Deleting row 1 of 1/2005, 2/2005, 3/2005 leaves 1/2005 and 3/2005 with the cursor on row
        // 1. Insert grows the grid back to 3 rows. Down from row 2 adds a fourth row and moves
        // onto it, while Up adds nothing.
        openWindow();
        QTableWidget* np = m_w->NP;
        np->setRowCount(3);
        for (int i = 0; i < 3; ++i)
            np->setItem(i, 0, new QTableWidgetItem(QStringLiteral("%1/2005").arg(i + 1)));
        np->setFocus();
        np->setCurrentCell(1, 0);
        QTest::keyClick(np, Qt::Key_Delete);
        QCOMPARE(np->rowCount(), 2);
        QCOMPARE(np->item(0, 0)->text(), QStringLiteral("1/2005"));
        QCOMPARE(np->item(1, 0)->text(), QStringLiteral("3/2005"));
        QCOMPARE(np->currentRow(), 1);
        QTest::keyClick(np, Qt::Key_Insert);
        QCOMPARE(np->rowCount(), 3);
        np->setCurrentCell(2, 0);
        QTest::keyClick(np, Qt::Key_Down);
        QCOMPARE(np->rowCount(), 4);
        QCOMPARE(np->currentRow(), 3);
        QTest::keyClick(np, Qt::Key_Up);
        QCOMPARE(np->rowCount(), 4);
        // The last row left is emptied, not removed.
        for (int i = 0; i < 4; ++i) {
            np->setCurrentCell(0, 0);
            QTest::keyClick(np, Qt::Key_Delete);
        }
        QCOMPARE(np->rowCount(), 1);
        QVERIFY(!np->item(0, 0) || np->item(0, 0)->text().isEmpty());
        QVERIFY(dialogs().messages().isEmpty());
    }

    // A choice of -1 is stored as RelCol 255 and colour as RelCor 1. The free tab's button stores
    // the same two keys.
    void saveSettings_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("colour");
        QTest::addColumn<int>("relCol");
        QTest::addColumn<int>("relCor");
        QTest::addColumn<bool>("freeTab");
        QTest::newRow("two columns in colour") << 1 << true << 1 << 1 << false;
        QTest::newRow("one column in black") << 0 << false << 0 << 0 << false;
        QTest::newRow("none chosen, from the free tab") << -1 << true << 255 << 1 << true;
    }

    void saveSettings()
    {
        QFETCH(int, choice);
        QFETCH(bool, colour);
        QFETCH(int, relCol);
        QFETCH(int, relCor);
        QFETCH(bool, freeTab);
        openWindow();
        m_w->RBCol->setItemIndex(choice);
        // Clicks only when needed, because a click toggles the box.
        if (m_w->CB_Cor->isChecked() != colour)
            m_w->CB_Cor->click();
        // The free tab's column choice is not stored.
        m_w->RBCol_L->setItemIndex(1);
        QTest::mouseClick(freeTab ? m_w->BtnSConfig : m_w->BtnSaveConfig, Qt::LeftButton);
        QVERIFY(dialogs().messages().isEmpty());
        QCOMPARE(stored(QStringLiteral("RelCol")), relCol);
        QCOMPARE(stored(QStringLiteral("RelCor")), relCor);
        // The next opening starts from what was saved.
        openWindow();
        QCOMPARE(m_w->RBCol->itemIndex(), choice);
        QCOMPARE(m_w->CB_Cor->isChecked(), colour);
    }

    // The save reports the same error text twice; saveSettings shows that a save writes two keys.
    void saveSettingsFailure()
    {
        openWindow();
        // The settings file becomes a folder: every write fails.
        const QString path = m_f->office->settingsPath();
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
        QTest::mouseClick(m_w->BtnSaveConfig, Qt::LeftButton);
        QCOMPARE(dialogs().messages(), QStringList(2, QStringLiteral("Houve um erro na Gravação do Registro")));
    }

    void colourSwitch()
    {
        // RelCor 1 opens the box checked, and each click flips its text and background between the
        // colour and black forms.
        m_f->ctx().config().RelCor = 1;
        openWindow();
        m_w->CB_Cor->click();
        QVERIFY(!m_w->CB_Cor->isChecked());
        QCOMPARE(m_w->CB_Cor->text(), QStringLiteral("Imprimir em Preto"));
        QCOMPARE(m_w->CB_Cor->palette().color(QPalette::Window), QColor::fromRgb(0x808080));
        m_w->CB_Cor->click();
        QCOMPARE(m_w->CB_Cor->text(), QStringLiteral("Imprimir Colorido"));
        QCOMPARE(m_w->CB_Cor->palette().color(QPalette::Window), QColor::fromRgb(0xFF0000));
    }

    void printerChoice()
    {
        openWindow();
        const QString before = m_w->LPrin->text();
        // Cancelled: nothing changes.
        QTest::mouseClick(m_w->BtrnPrin, Qt::LeftButton);
        QCOMPARE(m_w->LPrin->text(), before);
        PrinterChoice choice;
        choice.printerName = QStringLiteral("Etiquetas-Sala2");
        dialogs().answerPrinter(choice);
        // The free tab's button updates the printer label on both tabs. Both clicks opened the
        // printer setup, so two interactions are recorded.
        QTest::mouseClick(m_w->BtrnPrin_L, Qt::LeftButton);
        QCOMPARE(m_w->LPrin->text(), QStringLiteral("Etiquetas-Sala2"));
        QCOMPARE(m_w->LPrin_L->text(), QStringLiteral("Etiquetas-Sala2"));
        QCOMPARE(dialogs().interactions(ScriptedDialogService::Kind::PrinterSetup).size(), 2);
    }

    // Cancel empties both range fields before hiding the window.
    void cancelClearsRangeAndCloses()
    {
        openWindow();
        m_w->ED_P1->setText(QStringLiteral("12/2005"));
        m_w->ED_P2->setText(QStringLiteral("3/1993"));
        QTest::mouseClick(m_w->Btn_Cancel, Qt::LeftButton);
        QVERIFY(m_w->ED_P1->text().isEmpty());
        QVERIFY(m_w->ED_P2->text().isEmpty());
        QVERIFY(!m_w->isVisible());
    }

    void enterMovesToNextControl()
    {
        openWindow();
        QVERIFY(m_w->ED_P1->hasFocus());
        // Return in a line edit moves the focus on, while Return in the editor inserts a line
        // break and keeps the focus.
        QTest::keyClick(m_w->ED_P1, Qt::Key_Return);
        QVERIFY(!m_w->ED_P1->hasFocus());
        m_w->PageControl1->setCurrentIndex(1);
        m_w->RE_1->setFocus();
        QTest::keyClicks(m_w->RE_1, QStringLiteral("um"));
        QTest::keyClick(m_w->RE_1, Qt::Key_Return);
        QTest::keyClicks(m_w->RE_1, QStringLiteral("dois"));
        QVERIFY(m_w->RE_1->hasFocus());
        QCOMPARE(m_w->RE_1->toPlainText(), QStringLiteral("um\ndois"));
    }

    // Bold pressed while the second editor has the focus changes the second
    // editor's selection; with neither focused the tools do nothing.
    void editorTools()
    {
        openWindow();
        m_w->PageControl1->setCurrentIndex(1);
        m_w->RE_1->setPlainText(QStringLiteral("primeira"));
        m_w->RE_2->setPlainText(QStringLiteral("segunda etiqueta"));
        m_w->RE_2->setFocus();
        // Selects characters 0 to 6, "segunda", of the second editor.
        QTextCursor c = m_w->RE_2->textCursor();
        c.setPosition(0);
        c.setPosition(7, QTextCursor::KeepAnchor);
        m_w->RE_2->setTextCursor(c);
        QCOMPARE(m_w->editorAtivo(), m_w->RE_2);
        m_w->AcNegrito->trigger();
        m_w->AcSublinhado->trigger();
        // A cursor's charFormat is the format of the character before it. Position 3 reads "g"
        // inside the bold selection, and position 10 reads the "t" of "etiqueta", outside it.
        QTextCursor probe(m_w->RE_2->document());
        probe.setPosition(3);
        QCOMPARE(probe.charFormat().fontWeight(), int(QFont::Bold));
        QVERIFY(probe.charFormat().fontUnderline());
        probe.setPosition(10);
        QVERIFY(probe.charFormat().fontWeight() != QFont::Bold);
        QTextCursor first(m_w->RE_1->document());
        first.setPosition(3);
        QVERIFY(first.charFormat().fontWeight() != QFont::Bold);
        // The buttons show the selection's state.
        QVERIFY(m_w->AcNegrito->isChecked());
        // Collapsing the cursor to position 10 puts it in unbolded text, so the bold action
        // unchecks.
        c.setPosition(10);
        m_w->RE_2->setTextCursor(c);
        QVERIFY(!m_w->AcNegrito->isChecked());
        // Alignment, numbering and the font dialog act on the focused editor.
        m_w->AcCentro->trigger();
        QVERIFY(m_w->RE_2->alignment().testFlag(Qt::AlignHCenter));
        // The first trigger makes the block a decimal list, and the second removes the list.
        m_w->AcNumerado->trigger();
        QVERIFY(m_w->RE_2->textCursor().currentList());
        QCOMPARE(m_w->RE_2->textCursor().currentList()->format().style(), QTextListFormat::ListDecimal);
        m_w->AcNumerado->trigger();
        QVERIFY(!m_w->RE_2->textCursor().currentList());
        QFont courier(QStringLiteral("Courier New"));
        courier.setPointSize(14);
        dialogs().answerFont(courier);
        // Selects "etiqueta", characters 8 to 15. Probe position 12 reads character 11 of it,
        // which must now be 14 point.
        c.setPosition(8);
        c.setPosition(16, QTextCursor::KeepAnchor);
        m_w->RE_2->setTextCursor(c);
        m_w->AcFonte->trigger();
        probe.setPosition(12);
        QCOMPARE(probe.charFormat().font().pointSize(), 14);
        // Neither editor focused: nothing happens.
        m_w->BtnSConfig->setFocus();
        QCOMPARE(m_w->editorAtivo(), nullptr);
        // With no editor focused, the italic, right-align and font actions leave the HTML
        // unchanged. The font dialog stays at one interaction, so the second scripted answer is
        // never used.
        const QString html = m_w->RE_2->toHtml();
        m_w->AcItalico->trigger();
        m_w->AcDireita->trigger();
        dialogs().answerFont(courier);
        m_w->AcFonte->trigger();
        QCOMPARE(m_w->RE_2->toHtml(), html);
        QCOMPARE(dialogs().interactions(ScriptedDialogService::Kind::Font).size(), 1);
    }

    void toolBarHints()
    {
        openWindow();
        QStringList hints;
        // Separators are skipped, and the tooltips are compared in toolbar order.
        for (QAction* a : m_w->ToolBar1->actions())
            if (!a->isSeparator())
                hints << a->toolTip();
        QCOMPARE(hints, (QStringList{"Abrir Aquivos existentes", "Salvar em arquivo", "Imprimir", "Desfazer alteração",
                                     "Recortar texto selecionado", "Copiar texto selecionado", "Colar texto",
                                     "Negrito", "Itálico", "Sublinhado", "Alinhar texto a esquerda",
                                     "Texto centralizado", "Alinhar texto a direita", "Texto Numerado",
                                     "Configurar fontes"}));
    }

    // Open loads a file into the first editor and shows its name as the
    // caption; save starts from the caption and writes the first editor.
    void openAndSaveFile()
    {
        openWindow();
        const QString in = m_f->office->path(QStringLiteral("etiqueta.txt"));
        {
            QFile f(in);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Written in its own scope so the file is closed and flushed before the window opens
            // it.
            f.write("Rádio Ação\nPasta 12/2005");
        }
        dialogs().answerOpenFile(in);
        m_w->AcAbrir->trigger();
        QCOMPARE(m_w->RE_1->toPlainText(), QStringLiteral("Rádio Ação\nPasta 12/2005"));
        QCOMPARE(m_w->windowTitle(), in);
        const QString out = m_f->office->path(QStringLiteral("saida.txt"));
        dialogs().answerSaveFile(out);
        m_w->AcSalvar->trigger();
        // The save dialog's default text is the window caption, which the open set to the loaded
        // path.
        QCOMPARE(dialogs().interactions(ScriptedDialogService::Kind::SaveFile).first().defaultText, in);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The saved bytes are decoded as Windows-1252 and carriage returns are removed, so the
        // check holds with either line ending.
        QCOMPARE(fromWindows1252(f.readAll()).remove(QLatin1Char('\r')), QStringLiteral("Rádio Ação\nPasta 12/2005"));
        QCOMPARE(m_w->windowTitle(), out);
    }
};

// QTEST_MAIN creates the application and runs the private slots, with init and cleanup around each
// test. The moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestFormEtq)
#include "tst_form_etq.moc"
