#pragma once

// The log window: the entries of the access-control log with the name of
// the user who wrote each, filtered by user, period and minimum level; and
// the deletion of the entries the filter matches.

#include "access/core/UserStore.h"

#include <QDialog>

class QComboBox;
class QDateTimeEdit;
class QPushButton;
class QTableWidget;

namespace ulvex {

class TUserControl;

class TViewLog : public QDialog {
    Q_OBJECT
public:
    static const QStringList& levelNames();

    explicit TViewLog(TUserControl& core, QWidget* parent = nullptr);

    // The filter now shown (user, dates, level).
    LogFilter currentFilter() const;
    const QList<LogEntry>& entries() const { return m_entries; }

    void aplicarFiltro();
    void excluirLog();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillUsers();
    void open(const LogFilter& filter);
    void filterChanged();

    TUserControl& m_core;
    QList<LogEntry> m_entries;
    QList<int> m_userIds; // parallel to the user list: 0 for "All"
    QComboBox* m_usuario = nullptr;
    QDateTimeEdit* m_data1 = nullptr;
    QDateTimeEdit* m_data2 = nullptr;
    QComboBox* m_nivel = nullptr;
    QPushButton* m_filtro = nullptr;
    QPushButton* m_exclui = nullptr;
    QTableWidget* m_grid = nullptr;
    bool m_loaded = false;
};

} // namespace ulvex
