/*
 * Builds and clears away the state the input-form tests run on: files on disk, static paths and
 * globals of the program, and objects owned by the fixture. SetUp writes the catalogue before it
 * points the item editor at it, then makes the book and the part. TearDown drops those two first
 * and the folder last.
 */
#include "dialogs/FormsFolder.h"

#include "catalog/mItemEditor.h"
#include "shell/mRovana.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace dialogtest
{

// Each name in [Category] lists sub-sections holding the items. An item has six fields split by
// <>, matching the six flags in [Column]: エネオス多摩店 is field two, 3 is field six.
const QString kCatalogue = u"[Main]\nVersion=1.00\nCategory=ショップ<>整備ノート<>オイル<>ケミカル<>Other\n"
                           "[Category]\nショップ=ガソリンスタンド<>ディーラー\n整備ノート=点検\n"
                           "オイル=エンジンオイル\nケミカル=添加剤\nOther=ガソリン\n"
                           "[Column]\nショップ=0<>1<>0<>0<>1<>1\n整備ノート=0<>1<>0<>0<>1<>1\n"
                           "オイル=1<>1<>1<>1<>1<>1\nケミカル=1<>1<>1<>1<>1<>1\nOther=0<>1<>0<>0<>0<>1\n"
                           "[ガソリンスタンド]\nItem1=<>エネオス多摩店<><><><>3\n"
                           "[ディーラー]\nItem1=<>市内店<><><><>2\nItem2=<>D1<><><><>2\n"
                           "[点検]\nItem1=<>日常点検<><><><>1\n"
                           "[エンジンオイル]\nItem1=純正<>エンジンオイル 0W-20<>4 [L]<>3280<><>1\n"
                           "[添加剤]\nItem1=ワコーズ<>フューエルワン<>300 [ml]<>1800<><>1\n"
                           "[ガソリン]\nItem1=<>レギュラー<><><><>1\n"_s;

void FormsFolder::SetUp()
{
    ProgramFolderTest::SetUp();
    testsupport::ResetShellState();
    // mkpath makes Data too, which the catalogue file needs.
    QDir().mkpath(path(u"Data/Car"_s));
    testsupport::writeCp932(path(u"Data/test.dat"_s), kCatalogue);
    mItemEditor::ItemFilePath = path(u"Data/test.dat"_s);
    mItemEditor::ItemEditorIniFile = path(u"ItemEditor.ini"_s);
    mRovana::SettingsFile = path(u"Rovana.ini"_s);
    mRovana::DataFolder = path(u"Data"_s);
    mRovana::gobjSpec = std::make_unique<formtest::FakeSpec>(host);
    mileageHost.logFile = vehicle(u"Mileage.log"_s);
    book = std::make_unique<cPurchase>(host);
    part.emplace(exchange::DefinitionResult{u"01_EngineOil.xml"_s, exchangeform::OilDefinition(), {}},
                 path(u"Data/Car"_s));
    if (m_pickers == Pickers::Fake) {
        exchangeform::RegisterPickers(pickers);
    }
}

void FormsFolder::TearDown()
{
    // Destroyed while the shell state they were used with still exists.
    book.reset();
    part.reset();
    testsupport::ReleaseShellState();
    // Static paths outlive the fixture, so a later test would otherwise inherit this folder's.
    mItemEditor::ItemFilePath.clear();
    mItemEditor::ItemEditorIniFile.clear();
    ProgramFolderTest::TearDown();
}

} // namespace dialogtest
