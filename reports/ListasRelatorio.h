#pragma once

// The lists of the reports menu: the seven outcome lists and the general
// list, their statements and the report parameters, shared by the list
// window and by ulvexctl.

#include <QDate>
#include <QList>
#include <QString>

namespace ulvex {

class Dataset;

// One outcome list command of the reports menu.
struct ComandoResultado {
    QString item;      // menu item ("Lacradas1")
    QString handler;   // its handler ("Lacradas1Click")
    QString resultado; // the outcome listed ("LACRADO")
    QString caption;   // the list window's caption
};

// The seven, in menu order.
const QList<ComandoResultado>& comandosResultado();
// The command of an outcome; null when none lists it.
const ComandoResultado* comandoDoResultado(const QString& resultado);

// The period of a list as the outcome statement takes it: day/month/year.
QString textoData(const QDate& data);
// A date typed day/month/year (two- or four-digit year); invalid when it is not one.
QDate leData(const QString& texto);

// Puts the outcome statement on `q` (closed) with its three parameters.
void preparaListaResultado(Dataset& q, const QString& resultado, const QString& datai, const QString& dataf);
// The outcome statement ordered by the list column `coluna`: by the
// register's column when `daCadastro`, else by the inspections' one.
QString sqlListaResultadoOrdenada(const QString& coluna, bool daCadastro);
// The general list's statement ordered by a column of the register.
QString sqlListaGeral(const QString& coluna);
// A column name as a statement needs it: in brackets when it holds a blank
// or one of the characters that need them.
QString nomeDeColuna(const QString& coluna);

// The statement that finds a folder for its cover, with parameter :pCampo.
QString sqlCapa();

} // namespace ulvex
