// The list window and its date-range dialog, offscreen, answered through
// the dialog double: the seven outcome commands with OK, Cancel and the
// close box, the refused period, sorting, printing the list as shown, the
// double click into the registry, and the menu items of the program.

#include "tests/reports/RelatoriosFixture.h"
#include "tests/support/PdfTools.h"

#include "app/program/Program.h"
#include "app/shell/Startup.h"
#include "app/shell/TFormPrin.h"
#include "core/Colors.h"
#include "core/UFunction.h"
#include "dataui/dataaware/DBGrid.h"
#include "registry/TFrm_Cad_Cla.h"
#include "reports/ListasRelatorio.h"
#include "reports/TFormRel.h"
#include "reports/TFrm_Data.h"
#include "widgets/PanelColor.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QRegularExpression>
#include <QTimer>

using namespace ulvex;

namespace {

// Runs `fn` once a modal window of class W is up.
template <typename W> void whenModal(std::function<void(W*)> fn)
{
    // The timer has no parent and deletes itself after the match; it polls every 10 ms because the
    // modal window only appears once the caller's blocking call has entered its own event loop,
    // and that nested loop keeps firing timers.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, fn] {
        // A match needs both the cast to W to succeed and the window to be showing, so another
        // modal window being active, or a W not yet visible, just waits for the next tick.
        if (W* w = qobject_cast<W*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            // Stopped before fn runs, because fn may open another modal loop in which this timer
            // would otherwise fire again and call fn a second time.
            timer->stop();
            timer->deleteLater();
            fn(w);
        }
    });
    timer->start();
}

// Types a period and presses OK.
void periodo(TFrm_Data* d, const QString& de, const QString& ate)
{
    // The fields take two-digit years: typing 01/01/06 and 31/12/06 ends up as 01/01/2006 and
    // 31/12/2006 in the shared fields.
    d->MD1->setText(de);
    d->MD2->setText(ate);
    QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
}

// Lines of the text holding `needle`, simplified, in order.
QStringList linesWith(const QString& text, const QString& needle)
{
    QStringList found;
    // The text is split on newlines only; simplified() collapses the runs of spaces that the PDF
    // text layout leaves between columns.
    for (const QString& l : text.split(QLatin1Char('\n'))) {
        if (l.contains(needle))
            found << l.simplified();
    }
    return found;
}

// Clicks a column title of a grid.
void clickTitle(DBGrid* grid, const QString& field)
{
    // Searched by field name so the test does not depend on column order; emitting sectionClicked
    // drives the grid's sort without needing header geometry offscreen.
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (grid->fieldAt(c) == field) {
            emit grid->horizontalHeader()->sectionClicked(c);
            return;
        }
    }
    // Reached only when no column carries that field, failing the test with the field's name.
    QFAIL(qPrintable(QStringLiteral("no column ") + field));
}

} // namespace

class TstFormRel : public QObject {
    Q_OBJECT
private:
    // Built once in initTestCase and shared by every test function, so only the dialog double is
    // reset between tests.
    std::unique_ptr<test::RelatoriosFixture> m_f;
    // Folder where the dialog double writes each print preview as a PDF.
    QTemporaryDir m_dir;

    AppContext& ctx() { return m_f->office->ctx(); }
    ScriptedDialogService& dialogs() { return m_f->office->dialogs(); }
    TDM1& dm() { return m_f->dm(); }
    // Same dd/MM/yyyy form the date dialog writes into Data_Final.
    QString today() const { return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")); }

    // One outcome command; `answer` handles the date dialog, `look` the list window.
    void runOutcome(const ComandoResultado& c, std::function<void(TFrm_Data*)> answer,
                    std::function<void(TFormRel*)> look)
    {
        // The list-window watcher is registered inside the date-dialog callback, before answer
        // dismisses the dialog, so it is already polling when the list window opens;
        // listaResultado blocks through both modal windows, and look runs while the list is up.
        whenModal<TFrm_Data>([answer, look](TFrm_Data* d) {
            whenModal<TFormRel>([look](TFormRel* w) {
                look(w);
                w->close();
            });
            answer(d);
        });
        // A null parent here; the menu test checks that the main window is the parent when the
        // command comes from the menu.
        TFormRel::listaResultado(ctx(), nullptr, c);
    }

private slots:
    void initTestCase()
    {
        test::quietOffscreen();
        QVERIFY(m_dir.isValid());
        m_f = std::make_unique<test::RelatoriosFixture>();
        QVERIFY2(m_f->ok, qPrintable(m_f->office->error()));
        dialogs().setPreviewPdfFolder(m_dir.path());
    }

    void init() { dialogs().clear(); }

    // Each command lists its own outcome in the period, captioned as its
    // menu says; the outcome without its accent is not "Não Localizado".
    void outcomeCommands_data()
    {
        // index selects an entry of comandosResultado(); pastas is the Pasta column of QRel in row
        // order for 2006.
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("pastas");
        QTest::newRow("Apreendidas") << 0 << QStringList{"2/2006"};
        // Lacradas yields three rows, one folder twice, so repeated folders are expected as
        // separate rows.
        QTest::newRow("Lacradas") << 1 << QStringList{"1/2006", "2/2006", "1/2006"};
        QTest::newRow("Qualificadas") << 2 << QStringList{"3/2006"};
        QTest::newRow("Desativadas") << 3 << QStringList{"3/2006"};
        QTest::newRow("Local Fechado") << 4 << QStringList{"3/2006"};
        QTest::newRow("Não Localizado") << 5 << QStringList{"12/2006"};
        QTest::newRow("Amparado Judicialmente") << 6 << QStringList{"3/2006"};
    }
    void outcomeCommands()
    {
        QFETCH(int, index);
        QFETCH(QStringList, pastas);
        // Taken by reference into comandosResultado(), whose entries supply the caption, outcome,
        // menu item and handler checked below.
        const ComandoResultado& c = comandosResultado().at(index);
        bool looked = false;
        runOutcome(
            c, [](TFrm_Data* d) { periodo(d, QStringLiteral("01/01/06"), QStringLiteral("31/12/06")); },
            [&](TFormRel* w) {
                looked = true;
                QCOMPARE(w->windowTitle(), c.caption);
                QVERIFY(w->DBRel->isVisible());
                QVERIFY(!w->LGeral->isVisible());
                QStringList shown;
                Dataset* q = dm().QRel;
                for (qint64 r = 0; r < q->recordCount(); ++r)
                    shown << q->valueAt(r, q->fieldIndex(QStringLiteral("Pasta"))).toString();
                QCOMPARE(shown, pastas);
                // The record label must match the counter text for one to n records, with n the
                // number of expected rows, 3 for Lacradas.
                QCOMPARE(w->LReg->text(), UFunction::Conta_Registros(1, pastas.size()));
            });
        QVERIFY(looked);
        const SharedFields& s = ctx().shared();
        QCOMPARE(s.Data_Inicial, QStringLiteral("01/01/2006"));
        QCOMPARE(s.Data_Final, QStringLiteral("31/12/2006"));
        // The chosen outcome is kept both in the shared fields and as the query's Resultado
        // parameter.
        QCOMPARE(s.Resultado_Lista, c.resultado);
        QCOMPARE(dm().QRel->param(QStringLiteral("Resultado")).toString(), c.resultado);
        // Each command's handler name is its menu item name with Click appended, for example an
        // item X1 pairs with X1Click.
        QCOMPARE(c.item + QStringLiteral("Click"), c.handler);
    }

    // Cancel, Esc and the close box list the whole period up to today; both
    // calendars open on today.
    void dateDialogCancel_data()
    {
        QTest::addColumn<QString>("how");
        // Three ways of leaving the dialog without OK, each expected to list the whole period.
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("close box") << "close";
        QTest::newRow("Esc") << "esc";
    }
    void dateDialogCancel()
    {
        QFETCH(QString, how);
        QDate mc1, mc2;
        bool looked = false;
        bool startsBlank = false;
        runOutcome(
            comandosResultado().at(1),
            [&](TFrm_Data* d) {
                // Read as the dialog opens, before it is dismissed, to prove both calendars start
                // on today's date.
                mc1 = d->MC1->selectedDate();
                mc2 = d->MC2->selectedDate();
                const bool focusOnMd1 = d->focusWidget() == d->MD1;
                // The start field is compared with TFrm_Data::vazio() as displayed, so it must
                // show the empty mask and hold focus.
                const bool blank = d->MD1->displayText() == TFrm_Data::vazio();
                startsBlank = focusOnMd1 && blank;
                if (how == QLatin1String("cancel"))
                    QTest::mouseClick(d->BitBtn2, Qt::LeftButton);
                else if (how == QLatin1String("close"))
                    d->close();
                else
                    QTest::keyClick(d, Qt::Key_Escape);
            },
            [&](TFormRel* w) {
                looked = true;
                // The Lacradas outcome over the whole period gives four rows, the three of 2006
                // and one of 2007.
                QCOMPARE(w->DBRel->dataset()->recordCount(), qint64(4)); // 2006's three and 2007's
            });
        QVERIFY(looked);
        QVERIFY(startsBlank); // focus in the blank start field
        QCOMPARE(mc1, QDate::currentDate());
        QCOMPARE(mc2, QDate::currentDate());
        // Without OK the period runs from 01/01/1998 to today.
        QCOMPARE(ctx().shared().Data_Inicial, QStringLiteral("01/01/1998"));
        QCOMPARE(ctx().shared().Data_Final, today());
    }

    // A start after the end is refused and the dialog stays; a calendar click
    // fills its field; a date typed badly is said.
    void dateDialogRefusesBadPeriods()
    {
        // Built and shown directly rather than run modally, so every step below runs synchronously
        // in this function.
        TFrm_Data d(ctx());
        d.show();
        // Start 31/12/06 after end 01/01/06 gives exactly one message, and the dialog stays
        // visible with result Rejected.
        periodo(&d, QStringLiteral("31/12/06"), QStringLiteral("01/01/06"));
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("A Data Inicial não pode ser posterior à Data Final.")});
        QVERIFY(d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));

        dialogs().clear();
        d.MD1->setText(QStringLiteral("31/02/06"));
        // MDExit returns false for 31/02/06, which has no such day, and reports it with the text
        // as typed.
        QVERIFY(!d.MDExit(d.MD1, d.MC1));
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Data inválida: 31/02/06")});

        // Emitting the calendar's clicked signal with 25 April 2006 writes 25/04/06 into the
        // paired field.
        emit d.MC1->clicked(QDate(2006, 4, 25));
        QCOMPARE(d.MD1->text(), QStringLiteral("25/04/06"));
        d.MD2->setText(QStringLiteral("26/04/06"));
        // Cleared so the following check proves that OK wrote the start date, not an earlier test.
        ctx().shared().Data_Inicial.clear();
        QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QCOMPARE(ctx().shared().Data_Inicial, QStringLiteral("25/04/2006"));
        QCOMPARE(ctx().shared().Data_Final, QStringLiteral("26/04/2006"));
    }

    // Re-sorting an outcome list keeps its outcome and its period.
    void outcomeListSortKeepsPeriod_data()
    {
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QStringList>("pastas");
        // Expected Pasta order after clicking each title; only the Emissora sort changes the
        // order, swapping the second and third rows.
        QTest::newRow("Nº de Lacre") << QStringLiteral("Nº de Lacre") << QStringList{"1/2006", "2/2006", "1/2006"};
        QTest::newRow("Data de Fiscalização") << QStringLiteral("Data de Fiscalização") << QStringList{"1/2006", "2/2006", "1/2006"};
        QTest::newRow("Emissora") << QStringLiteral("Emissora") << QStringList{"1/2006", "1/2006", "2/2006"};
    }
    void outcomeListSortKeepsPeriod()
    {
        QFETCH(QString, coluna);
        QFETCH(QStringList, pastas);
        runOutcome(
            comandosResultado().at(1), [](TFrm_Data* d) { periodo(d, QStringLiteral("01/01/06"), QStringLiteral("31/12/06")); },
            [&](TFormRel* w) {
                clickTitle(w->DBRel, coluna);
                Dataset* q = dm().QRel;
                QVERIFY(q->isOpen());
                // Sorting rebuilds QRel's command with that column's name last, followed by a
                // semicolon, and the outcome and period stay as they were.
                QVERIFY(q->commandText().endsWith(nomeDeColuna(coluna) + QLatin1Char(';')));
                QStringList shown;
                for (qint64 r = 0; r < q->recordCount(); ++r)
                    shown << q->valueAt(r, q->fieldIndex(QStringLiteral("Pasta"))).toString();
                QCOMPARE(shown, pastas);
            });
        // A re-sort must not raise any message.
        QVERIFY(dialogs().messages().isEmpty());
    }

    // The general list prints as shown: in the counter's order before any
    // title is clicked, in a clicked title's order after.
    void generalListPrintsAsShown()
    {
        bool looked = false;
        // listaGeral blocks in its modal loop; the callback prints once in the initial order,
        // clicks the Emissora title, prints again and closes.
        whenModal<TFormRel>([&](TFormRel* w) {
            looked = true;
            QVERIFY(w->LGeral->isVisible());
            QVERIFY(!w->DBRel->isVisible());
            QCOMPARE(w->windowTitle(), QStringLiteral("Lista geral de Entidades Cadastradas."));
            // The general list counts all five registered entities.
            QCOMPARE(w->LReg->text(), UFunction::Conta_Registros(1, 5));
            QTest::mouseClick(w->BTnPrint, Qt::LeftButton);
            clickTitle(w->LGeral, QStringLiteral("Emissora"));
            QTest::mouseClick(w->BTnPrint, Qt::LeftButton);
            w->close();
        });
        TFormRel::listaGeral(ctx(), nullptr);
        QVERIFY(looked);
        // Each print button click leaves one preview, so two are expected, titled Relatório.
        const auto previews = dialogs().interactions(ScriptedDialogService::Kind::PrintPreview);
        QCOMPARE(previews.size(), 2);
        QCOMPARE(previews[0].title, QStringLiteral("Relatório."));
        // porContador is the order before any title is clicked; porEmissora is the alphabetical
        // order after clicking Emissora.
        const QStringList porContador = {QStringLiteral("RÁDIO AÇÃO FM"), QStringLiteral("SÃO JOSÉ COMUNITÁRIA"),
                                         QStringLiteral("ALFA"), QStringLiteral("RÁDIO LIBERDADE"), QStringLiteral("BETA FM")};
        const QStringList porEmissora = {QStringLiteral("ALFA"), QStringLiteral("BETA FM"), QStringLiteral("RÁDIO AÇÃO FM"),
                                         QStringLiteral("RÁDIO LIBERDADE"), QStringLiteral("SÃO JOSÉ COMUNITÁRIA")};
        for (int i = 0; i < 2; ++i) {
            const QString text = test::pdfText(previews[i].pdfPath);
            QVERIFY(text.contains(QStringLiteral("Lista geral de Entidades Cadastradas.")));
            QStringList emissoras;
            // Only list rows contain " MHz"; the entity name is the row text before the first "
            // dd/" date that follows it.
            for (const QString& l : linesWith(text, QStringLiteral(" MHz")))
                emissoras << l.left(l.indexOf(QRegularExpression(QStringLiteral(" \\d\\d/"))));
            QCOMPARE(emissoras, i == 0 ? porContador : porEmissora);
            // The general list's date column is the opening date.
            QVERIFY(text.contains(QStringLiteral("RÁDIO LIBERDADE 01/06/2006")) || text.simplified().contains(QStringLiteral("RÁDIO LIBERDADE 01/06/2006")));
        }
    }

    // A double click on the general list opens the registry on that folder.
    void doubleClickOpensTheRegistry()
    {
        QString shownPasta;
        whenModal<TFormRel>([&](TFormRel* w) {
            // Moves QUlvex to folder 12/2006 before the double click, so the registry opened from
            // it shows that folder.
            QVERIFY(dm().QUlvex->locate(QStringLiteral("Pasta"), QStringLiteral("12/2006")));
            whenModal<TFrm_Cad_Cla>([&](TFrm_Cad_Cla* r) {
                shownPasta = dm().QUlvex->text(QStringLiteral("Pasta"));
                r->close();
            });
            // Emitted directly with the current index; the registry window opens modally inside
            // this callback and the inner watcher closes it.
            emit w->LGeral->doubleClicked(w->LGeral->currentIndex());
        });
        TFormRel::listaGeral(ctx(), nullptr);
        QCOMPARE(ctx().shared().Pasta_Atual, QStringLiteral("12/2006"));
        QCOMPARE(shownPasta, QStringLiteral("12/2006"));
        // Opening from the list must leave Ir_Para_Marcador false and raise no message.
        QVERIFY(!ctx().shared().Ir_Para_Marcador);
        QVERIFY(dialogs().messages().isEmpty());
    }

    // The panels take their colours from the settings when shown; the window
    // registers for the main window's colour commands.
    void panelColours()
    {
        // Colours are stored as BGR integers and compared after colorFromBgr converts them.
        ctx().config().setColour(QStringLiteral("FormRel_Painel1"), 0x0000FF);
        ctx().config().setColour(QStringLiteral("FormRel_Painel2"), 0x00FF00);
        TFormRel w(ctx());
        // Construction alone registers the window in the context under TFormRel, which is how the
        // main window's colour commands reach it.
        QCOMPARE(ctx().window<QWidget>(QStringLiteral("TFormRel")), &w);
        w.show();
        // Panel colours are applied when the window is shown, so they are read only after show().
        QCOMPARE(panelColor(w.Painel1), colorFromBgr(0x0000FF));
        QCOMPARE(panelColor(w.Painel2), colorFromBgr(0x00FF00));
        QDir().mkpath(m_dir.path());
        // Screenshots are saved only when ULVEX_TEST_OUT names a folder; otherwise nothing is
        // written.
        const QString keep = qEnvironmentVariable("ULVEX_TEST_OUT");
        if (!keep.isEmpty()) {
            w.grab().save(keep + QStringLiteral("/formrel.png"));
            TFrm_Data d(ctx());
            d.show();
            d.grab().save(keep + QStringLiteral("/frm_data.png"));
        }
    }

    // The program binds the reports menu and the cover command.
    void menuItemsOfTheProgram()
    {
        // A separate office and Startup, so the commands run through a real main window and its
        // menu bindings.
        test::OfficeFixture office(0, false);
        QVERIFY2(office.ok(), qPrintable(office.error()));
        ScriptedDialogService d;
        Startup startup(&d, office.settingsPath());
        startup.setShowSplash(false);
        instalarCadastro(startup);
        startup.start({QStringLiteral("ulvex")});
        TFormPrin* prin = startup.mainWindow();
        QVERIFY(prin);
        for (const ComandoResultado& c : comandosResultado()) {
            QString caption;
            QWidget* parent = nullptr;
            // The date dialog is closed with the close box, which still opens the list, so each
            // command's caption and parent can be checked.
            whenModal<TFrm_Data>([&caption, &parent](TFrm_Data* dd) {
                whenModal<TFormRel>([&caption, &parent](TFormRel* w) {
                    caption = w->windowTitle();
                    parent = w->parentWidget();
                    w->close();
                });
                dd->close();
            });
            QVERIFY(prin->runCommand(c.item));
            QCOMPARE(caption, c.caption);
            // Opened from the menu, the list window's parent is the main window.
            QCOMPARE(parent, prin);
        }
        bool general = false;
        whenModal<TFormRel>([&general](TFormRel* w) {
            // isVisibleTo checks the general list against its own window, true while the window is
            // open.
            general = w->LGeral->isVisibleTo(w);
            w->close();
        });
        QVERIFY(prin->runCommand(QStringLiteral("Geral1")));
        QVERIFY(general);
        // "Capas de Pastas": the cover in the preview; cancelled, nothing.
        d.answerInput(QStringLiteral("999/1900"));
        QVERIFY(prin->runCommand(QStringLiteral("CapasdePastas1")));
        const auto previews = d.interactions(ScriptedDialogService::Kind::PrintPreview);
        QCOMPARE(previews.size(), 1);
        QCOMPARE(previews[0].title, QStringLiteral("Capa de Pasta"));
        QCOMPARE(previews[0].pageCount, 1);
        QVERIFY(d.messages().isEmpty());
        // With the prompt cancelled, the command still succeeds but adds no preview, so the count
        // stays at one.
        d.cancelInput();
        QVERIFY(prin->runCommand(QStringLiteral("CapasdePastas1")));
        QCOMPARE(d.interactions(ScriptedDialogService::Kind::PrintPreview).size(), 1);
    }
};

QTEST_MAIN(TstFormRel)
#include "tst_formrel.moc"
