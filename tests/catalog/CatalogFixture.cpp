/*
 * Gives each catalogue test a fresh program folder and blank module state, plus helpers that write
 * the item file and turn ItemList into strings. The variables are globals, so one test's values
 * would otherwise leak into the next.
 */
#include "CatalogFixture.h"

#include "common/ini/mIniFile.h"

using namespace Qt::StringLiterals;
using namespace mItemEditor;

void CatalogTest::SetUp()
{
    testsupport::ProgramFolderTest::SetUp();
    ItemEditorIniFile = path(u"ItemEditor.ini"_s);
    ItemFilePath = itemFile();
    CategoryList.clear();
    CategoryCount = 0;
    SubCategoryList.clear();
    ItemColumn = {};
    ItemList.clear();
    ItemListCount = 0;
    UnitList.clear();
    UnitCount = 0;
    ExceptCategoryList.clear();
    ExceptCategoryCount = 0;
    OptionDoubleClick = 0;
    OptionBrowser = 0;
}

void CatalogTest::TearDown()
{
    // An observer left set would still be called by writes in later tests.
    SetCatalogWriteObserver(nullptr);
    testsupport::ProgramFolderTest::TearDown();
}

void CatalogTest::writeItems(const QString& text) const
{
    testsupport::writeCp932(itemFile(), text);
}

QStringList CatalogTest::namesAndCounts()
{
    QStringList out;
    for (const CatalogItem& it : std::as_const(ItemList)) {
        out << it.Name + u':' + QString::number(it.Count);
    }
    return out;
}

QStringList CatalogTest::names()
{
    QStringList out;
    for (const CatalogItem& it : std::as_const(ItemList)) {
        out << it.Name;
    }
    return out;
}
