// The registry window while browsing: the display rules of a case, the
// counters, the quick and folder searches, the search result, sorting, the
// keys and the look of every page.

#include "tests/registry/RegistroFixture.h"

#include "core/AppContext.h"
#include "core/Colors.h"
#include "widgets/PanelColor.h"
#include "dataui/dataaware/DBControls.h"
#include "dataui/dataaware/DBGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

using namespace ulvex;
using ulvex::test::OfficeFixture;
using ulvex::test::RegistroFixture;

// Each test gets a new RegistroFixture from `init`, so the changes a test makes to the cases, the
// window or the shared settings never reach the next test.
class TestCadCla : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<RegistroFixture> m_f;
    // Borrowed from the fixture, which owns the window; cleared in `cleanup` when the fixture is
    // destroyed.
    TFrm_Cad_Cla* w = nullptr;

    ScriptedDialogService& dialogs() { return m_f->dialogs(); }
    // The dataset the window browses. Its current row is the case on screen, and `recordCount`
    // tells how many cases the list or the search result holds.
    Dataset& qulvex() { return *m_f->dm().QUlvex; }
    QString pastaAtual() { return qulvex().text(QStringLiteral("Pasta")); }

    // Queues the folder as the answer to the input box that `BtnLocPastaClick` opens. A failed
    // QCOMPARE returns only from this helper; the calling test is already marked failed but keeps
    // running.
    void vaiPara(const QString& pasta)
    {
        dialogs().answerInput(pasta);
        w->BtnLocPastaClick();
        QCOMPARE(w->L_pasta->text(), pasta);
        // Clears the answers and messages so that later checks see only what follows.
        dialogs().clear();
    }

    // Browsing mode in full: the confirm panel hidden and disabled, the navigation panel shown and
    // enabled, the data panel locked, and the city and manufacturer shown as text with their
    // lookup lists hidden.
    bool navegando() const
    {
        return w->Painel_OK->isHidden() && !w->Painel_OK->isEnabled() && w->Painel_Nav->isVisible()
               && w->Painel_Nav->isEnabled() && !w->Painel_Dados->isEnabled() && w->E_Cid->isVisible()
               && w->E_Fab->isVisible() && w->DBL_Cid->isHidden() && w->DBLFab->isHidden()
               && w->modo() == TFrm_Cad_Cla::Navegacao;
    }

private slots:
    void initTestCase() { ulvex::test::quietOffscreen(); }

    void init()
    {
        // A fixture that failed to load fails the test with the office's error, instead of with a
        // later and vaguer comparison.
        m_f = std::make_unique<RegistroFixture>();
        QVERIFY2(m_f->ok, qPrintable(m_f->office->error()));
        w = m_f->abre();
    }

    void cleanup()
    {
        // Destroys the window before the office, as the fixture's member order requires.
        m_f.reset();
        w = nullptr;
    }

    // ------------------------------------------------------------ opening

    void opensOnTheFirstCase()
    {
        // The list opens in Contador order, so case 1 (1/2005) shows first. Both counters, the one
        // on the data page and the one on the list page, read "Reg 1/4".
        QCOMPARE(w->windowTitle(), QStringLiteral("Cadastro de Entidades Clandestinas."));
        QVERIFY(navegando());
        QCOMPARE(w->Pag_Control->currentIndex(), 0);
        QCOMPARE(w->Pag_Control->count(), 5);
        QCOMPARE(w->L_pasta->text(), QStringLiteral("1/2005"));
        QCOMPARE(w->L_Cod->text(), QStringLiteral("1"));
        QCOMPARE(w->LReg->text(), QStringLiteral("Reg 1/4"));
        QCOMPARE(w->LRegLG->text(), QStringLiteral("Reg 1/4"));
        QVERIFY(w->BtnFechar->isHidden());
        QVERIFY(w->P_Loc->isHidden());
        // Opening records the window in the shared state that other windows read.
        QCOMPARE(m_f->office->ctx().shared().Tela_Ativa, QStringLiteral("CadCla"));
        QVERIFY(m_f->office->ctx().shared().Cadastro_Aberto);
        // The criteria list holds the definitions in their order.
        QCOMPARE(w->CBcrit->count(), 8);
        QCOMPARE(w->CBcrit->itemText(0), QStringLiteral("AÇÃO PROGRAMADA"));
        // The menus of the history editor show only on the page "Cadastro".
        w->Pag_Control->setCurrentIndex(2);
        QVERIFY(!w->Arquivo1->menuAction()->isVisible());
        QVERIFY(w->Correes1->menuAction()->isVisible());
        w->Pag_Control->setCurrentIndex(0);
        QVERIFY(w->Editar1->menuAction()->isVisible());
    }

    void closingClearsTheShareFields()
    {
        // Tela_Ativa is set to another screen before closing. The test then requires
        // Cadastro_Aberto to be cleared and QUlvex to be closed.
        m_f->office->ctx().shared().Tela_Ativa = QStringLiteral("FORMPRIN");
        w->close();
        QVERIFY(!m_f->office->ctx().shared().Cadastro_Aberto);
        QVERIFY(!m_f->dm().QUlvex->isOpen());
    }

    // ------------------------------------------------------------ display rules

    void displayRules_data()
    {
        // One row per case. `tipo` and `situacao` are combo indexes, where -1 means no item is
        // selected. In the last row, criterion 0 shows the first item, type C selects index 1,
        // Situacao 2 selects index 2, and Deslacre 0 leaves Lac unchecked.
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<QString>("lacre");
        QTest::addColumn<QString>("potencia");
        QTest::addColumn<QString>("cep");
        QTest::addColumn<QString>("fabricante");
        QTest::addColumn<QString>("criterio");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("situacao");
        QTest::addColumn<QString>("cidade");
        QTest::addColumn<QString>("historico");
        QTest::addColumn<bool>("acao");
        QTest::addColumn<bool>("lacrada");

        // Criterion 3 shows "DENÚNCIA", type R selects index 0, Deslacre 1 checks Lac, and the
        // non-empty Mhis is shown rather than Histórico.
        QTest::newRow("values as stored")
            << "1/2005" << "001234" << "25" << "35.680-000" << "FABRICAÇÃO CASEIRA" << "DENÚNCIA" << 0 << 1
            << "ITAUNA" << "historico um" << false << true;
        // Empty seal, power, postal code and manufacturer; a criterion code
        // without a row shows the last item; type X and null state show no item;
        // no city code shows the city text; a null Mhis shows Histórico.
        QTest::newRow("empty values")
            << "2/2005" << "000000" << "NV" << "00.000-000" << "SEM IDENTIFICAÇÃO" << "REINCIDÊNCIA" << -1
            << -1 << "BETIM" << "texto do historico" << true << false;
        // A city code shows the name of its row even when Cidade differs; an
        // empty Mhis shows Histórico.
        QTest::newRow("city by code")
            << "3/2005" << "000000" << "NV" << "00.000-000" << "SEM IDENTIFICAÇÃO" << "AÇÃO PROGRAMADA" << 1
            << 2 << "BELO HORIZONTE" << "sem mhis" << false << false;
    }

    // Moves to the row's folder, then compares each control with the data column that QTEST names.
    // `pasta` is fetched by hand because it drives the navigation rather than a comparison.
    void displayRules()
    {
        QFETCH(QString, pasta);
        vaiPara(pasta);
        QTEST(w->E_Lacre->text(), "lacre");
        QTEST(w->E_Pot->text(), "potencia");
        QTEST(w->E_Cep->text(), "cep");
        QTEST(w->E_Fab->text(), "fabricante");
        QTEST(w->CBcrit->currentText(), "criterio");
        QTEST(w->tip->currentIndex(), "tipo");
        QTEST(w->Sit->currentIndex(), "situacao");
        QTEST(w->E_Cid->currentText(), "cidade");
        QTEST(w->MHis->toPlainText(), "historico");
        QTEST(w->AJ->isChecked(), "acao");
        QTEST(w->Lac->isChecked(), "lacrada");
    }

    // The Canal field is never filled from the case: text typed there is gone after moving to the
    // next case.
    void canalIsNeverLoaded()
    {
        w->E_Canal->setText(QStringLiteral("12"));
        w->SP_LClick();
        QVERIFY(w->E_Canal->text().isEmpty());
    }

    void historyHeadingAndGrids()
    {
        // LNome joins Emissora, the frequency followed by " MHz", and the folder. 12/2006 has no
        // related records, so all seven grids, numbered 1 to 7 by `grade`, are empty. 1/2005 has
        // two inspections and one record in each of the other six tables.
        vaiPara(QStringLiteral("12/2006"));
        w->Pag_Control->setCurrentWidget(w->Pag_His);
        QCOMPARE(w->LNome->text(), QStringLiteral("RADIO X 87,9 MHz Pasta: 12/2006"));
        // No related records: seven empty grids.
        for (int n = 1; n <= 7; ++n)
            QCOMPARE(w->grade(n)->model()->rowCount(), 0);
        vaiPara(QStringLiteral("1/2005"));
        QCOMPARE(w->DBFiscal->model()->rowCount(), 2);
        for (int n = 2; n <= 7; ++n)
            QCOMPARE(w->grade(n)->model()->rowCount(), 1);
        // In date order, as dates.
        QCOMPARE(w->DBFiscal->model()->index(0, 0).data().toString(), QStringLiteral("05/03/2006"));
        // Row 1, column 1 holds the result of the later inspection, dated 10/04/2006.
        QCOMPARE(w->DBFiscal->model()->index(1, 1).data().toString(), QStringLiteral("APREENDIDA"));
    }

    // Cases passed by on another page leave the grids for their page to
    // read: it then shows the case on screen, not one passed by before.
    void gridsReadWhenTheirPageShows()
    {
        vaiPara(QStringLiteral("1/2005"));
        w->Pag_Control->setCurrentWidget(w->Pag_His);
        QCOMPARE(w->DBFiscal->model()->rowCount(), 2);
        w->Pag_Control->setCurrentWidget(w->PagDados);
        vaiPara(QStringLiteral("12/2006"));
        // Moving while another page shows only marks the grids as pending. Showing the history
        // page reads them and clears the mark.
        QVERIFY(w->gradesPendentes());
        w->Pag_Control->setCurrentWidget(w->Pag_His);
        QVERIFY(!w->gradesPendentes());
        for (int n = 1; n <= 7; ++n)
            QCOMPARE(w->grade(n)->model()->rowCount(), 0);
        // The list page is passed through this time instead of the data page; the history page
        // still ends up showing the records of 1/2005.
        w->Pag_Control->setCurrentWidget(w->Pag_LG);
        vaiPara(QStringLiteral("1/2005"));
        w->Pag_Control->setCurrentWidget(w->Pag_His);
        QCOMPARE(w->DBFiscal->model()->index(1, 1).data().toString(), QStringLiteral("APREENDIDA"));
        QCOMPARE(w->DBVistoPrevia->model()->rowCount(), 1);
    }

    void priorInspectionDate()
    {
        // With a prior inspection: its date, in white.
        QCOMPARE(w->Dt_Vis->date(), QDate(2005, 3, 7));
        // The prior inspection of 1/2005, dated 07/03/2005, gives 2005-03-07. `corTexto` holds the
        // text colour as a colour name, so it is compared with QColor::name().
        QCOMPARE(w->Dt_Vis->property("corTexto").toString(), QColor(Qt::white).name());
        // Without: today, in black.
        vaiPara(QStringLiteral("2/2005"));
        // 2/2005 has no prior inspection, so the editor falls back to today's date.
        QCOMPARE(w->Dt_Vis->date(), QDate::currentDate());
        QCOMPARE(w->Dt_Vis->property("corTexto").toString(), QColor(Qt::black).name());
    }

    // ------------------------------------------------------------ navigation

    void navigation()
    {
        // SP_N goes to the last case, SP_F goes one back, SP_P goes to the first and SP_L goes one
        // forward, all in Contador order. So 12/2006 (Contador 4) is last, and L_Cod shows the
        // Contador.
        w->SP_NClick();
        QCOMPARE(w->L_pasta->text(), QStringLiteral("12/2006"));
        QCOMPARE(w->LReg->text(), QStringLiteral("Reg 4/4"));
        w->SP_FClick();
        QCOMPARE(w->L_pasta->text(), QStringLiteral("3/2005"));
        QCOMPARE(w->L_Cod->text(), QStringLiteral("3"));
        w->SP_PClick();
        QCOMPARE(w->L_pasta->text(), QStringLiteral("1/2005"));
        w->SP_FClick(); // before the first: stays
        QCOMPARE(w->L_pasta->text(), QStringLiteral("1/2005"));
        w->SP_LClick();
        QCOMPARE(w->LReg->text(), QStringLiteral("Reg 2/4"));
        QCOMPARE(w->E_Nome->text(), QStringLiteral("SÃO JOSÉ FM"));
    }

    void clickingTheListShowsTheCase()
    {
        // The short wait lets the list page be laid out before `visualRect` is read. Row index 2
        // is the third case, 3/2005. A single click moves the case and LRegLG; a double click
        // returns to the data page.
        w->Pag_Control->setCurrentWidget(w->Pag_LG);
        QTest::qWait(10);
        const QModelIndex idx = w->LGeral->model()->index(2, 1);
        const QRect r = w->LGeral->visualRect(idx);
        QTest::mouseClick(w->LGeral->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(w->L_pasta->text(), QStringLiteral("3/2005"));
        QCOMPARE(w->LRegLG->text(), QStringLiteral("Reg 3/4"));
        QTest::mouseDClick(w->LGeral->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(w->Pag_Control->currentIndex(), 0);
    }

    // The old window closes first. Then Pasta_Atual and Ir_Para_Marcador are set as another window
    // would set them, and the window opened afterwards goes to that folder and clears the flag.
    void goToFolderAskedByAnotherWindow()
    {
        w->close();
        m_f->office->ctx().shared().Pasta_Atual = QStringLiteral("3/2005");
        m_f->office->ctx().shared().Ir_Para_Marcador = true;
        w = m_f->abre();
        QCOMPARE(w->L_pasta->text(), QStringLiteral("3/2005"));
        QVERIFY(!m_f->office->ctx().shared().Ir_Para_Marcador);
    }

    // ------------------------------------------------------------ quick search

    void quickSearch_data()
    {
        // `exata` becomes the PesquisaExata setting: "1" for exact search and "0" for pattern
        // search. `pastas` lists the folders expected in the result grid, in order, and is empty
        // when nothing is found.
        QTest::addColumn<QString>("exata");
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<QStringList>("pastas");

        // The pattern routine turns accents and punctuation into wildcards.
        QTest::newRow("pattern") << "0" << "São José" << QStringList{"2/2005", "3/2005"};
        // The exact search with accents finds only SÃO JOSÉ FM, while the same words without
        // accents find only Sao Jose Comunitaria.
        QTest::newRow("exact") << "1" << "São José" << QStringList{"2/2005"};
        QTest::newRow("exact without accents") << "1" << "Sao Jose" << QStringList{"3/2005"};
        // "Flores" appears in no name but in the address of 1/2005, so the pattern search looks
        // beyond Emissora.
        QTest::newRow("pattern, any column") << "0" << "Flores" << QStringList{"1/2005"};
        // Typed quotes are only text.
        QTest::newRow("quote") << "0" << "x' or '1'='1" << QStringList{};
    }

    // Every run first checks the input box's title, prompt and default text.
    void quickSearch()
    {
        QFETCH(QString, exata);
        QFETCH(QString, resposta);
        QFETCH(QStringList, pastas);
        m_f->office->ctx().config().PesquisaExata = exata;
        dialogs().answerInput(resposta);
        w->B_LocClick();
        const auto input = dialogs().interactions(ScriptedDialogService::Kind::Input);
        QCOMPARE(input.size(), 1);
        QCOMPARE(input.first().title, QStringLiteral("Localizar"));
        QCOMPARE(input.first().text, QStringLiteral("Entre com Algum Dado da Rádio."));
        QCOMPARE(input.first().defaultText, QStringLiteral("Informação a Ser Procurado"));
        // With no hit, the message shows, no filter is set and L_pasta still reads 1/2005. LReg
        // counts the now-empty dataset and reads "Reg 0/0".
        if (pastas.isEmpty()) {
            QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Esta Aplicação não foi Encontrada.")});
            QVERIFY(!w->filtroAtivo);
            // The controls keep the case shown before.
            QCOMPARE(w->L_pasta->text(), QStringLiteral("1/2005"));
            QCOMPARE(w->LReg->text(), QStringLiteral("Reg 0/0"));
            return;
        }
        // A hit sets the filter, moves to the search page and shows the closing button. sqlFiltro
        // must start with the fixed SELECT prefix.
        QVERIFY(dialogs().messages().isEmpty());
        QVERIFY(w->filtroAtivo);
        QVERIFY(w->sqlFiltro.startsWith(QStringLiteral("Select DISTINCT * from [Cadastro de Clandestinas] Where ")));
        QCOMPARE(w->Pag_Control->currentWidget(), w->PagPesquisa);
        QVERIFY(w->P_Loc->isVisible());
        QVERIFY(w->BtnFechar->isVisible());
        QVERIFY(w->BtnFiltrar->property("corVermelha").toBool());
        QCOMPARE(w->DBLoc->columnWidth(2), 140);
        // Column 0 of the result grid holds the folder. The first hit becomes the case shown and
        // the shared Pasta_Atual, and LReg_p counts the hits, for example "Reg 1/2" for the
        // pattern row.
        QStringList achadas;
        for (int r = 0; r < w->DBLoc->model()->rowCount(); ++r)
            achadas << w->DBLoc->model()->index(r, 0).data().toString();
        QCOMPARE(achadas, pastas);
        QCOMPARE(w->L_pasta->text(), pastas.first());
        QCOMPARE(m_f->office->ctx().shared().Pasta_Atual, pastas.first());
        QCOMPARE(w->LReg_p->text(), QStringLiteral("Reg 1/%1").arg(pastas.size()));
    }

    // No answer is queued, so the box returns its default text, which the window treats as no
    // search. The result is no message, no filter, all four cases kept, and contadorSalvo still 1.
    void quickSearchWithTheDefaultAnswerDoesNothing()
    {
        w->B_LocClick(); // the box is cancelled: its default comes back
        QVERIFY(dialogs().messages().isEmpty());
        QVERIFY(!w->filtroAtivo);
        QCOMPARE(qulvex().recordCount(), 4);
        QCOMPARE(w->contadorSalvo, 1);
    }

    // The empty result leaves QUlvex with no records while 2/2005 is still on screen. Delete must
    // then start changing that case and put QUlvex back on 2/2005.
    void editingAfterAnEmptySearchWorksOnTheCaseShown()
    {
        w->SP_LClick();
        dialogs().answerInput(QStringLiteral("nada disso"));
        w->B_LocClick();
        QCOMPARE(qulvex().recordCount(), 0);
        // Delete while browsing starts the change of the case shown.
        w->B_Loc->setFocus();
        QTest::keyClick(w->B_Loc, Qt::Key_Delete);
        QCOMPARE(w->modo(), TFrm_Cad_Cla::Alteracao);
        QCOMPARE(w->L_Cod->text(), QStringLiteral("2"));
        QCOMPARE(pastaAtual(), QStringLiteral("2/2005"));
    }

    // ------------------------------------------------------------ folder search

    void folderSearch_data()
    {
        // `mostrada` is the folder on screen afterwards, and `mensagem` is the single message
        // expected, empty for none. Blanks around the answer are ignored, and "2/200" does not
        // match 2/2005, because the folder must match whole. On a miss the window stays on 1/2005.
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<QString>("mostrada");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("hit") << "12/2006" << "12/2006" << "";
        QTest::newRow("hit with blanks") << " 3/2005 " << "3/2005" << "";
        QTest::newRow("miss") << "99/2006" << "1/2005" << "Não Foi Possivel localizar Pasta";
        QTest::newRow("part of a number") << "2/200" << "1/2005" << "Não Foi Possivel localizar Pasta";
    }

    // contadorSalvo must follow QUlvex's current Contador whether the search hit or missed.
    void folderSearch()
    {
        QFETCH(QString, resposta);
        QFETCH(QString, mostrada);
        QFETCH(QString, mensagem);
        dialogs().answerInput(resposta);
        w->BtnLocPastaClick();
        const auto input = dialogs().interactions(ScriptedDialogService::Kind::Input);
        QCOMPARE(input.first().text, QStringLiteral("Entre com Número da Pasta da Rádio."));
        QCOMPARE(input.first().defaultText, QStringLiteral("Número Da Pasta"));
        QCOMPARE(w->L_pasta->text(), mostrada);
        QCOMPARE(dialogs().messages(), mensagem.isEmpty() ? QStringList() : QStringList{mensagem});
        QCOMPARE(w->contadorSalvo, qulvex().value(QStringLiteral("Contador")).toLongLong());
    }

    // A folder is found in a long list wherever it stands (near the top, the
    // middle, the bottom), in the list's own order or another, also when the
    // list was read before another workstation deleted a case above it; a
    // folder number two cases share finds the first of them.
    void folderSearchInALongList_data()
    {
        // `ordem` is a column title to sort by, empty for the default Contador order. `contador`
        // picks the case whose folder is sought. `apagadoAntes` is a Contador deleted behind the
        // window's back, with 0 meaning none. With 450 cases, 225 sits in the middle.
        QTest::addColumn<QString>("ordem");
        QTest::addColumn<qint64>("contador");
        QTest::addColumn<qint64>("apagadoAntes");
        QTest::newRow("first") << "" << qint64(1) << qint64(0);
        QTest::newRow("second") << "" << qint64(2) << qint64(0);
        QTest::newRow("middle") << "" << qint64(225) << qint64(0);
        QTest::newRow("near the end") << "" << qint64(405) << qint64(0);
        QTest::newRow("last") << "" << qint64(450) << qint64(0);
        QTest::newRow("by name") << "Emissora" << qint64(405) << qint64(0);
        QTest::newRow("deleted above, top half") << "" << qint64(100) << qint64(50);
        QTest::newRow("deleted above, bottom half") << "" << qint64(405) << qint64(50);
        QTest::newRow("deleted below") << "" << qint64(50) << qint64(300);
    }

    // Builds its own office of 450 cases. `janela` is declared after `grande`, so the window is
    // destroyed first.
    void folderSearchInALongList()
    {
        QFETCH(QString, ordem);
        QFETCH(qint64, contador);
        QFETCH(qint64, apagadoAntes);
        OfficeFixture grande(450);
        QVERIFY2(grande.ok(), qPrintable(grande.error()));
        TFrm_Cad_Cla janela(grande.ctx());
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        if (!ordem.isEmpty())
            janela.LGeralTitleClick(ordem);
        // The window moves to the last case so that the list is read, and the row is then deleted
        // through sqlite3, outside the window. SP_PClick then returns to the first case.
        if (apagadoAntes > 0) {
            // Another workstation deletes a case after the list was read.
            janela.SP_NClick();
            grande.sqlite3(QStringLiteral("DELETE FROM \"Cadastro de Clandestinas\" WHERE Contador = %1").arg(apagadoAntes));
        }
        janela.SP_PClick();
        const QString pasta = grande.sqlite3(
            QStringLiteral("SELECT Pasta FROM \"Cadastro de Clandestinas\" WHERE Contador = %1").arg(contador));
        // Another case then gets the same folder: case 450, or case 449 when 450 is the one
        // sought. For contador 225 the expected find is min(225, 450) = 225; for contador 450 it
        // is 449.
        QVERIFY(!pasta.isEmpty());
        // The same folder number on a later case: the first one is found.
        grande.sqlite3(QStringLiteral("UPDATE \"Cadastro de Clandestinas\" SET Pasta = '%1' WHERE Contador = %2")
                           .arg(pasta)
                           .arg(contador == 450 ? 449 : 450));
        grande.dialogs().answerInput(pasta);
        janela.BtnLocPastaClick();
        QCOMPARE(grande.dialogs().messages(), QStringList());
        QCOMPARE(janela.L_pasta->text(), pasta);
        const qint64 achado = grande.dm().QUlvex->value(QStringLiteral("Contador")).toLongLong();
        QCOMPARE(janela.L_Cod->text().toLongLong(), achado);
        // Only in Contador order is the lower Contador the first of the two. When sorted by
        // Emissora, the test checks only that the folder and the counter match.
        if (ordem.isEmpty())
            QCOMPARE(achado, qMin(contador, contador == 450 ? qint64(449) : qint64(450)));
    }

    // The pattern search for "São José" leaves 2/2005 and 3/2005. A folder search then looks only
    // within that result, so 1/2005 is not found while 3/2005 is.
    void folderSearchWithinASearchResult()
    {
        m_f->office->ctx().config().PesquisaExata = QStringLiteral("0");
        dialogs().answerInput(QStringLiteral("São José"));
        w->B_LocClick();
        dialogs().clear();
        dialogs().answerInput(QStringLiteral("1/2005"));
        w->BtnLocPastaClick();
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Não Foi Possivel localizar Pasta")});
        dialogs().clear();
        dialogs().answerInput(QStringLiteral("3/2005"));
        w->BtnLocPastaClick();
        QCOMPARE(w->L_pasta->text(), QStringLiteral("3/2005"));
    }

    // ------------------------------------------------------------ result, reload, sorting

    void closingTheResultKeepsTheCase()
    {
        m_f->office->ctx().config().PesquisaExata = QStringLiteral("0");
        dialogs().answerInput(QStringLiteral("São José"));
        w->B_LocClick();
        // Within the result, SP_L moves from 2/2005 to 3/2005.
        w->SP_LClick();
        QCOMPARE(w->L_pasta->text(), QStringLiteral("3/2005"));
        // Closing the result brings back all four cases and keeps 3/2005 both on screen and in
        // QUlvex; its place in the full list gives "Reg 3/4".
        QTest::mouseClick(w->BtnFechar, Qt::LeftButton);
        QVERIFY(!w->filtroAtivo);
        QVERIFY(w->BtnFechar->isHidden());
        QCOMPARE(w->Pag_Control->currentIndex(), 0);
        QCOMPARE(qulvex().recordCount(), 4);
        QCOMPARE(w->L_pasta->text(), QStringLiteral("3/2005"));
        QCOMPARE(pastaAtual(), QStringLiteral("3/2005"));
        QCOMPARE(w->LReg->text(), QStringLiteral("Reg 3/4"));
    }

    void sortingKeepsTheSearchResult()
    {
        m_f->office->ctx().config().PesquisaExata = QStringLiteral("0");
        dialogs().answerInput(QStringLiteral("São José"));
        w->B_LocClick();
        QCOMPARE(qulvex().recordCount(), 2);
        // Sorting the list by a title keeps the filter and appends the order to the filtered
        // command.
        w->LGeralTitleClick(QStringLiteral("Emissora"));
        QVERIFY(w->filtroAtivo);
        QCOMPARE(qulvex().recordCount(), 2);
        QVERIFY(qulvex().commandText().endsWith(QStringLiteral(" order by [Emissora]")));
        // The case shown is the current row of the new order.
        QCOMPARE(pastaAtual(), w->L_pasta->text());
        QCOMPARE(w->L_Cod->text(), qulvex().text(QStringLiteral("Contador")));
        // The result grid sorts by the search slots.
        w->DBLocTitleClick(QStringLiteral("Bairro"));
        // DBLocTitleClick stores the bracketed column in the shared Ordem_Pesquisa, and the
        // command's text after " Order By " must be exactly that column.
        QCOMPARE(m_f->office->ctx().shared().Ordem_Pesquisa, QStringLiteral("[Bairro]"));
        QCOMPARE(qulvex().recordCount(), 2);
        QCOMPARE(qulvex().commandText().section(QStringLiteral(" Order By "), 1), QStringLiteral("[Bairro]"));
        // The reload brings back the whole list in the window's order.
        w->BtnRefrehClick();
        // The reload drops the filter, reads all four cases ordered by Contador, returns to the
        // first case and takes the red mark off PQuant.
        QVERIFY(!w->filtroAtivo);
        QCOMPARE(qulvex().recordCount(), 4);
        QVERIFY(qulvex().commandText().endsWith(QStringLiteral("order by Contador")));
        QCOMPARE(w->L_pasta->text(), QStringLiteral("1/2005"));
        QVERIFY(!w->PQuant->property("corVermelha").toBool());
    }

    // `ordem` is the expected folder column of the list's four rows. By Bairro, the two cases in
    // Centro, 1/2005 and 12/2006, come before Industrial and Jardim.
    void sortingTheWholeList_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QStringList>("ordem");
        QTest::newRow("Emissora") << "Emissora"
                                  << QStringList{"1/2005", "12/2006", "3/2005", "2/2005"};
        QTest::newRow("Bairro") << "Bairro" << QStringList{"1/2005", "12/2006", "3/2005", "2/2005"};
    }

    // The test starts away from the first case, so it shows that sorting moves the case shown to
    // the new first row.
    void sortingTheWholeList()
    {
        QFETCH(QString, campo);
        QFETCH(QStringList, ordem);
        w->SP_LClick(); // shows 2/2005
        w->LGeralTitleClick(campo);
        QStringList pastas;
        for (int r = 0; r < 4; ++r)
            pastas << w->LGeral->model()->index(r, 1).data().toString();
        QCOMPARE(pastas, ordem);
        // The title click sorts the list without changing ordemAtual, which still reads
        // "Contador".
        QCOMPARE(w->ordemAtual, QStringLiteral("Contador"));
        // The case shown is the first of the new order, the current row.
        QCOMPARE(pastaAtual(), ordem.first());
        QCOMPARE(w->L_pasta->text(), ordem.first());
        QCOMPARE(w->L_Cod->text(), qulvex().text(QStringLiteral("Contador")));
        QCOMPARE(w->LReg->text(), QStringLiteral("Reg 1/4"));
        // The same title again gives the same order.
        w->LGeralTitleClick(campo);
        // Clicking the same title twice does not reverse the order.
        QCOMPARE(w->LGeral->model()->index(0, 1).data().toString(), ordem.first());
    }

    // ------------------------------------------------------------ keys

    void escape_data()
    {
        QTest::addColumn<bool>("editando");
        QTest::newRow("browsing closes") << false;
        QTest::newRow("entering cancels") << true;
    }

    // Escape while browsing closes the window. While entering a new case, it cancels instead and
    // returns to browsing on 1/2005 with no row written, leaving four cases.
    void escape()
    {
        QFETCH(bool, editando);
        if (editando) {
            w->B_InsClick();
            QTest::keyClicks(w->E_Nome, QStringLiteral("NOVA"));
        }
        // Focus goes to a button when browsing and to the name field when entering, so the key
        // reaches the window from either state.
        QWidget* foco = editando ? static_cast<QWidget*>(w->E_Nome) : w->B_Ins;
        foco->setFocus();
        QTest::keyClick(foco, Qt::Key_Escape);
        QCOMPARE(w->isVisible(), editando);
        if (editando) {
            QVERIFY(navegando());
            QCOMPARE(w->L_pasta->text(), QStringLiteral("1/2005"));
            QCOMPARE(m_f->scalar(QStringLiteral("SELECT Count(*) FROM [Cadastro de Clandestinas]")).toInt(), 4);
        }
    }

    // The Delete key while browsing starts changing the shown case, with no confirmation dialog
    // and no row deleted.
    void deleteWhileBrowsingChangesNeverDeletes()
    {
        w->SP_LClick();
        w->SP_L->setFocus();
        QTest::keyClick(w->SP_L, Qt::Key_Delete);
        QCOMPARE(w->modo(), TFrm_Cad_Cla::Alteracao);
        QVERIFY(w->Painel_Dados->isEnabled());
        QVERIFY(w->Painel_OK->isVisible());
        QVERIFY(w->DBL_Cid->isVisible());
        QVERIFY(dialogs().interactions().isEmpty());
        QCOMPARE(m_f->scalar(QStringLiteral("SELECT Count(*) FROM [Cadastro de Clandestinas]")).toInt(), 4);
        // Delete inside a field while changing deletes text, nothing more.
        w->E_Nome->setFocus();
        // Inside a field, Delete edits text. Starting from "SÃO JOSÉ FM", Backspace at the end
        // removes "M" and Delete at the start removes "S", giving "ÃO JOSÉ F" while the mode stays
        // Alteracao.
        w->E_Nome->end(false);
        QTest::keyClick(w->E_Nome, Qt::Key_Backspace);
        QTest::keyClick(w->E_Nome, Qt::Key_Home);
        QTest::keyClick(w->E_Nome, Qt::Key_Delete);
        QCOMPARE(w->E_Nome->text(), QStringLiteral("ÃO JOSÉ F"));
        QCOMPARE(w->modo(), TFrm_Cad_Cla::Alteracao);
    }

    // Insert while browsing starts a new, empty case.
    void insertKeyStartsANewCase()
    {
        w->SP_L->setFocus();
        QTest::keyClick(w->SP_L, Qt::Key_Insert);
        QCOMPARE(w->modo(), TFrm_Cad_Cla::Inclusao);
        QVERIFY(w->E_Nome->text().isEmpty());
        // Insert again while entering does not start over.
        QTest::keyClicks(w->E_Nome, QStringLiteral("X"));
        // A second Insert in the name field neither starts over nor clears the "X" already typed.
        QTest::keyClick(w->E_Nome, Qt::Key_Insert);
        QCOMPARE(w->E_Nome->text(), QStringLiteral("X"));
    }

    // Return in a single-line field moves focus to the next field, E_Freq after E_Nome. In the
    // history editor it stays a line break, so "a", Return, "b" gives "a\nb".
    void enterMovesToTheNextField()
    {
        w->B_InsClick();
        w->E_Nome->setFocus();
        QTest::keyClick(w->E_Nome, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->E_Freq));
        w->MHis->setFocus();
        QTest::keyClicks(w->MHis, QStringLiteral("a"));
        QTest::keyClick(w->MHis, Qt::Key_Return);
        QTest::keyClicks(w->MHis, QStringLiteral("b"));
        QCOMPARE(w->MHis->toPlainText(), QStringLiteral("a\nb"));
    }

    // ------------------------------------------------------------ inspected entities

    void inspectedEntitiesResemblingTheCase()
    {
        // Showing the entities page lists, for case 1/2005, ALFA FM (filed under 1/2005) and SEM
        // NOME (at its address), but not OUTRA RADIO. Names sit in column 2, and the folder column
        // is titled PASTA.
        w->Pag_Control->setCurrentWidget(w->H_Fiscalizada);
        Dataset* ds = m_f->dm().Ds_Fiscalizadas;
        QCOMPARE(ds->recordCount(), 2);
        QStringList nomes;
        for (int r = 0; r < 2; ++r)
            nomes << w->DBGrid2->model()->index(r, 2).data().toString();
        QCOMPARE(nomes, (QStringList{"ALFA FM", "SEM NOME"}));
        QCOMPARE(w->DBGrid2->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("PASTA"));
        // A quote in the address is only text.
        w->E_End->setText(QStringLiteral("x' or '1'='1"));
        // The quoted address is matched literally and finds no entity, leaving the one entity that
        // the remaining fields find.
        w->historicoFiscalizacoes();
        QCOMPARE(ds->recordCount(), 1);
    }

    // Empty fields make no Like '%%' terms that would list every entity; with
    // nothing left to look for, nothing is listed and the window says why.
    void inspectedEntitiesWithEmptyFields_data()
    {
        // The four text columns are written straight into the controls, and `aviso` tells whether
        // the explanatory message is expected. A city alone, as in the MONTES CLAROS row, lists
        // nothing and warns, and fields holding only blanks count as empty.
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("cidade");
        QTest::addColumn<QStringList>("nomes");
        QTest::addColumn<bool>("aviso");
        QTest::newRow("no city") << "1/2005" << "Rua das Flores 100" << "RADIO ALFA" << ""
                                 << QStringList{"ALFA FM", "SEM NOME"} << false;
        QTest::newRow("no address") << "1/2005" << "" << "RADIO ALFA" << "ITAUNA" << QStringList{"ALFA FM"} << false;
        QTest::newRow("no folder, no name, no city") << "" << "Avenida Norte 9" << "" << ""
                                                     << QStringList{"OUTRA RADIO"} << false;
        QTest::newRow("no folder, no address, no name") << "" << "" << "" << "MONTES CLAROS" << QStringList{} << true;
        QTest::newRow("nothing") << "" << "" << "" << "" << QStringList{} << true;
        QTest::newRow("blanks only") << " " << "   " << "    " << "  " << QStringList{} << true;
    }
    void inspectedEntitiesWithEmptyFields()
    {
        QFETCH(QString, pasta);
        QFETCH(QString, endereco);
        QFETCH(QString, nome);
        QFETCH(QString, cidade);
        QFETCH(QStringList, nomes);
        QFETCH(bool, aviso);
        // Writes the controls directly, without moving the case, then rereads the entities. Rows
        // of Ds_Fiscalizadas are read by the field name NOME DA ENTIDADE.
        w->L_pasta->setText(pasta);
        w->E_End->setText(endereco);
        w->E_Nome->setText(nome);
        w->E_Cid->setEditText(cidade);
        dialogs().clear();
        w->historicoFiscalizacoes();
        Dataset* ds = m_f->dm().Ds_Fiscalizadas;
        QStringList achados;
        for (qint64 r = 0; r < ds->recordCount(); ++r)
            achados << ds->valueAt(r, ds->fieldIndex(QStringLiteral("NOME DA ENTIDADE"))).toString();
        QCOMPARE(achados, nomes);
        QCOMPARE(dialogs().messages(),
                 aviso ? QStringList{QStringLiteral("Não há dados desta emissora (pasta, endereço, nome ou cidade) "
                                                    "para procurar nas Entidades Fiscalizadas.")}
                       : QStringList{});
    }

    // A case without an opening date shows no date, not the date of the case
    // shown before; changing the case leaves the date empty.
    void caseWithoutAnOpeningDate()
    {
        // The change is made outside the window, so the window must reload before it shows it.
        QVERIFY(m_f->exec(QStringLiteral("UPDATE [Cadastro de Clandestinas] SET [Data de Abertura] = '' "
                                         "WHERE Contador = 2")));
        w->BtnRefrehClick();
        // The first case still shows its own date, 10/01/2005.
        QCOMPARE(w->Dt_Ini->date(), QDate(2005, 1, 10));
        w->SP_LClick();
        QCOMPARE(w->L_pasta->text(), QStringLiteral("2/2005"));
        // With no date, the editor sits at its minimum date and its text is a single blank.
        QCOMPARE(w->Dt_Ini->date(), w->Dt_Ini->minimumDate());
        QCOMPARE(w->Dt_Ini->text(), QStringLiteral(" "));
        // Changing Bairro and confirming must store a null opening date, read through ifnull as
        // "nula", and not the minimum date the editor holds.
        w->B_AltClick();
        w->E_Bairro->setFocus();
        w->E_Bairro->setText(QStringLiteral("Outro"));
        w->E_Canal->setFocus();
        w->B_ConfClick();
        QVERIFY(dialogs().messages().isEmpty());
        QCOMPARE(m_f->office->sqlite3(QStringLiteral("SELECT ifnull(\"Data de Abertura\", 'nula') || '|' || Bairro "
                                                     "FROM \"Cadastro de Clandestinas\" WHERE Contador = 2")),
                 QStringLiteral("nula|Outro"));
    }

    // Counters, titles, folder numbers and dates show whole, with the sizes
    // given as minimums (a list of hundreds of cases, the lists and the result).
    void textsShowWhole()
    {
        // 450 cases give "Reg 450/450", the widest counter the labels must hold.
        OfficeFixture grande(450);
        QVERIFY2(grande.ok(), qPrintable(grande.error()));
        TFrm_Cad_Cla janela(grande.ctx());
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        janela.SP_NClick(); // the last case
        QCOMPARE(janela.LReg->text(), QStringLiteral("Reg 450/450"));
        QTest::qWait(20);
        // Each counter's content rectangle must be at least as wide as its text's advance width.
        for (QLabel* l : {janela.LReg, janela.LRegLG, janela.LReg_p})
            QVERIFY2(l->contentsRect().width() >= l->fontMetrics().horizontalAdvance(l->text()),
                     qPrintable(l->objectName()));
        // The navigation group holds its counter and every button, captions whole.
        QVERIFY(janela.PQuant->geometry().right() < janela.SP_F->geometry().left());
        QVERIFY(janela.B_sai->geometry().right() <= janela.GB_C->contentsRect().right());
        // Each button of GB_C must fit its caption plus 8 pixels. The '&' is removed first because
        // it marks a shortcut and is not drawn.
        for (QPushButton* b : janela.GB_C->findChildren<QPushButton*>()) {
            QString legenda = b->text();
            legenda.remove(QLatin1Char('&'));
            QVERIFY2(b->width() >= b->fontMetrics().horizontalAdvance(legenda) + 8, qPrintable(b->objectName()));
        }
        // The screenshots are written to a temporary folder for inspection; a failed save fails
        // the test.
        const QString dir = QDir::tempPath() + QStringLiteral("/ulvex-registro");
        QDir().mkpath(dir);
        QVERIFY(janela.grab().save(dir + QStringLiteral("/cadastro-450.png")));
        // A pattern search for "a" fills the result grid with many cases, so both grids are
        // measured with long lists.
        grande.ctx().config().PesquisaExata = QStringLiteral("0");
        grande.dialogs().answerInput(QStringLiteral("a"));
        janela.B_LocClick();
        for (DBGrid* g : {janela.LGeral, janela.DBLoc}) {
            janela.Pag_Control->setCurrentWidget(g == janela.LGeral ? janela.Pag_LG : janela.PagPesquisa);
            QTest::qWait(20);
            QVERIFY(janela.grab().save(dir + QStringLiteral("/") + g->objectName() + QStringLiteral("-450.png")));
            const QFontMetrics fm = g->fontMetrics();
            // Every visible column must be at least as wide as its header's size hint. The date
            // and folder columns must also fit their first 20 cells plus 6 pixels.
            for (int c = 0; c < g->model()->columnCount(); ++c) {
                if (g->isColumnHidden(c))
                    continue;
                const QString titulo = g->model()->headerData(c, Qt::Horizontal).toString();
                QVERIFY2(g->columnWidth(c) >= g->horizontalHeader()->sectionSizeHint(c),
                         qPrintable(g->objectName() + QLatin1Char(' ') + titulo));
                if (titulo == QLatin1String("Data de Abertura") || titulo == QLatin1String("Pasta")) {
                    for (int r = 0; r < qMin(20, g->model()->rowCount()); ++r) {
                        const QString celula = g->model()->index(r, c).data().toString();
                        QVERIFY2(g->columnWidth(c) >= fm.horizontalAdvance(celula) + 6,
                                 qPrintable(g->objectName() + QLatin1Char(' ') + celula));
                    }
                }
            }
        }
        janela.Pag_Control->setCurrentWidget(janela.H_Fiscalizada);
        QTest::qWait(20);
        QVERIFY(janela.grab().save(dir + QStringLiteral("/fiscalizadas-450.png")));
        // The entities grid must meet the same header rule.
        for (int c = 0; c < janela.DBGrid2->model()->columnCount(); ++c) {
            if (!janela.DBGrid2->isColumnHidden(c))
                QVERIFY(janela.DBGrid2->columnWidth(c)
                        >= janela.DBGrid2->horizontalHeader()->sectionSizeHint(c));
        }
    }

    // ------------------------------------------------------------ look

    void renderPages()
    {
        const QString dir = QDir::tempPath() + QStringLiteral("/ulvex-registro");
        QDir().mkpath(dir);
        // At 790 pixels wide, each page is shown in turn and saved as a picture.
        w->resize(790, w->height());
        QTest::qWait(20);
        const QList<QPair<QString, QWidget*>> paginas = {
            {QStringLiteral("cadastro"), w->PagDados},   {QStringLiteral("historico"), w->Pag_His},
            {QStringLiteral("lista"), w->Pag_LG},        {QStringLiteral("pesquisa"), w->PagPesquisa},
            {QStringLiteral("fiscalizadas"), w->H_Fiscalizada},
        };
        for (const auto& [nome, pagina] : paginas) {
            w->Pag_Control->setCurrentWidget(pagina);
            QTest::qWait(20);
            QVERIFY(w->grab().save(dir + QStringLiteral("/") + nome + QStringLiteral(".png")));
        }
        w->Pag_Control->setCurrentIndex(0);
        // The change mode is captured and then cancelled, and a search result is captured after
        // it.
        w->B_AltClick();
        QTest::qWait(20);
        QVERIFY(w->grab().save(dir + QStringLiteral("/alterar.png")));
        w->B_CancelClick();
        m_f->office->ctx().config().PesquisaExata = QStringLiteral("0");
        dialogs().answerInput(QStringLiteral("São José"));
        w->B_LocClick();
        QTest::qWait(20);
        QVERIFY(w->grab().save(dir + QStringLiteral("/resultado.png")));
        // The group boxes share one left position, centred.
        const int esquerda = (w->Painel_Dados->width() - w->GB_DE->width()) / 2;
        // The four group boxes must share one centred left edge. With Painel_Dados 760 wide and
        // GB_DE 600, for example, all four start at (760 − 600) / 2 = 80.
        QCOMPARE(w->GB_DE->x(), esquerda);
        QCOMPARE(w->GB_C->x(), esquerda);
        QCOMPARE(w->GB_his->x(), esquerda);
        QCOMPARE(w->GB_Conf->x(), esquerda);
        QCOMPARE(w->Painel_Dados->height(), 217);
        QCOMPARE(w->Painel_Nav->height(), 54);
        // The panel colours are compared as panelColor reads them back.
        QCOMPARE(panelColor(w->PainelHis), colorFromBgr(0xF0CAA6));
        QCOMPARE(panelColor(w->Painel_Dados), colorFromBgr(0xC0DCC0));
        // The history page's group boxes side by side, in order, centred.
        QCOMPARE(w->GBOficio->x(), w->GBFinal->x() + w->GBFinal->width());
        // GBOficio starts where GBFinal ends, and GBVistoria starts where GBOficio ends.
        QCOMPARE(w->GBVistoria->x(), w->GBOficio->x() + w->GBOficio->width());
        // A larger window keeps them centred.
        w->Pag_Control->setCurrentIndex(0);
        // At 1100 by 700 the boxes are centred again, and GB_his fills Painel_His except for 4
        // pixels.
        w->resize(1100, 700);
        QTest::qWait(20);
        QCOMPARE(w->GB_DE->x(), (w->Painel_Dados->width() - w->GB_DE->width()) / 2);
        QCOMPARE(w->GB_C->x(), w->GB_DE->x());
        QCOMPARE(w->GB_his->height(), w->Painel_His->height() - 4);
        QVERIFY(w->grab().save(dir + QStringLiteral("/maior.png")));
        w->Pag_Control->setCurrentWidget(w->Pag_His);
        QTest::qWait(20);
        // The three history boxes together are centred within PainelHis.
        const int soma = w->GBFinal->width() + w->GBOficio->width() + w->GBVistoria->width();
        QCOMPARE(w->GBFinal->x(), (w->PainelHis->width() - soma) / 2);
    }
};

// QTEST_MAIN builds the application object and runs every private slot. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestCadCla)
#include "tst_cad_cla.moc"
