#pragma once

#include "catalog/mItemEditor.h"
#include "support/TestEnv.h"

#include <QString>
#include <QStringList>

/// A fresh program folder with ItemEditor.ini and the current item file
/// "Items.dat" in it, and the catalogue's module variables reset.
class CatalogTest : public testsupport::ProgramFolderTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// Writes the current item file (CP932, CR LF).
    void writeItems(const QString& text) const;
    QString itemFile() const { return path(QStringLiteral("Items.dat")); }
    QByteArray itemBytes() const { return testsupport::readBytes(itemFile()); }
    /// The item file as text, for checks on its lines.
    QString itemText() const { return testsupport::readCp932(itemFile()); }

    /// "Name:Count" of each element of ItemList, in order.
    static QStringList namesAndCounts();
    static QStringList names();
};
