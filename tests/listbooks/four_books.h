#pragma once

#include "exchange/tab_fixture.h"
#include "exchange/ui/RegisterExchangeBook.h"
#include "fuellog/tab_fixture.h"
#include "notes/ui/RegisterNotesBook.h"
#include "purchase/ui/RegisterPurchaseBook.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace listbooks
{

using namespace Qt::StringLiterals;

/// The real main window's program folder with all four list books: an item
/// file with shops, fuel kinds and a fuel additive, the purchase and note
/// page templates and the engine oil's part definition, over the vehicle
/// Data/Car/Car.rvd of the fuel log's fixture.
class FourBooksTest : public tabtest::TabTest
{
protected:
    void SetUp() override
    {
        TabTest::SetUp();
        RegisterPurchaseBook();
        RegisterNotesBook();
        RegisterExchangeBook();
        testsupport::writeCp932(
            path(u"Data/user.dat"_s),
            u"[Main]\nVersion=1.00\nCategory=ショップ<>ケミカル<>Other\n[Category]\nショップ="
            u"ガソリンスタンド<>"
            u"カー用品\nケミカル=燃料添加剤\nOther=ガソリン\n[ガソリン]\nItem1=<>レギュラー<><><><>3\n"
            u"[ガソリンスタンド]\nItem1=<>駅前SS<><><><>2\n[カー用品]\nItem1=<>オートバックス<><><><>2\n"
            u"[燃料添加剤]\nItem1=ワコーズ<>フューエルワン<>300 [ml]<>1800<><>1\n"_s);
        testsupport::writeCp932(mRovana::SkinTemplateFolder + u"Purchase.html"_s,
                                u"<p>{purchase_index}/{purchase_count} {purchase_goods}</p>\n"_s);
        testsupport::writeCp932(mRovana::SkinTemplateFolder + u"Note.html"_s,
                                u"<p>{note_index}/{note_count} {note_date}</p>\n"_s);
        writeBytes(u"xml/ExchangeParts/01_oil.xml"_s,
                   extab::Definition(u"エンジンオイル"_s, u"EngineOil"_s, 6, 5000, true));
    }

    void writeBytes(const QString& relative, const QByteArray& bytes) const
    {
        testsupport::writeBytes(path(relative), bytes);
    }
};

} // namespace listbooks
