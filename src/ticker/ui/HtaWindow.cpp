#include "HtaWindow.h"

#include <QFileInfo>
#include <QUrl>
#include <QWebEngineView>

void ShowHtaWindow(const QString& file, const QString& title)
{
    auto* view = new QWebEngineView;
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setWindowTitle(title.isEmpty() ? QFileInfo(file).completeBaseName() : title);
    view->resize(800, 600);
    view->load(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    view->show();
}
