/*
 * Turns a vehicle's spec record into an HTML page by giving each placeholder of a template its
 * text, photo address or memo lines. HtmlConv is the whole path: it fills a fresh PageFiller
 * through SetSpecPlaceholders and hands it to mRovana::BuildPage with the template and target
 * paths. The placeholder names built here must match those in the template.
 */
#include "vehicle/mSpecPage.h"

#include "common/files/StoredPath.h"
#include "common/files/mFileOperation.h"
#include "common/text/mFormat.h"
#include "shell/PageFiller.h"
#include "shell/mRovanaPages.h"

using namespace Qt::StringLiterals;

namespace mSpecPage
{

QDate ParsePurchaseDate(const QString& text)
{
    // An unreadable text gives an invalid QDate instead of today's date, so callers must test
    // isValid().
    return mFormat::ParseDate(text).value_or(QDate());
}

QString PhotoPath(const QString& stored)
{
    if (stored.isEmpty()) {
        return {};
    }
    // toNative keeps a native absolute path (a photo chosen here) and
    // resolves a stored relative one.
    const QString native = StoredPath::toNative(stored);
    // A photo that is gone shows no frame rather than a broken image.
    if (native.isEmpty() || !FileExists(native)) {
        return {};
    }
    return ResolvePath(native);
}

void SetSpecPlaceholders(PageFiller& filler, const SpecRecord& r)
{
    // A stored text that is no date is the driver's own: the page shows it.
    const QDate purchase = ParsePurchaseDate(r.PurchaseDate);
    filler.setText(u"spec_prefecture"_s, r.Prefecture);
    filler.setText(u"spec_brand"_s, r.Brand);
    filler.setText(u"spec_model"_s, r.Model);
    filler.setText(u"spec_series"_s, r.Series);
    filler.setText(u"spec_productionyear"_s, r.ProductionYear);
    filler.setText(u"spec_enginecapacity"_s, r.EngineCapacity);
    filler.setText(u"spec_gear"_s, r.Gear);
    filler.setText(u"spec_turbo"_s, r.Turbo);
    filler.setText(u"spec_gasoline"_s, r.Gasoline);
    filler.setText(u"spec_purchasedate"_s, purchase.isValid() ? mFormat::LongDate(purchase) : r.PurchaseDate);
    // Says what the odometer figure refers to. Any index other than 0 or 1 leaves this placeholder
    // unset.
    if (r.DeliveryIndex == 0) {
        filler.setText(u"spec_deliveryindex"_s, u"納車時の距離"_s);
    } else if (r.DeliveryIndex == 1) {
        filler.setText(u"spec_deliveryindex"_s, u"集計開始時の距離"_s);
    }
    // Shows the number, not the text as typed: a Delivery of "007" appears as 7.
    filler.setText(u"spec_delivery"_s, QString::number(r.DeliveryMile));
    // Placeholders count from 1 and the arrays from 0, so spec_photo1 and spec_title1 come from
    // index 0. A missing photo passes an empty path, while its title is still set.
    for (int n = 1; n <= kPhotoCount; ++n) {
        const auto i = static_cast<size_t>(n - 1);
        filler.setFileUrl(u"spec_photo"_s + QString::number(n), PhotoPath(r.PhotoFile[i]));
        filler.setText(u"spec_title"_s + QString::number(n), r.PhotoTitle[i]);
    }
    filler.setLines(u"spec_memo"_s, r.Memo);

    struct Group {
        TireGroup group;
        const char16_t* prefix;
    };
    // Pairs each group with its placeholder prefix, so the match does not depend on the enum's
    // order. The summer tyre's maker, for example, goes to "spec_sTireMaker" and its front size to
    // "spec_sTireFSize".
    for (const Group& g :
         {Group{TireGroup::SummerTire, u"spec_sTire"}, Group{TireGroup::SummerWheel, u"spec_sWheel"},
          Group{TireGroup::WinterTire, u"spec_wTire"}, Group{TireGroup::WinterWheel, u"spec_wWheel"}}) {
        const QString prefix = QString::fromUtf16(g.prefix);
        const TireSet& t = r.tires(g.group);
        filler.setText(prefix + u"Maker"_s, t.Maker);
        filler.setText(prefix + u"Type"_s, t.Type);
        filler.setText(prefix + u"FSize"_s, t.FrontSize);
        filler.setText(prefix + u"RSize"_s, t.RearSize);
    }
}

QString HtmlConv(const QString& templatePath, const QString& pagePath, const SpecRecord& record)
{
    PageFiller filler;
    SetSpecPlaceholders(filler, record);
    // The filler must be complete before this call, and the result is BuildPage's own, passed on
    // unchanged.
    return mRovana::BuildPage(templatePath, pagePath, filler);
}

} // namespace mSpecPage
