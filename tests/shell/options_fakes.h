#pragma once

#include "ShellTestEnv.h"

#include "shell/BookRegistry.h"
#include "shell/mRovana.h"

namespace optionstest
{

using namespace Qt::StringLiterals;

/// The fuel log's default column lists as the fuel log stores them.
inline const QString DefKey =
    u"Date<>Od<>Trip<>Amount<>Mileage<>FuelAdd1<>FuelAdd2<>FuelAdd3<>FuelAdd4<>FuelAdd5<>UnitPrice<>Price<>GS<>Gas<>Memo"_s;
inline const QString DefText =
    u"給油日<>総走行距離<>区間走行距離<>給油量<>燃費<>燃料添加剤①<>燃料添加剤②<>燃料添加剤③<>燃料添加剤④<>燃料添加剤⑤<>ガソリン単価<>価格<>ガソリンスタンド<>ガソリン種類<>メモ"_s;
inline const QString DefWidth =
    u"1200<>1245<>1365<>800<>860<>4050<>4050<>4050<>4050<>4050<>1230<>705<>1635<>1275<>4050"_s;
inline const QString DefCheck =
    u"True<>True<>True<>True<>True<>True<>False<>False<>False<>False<>True<>True<>True<>True<>True"_s;
inline const QString DefAlign = u"0<>1<>1<>1<>1<>0<>0<>0<>0<>0<>1<>1<>0<>0<>0"_s;

/// A fuel log that holds the column lists (starting from a customised set,
/// so defaults and current lists differ) and logs the order of the lets.
class ColumnMileage final : public shell::IMileage
{
public:
    explicit ColumnMileage(shell::MainWindowHost& host) : IMileage(host) {}
    void setFileName(const QString&) override {}
    QString FileName() const override { return {}; }
    int32_t LogCount() const override { return 0; }
    float Od(int32_t) const override { return 0; }
    int32_t DefColumnCount() const override { return 15; }
    QString DefColumnWidth() const override { return DefWidth; }
    QString DefColumnText() const override { return DefText; }
    QString DefColumnCheck() const override { return DefCheck; }
    QString DefColumnKey() const override { return DefKey; }
    QString DefColumnAlign() const override { return DefAlign; }
    QString ColumnWidth() const override { return width; }
    QString ColumnText() const override { return text; }
    QString ColumnCheck() const override { return check; }
    QString ColumnKey() const override { return key; }
    QString ColumnAlign() const override { return align; }
    void setColumnWidth(const QString& v) override { width = v, lets << u"Width"_s; }
    void setColumnText(const QString& v) override { text = v, lets << u"Text"_s; }
    void setColumnCheck(const QString& v) override { check = v, lets << u"Check"_s; }
    void setColumnKey(const QString& v) override { key = v, lets << u"Key"_s; }
    void setColumnAlign(const QString& v) override { align = v, lets << u"Align"_s; }

    // Current lists: row 2 and 3 customised, row 7 shown.
    QString width =
        u"1200<>1300<>1400<>800<>860<>4050<>4050<>4050<>4050<>4050<>1230<>705<>1635<>1275<>4050"_s;
    QString text =
        u"日付<>ODO<>区間<>給油量<>燃費<>添加剤1<>添加剤2<>添加剤3<>添加剤4<>添加剤5<>単価<>価格<>GS<>種類<>メモ"_s;
    QString check =
        u"True<>True<>False<>True<>True<>True<>True<>False<>False<>False<>True<>True<>True<>True<>True"_s;
    QString key = DefKey;
    QString align = DefAlign;
    QStringList lets;
};

/// A program folder with the settings read from it (defaults), the data
/// folder "Data" and two installed fonts.
class OptionsFolderTest : public shelltest::ShellFolderTest
{
protected:
    void SetUp() override
    {
        ShellFolderTest::SetUp();
        ASSERT_TRUE(mRovana::GetAppSetting());
        mRovana::DataFolder = path(u"Data"_s);
        mRovana::InstalledFonts = {u"Noto Sans CJK JP"_s, u"DejaVu Sans"_s};
    }
    /// A second skin with every toolbar icon, or with all but `missing`.
    void makeSkin(const QString& name, const QString& missing = {})
    {
        for (const QString& icon : mRovana::ToolbarIconFiles()) {
            if (icon != missing) {
                testsupport::writeBytes(path(u"Skin/"_s + name + u"/images/"_s + icon), QByteArray("ico"));
            }
        }
    }
};

} // namespace optionstest
