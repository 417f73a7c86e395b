#pragma once

#include "converter/ConvertRun.h"
#include "support/TestEnv.h"

#include <QByteArray>
#include <QDir>
#include <QMap>
#include <QStringList>

/// A program folder with a copy of the 0.7x fixture folder ("old", vehicles
/// Car1 and Car2) and an empty destination "Data" beside it.
class ConverterTest : public testsupport::ProgramFolderTest
{
protected:
    void SetUp() override;

    QString oldFolder() const { return path(QStringLiteral("work/old")); }
    QString newFolder() const { return path(QStringLiteral("work/Data")); }
    QString oldFile(const QString& relative) const { return oldFolder() + u'/' + relative; }
    QString newFile(const QString& relative) const { return newFolder() + u'/' + relative; }

    mVantorm::StatusAdd collector()
    {
        return [this](const QString& text) { lines.append(text); };
    }
    QStringList lines;
};

/// Copies a folder's content (files and subfolders).
void CopyTree(const QString& from, const QString& to);

/// Every file under the folder with its bytes, by relative path.
QMap<QString, QByteArray> Snapshot(const QString& folder);
