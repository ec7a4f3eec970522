// Rights on the controls of windows: the applier's lock and unlock for every
// kind of control, naInvisible against naDisabled, and the real windows that
// carry an applier.

#include "AccessTestUtil.h"

#include "access/core/UserControl.h"
#include "access/gui/AccessLayer.h"
#include "access/gui/TUCControls.h"
#include "registry/TFrm_Cad_Cid.h"
#include "registry/TFrm_Cad_Cla.h"
#include "app/shell/TFrm_Config.h"
#include "workflows/TForm_Cad_Fiscalizada.h"
#include "workflows/TForm_Cad_Func.h"
#include "workflows/TForm_Cad_Pavd.h"
#include "workflows/TForm_Cad_Radar.h"
#include "exchange/gui/TFrm_Xls.h"
#include "exchange/maintenance/TForm_Atu.h"
#include "tests/support/OfficeFixture.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace ulvex;
using namespace ulvex::testutil;
using ulvex::test::OfficeFixture;

namespace {

// A window with one control of every kind.
class Sample : public QWidget {
public:
    // The tests look up each control by the object name set here; Pag_Excel is tab index 1.
    Sample()
    {
        setObjectName("Sample");
        auto* layout = new QVBoxLayout(this);
        auto* bar = new QMenuBar(this);
        layout->setMenuBar(bar);
        QMenu* menu = bar->addMenu("Menu");
        menu->setObjectName("Opes1");
        item = menu->addAction("Item");
        item->setObjectName("Sair1");
        button = new QPushButton("B", this);
        button->setObjectName("B_Ins");
        layout->addWidget(button);
        hiddenByWindow = new QPushButton("C", this);
        hiddenByWindow->setObjectName("B_Conf");
        // Hidden by the window before any lock, so windowHiddenControlStaysHidden can check that
        // unlocking does not show it.
        hiddenByWindow->hide();
        layout->addWidget(hiddenByWindow);
        tabs = new QTabWidget(this);
        page = new QWidget;
        page->setObjectName("Pag_Excel");
        tabs->addTab(new QWidget, "Um");
        tabs->addTab(page, "Excel");
        layout->addWidget(tabs);
        field = new QLineEdit("valor", this);
        field->setObjectName("DBEdit1");
        // The field carrying this property is the one lockAndUnlock expects to turn read-only and
        // show placeholder text when locked.
        field->setProperty("ulvexDataField", true);
        layout->addWidget(field);
    }
    QAction* item;
    QPushButton* button;
    QPushButton* hiddenByWindow;
    QTabWidget* tabs;
    QWidget* page;
    QLineEdit* field;
};

} // namespace

class TestWindowRights : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lockAndUnlock_data();
    void lockAndUnlock();
    void windowHiddenControlStaysHidden();
    void appliersLeaveWithTheirWindow();
    void citiesWindow();
    void registryWindow();
    void inspectedEntitiesWindow();
    void configurationDialog();
    void workflowWindows_data();
    void workflowWindows();
    void importWindow();
    void repairWindow_data();
    void repairWindow();

private:
    std::unique_ptr<OfficeFixture> m_office;
    std::unique_ptr<TUserControl> m_core;
    // Id of the user ana, added in init, who holds only the rights each test grants.
    int m_user = 0;
};

void TestWindowRights::initTestCase()
{
    // Runs once, before the first test.
    ulvex::test::quietOffscreen();
}

// The users database path is stored in CUser before TUserControl is built from the context. The
// auto start is turned off before ensureReady, which prepares the store so ana can be added.
void TestWindowRights::init()
{
    m_office = std::make_unique<OfficeFixture>();
    QVERIFY2(m_office->ok(), qPrintable(m_office->error()));
    const QString users = ulvex::testutil::usersLocation(m_office->path(QString()), QStringLiteral("usuarios.db"));
    QVERIFY(createEmptyDatabase(users));
    m_office->ctx().config().CUser = users;
    m_core = std::make_unique<TUserControl>(m_office->ctx());
    m_core->disableAutoStart();
    new AccessLayer(*m_core, nullptr);
    QVERIFY(m_core->ensureReady().ok());
    QVERIFY(m_core->AddUser("ana", "k7Lp2", false, 0, "", "Ana", &m_user).ok());
}

// The core is built from the office context, so it goes first.
void TestWindowRights::cleanup()
{
    m_core.reset();
    m_office.reset();
}

void TestWindowRights::lockAndUnlock_data()
{
    QTest::addColumn<int>("notAllowed");
    QTest::newRow("naDisabled") << int(naDisabled);
    QTest::newRow("naInvisible") << int(naInvisible);
}

// While locked, every control is disabled, and visible only under naDisabled; the field turns
// read-only and shows "(Campo Bloqueado)". Unlocking brings back the enabled state, the visibility
// and the text "valor".
void TestWindowRights::lockAndUnlock()
{
    QFETCH(int, notAllowed);
    const auto na = TUCNotAllowed(notAllowed);
    const bool invisible = na == naInvisible;
    Sample w;
    // Shown so that isVisible reflects each control's own state; controls in a window never shown
    // report not visible.
    w.show();
    for (const char* name : {"Opes1", "Sair1", "B_Ins", "Pag_Excel", "DBEdit1"})
        TUCControls::setLocked(w.findChild<QObject*>(name), true, na);
    QCOMPARE(w.item->isEnabled(), false);
    QCOMPARE(w.item->isVisible(), !invisible);
    QMenu* menu = w.findChild<QMenu*>("Opes1");
    QCOMPARE(menu->menuAction()->isEnabled(), false);
    QCOMPARE(menu->menuAction()->isVisible(), !invisible);
    QCOMPARE(w.button->isEnabled(), false);
    QCOMPARE(w.button->isVisible(), !invisible);
    QCOMPARE(w.tabs->isTabEnabled(1), false);
    QCOMPARE(w.tabs->isTabVisible(1), !invisible);
    QCOMPARE(w.field->isReadOnly(), true);
    QCOMPARE(w.field->text(), QStringLiteral("(Campo Bloqueado)"));
    QCOMPARE(w.field->isVisible(), !invisible);
    QVERIFY(TUCControls::isLocked(w.button));
    // Locking twice changes nothing more; unlocking restores everything.
    TUCControls::setLocked(w.field, true, na);
    for (const char* name : {"Opes1", "Sair1", "B_Ins", "Pag_Excel", "DBEdit1"})
        TUCControls::setLocked(w.findChild<QObject*>(name), false, na);
    QVERIFY(w.item->isEnabled() && w.item->isVisible());
    QVERIFY(menu->menuAction()->isEnabled() && menu->menuAction()->isVisible());
    QVERIFY(w.button->isEnabled() && w.button->isVisible());
    QVERIFY(w.tabs->isTabEnabled(1) && w.tabs->isTabVisible(1));
    QVERIFY(!w.field->isReadOnly());
    QCOMPARE(w.field->text(), QStringLiteral("valor"));
    QVERIFY(w.field->isVisible());
    QVERIFY(!TUCControls::isLocked(w.button));
}

// Unlocking brings back only the state the lock changed: the button the window hid stays hidden,
// and a button the window disabled stays disabled when unlocked without ever being locked.
void TestWindowRights::windowHiddenControlStaysHidden()
{
    Sample w;
    w.show();
    TUCControls::setLocked(w.hiddenByWindow, true, naInvisible);
    TUCControls::setLocked(w.hiddenByWindow, false, naInvisible);
    QVERIFY(w.hiddenByWindow->isHidden());
    QVERIFY(w.hiddenByWindow->isEnabled());
    // A control the layer never locked keeps the window's state on unlock.
    w.button->setEnabled(false);
    TUCControls::setLocked(w.button, false, naDisabled);
    QVERIFY(!w.button->isEnabled());
}

void TestWindowRights::appliersLeaveWithTheirWindow()
{
    // ana holds no rights, so every control the window's applier covers is locked.
    QVERIFY(m_core->CheckCredentials("ana", "k7Lp2"));
    {
        Sample w;
        m_core->attach(&w, "Form_Cad_Fiscalizada", naInvisible);
        QCOMPARE(m_core->appliers().size(), 1);
        // Attaching again does not add a second applier.
        attachRights(m_office->ctx(), &w, "Form_Cad_Fiscalizada", naInvisible);
        // attachRights for a window that already has an applier leaves the count at one.
        QCOMPARE(m_core->appliers().size(), 1);
        QVERIFY(TUCControls::of(&w));
        QCOMPARE(TUCControls::of(&w)->notAllowed(), naInvisible);
        QVERIFY(w.findChild<QWidget*>("Pag_Excel"));
        QVERIFY(!w.tabs->isTabVisible(1)); // Pag_Excel is one of its controls
    }
    // Once w leaves scope and is destroyed, its applier is removed from the core's list.
    QVERIFY(m_core->appliers().isEmpty());
}

// Only B_Ins is granted; the other buttons are disabled but stay visible because this window uses
// naDisabled.
void TestWindowRights::citiesWindow()
{
    QVERIFY(m_core->GrantExtraRight(m_user, "B_Ins", "Frm_Cad_Cid").ok());
    QVERIFY(m_core->CheckCredentials("ana", "k7Lp2"));
    TFrm_Cad_Cid w(m_office->ctx());
    w.show();
    QVERIFY(TUCControls::of(&w));
    QCOMPARE(TUCControls::of(&w)->formName(), QStringLiteral("Frm_Cad_Cid"));
    QVERIFY(w.B_Ins->isEnabled());
    QVERIFY(!w.B_Alt->isEnabled());
    QVERIFY(!w.B_Del->isEnabled());
    QVERIFY(w.B_Del->isVisible()); // naDisabled
    // Nobody logged in: the window's controlled buttons are locked.
    struct NoLogin : AccessUi {
        bool login(TUserControl&) override { return false; }
        void terminate() override {}
        QStringList closeSessionWindows() override { return {}; }
    } ui;
    m_core->setUi(&ui);
    m_core->EndSession();
    // With no session, even the granted button is locked again in the open window.
    QVERIFY(!w.B_Ins->isEnabled());
    QVERIFY(w.B_Ins->isVisible());
}

// Only B_Alt is granted; the Correes1 menu, not granted, is disabled but still shown.
void TestWindowRights::registryWindow()
{
    QVERIFY(m_core->GrantExtraRight(m_user, "B_Alt", "Frm_Cad_Cla").ok());
    QVERIFY(m_core->CheckCredentials("ana", "k7Lp2"));
    TFrm_Cad_Cla w(m_office->ctx());
    w.show();
    QVERIFY(TUCControls::of(&w));
    QVERIFY(w.findChild<QPushButton*>("B_Alt")->isEnabled());
    QVERIFY(!w.findChild<QPushButton*>("B_Ins")->isEnabled());
    QVERIFY(!w.findChild<QPushButton*>("B_Del")->isEnabled());
    QMenu* correcoes = w.findChild<QMenu*>("Correes1");
    QVERIFY(correcoes);
    QVERIFY(!correcoes->menuAction()->isEnabled());
    QVERIFY(correcoes->menuAction()->isVisible());
}

// This window uses naInvisible, so every control ana lacks is both disabled and hidden, including
// the Excel tab.
void TestWindowRights::inspectedEntitiesWindow()
{
    QVERIFY(m_core->GrantExtraRight(m_user, "B_Ins", "Form_Cad_Fiscalizada").ok());
    QVERIFY(m_core->GrantExtraRight(m_user, "Lacrado1", "Form_Cad_Fiscalizada").ok());
    QVERIFY(m_core->CheckCredentials("ana", "k7Lp2"));
    TForm_Cad_Fiscalizada w(m_office->ctx());
    w.show();
    QVERIFY(TUCControls::of(&w));
    QCOMPARE(TUCControls::of(&w)->notAllowed(), naInvisible);
    QVERIFY(w.B_Ins->isEnabled() && w.B_Ins->isVisible());
    // Not allowed: disabled and hidden.
    for (QPushButton* b : {w.B_Alt, w.B_Del, w.BtnFiltrar, w.BitBtn2})
        QVERIFY(!b->isEnabled() && b->isHidden());
    QVERIFY(w.Lacrado1->isEnabled() && w.Lacrado1->isVisible());
    QVERIFY(!w.MBA1->isEnabled() && !w.MBA1->isVisible());
    QVERIFY(!w.Opes1->menuAction()->isVisible());
    QVERIFY(!w.itensAno[5]->isVisible()); // Ano 2006
    QVERIFY(!w.Pag_Control->isTabVisible(w.Pag_Control->indexOf(w.Pag_Excel)));
    QVERIFY(w.RB_Pesquisa->isHidden());
}

// Only E_Banco is granted; E_Acesso is disabled but still shown.
void TestWindowRights::configurationDialog()
{
    QVERIFY(m_core->GrantExtraRight(m_user, "E_Banco", "Frm_Config").ok());
    QVERIFY(m_core->CheckCredentials("ana", "k7Lp2"));
    TFrm_Config w(m_office->ctx());
    w.show();
    QVERIFY(TUCControls::of(&w));
    QVERIFY(w.findChild<QLineEdit*>("E_Banco")->isEnabled());
    QVERIFY(!w.findChild<QLineEdit*>("E_Acesso")->isEnabled());
    QVERIFY(w.findChild<QLineEdit*>("E_Acesso")->isVisible()); // naDisabled
}

// Each window is opened with B_Ins granted on its own form name.
void TestWindowRights::workflowWindows_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("PAVD requests") << "Form_Cad_Pavd";
    QTest::newRow("pending complaints") << "Form_Cad_Radar";
    QTest::newRow("employees") << "Form_Cad_Func";
}

// Builds the window named by the data row. Each of them attaches under that form name with
// naDisabled, so the buttons it lacks stay visible.
void TestWindowRights::workflowWindows()
{
    QFETCH(QString, form);
    QVERIFY(m_core->GrantExtraRight(m_user, "B_Ins", form).ok());
    QVERIFY(m_core->CheckCredentials("ana", "k7Lp2"));
    std::unique_ptr<QWidget> w;
    if (form == QLatin1String("Form_Cad_Pavd"))
        w = std::make_unique<TForm_Cad_Pavd>(m_office->ctx());
    else if (form == QLatin1String("Form_Cad_Radar"))
        w = std::make_unique<TForm_Cad_Radar>(m_office->ctx());
    else
        w = std::make_unique<TForm_Cad_Func>(m_office->ctx());
    w->show();
    QVERIFY(TUCControls::of(w.get()));
    QCOMPARE(TUCControls::of(w.get())->formName(), form);
    QCOMPARE(TUCControls::of(w.get())->notAllowed(), naDisabled);
    QVERIFY(w->findChild<QPushButton*>("B_Ins")->isEnabled());
    for (const char* name : {"B_Alt", "B_Del"}) {
        QPushButton* b = w->findChild<QPushButton*>(name);
        QVERIFY(!b->isEnabled());
        QVERIFY(b->isVisible()); // naDisabled
    }
}

// Without a grant BtnGravar is disabled but shown, while BtnAbrir stays enabled. After the grant,
// ana logs in again and a new window is opened, and that window has BtnGravar enabled.
void TestWindowRights::importWindow()
{
    QVERIFY(m_core->CheckCredentials("ana", "k7Lp2"));
    {
        TFrm_Xls w(m_office->ctx());
        w.show();
        QVERIFY(TUCControls::of(&w));
        QCOMPARE(TUCControls::of(&w)->formName(), QStringLiteral("Frm_Xls"));
        QVERIFY(!w.BtnGravar->isEnabled());
        QVERIFY(w.BtnGravar->isVisible()); // naDisabled
        QVERIFY(w.BtnAbrir->isEnabled());
    }
    QVERIFY(m_core->GrantExtraRight(m_user, "BtnGravar", "Frm_Xls").ok());
    QVERIFY(m_core->CheckCredentials("ana", "k7Lp2"));
    TFrm_Xls w(m_office->ctx());
    w.show();
    QVERIFY(w.BtnGravar->isEnabled());
}

void TestWindowRights::repairWindow_data()
{
    QTest::addColumn<bool>("granted");
    QTest::newRow("with the right") << true;
    QTest::newRow("without it") << false;
}

// Button1 is enabled exactly when the right was granted, and stays visible either way.
void TestWindowRights::repairWindow()
{
    QFETCH(bool, granted);
    if (granted)
        QVERIFY(m_core->GrantExtraRight(m_user, "Button1", "Form_Atu").ok());
    QVERIFY(m_core->CheckCredentials("ana", "k7Lp2"));
    TForm_Atu w(m_office->ctx());
    w.show();
    QVERIFY(TUCControls::of(&w));
    QCOMPARE(w.Button1->isEnabled(), granted);
    QVERIFY(w.Button1->isVisible()); // naDisabled
}

// QTEST_MAIN creates a QApplication, which the widget tests need; the moc include is needed for
// the Q_OBJECT class in this .cpp.
QTEST_MAIN(TestWindowRights)
#include "tst_windowrights.moc"
