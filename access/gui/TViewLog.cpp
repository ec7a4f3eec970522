/*
 * Shows the system log in a table with filters for user, date range and minimum level, and deletes
 * the entries a filter selects. On the first show it fills the user list and loads every entry in
 * the date range, at any level and for any user. After that, a change to any filter only enables
 * "&Aplicar Filtro", and pressing it reloads with the values in the controls. open reads the
 * entries into m_entries and rebuilds every grid row from them. excluirLog asks for confirmation
 * and checks the session, then deletes by the current filter, reloads the list and writes a log
 * record of the deletion.
 */
#include "access/gui/TViewLog.h"

#include "access/core/UserControl.h"
#include "access/gui/AccessLook.h"
#include "core/AppContext.h"
#include "core/DialogService.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ulvex {

namespace {

// One format serves the date pickers, the date column and the text of the deletion record.
const QString kDateTimeFormat = QStringLiteral("dd/MM/yyyy hh:mm:ss");

} // namespace

const QStringList& TViewLog::levelNames()
{
    // The position of a name is its level number, so the level combo's index is used directly as
    // the minimum level.
    static const QStringList names = {QStringLiteral("Low"), QStringLiteral("Normal"),
                                      QStringLiteral("High"), QStringLiteral("Critic")};
    return names;
}

TViewLog::TViewLog(TUserControl& core, QWidget* parent) : QDialog(parent), m_core(core)
{
    setObjectName(QStringLiteral("ViewLog"));
    setWindowTitle(QStringLiteral("Segurança"));
    setModal(true);
    resize(696, 510);
    setSizeGripEnabled(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(look::headerStrip(this, look::Icon::Log, QStringLiteral("Log do Sistema")));

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    auto* filters = new QWidget(splitter);
    filters->setObjectName(QStringLiteral("Panel1"));
    auto* f = new QVBoxLayout(filters);
    f->setContentsMargins(8, 8, 8, 8);
    f->setSpacing(4);
    auto label = [&](const QString& name, const QString& text) {
        auto* l = new QLabel(text, filters);
        l->setObjectName(name);
        f->addWidget(l);
        return l;
    };
    label(QStringLiteral("lbUsuario"), QStringLiteral("Usuário :"));
    m_usuario = new QComboBox(filters);
    m_usuario->setObjectName(QStringLiteral("ComboUsuario"));
    f->addWidget(m_usuario);
    f->addSpacing(6);
    label(QStringLiteral("lbData"), QStringLiteral("Data :"));
    m_data1 = new QDateTimeEdit(filters);
    m_data1->setObjectName(QStringLiteral("data1"));
    m_data2 = new QDateTimeEdit(filters);
    m_data2->setObjectName(QStringLiteral("data2"));
    for (QDateTimeEdit* d : {m_data1, m_data2}) {
        d->setDisplayFormat(kDateTimeFormat);
        d->setCalendarPopup(true);
        f->addWidget(d);
    }
    f->addSpacing(6);
    label(QStringLiteral("lbNivel"), QStringLiteral("Nível mínimo : "));
    m_nivel = new QComboBox(filters);
    m_nivel->setObjectName(QStringLiteral("ComboNivel"));
    for (int i = 0; i < levelNames().size(); ++i)
        m_nivel->addItem(QIcon(look::levelPixmap(i)), levelNames()[i]);
    f->addWidget(m_nivel);
    f->addSpacing(10);
    m_filtro = new QPushButton(QStringLiteral("&Aplicar Filtro"), filters);
    m_filtro->setObjectName(QStringLiteral("btfiltro"));
    m_exclui = new QPushButton(QStringLiteral("&Excluir Log"), filters);
    m_exclui->setObjectName(QStringLiteral("btexclui"));
    f->addWidget(m_filtro);
    f->addWidget(m_exclui);
    f->addStretch(1);
    auto* fecha = new QPushButton(QStringLiteral("&Fechar"), filters);
    fecha->setObjectName(QStringLiteral("btfecha"));
    f->addWidget(fecha);
    for (QPushButton* b : {m_filtro, m_exclui, fecha})
        b->setAutoDefault(false);

    // The grid sits in the splitter's right pane, with starting widths for level, message, user
    // and date.
    m_grid = look::listGrid(splitter,
                            {QStringLiteral("Nível"), QStringLiteral("Mensagem"),
                             QStringLiteral("Usuário"), QStringLiteral("Data")},
                            {48, 352, 130, 107});
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The message takes what the window leaves, so the date stays in view.
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setMinimumSectionSize(40);
    m_grid->setIconSize(QSize(16, 16));
    m_grid->setWordWrap(false);

    filters->setMinimumWidth(120);
    splitter->addWidget(filters);
    splitter->addWidget(m_grid);
    splitter->setStretchFactor(1, 1);
    // 177 plus 519 is 696, the dialog's starting width.
    splitter->setSizes({177, 519});
    outer->addWidget(splitter, 1);

    // On creation: the level "Low", from the first of January of this year
    // to now.
    m_nivel->setCurrentIndex(0);
    const QDateTime now = QDateTime::currentDateTime();
    // The range starts at midnight on the first of January of the current year; the end is now
    // with milliseconds dropped, so 14:05:33.812 becomes 14:05:33, which matches what the picker
    // displays.
    m_data1->setDateTime(QDateTime(QDate(now.date().year(), 1, 1), QTime(0, 0)));
    m_data2->setDateTime(QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(),
                                                     now.time().second())));
    // The filter values are set before any signal is connected, so setting them does not enable
    // the button.
    m_filtro->setEnabled(false);

    connect(m_usuario, &QComboBox::currentIndexChanged, this, &TViewLog::filterChanged);
    connect(m_nivel, &QComboBox::currentIndexChanged, this, &TViewLog::filterChanged);
    connect(m_data1, &QDateTimeEdit::dateTimeChanged, this, &TViewLog::filterChanged);
    connect(m_data2, &QDateTimeEdit::dateTimeChanged, this, &TViewLog::filterChanged);
    connect(m_filtro, &QPushButton::clicked, this, &TViewLog::aplicarFiltro);
    connect(m_exclui, &QPushButton::clicked, this, &TViewLog::excluirLog);
    connect(fecha, &QPushButton::clicked, this, &QDialog::accept);
}

void TViewLog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The data is loaded on the first show only; later shows keep what the grid holds.
    if (m_loaded)
        return;
    m_loaded = true;
    fillUsers();
    LogFilter filter = currentFilter();
    // The first load ignores the level and user controls and shows every level and every user.
    filter.minLevel = 0;
    filter.userId = 0;
    open(filter);
    // The button stays disabled because the grid now matches the controls.
    m_filtro->setEnabled(false);
    look::centerOnScreen(this);
}

void TViewLog::filterChanged()
{
    m_filtro->setEnabled(true);
}

void TViewLog::fillUsers()
{
    // Signals are blocked so clearing and refilling the combo does not call filterChanged.
    const QSignalBlocker block(m_usuario);
    m_usuario->clear();
    m_userIds.clear();
    m_usuario->addItem(QStringLiteral("All"));
    // m_userIds runs parallel to the combo's entries; the leading "All" entry maps to id 0.
    m_userIds.append(0);
    QList<QPair<int, QString>> users;
    const sql::Status s = m_core.store().logUsers(&users);
    // After a failed read the error is shown and the combo still offers "All" plus any users
    // returned.
    if (!s)
        m_core.context().dialogs().message(this, QStringLiteral("Error"), s.message(),
                                           DialogService::Icon::Error);
    for (const auto& u : users) {
        m_usuario->addItem(u.second);
        m_userIds.append(u.first);
    }
    m_usuario->setCurrentIndex(0);
}

LogFilter TViewLog::currentFilter() const
{
    LogFilter f;
    f.from = m_data1->dateTime();
    f.to = m_data2->dateTime();
    // qMax turns the -1 index of a combo with no selection into level 0.
    f.minLevel = qMax(0, m_nivel->currentIndex());
    const int u = m_usuario->currentIndex();
    // An index outside m_userIds falls back to 0, as for "All".
    f.userId = u >= 0 && u < m_userIds.size() ? m_userIds[u] : 0;
    return f;
}

void TViewLog::open(const LogFilter& filter)
{
    const sql::Status s = m_core.store().logEntries(filter, &m_entries);
    // A failed read empties the list, so the grid shows no rows instead of stale ones.
    if (!s) {
        m_entries.clear();
        m_core.context().dialogs().message(this, QStringLiteral("Error"), s.message(),
                                           DialogService::Icon::Error);
    }
    m_grid->setRowCount(int(m_entries.size()));
    for (int r = 0; r < m_entries.size(); ++r) {
        const LogEntry& e = m_entries[r];
        auto* level = new QTableWidgetItem;
        // Levels 0 to 3 get an icon, and a level that has a name gets it as tooltip; any other
        // level shows neither.
        if (e.nivel >= 0 && e.nivel <= 3)
            level->setIcon(QIcon(look::levelPixmap(e.nivel)));
        level->setToolTip(e.nivel >= 0 && e.nivel < levelNames().size() ? levelNames()[e.nivel]
                                                                         : QString());
        m_grid->setItem(r, 0, level);
        m_grid->setItem(r, 1, new QTableWidgetItem(e.msg));
        m_grid->setItem(r, 2, new QTableWidgetItem(e.userName));
        // Dates are stored as yyyyMMddhhmmss text; a value that does not parse is shown as stored.
        const QDateTime when = QDateTime::fromString(e.data, QStringLiteral("yyyyMMddhhmmss"));
        m_grid->setItem(r, 3,
                        new QTableWidgetItem(when.isValid() ? when.toString(kDateTimeFormat)
                                                            : e.data));
    }
    // The date column fits its text in whatever font the system uses.
    const int dateWidth = m_grid->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) + 12;
    m_grid->setColumnWidth(3, qMax(107, dateWidth));
    // Deletion is offered only when the list shows at least one entry.
    m_exclui->setEnabled(!m_entries.isEmpty());
}

void TViewLog::aplicarFiltro()
{
    m_filtro->setEnabled(false);
    open(currentFilter());
}

void TViewLog::excluirLog()
{
    DialogService& dialogs = m_core.context().dialogs();
    // The session object is created before the question is asked, and the deletion goes ahead only
    // when the answer is Yes and valid() returns true.
    const SessionCheck session(m_core.context());
    const auto answer = dialogs.question(
        this, QStringLiteral("Delete confirmation"),
        QStringLiteral("Confirma excluir todos os registros de log selecionados ?"),
        DialogService::Yes | DialogService::No, DialogService::No, DialogService::No);
    if (answer != DialogService::Yes || !session.valid())
        return;
    m_filtro->setEnabled(false);
    // The filter comes from the controls as they are now and is used both to delete and to reload.
    const LogFilter filter = currentFilter();
    // The list shows what the table then holds. A deletion that failed (a
    // read-only or locked users database) is said, and leaves no record
    // claiming it was done.
    const sql::Status deleted = m_core.store().deleteLog(filter);
    // The list is reloaded before any message, so it shows what the table holds whether or not the
    // deletion worked.
    open(filter);
    if (!deleted) {
        dialogs.message(this, QStringLiteral("Error"), deleted.message(),
                        DialogService::Icon::Error);
        return;
    }
    // The record is written at level 2 and names the user, the date range and the level as they
    // appear in the controls.
    const sql::Status recorded = m_core.WriteLog(
        QStringLiteral("Deletion of system log done: User = \"%1\" | Date = %2 a %3 | Level <= %4")
            .arg(m_usuario->currentText(), filter.from.toString(kDateTimeFormat),
                 filter.to.toString(kDateTimeFormat), m_nivel->currentText()),
        2);
    // A failed record is reported on its own; the deletion itself has already been done.
    if (!recorded)
        dialogs.message(this, QStringLiteral("Error"), recorded.message(),
                        DialogService::Icon::Error);
}

} // namespace ulvex
