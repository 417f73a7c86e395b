#pragma once

// The record logs the benchmarks open, as the Windows program left them:
// CP932 text with CR LF, some twenty years of records. Each generator is
// fixed (no random seed), so two runs write the same bytes.

#include "common/text/mFormat.h"

#include <QDate>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace samplelogs
{

using namespace Qt::StringLiterals;

inline void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(bytes);
    }
}

/// The file's bytes; none when it cannot be read.
inline QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// Stored numbers are the shortest single-precision texts.
inline QString number(double value)
{
    return mFormat::SingleToText(static_cast<float>(value));
}

/// One section with its keys in order and a blank line after it.
inline QString section(const QString& name, const QList<std::pair<QString, QString>>& keys)
{
    QString rec = u'[' + name + u"]\r\n"_s;
    for (const auto& [key, value] : keys) {
        rec += key + u'=' + value + u"\r\n"_s;
    }
    return rec + u"\r\n"_s;
}

/// The i-th fill-up on `day`, the odometer after it `od`.
inline QString fillUp(int i, const QDate& day, double trip, double od)
{
    static const QStringList stations{u"[ENEOS] 駅前店"_s, u"[出光] バイパス店"_s, u"[コスモ] 国道１号店"_s,
                                      u"[Shell] 港北SS"_s};
    static const QStringList gas{u"レギュラー"_s, u"レギュラー"_s, u"ハイオク"_s};
    static const QStringList decimals{u"Intact"_s, u"Round"_s, u"Fix"_s};
    const double amount = 25.0 + ((i * 13) % 200) / 10.0;
    const double unit = 118.0 + ((i * 11) % 55) + ((i % 2) ? 0.5 : 0.0);
    const bool totalTyped = i % 3 != 0;
    const bool tripTyped = i % 5 == 0;
    const QString date = day.toString(u"yyyy/MM/dd"_s);
    QList<std::pair<QString, QString>> keys{
        {u"Date"_s, date},
        {u"Amount"_s, number(amount)},
        {u"Od"_s, number(od)},
        // Stale trip and economy, so a recalculation has work to write.
        {u"Trip"_s, number(tripTyped ? trip : trip - 1)},
        {u"Distance"_s, tripTyped ? u"Trip"_s : u"Od"_s},
        {u"Mileage"_s, mFormat::FormatNumber(trip / amount - 0.3, u"0.0"_s)},
        {u"UnitPrice"_s, number(unit)},
        {u"Price"_s, QString::number(static_cast<int>(unit * amount))},
        {u"InputPrice"_s, totalTyped ? u"Total"_s : u"Unit"_s},
        {u"Decimal"_s, decimals[i % 3]},
        {u"Gas"_s, gas[i % 3]},
        {u"GS"_s, stations[i % 4]},
    };
    if (i % 9 == 0) {
        keys.append({u"Memo"_s, u"高速道路を走行<>タイヤ空気圧調整"_s});
    }
    if (i % 25 == 0) {
        keys.append({u"FuelAdd1"_s, u"WAKO'S<>フューエルワン<>0.1<>L<>2008/01/05 10:11:12"_s});
        keys.append({u"FuelAdd2"_s, u"呉工業<>パワーエンジンクリーナー<>0.15<>L<>2008/02/11 9:00:00"_s});
    }
    const QString name = date + u' ' + QString::number(7 + i % 12) + u":0"_s + QString::number(i % 10) +
                         u":1"_s + QString::number(i % 10);
    return section(name, keys);
}

/// "Mileage.log" of `records` fill-ups: one every four to five days, odometer
/// or trip typed, either price typed, every rounding choice, a few memos and
/// additives, and now and then a fill-up entered late (saved after later
/// dates), so the load has to reorder.
inline QString fuelLog(int records, double deliveryMile)
{
    QString text;
    QString late;
    double od = deliveryMile;
    QDate day(2005, 4, 1);
    for (int i = 0; i < records; ++i) {
        day = day.addDays(4 + (i * 7) % 3);
        const double trip = 280.0 + ((i * 37) % 250) + ((i * 3) % 10) / 10.0;
        od += trip;
        (i % 50 == 17 ? late : text) += fillUp(i, day, trip, od);
    }
    return text + late;
}

/// One kind of purchase the log repeats.
struct PurchaseKind {
    QString category;
    QString subCategory;
    QString goods;
    QString quantity;
    QString unit;
};

/// The i-th purchase, made on `day`; every tenth has a photo in `folder`.
inline QString purchase(int i, const QDate& day, const QString& folder)
{
    static const QList<PurchaseKind> kinds{
        {u"オイル"_s, u"エンジンオイル"_s, u"モービル1 0W-40"_s, u"4"_s, u"L"_s},
        {u"ケミカル"_s, u"燃料添加剤"_s, u"フューエルワン"_s, u"300"_s, u"ml"_s},
        {u"ケミカル"_s, u"燃料添加剤"_s, u"パワーエンジンクリーナー"_s, u"0.25"_s, u"L"_s},
        {u"フィルター"_s, u"オイルフィルター"_s, u"PMO-1"_s, u"1"_s, u"個"_s},
        {u"タイヤ"_s, u"スタッドレス"_s, u"ブリザック VRX"_s, u"4"_s, u"本"_s},
        {u"洗車用品"_s, u"ワックス"_s, u"ザ・グラス"_s, u"150"_s, u"g"_s},
        {u"電装"_s, u"バルブ"_s, u"H4 ハロゲン"_s, u"2"_s, u"個"_s},
    };
    static const QStringList shops{u"[カー用品] オートバックス 港北店"_s, u"[カー用品] イエローハット"_s,
                                   u"[ガソリンスタンド] ENEOS 駅前"_s, u"[ネット通販] 楽天"_s};
    const PurchaseKind& k = kinds[i % kinds.size()];
    const int pieces = 1 + (i % 3 == 0 ? 1 : 0);
    const double content = mFormat::TextToDouble(k.quantity) * pieces;
    // Additives partly used, wholly used or not yet opened.
    const double used = k.subCategory == u"燃料添加剤"_s ? content * ((i / 7) % 3) / 2.0 : 0.0;
    const QString date = day.toString(u"yyyy/MM/dd"_s);
    const QString name = date + u' ' + QString::number(8 + i % 11) + u":1"_s + QString::number(i % 6) +
                         u":2"_s + QString::number(i % 10);
    return section(name, {
                             {u"Date"_s, date},
                             {u"Category"_s, k.category},
                             {u"SubCategory"_s, k.subCategory},
                             {u"Maker"_s, i % 2 ? u"ワコーズ"_s : u"呉工業"_s},
                             {u"Goods"_s, k.goods},
                             {u"Quantity"_s, k.quantity},
                             {u"Unit"_s, k.unit},
                             {u"Place"_s, shops[i % shops.size()]},
                             {u"Price"_s, QString::number(480 + (i * 137) % 30000)},
                             {u"Number"_s, QString::number(pieces)},
                             {u"Used"_s, number(used)},
                             {u"Photo"_s, i % 10 == 0 ? folder + u"/Photo/"_s + QString::number(i) + u".jpg"_s
                                                      : QString()},
                             {u"Memo"_s, i % 8 == 0 ? u"交換時期の目安<>次回は別銘柄を試す"_s : QString()},
                         });
}

/// "Purchase.log" of `records` purchases in seven kinds and six categories,
/// those entered late at the end; photos named in `folder`.
inline QString purchaseLog(int records, const QString& folder)
{
    QString text;
    QString late;
    QDate day(2006, 1, 5);
    for (int i = 0; i < records; ++i) {
        day = day.addDays(3 + (i * 5) % 4);
        (i % 40 == 13 ? late : text) += purchase(i, day, folder);
    }
    return text + late;
}

/// "Note.log" of `records` maintenance notes, one every three weeks or so:
/// kinds of work, places, costs, odometer readings and memos of two lines.
inline QString noteLog(int records)
{
    static const QStringList kinds{u"点検"_s, u"洗車"_s, u"修理"_s, u"タイヤ交換"_s, u"車検"_s};
    static const QStringList contents{u"12ヶ月点検"_s, u"手洗い洗車"_s, u"左リアドアのへこみ板金"_s,
                                      u"スタッドレスに交換"_s, u"継続車検"_s};
    static const QStringList places{u"ディーラー"_s, u"オートバックス 港北店"_s, u"鈑金工房タカハシ"_s};
    QString text;
    QDate day(2005, 4, 10);
    for (int i = 0; i < records; ++i) {
        day = day.addDays(18 + (i * 5) % 7);
        const QString date = day.toString(u"yyyy/MM/dd"_s);
        text += section(date + u" 10:"_s + QString::number(10 + i % 50) + u":00"_s,
                        {
                            {u"Date"_s, date},
                            {u"Assortment"_s, kinds[i % kinds.size()]},
                            {u"Content"_s, contents[i % contents.size()]},
                            {u"Place"_s, places[i % places.size()]},
                            {u"Price"_s, QString::number(1000 + (i * 731) % 90000)},
                            {u"OD"_s, QString::number(12000 + 480 * i)},
                            {u"PhotoNum"_s, u"0"_s},
                            {u"Memo"_s, i % 3 == 0 ? u"異常なし<>次回も同じ店で"_s : u"特記事項なし"_s},
                        });
    }
    return text;
}

} // namespace samplelogs
