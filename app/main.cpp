// Ulvex: the case register of unlicensed broadcast stations.

#include "app/program/Program.h"
#include "app/shell/Startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ulvex::Startup startup;
    startup.setDataModuleAfterLogin(true);
    ulvex::assembleProgram(startup);
    startup.start(QApplication::arguments());
    return startup.exec();
}
