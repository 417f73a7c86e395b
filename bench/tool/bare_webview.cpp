// The floor of the program's start: a bare Qt program that shows one local
// page in a QWebEngineView and ends as the program's smoke exit ends it
// (ROVANA_SMOKE_EXIT_MS after the window is shown).
//
//     bare_webview <page.html>

#include <QApplication>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_webview <page.html>\n");
        return 2;
    }
    // As the program starts its web views.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWebEngineView view;
    view.resize(1000, 700);
    view.load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    view.show();
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("ROVANA_SMOKE_EXIT_MS", &ok);
    if (ok && ms >= 0) {
        QTimer::singleShot(ms, &view, [&view] { view.close(); });
    }
    return QApplication::exec();
}
