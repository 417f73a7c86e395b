#include "common/ProgramFolder.h"

#include <QApplication>
#include <QLockFile>
#include <QMainWindow>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    SetAppTitle(u"Rovana"_s);
    QMainWindow window;
    window.setWindowTitle(u"Rovana"_s);
    window.resize(758, 636);
    window.show();
    return QApplication::exec();
}
