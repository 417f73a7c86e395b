#include "notes_fixture.h"

#include "catalog/mItemEditor.h"
#include "notes/ui/fNote.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

/// The form over a catalogue whose "整備ノート" category is empty.
class NoteFormWindow : public notestest::NoteLogTest
{
protected:
    void SetUp() override
    {
        NoteLogTest::SetUp();
        testsupport::writeCp932(path(u"Data/test.dat"_s),
                                u"[Main]\nVersion=1.00\nCategory=ショップ<>整備ノート\n"
                                "[Category]\nショップ=ディーラー\n整備ノート=\n"
                                "[Column]\nショップ=0<>1<>0<>0<>1<>1\n整備ノート=0<>1<>0<>0<>1<>1\n"
                                "[ディーラー]\nItem1=<>市内店<><><><>2\n"_s);
        mItemEditor::ItemFilePath = path(u"Data/test.dat"_s);
    }
    void TearDown() override
    {
        mItemEditor::ItemFilePath.clear();
        NoteLogTest::TearDown();
    }
};

TEST_F(NoteFormWindow, TellsTheEmptyBoxesInScreenOrderThenSavesOnce)
{
    fNote form(nullptr, logFile());
    EXPECT_EQ(form.cmbPlace->currentText(), u"[ディーラー] 市内店"_s);
    QStringList shown;
    const auto press = [&] {
        ui->clear();
        form.cmdInput_Click();
        shown << ui->messageTexts().join(u'|');
    };
    form.cmbPlace->setCurrentText(QString());
    press();
    form.cmbAssortment->setCurrentText(u"オイル"_s);
    press();
    form.cmbContent->setCurrentText(u"交換"_s);
    press();
    form.cmbPlace->setCurrentText(u"近所の店"_s);
    press();
    form.txtPrice->setText(u"3000"_s);
    press();
    EXPECT_EQ(shown, (QStringList{u"種別を入力してください｡ "_s, u"内容を入力してください。"_s,
                                  u"実施場所を入力してください。"_s, u"金額を入力してください。"_s,
                                  u"総走行距離を入力してください。"_s}));
    EXPECT_NE(form.result(), QDialog::Accepted);
    form.txtOd->setText(u"12000"_s);
    press();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    load();
    ASSERT_EQ(log.LogCount(), 1);
    EXPECT_EQ(log.Record(0).Place, u"近所の店"_s);
}

TEST_F(NoteFormWindow, EditShowsAndKeepsWhatIsStored)
{
    writeLog(notestest::Section(u"E"_s, {{u"Date"_s, u"2009/01/01"_s},
                                         {u"Assortment"_s, u"カタログに無い種別"_s},
                                         {u"Content"_s, u"無い内容"_s},
                                         {u"Place"_s, u"[ディーラー] 市内店"_s},
                                         {u"Price"_s, u"100"_s},
                                         {u"OD"_s, u"200"_s},
                                         {u"PhotoNum"_s, u"1"_s},
                                         {u"Photo1"_s, u"C:\\写真\\a.jpg$$古い"_s}}));
    load();
    fNote form(nullptr, logFile(), log.Record(0));
    EXPECT_EQ(form.windowTitle(), u"整備ノート修正"_s);
    EXPECT_EQ(form.lvwPhoto->topLevelItem(0)->text(1), u"a.jpg"_s);
    form.cmdInput_Click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(stored(u"E"_s, u"Assortment"_s), u"カタログに無い種別"_s);
    EXPECT_EQ(stored(u"E"_s, u"Content"_s), u"無い内容"_s);
    EXPECT_EQ(stored(u"E"_s, u"Photo1"_s), u"C:\\写真\\a.jpg$$古い"_s);
    QStringList sections;
    mIniFile::Ini_EnumSection(sections, logFile());
    EXPECT_EQ(sections, QStringList{u"E"_s});
}

} // namespace
