#pragma once

// The main menu's maintenance commands, on the main database through the
// data module: "Manutenção de Tabela" (the SQL console on a statement file)
// and "Limpar Tabela". Neither asks for confirmation: the rights decide who
// may use them.

class QWidget;

namespace ulvex {

class AppContext;

// "Manutenção de Tabela": an open dialog, the chosen file (or nothing) in
// the SQL console, shown modally. Returns `Sql_Executado`.
bool Abre_Editor_Sql(AppContext& ctx, QWidget* parent);

// "Limpar Tabela": asks for a table's name and deletes all its rows, in a
// transaction, logged; "Deletado Com Sucesso" when done.
void LimparTabela(AppContext& ctx, QWidget* parent);

} // namespace ulvex
