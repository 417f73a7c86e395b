/*
 * Drives the checks, the edit list and the whole save of a note entry as plain functions, with no
 * window involved. The tests start from one fully valid input and change just the boxes they care
 * about. Check and BuildSave are tested in memory, while the save tests write a log and a
 * catalogue, run Save, and read both back through mIniFile and mItemEditor. A SaveState is passed
 * to Save and kept between calls, so a repeated save in one test meets what the earlier one left
 * behind.
 */
#include "notes_fixture.h"
#include "support/RowName.h"

#include "catalog/mItemEditor.h"
#include "common/failure/VbError.h"
#include "notes/NoteForm.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace Form = notes::Form;
using Form::Field;

namespace
{

// Each box here passes the checks, so a refusal in a test comes from the box that test replaced.
// The bracketed part of the place and the name after it match an entry in the NoteSaveTest
// catalogue, which lets the use counts rise.
Form::Input filledInput()
{
    Form::Input in;
    in.date = QDate(2009, 3, 15);
    in.assortment = u"オイル"_s;
    in.content = u"エンジンオイル交換"_s;
    in.place = u"[ディーラー] 市内店"_s;
    in.price = u"4500"_s;
    in.od = u"12000"_s;
    in.memo = u"一行目\n二行目"_s;
    return in;
}

// ---- The checks, in screen order ---------------------------------------------------------

struct CheckCase {
    const char* name;
    // A pointer to member, so one test body can overwrite a different box for each row.
    QString Form::Input::*box;
    const char16_t* text;
    // Compared for refused rows alone; a passing row returns before it is looked at.
    Field field;
    const char16_t* message; ///< nullptr: the check passes
};
void PrintTo(const CheckCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class NoteCheckTest : public ::testing::TestWithParam<CheckCase>
{
};

TEST_P(NoteCheckTest, RefusesWithTheMessageOfTheFirstFailingBox)
{
    const CheckCase& c = GetParam();
    Form::Input in = filledInput();
    in.*c.box = QString::fromUtf16(c.text);
    const std::optional<Form::Refusal> refusal = Form::Check(in);
    if (!c.message) {
        // The streamed text is evaluated when the expectation fails, that is when a refusal
        // exists, so an empty optional is not dereferenced.
        EXPECT_FALSE(refusal.has_value()) << refusal->message.toStdString();
        return;
    }
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->field, c.field);
    EXPECT_EQ(refusal->message, QString::fromUtf16(c.message));
    // BuildSave must refuse the same input by throwing, so a caller that skips Check gets no edits
    // to write.
    EXPECT_THROW(Form::BuildSave(in, u"S"_s), VbError);
}

using I = Form::Input;
// The rows sit on the edges of the rules: 999999 passes even with spaces around it, 1000000 has a
// seventh digit and is refused, and a full-width space counts as blank just like an ordinary one.
INSTANTIATE_TEST_SUITE_P(
    Table, NoteCheckTest,
    ::testing::Values(
        CheckCase{"BlankKind", &I::assortment, u" ", Field::Assortment, u"種別を入力してください｡ "},
        CheckCase{"BlankContent", &I::content, u"", Field::Content, u"内容を入力してください。"},
        CheckCase{"BlankPlace", &I::place, u"　", Field::Place, u"実施場所を入力してください。"},
        CheckCase{"PlaceWithoutKindPasses", &I::place, u"近所の店", Field::Place, nullptr},
        CheckCase{"BlankPrice", &I::price, u"", Field::Price, u"金額を入力してください。"},
        CheckCase{"PastedTextPrice", &I::price, u"3千", Field::Price,
                  u"金額は6桁までの半角数字で入力してください。"},
        CheckCase{"SevenDigitPrice", &I::price, u"1000000", Field::Price,
                  u"金額は6桁までの半角数字で入力してください。"},
        CheckCase{"BlankOd", &I::od, u" ", Field::Od, u"総走行距離を入力してください。"},
        CheckCase{"NegativeOd", &I::od, u"-5", Field::Od,
                  u"総走行距離は6桁までの半角数字で入力してください。"},
        CheckCase{"PaddedNumbersPass", &I::od, u" 999999 ", Field::Od, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoteBuildSave, WritesTheKeysInOrderWithOneEntryPerPhoto)
{
    Form::Input in = filledInput();
    // The leading zeros must go: 004500 is expected as Price=4500.
    in.price = u"004500"_s;
    // The first comment contains "<>", which must survive unchanged, and the second is null, which
    // must still leave the "$$" separator at the end of its value.
    in.photos = {{u"/car/a.jpg"_s, u"前<>後"_s}, {u"/car/b.jpg"_s, QString()}};
    QStringList written;
    for (const mIniFile::IniEdit& e : Form::BuildSave(in, u"S"_s)) {
        EXPECT_EQ(e.section, u"S"_s);
        // An edit without a value shows as "<removed>", so it can't be mistaken for a key written
        // with empty text.
        written << e.key + u'=' + e.value.value_or(u"<removed>"_s);
    }
    EXPECT_EQ(
        written,
        (QStringList{u"Date=2009/03/15"_s, u"Assortment=オイル"_s, u"Content=エンジンオイル交換"_s,
                     u"Place=[ディーラー] 市内店"_s, u"Price=4500"_s, u"OD=12000"_s, u"PhotoNum=2"_s,
                     u"Photo1=/car/a.jpg$$前<>後"_s, u"Photo2=/car/b.jpg$$"_s, u"Memo=一行目<>二行目"_s}));

    // An emptied memo is written empty, so an edit clears it.
    in.memo = u" \n "_s;
    // Memo is the last edit, hence constLast(). The optional must hold an empty string; a missing
    // value would be a different result.
    EXPECT_EQ(Form::BuildSave(in, u"S"_s).constLast().value, std::optional<QString>(QString()));
}

// ---- The whole save ----------------------------------------------------------------------

class NoteSaveTest : public notestest::NoteLogTest
{
protected:
    void SetUp() override
    {
        NoteLogTest::SetUp();
        // The number ending each Item line is the use count the tests follow: ディーラー starts at 2
        // and オイル at 1.
        testsupport::writeCp932(itemFile(),
                                u"[Main]\nVersion=1.00\nCategory=ショップ<>整備ノート\n"
                                "[Category]\nショップ=ディーラー\n整備ノート=オイル\n"
                                "[Column]\nショップ=0<>1<>0<>0<>1<>1\n整備ノート=0<>1<>0<>0<>1<>1\n"
                                "[ディーラー]\nItem1=<>市内店<><><><>2\n"
                                "[オイル]\nItem1=<>エンジンオイル交換<><><><>1\n"_s);
        mItemEditor::ItemFilePath = itemFile();
    }
    void TearDown() override
    {
        // The path is static and outlives the fixture, so it is cleared to keep this catalogue out
        // of later tests.
        mItemEditor::ItemFilePath.clear();
        NoteLogTest::TearDown();
    }
    QString itemFile() const { return path(u"Data/test.dat"_s); }
    QStringList sections() const
    {
        QStringList names;
        mIniFile::Ini_EnumSection(names, logFile());
        return names;
    }
    QStringList keys(const QString& section) const
    {
        QStringList names;
        mIniFile::Ini_EnumKey(section, names, logFile());
        return names;
    }
    int32_t uses(const QString& subCategory)
    {
        // Refills the shared ItemList from the catalogue, so the count reflects the last save.
        // Index 0 requires the sub-category to have an item.
        mItemEditor::GetItemList(subCategory);
        return mItemEditor::ItemList[0].Count;
    }

    const QDateTime now{QDate(2009, 3, 15), QTime(8, 5, 9)};
    Form::SaveState state;
};

TEST_F(NoteSaveTest, NewNoteGetsASectionOfItsOwnInKeyOrderAndIsRegisteredOnce)
{
    // This note already owns the section name that `now` would give, so the new one must move on a
    // second, from 8:05:09 to 8:05:10.
    writeLog(notestest::Note(u"2009/03/15 8:05:09"_s, u"2009/01/01"_s, u"先客"_s));
    Form::Input in = filledInput();
    in.photos = {{u"/car/a.jpg"_s, u"c"_s}};
    const QString section = Form::Save(in, logFile(), state, now);
    EXPECT_EQ(section, u"2009/03/15 8:05:10"_s);
    EXPECT_EQ(stored(u"2009/03/15 8:05:09"_s, u"Assortment"_s), u"先客"_s);
    EXPECT_EQ(keys(section), (QStringList{u"Date"_s, u"Assortment"_s, u"Content"_s, u"Place"_s, u"Price"_s,
                                          u"OD"_s, u"PhotoNum"_s, u"Photo1"_s, u"Memo"_s}));
    EXPECT_EQ(uses(u"ディーラー"_s), 3);
    EXPECT_EQ(uses(u"オイル"_s), 2);

    // A second press after a success rewrites the same note and counts nothing again.
    EXPECT_EQ(Form::Save(in, logFile(), state, now.addSecs(30)), section);
    EXPECT_EQ(sections().size(), 2);
    EXPECT_EQ(uses(u"ディーラー"_s), 3);
    EXPECT_TRUE(testsupport::leftoverTemps(path(u"Data/Car"_s)).isEmpty());
}

TEST_F(NoteSaveTest, FailedWriteChangesNothingAndARetryWritesOneNote)
{
    writeLog(notestest::Note(u"A"_s, u"2009/01/01"_s, u"先客"_s));
    const QByteArray before = testsupport::readBytes(logFile());
    // A read-only log makes the write fail. The use count must stay at 2 as well, so nothing may
    // be registered for a note that was not stored.
    QFile::setPermissions(logFile(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_EQ(testsupport::errorNumberOf([&] { Form::Save(filledInput(), logFile(), state, now); }),
              vberr::SaveError);
    EXPECT_EQ(testsupport::readBytes(logFile()), before);
    EXPECT_EQ(uses(u"ディーラー"_s), 2);

    QFile::setPermissions(logFile(), QFile::ReadOwner | QFile::WriteOwner);
    ui->clear();
    // The same `state` and time are used again: the failed attempt must not have claimed a
    // section, so the name is still 8:05:09.
    Form::Save(filledInput(), logFile(), state, now);
    EXPECT_EQ(sections(), (QStringList{u"A"_s, u"2009/03/15 8:05:09"_s}));
}

TEST_F(NoteSaveTest, EditRewritesInPlaceAndLeavesHigherPhotoKeys)
{
    writeLog(notestest::Section(u"E"_s, {{u"Date"_s, u"2009/01/01"_s},
                                         {u"Assortment"_s, u"カタログに無い種別"_s},
                                         {u"PhotoNum"_s, u"3"_s},
                                         {u"Photo1"_s, u"/a.jpg$$1"_s},
                                         {u"Photo2"_s, u"/b.jpg$$2"_s},
                                         {u"Photo3"_s, u"/c.jpg$$3"_s},
                                         {u"Memo"_s, u"古い"_s},
                                         {u"Extra"_s, u"x"_s}}));
    Form::Input in = filledInput();
    in.edit = true;
    in.editSection = u"E"_s;
    in.assortment = u"カタログに無い種別"_s;
    // Dropping the middle photo moves the third into Photo2. The old Photo3 key stays in the file,
    // but PhotoNum=2 keeps it out of the loaded note.
    in.photos = {{u"/a.jpg"_s, u"1"_s}, {u"/c.jpg"_s, u"3"_s}};
    in.memo.clear();
    state.record = LoadedRecord::Read(logFile(), u"E"_s);
    EXPECT_EQ(Form::Save(in, logFile(), state, now), u"E"_s);
    EXPECT_EQ(sections(), QStringList{u"E"_s});
    EXPECT_EQ(stored(u"E"_s, u"PhotoNum"_s), u"2"_s);
    EXPECT_EQ(stored(u"E"_s, u"Photo2"_s), u"/c.jpg$$3"_s);
    EXPECT_EQ(stored(u"E"_s, u"Photo3"_s), u"/c.jpg$$3"_s);
    // The memo key stays, emptied.
    EXPECT_TRUE(keys(u"E"_s).contains(u"Memo"_s));
    // A missing key would also give this empty default, which is why the key's presence is checked
    // separately.
    EXPECT_EQ(Ini_GetString(u"E"_s, u"Memo"_s, QString(), logFile()), QString());
    EXPECT_EQ(stored(u"E"_s, u"Extra"_s), u"x"_s);
    load();
    EXPECT_EQ(log.Record(0).Photos.size(), 2);
    // The kind the catalogue lacked is learnt as a sub-category of its own.
    mItemEditor::GetSubCategory(u"整備ノート"_s);
    EXPECT_TRUE(mItemEditor::SubCategoryList.contains(u"カタログに無い種別"_s));
}

TEST_F(NoteSaveTest, PlaceWithoutKindIsSavedButNotRegisteredAsAShop)
{
    Form::Input in = filledInput();
    // Without a bracketed kind there is no sub-category to file the shop under, so the save
    // succeeds silently and the shop list keeps its single entry.
    in.place = u"近所の店"_s;
    const QString section = Form::Save(in, logFile(), state, now);
    EXPECT_EQ(stored(section, u"Place"_s), u"近所の店"_s);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u' ').toStdString();
    mItemEditor::GetSubCategory(u"ショップ"_s);
    EXPECT_EQ(mItemEditor::SubCategoryList, QStringList{u"ディーラー"_s});
}

} // namespace
