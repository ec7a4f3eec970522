/*
 * Modal settings dialog for the stored paths (database, users database, desktop picture, log
 * folder) and the SQL and search flags. fill loads each field from the settings copies, falling
 * back to the registry when a copy is empty, and m_changed records which controls the user
 * touched. OK writes only the marked values to the registry through storeChanged. Aplicar goes
 * further in applySteps: it stores first when OK is still enabled, then reconnects the data module
 * and users database, reloads the picture, creates the log folder and updates the shared search
 * flags. The stored text vazio stands for an empty field in both directions.
 */
#include "app/shell/TFrm_Config.h"

#include "app/shell/TFormPrin.h"

#include "access/core/UserControl.h"
#include "core/AppContext.h"
#include "core/Colors.h"
#include "core/Config.h"
#include "core/DialogService.h"
#include "core/UFunction.h"
#include "data/module/TDM1.h"
#include "widgets/PanelColor.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ulvex {

namespace {

// The database files Ulvex opens.
const char* const kBancoFilter =
    "Banco de Dados SQLite|*.db;*.sqlite;*.sqlite3;*.ulvex|Todos os Arquivos|*";

// A stored vazio is shown as an empty field.
QString shown(const QString& stored)
{
    return stored == QLatin1String("vazio") ? QString() : stored;
}

// Inverse of shown: an empty field is stored as vazio.
QString orVazio(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("vazio") : text;
}

} // namespace

TFrm_Config::TFrm_Config(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("Frm_Config"));
    setWindowTitle(QStringLiteral("Configuração do Sistema."));
    // Drops the context-help button and keeps a fixed-size dialog that can still be minimised.
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::MSWindowsFixedSizeDialogHint
                   | Qt::WindowMinimizeButtonHint);
    // run creates the dialog on the stack, so it must not delete itself on close.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    buildPages(pages);
    outer->addWidget(pages, 1);

    auto* conf = new QWidget(this);
    conf->setObjectName(QStringLiteral("Painel_Conf"));
    setPanelColor(conf, colorFromBgr(15780518));
    auto* buttons = new QHBoxLayout(conf);
    buttons->setContentsMargins(12, 8, 12, 8);
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), conf);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    m_ok = new QPushButton(QStringLiteral("OK"), conf);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_ok->setDefault(true);
    m_aplicar = new QPushButton(QStringLiteral("&Aplicar"), conf);
    m_aplicar->setObjectName(QStringLiteral("btnAplicar"));
    auto* sair = new QPushButton(QStringLiteral("Fechar"), conf);
    sair->setObjectName(QStringLiteral("BSair"));
    for (QPushButton* b : {cancel, m_ok, m_aplicar, sair})
        buttons->addWidget(b);
    outer->addWidget(conf);

    // Cancelar and Fechar both reject; OK only stores through btnOkClick and does not close the
    // dialog.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(m_aplicar, &QPushButton::clicked, this, [this] { btnAplicarClick(); });

    // Runs after the pages exist; it resets marks and buttons, so the loaded values do not count
    // as changes.
    fill();

    m_ctx.registerWindow(QStringLiteral("TFrm_Config"), this);
    // browse checks each button's enabled state, so a button disabled here opens no file dialog.
    attachRights(m_ctx, this, QStringLiteral("Frm_Config"), naDisabled);
}

TFrm_Config::~TFrm_Config()
{
    m_ctx.unregisterWindow(QStringLiteral("TFrm_Config"), this);
}

void TFrm_Config::buildPages(QTabWidget* pages)
{
    // Each path row takes two grid rows: the caption spans both columns on row*2, the edit and its
    // button sit on row*2+1. Example: row 1 puts Controle de Acesso on grid row 2 and E_Acesso
    // with SPAbrirCU on row 3.
    auto pathRow = [this](QWidget* page, QGridLayout* grid, int row, const QString& caption,
                          const QString& editName, const QString& buttonName) {
        auto* label = new QLabel(caption, page);
        auto* edit = new QLineEdit(page);
        edit->setObjectName(editName);
        edit->setMinimumWidth(420);
        label->setBuddy(edit);
        auto* button = new QToolButton(page);
        button->setObjectName(buttonName);
        button->setText(QStringLiteral("..."));
        grid->addWidget(label, row * 2, 0, 1, 2);
        grid->addWidget(edit, row * 2 + 1, 0);
        grid->addWidget(button, row * 2 + 1, 1);
        return std::pair{edit, button};
    };
    auto newGrid = [](QWidget* page) {
        auto* grid = new QGridLayout(page);
        grid->setContentsMargins(16, 16, 16, 16);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(8);
        return grid;
    };

    // "Banco de Dados"
    m_painel = new QWidget(pages);
    m_painel->setObjectName(QStringLiteral("Painel_Dados"));
    {
        QGridLayout* grid = newGrid(m_painel);
        auto [banco, bancoBtn] = pathRow(m_painel, grid, 0, QStringLiteral("Banco de Dados:"),
                                         QStringLiteral("E_Banco"), QStringLiteral("SPAbrirBD"));
        auto [acesso, acessoBtn] = pathRow(m_painel, grid, 1, QStringLiteral("Controle de Acesso:"),
                                           QStringLiteral("E_Acesso"), QStringLiteral("SPAbrirCU"));
        // The two path rows fill grid rows 0 to 3; stretch on row 4 keeps them at the top.
        grid->setRowStretch(4, 1);
        m_banco = banco;
        m_acesso = acesso;
        connect(bancoBtn, &QToolButton::clicked, this, [this, b = bancoBtn] {
            // The database fields keep the whole chosen file path.
            browse(b, m_banco, QStringLiteral("Abrir Banco de Dados"), QString::fromLatin1(kBancoFilter), false);
        });
        connect(acessoBtn, &QToolButton::clicked, this, [this, b = acessoBtn] {
            browse(b, m_acesso, QStringLiteral("Abrir Banco de Usuários"), QString::fromLatin1(kBancoFilter),
                   false);
        });
    }
    pages->addTab(m_painel, QStringLiteral("Banco de Dados"));

    // "Setup das Janelas"
    auto* janelas = new QWidget(pages);
    janelas->setObjectName(QStringLiteral("Painel_Janelas"));
    {
        QGridLayout* grid = newGrid(janelas);
        auto [img, imgBtn] = pathRow(janelas, grid, 0, QStringLiteral("Imagem Desktop:"), QStringLiteral("ED_IMG"),
                                     QStringLiteral("SPOpen"));
        grid->setRowStretch(2, 1);
        m_img = img;
        connect(imgBtn, &QToolButton::clicked, this, [this, b = imgBtn] {
            browse(b, m_img, QStringLiteral("Abrir Imagem do DesckTop"),
                   QStringLiteral("Imagem|*.jpg;*.jpeg;*.png;*.bmp"), false);
        });
    }
    pages->addTab(janelas, QStringLiteral("Setup das Janelas"));

    // "Log"
    auto* logPage = new QWidget(pages);
    logPage->setObjectName(QStringLiteral("TabLog"));
    {
        QGridLayout* grid = newGrid(logPage);
        auto [log, logBtn] = pathRow(logPage, grid, 0, QStringLiteral("Arquivo de Log:"), QStringLiteral("Ed_Log"),
                                     QStringLiteral("SPAbrirLog"));
        m_log = log;
        connect(logBtn, &QToolButton::clicked, this, [this, b = logBtn] {
            // folderOnly is true here: the log field holds a folder, taken from whichever file is
            // picked.
            browse(b, m_log, QStringLiteral("Abrir Arquivo de Log do Ulvex"), QStringLiteral("Log|*.Log;*.log"),
                   true);
        });
        m_showSql = new QCheckBox(QStringLiteral("Mostrar Comando SQL antes de Executar."), logPage);
        m_showSql->setObjectName(QStringLiteral("ShowSQL"));
        m_gravaSql = new QCheckBox(QStringLiteral("Gravar Arquivo com Comando SQL."), logPage);
        m_gravaSql->setObjectName(QStringLiteral("GravaSQL"));
        grid->addWidget(m_showSql, 2, 0, 1, 2);
        grid->addWidget(m_gravaSql, 3, 0, 1, 2);
        grid->setRowStretch(4, 1);
    }
    pages->addTab(logPage, QStringLiteral("Log"));

    // "Pesquisas"
    auto* pesquisas = new QWidget(pages);
    pesquisas->setObjectName(QStringLiteral("TabPesquisas"));
    {
        QGridLayout* grid = newGrid(pesquisas);
        m_pesq = new QCheckBox(QStringLiteral("Manter Dados Anteriores."), pesquisas);
        m_pesq->setObjectName(QStringLiteral("CBPesq"));
        m_pesqExata = new QCheckBox(QStringLiteral("Pesquisa Exata."), pesquisas);
        m_pesqExata->setObjectName(QStringLiteral("PesqExata"));
        grid->addWidget(m_pesq, 0, 0);
        grid->addWidget(m_pesqExata, 1, 0);
        grid->setRowStretch(2, 1);
    }
    pages->addTab(pesquisas, QStringLiteral("Pesquisas"));

    // Changed marks and button states.
    for (QLineEdit* e : {m_banco, m_acesso}) {
        // Database paths count as changed only when left non-empty, so clearing one marks nothing.
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (!e->text().isEmpty())
                mark(e->objectName(), true);
        });
    }
    // The picture and the log folder may also be emptied: that is stored as
    // "vazio", so an emptied field counts as changed too.
    for (QLineEdit* e : {m_img, m_log}) {
        // Typing in the picture or log field enables both buttons at once; the mark is set when
        // editing ends, even if the field was emptied.
        connect(e, &QLineEdit::textEdited, this, [this] {
            m_ok->setEnabled(true);
            m_aplicar->setEnabled(true);
        });
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (!e->text().isEmpty() || e->isModified())
                m_changed[e->objectName()] = true;
        });
    }
    // ShowSQL enables only OK, since applySteps has no ShowSQL step: it is stored but not applied.
    connect(m_showSql, &QCheckBox::clicked, this, [this] { mark(QStringLiteral("ShowSQL"), false); });
    for (QCheckBox* c : {m_gravaSql, m_pesq, m_pesqExata})
        connect(c, &QCheckBox::clicked, this, [this, c] { mark(c->objectName(), true); });
}

void TFrm_Config::fill()
{
    // The settings copies; the store itself when the copies were never loaded
    // (the dialog may open before the main window exists).
    const Config& cfg = m_ctx.config();
    // The copy wins whenever it is non-empty; only an empty copy triggers a registry read under
    // kChave.
    auto value = [this](const QString& copy, const char* name) {
        if (!copy.isEmpty())
            return copy;
        return m_ctx.fn().Ler_Registro(QString::fromLatin1(kChave), QString::fromLatin1(name));
    };
    m_banco->setText(shown(value(cfg.Banco, "Banco")));
    m_acesso->setText(shown(value(cfg.CUser, "CUser")));
    m_log->setText(shown(value(cfg.Log, "Log")));
    m_img->setText(shown(value(cfg.Img, "Img")));
    // The SQL flags come from the copies only, with no registry fallback.
    m_showSql->setChecked(cfg.DM_Mostra_SQL == 1);
    m_gravaSql->setChecked(cfg.DM_Grava_Arq_SQL == 1);
    m_pesq->setChecked(value(cfg.Pesquisa, "Pesquisa") == QLatin1String("1"));
    m_pesqExata->setChecked(value(cfg.PesquisaExata, "PesquisaExata") == QLatin1String("1"));
    m_changed.clear();
    m_ok->setEnabled(false);
    m_aplicar->setEnabled(false);
}

void TFrm_Config::run(AppContext& ctx, QWidget* parent)
{
    TFrm_Config dialog(ctx, parent);
    // The reload refreshes the copies from whatever OK or Aplicar stored; if neither ran, they
    // reload unchanged.
    dialog.exec();
    Carrega_Config(ctx);
}

void TFrm_Config::showEvent(QShowEvent* event)
{
    // Recoloured on every show from the stored Frm_Config_Painel copy, which Altera_Cor can change
    // while other windows are open.
    setPanelColor(m_painel, colorFromBgr(m_ctx.config().colour(QStringLiteral("Frm_Config_Painel"))));
    if (auto* pages = findChild<QTabWidget*>(QStringLiteral("PageControl1")))
        pages->setCurrentIndex(0);
    QDialog::showEvent(event);
    // Centred after the base show, when the frame geometry is known, and only over a visible
    // owner.
    if (QWidget* owner = parentWidget(); owner && owner->isVisible()) {
        QRect r = frameGeometry();
        r.moveCenter(owner->frameGeometry().center());
        move(r.topLeft());
    }
}

void TFrm_Config::mark(const QString& control, bool enableApply)
{
    // Marks last until fill or applySteps clears them; OK is always enabled, Aplicar only when
    // asked.
    m_changed[control] = true;
    m_ok->setEnabled(true);
    if (enableApply)
        m_aplicar->setEnabled(true);
}

void TFrm_Config::browse(QToolButton* button, QLineEdit* edit, const QString& title, const QString& filter,
                         bool folderOnly)
{
    if (!button->isEnabled())
        return;
    // Starts in the folder of the current text; with an empty field the dialog service chooses.
    const QString start = edit->text().isEmpty() ? QString() : QFileInfo(edit->text()).absolutePath();
    const QString file = m_ctx.dialogs().openFile(this, title, filter, start);
    if (file.isEmpty())
        return;
    // folderOnly keeps the chosen file's folder with a trailing separator, in native form.
    // Example: /var/log/ulvex/a.log becomes /var/log/ulvex/.
    edit->setText(folderOnly ? QDir::toNativeSeparators(QFileInfo(file).absolutePath()) + QDir::separator()
                             : file);
    mark(edit->objectName(), true);
}

bool TFrm_Config::store(const QString& nome, const QString& texto, int inteiro)
{
    // Failures are shown here, so callers only stop on false.
    try {
        m_ctx.fn().Grava_Registro(QString::fromLatin1(kChave), nome, texto, inteiro);
    } catch (const UlvexError& e) {
        m_ctx.fn().Mensagem(e.message());
        return false;
    }
    return true;
}

bool TFrm_Config::storeChanged()
{
    auto check = [](const QCheckBox* c) { return c->isChecked(); };
    // Stores stop at the first failure, leaving earlier values written. Each successful block
    // disables OK, which tells pressOk in applySteps not to store again.
    if (changed(QStringLiteral("E_Banco"))) {
        // A database change also stores the log field's raw text, without the vazio substitution
        // used in the Ed_Log block.
        if (!store(QStringLiteral("Banco"), m_banco->text(), -1)
            || !store(QStringLiteral("Log"), m_log->text(), -1))
            return false;
        // The data module's next connection takes the dialog's path.
        if (TDM1* dm = m_ctx.dm())
            dm->setUlvexTag(1);
        m_ok->setEnabled(false);
    }
    if (changed(QStringLiteral("E_Acesso"))) {
        if (!store(QStringLiteral("CUser"), m_acesso->text(), -1))
            return false;
        m_ok->setEnabled(false);
    }
    if (changed(QStringLiteral("ED_IMG"))) {
        if (!store(QStringLiteral("Img"), orVazio(m_img->text()), -1))
            return false;
        m_ok->setEnabled(false);
    }
    if (changed(QStringLiteral("ShowSQL"))) {
        if (!store(QStringLiteral("DM_Mostra_SQL"), {}, check(m_showSql) ? 1 : 0))
            return false;
        m_ok->setEnabled(false);
        // ShowSQL is the one change that also disables Aplicar.
        m_aplicar->setEnabled(false);
    }
    if (changed(QStringLiteral("Ed_Log"))) {
        if (!store(QStringLiteral("Log"), orVazio(m_log->text()), -1))
            return false;
        m_ok->setEnabled(false);
    }
    if (changed(QStringLiteral("GravaSQL"))) {
        if (!store(QStringLiteral("DM_Grava_Arq_SQL"), {}, check(m_gravaSql) ? 1 : 0))
            return false;
        m_ok->setEnabled(false);
    }
    if (changed(QStringLiteral("CBPesq"))) {
        if (!store(QStringLiteral("Pesquisa"), check(m_pesq) ? QStringLiteral("1") : QStringLiteral("0"), -1))
            return false;
        m_ok->setEnabled(false);
    }
    if (changed(QStringLiteral("PesqExata"))) {
        if (!store(QStringLiteral("PesquisaExata"),
                   check(m_pesqExata) ? QStringLiteral("1") : QStringLiteral("0"), -1))
            return false;
        m_ok->setEnabled(false);
    }
    return true;
}

bool TFrm_Config::btnOkClick()
{
    if (!storeChanged())
        return false;
    // Remembered so applySteps can tell that values were already stored by an earlier OK.
    m_okPressed = true;
    return true;
}

bool TFrm_Config::btnAplicarClick()
{
    const bool ok = applySteps();
    if (TDM1* dm = m_ctx.dm())
        dm->setUlvexTag(0);
    return ok;
}

bool TFrm_Config::applySteps()
{
    // "Press OK" when it is still enabled.
    auto pressOk = [this] { return !m_ok->isEnabled() || btnOkClick(); };
    // Null when the main window is not a TFormPrin; the users database and picture steps are then
    // skipped.
    auto* prin = qobject_cast<TFormPrin*>(m_ctx.mainWindow());
    bool ok = true;

    if (changed(QStringLiteral("E_Banco"))) {
        if (!pressOk())
            return false;
        if (TDM1* dm = m_ctx.dm()) {
            dm->desconectar();
            dm->setUlvexTag(1);
            dm->setConnectionString(TDM1::montaConnectionString(m_banco->text().trimmed()));
            // The creation steps say what failed; what was stored stays stored.
            ok = dm->criar() && ok;
        }
    }
    if (changed(QStringLiteral("E_Acesso"))) {
        if (!pressOk())
            return false;
        // The copy must hold the new path first, since reconnectUsersDatabase reopens whatever the
        // CUser copy names.
        m_ctx.config().CUser = m_acesso->text().trimmed();
        if (prin)
            ok = prin->reconnectUsersDatabase() && ok;
    }
    if (changed(QStringLiteral("ED_IMG"))) {
        // Taken before pressOk, which may disable OK. If OK had stored earlier, a missing file is
        // skipped silently; otherwise loadPicture reports it.
        const bool pressedBefore = m_okPressed && !m_ok->isEnabled();
        if (!pressOk())
            return false;
        // Reads back the stored value, so a field emptied and stored as vazio switches to the
        // built-in picture.
        const QString img = m_ctx.fn().Ler_Registro(QString::fromLatin1(kChave), QStringLiteral("Img"));
        if (prin) {
            if (img.isEmpty() || img == QLatin1String("vazio"))
                prin->useBuiltInPicture();
            else if (!pressedBefore || QFileInfo::exists(img))
                prin->loadPicture(img);
        }
    }
    if (changed(QStringLiteral("Ed_Log"))) {
        if (!pressOk())
            return false;
        const QString folder = m_log->text().trimmed();
        // A missing folder is created; failure stops Aplicar with the error shown.
        if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
            try {
                UFunction::Cria_Diretorio(folder);
            } catch (const UlvexError& e) {
                m_ctx.fn().Mensagem(e.message());
                return false;
            }
        }
    }
    // Taken after the earlier steps: if any of them pressed OK, the search values were stored then
    // and are not written twice.
    const bool okEnabled = m_ok->isEnabled();
    if (changed(QStringLiteral("CBPesq"))) {
        if (okEnabled && !store(QStringLiteral("Pesquisa"), m_pesq->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), -1))
            return false;
        m_ctx.shared().Manter_Pesquisa = m_pesq->isChecked();
    }
    if (changed(QStringLiteral("PesqExata"))) {
        if (okEnabled
            && !store(QStringLiteral("PesquisaExata"), m_pesqExata->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), -1))
            return false;
        m_ctx.shared().Pesquisa_Exata = m_pesqExata->isChecked();
    }
    if (changed(QStringLiteral("GravaSQL"))) {
        if (okEnabled && !store(QStringLiteral("DM_Grava_Arq_SQL"), {}, m_gravaSql->isChecked() ? 1 : 0))
            return false;
    }
    // Reloads the copies so the rest of the program sees what was stored.
    Carrega_Config(m_ctx);
    m_ok->setEnabled(false);
    m_aplicar->setEnabled(false);
    // Only these six marks are cleared; ShowSQL and GravaSQL keep theirs.
    for (const char* name : {"E_Banco", "E_Acesso", "ED_IMG", "Ed_Log", "CBPesq", "PesqExata"})
        m_changed[QString::fromLatin1(name)] = false;
    return ok;
}

} // namespace ulvex
