#pragma once

// The program assembled in one place: the data module, the access layer and
// every menu command of the main window bound to its window. Subsystems know
// nothing of the shell; this is where the shell composes them.

namespace ulvex {

class Startup;
class TFormPrin;
class TUserControl;

// Everything below, in order: the data module and the registry's commands,
// then the access layer, then the windows that live for the run.
void assembleProgram(Startup& startup);

// The data module in the entry sequence, the search window as every
// window's filter, and the main menu's commands bound to their windows.
void instalarCadastro(Startup& startup);
// The main menu's commands of the windows, on a main window that exists.
void bindMenuCommands(TFormPrin& formPrin);
// The employees window, created hidden once the main window and the access
// layer exist; it stays for the run and its menu command shows it.
void instalarFuncionarios(Startup& startup);

// The automatic backup at start: when the setting `BackupPasta` names a folder
// and its newest backup is older than a day, one is taken in the background,
// with its progress in the main window's status bar.
void installAutoBackup(Startup& startup);
void startAutoBackup(TFormPrin& formPrin);

// Puts the main window under the access layer: the core on the main
// window's users connection, the login when the window is first shown, the
// status bar after each login, "Fazer Logoff", the main menu and the
// window's own controls (naInvisible). Returns the core (a child of the
// window).
TUserControl* installAccessLayer(TFormPrin& formPrin);
// The same through the program's entry sequence (chained after the hooks
// already set); a first start's new users database gets its tables, and the
// first login the initial administrator with its initial rights and message.
void installAccessLayer(Startup& startup);

} // namespace ulvex
