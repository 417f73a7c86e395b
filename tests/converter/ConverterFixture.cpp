/*
 * Prepares the folders for a converter test and reads a folder back into memory for comparison.
 * SetUp lets the base fixture run first, because path() belongs to it, then fills the old folder
 * and creates the empty destination.
 */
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
            // QFile::copy never overwrites, so a target that already exists fails here.
            ASSERT_TRUE(QFile::copy(p, target)) << p.toStdString();
        }
    }
}

QMap<QString, QByteArray> Snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        files.insert(QDir(folder).relativeFilePath(file), testsupport::readBytes(file));
    }
    return files;
}

void ConverterTest::SetUp()
{
    ProgramFolderTest::SetUp();
    CopyTree(QStringLiteral(ROVANA_SOURCE_DIR "/tests/converter/fixtures/old"), oldFolder());
    QDir().mkpath(newFolder());
}
