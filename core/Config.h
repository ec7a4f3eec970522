#pragma once

// Copies of the settings store's values, held while the program runs.

#include <QHash>
#include <QString>
#include <QStringList>

namespace ulvex {

class AppContext;
class SettingsStore;

struct Config {
    QString Banco;
    QString CUser;
    QString Log;
    QString Img;
    QString URL;
    QString Pesquisa;
    QString PesquisaExata;
    int DM_Mostra_SQL = 101;
    int DM_Grava_Arq_SQL = 101;
    int RelCol = 101;
    int RelCor = 101;

    // Panel colours by setting name (0x00BBGGRR); 101 when missing.
    int colour(const QString& name) const;
    void setColour(const QString& name, int value);

    // Names of the colour settings read at start.
    static QStringList colourNames();

private:
    QHash<QString, int> m_colours; // keyed by the upper-cased name
};

// Reads every setting into ctx.config(): texts as Ler_Registro reads them,
// integers and colours as Ler_Registro_Int does. When the store cannot be
// read (or a value has the wrong kind) shows "Houver um Erro na Leitura do
// Registro " + "\r" + " Execute o ULVEX.REG novamente", keeps what was read and
// returns false; true otherwise.
bool Carrega_Config(AppContext& ctx);

} // namespace ulvex
