// The one way to a stored file: names copied from Windows in another letter
// case, read-only targets, and names that turn out to be a FIFO or a folder.

#include "common/files/AtomicFile.h"
#include "common/files/StoredFile.h"
#include "common/ini/mIniFile.h"
#include "common/ui/StoredPicture.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using testsupport::leftoverTemps;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace
{

class StoredFileTest : public testsupport::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(path(u"DATA/MyCar"_s)));
    }

    static void makeReadOnly(const QString& file) { ::chmod(QFile::encodeName(file).constData(), 0444); }

    /// The names in a folder, to show that no second file appeared.
    QStringList namesIn(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

// ---------------------------------------------------------------- letter case

// Every INI-stored kind, copied from Windows with its name in capitals, is
// read through the name the program asks for and saved under its own name.
struct CaseRow {
    const char* name;
    QString asked;  // as the program builds it
    QString onDisk; // as Windows copied it
};

class StoredFileCase : public StoredFileTest, public ::testing::WithParamInterface<CaseRow>
{
};

TEST_P(StoredFileCase, IsReadEditedAndSavedUnderItsOwnName)
{
    const CaseRow& row = GetParam();
    const QString disk = path(row.onDisk);
    QDir().mkpath(QFileInfo(disk).absolutePath());
    const QByteArray before = "; kept\r\n[2009/03/15 8:05:09]\r\nDate=2009/03/15\r\nMemo=\x8E\xD4\r\n";
    writeBytes(disk, before);
    const QString asked = path(row.asked);

    EXPECT_EQ(mIniFile::Ini_GetString(u"2009/03/15 8:05:09"_s, u"Date"_s, QString(), asked), u"2009/03/15"_s);
    mIniFile::Ini_SetString(u"2009/03/15 8:05:09"_s, u"Od"_s, u"1200"_s, asked);

    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(readBytes(disk), before + "Od=1200\r\n");
    EXPECT_EQ(namesIn(QFileInfo(disk).absolutePath()), QStringList{QFileInfo(disk).fileName()});
    EXPECT_EQ(mIniFile::Ini_GetString(u"2009/03/15 8:05:09"_s, u"Od"_s, QString(), asked), u"1200"_s);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StoredFileCase,
    ::testing::Values(CaseRow{"VehicleFile", u"Data/MyCar/MyCar.rvd"_s, u"DATA/MyCar/MYCAR.RVD"_s},
                      CaseRow{"FuelLog", u"Data/MyCar/Mileage.log"_s, u"DATA/MyCar/MILEAGE.LOG"_s},
                      CaseRow{"PurchaseLog", u"Data/MyCar/Purchase.log"_s, u"DATA/MyCar/purchase.LOG"_s},
                      CaseRow{"NoteLog", u"Data/MyCar/Note.log"_s, u"DATA/MyCar/NOTE.LOG"_s},
                      CaseRow{"ItemFile", u"Data/root.dat"_s, u"DATA/ROOT.DAT"_s},
                      CaseRow{"Settings", u"Mileage.ini"_s, u"MILEAGE.INI"_s}),
    [](const ::testing::TestParamInfo<CaseRow>& info) { return std::string(info.param.name); });

TEST_F(StoredFileTest, AtomicSaveReplacesTheFileInItsOwnCaseAndLeavesNoTemporary)
{
    writeBytes(path(u"DATA/MyCar/ENGINEOIL_LOG.XML"_s), "<old/>");
    ASSERT_TRUE(AtomicFile::writeFile(path(u"Data/MyCar/EngineOil_Log.xml"_s), "<new/>"));
    EXPECT_EQ(readBytes(path(u"DATA/MyCar/ENGINEOIL_LOG.XML"_s)), "<new/>");
    EXPECT_EQ(namesIn(path(u"DATA/MyCar"_s)), QStringList{u"ENGINEOIL_LOG.XML"_s});
}

TEST_F(StoredFileTest, ReadFindsTheFileInAnyCase)
{
    writeBytes(path(u"DATA/MyCar/Photo1.JPG"_s), "bytes");
    const StoredFile::Contents got = StoredFile::read(path(u"Data/mycar/photo1.jpg"_s));
    EXPECT_TRUE(got.ok());
    EXPECT_EQ(got.bytes, "bytes");
    EXPECT_EQ(got.path, path(u"DATA/MyCar/Photo1.JPG"_s));
    EXPECT_TRUE(StoredFile::isFile(path(u"data/MYCAR/photo1.jpg"_s)));
}

// A picture's bound is hundreds of megabytes; the contents of a small file
// must not hold a buffer of that size (every icon of the tool bar is read so).
TEST_F(StoredFileTest, ReadTakesWhatTheFileHoldsUpToItsBound)
{
    const QString file = path(u"DATA/MyCar/Photo1.JPG"_s);
    writeBytes(file, "bytes");
    const StoredFile::Contents small = StoredFile::read(file, 256LL * 1024 * 1024);
    EXPECT_TRUE(small.ok());
    EXPECT_EQ(small.bytes, "bytes");
    EXPECT_LT(small.bytes.capacity(), 4096) << "the buffer follows the file, not the bound";

    EXPECT_EQ(StoredFile::read(file, 5).bytes, "bytes") << "a file of exactly its bound is read";
    const StoredFile::Contents large = StoredFile::read(file, 4);
    EXPECT_EQ(large.status, StoredFile::Contents::Status::TooLarge);
    EXPECT_TRUE(large.bytes.isEmpty());
}

// ---------------------------------------------------------------- read-only

// Root may write any file: the mode bits decide, as the read-only attribute
// does on Windows.
TEST_F(StoredFileTest, ReadOnlyTargetIsRefusedAndKept)
{
    const QString file = path(u"DATA/MyCar/EngineOil_Log.xml"_s);
    writeBytes(file, "<old/>");
    makeReadOnly(file);
    errno = 0;
    EXPECT_FALSE(AtomicFile::writeFile(file, "<new/>"));
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(readBytes(file), "<old/>");
    EXPECT_TRUE(leftoverTemps(path(u"DATA/MyCar"_s)).isEmpty());
    EXPECT_TRUE(StoredFile::isReadOnly(path(u"data/mycar/engineoil_log.xml"_s)));
}

TEST_F(StoredFileTest, ReadOnlyIniFileIsRefusedWithTheIniMessage)
{
    const QString file = path(u"DATA/MyCar/MILEAGE.LOG"_s);
    writeBytes(file, "[a]\r\nDate=2009/03/15\r\n");
    makeReadOnly(file);
    mIniFile::Ini_SetString(u"a"_s, u"Od"_s, u"1"_s, path(u"Data/MyCar/Mileage.log"_s));
    EXPECT_EQ(ui->messageTexts(),
              QStringList{u"INIファイル設定エラー\n"_s + path(u"Data/MyCar/Mileage.log"_s) +
                          u"\n読み取り専用か、書き込みが許可されていません。"_s});
    EXPECT_EQ(readBytes(file), "[a]\r\nDate=2009/03/15\r\n");
}

TEST_F(StoredFileTest, ANewFileIsNeverPutOverOneThatAppeared)
{
    const QString target = path(u"DATA/MyCar/MyCar.rvd"_s);
    writeBytes(target, "old");
    const QString temp = AtomicFile::newTempPath(target);
    writeBytes(temp, "new");
    EXPECT_FALSE(AtomicFile::commit(temp, target, true));
    EXPECT_EQ(readBytes(target), "old");
    EXPECT_FALSE(QFileInfo::exists(temp));
}

// ---------------------------------------------------------------- not a file

struct KindRow {
    const char* name;
    int kind; // 0 FIFO, 1 folder
};

class NotAFile : public StoredFileTest, public ::testing::WithParamInterface<KindRow>
{
protected:
    QString make(const QString& relative)
    {
        const QString p = path(relative);
        if (GetParam().kind == 0) {
            testsupport::makeFifo(p);
        } else {
            QDir().mkpath(p);
        }
        return p;
    }
};

// A FIFO nobody writes would block every reader that opens it; each of
// these returns at once with nothing.
TEST_P(NotAFile, IsNeitherReadNorReplaced)
{
    const QString p = make(u"DATA/MyCar/photo.jpg"_s);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(StoredFile::isFile(p));
    EXPECT_EQ(StoredFile::read(p).status, StoredFile::Contents::Status::NotAFile);
    QFile f;
    EXPECT_FALSE(StoredFile::openForReading(f, p));
    EXPECT_TRUE(StoredPicture::pixmap(path(u"data/mycar/PHOTO.JPG"_s)).isNull());
    EXPECT_TRUE(StoredPicture::icon(p).isNull());
    EXPECT_FALSE(AtomicFile::writeFile(p, "x"));
    EXPECT_LT(clock.elapsed(), testsupport::kPatience);
    EXPECT_TRUE(leftoverTemps(path(u"DATA/MyCar"_s)).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotAFile, ::testing::Values(KindRow{"Fifo", 0}, KindRow{"Folder", 1}),
                         [](const ::testing::TestParamInfo<KindRow>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(StoredFileTest, APictureInAnyCaseIsShown)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    writeBytes(path(u"DATA/MyCar/TOOL.PNG"_s), png);
    EXPECT_EQ(StoredPicture::pixmap(path(u"Data/MyCar/tool.png"_s)).size(), QSize(4, 3));
    EXPECT_FALSE(StoredPicture::icon(path(u"Data/MyCar/tool.png"_s)).isNull());
}

} // namespace
