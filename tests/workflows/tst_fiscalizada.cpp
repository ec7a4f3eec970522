// The inspected-entities window: opening on the current year, year changes
// with and without a filter or a quick search, sorting, filling an entity
// from a complaint and its folder from the registry, the inspectors picker,
// the outcome commands, marking the complaint, a refused save that keeps the
// input, deletion, the spreadsheet page, the folder box, the export read
// back with freexl and from the sheet XML, and the look of every page.

#include "tests/formats/SheetReaders.h"
#include "tests/registry/RegistroFixture.h"

#include "workflows/TForm_Cad_Fiscalizada.h"

#include "core/AppContext.h"
#include "core/Colors.h"
#include "core/UFunction.h"
#include "dataui/dataaware/DBControls.h"
#include "dataui/dataaware/DBGrid.h"
#include "dataui/dataaware/DBNavigator.h"
#include "search/TFrmLoc.h"
#include "widgets/PanelColor.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace ulvex;
using ulvex::test::ReadBook;
using ulvex::test::RegistroFixture;

namespace {

// The current year is read once, when the program starts. The rows seeded with anoAtual and every
// year-dependent expectation use it, so they agree with the year the window picks on opening.
const int kAno = QDate::currentDate().year();

// Builds a dd/mm/yyyy date in the current year, in the same text form as the other seeded dates.
// For example, "05/05" becomes "05/05/" followed by kAno.
QString anoAtual(const char* diaMes)
{
    return QString::fromLatin1(diaMes) + QStringLiteral("/") + QString::number(kAno);
}

} // namespace

// Each test gets a fresh registry fixture and a freshly opened window from init(), and cleanup()
// drops both, so no data or window state passes from one test to the next.
class TestFiscalizada : public QObject {
    Q_OBJECT

private:
    // Owns the database fixture. The window below is built from this fixture's context, which is
    // why cleanup resets the window before the fixture.
    std::unique_ptr<RegistroFixture> m_f;
    std::unique_ptr<TForm_Cad_Fiscalizada> w;
    // The dataset the window lists, taken from the data module after the window is built. The test
    // does not own it.
    Dataset* ds = nullptr;

    AppContext& ctx() { return m_f->office->ctx(); }
    ScriptedDialogService& dialogs() { return m_f->dialogs(); }
    TDM1& dm() { return m_f->dm(); }

    // Seeds five entities, three complaints, one region row for BETIM and three inspectors. Two
    // entities are in 2007, one is in 2006 and two are in the current year. Several complaint
    // values start with spaces, which the filling tests expect to see trimmed. It stops at the
    // first statement that fails and prints that statement. Together with the fixture's own rows,
    // the whole list holds 8 entities, as later counts show.
    bool dados()
    {
        const QStringList comandos = {
            QStringLiteral("INSERT INTO [Entidades Fiscalizadas] (Data, [NOME DA ENTIDADE], CIDADE, [PASTA ULVEX], "
                           "[DENÚNCIA/OFÍCIO], OBSERVAÇÃO) VALUES ('10/03/2007', 'RÁDIO ALFA', 'BETIM', '1/2005', "
                           "'1001.2007', 'LACRADO em 10/03/2007')"),
            QStringLiteral("INSERT INTO [Entidades Fiscalizadas] (Data, [NOME DA ENTIDADE], CIDADE) "
                           "VALUES ('15/06/2007', 'RADIO BETA', 'CONTAGEM')"),
            QStringLiteral("INSERT INTO [Entidades Fiscalizadas] (Data, [NOME DA ENTIDADE], CIDADE) "
                           "VALUES ('20/01/2006', 'RADIO GAMA', 'BETIM')"),
            QStringLiteral("INSERT INTO [Entidades Fiscalizadas] (Data, [NOME DA ENTIDADE], CIDADE, POTÊNCIA) "
                           "VALUES ('%1', 'SÃO JOÃO FM', 'BETIM', '50')").arg(anoAtual("05/05")),
            QStringLiteral("INSERT INTO [Entidades Fiscalizadas] (Data, [NOME DA ENTIDADE], CIDADE) "
                           "VALUES ('%1', 'RADIO DELTA', 'ITAUNA')").arg(anoAtual("06/06")),
            QStringLiteral("INSERT INTO DENÚNCIAS (Código, Protocolo, ID, ANO, NOME, ENDEREÇO, Bairro, CIDADE, "
                           "FREQUÊNCIA) VALUES (1, 'PR-1', '1001', '7', '  RADIO X', ' Rua A', ' Centro', 'CONTAGEM', "
                           "' 87,9')"),
            QStringLiteral("INSERT INTO DENÚNCIAS (Código, Protocolo, ID, ANO, NOME, ENDEREÇO, Bairro, CIDADE, "
                           "FREQUÊNCIA) VALUES (2, 'PR-2', '1002', '8', 'SÃO JOSÉ', '', 'Jardim', 'BETIM', '98,1')"),
            QStringLiteral("INSERT INTO DENÚNCIAS (Código, Protocolo, ID, ANO, NOME, CIDADE) VALUES (3, 'PR-3', "
                           "'1003', '9', 'NINGUEM', 'NENHURES')"),
            QStringLiteral("INSERT INTO [Região] (Código, REGIÃO, Cidade) VALUES (2, ' METROPOLITANA', 'BETIM')"),
            QStringLiteral("INSERT INTO FISCAL (CODIGO, NOME) VALUES (1, 'JOÃO DA SILVA')"),
            QStringLiteral("INSERT INTO FISCAL (CODIGO, NOME) VALUES (2, 'MARIA SOUZA')"),
            QStringLiteral("INSERT INTO FISCAL (CODIGO, NOME) VALUES (3, 'PEDRO LIMA')"),
        };
        for (const QString& c : comandos)
            if (!m_f->exec(c)) {
                qWarning("%s", qPrintable(c));
                return false;
            }
        // The inspectors query is reopened after the FISCAL inserts so that the picker lists the
        // three inspectors added above.
        dm().QFunc->close();
        return bool(dm().QFunc->open());
    }

    // Shows and activates the window, then waits until it is active, so that key clicks and focus
    // changes reach it. The dataset pointer is taken only after the window exists. Messages raised
    // while opening are cleared so they do not count in a test's checks.
    void abre()
    {
        w = std::make_unique<TForm_Cad_Fiscalizada>(ctx());
        w->show();
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        ds = dm().Ds_Fiscalizadas;
        dialogs().clear();
    }

    // Returns the entity names of every row, in the order the dataset holds them. Most list checks
    // compare against this.
    QStringList nomes()
    {
        QStringList out;
        for (qint64 r = 0; r < ds->recordCount(); ++r)
            out << ds->valueAt(r, ds->fieldIndex(QStringLiteral("NOME DA ENTIDADE"))).toString();
        return out;
    }

    // Joins the text of every checked year action with '|'. If more than one action were checked,
    // the joined text would no longer equal a single expected label.
    QString anoMarcado() const
    {
        QStringList marcados;
        for (QAction* a : w->itensAno)
            if (a->isChecked())
                marcados << a->text();
        return marcados.join(QLatin1Char('|'));
    }

    // A year of 0 means "Até Hoje", at index 0. Any other year is mapped through indiceDoAno.
    // pelaLista picks between driving the combo box and triggering the matching menu action, and
    // yearChanges runs both ways against the same expectations.
    void escolheAno(int ano, bool pelaLista)
    {
        const int indice = ano ? TForm_Cad_Fiscalizada::indiceDoAno(ano) : 0;
        if (pelaLista)
            w->CBAno->setCurrentIndex(indice);
        else
            w->itensAno[indice]->trigger();
    }

    // A filter of the search window on the city.
    void filtraCidade(const QString& cidade)
    {
        // The search window opens as a modal dialog, so its fields are filled from a zero-delay
        // timer that runs inside the modal loop started by the BtnFiltrar click.
        TFrmLoc::instalar();
        QTimer::singleShot(0, [cidade] {
            auto* loc = qobject_cast<TFrmLoc*>(QApplication::activeModalWidget());
            QVERIFY(loc);
            loc->E_Cid->setText(cidade);
            loc->saiuDoCampo(6);
            QTest::mouseClick(loc->btnLoc, Qt::LeftButton);
        });
        QTest::mouseClick(w->BtnFiltrar, Qt::LeftButton);
        // Once the modal has returned, both search openers are cleared, so the opener installed
        // above does not stay in place after this call.
        RecordWindow::setSearchOpener(nullptr);
        TFrm_Cad_Cla::setSearchOpener(nullptr);
    }

    // Switches to page 1, the list page in the look test's screenshots, before clicking the export
    // button.
    void exporta()
    {
        w->Pag_Control->setCurrentIndex(1);
        QTest::mouseClick(w->BtnExpExcel, Qt::LeftButton);
    }

    // Clicks insert and requires the dataset to be in insert mode. A failure here marks the test
    // failed but returns only from this helper.
    void novaEntidade()
    {
        QTest::mouseClick(w->B_Ins, Qt::LeftButton);
        QCOMPARE(ds->state(), DatasetState::Insert);
    }

    // Focus is set before typing, so that moving focus away afterwards runs the field's leave
    // handling, which the filling tests rely on.
    void digita(QWidget* campo, const QString& texto)
    {
        campo->setFocus();
        QTest::keyClicks(campo, texto);
    }

private slots:
    void initTestCase() { ulvex::test::quietOffscreen(); }

    // A fresh fixture is built for every test. The search setting and Tela_Ativa are set before
    // opening, because opensOnTheCurrentYear checks that the window changes Tela_Ativa and gives
    // "FORMPRIN" back when it closes.
    void init()
    {
        m_f = std::make_unique<RegistroFixture>();
        QVERIFY2(m_f->ok, qPrintable(m_f->office->error()));
        QVERIFY(dados());
        ctx().config().PesquisaExata = QStringLiteral("0");
        ctx().shared().Tela_Ativa = QStringLiteral("FORMPRIN");
        abre();
    }

    // The window goes first, because it was built from the fixture's context.
    void cleanup()
    {
        w.reset();
        m_f.reset();
    }

    // ------------------------------------------------------------ years

    void opensOnTheCurrentYear()
    {
        const int indice = TForm_Cad_Fiscalizada::indiceDoAno(kAno);
        QCOMPARE(w->CBAno->currentIndex(), indice);
        QCOMPARE(w->CBAno->currentText(), QStringLiteral("Ano de %1").arg(kAno));
        QCOMPARE(w->windowTitle(), QStringLiteral("Cadastro de Entidades Interrompidas em:  %1.").arg(kAno));
        QCOMPARE(anoMarcado(), QStringLiteral("Ano %1").arg(kAno));
        // The year appears inside a LIKE pattern. For the year 2025, the filter would read Data
        // Like '%2025%'. The text is compared literally.
        QCOMPARE(ds->commandText(), QStringLiteral("Select * from [Entidades Fiscalizadas] where ([Entidades "
                                                   "Fiscalizadas].Data Like '%%1%') Order by Data")
                                        .arg(kAno));
        // Only the two rows seeded with anoAtual fall in the current year.
        QCOMPARE(nomes(), (QStringList{"SÃO JOÃO FM", "RADIO DELTA"}));
        // The record label reads position "de" count: row 1 of the 2 listed.
        QCOMPARE(w->LReg->text(), QStringLiteral("1 de 2"));
        // The Part's items, then one per year up to this one, all usable.
        QCOMPARE(w->CBAno->itemText(0), QStringLiteral("Até Hoje"));
        // Index 9 holds 2010, so index 1 holds 2002. The count is one "Até Hoje" item plus one
        // item per year from 2002 to kAno. For a current year of 2025, that gives 1 + 24 = 25,
        // which is kAno - 2002 + 2.
        QCOMPARE(w->CBAno->itemText(9), QStringLiteral("Ano de 2010"));
        QCOMPARE(w->CBAno->count(), kAno - 2002 + 2);
        QCOMPARE(w->itensAno.size(), w->CBAno->count());
        QCOMPARE(w->itensAno[9]->objectName(), QStringLiteral("Ano20101"));
        QCOMPARE(w->itensAno[9]->text(), QStringLiteral("Ano 2010"));
        for (QAction* a : w->itensAno)
            QVERIFY(a->isEnabled());
        // While the window is open, Tela_Ativa names it and Tabela_Pesquisa names the table it
        // lists.
        QCOMPARE(ctx().shared().Tela_Ativa, QStringLiteral("FRM_FISCALIZADA"));
        QCOMPARE(ctx().shared().Tabela_Pesquisa, QStringLiteral("Entidades Fiscalizadas"));
        // The defaults on opening: search option 0, DBEdit2 hidden, and the close-filter button
        // shown but disabled until a filter is active.
        QCOMPARE(w->grupoPesquisa->checkedId(), 0);
        QVERIFY(w->DBEdit2->isHidden());
        QVERIFY(!w->BtnFechar->isHidden());
        QVERIFY(!w->BtnFechar->isEnabled());
        QCOMPARE(w->Pag_Control->currentIndex(), 0);
        QVERIFY(w->Painel_Nav->isVisible() && w->Painel_Conf->isHidden());
        // Closing hands the active-screen name back and closes the dataset.
        w->close();
        QCOMPARE(ctx().shared().Tela_Ativa, QStringLiteral("FORMPRIN"));
        QVERIFY(!ds->isOpen());
    }

    void yearChanges_data()
    {
        QTest::addColumn<bool>("pelaLista");
        QTest::newRow("year list") << true;
        QTest::newRow("year menu") << false;
    }

    // Selecting 2007 and then "Até Hoje" must update the combo text, the checked menu item, the
    // title and the rows in the same way through either control.
    void yearChanges()
    {
        QFETCH(bool, pelaLista);
        escolheAno(2007, pelaLista);
        QCOMPARE(w->CBAno->currentText(), QStringLiteral("Ano de 2007"));
        QCOMPARE(anoMarcado(), QStringLiteral("Ano 2007"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Cadastro de Entidades Interrompidas em:  2007."));
        QCOMPARE(nomes(), (QStringList{"RÁDIO ALFA", "RADIO BETA"}));
        escolheAno(0, pelaLista);
        QCOMPARE(anoMarcado(), QStringLiteral("Até Hoje"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Cadastro de Entidades Interrompidas em:  Até Hoje."));
        // The unfiltered command is compared literally, including its spelling of the table name.
        QCOMPARE(ds->commandText(), QStringLiteral("Select * from [entidades Fiscalizadas] Order by Data"));
        // 8 is the five seeded rows plus the fixture's three rows, which have no date. The mid(3)
        // below skips those three.
        QCOMPARE(ds->recordCount(), 8);
        // Ordered by date: the three without a date first.
        QCOMPARE(nomes().mid(3), (QStringList{"RADIO GAMA", "RÁDIO ALFA", "RADIO BETA", "SÃO JOÃO FM", "RADIO DELTA"}));
    }

    // A city filter stays in force across year changes. Selecting a year combines both conditions
    // in one command, ordered by Código.
    void yearChangesKeepAFilter()
    {
        escolheAno(0, true);
        filtraCidade(QStringLiteral("BETIM"));
        // BETIM appears in three seeded rows and one fixture row.
        QVERIFY(w->filtroAtivo);
        QCOMPARE(nomes().size(), 4); // SEM NOME, RÁDIO ALFA, RADIO GAMA, SÃO JOÃO FM
        QVERIFY(w->BtnFechar->isEnabled());
        // Here the year is changed through the menu while the filter is on.
        escolheAno(2007, false);
        QCOMPARE(ds->commandText(),
                 QStringLiteral("select * from [Entidades Fiscalizadas] where (([Entidades Fiscalizadas].CIDADE) LIKE "
                                "'%BETIM%') AND ([Entidades Fiscalizadas].Data Like '%2007%') order by Código"));
        QCOMPARE(nomes(), QStringList{"RÁDIO ALFA"});
        QVERIFY(w->filtroAtivo);
        // "Até Hoje": the filter alone.
        escolheAno(0, true);
        QCOMPARE(nomes().size(), 4);
        // Leaving the filter keeps the year.
        escolheAno(2006, true);
        // BtnFechar ends the filter. The list then shows the year chosen last, 2006, which leaves
        // only RADIO GAMA.
        QTest::mouseClick(w->BtnFechar, Qt::LeftButton);
        QVERIFY(!w->filtroAtivo);
        QVERIFY(!w->BtnFechar->isEnabled());
        QCOMPARE(nomes(), QStringList{"RADIO GAMA"});
        QCOMPARE(anoMarcado(), QStringLiteral("Ano 2006"));
    }

    // A quick-search hit is the filter a later sort or year change works on.
    void yearChangeAndSortAfterAQuickSearch()
    {
        // The answer is queued before the click, so the scripted dialog service returns "RADIO" to
        // the window's input prompt.
        escolheAno(0, true);
        dialogs().answerInput(QStringLiteral("RADIO"));
        QTest::mouseClick(w->B_Loc, Qt::LeftButton);
        QVERIFY(w->filtroAtivo);
        QCOMPARE(nomes().size(), 4); // OUTRA RADIO, RADIO BETA, RADIO GAMA, RADIO DELTA
        // Within 2007, the only hit is RADIO BETA. RÁDIO ALFA, with its accent, is not among the
        // "RADIO" hits.
        escolheAno(2007, true);
        QVERIFY(dialogs().messages().isEmpty());
        QCOMPARE(nomes(), QStringList{"RADIO BETA"});
        // Sorting by a column header keeps the current hit set instead of reloading the full list.
        emit w->DBLG->titleClicked(QStringLiteral("NOME DA ENTIDADE"));
        QCOMPARE(nomes(), QStringList{"RADIO BETA"});
        escolheAno(0, true);
        emit w->DBLG->titleClicked(QStringLiteral("NOME DA ENTIDADE"));
        // Back on "Até Hoje", the sort orders the same four hits by name.
        QCOMPARE(nomes(), (QStringList{"OUTRA RADIO", "RADIO BETA", "RADIO DELTA", "RADIO GAMA"}));
        // Not found: the empty result until reloaded.
        dialogs().answerInput(QStringLiteral("NADA DISSO"));
        QTest::mouseClick(w->B_Loc, Qt::LeftButton);
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Esta INFORMAÇÃO não foi Encontrada.")});
        QCOMPARE(ds->recordCount(), 0);
        // Reloading drops the empty hit set and the filter, and brings back all 8 rows.
        QTest::mouseClick(w->BtnRefreh, Qt::LeftButton);
        QVERIFY(!w->filtroAtivo);
        QCOMPARE(ds->recordCount(), 8);
    }

    // The expected commands are compared literally, including their spacing. The year case has two
    // spaces before the condition, and the "until today" case has three spaces before "order by".
    void sorting_data()
    {
        QTest::addColumn<int>("ano");
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QStringList>("lista");
        QTest::newRow("a year") << 2007
                                << "select * from [Entidades Fiscalizadas] where  ([Entidades Fiscalizadas].Data Like "
                                   "'%2007%') order by [CIDADE]"
                                << QStringList{"BETIM", "CONTAGEM"};
        QTest::newRow("until today") << 0 << "select * from [Entidades Fiscalizadas]   order by [CIDADE]"
                                     << QStringList{"BETIM", "BETIM", "BETIM", "BETIM", "CONTAGEM", "DIVINOPOLIS",
                                                    "ITAUNA", "MONTES CLAROS"};
    }

    void sorting()
    {
        QFETCH(int, ano);
        escolheAno(ano, true);
        // With DM_Mostra_SQL set to 1, the window also shows the command it ran as a message. The
        // second check below compares that message with the dataset's command.
        ctx().config().DM_Mostra_SQL = 1;
        emit w->DBLG->titleClicked(QStringLiteral("CIDADE"));
        QTEST(ds->commandText(), "comando");
        QTEST(dialogs().messages().value(0), "comando");
        QStringList cidades;
        for (qint64 r = 0; r < ds->recordCount(); ++r)
            cidades << ds->valueAt(r, ds->fieldIndex(QStringLiteral("CIDADE"))).toString();
        QTEST(cidades, "lista");
        // The sort column is stored in brackets, as the command uses it.
        QCOMPARE(ctx().shared().Ordem_Pesquisa, QStringLiteral("[CIDADE]"));
    }

    // ------------------------------------------------------------ filling a new entity

    void fillFromAComplaint()
    {
        novaEntidade();
        // A new row starts with today's date, and focus starts in the complaint field.
        QCOMPARE(ds->value(QStringLiteral("Data")).toDate(), QDate::currentDate());
        QCOMPARE(w->focusWidget(), w->DBEDenuncia);
        // The lookup runs when focus leaves the complaint field, which is why focus moves to
        // DBEdit3 next.
        digita(w->DBEDenuncia, QStringLiteral("1001"));
        w->DBEdit3->setFocus(); // leaving the field
        // The complaint reference is the ID, a dot and the full year taken from ANO. ID 1001 with
        // ANO '7' gives "1001.2007", and 1002 with ANO '8' gives "1002.2008".
        QCOMPARE(ds->text(QStringLiteral("DENÚNCIA/OFÍCIO")), QStringLiteral("1001.2007"));
        // Stray spaces in the complaint fields are trimmed, so "  RADIO X" becomes "RADIO X". The
        // address joins the street and the district: "Rua A" plus ", Bairro: Centro".
        QCOMPARE(ds->text(QStringLiteral("NOME DA ENTIDADE")), QStringLiteral("RADIO X"));
        QCOMPARE(ds->text(QStringLiteral("ENDEREÇO")), QStringLiteral("Rua A, Bairro: Centro"));
        QCOMPARE(ds->text(QStringLiteral("CIDADE")), QStringLiteral("CONTAGEM"));
        QCOMPARE(ds->text(QStringLiteral("FREQUÊNCIA")), QStringLiteral("87,9"));
        // Only BETIM is seeded into Região, and here CONTAGEM comes out as "INTERIOR".
        QCOMPARE(ds->text(QStringLiteral("REGIÃO")), QStringLiteral("INTERIOR"));
        // The folder comes from the registry fixture's data and is also shown in DBEdit13.
        QCOMPARE(ds->text(QStringLiteral("PASTA ULVEX")), QStringLiteral("12/2006"));
        QCOMPARE(w->DBEdit13->text(), QStringLiteral("12/2006"));
        QVERIFY(dialogs().messages().isEmpty());
    }

    // The folder found through the registry search, where no station is named
    // exactly as the complaint; an empty address gives the district alone.
    void fillFromAComplaintThroughTheSearch()
    {
        novaEntidade();
        digita(w->DBEDenuncia, QStringLiteral("1002"));
        w->DBEdit3->setFocus();
        QCOMPARE(ds->text(QStringLiteral("NOME DA ENTIDADE")), QStringLiteral("SÃO JOSÉ"));
        // The street is empty, so the address is the district part alone, with no leading comma.
        // The region for BETIM is trimmed from " METROPOLITANA".
        QCOMPARE(ds->text(QStringLiteral("ENDEREÇO")), QStringLiteral("Bairro: Jardim"));
        QCOMPARE(ds->text(QStringLiteral("REGIÃO")), QStringLiteral("METROPOLITANA"));
        QCOMPARE(ds->text(QStringLiteral("DENÚNCIA/OFÍCIO")), QStringLiteral("1002.2008"));
        QCOMPARE(ds->text(QStringLiteral("PASTA ULVEX")), QStringLiteral("2/2005"));
    }

    // Option 0 with an unknown complaint, and options 1 and 2 with a known one, all leave the
    // entity name and the folder empty. The complaint field keeps exactly what was typed.
    void noFillingWhen_data()
    {
        QTest::addColumn<int>("opcao");
        QTest::addColumn<QString>("denuncia");
        QTest::newRow("no such complaint") << 0 << "4040";
        QTest::newRow("lookup by folder") << 1 << "1001";
        QTest::newRow("no lookup") << 2 << "1001";
    }

    void noFillingWhen()
    {
        QFETCH(int, opcao);
        QFETCH(QString, denuncia);
        w->grupoPesquisa->button(opcao)->setChecked(true);
        novaEntidade();
        digita(w->DBEDenuncia, denuncia);
        w->DBEdit3->setFocus();
        QCOMPARE(ds->text(QStringLiteral("DENÚNCIA/OFÍCIO")), denuncia);
        QVERIFY(ds->text(QStringLiteral("NOME DA ENTIDADE")).isEmpty());
        QVERIFY(ds->text(QStringLiteral("PASTA ULVEX")).isEmpty());
    }

    // The folder follows the typed name. "RADIO X" finds "12/2006", and one more character, giving
    // "RADIO X2", clears it again.
    void folderFromTheName()
    {
        novaEntidade();
        digita(w->DBEdit3, QStringLiteral("RADIO X"));
        QCOMPARE(w->DBEdit13->text(), QStringLiteral("12/2006"));
        QTest::keyClicks(w->DBEdit3, QStringLiteral("2"));
        QCOMPARE(w->DBEdit13->text(), QString());
    }

    void emptyPowerBecomesNV()
    {
        // Edit works on the current row, the first one of the current year: SÃO JOÃO FM, seeded
        // with power 50.
        QTest::mouseClick(w->B_Alt, Qt::LeftButton);
        QCOMPARE(w->DBEdit7->text(), QStringLiteral("50"));
        w->DBEdit7->setFocus();
        w->DBEdit7->selectAll();
        QTest::keyClick(w->DBEdit7, Qt::Key_Backspace);
        w->DBEdit8->setFocus();
        // Leaving the power field empty stores "NV" instead of an empty value.
        QCOMPARE(ds->text(QStringLiteral("POTÊNCIA")), QStringLiteral("NV"));
    }

    // The inspectors grid is hidden while browsing and shown while inserting. The observation box
    // moves right to make room, which the x position relative to GB_Dados measures. The short wait
    // lets the layout update.
    void inspectorsPicker()
    {
        QVERIFY(w->DBGFunc->isHidden());
        const int obsNavegando = w->Obs->mapTo(w->GB_Dados, QPoint()).x();
        novaEntidade();
        QTest::qWait(10);
        QVERIFY(w->DBGFunc->isVisible());
        QVERIFY(w->Obs->mapTo(w->GB_Dados, QPoint()).x() > obsNavegando);
        const QStringList escolhas = {QStringLiteral("JOÃO DA SILVA"), QStringLiteral("MARIA SOUZA"),
                                      QStringLiteral("PEDRO LIMA")};
        const QStringList fiscais = {QStringLiteral("JOÃO DA SILVA"), QStringLiteral("JOÃO DA SILVA, MARIA SOUZA"),
                                     QStringLiteral("JOÃO DA SILVA, MARIA SOUZA, PEDRO LIMA")};
        for (int i = 0; i < 3; ++i) {
            // The picker's query is moved to the row being double-clicked, so the window reads
            // that inspector. setRecNo counts from 1.
            dm().QFunc->setRecNo(i + 1);
            emit w->DBGFunc->doubleClicked(w->DBGFunc->model()->index(i, 0));
            // Each pick adds a name to DBEdit10, separated by ", ". Only the first two picks go
            // into FISCAL A and FISCAL B; the third appears in the list text alone.
            QCOMPARE(w->DBEdit10->text(), fiscais[i]);
            QCOMPARE(ds->text(QStringLiteral("FISCAL A")), escolhas[0]);
            QCOMPARE(ds->text(QStringLiteral("FISCAL B")), i == 0 ? QString() : escolhas[1]);
        }
        QCOMPARE(w->DBEFiscalA->currentText(), escolhas[0]);
        QCOMPARE(w->DBEFiscalB->currentText(), escolhas[1]);
    }

    // An empty observation gets the outcome with a leading space. An existing one gets ", " and
    // then the outcome. The date is taken from the Data field as dd/MM/yyyy.
    void outcomeCommands_data()
    {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("depois");
        QTest::newRow("empty observation") << "" << "Lacrado1" << " LACRADO em 12/05/2007";
        QTest::newRow("with an observation") << "visita" << "Lacrado1" << "visita, LACRADO em 12/05/2007";
        QTest::newRow("not found") << "" << "NoLocalizado1" << " NÃO LOCALIZADO em 12/05/2007";
        QTest::newRow("communicated") << "x" << "Comunicado1" << "x, FOI COMUNICADO em 12/05/2007";
        QTest::newRow("MBA") << "" << "MBA1" << " Executado MBA em 12/05/2007";
    }

    void outcomeCommands()
    {
        QFETCH(QString, antes);
        QFETCH(QString, item);
        novaEntidade();
        if (!antes.isEmpty())
            digita(w->Obs, antes);
        w->Data->setDate(QDate(2007, 5, 12));
        // The outcome action is found by its object name and triggered directly, without opening
        // its menu.
        w->findChild<QAction*>(item)->trigger();
        QTEST(ds->text(QStringLiteral("OBSERVAÇÃO")), "depois");
        QTEST(w->Obs->toPlainText(), "depois");
    }

    // ------------------------------------------------------------ saving

    void savingMarksTheComplaint_data()
    {
        QTest::addColumn<QString>("denuncia");
        QTest::addColumn<QString>("marcadas");
        QTest::newRow("by its number") << "1002" << "2";
        QTest::newRow("by its protocol, in other case") << "pr-3" << "3";
        QTest::newRow("no such complaint") << "777" << "";
    }

    void savingMarksTheComplaint()
    {
        QFETCH(QString, denuncia);
        // Option 2 leaves the typed complaint and name as they are, as noFillingWhen shows, so the
        // save uses exactly this input.
        w->grupoPesquisa->button(2)->setChecked(true);
        novaEntidade();
        digita(w->DBEDenuncia, denuncia);
        digita(w->DBEdit3, QStringLiteral("NOVA ENTIDADE"));
        QTest::mouseClick(w->B_Conf, Qt::LeftButton);
        QVERIFY(dialogs().messages().isEmpty());
        QVERIFY(w->Painel_Conf->isHidden());
        QCOMPARE(ds->state(), DatasetState::Browse);
        // The row is read back through the sqlite3 tool. There, today's date is stored as an ISO
        // date.
        QCOMPARE(m_f->office->sqlite3(QStringLiteral("SELECT count(*) FROM \"Entidades Fiscalizadas\" WHERE "
                                                     "\"NOME DA ENTIDADE\" = 'NOVA ENTIDADE' AND Data = '%1';")
                                          .arg(QDate::currentDate().toString(Qt::ISODate)))
                     .trimmed(),
                 QStringLiteral("1"));
        // The stock tool reads which complaints hold the action "FISCALIZADA".
        QTEST(m_f->office->sqlite3(QStringLiteral("SELECT group_concat(D.\"Código\") FROM \"DENÚNCIAS\" D JOIN "
                                                  "\"AÇÃO\" A ON A.\"Código\" = D.\"AÇÃO\" WHERE A.NOME = 'FISCALIZADA';"))
                  .trimmed(),
              "marcadas");
        // Saving leaves the complaint and action datasets closed.
        QVERIFY(!dm().DS_Denuncia->isOpen());
        QVERIFY(!dm().DS_Acao->isOpen());
    }

    // A save the database refuses keeps what was typed, in edit mode.
    void refusedSaveKeepsTheInput()
    {
        // The trigger aborts only inserts named RECUSADA. The trailing SELECT prints "ok", which
        // confirms that the tool ran the whole script.
        QCOMPARE(m_f->office->sqlite3(QStringLiteral(
                     "CREATE TRIGGER recusa BEFORE INSERT ON \"Entidades Fiscalizadas\" WHEN NEW.\"NOME DA ENTIDADE\" "
                     "= 'RECUSADA' BEGIN SELECT RAISE(ABORT, 'recusada'); END; SELECT 'ok';")),
                 QStringLiteral("ok"));
        const qint64 antes = m_f->scalar(QStringLiteral("SELECT Count(*) FROM [Entidades Fiscalizadas]")).toLongLong();
        w->grupoPesquisa->button(2)->setChecked(true);
        novaEntidade();
        digita(w->DBEdit3, QStringLiteral("RECUSADA"));
        digita(w->DBEdit5, QStringLiteral("BETIM"));
        QTest::mouseClick(w->B_Conf, Qt::LeftButton);
        // One error message is shown, the confirm panel stays up, the row stays in insert mode
        // with its text, and the table count is unchanged.
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Erro ao Gravar na Base de Dados")});
        QVERIFY(w->Painel_Conf->isVisible());
        QCOMPARE(ds->state(), DatasetState::Insert);
        QCOMPARE(w->DBEdit3->text(), QStringLiteral("RECUSADA"));
        QCOMPARE(w->DBEdit5->text(), QStringLiteral("BETIM"));
        QCOMPARE(m_f->scalar(QStringLiteral("SELECT Count(*) FROM [Entidades Fiscalizadas]")).toLongLong(), antes);
        // Corrected, it is saved.
        w->DBEdit3->selectAll();
        digita(w->DBEdit3, QStringLiteral("ACEITA"));
        QTest::mouseClick(w->B_Conf, Qt::LeftButton);
        // Still only the earlier message: the second save shows none.
        QCOMPARE(dialogs().messages().size(), 1);
        QVERIFY(w->Painel_Conf->isHidden());
        QCOMPARE(m_f->scalar(QStringLiteral("SELECT Count(*) FROM [Entidades Fiscalizadas] WHERE [NOME DA ENTIDADE] "
                                            "= 'ACEITA' AND CIDADE = 'BETIM'"))
                     .toLongLong(),
                 1);
    }

    // The entity saved, the complaint refused: the entity stays saved and on
    // screen; a new confirmation marks the complaint.
    void refusedComplaintMarking()
    {
        // The trigger makes every update of a complaint fail, so the entity row can be saved while
        // the marking of complaint 1003 cannot.
        QCOMPARE(m_f->office->sqlite3(QStringLiteral("CREATE TRIGGER recusa BEFORE UPDATE ON \"DENÚNCIAS\" BEGIN "
                                                     "SELECT RAISE(ABORT, 'recusada'); END; SELECT 'ok';")),
                 QStringLiteral("ok"));
        w->grupoPesquisa->button(2)->setChecked(true);
        novaEntidade();
        digita(w->DBEDenuncia, QStringLiteral("1003"));
        digita(w->DBEdit3, QStringLiteral("MARCADA"));
        QTest::mouseClick(w->B_Conf, Qt::LeftButton);
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Erro ao Gravar na Base de Dados")});
        QCOMPARE(m_f->scalar(QStringLiteral("SELECT Count(*) FROM [Entidades Fiscalizadas] WHERE [NOME DA ENTIDADE] "
                                            "= 'MARCADA'"))
                     .toLongLong(),
                 1);
        QVERIFY(w->Painel_Conf->isVisible());
        // The row is already stored, so the window leaves it in edit mode rather than insert mode.
        // A second confirmation then updates that row instead of adding a duplicate.
        QCOMPARE(ds->state(), DatasetState::Edit);
        QCOMPARE(w->DBEdit3->text(), QStringLiteral("MARCADA"));
        QVERIFY(m_f->scalar(QStringLiteral("SELECT AÇÃO FROM DENÚNCIAS WHERE ID = '1003'")).isNull());
        QCOMPARE(m_f->office->sqlite3(QStringLiteral("DROP TRIGGER recusa; SELECT 'ok';")), QStringLiteral("ok"));
        QTest::mouseClick(w->B_Conf, Qt::LeftButton);
        QCOMPARE(dialogs().messages().size(), 1);
        QVERIFY(w->Painel_Conf->isHidden());
        // Once the trigger is dropped, confirming again sets the complaint's action to 1, and the
        // entity count stays at one.
        QCOMPARE(m_f->scalar(QStringLiteral("SELECT AÇÃO FROM DENÚNCIAS WHERE ID = '1003'")).toInt(), 1);
        QCOMPARE(m_f->scalar(QStringLiteral("SELECT Count(*) FROM [Entidades Fiscalizadas] WHERE [NOME DA ENTIDADE] "
                                            "= 'MARCADA'"))
                     .toLongLong(),
                 1);
    }

    // The lower-case answer is accepted, as this row's name says, and deletes the row. A wrong
    // answer leaves the row and shows the authorisation message.
    void deletion_data()
    {
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("apaga");
        QTest::newRow("password in lower case") << "kt47pw" << true;
        QTest::newRow("wrong password") << "errada" << false;
    }

    void deletion()
    {
        QFETCH(QString, senha);
        QFETCH(bool, apaga);
        const QString nome = ds->text(QStringLiteral("NOME DA ENTIDADE"));
        QTest::mouseClick(w->B_Del, Qt::LeftButton);
        // B_Del only marks the deletion as pending (tagDel 1). The password prompt comes with the
        // confirm click, and tagDel returns to 0 whether or not the row was deleted.
        QCOMPARE(w->tagDel(), 1);
        dialogs().answerInput(senha);
        QTest::mouseClick(w->B_Conf, Qt::LeftButton);
        QCOMPARE(m_f->scalar(QStringLiteral("SELECT Count(*) FROM [Entidades Fiscalizadas] WHERE [NOME DA ENTIDADE] = ")
                             + sql::quote(nome))
                     .toInt(),
                 apaga ? 0 : 1);
        QCOMPARE(dialogs().messages(),
                 apaga ? QStringList() : QStringList{QStringLiteral("Você não tem Autorização para Apagar REGISTROS")});
        QCOMPARE(w->tagDel(), 0);
        QVERIFY(w->Painel_Nav->isVisible());
    }

    void spreadsheetPage()
    {
        // The spreadsheet page hides the navigation panel, and its grid shows all 22 fields of the
        // table.
        w->Pag_Control->setCurrentWidget(w->Pag_Excel);
        QVERIFY(w->Painel_Nav->isHidden());
        QCOMPARE(w->DBGrid1->model()->columnCount(), 22);
        // A row begun on this page is not saved by "Confirmar".
        w->DBN->click(DBNavigator::Insert);
        QCOMPARE(ds->state(), DatasetState::Insert);
        w->modoEdicao();
        QTest::mouseClick(w->B_Conf, Qt::LeftButton);
        QCOMPARE(ds->state(), DatasetState::Browse);
        QCOMPARE(ds->recordCount(), 2);
        // The navigator's deletion asks the password too.
        dialogs().answerInput(QStringLiteral("errada"));
        // Deleting through the navigator also asks for the password, and the wrong answer keeps
        // both rows.
        w->DBN->click(DBNavigator::Delete);
        QCOMPARE(ds->recordCount(), 2);
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Você não tem Autorização para Apagar REGISTROS")});
        w->Pag_Control->setCurrentIndex(1);
        QVERIFY(w->Painel_Nav->isVisible());
    }

    void folderBox()
    {
        // "Até Hoje" is selected first so that every folder can be found. BitBtn2 asks for a
        // folder number and moves to the row holding it.
        escolheAno(0, true);
        dialogs().answerInput(QStringLiteral("1/2005"));
        QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
        QCOMPARE(ds->text(QStringLiteral("PASTA ULVEX")), QStringLiteral("1/2005"));
        const qint64 linha = ds->recNo();
        dialogs().answerInput(QStringLiteral("99/2099"));
        QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Não Foi Possivel localizar Pasta")});
        // When no row has the folder, a message is shown and the current row does not move.
        QCOMPARE(ds->recNo(), linha);
        QCOMPARE(dialogs().interactions(ScriptedDialogService::Kind::Input).last().text,
                 QStringLiteral("Entre com Número da Pasta da Rádio."));
    }

    // ------------------------------------------------------------ export

    void exportWritesEveryCell_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::newRow(".xls") << "lista";
        QTest::newRow(".xlsx") << "lista.xlsx";
    }

    void exportWritesEveryCell()
    {
        QFETCH(QString, nome);
        QTemporaryDir dir;
        escolheAno(0, true);
        // Sorting by name first gives the export a known row order to compare cell by cell.
        emit w->DBLG->titleClicked(QStringLiteral("NOME DA ENTIDADE"));
        dialogs().answerInput(dir.filePath(nome));
        QString legenda;
        // The hook runs when the end-of-export message appears, so it records the caption the
        // button has at that moment, during the export. Clearing the hook keeps it out of the rest
        // of the test.
        dialogs().setOnShow([&](const ScriptedDialogService::Interaction& i) {
            if (i.kind == ScriptedDialogService::Kind::Message)
                legenda = w->BtnExpExcel->text();
        });
        exporta();
        dialogs().setOnShow({});
        const QString arquivo = dir.filePath(nome.endsWith(QLatin1String(".xlsx")) ? nome : nome + QStringLiteral(".xls"));
        QCOMPARE(dialogs().messages(),
                 QStringList{QStringLiteral("Exportação concluída: 8 registro(s) gravado(s) em %1").arg(arquivo)});
        QCOMPARE(legenda, QStringLiteral("Cancelar Exportar"));
        QCOMPARE(w->BtnExpExcel->text(), QStringLiteral("Exportar para Excel"));
        const ReadBook book = test::readSheetFile(arquivo);
        QVERIFY2(book.ok, qPrintable(book.error));
        QCOMPARE(book.sheets.size(), 1);
        const test::ReadSheet& s = book.sheets[0];
        // 9 rows: one header row and the 8 entities.
        QCOMPARE(s.rows.size(), 9);
        const QStringList campos = ds->fieldNames();
        QCOMPARE(campos.size(), 22);
        for (int c = 0; c < campos.size(); ++c)
            QCOMPARE(s.cell(0, c).value, campos[c]);
        const bool xlsx = nome.endsWith(QLatin1String(".xlsx"));
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < campos.size(); ++c) {
                const QVariant v = ds->valueAt(r, c);
                const test::ReadCell cell = s.cell(r + 1, c);
                QString esperado;
                // Empty values must give empty cells. A date is written as an .xlsx day count from
                // 1899-12-30, so 2007-03-10 is 39151, or as an ISO date in .xls. Every other value
                // is written as its text.
                if (v.isNull() || v.toString().isEmpty())
                    esperado = QString();
                else if (v.typeId() == QMetaType::QDate)
                    esperado = xlsx ? QString::number(QDate(1899, 12, 30).daysTo(v.toDate()))
                                    : v.toDate().toString(Qt::ISODate);
                else
                    esperado = v.toString();
                if (cell.value != esperado)
                    QFAIL(qPrintable(QStringLiteral("row %1, %2: '%3' instead of '%4'")
                                         .arg(r + 1)
                                         .arg(campos[c], cell.value, esperado)));
            }
        }
        // Accented text and dates, as the readers give them.
        int alfa = 0;
        for (int r = 0; r < 8; ++r)
            if (ds->valueAt(r, ds->fieldIndex(QStringLiteral("NOME DA ENTIDADE"))).toString() == QStringLiteral("RÁDIO ALFA"))
                alfa = r + 1;
        QVERIFY(alfa > 0);
        QCOMPARE(s.cell(alfa, ds->fieldIndex(QStringLiteral("NOME DA ENTIDADE"))).value, QStringLiteral("RÁDIO ALFA"));
        const test::ReadCell data = s.cell(alfa, ds->fieldIndex(QStringLiteral("Data")));
        QCOMPARE(data.kind, xlsx ? QStringLiteral("number") : QStringLiteral("date"));
        if (xlsx)
            QCOMPARE(data.format, QStringLiteral("dd/mm/yyyy"));
        else
            QCOMPARE(data.value, QStringLiteral("2007-03-10"));
    }

    void exportThroughTheSaveDialog()
    {
        QTemporaryDir dir;
        // An empty answer to the name prompt makes the window open the save dialog. The chosen
        // name, which has no extension, is saved with ".xls".
        dialogs().answerInput(QString());
        dialogs().answerSaveFile(dir.filePath(QStringLiteral("escolhido")));
        exporta();
        const auto salvar = dialogs().interactions(ScriptedDialogService::Kind::SaveFile);
        QCOMPARE(salvar.size(), 1);
        QCOMPARE(salvar[0].filter, QStringLiteral("XLS|*.xls|XLSX|*.xlsx"));
        const ReadBook book = test::readXls(dir.filePath(QStringLiteral("escolhido.xls")));
        QVERIFY2(book.ok, qPrintable(book.error));
        // 3 rows: the header and the two current-year rows that the window lists on opening.
        QCOMPARE(book.sheets[0].rows.size(), 3);
        // Cancelled: nothing is written, the caption is back.
        dialogs().clear();
        dialogs().answerInput(QString());
        // This time the save dialog has no scripted answer, so the export is abandoned: no
        // message, the caption restored, and only the first file in the folder.
        exporta();
        QVERIFY(dialogs().messages().isEmpty());
        QCOMPARE(w->BtnExpExcel->text(), QStringLiteral("Exportar para Excel"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"escolhido.xls"});
    }

    void exportOfAnEmptyList()
    {
        QTemporaryDir dir;
        // No row is dated 2003, so the file holds the header alone, starting with the Código
        // field.
        escolheAno(2003, true);
        QCOMPARE(ds->recordCount(), 0);
        dialogs().answerInput(dir.filePath(QStringLiteral("vazia.xls")));
        exporta();
        const ReadBook book = test::readXls(dir.filePath(QStringLiteral("vazia.xls")));
        QVERIFY2(book.ok, qPrintable(book.error));
        QCOMPARE(book.sheets[0].rows.size(), 1);
        QCOMPARE(book.sheets[0].cell(0, 0).value, QStringLiteral("Código"));
    }

    // "Cancelar Exportar" stops the export; nothing is left under the name.
    void cancellingTheExport()
    {
        // Each statement doubles the table: 8 becomes 16, and the seven more doublings make 2048
        // rows, enough for the export to still be running when the cancel click arrives.
        QVERIFY(m_f->exec(QStringLiteral("INSERT INTO [Entidades Fiscalizadas] (Data, [NOME DA ENTIDADE]) SELECT "
                                         "Data, [NOME DA ENTIDADE] FROM [Entidades Fiscalizadas]")));
        for (int i = 0; i < 7; ++i)
            QVERIFY(m_f->exec(QStringLiteral("INSERT INTO [Entidades Fiscalizadas] (Data, [NOME DA ENTIDADE]) SELECT "
                                             "Data, [NOME DA ENTIDADE] FROM [Entidades Fiscalizadas]")));
        escolheAno(0, true);
        QVERIFY(ds->recordCount() > 1000);
        QTemporaryDir dir;
        const QString arquivo = dir.filePath(QStringLiteral("parada.xls"));
        // A file is written under the target name beforehand, to check that a cancelled export
        // leaves it unchanged.
        QFile antigo(arquivo);
        QVERIFY(antigo.open(QIODevice::WriteOnly));
        antigo.write("antigo");
        antigo.close();
        bool exportando = false;
        // The timer fires during the export. It records that the window reports exporting, shows
        // the progress bar and disables the list, and then clicks the button again, now captioned
        // "Cancelar Exportar", to cancel.
        QTimer::singleShot(0, [&] {
            exportando = w->exportando() && w->PBExporta->isVisible() && !w->DBLG->isEnabled();
            QTest::mouseClick(w->BtnExpExcel, Qt::LeftButton);
        });
        dialogs().answerInput(arquivo);
        exporta();
        QVERIFY(exportando);
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Exportação cancelada: o arquivo não foi gravado.")});
        QVERIFY(antigo.open(QIODevice::ReadOnly));
        QCOMPARE(antigo.readAll(), QByteArray("antigo"));
        // Only the earlier file is in the folder, so a cancelled export leaves no other file
        // behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"parada.xls"});
        QCOMPARE(w->BtnExpExcel->text(), QStringLiteral("Exportar para Excel"));
        QVERIFY(!w->exportando());
        QVERIFY(w->DBLG->isEnabled());
        QVERIFY(w->PBExporta->isHidden());
    }

    void exportToAFolderThatIsNot()
    {
        // A top-level folder named after the process id, so that the path is not expected to exist
        // and creating the file fails.
        const QString arquivo = QStringLiteral("/sem-pasta-%1/lista.xls").arg(QCoreApplication::applicationPid());
        dialogs().answerInput(arquivo);
        exporta();
        QCOMPARE(dialogs().messages().size(), 1);
        // Only the start of the message is compared. The part after the file name is not checked.
        QVERIFY(dialogs().messages()[0].startsWith(
            QStringLiteral("Não foi possível exportar para Excel:\rNão foi possível criar o arquivo %1").arg(arquivo)));
        QCOMPARE(w->BtnExpExcel->text(), QStringLiteral("Exportar para Excel"));
    }

    void fileNameOfTheAnswer_data()
    {
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<bool>("doDialogo");
        QTest::addColumn<QString>("arquivo");
        // A bare name goes into the application folder with ".xls". A full path keeps its folder.
        // A name that already has an extension keeps it, in any letter case, so "a.XLS" gets no
        // second extension.
        const QString pasta = UFunction::Dir_Aplicacao();
        QTest::newRow("a name") << "lista" << false << pasta + "lista.xls";
        QTest::newRow("a name with .xlsx") << "lista.xlsx" << false << pasta + "lista.xlsx";
        QTest::newRow("a full path") << "/tmp/lista" << false << "/tmp/lista.xls";
        QTest::newRow("dialog without extension") << "/tmp/a" << true << "/tmp/a.xls";
        QTest::newRow("dialog with extension") << "/tmp/a.XLS" << true << "/tmp/a.XLS";
    }

    void fileNameOfTheAnswer()
    {
        QFETCH(QString, resposta);
        QFETCH(bool, doDialogo);
        QTEST(TForm_Cad_Fiscalizada::arquivoDaResposta(resposta, doDialogo), "arquivo");
    }

    // ------------------------------------------------------------ look

    void look()
    {
        // The colours are set before the window is rebuilt, because the panel colours are read
        // when the window is built. Panels with no configured colour, such as PainelExp and
        // Painel_DBN, show the colours checked below.
        ctx().config().setColour(QStringLiteral("Form_Cad_Fiscalizada_Painel_Dados"), 0xC0DCC0);
        ctx().config().setColour(QStringLiteral("Form_Cad_Fiscalizada_Painel_Nav"), 0xF0CAA6);
        w.reset();
        abre();
        QCOMPARE(panelColor(w->Painel_Dados), colorFromBgr(0xC0DCC0));
        QCOMPARE(panelColor(w->Painel_Nav), colorFromBgr(0xF0CAA6));
        QCOMPARE(panelColor(w->findChild<QWidget*>(QStringLiteral("PainelExp"))), colorFromBgr(8421376));
        QCOMPARE(panelColor(w->Painel_DBN), colorFromBgr(10789024));
        const QString dir = QDir::tempPath() + QStringLiteral("/ulvex-fiscalizada");
        QDir().mkpath(dir);
        // The short waits let each page paint before it is grabbed into a PNG in the temp folder
        // for viewing.
        QTest::qWait(20);
        QVERIFY(w->grab().save(dir + QStringLiteral("/dados.png")));
        w->Pag_Control->setCurrentIndex(1);
        QTest::qWait(20);
        QVERIFY(w->grab().save(dir + QStringLiteral("/lista.png")));
        w->Pag_Control->setCurrentIndex(2);
        QTest::qWait(20);
        QVERIFY(w->grab().save(dir + QStringLiteral("/excel.png")));
        w->Pag_Control->setCurrentIndex(0);
        novaEntidade();
        QTest::qWait(20);
        QVERIFY(w->grab().save(dir + QStringLiteral("/edicao.png")));
        // The group boxes stay centred in their panels.
        QCOMPARE(w->GB_Conf->x(), (w->Painel_Conf->width() - w->GB_Conf->width()) / 2);
    }
};

// QTEST_MAIN supplies the test program's main function. The moc include compiles the meta-object
// code for this class, which is declared in this file.
QTEST_MAIN(TestFiscalizada)
#include "tst_fiscalizada.moc"
