#pragma once

// Plugs the data module and the registry's commands into the program's entry
// sequence. Header-only: the library itself does not depend on the shell;
// the program (and its tests) include this where both are linked.

#include "app/shell/Startup.h"
#include "app/shell/TFormPrin.h"
#include "data/module/TDM1.h"
#include "registry/TFrm_Cad_Cid.h"
#include "registry/TFrm_Cad_Cla.h"

#include "app/core/AppContext.h"

namespace ulvex {

inline void instalarCadastro(Startup& startup)
{
    Startup::Hooks& hooks = startup.hooks();

    // The data module connects to the main database and opens the shared
    // tables; when that fails it has said so, and the configuration step runs
    // before one more try.
    hooks.createDataModule = [](Startup& s) {
        auto* dm = new TDM1(s.context(), s.dataModuleOwner());
        s.context().setDm(dm);
        if (!dm->criar()) {
            s.runConfiguration(nullptr);
            dm->reconectar();
        }
    };

    const auto before = hooks.mainWindowCreated;
    hooks.mainWindowCreated = [before](Startup& s, TFormPrin& prin) {
        if (before)
            before(s, prin);
        AppContext& ctx = s.context();
        prin.setCommand(QStringLiteral("Cidades1"), [&ctx, &prin] { TFrm_Cad_Cid::abrir(ctx, &prin); });
        prin.setCommand(QStringLiteral("CadastrodeClandestinasSQL1"),
                        [&ctx, &prin] { TFrm_Cad_Cla::executar(ctx, &prin); });
        // The folder cover finds its folder: the data module's action query
        // stays on that row for the cover.
        prin.setFolderCoverHandler([&ctx](const QString& pasta) {
            if (TDM1* dm = ctx.dm())
                dm->Busca_Campo(QStringLiteral("[Cadastro de Clandestinas]"), QStringLiteral("Pasta"), pasta,
                                QStringLiteral("Contador"));
            return true;
        });
    };
}

} // namespace ulvex
