// The record-window pattern, driven through a small window over a test table:
// the components, the two modes, every button and key, the password, the quick
// search, the filter, sorting, row colours, centring and the date pickers.

#include "tests/support/OfficeFixture.h"

#include "core/Colors.h"
#include "dataui/recordwindow/RecordWindow.h"
#include "dataui/dataaware/DBControls.h"
#include "dataui/dataaware/DBGrid.h"

#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace ulvex;
using ulvex::test::OfficeFixture;

namespace {

// A record window over the table Teste, as a window of the program declares itself.
class TFrm_Teste : public RecordWindow {
public:
    // Builds the whole window in the constructor. The three texts end up as the Localizar prompt,
    // the not-found message and the refusal message that the quickSearch and deletion tests
    // expect. The search mode reaches the search opener unchanged.
    TFrm_Teste(AppContext& ctx, Dataset* ds) : RecordWindow(ctx)
    {
        setObjectName(QStringLiteral("TFrm_Teste"));
        // The registered name is what ctx().window<QWidget>() looks the window up by, which the
        // keys test checks before closing it.
        registerInContext(QStringLiteral("TFrm_Teste"));
        setWindowTitle(QStringLiteral("Cadastro de Testes."));
        // The base query is the exact command text that Refresh and a fresh opening put back on
        // the dataset, even after a filter or a sort has replaced it.
        setBaseQuery(QStringLiteral("select * from [Teste]"));
        // The second argument is the table name that the filter hand-off stores in the shared
        // Tabela_Pesquisa.
        setDataset(ds, QStringLiteral("Teste"));
        setTexts({QStringLiteral("Entre com Algum Dado do Teste."), QStringLiteral("Este Teste não foi Encontrado."),
                  QStringLiteral("Você não tem Autorização para REGISTROS")});
        // These are the features the tests below exercise: header sorting, row colours, the
        // filter, Refresh and the keyboard shortcuts.
        setFeatures(Sorting | RowColouring | Filter | Refresh | Keys);
        setSearchMode(QStringLiteral("TESTE"));
        // The key is looked up in the context's configuration. shownInBrowseMode stores a colour
        // under it before opening, and layoutAndColours shows what Painel_Dados gets when nothing
        // is stored.
        addPanelColour(QStringLiteral("Frm_Teste_Painel_Dados"), Painel_Dados);
        GB_Dados->setTitle(QStringLiteral("Dados do Teste"));

        // Every data control is a child of GB_Dados, so the group's enabled state, which
        // browsing() and editing() test, also locks or unlocks the fields.
        auto* form = new QFormLayout(GB_Dados);
        E_Nome = new DBEdit(GB_Dados);
        E_Nome->setObjectName(QStringLiteral("E_Nome"));
        // Binding to a column also takes the column's size: with Nome declared TEXT(40),
        // dataAwareControls expects a maxLength of 40.
        E_Nome->setField(ds, QStringLiteral("Nome"));
        E_Valor = new DBEdit(GB_Dados);
        E_Valor->setObjectName(QStringLiteral("E_Valor"));
        E_Valor->setField(ds, QStringLiteral("Valor"));
        // The picker is a plain QDateEdit with no field of its own; it reaches the Data column
        // only through E_Data once pairDatePicker links them.
        Dt_Data = new QDateEdit(GB_Dados);
        Dt_Data->setObjectName(QStringLiteral("Dt_Data"));
        E_Data = new DBEdit(GB_Dados);
        E_Data->setObjectName(QStringLiteral("E_Data"));
        E_Data->setField(ds, QStringLiteral("Data"));
        CB_Ativo = new DBCheckBox(GB_Dados);
        CB_Ativo->setObjectName(QStringLiteral("CB_Ativo"));
        CB_Ativo->setText(QStringLiteral("Ativo"));
        CB_Ativo->setField(ds, QStringLiteral("Ativo"));
        M_Obs = new DBMemo(GB_Dados);
        M_Obs->setObjectName(QStringLiteral("M_Obs"));
        M_Obs->setField(ds, QStringLiteral("Obs"));
        M_Obs->setFixedSize(360, 70);
        form->addRow(QStringLiteral("Nome:"), E_Nome);
        form->addRow(QStringLiteral("Valor:"), E_Valor);
        form->addRow(QStringLiteral("Data:"), Dt_Data);
        // The unlabelled row keeps E_Data in the form, but the pairing hides it, as datePicker
        // checks.
        form->addRow(QString(), E_Data);
        form->addRow(QString(), CB_Ativo);
        form->addRow(QStringLiteral("Obs.:"), M_Obs);
        // After pairing, the picker follows the current row's date, keeps its date when the column
        // is null, and writes its date into E_Data when it loses focus in edit mode.
        pairDatePicker(Dt_Data, E_Data);
        // The first field takes the focus when insert or alter starts, and again when Delete is
        // pressed inside a field while editing.
        setFirstField(E_Nome);
        // Grid rows are dataset records in order, so grid row n is record n + 1, which the
        // navigation and grid tests rely on.
        DBLG->setColumns({{QStringLiteral("Código"), QStringLiteral("Código"), 60},
                          {QStringLiteral("Nome"), QString(), 200},
                          {QStringLiteral("Valor"), QString(), 70},
                          {QStringLiteral("Data"), QString(), 90}});
    }

    // The confirm path calls this once per confirmation. A false result keeps the window in edit
    // mode and writes nothing. The counter lets insertAndConfirm check it ran exactly once.
    bool validar() override
    {
        ++validacoes;
        return valido;
    }

    // The controls are public members so the tests can reach them without a lookup by name.
    DBEdit* E_Nome;
    DBEdit* E_Valor;
    QDateEdit* Dt_Data;
    DBEdit* E_Data;
    DBCheckBox* CB_Ativo;
    DBMemo* M_Obs;
    // The default of true lets every confirmation through unless a test turns it off.
    bool valido = true;
    int validacoes = 0;
};

} // namespace

// Each test function, and each data row of a data-driven one, gets a fresh fixture in init() and
// loses it in cleanup(), so no table or window outlives a test.
class TestRecordWindow : public QObject {
    Q_OBJECT

private:
    // The window keeps the dataset and the fixture's context, and the dataset keeps the fixture's
    // database. cleanup() therefore releases them in the order window, dataset, fixture.
    std::unique_ptr<OfficeFixture> m_office;
    std::unique_ptr<Dataset> m_ds;
    std::unique_ptr<TFrm_Teste> m_w;

    sql::Database& db() { return m_office->db(); }
    ScriptedDialogService& dialogs() { return m_office->dialogs(); }

    // Builds Teste with an autonumber key and the given number of rows. Row i gets name nomes[i %
    // 8], Valor (i + 1) * 10, the day i % 28 + 1 of March 2006 and Ativo set. For example, i = 2
    // gives Ana, 30, 03/03/2006. The tests assume the keys count from 1 in insertion order.
    void makeTable(int rows)
    {
        QVERIFY(db().execute(QStringLiteral(
            "CREATE TABLE [Teste] ([Código] COUNTER, Nome TEXT(40), Valor INTEGER, Data DATETIME, Ativo YESNO, Obs MEMO)")));
        // The eight names include accented ones so the sort test can check where they fall. Row 9
        // starts the cycle again at Maria.
        static const char* nomes[] = {"Maria", "João", "Ana", "Pedro", "Carla", "Bruno", "Élida", "Zeca"};
        for (int i = 0; i < rows; ++i) {
            // Ativo is always '1', which is why the checkbox starts checked in dataAwareControls.
            QVERIFY(db().execute(
                QStringLiteral("INSERT INTO [Teste] (Nome, Valor, Data, Ativo) VALUES (:n, :v, :d, '1')"),
                {{QStringLiteral("n"), QString::fromUtf8(nomes[i % 8])},
                 {QStringLiteral("v"), (i + 1) * 10},
                 {QStringLiteral("d"), QStringLiteral("%1/03/2006").arg(i % 28 + 1, 2, 10, QLatin1Char('0'))}}));
        }
    }

    // The window is handed the closed dataset and opens it itself, as shownInBrowseMode checks
    // with isOpen().
    void openWindow(int rows)
    {
        makeTable(rows);
        m_ds = std::make_unique<Dataset>(QStringLiteral("QTeste"));
        m_ds->setDatabase(&db());
        m_ds->setCommandText(QStringLiteral("select * from [Teste]"));
        m_w = std::make_unique<TFrm_Teste>(m_office->ctx(), m_ds.get());
        m_w->show();
        // The focus checks and press() depend on QApplication::focusWidget(), which stays empty
        // until the window is the active one.
        QApplication::setActiveWindow(m_w.get());
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
    }

    // Reads straight from the database, so it sees only what was written, never the dataset's edit
    // buffer. It returns an empty string for a deleted key.
    QString nomeNoBanco(int codigo)
    {
        return m_office->scalar(QStringLiteral("SELECT Nome FROM [Teste] WHERE [Código] = %1").arg(codigo)).toString();
    }

    int linhas() { return m_office->scalar(QStringLiteral("SELECT Count(*) FROM [Teste]")).toInt(); }

    // A key pressed where the focus is (the window itself when no control
    // has it), as the user presses it.
    void press(int key, const QString& text = {})
    {
        // The events are sent synchronously, so the check on the next line already sees their
        // effect. The release is sent too, to match a real key press.
        QWidget* target = QApplication::focusWidget();
        if (!target)
            target = m_w.get();
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &up);
    }

    // Browse mode means the navigation panel is shown and enabled, while the confirmation panel is
    // both hidden and disabled and the data group is disabled.
    bool browsing() const
    {
        return m_w->Painel_Nav->isVisible() && m_w->Painel_Nav->isEnabled() && !m_w->Painel_Conf->isVisible()
               && !m_w->Painel_Conf->isEnabled() && !m_w->GB_Dados->isEnabled();
    }
    // In edit mode the navigation panel is hidden but still enabled. Only the confirmation panel
    // and the data group change both states.
    bool editing() const
    {
        return !m_w->Painel_Nav->isVisible() && m_w->Painel_Nav->isEnabled() && m_w->Painel_Conf->isVisible()
               && m_w->Painel_Conf->isEnabled() && m_w->GB_Dados->isEnabled();
    }

private slots:
    void initTestCase() { ulvex::test::quietOffscreen(); }
    // QVERIFY2 stops the test here with the fixture's own error text if it could not start.
    void init()
    {
        m_office = std::make_unique<OfficeFixture>();
        QVERIFY2(m_office->ok(), qPrintable(m_office->error()));
    }
    void cleanup()
    {
        // The window goes first because it still holds the dataset and the fixture's context.
        m_w.reset();
        m_ds.reset();
        m_office.reset();
    }

    // Each row pairs an object name with its expected caption. The button captions keep their &
    // mnemonic as part of the text.
    void components_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("B_Ins") << "B_Ins" << "&Incluir";
        QTest::newRow("B_Alt") << "B_Alt" << "&Alterar";
        QTest::newRow("B_Loc") << "B_Loc" << "&Localizar";
        QTest::newRow("BtnFiltrar") << "BtnFiltrar" << "&Filtrar";
        QTest::newRow("B_Del") << "B_Del" << "&Deletar";
        QTest::newRow("BtnRefreh") << "BtnRefreh" << "&Refreh";
        QTest::newRow("B_sai") << "B_sai" << "&Sair";
        QTest::newRow("B_Conf") << "B_Conf" << "Confirmar";
        QTest::newRow("B_Cancel") << "B_Cancel" << "Cancelar";
        QTest::newRow("BtnFechar") << "BtnFechar" << "Fechar Pesquisa";
        QTest::newRow("GB_Conf") << "GB_Conf" << "Confirmação";
        QTest::newRow("GB_Nav") << "GB_Nav" << "Navegação";
        QTest::newRow("Pag_CE") << "Pag_CE" << "Cadastro e Edição";
        QTest::newRow("Pag_Lg") << "Pag_Lg" << "Listagem";
        // These objects are neither buttons, group boxes nor pages, so only their existence is
        // checked and the empty caption is never compared.
        for (const char* n : {"Painel_Dados", "Pag_Control", "DBLG", "Panel1", "Painel_Conf",
                              "Painel_Nav", "PQuant", "LReg", "SP_F", "SP_P", "SP_N", "SP_L"})
            QTest::newRow(n) << n << "";
    }
    void components()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        openWindow(3);
        // findChild searches the whole tree of children by object name, so the widget may sit at
        // any depth.
        QWidget* w = m_w->findChild<QWidget*>(name);
        QVERIFY2(w, qPrintable(name));
        // The caption is compared by kind: a button's text, a group box's title, or a page's tab
        // text. Pag_Control is the tab widget itself and has no tab of its own.
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            QCOMPARE(b->text(), caption);
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            QCOMPARE(g->title(), caption);
        else if (name.startsWith(QLatin1String("Pag_")) && name != QLatin1String("Pag_Control"))
            QCOMPARE(m_w->Pag_Control->tabText(m_w->Pag_Control->indexOf(w)), caption);
    }

    void layoutAndColours()
    {
        openWindow(3);
        // Navigation group, left to right.
        const QList<QWidget*> order{m_w->PQuant, m_w->SP_F, m_w->SP_P, m_w->SP_N, m_w->SP_L, m_w->B_Ins,
                                    m_w->B_Alt, m_w->B_Loc, m_w->BtnFiltrar, m_w->B_Del, m_w->BtnRefreh, m_w->B_sai};
        // Strictly increasing x positions prove the left-to-right order, and a failure names the
        // widget that is out of place.
        for (int i = 1; i < order.size(); ++i)
            QVERIFY2(order[i - 1]->x() < order[i]->x(), qPrintable(order[i]->objectName()));
        // The test window's colour setting is missing: it reads 101, applied as it is.
        QCOMPARE(m_w->Painel_Dados->palette().color(QPalette::Window), QColor(101, 0, 0));
        QCOMPARE(m_w->Painel_Conf->palette().color(QPalette::Window), colorFromBgr(255));
        QCOMPARE(m_w->Painel_Nav->palette().color(QPalette::Window), colorFromBgr(15780518));
        QCOMPARE(m_w->Panel1->palette().color(QPalette::Window), colorFromBgr(8421376));
        // With no filter on, PQuant keeps the application's default button colour;
        // sortingWhileFiltered shows it marked by the corVermelha property instead.
        QCOMPARE(m_w->PQuant->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
        // The navigation panel lies below the confirmation panel.
        m_w->modoEdicao();
        // Edit mode hides the navigation panel, so it is shown again just to compare its position.
        // modoNavegacao then puts the window back as it was.
        m_w->Painel_Nav->show();
        QVERIFY(m_w->Painel_Conf->y() < m_w->Painel_Nav->y());
        m_w->modoNavegacao();
    }

    void shownInBrowseMode()
    {
        // The colour is stored before the window is built, so the value under this key is the one
        // Painel_Dados takes.
        m_office->ctx().config().setColour(QStringLiteral("Frm_Teste_Painel_Dados"), 0x00FF8040);
        openWindow(5);
        QVERIFY(browsing());
        QVERIFY(m_ds->isOpen());
        // The counter reads as the current record number, then "de", then the record count.
        QCOMPARE(m_w->LReg->text(), QStringLiteral("1 de 5"));
        QCOMPARE(m_w->Pag_Control->currentIndex(), 0);
        QCOMPARE(m_w->Painel_Dados->palette().color(QPalette::Window), colorFromBgr(0x00FF8040));
        QCOMPARE(m_w->E_Nome->text(), QStringLiteral("Maria"));
        QVERIFY(m_w->BtnFechar->isHidden());
        // filtroPronto() is 1 at opening and after the search hands back, and 0 while the search
        // opener is running (see filterHandOffAndLeaving).
        QCOMPARE(m_w->filtroPronto(), 1);
        // The grabs are written out only to look at; nothing compares them.
        m_w->grab().save(QStringLiteral("/tmp/h5-recordwindow.png"));
        m_w->Pag_Control->setCurrentIndex(1);
        m_w->grab().save(QStringLiteral("/tmp/h5-recordwindow-list.png"));
    }

    // Each row pins the move that each button makes from the third record, whatever its name
    // suggests.
    void navigation_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("counter");
        // From the third of 41 rows.
        QTest::newRow("SP_F prior") << "SP_F" << "2 de 41";
        QTest::newRow("SP_P first") << "SP_P" << "1 de 41";
        QTest::newRow("SP_N last") << "SP_N" << "41 de 41";
        QTest::newRow("SP_L next") << "SP_L" << "4 de 41";
    }
    void navigation()
    {
        QFETCH(QString, button);
        QFETCH(QString, counter);
        openWindow(41);
        m_ds->setRecNo(3);
        // The counter is refreshed explicitly after setRecNo, so the starting text is known before
        // the click.
        m_w->atualizarContador();
        QCOMPARE(m_w->LReg->text(), QStringLiteral("3 de 41"));
        QTest::mouseClick(m_w->findChild<QToolButton*>(button), Qt::LeftButton);
        QCOMPARE(m_w->LReg->text(), counter);
        // The grid's zero-based current row must follow the dataset's one-based record number
        // after every move.
        QCOMPARE(m_w->DBLG->currentIndex().row() + 1, m_ds->recNo());
    }

    void emptyTable()
    {
        openWindow(0);
        QCOMPARE(m_w->LReg->text(), QStringLiteral("0 de 0"));
        // Each of the four moves on an empty dataset must leave the counter at "0 de 0" without
        // failing.
        for (QToolButton* b : {m_w->SP_F, m_w->SP_P, m_w->SP_N, m_w->SP_L})
            QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(m_w->LReg->text(), QStringLiteral("0 de 0"));
        QVERIFY(browsing());
        // B_Del then B_Conf on nothing: the password is asked; nothing breaks.
        QTest::mouseClick(m_w->B_Del, Qt::LeftButton);
        // The answer is queued before B_Conf because the password is asked only at confirmation,
        // not when B_Del is clicked.
        dialogs().answerInput(QStringLiteral("KT47PW"));
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        QVERIFY(browsing());
        QCOMPARE(m_w->LReg->text(), QStringLiteral("0 de 0"));
    }

    void insertAndConfirm()
    {
        openWindow(3);
        // Inserting puts the dataset in Insert, gives the focus to the first field and leaves it
        // blank.
        QTest::mouseClick(m_w->B_Ins, Qt::LeftButton);
        QVERIFY(editing());
        QCOMPARE(m_ds->state(), DatasetState::Insert);
        QCOMPARE(QApplication::focusWidget(), m_w->E_Nome);
        QCOMPARE(m_w->E_Nome->text(), QString());
        // Typing in a data-aware edit writes into the dataset's buffer as it goes, which
        // editAndCancel checks through m_ds->text().
        QTest::keyClicks(m_w->E_Nome, QStringLiteral("Novo Nome"));
        QCoreApplication::processEvents(); // the layout after the change of panels
        m_w->grab().save(QStringLiteral("/tmp/h5-recordwindow-edit.png"));
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        QVERIFY(browsing());
        QCOMPARE(m_w->validacoes, 1);
        QCOMPARE(m_ds->state(), DatasetState::Browse);
        // The new row takes key 4 after the three rows, and the window stays on it, so the counter
        // reads "4 de 4".
        QCOMPARE(nomeNoBanco(4), QStringLiteral("Novo Nome"));
        QCOMPARE(m_w->LReg->text(), QStringLiteral("4 de 4"));
        // A successful save shows no message at all.
        QVERIFY(dialogs().messages().isEmpty());
    }

    void editAndCancel()
    {
        openWindow(3);
        QTest::mouseClick(m_w->B_Alt, Qt::LeftButton);
        QVERIFY(editing());
        // End puts the cursor after "Maria", so the typed text is appended rather than inserted at
        // the start.
        QTest::keyClick(m_w->E_Nome, Qt::Key_End);
        QTest::keyClicks(m_w->E_Nome, QStringLiteral(" Silva"));
        // The change is already in the dataset's buffer, yet Cancel must bring back both the
        // control and the stored name.
        QCOMPARE(m_ds->text(QStringLiteral("Nome")), QStringLiteral("Maria Silva"));
        QTest::mouseClick(m_w->B_Cancel, Qt::LeftButton);
        QVERIFY(browsing());
        QCOMPARE(m_w->E_Nome->text(), QStringLiteral("Maria"));
        QCOMPARE(nomeNoBanco(1), QStringLiteral("Maria"));
    }

    void validarKeepsEditing()
    {
        openWindow(3);
        // With validation refused, confirming keeps the row in Edit and writes nothing to the
        // database.
        m_w->valido = false;
        QTest::mouseClick(m_w->B_Alt, Qt::LeftButton);
        QTest::keyClicks(m_w->E_Nome, QStringLiteral("X"));
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        QVERIFY(editing());
        QCOMPARE(m_ds->state(), DatasetState::Edit);
        QCOMPARE(nomeNoBanco(1), QStringLiteral("Maria"));
    }

    // A refused save keeps the window in edit mode with the user's input and
    // the message: the user corrects it and confirms, or cancels.
    void failedSaveStaysInEditMode()
    {
        // A non-numeric Valor makes the write fail. The window shows exactly one message and keeps
        // the rest of the user's input in the buffer.
        openWindow(3);
        QTest::mouseClick(m_w->B_Alt, Qt::LeftButton);
        m_ds->setText(QStringLiteral("Nome"), QStringLiteral("Marina"));
        m_ds->setText(QStringLiteral("Valor"), QStringLiteral("não é número"));
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Erro ao Gravar na Base de Dados")});
        QVERIFY(editing());
        QCOMPARE(m_ds->state(), DatasetState::Edit);
        QCOMPARE(m_ds->text(QStringLiteral("Nome")), QStringLiteral("Marina"));
        // Corrected, it is saved.
        m_ds->setText(QStringLiteral("Valor"), QStringLiteral("15"));
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        // The count is still one: the successful save added no message.
        QCOMPARE(dialogs().messages().size(), 1);
        QVERIFY(browsing());
        QCOMPARE(nomeNoBanco(1), QStringLiteral("Marina"));
        // Refused again and cancelled: back to browsing, nothing written.
        QTest::mouseClick(m_w->B_Alt, Qt::LeftButton);
        // Cancelling after this refusal must restore the 15 saved a moment ago, not the rejected
        // text.
        m_ds->setText(QStringLiteral("Valor"), QStringLiteral("x"));
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        QVERIFY(editing());
        QTest::mouseClick(m_w->B_Cancel, Qt::LeftButton);
        QVERIFY(browsing());
        QCOMPARE(m_ds->state(), DatasetState::Browse);
        QCOMPARE(m_ds->text(QStringLiteral("Valor")), QStringLiteral("15"));
    }

    // The password is accepted in any letter case, but not with a blank around it. The row with no
    // queued answer stands for a cancelled prompt.
    void deletion_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("password") << true << "KT47PW" << true;
        QTest::newRow("password in lower case") << true << "kt47pw" << true;
        QTest::newRow("mixed case") << true << "Kt47pW" << true;
        QTest::newRow("wrong") << true << "KT47P" << false;
        QTest::newRow("blanks around") << true << " KT47PW" << false;
        QTest::newRow("cancelled") << false << "" << false;
    }
    void deletion()
    {
        QFETCH(bool, answered);
        QFETCH(QString, answer);
        QFETCH(bool, deleted);
        openWindow(3);
        m_ds->setRecNo(2);
        // B_Del only switches the panels. The dataset stays in Browse, and the row goes only when
        // the password is confirmed.
        QTest::mouseClick(m_w->B_Del, Qt::LeftButton);
        QVERIFY(editing());
        QCOMPARE(m_ds->state(), DatasetState::Browse);
        if (answered)
            dialogs().answerInput(answer);
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        // Exactly one prompt is made per confirmation, with this title, this text and no default
        // answer.
        const auto inputs = dialogs().interactions(ScriptedDialogService::Kind::Input);
        QCOMPARE(inputs.size(), 1);
        QCOMPARE(inputs.first().title, QStringLiteral("Senha"));
        QCOMPARE(inputs.first().text, QStringLiteral("Entre com a Senha de Autorização."));
        QCOMPARE(inputs.first().defaultText, QString());
        // A refusal shows the third text given to setTexts and leaves all three rows.
        QCOMPARE(linhas(), deleted ? 2 : 3);
        QCOMPARE(nomeNoBanco(2).isEmpty(), deleted);
        QCOMPARE(dialogs().messages(),
                 deleted ? QStringList{} : QStringList{QStringLiteral("Você não tem Autorização para REGISTROS")});
        QVERIFY(browsing());
        // Deleting record 2 of keys 1, 2, 3 leaves keys 1 and 3, and the window stays at position
        // 2, that is key 3, so the counter reads "2 de 2".
        QCOMPARE(m_w->LReg->text(), deleted ? QStringLiteral("2 de 2") : QStringLiteral("2 de 3"));
    }

    void deleteThenCancel()
    {
        openWindow(3);
        QTest::mouseClick(m_w->B_Del, Qt::LeftButton);
        QTest::mouseClick(m_w->B_Cancel, Qt::LeftButton);
        QVERIFY(browsing());
        QCOMPARE(linhas(), 3);
        // Cancelling after B_Del must not open any dialog, so the password is never asked.
        QVERIFY(dialogs().interactions().isEmpty());
    }

    void keys()
    {
        openWindow(3);
        // The focus sits on a navigation button, outside the data group, so the keys reach the
        // window's own handling.
        m_w->SP_F->setFocus();
        // Insert starts a new record, in browse mode.
        press(Qt::Key_Insert);
        QVERIFY(editing());
        QCOMPARE(m_ds->state(), DatasetState::Insert);
        QTest::keyClicks(m_w->E_Nome, QStringLiteral("Pelo teclado"));
        // Insert while inserting saves the pending row and starts another.
        press(Qt::Key_Insert);
        // The row typed by keyboard is posted, which makes four rows, and a fresh insert follows
        // at once.
        QCOMPARE(linhas(), 4);
        QCOMPARE(m_ds->state(), DatasetState::Insert);
        // Esc while editing cancels.
        press(Qt::Key_Escape);
        QVERIFY(browsing());
        QCOMPARE(m_ds->state(), DatasetState::Browse);
        QVERIFY(m_w->isVisible());
        // Delete edits, never deletes; inside a field while editing it edits again.
        m_w->SP_F->setFocus();
        press(Qt::Key_Delete);
        QVERIFY(editing());
        QCOMPARE(m_ds->state(), DatasetState::Edit);
        m_w->E_Valor->setFocus();
        press(Qt::Key_Delete);
        QCOMPARE(m_ds->state(), DatasetState::Edit);
        // The Delete pressed inside E_Valor leaves the row in Edit, moves the focus back to the
        // first field and deletes nothing.
        QCOMPARE(QApplication::focusWidget(), m_w->E_Nome);
        QCOMPARE(linhas(), 4);
        // Esc in browse mode performs Cancel and keeps the window open.
        press(Qt::Key_Escape);
        QVERIFY(browsing());
        // This second Esc arrives in browse mode, and the window must stay open.
        press(Qt::Key_Escape);
        QVERIFY(m_w->isVisible());
        // A button the rights disabled is not reached through its key.
        m_w->B_Ins->setEnabled(false);
        press(Qt::Key_Insert);
        QVERIFY(browsing());
        m_w->B_Ins->setEnabled(true);
        // The window can still be found in the context by its registered name up to this point.
        QCOMPARE(m_office->ctx().window<QWidget>(QStringLiteral("TFrm_Teste")), m_w.get());
        // With the data panel disabled (by the rights), Esc closes the window.
        m_w->Painel_Dados->setEnabled(false);
        // The focus is on B_sai, outside the disabled data panel, when Esc is pressed.
        m_w->B_sai->setFocus();

        press(Qt::Key_Escape);
        QVERIFY(!m_w->isVisible());
        QVERIFY(!m_ds->isOpen()); // closing the window closes its dataset
    }

    void enterAsTab()
    {
        // Return moves the focus to the next field as Tab would, except in the memo, where it
        // starts a new line.
        openWindow(3);
        QTest::mouseClick(m_w->B_Alt, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), m_w->E_Nome);
        // The key carries its "\r" text, so a control that takes Return as input has a character
        // to insert.
        press(Qt::Key_Return, QStringLiteral("\r"));
        QCOMPARE(QApplication::focusWidget(), m_w->E_Valor);
        m_w->M_Obs->setFocus();
        QTest::keyClicks(m_w->M_Obs, QStringLiteral("um"));
        press(Qt::Key_Return, QStringLiteral("\r"));
        QTest::keyClicks(m_w->M_Obs, QStringLiteral("dois"));
        QCOMPARE(QApplication::focusWidget(), m_w->M_Obs);
        QCOMPARE(m_w->M_Obs->toPlainText(), QStringLiteral("um\ndois"));
        // The memo writes through to the dataset as the user types, so the buffer holds the same
        // two lines.
        QCOMPARE(m_ds->text(QStringLiteral("Obs")), QStringLiteral("um\ndois"));
    }

    // The search matches any part of a field regardless of letter case, accents included, and
    // numeric columns too. Answering with the prompt's default text, or cancelling, leaves the
    // full list.
    void quickSearch_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("default answer does nothing") << true << "Informação a Ser Procurado" << "1 de 8" << QStringList{};
        QTest::newRow("cancelled does nothing") << false << "" << "1 de 8" << QStringList{};
        QTest::newRow("found") << true << "ar" << "1 de 2" << QStringList{};  // Maria, Carla
        QTest::newRow("found, any case") << true << "ÉLIDA" << "1 de 1" << QStringList{};
        // Only Valor 70, from row i = 6, contains "70"; no key from 1 to 8 or any name does, hence
        // "1 de 1".
        QTest::newRow("by a number") << true << "70" << "1 de 1" << QStringList{};
        // A search with no match leaves the dataset empty and shows the second text given to
        // setTexts.
        QTest::newRow("not found") << true << "xyz" << "0 de 0"
                                   << QStringList{QStringLiteral("Este Teste não foi Encontrado.")};
    }
    void quickSearch()
    {
        QFETCH(bool, answered);
        QFETCH(QString, answer);
        QFETCH(QString, counter);
        QFETCH(QStringList, messages);
        openWindow(8);
        if (answered)
            dialogs().answerInput(answer);
        QTest::mouseClick(m_w->B_Loc, Qt::LeftButton);
        const auto inputs = dialogs().interactions(ScriptedDialogService::Kind::Input);
        // One prompt is made per click, even when it is cancelled.
        QCOMPARE(inputs.size(), 1);
        QCOMPARE(inputs.first().title, QStringLiteral("Localizar"));
        QCOMPARE(inputs.first().text, QStringLiteral("Entre com Algum Dado do Teste."));
        QCOMPARE(inputs.first().defaultText, QStringLiteral("Informação a Ser Procurado"));
        QCOMPARE(m_w->LReg->text(), counter);
        QCOMPARE(dialogs().messages(), messages);
        QVERIFY(browsing());
        // Any busy cursor set during the search must be gone when it ends.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // When the search changed the rows, sqlFiltro must hold the query now on the dataset.
        if (counter != QLatin1String("1 de 8") && messages.isEmpty())
            QCOMPARE(m_w->sqlFiltro, m_ds->commandText());
    }

    // The dataset is shared: a search left on it when the window closed is
    // not what the next opening of the window shows.
    void reopenedOnTheWholeTable()
    {
        // The dataset outlives the window, so the search's command text would still be on it when
        // the next window opens.
        openWindow(8);
        dialogs().answerInput(QStringLiteral("ar"));
        QTest::mouseClick(m_w->B_Loc, Qt::LeftButton);
        QCOMPARE(m_w->LReg->text(), QStringLiteral("1 de 2"));
        // Closing the window closes its dataset.
        m_w->close();
        QVERIFY(!m_ds->isOpen());
        // The new window on the same dataset puts the base query back and reopens it on all eight
        // rows.
        m_w = std::make_unique<TFrm_Teste>(m_office->ctx(), m_ds.get());
        m_w->show();
        QCOMPARE(m_ds->commandText(), QStringLiteral("select * from [Teste]"));
        QCOMPARE(m_w->LReg->text(), QStringLiteral("1 de 8"));
    }

    void sortingWhileFiltered()
    {
        openWindow(8);
        // The spy counts statusMessage signals. The text is the signal's second argument, hence
        // at(1).
        QSignalSpy status(&m_office->ctx(), &AppContext::statusMessage);
        // Applying a filter sets filtroAtivo, switches to the list page, sends one status message
        // and marks PQuant. Valor > 30 keeps 40 to 80, which is five rows.
        m_w->aplicarFiltro(QStringLiteral("select * from [Teste] where Valor > 30 order by [Código]"));
        QVERIFY(m_w->filtroAtivo);
        QCOMPARE(m_w->LReg->text(), QStringLiteral("1 de 5"));
        QCOMPARE(m_w->Pag_Control->currentIndex(), 1);
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.first().at(1).toString(), QStringLiteral("Você esta usado FILTRO"));
        QVERIFY(m_w->PQuant->property("corVermelha").toBool());
        // Sort by Nome: still the filter's rows, in the new order.
        emit m_w->DBLG->titleClicked(QStringLiteral("Nome"));
        QCOMPARE(m_ds->commandText(), QStringLiteral("select * from [Teste] where Valor > 30 order by [Nome]"));
        QCOMPARE(m_ds->recordCount(), 5);
        QCOMPARE(m_ds->text(QStringLiteral("Nome")), QStringLiteral("Bruno"));
        // The same title again gives the same order.
        emit m_w->DBLG->titleClicked(QStringLiteral("Nome"));
        QCOMPARE(m_ds->text(QStringLiteral("Nome")), QStringLiteral("Bruno"));
        // Refresh: the whole table in its base order.
        QTest::mouseClick(m_w->BtnRefreh, Qt::LeftButton);
        QVERIFY(!m_w->filtroAtivo);
        QCOMPARE(m_ds->commandText(), QStringLiteral("select * from [Teste]"));
        QCOMPARE(m_ds->recordCount(), 8);
        QCOMPARE(m_ds->text(QStringLiteral("Nome")), QStringLiteral("Maria"));
        QVERIFY(!m_w->PQuant->property("corVermelha").toBool());
        // Unfiltered sorting uses the whole table, accented names with their letter.
        emit m_w->DBLG->titleClicked(QStringLiteral("Nome"));
        QCOMPARE(m_ds->commandText(), QStringLiteral("SELECT * FROM [Teste] order by [Nome]"));
        QStringList nomes;
        for (qint64 r = 0; r < m_ds->recordCount(); ++r)
            nomes << sql::displayText(m_ds->valueAt(r, m_ds->fieldIndex(QStringLiteral("Nome"))));
        QCOMPARE(nomes, (QStringList{"Ana", "Bruno", "Carla", "Élida", "João", "Maria", "Pedro", "Zeca"}));
    }

    void sortErrorLeavesTheListClosed()
    {
        openWindow(3);
        // Sorting by a column that does not exist shows one message and leaves the dataset closed
        // and the counter at zero; Refresh opens it again.
        emit m_w->DBLG->titleClicked(QStringLiteral("Coluna Nenhuma"));
        QCOMPARE(dialogs().messages().size(), 1);
        QVERIFY(!m_ds->isOpen());
        QCOMPARE(m_w->LReg->text(), QStringLiteral("0 de 0"));
        QTest::mouseClick(m_w->BtnRefreh, Qt::LeftButton);
        QVERIFY(m_ds->isOpen());
        QCOMPARE(m_w->LReg->text(), QStringLiteral("1 de 3"));
    }

    void filterHandOffAndLeaving()
    {
        openWindow(8);
        QString modo;
        // The opener is a static hook that stands in for the search window. It receives the window
        // and its search mode. A failed QCOMPARE in the lambda returns only from the lambda, but
        // the failure is still recorded.
        RecordWindow::setSearchOpener([&](RecordWindow& w, const QString& mode) {
            modo = mode;
            QCOMPARE(w.filtroPronto(), 0);
            QVERIFY(w.BtnFiltrar->property("corVermelha").toBool());
            w.aplicarFiltro(QStringLiteral("select * from [Teste] where Valor >= 40"));
            // The hook gives control back by calling pesquisaFechada() after applying its filter,
            // which brings filtroPronto() back to 1.
            w.pesquisaFechada();
        });
        QTest::mouseClick(m_w->BtnFiltrar, Qt::LeftButton);
        // The hook is cleared right after the click, because it is static and would otherwise
        // reach later tests.
        RecordWindow::setSearchOpener(nullptr);
        QCOMPARE(modo, QStringLiteral("TESTE"));
        QCOMPARE(m_office->ctx().shared().Tabela_Pesquisa, QStringLiteral("Teste"));
        QCOMPARE(m_w->filtroPronto(), 1);
        QVERIFY(m_w->BtnFechar->isVisibleTo(m_w.get()));
        QCOMPARE(m_w->LReg->text(), QStringLiteral("1 de 5"));
        // Leave the filter from the third of its rows: the same record in the full list.
        m_ds->setRecNo(3);
        const int codigo = m_ds->value(QStringLiteral("Código")).toInt();
        QTest::mouseClick(m_w->BtnFechar, Qt::LeftButton);
        QVERIFY(m_w->BtnFechar->isHidden());
        QCOMPARE(m_ds->recordCount(), 8);
        QCOMPARE(m_ds->value(QStringLiteral("Código")).toInt(), codigo);
        QCOMPARE(m_w->LReg->text(), QStringLiteral("%1 de 8").arg(codigo));
        QCOMPARE(m_w->Pag_Control->currentIndex(), 0);
        QVERIFY(!m_w->BtnFiltrar->property("corVermelha").toBool());
        QVERIFY(!m_w->PQuant->property("corVermelha").toBool());
    }

    void editModeEndsTheFilter()
    {
        openWindow(4);
        // Starting an alteration ends the filter: both filtroAtivo and sqlFiltro are cleared.
        m_w->aplicarFiltro(QStringLiteral("select * from [Teste] where Valor >= 20"));
        QVERIFY(m_w->filtroAtivo);
        QTest::mouseClick(m_w->B_Alt, Qt::LeftButton);
        QVERIFY(!m_w->filtroAtivo);
        QVERIFY(m_w->sqlFiltro.isEmpty());
    }

    void rowColours()
    {
        openWindow(6);
        // The list page is shown and the events processed so the grid is laid out and follows
        // record 3 before its viewport is grabbed.
        m_w->Pag_Control->setCurrentIndex(1);
        m_ds->setRecNo(3);
        QApplication::processEvents();
        const QImage img = m_w->DBLG->viewport()->grab().toImage();
        // Each colour is sampled one pixel inside the top-left corner of a cell's rectangle.
        auto colourAt = [&](int row, int column) {
            const QRect r = m_w->DBLG->visualRect(m_w->DBLG->datasetModel()->index(row, column));
            return QColor(img.pixel(r.left() + 1, r.top() + 1));
        };
        // Odd records (1, 3 and 5) take the fixed row colour, while even ones keep the grid's
        // normal base colour. The current record's focused cell has a colour of its own.
        QCOMPARE(colourAt(0, 1), colorFromBgr(12639424)); // record 1
        QCOMPARE(colourAt(1, 1), m_w->DBLG->palette().color(QPalette::Base)); // record 2: normal look
        QCOMPARE(colourAt(2, 0), colorFromBgr(8388608)); // record 3, the focused cell
        QCOMPARE(colourAt(2, 1), colorFromBgr(12639424)); // record 3, another cell
        QCOMPARE(colourAt(3, 1), m_w->DBLG->palette().color(QPalette::Base));
        QCOMPARE(colourAt(4, 2), colorFromBgr(12639424));
        img.save(QStringLiteral("/tmp/h5-recordwindow-colours.png"));
    }

    void gridAndDatasetShareTheRow()
    {
        openWindow(10);
        m_w->Pag_Control->setCurrentIndex(1);
        // Choosing grid row 6 moves the dataset to record 7, the counter and the fields with it.
        // Row i = 6 holds Élida.
        m_w->DBLG->setCurrentIndex(m_w->DBLG->datasetModel()->index(6, 1));
        QCOMPARE(m_ds->recNo(), 7);
        QCOMPARE(m_w->LReg->text(), QStringLiteral("7 de 10"));
        QCOMPARE(m_w->E_Nome->text(), QStringLiteral("Élida"));
        // The link works both ways: moving the dataset moves the grid's current row.
        m_ds->first();
        QCOMPARE(m_w->DBLG->currentIndex().row(), 0);
        // Double click shows the edit page.
        const QRect r = m_w->DBLG->visualRect(m_w->DBLG->datasetModel()->index(1, 1));
        // A single click only selects the row; the double click then switches back to the edit
        // page at index 0.
        QTest::mouseClick(m_w->DBLG->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(m_ds->recNo(), 2);
        QTest::mouseDClick(m_w->DBLG->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(m_w->Pag_Control->currentIndex(), 0);
    }

    void centring()
    {
        openWindow(2);
        // The odd width 1001 checks the halving of the spare width, which rounds down as integer
        // division does.
        for (int width : {900, 1001, 760}) {
            m_w->resize(width, 560);
            QApplication::processEvents();
            QCOMPARE(m_w->GB_Nav->x(), (m_w->Painel_Nav->width() - m_w->GB_Nav->width()) / 2);
            // The hidden confirmation panel is centred all the same.
            QCOMPARE(m_w->Painel_Conf->width(), m_w->width());
            QCOMPARE(m_w->GB_Conf->x(), (m_w->Painel_Conf->width() - m_w->GB_Conf->width()) / 2);
            QCOMPARE(m_w->GB_Dados->x(), (m_w->Pag_CE->width() - m_w->GB_Dados->width()) / 2);
        }
    }

    void datePicker()
    {
        openWindow(3);
        // The first row's date is 01/03/2006 and the second's is 02/03/2006, following makeTable.
        QCOMPARE(m_w->Dt_Data->date(), QDate(2006, 3, 1));
        QVERIFY(m_w->E_Data->isHidden());
        m_ds->next();
        QCOMPARE(m_w->Dt_Data->date(), QDate(2006, 3, 2));
        // An empty column leaves the picker on its date.
        QVERIFY(db().execute(QStringLiteral("UPDATE [Teste] SET Data = Null WHERE [Código] = 3")));
        // After the requery, the last row is key 3 with a null date, and the picker keeps 2 March
        // from the row before.
        QVERIFY(m_ds->requery());
        m_ds->last();
        QCOMPARE(m_w->Dt_Data->date(), QDate(2006, 3, 2));
        // Leaving the picker writes its date into the row being edited.
        QTest::mouseClick(m_w->B_Alt, Qt::LeftButton);
        m_w->Dt_Data->setFocus();
        m_w->Dt_Data->setDate(QDate(2007, 12, 25));
        // Moving the focus away from the picker is what writes its date into E_Data as
        // day/month/year text.
        m_w->E_Nome->setFocus();
        QCOMPARE(m_w->E_Data->text(), QStringLiteral("25/12/2007"));
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        // The raw value read back through sqlite3 is text in year-month-day form.
        QCOMPARE(m_office->sqlite3(QStringLiteral("SELECT Data FROM Teste WHERE \"Código\" = 3")),
                 QStringLiteral("2007-12-25"));
    }

    void dataAwareControls()
    {
        openWindow(2);
        QVERIFY(m_w->CB_Ativo->isChecked());
        QCOMPARE(m_w->E_Nome->maxLength(), 40);
        QTest::mouseClick(m_w->B_Alt, Qt::LeftButton);
        // In edit mode, the checkbox click writes false into the dataset at once, before any
        // confirmation.
        m_w->CB_Ativo->click();
        QCOMPARE(m_ds->value(QStringLiteral("Ativo")), QVariant(false));
        m_w->M_Obs->setFocus();
        QTest::keyClicks(m_w->M_Obs, QStringLiteral("nota"));
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        QCOMPARE(m_office->sqlite3(QStringLiteral("SELECT Ativo, Obs FROM Teste WHERE \"Código\" = 1")),
                 QStringLiteral("0|nota"));
    }

    // The static check compares the whole answer without regard to letter case, so an empty or a
    // longer answer fails.
    void passwordCheck_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("ok");
        QTest::newRow("exact") << "KT47PW" << true;
        QTest::newRow("lower") << "kt47pw" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("longer") << "KT47PWX" << false;
    }
    void passwordCheck()
    {
        QFETCH(QString, answer);
        QFETCH(bool, ok);
        QCOMPARE(RecordWindow::senhaConfere(answer), ok);
    }
};

// QTEST_MAIN creates the application and runs every private slot in turn. The moc include is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestRecordWindow)
#include "tst_recordwindow.moc"
