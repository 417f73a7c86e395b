#include "fuellog/tab_fixture.h"
#include "support/RowName.h"

#include "common/cp932.h"
#include "notes/ui/RegisterNotesBook.h"
#include "notes/ui/cNote.h"
#include "purchase/ui/RegisterPurchaseBook.h"
#include "purchase/ui/cPurchase.h"

#include <QComboBox>
#include <QDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

enum class Damage { Binary, Utf8, CutShort, Folder, TextInANumber };

struct DamageRow {
    const char* name;
    bool notes; ///< Note.log, else Purchase.log
    Damage damage;
    /// Rows the list shows: what could be read.
    int rows;
    /// Words of the reason shown under the file.
    const char16_t* reason;
};
void PrintTo(const DamageRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

/// The main window with the purchase list and the notes over a log that
/// cannot be read as written.
class DamagedLog : public tabtest::TabTest, public ::testing::WithParamInterface<DamageRow>
{
protected:
    void SetUp() override
    {
        TabTest::SetUp();
        RegisterPurchaseBook();
        RegisterNotesBook();
    }

    QString logFile() const
    {
        return path(GetParam().notes ? u"Data/Car/Note.log"_s : u"Data/Car/Purchase.log"_s);
    }
    /// One readable record, CR LF line ends, `number` as its price or quantity.
    QString record(const QString& number) const
    {
        if (GetParam().notes) {
            return u"[n1]\r\nDate=2009/01/01\r\nAssortment=オイル\r\nContent=交換\r\nPlace=市内店\r\nPrice="_s +
                   number + u"\r\nOD=12000\r\nPhotoNum=0\r\nMemo=一行目\r\n"_s;
        }
        return u"[p1]\r\nDate=2009/01/01\r\nCategory=ケミカル\r\nSubCategory=燃料添加剤\r\nMaker=ワコーズ\r\n"
               u"Goods=フューエルワン\r\nQuantity="_s +
               number + u"\r\nUnit=ml\r\nPrice=1800\r\nNumber=1\r\nUsed=0\r\nMemo=一行目\r\n"_s;
    }
    void writeDamaged() const
    {
        const QString good = record(u"300"_s);
        QByteArray bytes;
        switch (GetParam().damage) {
        case Damage::Binary:
            bytes = cp932::encode(good) + QByteArray("\x00\x01\xff\xfe[x]\r\n", 9);
            break;
        case Damage::Utf8:
            bytes = good.toUtf8();
            break;
        case Damage::CutShort:
            bytes = cp932::encode(good);
            bytes.chop(5);
            break;
        case Damage::Folder:
            ASSERT_TRUE(QDir().mkpath(logFile()));
            return;
        case Damage::TextInANumber:
            bytes = cp932::encode(record(u"たくさん"_s));
            break;
        }
        testsupport::writeBytes(logFile(), bytes);
    }
    QTreeWidget* rows() const
    {
        return GetParam().notes ? dynamic_cast<cNote*>(mRovana::gobjNote.get())->lvwNote()
                                : dynamic_cast<cPurchase*>(mRovana::gobjPurchase.get())->lvwPurchase();
    }
    QComboBox* filter() const
    {
        return GetParam().notes
                   ? dynamic_cast<cNote*>(mRovana::gobjNote.get())->cmbNoteExtract()
                   : dynamic_cast<cPurchase*>(mRovana::gobjPurchase.get())->bar()->cmbPurchaseExtract;
    }
};

TEST_P(DamagedLog, SaysOnceWhichFileAndWhyAndListsWhatCouldBeRead)
{
    writeDamaged();
    load(GetParam().notes ? u"整備ノート"_s : u"購入リスト"_s);
    ASSERT_EQ(ui->messages.size(), 1u) << ui->messageTexts().join(u'|').toStdString();
    const QStringList lines = ui->messages[0].text.split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], GetParam().notes ? u"整備ノート　ログ取得エラー"_s : u"購入リスト　ログ取得エラー"_s);
    EXPECT_EQ(lines[1], logFile());
    EXPECT_TRUE(lines[2].contains(QString::fromUtf16(GetParam().reason))) << lines[2].toStdString();
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(rows()->topLevelItemCount(), GetParam().rows);
    const QString errorLog = testsupport::readCp932(path(u"Error.log"_s));
    EXPECT_TRUE(errorLog.contains(GetParam().notes ? u"cNote.LogGetData"_s : u"cPurchase.LogGetData"_s));

    // The list refilled: said already, not again.
    ui->clear();
    filter()->setCurrentIndex(0);
    Q_EMIT filter()->activated(0);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(rows()->topLevelItemCount(), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedLog,
    ::testing::Values(DamageRow{"PurchaseBinary", false, Damage::Binary, 1, u"テキストではない"},
                      DamageRow{"PurchaseUtf8", false, Damage::Utf8, 1, u"UTF-8"},
                      DamageRow{"PurchaseCutShort", false, Damage::CutShort, 1, u"途中で切れて"},
                      DamageRow{"PurchaseFolder", false, Damage::Folder, 0, u"フォルダー"},
                      DamageRow{"PurchaseTextInANumber", false, Damage::TextInANumber, 1, u"[p1] Quantity"},
                      DamageRow{"NotesBinary", true, Damage::Binary, 1, u"テキストではない"},
                      DamageRow{"NotesUtf8", true, Damage::Utf8, 1, u"UTF-8"},
                      DamageRow{"NotesCutShort", true, Damage::CutShort, 1, u"途中で切れて"},
                      DamageRow{"NotesFolder", true, Damage::Folder, 0, u"フォルダー"},
                      DamageRow{"NotesTextInANumber", true, Damage::TextInANumber, 1, u"[n1] Price"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
