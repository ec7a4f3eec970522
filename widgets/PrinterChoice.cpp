/*
 * Keeps the chosen printer as an index into QPrinterInfo's installed printer names, in the shared
 * `Impressora_Atual`. `escolheImpressora` opens the set-up dialog on the printer at that index and
 * stores the index of the printer chosen. `nomeDaImpressora` turns the index back into a name, or
 * falls back to the system default.
 */
#include "widgets/PrinterChoice.h"

#include "core/AppContext.h"
#include "core/DialogService.h"

#include <QPrinterInfo>

namespace ulvex {

bool escolheImpressora(AppContext& ctx, QWidget* parent, QString* nome)
{
    PrinterChoice choice;
    const QStringList nomes = QPrinterInfo::availablePrinterNames();
    const int atual = ctx.shared().Impressora_Atual;
    // An index that is out of range, such as -1 or a printer since removed, leaves the name empty.
    if (atual >= 0 && atual < nomes.size())
        choice.printerName = nomes.at(atual);
    if (!ctx.dialogs().printerSetup(parent, &choice))
        return false;
    // `indexOf` gives -1 when the chosen name is not listed, which `nomeDaImpressora` then reads
    // as the default printer.
    ctx.shared().Impressora_Atual = int(nomes.indexOf(choice.printerName));
    if (nome)
        *nome = choice.printerName;
    return true;
}

QString nomeDaImpressora(const AppContext& ctx)
{
    const QStringList nomes = QPrinterInfo::availablePrinterNames();
    const int i = ctx.shared().Impressora_Atual;
    if (i >= 0 && i < nomes.size())
        return nomes.at(i);
    const QString padrao = QPrinterInfo::defaultPrinterName();
    // Used when the index matches no printer and there is no system default either.
    return padrao.isEmpty() ? QStringLiteral("Nenhuma impressora instalada") : padrao;
}

} // namespace ulvex
