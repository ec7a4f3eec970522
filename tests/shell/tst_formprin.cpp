// The main window driven offscreen: menu tree, status bar, caption, keys,
// the folder-cover box, the colour popup and the show steps.

#include "OnModal.h"
#include "ShellFixture.h"

#include "core/Colors.h"
#include "core/Config.h"
#include "core/Version.h"
#include "app/shell/ShellPictures.h"
#include "app/shell/TFormPrin.h"
#include "app/shell/TFrm_Config.h"
#include "app/shell/TFrm_Sobre.h"
#include "app/shell/TFrm_Splash.h"
#include "widgets/PanelColor.h"
#include "widgets/PictureBox.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>

#include <functional>

using namespace ulvex;
using ulvex::testing::ShellFixture;
using Kind = ScriptedDialogService::Kind;

namespace {

using ulvex::testing::onModal;

// A stand-in for a later window: a top-level widget with named panels.
class FakeWindow : public QWidget {
public:
    // Each name in panels becomes a direct child widget with that object name, painted white, so a
    // test can find a panel by name and tell a recoloured one from an untouched one.
    explicit FakeWindow(const QStringList& panels)
    {
        // The panels are parented straight to the window with no layout; only their names and
        // colours matter to the tests, not where they sit.
        auto* layoutless = this;
        for (const QString& p : panels) {
            auto* w = new QWidget(layoutless);
            w->setObjectName(p);
            setPanelColor(w, Qt::white);
        }
        resize(200, 100);
    }
};

} // namespace

// Each test function builds a fresh fixture in init and drops the form and fixture in cleanup, so
// no setting, dialog answer or shared state carries over from one test or data row to the next.
class TestFormPrin : public QObject {
    Q_OBJECT

private:
    // Declared before w; the form is built from *f->ctx and must not outlive it.
    std::unique_ptr<ShellFixture> f;
    std::unique_ptr<TFormPrin> w;

    // Replaces any earlier form, so a test can change settings on the fixture first and then build
    // the window from them.
    TFormPrin& create()
    {
        w = std::make_unique<TFormPrin>(*f->ctx);
        return *w;
    }
    // Builds the form only if create() has not run yet, so settings made between create() and this
    // call still reach the show steps.
    TFormPrin& showActive()
    {
        if (!w)
            create();
        w->show();
        QApplication::setActiveWindow(w.get());
        w->activateWindow();
        // The result is ignored, so this returns even if activation does not happen within the
        // wait; tests that depend on activation check it themselves.
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(w.get());
        return *w;
    }
    // Returns null if no child named Painel_Prin exists, which makes the colour checks below fail
    // instead of passing silently.
    QWidget* panel() const { return w->findChild<QWidget*>(QStringLiteral("Painel_Prin")); }

private slots:
    // Qt runs init and cleanup around every data row as well as every test function, so each row
    // gets its own temporary folder and settings.
    void init()
    {
        f = std::make_unique<ShellFixture>();
        QVERIFY(f->dir.isValid());
    }
    void cleanup()
    {
        // The form goes first because it holds a reference into the fixture's context.
        w.reset();
        f.reset();
    }

    // The row tag is the action's object name and parent is the object name of the item whose
    // submenu holds it; an empty parent means the item sits directly on the menu bar.
    void menuItems_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("caption");

        // Captions are read as UTF-8 because several carry accented letters, and they keep their
        // '&' mnemonic markers, since the comparison is against QAction::text().
        auto row = [](const char* name, const char* parent, const char* caption) {
            QTest::newRow(name) << QString::fromLatin1(parent) << QString::fromUtf8(caption);
        };
        row("Cadastro1", "", "&Cadastro");
        row("CadastrodeClandestinasSQL1", "Cadastro1", "C&landestinas");
        row("Cad_Fiscal", "Cadastro1", "&Fiscalizações");
        row("Pavd", "Cadastro1", "&PAVDs");
        row("DennciasPendentesRADAR1", "Cadastro1", "&Denúncias");
        row("ratamentodeDenncias2", "DennciasPendentesRADAR1", "Cadastro eTratamento de Denúncias");
        row("DennciasaReceber1", "DennciasPendentesRADAR1", "Denúncias a Receber no Radar");
        row("ImportarTabelasExcel1", "Cadastro1", "Importar &Tabelas Excel");
        row("Cidades1", "Cadastro1", "C&idades");
        row("Funcionrios1", "Cadastro1", "F&uncionários");
        row("ImPressos1", "Cadastro1", "Im&Pressos");
        row("Envelopes1", "ImPressos1", "Envelopes");
        row("CapasdePastas1", "ImPressos1", "Capas de Pastas");
        row("Sair1", "Cadastro1", "&Sair");
        row("ratamentodeDenncias1", "", "&Relatórios");
        row("ImpressodeEtiquetaparaPastas1", "ratamentodeDenncias1", "Etiqueta para Pastas");
        row("Geral1", "ratamentodeDenncias1", "Lista Geral");
        row("Apreendidas1", "ratamentodeDenncias1", "Apreendidas");
        row("Lacradas1", "ratamentodeDenncias1", "Lacradas");
        row("Qualificadas1", "ratamentodeDenncias1", "Qualificadas");
        row("Desativadas1", "ratamentodeDenncias1", "Desativadas");
        row("Fiscalizadas1", "ratamentodeDenncias1", "Local Fechado");
        row("NoLocalizado1", "ratamentodeDenncias1", "Não Localizado");
        row("AmparadoJudicialmente1", "ratamentodeDenncias1", "Amparado Judicialmente");
        row("GernciaArquivos1", "", "Gerenciar &Arquivos");
        row("CriarTabela1", "GernciaArquivos1", "Manutenção de Tabela");
        row("UlvexExplorer1", "GernciaArquivos1", "Ulvex Explorer");
        row("LimparTabela1", "GernciaArquivos1", "Limpar Tabela");
        row("Configurao1", "", "Con&figuração");
        row("Opes1", "Configurao1", "Opções");
        row("Update1", "Configurao1", "Update");
        row("Segurana1", "", "&Segurança");
        row("ControledeUsurios1", "Segurana1", "Cadastro de Usuários");
        row("PerfildeUsurios1", "Segurana1", "Perfil de Usuários");
        row("LogDoSistema1", "Segurana1", "Log Do Sistema");
        row("rocarSenha1", "Segurana1", "Trocar Senha");
        row("FazerLogoff1", "Segurana1", "Fazer Logoff");
        row("Sobre1", "", "S&obre");
        row("Ajuda1", "Sobre1", "Ajuda");
        row("Sobre2", "Sobre1", "Sobre");
        row("Sair2", "", "&Sair");
    }
    void menuItems()
    {
        QFETCH(QString, parent);
        QFETCH(QString, caption);
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        TFormPrin& form = create();

        // Asking for exactly one match fails if two actions share this object name.
        const QList<QAction*> found = form.findChildren<QAction*>(name);
        QCOMPARE(found.size(), 1);
        QAction* item = found.first();
        QCOMPARE(item->text(), caption);
        QVERIFY(form.menuItems().contains(item));

        // Its place in the tree.
        if (parent.isEmpty()) {
            QVERIFY(form.menuBar()->actions().contains(item));
        } else {
            // The parent is looked up through menuItem by name, and its action must own a submenu
            // that lists this item.
            QAction* owner = form.menuItem(parent);
            QVERIFY(owner);
            QVERIFY(owner->menu());
            QVERIFY(owner->menu()->actions().contains(item));
        }
    }

    // The 41 named items are the same 41 rows listed in menuItems_data, so together the two tests
    // pin down the whole tree.
    void menuTreeIsComplete()
    {
        TFormPrin& form = create();
        QCOMPARE(form.menuBar()->objectName(), QStringLiteral("MenuPrin"));
        // Every item is named, and no name is used twice.
        QStringList names;
        for (QAction* a : form.menuItems()) {
            QVERIFY2(!a->objectName().isEmpty(), qPrintable(a->text()));
            names << a->objectName();
        }
        // Counting before and after removeDuplicates shows that no object name repeats: a
        // duplicate would drop the second count below 41.
        QCOMPARE(names.size(), 41);
        names.removeDuplicates();
        QCOMPARE(names.size(), 41);
        // Alt+X belongs to the first Sair item, which is what altXCloses relies on.
        QCOMPARE(form.menuItem(QStringLiteral("Sair1"))->shortcut(),
                 QKeySequence(Qt::ALT | Qt::Key_X));
    }

    // The popup PM1 has its own three items; popupItems checks that none of them is in
    // menuItems(), so they are not part of the 41.
    void popupItems_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::newRow("AlterarCores1") << QStringLiteral("Cores Painel Dados");
        QTest::newRow("CoresPainelBotes1") << QStringLiteral("Cores Painel Botões");
        QTest::newRow("Fontes1") << QStringLiteral("Alterar Fontes");
    }
    void popupItems()
    {
        QFETCH(QString, caption);
        TFormPrin& form = create();
        QCOMPARE(form.PM1()->objectName(), QStringLiteral("PM1"));
        QAction* a = form.PM1()->findChild<QAction*>(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(a);
        QCOMPARE(a->text(), caption);
        QVERIFY(!form.menuItems().contains(a));
    }

    // The week of 7 to 13 January 2024 runs from Sunday to Saturday, which covers every name once;
    // 29 February 2008 checks a leap day.
    void diaSemana_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name");
        QTest::newRow("sunday") << QDate(2024, 1, 7) << QStringLiteral("Domingo");
        QTest::newRow("monday") << QDate(2024, 1, 8) << QStringLiteral("Segunda feira");
        QTest::newRow("tuesday") << QDate(2024, 1, 9) << QStringLiteral("Terça feira");
        QTest::newRow("wednesday") << QDate(2024, 1, 10) << QStringLiteral("Quarta feira");
        QTest::newRow("thursday") << QDate(2024, 1, 11) << QStringLiteral("Quinta feira");
        QTest::newRow("friday") << QDate(2024, 1, 12) << QStringLiteral("Sexta feira");
        QTest::newRow("saturday") << QDate(2024, 1, 13) << QStringLiteral("Sabado");
        QTest::newRow("leap day") << QDate(2008, 2, 29) << QStringLiteral("Sexta feira");
    }
    void diaSemana()
    {
        QFETCH(QDate, date);
        QFETCH(QString, name);
        // dateText is the weekday name, a space and the date as dd/MM/yyyy, so 7 January 2024
        // gives "Domingo 07/01/2024".
        QCOMPARE(TFormPrin::Dia_Semana(date), name);
        QCOMPARE(TFormPrin::dateText(date), name + u' ' + date.toString(QStringLiteral("dd/MM/yyyy")));
    }

    void statusBar()
    {
        TFormPrin& form = showActive();
        auto* bar = form.findChild<QStatusBar*>(QStringLiteral("StBar"));
        QVERIFY(bar);
        // Expected widths of status panels 0 to 3, looked up by the names StBar_Painel0 to
        // StBar_Painel3.
        const int widths[4] = {200, 200, 200, 100};
        for (int i = 0; i < 4; ++i) {
            auto* label = bar->findChild<QLabel*>(QStringLiteral("StBar_Painel%1").arg(i));
            QVERIFY(label);
            QCOMPARE(label->width(), widths[i]);
        }
        QCOMPARE(form.statusText(0), TFormPrin::dateText(QDate::currentDate()));
        QCOMPARE(form.statusText(1), QStringLiteral("Usuário: fiscal.teste"));
        QCOMPARE(form.statusText(3), QString());

        // Panel 2 always starts with "IP: ". An empty address after that four-character prefix is
        // accepted; any address shown must parse as IPv4 with three dots.
        const QString ip = form.statusText(2);
        QVERIFY(ip.startsWith(QStringLiteral("IP: ")));
        const QString address = ip.mid(4);
        if (!address.isEmpty()) {
            QHostAddress parsed;
            QVERIFY2(parsed.setAddress(address), qPrintable(address));
            QCOMPARE(parsed.protocol(), QAbstractSocket::IPv4Protocol);
            QCOMPARE(address.count(u'.'), 3);
        }

        // A new login shows the new user.
        f->user = QStringLiteral("maria");
        // refreshUsuario reads the fixture's current user again; with an empty user the text keeps
        // its trailing space after the colon.
        form.refreshUsuario();
        QCOMPARE(form.statusText(1), QStringLiteral("Usuário: maria"));
        f->user.clear();
        form.refreshUsuario();
        QCOMPARE(form.statusText(1), QStringLiteral("Usuário: "));
    }

    void caption()
    {
        TFormPrin& form = create();
        // Before the first show the title has no version; showing it appends " Versão " and the
        // four-part program version.
        QCOMPARE(form.windowTitle(), QStringLiteral("Controle de Emissoras Não Outorgadas."));
        showActive();
        const QString version = QString::fromLatin1(programVersion());
        QCOMPARE(version.split(u'.').size(), 4);
        QCOMPARE(form.windowTitle(),
                 QStringLiteral("Controle de Emissoras Não Outorgadas. Versão ") + version);
        // A second show does not add the version again.
        form.hide();
        form.show();
        QCOMPARE(form.windowTitle(),
                 QStringLiteral("Controle de Emissoras Não Outorgadas. Versão ") + version);
    }

    void escapeClosesMainWindow()
    {
        TFormPrin& form = showActive();
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
    }

    // The dialog closes itself on Escape; the main window must not take that key as its own close
    // request.
    void escapeInChildWindowDoesNot()
    {
        TFormPrin& form = showActive();
        QDialog child(&form);
        child.setObjectName(QStringLiteral("Child"));
        child.show();
        QApplication::setActiveWindow(&child);
        QVERIFY(QTest::qWaitForWindowActive(&child));
        QTest::keyClick(&child, Qt::Key_Escape);
        QVERIFY(!child.isVisible());
        QVERIFY(form.isVisible());
    }

    void altXCloses()
    {
        TFormPrin& form = showActive();
        QTest::keyClick(&form, Qt::Key_X, Qt::AltModifier);
        QVERIFY(!form.isVisible());
    }

    void sairItemsClose_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("Cadastro") << QStringLiteral("Sair1");
        QTest::newRow("top level") << QStringLiteral("Sair2");
    }
    void sairItemsClose()
    {
        QFETCH(QString, item);
        TFormPrin& form = showActive();
        form.menuItem(item)->trigger();
        QVERIFY(!form.isVisible());
    }

    // answered says whether an input answer is queued, handlerOk is what the cover handler
    // returns, expectedPasta is the folder the handler should receive (empty means it is not
    // called), and messages are the dialogs expected afterwards.
    void folderCover_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("handlerOk");
        QTest::addColumn<QString>("expectedPasta");
        QTest::addColumn<QStringList>("messages");

        QTest::newRow("cancelled") << false << QString() << true << QString() << QStringList();
        // An answer equal to the prompt's default text counts as no folder, just like a cancel or
        // an empty answer.
        QTest::newRow("default left")
            << true << QStringLiteral("Número da Pasta") << true << QString() << QStringList();
        QTest::newRow("empty") << true << QString() << true << QString() << QStringList();
        QTest::newRow("folder") << true << QStringLiteral("12/2006") << true
                                << QStringLiteral("12/2006") << QStringList();
        QTest::newRow("cover fails")
            << true << QStringLiteral("3/2007") << false << QStringLiteral("3/2007")
            << QStringList{QStringLiteral("Houve um ERRO, Favor contatar o Desenvolvedor")};
    }
    void folderCover()
    {
        QFETCH(bool, answered);
        QFETCH(QString, answer);
        QFETCH(bool, handlerOk);
        QFETCH(QString, expectedPasta);
        QFETCH(QStringList, messages);

        TFormPrin& form = create();
        QStringList asked;
        // The handler records every folder it is called with and reports success or failure from
        // the row; a false result leads to the single error message in the "cover fails" row.
        form.setFolderCoverHandler([&](const QString& pasta) {
            asked << pasta;
            return handlerOk;
        });
        if (answered)
            f->dialogs.answerInput(answer);
        form.menuItem(QStringLiteral("CapasdePastas1"))->trigger();

        // The prompt is asked exactly once in every row, whether or not a folder then comes of it.
        const auto inputs = f->dialogs.interactions(Kind::Input);
        QCOMPARE(inputs.size(), 1);
        QCOMPARE(inputs.first().title, QStringLiteral("CAPA DE PASTA"));
        QCOMPARE(inputs.first().text, QStringLiteral("Entre com Número da Pasta."));
        QCOMPARE(inputs.first().defaultText, QStringLiteral("Número da Pasta"));
        // For "12/2006" the handler sees ["12/2006"]; for the cancelled, empty and default-text
        // rows it is never called.
        QCOMPARE(asked, expectedPasta.isEmpty() ? QStringList() : QStringList{expectedPasta});
        QCOMPARE(f->dialogs.messages(), messages);
    }

    void commandTable()
    {
        TFormPrin& form = create();
        QAction* cidades = form.menuItem(QStringLiteral("Cidades1"));
        QVERIFY(!form.hasCommand(QStringLiteral("Cidades1")));
        // Triggering an item with no command registered opens no dialog and does nothing else that
        // the scripted dialogs can see.
        cidades->trigger(); // no window yet: nothing happens
        QVERIFY(f->dialogs.interactions().isEmpty());

        int runs = 0;
        // The command runs both from the menu action and from runCommand, which returns true when
        // a command exists.
        form.setCommand(QStringLiteral("Cidades1"), [&] { ++runs; });
        cidades->trigger();
        QCOMPARE(runs, 1);
        QVERIFY(form.runCommand(QStringLiteral("Cidades1")));
        QCOMPARE(runs, 2);
        // Setting an empty function removes the command, so runCommand then returns false and runs
        // nothing.
        form.setCommand(QStringLiteral("Cidades1"), {});
        QVERIFY(!form.runCommand(QStringLiteral("Cidades1")));
        QCOMPARE(runs, 2);
    }

    void logoffAndAccessLayerSignals()
    {
        TFormPrin& form = create();
        // The spies are attached before the first show so that an emission during showActive is
        // counted too.
        QSignalSpy start(&form, &TFormPrin::accessLayerStart);
        QSignalSpy logoff(&form, &TFormPrin::logoffRequested);
        showActive();
        // wait returns false if the signal has already fired before the call, so an existing count
        // of one is accepted as well; either way exactly one emission must follow.
        QVERIFY(start.wait(2000) || start.size() == 1);
        QCOMPARE(start.size(), 1);
        form.hide();
        form.show();
        // The short wait gives any queued emission from the second show time to arrive; the count
        // must stay at one.
        QTest::qWait(20);
        QCOMPARE(start.size(), 1);

        // Triggering Fazer Logoff emits logoffRequested synchronously, so the spy sees it without
        // waiting.
        form.menuItem(QStringLiteral("FazerLogoff1"))->trigger();
        QCOMPARE(logoff.size(), 1);
    }

    void telaAtivaOnShowAndActivation()
    {
        // Tela_Ativa is set to another screen first, so the check below shows that showing the
        // form writes FORMPRIN.
        f->ctx->shared().Tela_Ativa = QStringLiteral("CadCla");
        TFormPrin& form = showActive();
        QCOMPARE(f->ctx->shared().Tela_Ativa, QStringLiteral("FORMPRIN"));

        // A child window takes over the context; closing it gives it back.
        QWidget child(&form, Qt::Window);
        child.resize(100, 100);
        child.show();
        QApplication::setActiveWindow(&child);
        QVERIFY(QTest::qWaitForWindowActive(&child));
        // The value is dirtied again while the child is active; reactivating the main window after
        // the child closes must restore FORMPRIN.
        f->ctx->shared().Tela_Ativa = QStringLiteral("CadCla");
        child.close();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(f->ctx->shared().Tela_Ativa, QStringLiteral("FORMPRIN"));
    }

    // painelPrin is the Painel_Prin setting and formPrinPainel is FormPrin_Painel_Prin; -1 in
    // either column means the value is absent.
    void panelColourAtCreationAndShow_data()
    {
        QTest::addColumn<int>("painelPrin");
        QTest::addColumn<int>("formPrinPainel"); // -1: missing
        QTest::addColumn<int>("expected");
        // With no override the shown colour stays Painel_Prin; an override of 101 is ignored, any
        // other override wins after show, and with nothing set the panel uses 101 both at creation
        // and after show.
        QTest::newRow("override missing") << 12104799 << -1 << 12104799;
        QTest::newRow("override 101") << 0x00336699 << 101 << 0x00336699;
        QTest::newRow("override set") << 12104799 << 0x00102030 << 0x00102030;
        QTest::newRow("nothing set") << -1 << -1 << 101;
    }
    void panelColourAtCreationAndShow()
    {
        QFETCH(int, painelPrin);
        QFETCH(int, formPrinPainel);
        QFETCH(int, expected);
        if (painelPrin < 0)
            f->remove(QStringLiteral("Painel_Prin"));
        else
            f->integer(QStringLiteral("Painel_Prin"), painelPrin);
        if (formPrinPainel >= 0)
            f->integer(QStringLiteral("FormPrin_Painel_Prin"), formPrinPainel);

        TFormPrin& form = create();
        // At creation only Painel_Prin counts, falling back to 101; the override is applied only
        // by the show steps, which is why the colour is checked twice.
        QCOMPARE(panelColor(panel()), colorFromBgr(painelPrin < 0 ? 101 : painelPrin));
        showActive();
        QCOMPARE(panelColor(panel()), colorFromBgr(expected));
        Q_UNUSED(form);
    }

    void searchOptions_data()
    {
        QTest::addColumn<QString>("pesquisa");
        QTest::addColumn<QString>("exata");
        QTest::addColumn<bool>("manter");
        QTest::addColumn<bool>("pesquisaExata");
        // The fields start true here, so "unchanged" is visible.
        QTest::newRow("both off") << QStringLiteral("0") << QStringLiteral("0") << false << false;
        QTest::newRow("both on") << QStringLiteral("1") << QStringLiteral("1") << true << true;
        QTest::newRow("not numbers") << QStringLiteral("sim") << QString() << true << true;
        QTest::newRow("other numbers") << QStringLiteral("2") << QStringLiteral("-1") << true << true;
        QTest::newRow("mixed") << QStringLiteral("0") << QStringLiteral("x") << false << true;
    }
    void searchOptions()
    {
        QFETCH(QString, pesquisa);
        QFETCH(QString, exata);
        QFETCH(bool, manter);
        QFETCH(bool, pesquisaExata);
        f->text(QStringLiteral("Pesquisa"), pesquisa);
        if (exata.isEmpty())
            f->remove(QStringLiteral("PesquisaExata"));
        else
            f->text(QStringLiteral("PesquisaExata"), exata);
        f->ctx->shared().Manter_Pesquisa = true;
        f->ctx->shared().Pesquisa_Exata = true;
        showActive();
        QCOMPARE(f->ctx->shared().Manter_Pesquisa, manter);
        QCOMPARE(f->ctx->shared().Pesquisa_Exata, pesquisaExata);
    }

    // builtIn says whether the built-in background is expected, and messages is how many error
    // dialogs the chosen Img value should cause.
    void picture_data()
    {
        QTest::addColumn<QString>("img"); // "<file>" names a real picture in the temp folder
        QTest::addColumn<bool>("builtIn");
        QTest::addColumn<int>("messages");
        QTest::newRow("vazio") << QStringLiteral("vazio") << true << 0;
        QTest::newRow("missing value") << QString() << true << 0;
        QTest::newRow("picture file") << QStringLiteral("<file>") << false << 0;
        QTest::newRow("unreadable") << QStringLiteral("/nao/existe/fundo.jpg") << true << 1;
    }
    void picture()
    {
        QFETCH(QString, img);
        QFETCH(bool, builtIn);
        QFETCH(int, messages);
        if (img == QLatin1String("<file>")) {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::green);
            img = f->dir.filePath(QStringLiteral("fundo.png"));
            QVERIFY(image.save(img));
        }
        if (img.isEmpty())
            f->remove(QStringLiteral("Img"));
        else
            f->text(QStringLiteral("Img"), img);

        TFormPrin& form = showActive();
        auto* im = form.findChild<PictureBox*>(QStringLiteral("IM"));
        QVERIFY(im);
        // The built-in picture comes up once decoded; a picture file at once,
        // and the built-in one arriving later does not replace it.
        if (builtIn) {
            // The built-in picture is 1600x1000 and arrives only once decoded, so the check polls
            // instead of looking once.
            QTRY_COMPARE(im->pixmap().size(), QSize(1600, 1000));
        } else {
            QCOMPARE(im->pixmap().size(), QSize(40, 30));
            // Asking for the built-in background here and then waiting lets a late arrival happen;
            // the file picture must still be the one shown.
            shellpictures::background();
            QTest::qWait(50);
            QCOMPARE(im->pixmap().size(), QSize(40, 30));
        }
        QCOMPARE(f->dialogs.messages().size(), messages);
        if (messages) {
            // The one error message names the unreadable path, and the status bar and title show
            // that the later show steps still ran after the failure.
            QVERIFY(f->dialogs.messages().first().contains(img));
            // The remaining show steps ran.
            QVERIFY(form.statusText(1).startsWith(QStringLiteral("Usuário: ")));
            QVERIFY(form.windowTitle().contains(QStringLiteral(" Versão ")));
        }
    }

    // On the main window the colour dialog starts from the panel's current colour, and a chosen
    // colour goes to the panel and to Painel_Prin as a BGR integer.
    void alteraCorMainPanel()
    {
        TFormPrin& form = showActive();
        const QColor before = panelColor(panel());
        const QColor chosen(12, 34, 56);
        f->dialogs.answerColor(chosen);
        form.PM1()->findChild<QAction*>(QStringLiteral("AlterarCores1"))->trigger();

        // The data item sets Painel_Alvo to "CE" and the buttons item sets it to "NAV", even when
        // the dialog is then cancelled.
        QCOMPARE(f->ctx->shared().Painel_Alvo, QStringLiteral("CE"));
        QCOMPARE(panelColor(panel()), chosen);
        QCOMPARE(f->storedInt(QStringLiteral("Painel_Prin")), colorToBgr(chosen));
        QCOMPARE(f->dialogs.interactions(Kind::Color).first().initialColor, before);

        // Cancelled: nothing changes.
        f->dialogs.answerColor(std::nullopt);
        form.PM1()->findChild<QAction*>(QStringLiteral("CoresPainelBotes1"))->trigger();
        QCOMPARE(f->ctx->shared().Painel_Alvo, QStringLiteral("NAV"));
        QCOMPARE(panelColor(panel()), chosen);
        QCOMPARE(f->storedInt(QStringLiteral("Painel_Prin")), colorToBgr(chosen));

        // On the main window both colour items recolour its panel.
        const QColor other(90, 80, 70);
        f->dialogs.answerColor(other);
        form.PM1()->findChild<QAction*>(QStringLiteral("CoresPainelBotes1"))->trigger();
        QCOMPARE(panelColor(panel()), other);
        QCOMPARE(f->storedInt(QStringLiteral("Painel_Prin")), colorToBgr(other));
    }

    // tela is written to Tela_Ativa, windowClass is the class name the fake window is registered
    // under, active says which window gets focus, coloured lists panels expected to take the
    // colour, settings lists values that must then store it, and copied says whether the
    // configuration copy follows.
    void alteraCorTargets_data()
    {
        QTest::addColumn<QString>("tela");
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QStringList>("panels");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("coloured");
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<bool>("copied"); // the settings copy takes the colour too

        const QString dados = QStringLiteral("AlterarCores1");
        const QString botoes = QStringLiteral("CoresPainelBotes1");
        const QStringList three{QStringLiteral("Painel_Dados"), QStringLiteral("Painel_Nav"),
                                QStringLiteral("Painel_Conf")};

        auto row = [&](const char* tag, const char* tela, const char* windowClass,
                       const QStringList& panels, bool active, const QString& item,
                       const QStringList& coloured, const QStringList& settings, bool copied) {
            QTest::newRow(tag) << QString::fromLatin1(tela) << QString::fromLatin1(windowClass)
                               << panels << active << item << coloured << settings << copied;
        };
        // The search and registry rows colour their window while the main form is active, whereas
        // the general list colours its panels only when its own window is active, and rows with
        // tela "X" depend on their window being active.
        row("search", "LOC", "TFrmLoc", {"Painel"}, false, dados, {"Painel"}, {"FrmLoc_Painel"},
            false);
        row("general list active", "FORMREL", "TFormRel", {"Painel1", "Painel2"}, true, dados,
            {"Painel1", "Painel2"}, {"FormRel_Painel1", "FormRel_Painel2"}, false);
        row("general list not active", "FORMREL", "TFormRel", {"Painel1", "Painel2"}, false,
            dados, {}, {}, false);
        row("registry", "CadCla", "TFrm_Cad_Cla", {"Painel_Dados"}, false, dados,
            {"Painel_Dados"}, {"Frm_Cad_Cla_Painel_Dados"}, false);
        row("cities", "X", "TFrm_Cad_Cid", {"Painel_Dados"}, true, dados, {"Painel_Dados"},
            {"Frm_Cad_Cid_Painel_Dados"}, false);
        row("configuration", "X", "TFrm_Config", {"Painel_Dados"}, true, dados,
            {"Painel_Dados"}, {"Frm_Config_Painel"}, false);
        row("pavd", "X", "TForm_Cad_Pavd", {"Painel_Dados"}, true, dados, {"Painel_Dados"},
            {"Form_Cad_PAVD_Painel_Dados"}, false);
        // Fiscalizada and Denuncia windows carry three panels; the data item colours only
        // Painel_Dados and the buttons item only Painel_Nav, and both also update the
        // configuration copy.
        row("inspected data", "FRM_FISCALIZADA", "TForm_Cad_Fiscalizada", three, false, dados,
            {"Painel_Dados"}, {"Form_Cad_Fiscalizada_Painel_Dados"}, true);
        row("inspected buttons", "FRM_FISCALIZADA", "TForm_Cad_Fiscalizada", three, false,
            botoes, {"Painel_Nav"}, {"Form_Cad_Fiscalizada_Painel_Nav"}, true);
        row("complaints data", "X", "TForm_Cad_Denuncia", three, true, dados, {"Painel_Dados"},
            {"Form_Cad_Denuncia_Painel_Dados"}, true);
        row("complaints not active", "X", "TForm_Cad_Denuncia", three, false, botoes, {}, {},
            false);
    }
    void alteraCorTargets()
    {
        QFETCH(QString, tela);
        QFETCH(QString, windowClass);
        QFETCH(QStringList, panels);
        QFETCH(bool, active);
        QFETCH(QString, item);
        QFETCH(QStringList, coloured);
        QFETCH(QStringList, settings);
        QFETCH(bool, copied);

        TFormPrin& form = showActive();
        const QColor mainBefore = panelColor(panel());
        FakeWindow other(panels);
        // The fake window is registered under the class name, which is how the colour command
        // finds it.
        f->ctx->registerWindow(windowClass, &other);
        other.show();
        if (active) {
            QApplication::setActiveWindow(&other);
            QVERIFY(QTest::qWaitForWindowActive(&other));
        } else {
            QApplication::setActiveWindow(&form);
            QVERIFY(QTest::qWaitForWindowActive(&form));
        }
        // Tela_Ativa is set after activation, because activating the main form itself writes
        // FORMPRIN into it.
        f->ctx->shared().Tela_Ativa = tela;

        // The value names stored under kChave before the colour change; rows that expect no
        // setting compare against this list to show nothing new was written.
        const QStringList before = f->store->valueNames(QString::fromLatin1(kChave));
        const QColor chosen(200, 100, 50);
        f->dialogs.answerColor(chosen);
        QVERIFY(form.runCommand(item));

        for (const QString& p : panels) {
            auto* target = other.findChild<QWidget*>(p);
            // Panels not listed in coloured must still be the white they were given when the fake
            // window was built.
            QCOMPARE(panelColor(target), coloured.contains(p) ? chosen : QColor(Qt::white));
        }
        for (const QString& s : settings) {
            QCOMPARE(f->storedInt(s), colorToBgr(chosen));
            // Without the copy the configuration keeps reading 101 even though the store now holds
            // the new colour.
            QCOMPARE(f->ctx->config().colour(s), copied ? colorToBgr(chosen) : 101);
        }
        if (settings.isEmpty())
            QCOMPARE(f->store->valueNames(QString::fromLatin1(kChave)), before);
        // The main panel only follows "FORMPRIN".
        QCOMPARE(panelColor(panel()), mainBefore);
        // Colouring another window must leave the main panel and its stored Painel_Prin at
        // 12104799.
        QCOMPARE(f->storedInt(QStringLiteral("Painel_Prin")), 12104799);
        // Unregistered before the window is destroyed at the end of the scope.
        f->ctx->unregisterWindow(windowClass, &other);
    }

    void fonts()
    {
        TFormPrin& form = create();
        QFont chosen(QStringLiteral("DejaVu Serif"), 15);
        f->dialogs.answerFont(chosen);
        form.PM1()->findChild<QAction*>(QStringLiteral("Fontes1"))->trigger();
        // The chosen font reaches the form and its main panel but writes nothing to Painel_Prin; a
        // cancelled font dialog keeps the 15-point size.
        QCOMPARE(form.font().pointSize(), 15);
        QCOMPARE(panel()->font().pointSize(), 15);
        QCOMPARE(f->storedInt(QStringLiteral("Painel_Prin")), 12104799);

        f->dialogs.answerFont(std::nullopt);
        form.PM1()->findChild<QAction*>(QStringLiteral("Fontes1"))->trigger();
        QCOMPARE(form.font().pointSize(), 15);
    }

    void about()
    {
        f->integer(QStringLiteral("Frm_Sobre_Painel_Sobre"), 0x00F0CAA6);
        TFormPrin& form = showActive();
        QStringList seen;
        QColor colour;
        // The callback runs while the About box is modal, reads its name, three labels and panel
        // colour, then clicks OK so that trigger can return.
        onModal([&](QWidget* modal) {
            seen << modal->objectName();
            for (const char* name : {"ProductName", "Comments", "Version"})
                seen << modal->findChild<QLabel*>(QString::fromLatin1(name))->text();
            colour = panelColor(modal->findChild<QWidget*>(QStringLiteral("Painel_Sobre")));
            modal->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
        });
        form.menuItem(QStringLiteral("Sobre2"))->trigger();
        QCOMPARE(seen, QStringList{QStringLiteral("Frm_Sobre")} + TFrm_Sobre::lines());
        QCOMPARE(TFrm_Sobre::lines().at(2),
                 QStringLiteral("Versão ") + QString::fromLatin1(programVersion()));
        QCOMPARE(colour, colorFromBgr(0x00F0CAA6));
    }

    // With CUser removed, the configuration dialog opens during construction, so the modal
    // callback must be set before create().
    void usersConnectionFallback()
    {
        // No users database set: the configuration dialog opens while the
        // window is created; the path typed there is used.
        f->remove(QStringLiteral("CUser"));
        const QString typed = f->dir.filePath(QStringLiteral("acesso.db"));
        QString caption;
        onModal([&](QWidget* modal) {
            caption = modal->windowTitle();
            QCOMPARE(modal->objectName(), QStringLiteral("Frm_Config"));
            auto* acesso = modal->findChild<QLineEdit*>(QStringLiteral("E_Acesso"));
            acesso->setText(typed);
            // setText does not emit editingFinished, so it is emitted here for the dialog to pick
            // up the typed path.
            emit acesso->editingFinished();
            // "OK" stores and leaves the dialog open; "Fechar" closes it.
            modal->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
            modal->findChild<QPushButton*>(QStringLiteral("BSair"))->click();
        });
        TFormPrin& form = create();
        QCOMPARE(caption, QStringLiteral("Configuração do Sistema."));
        QCOMPARE(f->storedText(QStringLiteral("CUser")), typed);
        // The typed path is both stored as CUser and used as the users database path, and no error
        // message appears.
        QCOMPARE(form.usersDatabasePath(), typed);
        QVERIFY(f->dialogs.messages().isEmpty());
    }

    void usersConnectionFails()
    {
        // Cancelling the configuration dialog leaves the users database unopened, which gives
        // exactly one error message and an empty path.
        f->text(QStringLiteral("CUser"), QStringLiteral("vazio"));
        onModal([](QWidget* modal) {
            modal->findChild<QPushButton*>(QStringLiteral("BtnCancel"))->click();
        });
        TFormPrin& form = create();
        QCOMPARE(f->dialogs.messages(), QStringList{QStringLiteral("Erro ao Ler Base de Usuários")});
        QVERIFY(form.usersDatabasePath().isEmpty());

        // Connecting later (for a login) opens no configuration dialog: it
        // says why the database cannot be opened, and the login says it.
        int steps = 0;
        // The step counter shows that a later connection attempt skips the configuration dialog
        // and only returns an error text.
        form.setConfigurationStep([&](QWidget*) { ++steps; });
        QString error;
        QVERIFY(!form.usersDatabase(&error));
        QCOMPARE(steps, 0);
        QCOMPARE(error, QStringLiteral("A base de usuários não está configurada (valor CUser)."));
        QCOMPARE(f->dialogs.messages().size(), 1);
    }

    void statusMessages()
    {
        TFormPrin& form = create();
        // A status message carries a panel index and text, and the form writes the text into that
        // panel.
        emit f->ctx->statusMessage(3, QStringLiteral("Você esta usado FILTRO"));
        QCOMPARE(form.statusText(3), QStringLiteral("Você esta usado FILTRO"));
    }

    void render()
    {
        // The shipped settings, as a new installation has them.
        QVERIFY(f->store->layDownDefaults());
        TFormPrin& form = create();
        form.resize(1024, 700);
        showActive();
        // The background must be decoded before grabbing, or the main window shot would show an
        // empty picture box.
        QTRY_VERIFY(!form.findChild<PictureBox*>(QStringLiteral("IM"))->pixmap().isNull());
        const QString folder = ulvex::testing::shotsFolder();
        QVERIFY(form.grab().save(folder + QStringLiteral("/formprin.png")));
        // Each popup is opened at a point on the form, grabbed, then hidden so it does not cover
        // the next shot.
        form.PM1()->popup(form.mapToGlobal(QPoint(300, 200)));
        QVERIFY(form.PM1()->grab().save(folder + QStringLiteral("/pm1.png")));
        form.PM1()->hide();
        QMenu* cadastro = form.menuItem(QStringLiteral("Cadastro1"))->menu();
        cadastro->popup(form.mapToGlobal(QPoint(0, 20)));
        QVERIFY(cadastro->grab().save(folder + QStringLiteral("/menu-cadastro.png")));
        cadastro->hide();

        // The About box, splash and configuration windows are shown without running them modally,
        // so each can be grabbed and the test can go on.
        TFrm_Sobre about(*f->ctx, &form);
        about.show();
        QVERIFY(about.grab().save(folder + QStringLiteral("/sobre.png")));

        TFrm_Splash splash;
        splash.setProgress(QStringLiteral("Conectando ao banco de dados..."));
        splash.show();
        QVERIFY(splash.grab().save(folder + QStringLiteral("/splash.png")));

        TFrm_Config config(*f->ctx, &form);
        config.show();
        QVERIFY(config.grab().save(folder + QStringLiteral("/config.png")));
        qInfo("rendered into %s", qPrintable(folder));
    }
};

// QTEST_MAIN supplies main and the QApplication that the widgets and activation waits need.
QTEST_MAIN(TestFormPrin)
#include "tst_formprin.moc"
