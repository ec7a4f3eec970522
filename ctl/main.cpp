// ulvexctl: the command-line companion of Ulvex.

#include "ctl/Ctl.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ulvexctl"));
    ulvex::ctl::Output out(stdout);
    ulvex::ctl::Output err(stderr);
    return ulvex::ctl::run(QCoreApplication::arguments().mid(1), out, err);
}
