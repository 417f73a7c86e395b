// A reader that opens a stored file by name, past the stored-file layer.
#include <QFile>

QByteArray readLog(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
