#include "ConverterFixture.h"

#include <QDirIterator>
#include <QFile>

void CopyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QDir base(from);
    while (it.hasNext()) {
        const QString p = it.next();
        const QString target = to + u'/' + base.relativeFilePath(p);
        if (it.fileInfo().isDir()) {
            QDir().mkpath(target);
        } else {
            ASSERT_TRUE(QFile::copy(p, target)) << p.toStdString();
        }
    }
}

void ConverterTest::SetUp()
{
    ProgramFolderTest::SetUp();
    CopyTree(QStringLiteral(ROVANA_SOURCE_DIR "/tests/converter/fixtures/old"), oldFolder());
    QDir().mkpath(newFolder());
}
