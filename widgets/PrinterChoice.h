#pragma once

// The printer a print command uses: the main window's `Impressora_Atual`
// (an index into the installed printers, -1 for the default one), chosen
// in the dialog service's printer set-up.

#include <QString>

class QWidget;

namespace ulvex {

class AppContext;

// The printer set-up, starting on the current printer. Accepted: the printer
// chosen becomes `Impressora_Atual` and true is returned. Cancelled: nothing
// changes, and the previous printer stays the one used. `nome`, when given,
// receives the name chosen (empty: the default printer).
bool escolheImpressora(AppContext& ctx, QWidget* parent, QString* nome = nullptr);

// Name of the current printer (the default one while none was chosen).
QString nomeDaImpressora(const AppContext& ctx);

} // namespace ulvex
