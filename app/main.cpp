// Ulvex: the case register of unlicensed broadcast stations.

#include "access/gui/AccessLayer.h"
#include "app/shell/Startup.h"
#include "registry/Instalacao.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ulvex::Startup startup;
    // Windows, the access layer and the data module plug in through
    // startup.hooks() here.
    ulvex::instalarCadastro(startup);
    ulvex::installAccessLayer(startup);
    startup.start(QApplication::arguments());
    return startup.exec();
}
