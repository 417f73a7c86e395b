/*
 * Runs the reset actions on a real folder tree and checks which entries go, which stay and which
 * failures are listed. ResetFolder builds the tree, and carry() passes the chosen items and the
 * folders to Carry, whose outcome holds the failure texts and whether the LightBox key was
 * written. ResetLinks adds a second folder outside the tree, to show that links are handled
 * without harm to what they lead to. Releasing the books is a separate step, checked through the
 * order of entries in Log().
 */
#include "ShellTestEnv.h"

#include "shell/ResetActions.h"
#include "support/RowName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace shelltest;
namespace ra = ResetActions;

namespace
{

// Used both to create the files and to look for the ones that must survive. A settings file added
// here is at once part of those checks.
const QStringList kSettingsFiles{u"Rovana.ini"_s,   u"Mileage.ini"_s, u"Exchange.ini"_s,  u"Note.ini"_s,
                                 u"Purchase.ini"_s, u"Help.ini"_s,    u"ItemEditor.ini"_s};

/// A program folder as an older and a current version leave it: every
/// settings file, the image viewer (rewritten), the old viewer and help page,
/// and a vehicle folder with both the logs and the old generated files.
class ResetFolder : public ShellFolderTest
{
protected:
    void SetUp() override
    {
        ShellFolderTest::SetUp();
        // Every file starts with LightBox=1, so a 0 found later must have been written by the
        // reset.
        for (const QString& file : kSettingsFiles) {
            testsupport::writeCp932(path(file), u"[Main]\nLightBox=1\n"_s);
        }
        // The def_ files are the pristine copies with their placeholders in braces; the two files
        // without the prefix are the rewritten ones. A restore is visible because {overlay.png}
        // comes back in place of /x/overlay.png.
        testsupport::writeCp932(path(u"tool/lightbox_plus/def_lightbox.css"_s), u"url({overlay.png})\n"_s);
        testsupport::writeCp932(path(u"tool/lightbox_plus/def_lightbox_plus.js"_s), u"'{loading.gif}'\n"_s);
        testsupport::writeCp932(path(u"tool/lightbox_plus/lightbox.css"_s), u"url(/x/overlay.png)\n"_s);
        testsupport::writeCp932(path(u"tool/lightbox_plus/lightbox_plus.js"_s), u"'/x/loading.gif'\n"_s);
        testsupport::writeCp932(path(u"tool/lightbox_plus/spica.js"_s), u"spica\n"_s);
        testsupport::writeCp932(path(u"tool/lightbox/lightbox.js"_s), u"old\n"_s);
        // On a disk that tells letter case apart, help and Help are two folders; elsewhere they
        // are one. In both cases help.html has to go and readme.html has to stay.
        testsupport::writeCp932(path(u"help/help.html"_s), u"old help\n"_s);
        testsupport::writeCp932(path(u"Help/readme.html"_s), u"help\n"_s);
        for (const QString& file :
             {u"Car.rvd"_s, u"Mileage.log"_s, u"Note.log"_s, u"Purchase.log"_s, u"spec.html"_s,
              u"style.css"_s, u"Mileage.html"_s, u"Note.html"_s, u"Purchase.html"_s, u"ExchangeCycle.ini"_s,
              u"Mileage/old.log"_s, u"Exchange/EOil.log"_s, u"Note/old.log"_s, u"Purchase/old.log"_s}) {
            testsupport::writeCp932(path(u"Data/Car/"_s + file), u"x\n"_s);
        }
        // Has the name of a generated file but lies directly in the data folder, where it is still
        // in use and must stay.
        testsupport::writeCp932(path(u"Data/style.css"_s), u"current\n"_s);
        folders = ra::Folders{folder(), path(u"Data"_s), iniPath()};
    }

    // The value-initialised choice starts with nothing ticked, and each item serves as an index
    // into it. The folders come from the member, so a test can change them before the call.
    ra::Outcome carry(std::initializer_list<ra::Item> items)
    {
        ra::Choice choice{};
        for (ra::Item item : items) {
            choice[static_cast<size_t>(item)] = true;
        }
        return ra::Carry(choice, folders);
    }
    // Follows links: a link whose target is missing counts as absent. The link tests therefore ask
    // isSymLink() instead.
    bool exists(const QString& relative) const { return QFileInfo(path(relative)).exists(); }

    ra::Folders folders;
};

// ---- The seven settings files -----------------------------------------------

struct FileRow {
    const char* name;
    ra::Item item;
    const char16_t* file;
};

void PrintTo(const FileRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class SettingsFileItem : public ResetFolder, public ::testing::WithParamInterface<FileRow>
{
};

TEST_P(SettingsFileItem, DeletesItsFileAndNothingElse)
{
    const QString file = QString::fromUtf16(GetParam().file);
    EXPECT_EQ(ra::SettingsFileName(GetParam().item), file);
    const ra::Outcome outcome = carry({GetParam().item});
    EXPECT_TRUE(outcome.failures.isEmpty()) << outcome.failures.join(u'|').toStdString();
    EXPECT_FALSE(exists(file));
    for (const QString& other : kSettingsFiles) {
        if (other != file) {
            EXPECT_TRUE(exists(other)) << other.toStdString();
        }
    }
    // Samples from the other two items, the old version's files and the image viewer, which a
    // settings file item must leave alone.
    EXPECT_TRUE(exists(u"help/help.html"_s));
    EXPECT_TRUE(exists(u"Data/Car/spec.html"_s));
    // The text was written with a plain line feed and comes back with CR LF, so the expected texts
    // in these tests end that way.
    EXPECT_EQ(testsupport::readCp932(path(u"tool/lightbox_plus/lightbox.css"_s)),
              u"url(/x/overlay.png)\r\n"_s);
}

INSTANTIATE_TEST_SUITE_P(Reset, SettingsFileItem,
                         ::testing::Values(FileRow{"Rovana", ra::RovanaIni, u"Rovana.ini"},
                                           FileRow{"Mileage", ra::MileageIni, u"Mileage.ini"},
                                           FileRow{"Exchange", ra::ExchangeIni, u"Exchange.ini"},
                                           FileRow{"Note", ra::NoteIni, u"Note.ini"},
                                           FileRow{"Purchase", ra::PurchaseIni, u"Purchase.ini"},
                                           FileRow{"Help", ra::HelpIni, u"Help.ini"},
                                           FileRow{"ItemEditor", ra::ItemEditorIni, u"ItemEditor.ini"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResetFolder, ItemsKeepTheirLabelsAndOrder)
{
    EXPECT_EQ(
        ra::ItemLabels(),
        (QStringList{u"ROVANA設定ファイル削除(Rovana.ini)"_s, u"燃費ログ設定ファイル削除(Mileage.ini)"_s,
                     u"交換ログ設定ファイル削除(Exchange.ini)"_s, u"整備ノート設定ファイル削除(Note.ini)"_s,
                     u"購入リスト設定ファイル削除(Purchage.ini)"_s, u"ヘルプ設定ファイル削除(Help.ini)"_s,
                     u"アイテムエディター設定ファイル削除(ItemEditor.ini)"_s, u"LightBox Plus初期化"_s,
                     u"以前のバージョンで使用していたフォルダ･ファイルの削除"_s}));
    // The last two items stand for a group of files, not for one settings file, so they have no
    // name to give.
    EXPECT_TRUE(ra::SettingsFileName(ra::LightBox).isEmpty());
    EXPECT_TRUE(ra::SettingsFileName(ra::OldVersion).isEmpty());
}

TEST_F(ResetFolder, MissingFilesAreNothingToReport)
{
    for (const QString& file : kSettingsFiles) {
        ASSERT_TRUE(QFile::remove(path(file)));
    }
    const ra::Outcome outcome = carry({ra::RovanaIni, ra::MileageIni, ra::ExchangeIni, ra::NoteIni,
                                       ra::PurchaseIni, ra::HelpIni, ra::ItemEditorIni});
    EXPECT_TRUE(outcome.failures.isEmpty());
}

// ---- The image viewer ---------------------------------------------------------

TEST_F(ResetFolder, LightBoxRestoresTheCopiesAndAsksForTheRewriteAtOnce)
{
    const ra::Outcome outcome = carry({ra::LightBox});
    EXPECT_TRUE(outcome.failures.isEmpty()) << outcome.failures.join(u'|').toStdString();
    EXPECT_EQ(testsupport::readCp932(path(u"tool/lightbox_plus/lightbox.css"_s)),
              u"url({overlay.png})\r\n"_s);
    EXPECT_EQ(testsupport::readCp932(path(u"tool/lightbox_plus/lightbox_plus.js"_s)),
              u"'{loading.gif}'\r\n"_s);
    EXPECT_TRUE(outcome.lightBoxKeyWritten);
    // Already on disk when Carry returns, so the request does not depend on settings being saved
    // later.
    EXPECT_EQ(stored(u"Main"_s, u"LightBox"_s), u"0"_s);
    // The pristine copy must remain after the restore, or a second reset would have nothing to
    // restore from.
    EXPECT_TRUE(exists(u"tool/lightbox_plus/def_lightbox.css"_s));
    EXPECT_TRUE(exists(u"tool/lightbox_plus/spica.js"_s));
}

TEST_F(ResetFolder, LightBoxWithTheSettingsFileDeletedWritesNoKey)
{
    const ra::Outcome outcome = carry({ra::RovanaIni, ra::LightBox});
    EXPECT_TRUE(outcome.failures.isEmpty()) << outcome.failures.join(u'|').toStdString();
    // Writing the key would create the deleted Rovana.ini again, so with both items chosen the key
    // is left out and the outcome says so. The viewer files are restored all the same.
    EXPECT_FALSE(outcome.lightBoxKeyWritten);
    EXPECT_FALSE(exists(u"Rovana.ini"_s)) << "no settings file is written again";
    EXPECT_EQ(testsupport::readCp932(path(u"tool/lightbox_plus/lightbox.css"_s)),
              u"url({overlay.png})\r\n"_s);
}

TEST_F(ResetFolder, AMissingPristineCopyIsListed)
{
    ASSERT_TRUE(QFile::remove(path(u"tool/lightbox_plus/def_lightbox_plus.js"_s)));
    const ra::Outcome outcome = carry({ra::LightBox});
    ASSERT_EQ(outcome.failures.size(), 1);
    // The failure names the file that could not be restored, not the pristine copy that is
    // missing. The style sheet is still restored: one failure does not stop the rest.
    EXPECT_EQ(outcome.failures[0],
              path(u"tool/lightbox_plus/lightbox_plus.js"_s) + u"を元に戻せませんでした。"_s);
    EXPECT_EQ(testsupport::readCp932(path(u"tool/lightbox_plus/lightbox.css"_s)),
              u"url({overlay.png})\r\n"_s);
}

// ---- What the older version left ------------------------------------------------

TEST_F(ResetFolder, OldVersionRemovesItsFoldersAndFilesOnly)
{
    // A second vehicle folder shows that the clean-up visits more than one, and that it copes with
    // a folder holding only part of the old files.
    testsupport::writeCp932(path(u"Data/Second/Mileage/a.log"_s), u"x\n"_s);
    // Lies beside the vehicle folders and not in one, so it must be kept.
    testsupport::writeCp932(path(u"Data/loose.html"_s), u"x\n"_s);
    const ra::Outcome outcome = carry({ra::OldVersion});
    EXPECT_TRUE(outcome.failures.isEmpty()) << outcome.failures.join(u'|').toStdString();

    EXPECT_FALSE(exists(u"tool/lightbox"_s));
    EXPECT_FALSE(exists(u"help/help.html"_s));
    // The last four names are folders and go with their contents. The logs with the same stems,
    // such as Mileage.log beside Mileage, are current data and are checked as kept below.
    for (const QString& gone :
         {u"spec.html"_s, u"style.css"_s, u"Mileage.html"_s, u"Note.html"_s, u"Purchase.html"_s,
          u"ExchangeCycle.ini"_s, u"Mileage"_s, u"Exchange"_s, u"Note"_s, u"Purchase"_s}) {
        EXPECT_FALSE(exists(u"Data/Car/"_s + gone)) << gone.toStdString();
    }
    EXPECT_FALSE(exists(u"Data/Second/Mileage"_s));
    for (const QString& kept : {u"Data/Car/Car.rvd"_s, u"Data/Car/Mileage.log"_s, u"Data/Car/Note.log"_s,
                                u"Data/Car/Purchase.log"_s, u"Data/style.css"_s, u"Data/loose.html"_s,
                                u"tool/lightbox_plus/lightbox.css"_s, u"Help/readme.html"_s}) {
        EXPECT_TRUE(exists(kept)) << kept.toStdString();
    }
    for (const QString& file : kSettingsFiles) {
        EXPECT_TRUE(exists(file)) << file.toStdString();
    }
}

TEST_F(ResetFolder, OldVersionFindsFilesCopiedInAnotherLetterCase)
{
    ASSERT_TRUE(QFile::rename(path(u"Data/Car/Mileage.html"_s), path(u"Data/Car/MILEAGE.HTML"_s)));
    ASSERT_TRUE(QDir().rename(path(u"Data/Car/Exchange"_s), path(u"Data/Car/exchange"_s)));
    const ra::Outcome outcome = carry({ra::OldVersion});
    EXPECT_TRUE(outcome.failures.isEmpty()) << outcome.failures.join(u'|').toStdString();
    // Asks for the new spelling, the one on disk since the rename. On a disk that tells letter
    // case apart, the old spelling would be absent even if nothing had been deleted.
    EXPECT_FALSE(exists(u"Data/Car/MILEAGE.HTML"_s));
    EXPECT_FALSE(exists(u"Data/Car/exchange"_s));
}

TEST_F(ResetFolder, WithoutADataFolderOnlyTheProgramFolderIsCleaned)
{
    // A data folder that does not exist is no failure; its part is skipped. The real Data folder
    // stays whole because the actions know only the path given here.
    folders.dataFolder = path(u"Missing"_s);
    const ra::Outcome outcome = carry({ra::OldVersion});
    EXPECT_TRUE(outcome.failures.isEmpty());
    EXPECT_FALSE(exists(u"tool/lightbox"_s));
    EXPECT_TRUE(exists(u"Data/Car/spec.html"_s));
}

// ---- Failures are listed, links are not followed -----------------------------------

TEST_F(ResetFolder, EveryFileThatStaysIsListed)
{
    // FileDelete refuses a file without write permission as Windows refuses a
    // read-only file, also when the tests run as root.
    for (const QString& file : {u"Mileage.ini"_s, u"help/help.html"_s, u"Data/Car/Note.html"_s}) {
        ASSERT_TRUE(QFile::setPermissions(path(file), QFileDevice::ReadOwner));
    }
    const ra::Outcome outcome = carry({ra::RovanaIni, ra::MileageIni, ra::OldVersion});
    // The order is part of the check: the settings item comes first, then the program folder, then
    // the vehicle folder.
    EXPECT_EQ(outcome.failures, (QStringList{path(u"Mileage.ini"_s) + u"を削除できませんでした。"_s,
                                             path(u"help/help.html"_s) + u"を削除できませんでした。"_s,
                                             path(u"Data/Car/Note.html"_s) + u"を削除できませんでした。"_s}));
    EXPECT_FALSE(exists(u"Rovana.ini"_s)) << "the others go on";
    EXPECT_FALSE(exists(u"Data/Car/Mileage.html"_s));
}

// The outside folder repeats names that the reset deletes inside a vehicle folder, such as
// Mileage, Note and spec.html. If a link were followed, these files would be lost and the
// comparison would show it.
class ResetLinks : public ResetFolder
{
protected:
    void SetUp() override
    {
        ResetFolder::SetUp();
        ASSERT_TRUE(outside.isValid());
        for (const QString& file : {u"keep.ini"_s, u"Mileage/keep.log"_s, u"spec.html"_s, u"Note/keep.log"_s,
                                    u"lightbox/keep.js"_s}) {
            testsupport::writeCp932(outside.filePath(file), u"outside\n"_s);
        }
    }
    // Clears whatever lies at the place before linking, since a link cannot be made over an
    // existing entry. remove() takes a file or a link, removeRecursively() a folder. The file step
    // comes first, so that an existing link is gone before anything is removed recursively.
    void link(const QString& target, const QString& relative)
    {
        QFile::remove(path(relative));
        QDir(path(relative)).removeRecursively();
        // A failed assertion leaves only this helper and the test goes on, but it is still
        // reported as failed.
        ASSERT_TRUE(QFile::link(target, path(relative))) << relative.toStdString();
    }
    /// Everything the outside folder held is still there, unchanged.
    void expectOutsideUntouched()
    {
        for (const QString& file : {u"keep.ini"_s, u"Mileage/keep.log"_s, u"spec.html"_s, u"Note/keep.log"_s,
                                    u"lightbox/keep.js"_s}) {
            EXPECT_EQ(testsupport::readCp932(outside.filePath(file)), u"outside\r\n"_s) << file.toStdString();
        }
    }
    QTemporaryDir outside;
};

TEST_F(ResetLinks, ALinkedSettingsFileIsRemovedAsALink)
{
    link(outside.filePath(u"keep.ini"_s), u"Note.ini"_s);
    const ra::Outcome outcome = carry({ra::NoteIni});
    EXPECT_TRUE(outcome.failures.isEmpty());
    // isSymLink() looks at the entry itself, so it also notices a link left behind whose target is
    // gone.
    EXPECT_FALSE(QFileInfo(path(u"Note.ini"_s)).isSymLink());
    expectOutsideUntouched();
}

TEST_F(ResetLinks, ALinkedOldFolderIsRemovedAsALink)
{
    link(outside.filePath(u"Mileage"_s), u"Data/Car/Mileage"_s);
    // The whole outside folder is the target here, so a recursive delete through the link would
    // empty it completely.
    link(outside.path(), u"tool/lightbox"_s);
    const ra::Outcome outcome = carry({ra::OldVersion});
    EXPECT_TRUE(outcome.failures.isEmpty()) << outcome.failures.join(u'|').toStdString();
    EXPECT_FALSE(QFileInfo(path(u"Data/Car/Mileage"_s)).isSymLink());
    EXPECT_FALSE(QFileInfo(path(u"tool/lightbox"_s)).isSymLink());
    expectOutsideUntouched();
}

TEST_F(ResetLinks, AVehicleFolderLinkedOutsideIsNotEntered)
{
    // Seen from the data folder, the target looks like a vehicle folder with old files in it.
    // Entering it would delete its spec.html and Mileage.
    link(outside.path(), u"Data/Elsewhere"_s);
    const ra::Outcome outcome = carry({ra::OldVersion});
    EXPECT_TRUE(outcome.failures.isEmpty()) << outcome.failures.join(u'|').toStdString();
    expectOutsideUntouched();
    // The link stays too: it stands in the place of a vehicle folder, which the clean-up never
    // removes.
    EXPECT_TRUE(QFileInfo(path(u"Data/Elsewhere"_s)).isSymLink());
    EXPECT_FALSE(exists(u"Data/Car/spec.html"_s)) << "the real vehicle folder is still cleaned";
}

TEST_F(ResetLinks, AnEntryReachedThroughALinkOutIsListedNotDeleted)
{
    // "help" leads out of the program folder: its help.html is not the program's.
    QDir(path(u"help"_s)).removeRecursively();
    // Once help is a link, help/help.html in the program folder resolves to old/help.html outside.
    // The name matches, but the file belongs elsewhere.
    testsupport::writeCp932(outside.filePath(u"old/help.html"_s), u"outside\n"_s);
    link(outside.filePath(u"old"_s), u"help"_s);
    const ra::Outcome outcome = carry({ra::OldVersion});
    // The refusal is listed with the same text as a delete that failed, so the user learns that
    // the entry is still there.
    EXPECT_EQ(outcome.failures, QStringList{path(u"help/help.html"_s) + u"を削除できませんでした。"_s});
    EXPECT_EQ(testsupport::readCp932(outside.filePath(u"old/help.html"_s)), u"outside\r\n"_s);
    expectOutsideUntouched();
}

TEST_F(ResetLinks, LiesInsideResolvesTheFoldersAboveOnly)
{
    link(outside.path(), u"tool/out"_s);
    // The last part of the path is not followed. For tool/out the folder above is tool, which lies
    // inside; for tool/out/keep.ini it is tool/out, which resolves to the outside folder. This is
    // what lets a link be deleted as a link while nothing behind it can be.
    EXPECT_TRUE(ra::LiesInside(path(u"tool/out"_s), folder())) << "the link itself lies inside";
    EXPECT_FALSE(ra::LiesInside(path(u"tool/out/keep.ini"_s), folder()));
    EXPECT_FALSE(ra::LiesInside(path(u"../x.ini"_s), folder()));
    EXPECT_TRUE(ra::LiesInside(path(u"Data/Car/spec.html"_s), path(u"Data"_s)));
    // A base folder that does not exist contains nothing, so the answer is no and not an error.
    EXPECT_FALSE(ra::LiesInside(path(u"Data/Car/spec.html"_s), path(u"Missing"_s)));
}

// ---- The release before the deletions ------------------------------------------------

TEST_F(ResetFolder, ReleasesTheToolManagerAndTheBooksFromHelpBackToTheSpecSheet)
{
    // The fake books are built on this host, so it must still exist when they are released, which
    // happens within this test.
    FakeHost host;
    mRovana::gobjSpec = std::make_unique<FakeSpec>(host);
    mRovana::gobjMileage = std::make_unique<FakeMileage>(host);
    mRovana::gobjExchange = std::make_unique<FakeExchange>(host);
    mRovana::gobjNote = std::make_unique<FakeNote>(host);
    mRovana::gobjPurchase = std::make_unique<FakePurchase>(host);
    mRovana::gobjHelp = std::make_unique<FakeHelp>(host);
    mRovana::gobjExtension = std::make_unique<FakeExtension>();
    // Drops whatever was logged while the books were made, so that the list below holds releases
    // only.
    Log().clear();
    ra::ReleaseObjects();
    EXPECT_FALSE(mRovana::gobjExtension);
    // The books go in the reverse of the order in which they were set above. The tool manager has
    // no entry in this list and is checked by its empty pointer instead.
    EXPECT_EQ(Log(), (QStringList{u"release help"_s, u"release purchase"_s, u"release note"_s,
                                  u"release exchange"_s, u"release mileage"_s, u"release spec"_s}));
    // Releasing a book must also end its binding to the host, or the host would keep entries for
    // books that are gone.
    EXPECT_TRUE(host.bound.empty());
}

} // namespace
