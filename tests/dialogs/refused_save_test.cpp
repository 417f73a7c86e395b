// Every save a driver makes in a window, refused for each reason the driver
// can act on: the box shows the window's own text first and the reason with
// its file beneath it, Error.log says the same, nothing is written, and the
// window stays as it was.

#include "dialogs/FormsFolder.h"
#include "exchange/form_fixture.h"
#include "fuellog/form_fixture.h"
#include "support/RecordingUi.h"
#include "support/RowName.h"
#include "support/TestEnv.h"
#include "support/Wait.h"

#include "catalog/mItemEditor.h"
#include "catalog/ui/EditorSupport.h"
#include "catalog/ui/fItemAdd.h"
#include "catalog/ui/fItemEditor.h"
#include "common/files/AtomicFile.h"
#include "common/files/FolderHandle.h"
#include "common/files/SaveJournal.h"
#include "common/ini/IniCache.h"
#include "common/ini/mIniFile.h"
#include "exchange/ExPart.h"
#include "exchange/ui/ExPartForms.h"
#include "exchange/ui/fExchange.h"
#include "fuellog/ui/fMileage.h"
#include "notes/ui/fNote.h"
#include "purchase/ui/cPurchase.h"
#include "purchase/ui/fPurchase.h"
#include "shell/mRovana.h"
#include "vehicle/SpecRecord.h"
#include "vehicle/ui/fSpec.h"

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{

class RefusedSave;

/// Replaces the file as a writer that takes no lock does: its new content
/// written beside it and renamed over it.
void replaceUnlocked(const QString& file)
{
    const QString temp = file + u".hand"_s;
    testsupport::writeBytes(temp, testsupport::readBytes(file) + "; another writer\r\n");
    ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(file).constData());
}

/// The purchase list the fuel and exchange forms book in, knowing the
/// purchase P1. With `replacing`, another writer replaces its file without
/// the lock each time a save works out its bookings, between the save's
/// read and its rename.
class Purchases final : public shell::IPurchase
{
public:
    explicit Purchases(shell::MainWindowHost& host, QString file) : IPurchase(host)
    {
        m_booking.file = std::move(file);
        m_booking.knownOnly = true;
        m_booking.used = {{u"P1"_s, 0}};
    }
    void setFileName(const QString&) override {}
    QString FileName() const override { return {}; }
    QString BookingFile() const override { return m_booking.file; }
    QList<mIniFile::IniEdit> PlanBookings(const QList<UsedItems::Booking>& calls) override
    {
        QList<mIniFile::IniEdit> edits = m_booking.plan(calls);
        if (replacing) {
            replaceUnlocked(m_booking.file);
        }
        return edits;
    }
    void BookingsWritten() override { m_booking.written(); }
    void LogInput(const QString&, const QString&) override {}

    bool replacing = false;

private:
    testsupport::BookingRecorder m_booking;
};

/// A window open on its save, its fields filled: what keeps it, how its
/// save is pressed, and whether the save went through.
struct OpenWindow {
    std::vector<std::shared_ptr<void>> keep;
    std::function<void()> save;
    std::function<bool()> saved;
};

/// One window that saves.
struct Window {
    const char* name;
    /// The first line of the box its failed save shows.
    const char16_t* message;
    /// Where Error.log says the failure happened.
    const char16_t* place;
    /// The file the save rewrites, below the program folder.
    const char16_t* file;
    /// Its save goes through the booking journal (the record and the
    /// purchases it books).
    bool journal;
    /// The save asks a question first (answered Yes).
    bool asks;
    platform::MsgIcon icon;
    std::function<OpenWindow(RefusedSave&)> open;
};

/// One reason a save is refused for: made just before the save.
struct Refusal {
    const char* name;
    /// Only a save through the journal meets it.
    bool journalOnly;
    std::function<void(RefusedSave&, const QString& file)> arrange;
    /// What the reason beneath the window's text must hold.
    std::function<QStringList(RefusedSave&, const QString& file)> said;
};

struct Case {
    Window window;
    Refusal refusal;
};
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.window.name << "_" << c.refusal.name;
}

/// A child process that holds a lock until it is killed.
class Holder
{
public:
    explicit Holder(const std::function<void()>& hold)
    {
        m_pid = ::fork();
        if (m_pid == 0) {
            hold();
            ::pause();
            ::_exit(0);
        }
    }
    ~Holder()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

/// The lines of /proc/locks about the folder's inode.
QStringList locksOn(const QString& folder)
{
    struct stat st = {};
    ::stat(QFile::encodeName(folder).constData(), &st);
    QStringList lines;
    const QString inode = u':' + QString::number(st.st_ino) + u' ';
    for (const QString& line : QString::fromLatin1(testsupport::readBytes(u"/proc/locks"_s)).split(u'\n')) {
        if (line.contains(inode)) {
            lines << line;
        }
    }
    return lines;
}

bool lockLineOf(const QStringList& lines, pid_t pid, bool waiting)
{
    for (const QString& line : lines) {
        const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        if (fields.contains(u"FLOCK"_s) && fields.contains(QString::number(pid)) &&
            fields.contains(u"->"_s) == waiting) {
            return true;
        }
    }
    return false;
}

/// The program folder of the input forms with a record in every log of the
/// vehicle Data/Car, and a purchase list that books P1.
class RefusedSave : public dialogtest::FormsFolder, public ::testing::WithParamInterface<Case>
{
public:
    testsupport::RecordingUi& recorder() { return *ui; }

    Purchases* purchases = nullptr;
    std::vector<std::unique_ptr<Holder>> holders;
    /// Who a save is expected to name as holding it up.
    pid_t inTheWay = -1;
    /// Where a link out of the program folder points.
    QTemporaryDir outside;

protected:
    void SetUp() override
    {
        FormsFolder::SetUp();
        testsupport::writeCp932(
            vehicle(u"Car.rvd"_s),
            u"[SPEC]\nBrand=スバル\nModel=Car\nSeries=GH-1\nProductionYear=2005\n"
            "EngineCapacity=1990\nGear=AT\nTurbo=ターボなし\nGasoline=レギュラー\n"
            "Delivery=10000\nDeliveryIndex=0\nPurchaseDate=2008/04/01\nPrefecture=東京都\n"
            "Memo=\n"_s);
        testsupport::writeCp932(vehicle(u"Mileage.log"_s), u"[A]\nDate=2009/03/01\nOd=12000\nAmount=30\n"_s);
        testsupport::writeCp932(
            vehicle(u"Purchase.log"_s),
            u"[P1]\nDate=2009/01/10\nCategory=ケミカル\nSubCategory=添加剤\nMaker=ワコーズ\n"
            "Goods=フューエルワン\nQuantity=300\nUnit=ml\nPlace=[ディーラー] 市内店\n"
            "Price=1800\nNumber=1\nUsed=0\nPhoto=\nMemo=\n"_s);
        testsupport::writeCp932(vehicle(u"Note.log"_s),
                                u"[N1]\nDate=2009/01/10\nAssortment=オイル\nContent=交換\n"
                                "Place=[ディーラー] 市内店\nPrice=3000\nOD=12000\nPhotoNum=0\nMemo=\n"_s);
        auto list = std::make_unique<Purchases>(host, vehicle(u"Purchase.log"_s));
        purchases = list.get();
        mRovana::gobjPurchase = std::move(list);
    }
    void TearDown() override
    {
        AtomicFile::failNextSaves(0);
        holders.clear();
        FormsFolder::TearDown();
    }

public:
    /// A child that holds the folder's write lock; returns once it does.
    pid_t holdTheFolder(const QString& folder)
    {
        const QByteArray native = QFile::encodeName(folder);
        holders.push_back(std::make_unique<Holder>([native] {
            const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY);
            ::flock(fd, LOCK_EX);
        }));
        const pid_t pid = holders.back()->pid();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return lockLineOf(locksOn(folder), pid, false); }, testsupport::kPatience))
            << "the child never took the lock";
        return pid;
    }
    /// A child waiting for the folder's write lock as a writer does, first
    /// in this user's queue; returns once it waits for the lock itself.
    pid_t waitForTheFolder(const QString& folder)
    {
        holders.push_back(std::make_unique<Holder>([folder] {
            FolderHandle handle(folder);
            handle.lock(std::chrono::hours(1));
        }));
        const pid_t pid = holders.back()->pid();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return lockLineOf(locksOn(folder), pid, true); }, testsupport::kPatience))
            << "the child never queued for the lock";
        return pid;
    }
    /// This folder's own journal of a save a crash interrupted, of the file
    /// Interrupted.log from "before" to "after".
    void interruptedSave()
    {
        const QString folder = path(u"Data/Car"_s);
        testsupport::writeBytes(vehicle(u"Interrupted.log"_s), "before");
        struct stat st = {};
        ::stat(QFile::encodeName(folder).constData(), &st);
        const QJsonObject file{
            {u"file"_s, u"Interrupted.log"_s},
            {u"before"_s,
             QString::fromLatin1(QCryptographicHash::hash("before", QCryptographicHash::Sha256).toHex())},
            {u"content"_s, QString::fromLatin1(QByteArray("after").toBase64())}};
        testsupport::writeBytes(
            vehicle(SaveJournal::kFileName),
            QJsonDocument(QJsonObject{{u"journal"_s, 2},
                                      {u"folder"_s, QFileInfo(folder).canonicalFilePath()},
                                      {u"id"_s, QString(QString::number(st.st_dev) + u':' +
                                                        QString::number(st.st_ino))},
                                      {u"files"_s, QJsonArray{QJsonValue(file)}}})
                .toJson(QJsonDocument::Compact));
    }
    void expectRefused();

    /// The file replaced by a link to a copy of it outside the program folder.
    void linkOut(const QString& file)
    {
        const QString target = outside.filePath(QFileInfo(file).fileName());
        ASSERT_TRUE(QFile::copy(file, target));
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QFile::link(target, file));
        IniCache::clear();
    }
};

QString folderOf(const QString& file)
{
    return QFileInfo(file).absolutePath();
}

const Refusal kHeld{"LockHeld", false,
                    [](RefusedSave& t, const QString& file) { t.inTheWay = t.holdTheFolder(folderOf(file)); },
                    [](RefusedSave& t, const QString& file) {
                        return QStringList{
                            u"保存のためのロック「"_s + folderOf(file) + u"」をほかのプログラム（"_s,
                            u"プロセス番号 "_s + QString::number(t.inTheWay) + u"）が使ったまま放さない"_s};
                    }};

// The writer in front of this one in the queue is the one named: the lock
// itself has a holder of its own too.
const Refusal kQueued{"QueueHeld", false,
                      [](RefusedSave& t, const QString& file) {
                          t.holdTheFolder(folderOf(file));
                          t.inTheWay = t.waitForTheFolder(folderOf(file));
                      },
                      kHeld.said};

const Refusal kLinkOut{
    "LinkOut", false, [](RefusedSave& t, const QString& file) { t.linkOut(file); },
    [](RefusedSave&, const QString& file) {
        return QStringList{file, u"シンボリックリンクがプログラムフォルダーの外のファイルを指しているため"_s};
    }};

const Refusal kDiskFull{
    "DiskFull", false, [](RefusedSave&, const QString&) { AtomicFile::failNextSaves(1000); },
    [](RefusedSave&, const QString&) { return QStringList{u"ディスクの空きが足りません。"_s}; }};

const Refusal kReadOnly{"ReadOnly", false,
                        [](RefusedSave&, const QString& file) {
                            ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
                        },
                        [](RefusedSave&, const QString& file) {
                            return QStringList{file, u"読み取り専用"_s};
                        }};

const Refusal kReplaced{
    "AnotherWriterReplaces", true, [](RefusedSave& t, const QString&) { t.purchases->replacing = true; },
    [](RefusedSave& t, const QString&) {
        return QStringList{u"「"_s + t.vehicle(u"Purchase.log"_s) +
                           u"」をほかのプログラムが書き換え続けているため、保存できませんでした。"
                           u"もう一度保存してください。"_s};
    }};

const Refusal kFinished{
    "InterruptedSaveFinished", true, [](RefusedSave& t, const QString&) { t.interruptedSave(); },
    [](RefusedSave& t, const QString&) {
        return QStringList{u"中断していた前回の保存を完了しました（「"_s + t.vehicle(u"Interrupted.log"_s) +
                           u"」）。もう一度保存してください。"_s};
    }};

template <class W> std::shared_ptr<W> keep(OpenWindow& w, std::shared_ptr<W> object)
{
    w.keep.push_back(object);
    return object;
}

OpenWindow openMileage(RefusedSave& t)
{
    OpenWindow w;
    auto host = keep(w, std::make_shared<formtest::FakeFormHost>());
    host->logFile = t.vehicle(u"Mileage.log"_s);
    host->ods = {12000};
    auto f = keep(w, std::make_shared<fMileage>(*host));
    // The record books an additive: its save goes through the journal.
    if (t.pickers.empty()) {
        ADD_FAILURE() << "the fill-up form made no item picker";
        return w;
    }
    t.pickers.back()->candidates = {testsupport::Candidate(u"P1"_s, 100, true)};
    f->cmdFuelAdd_Click();
    f->cmbDistance->setCurrentIndex(0);
    f->cmbPrice->setCurrentIndex(0);
    f->txtOd->setText(u"12420"_s);
    f->txtAmount->setText(u"30"_s);
    f->txtPrice[0]->setText(u"138.5"_s);
    w.save = [f] { f->cmdInput_Click(); };
    w.saved = [f] { return f->result() == QDialog::Accepted; };
    return w;
}

OpenWindow openPurchase(RefusedSave& t)
{
    OpenWindow w;
    t.book->setFileName(t.vehicle(u"Car.rvd"_s));
    auto f = keep(w, std::make_shared<fPurchase>(*t.book, nullptr));
    f->cmbCategory->setEditText(u"ケミカル"_s);
    f->cmbSubCategory->setEditText(u"添加剤"_s);
    f->cmbGoods->setEditText(u"フューエルワン"_s);
    f->txtQuantity->setText(u"300"_s);
    f->cmbPlace->setEditText(u"[ディーラー] 市内店"_s);
    f->txtPrice->setText(u"1800"_s);
    f->txtNumber->setText(u"1"_s);
    f->txtUsed->setText(u"0"_s);
    w.save = [f] { f->cmdInput_Click(); };
    w.saved = [f] { return f->result() == QDialog::Accepted; };
    return w;
}

OpenWindow openNote(RefusedSave& t)
{
    OpenWindow w;
    auto f = keep(w, std::make_shared<fNote>(nullptr, t.vehicle(u"Note.log"_s)));
    f->cmbAssortment->setEditText(u"オイル"_s);
    f->cmbContent->setEditText(u"交換"_s);
    f->cmbPlace->setEditText(u"[ディーラー] 市内店"_s);
    f->txtPrice->setText(u"3000"_s);
    f->txtOd->setText(u"12000"_s);
    w.save = [f] { f->cmdInput_Click(); };
    w.saved = [f] { return f->result() == QDialog::Accepted; };
    return w;
}

OpenWindow openExchange(RefusedSave& t)
{
    OpenWindow w;
    const size_t first = t.pickers.size();
    auto f = keep(w, std::make_shared<fExchange>(*t.part));
    t.pickers.at(first)->candidates = {exchangeform::Purchase(u"P1"_s, 1, true)};
    f->ItemField_Click(0, fExchange::kPick);
    f->txtOd->setText(u"12420"_s);
    f->cmbPlaceCategory->setEditText(u"ディーラー"_s);
    f->cmbPlace->setEditText(u"市内店"_s);
    f->txtPrice->setText(u"2000"_s);
    w.save = [f] { f->cmdInput_Click(); };
    w.saved = [f] { return f->result() == QDialog::Accepted; };
    return w;
}

OpenWindow openExchangeRemove(RefusedSave& t)
{
    OpenWindow w;
    exchange::ExPart* part = &*t.part;
    exchange::ExLogData e;
    e.date = u"2009/01/10"_s;
    e.od = 12000;
    e.item = u"[MP1] NP1 [1L]"_s;
    e.price = 1500;
    e.placeCategory = u"ディーラー"_s;
    e.place = u"市内店"_s;
    EXPECT_TRUE(part->log()->add(e));
    const QString key = part->log()->entries().front().key;
    auto removed = keep(w, std::make_shared<bool>(false));
    w.save = [&t, part, key, removed] {
        t.recorder().answerNextMessage(platform::MsgResult::Yes);
        *removed = exchange::ui::LogRemove(nullptr, *part, key);
    };
    w.saved = [removed] { return *removed; };
    return w;
}

OpenWindow openSpec(RefusedSave& t)
{
    OpenWindow w;
    const QString file = t.vehicle(u"Car.rvd"_s);
    auto f = keep(w, std::make_shared<fSpec>());
    f->LoadRecord(mSpecFile::GetSpecData(file), file);
    f->txtBrand->setText(u"スバル改"_s);
    w.save = [f] { f->cmdInput_Click(); };
    w.saved = [f] { return f->result() == QDialog::Accepted; };
    return w;
}

OpenWindow openItemAdd(RefusedSave&)
{
    OpenWindow w;
    ItemDialogSetup setup;
    setup.category = u"ケミカル"_s;
    setup.subCategory = u"添加剤"_s;
    auto f = keep(w, std::make_shared<fItemAdd>(setup));
    const auto type = [&f](const QString& box, const QString& text) {
        f->findChild<QLineEdit*>(box)->setText(text);
    };
    type(u"txtMaker"_s, u"ワコーズ"_s);
    type(u"txtName"_s, u"パワーショット"_s);
    type(u"txtQuantity"_s, u"275"_s);
    type(u"txtPrice"_s, u"900"_s);
    f->findChild<QComboBox*>(u"cmbUnit"_s)->setEditText(u"ml"_s);
    w.save = [f] { f->cmdItemAdd_Click(); };
    w.saved = [f] { return f->result() == QDialog::Accepted; };
    return w;
}

/// The item editor window on the sub-category 添加剤 (its row selected) or
/// on the category ケミカル.
std::shared_ptr<fItemEditor> openEditor(OpenWindow& w, const QString& node)
{
    mItemEditor::DefaultWindowLeft = 300;
    mItemEditor::DefaultWindowTop = 300;
    mItemEditor::DefaultWindowWidth = 10530;
    mItemEditor::DefaultWindowHeight = 6200;
    auto* editor = new fItemEditor();
    // The window deletes itself when it closes.
    const QPointer<fItemEditor> alive(editor);
    auto held = keep(w, std::shared_ptr<fItemEditor>(editor, [alive](fItemEditor*) { delete alive.data(); }));
    editor->show();
    editor->tvwSection_NodeClick(editor->FindNode(node));
    return held;
}

OpenWindow openItemRemove(RefusedSave& t)
{
    OpenWindow w;
    auto editor = openEditor(w, u"添加剤"_s);
    auto* list = editor->findChild<QTreeWidget*>(u"lvwList"_s);
    list->setCurrentItem(list->topLevelItem(0));
    w.save = [&t, editor] {
        t.recorder().answerNextMessage(platform::MsgResult::Yes);
        editor->findChild<QAction*>(u"mnuItemRemove"_s)->trigger();
    };
    w.saved = [list] { return list->topLevelItemCount() == 0; };
    return w;
}

OpenWindow openSubCategoryAdd(RefusedSave&)
{
    OpenWindow w;
    auto editor = openEditor(w, u"ケミカル"_s);
    editorsupport::SetInputBox(
        [](QWidget*, const QString&, const QString&, const QString&) { return u"ブレーキフルード"_s; });
    keep(w, std::shared_ptr<void>(nullptr, [](void*) { editorsupport::SetInputBox({}); }));
    w.save = [editor] { editor->findChild<QAction*>(u"mnuCtgSubAdd"_s)->trigger(); };
    w.saved = [editor] { return editor->FindNode(u"ブレーキフルード"_s) != nullptr; };
    return w;
}

using platform::MsgIcon;

const Window kWindows[] = {
    {"FillUp", u"燃費ログ　入力・編集エラー", u"fMileage.cmdInput_Click", u"Data/Car/Mileage.log", true,
     false, MsgIcon::Critical, openMileage},
    {"Purchase", u"購入リスト　入力・編集エラー", u"fPurchase.cmdInput_Click", u"Data/Car/Purchase.log",
     false, false, MsgIcon::Critical, openPurchase},
    {"Note", u"整備ノート入力エラー", u"fNote.cmdInput_Click", u"Data/Car/Note.log", false, false,
     MsgIcon::Critical, openNote},
    {"Exchange", u"エンジンオイル交換の入力エラー", u"fExchange.cmdInput_Click",
     u"Data/Car/EngineOil_Log.xml", true, false, MsgIcon::Critical, openExchange},
    {"ExchangeRemove", u"交換パーツ　エンジンオイルログ削除エラー", u"cExParts.LogRemove",
     u"Data/Car/EngineOil_Log.xml", false, true, MsgIcon::Critical, openExchangeRemove},
    {"Vehicle", u"スペック編集　エラー", u"cSpec.cmdInput_Click", u"Data/Car/Car.rvd", false, false,
     MsgIcon::Critical, openSpec},
    {"ItemDialog", u"アイテム追加エラー", u"fItemAdd.cmdItemAdd_Click", u"Data/test.dat", false, false,
     MsgIcon::Critical, openItemAdd},
    {"ItemRemove", u"アイテム削除に失敗しました", u"Ini_DelKey(添加剤, Item1, ", u"Data/test.dat", false,
     true, MsgIcon::None, openItemRemove},
    {"SubCategoryAdd", u"ItemEditor サブカテゴリー追加エラー", u"fItemEditor.mnuCtgSubAdd_Click",
     u"Data/test.dat", false, false, MsgIcon::Critical, openSubCategoryAdd},
};

std::vector<Case> casesOf(std::initializer_list<Refusal> refusals)
{
    std::vector<Case> cases;
    for (const Window& w : kWindows) {
        for (const Refusal& r : refusals) {
            if (!r.journalOnly || w.journal) {
                cases.push_back({w, r});
            }
        }
    }
    return cases;
}

/// The save, refused as the row says: the box shows the window's text first
/// and the reason with its file beneath it, Error.log has it at the
/// window's place, nothing is written, and the window stays on its save.
void RefusedSave::expectRefused()
{
    const Window& window = GetParam().window;
    const Refusal& refusal = GetParam().refusal;
    const QString file = path(QString::fromUtf16(window.file));
    OpenWindow open = window.open(*this);
    ASSERT_TRUE(QFileInfo::exists(file));
    ASSERT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u" / "_s).toStdString();
    ASSERT_NO_FATAL_FAILURE(refusal.arrange(*this, file));
    const QByteArray before = testsupport::readBytes(file);
    QFile::remove(path(u"Error.log"_s));

    open.save();
    AtomicFile::failNextSaves(0);

    ASSERT_EQ(ui->messages.size(), window.asks ? 2U : 1U) << ui->messageTexts().join(u" / "_s).toStdString();
    const platform::MessageRequest& box = ui->messages.back();
    const std::string shown = box.text.toStdString();
    EXPECT_TRUE(box.text.startsWith(QString::fromUtf16(window.message) + u'\n')) << shown;
    // The window's text is the box's one heading: a part's or a file
    // layer's own message does not stand between it and the reason.
    const QString beneath = box.text.mid(QString::fromUtf16(window.message).size() + 1);
    EXPECT_FALSE(beneath.contains(u"エラー"_s)) << "a second heading in: " << shown;
    const QStringList said = refusal.said(*this, file);
    for (const QString& part : said) {
        EXPECT_TRUE(box.text.contains(part)) << part.toStdString() << "\n  in: " << shown;
    }
    EXPECT_EQ(box.icon, window.icon);
    EXPECT_FALSE(open.saved()) << "the window stays on its save";
    EXPECT_EQ(testsupport::readBytes(file), before);
    const QString log = testsupport::readCp932(path(u"Error.log"_s));
    EXPECT_TRUE(log.contains(u"名 = "_s + QString::fromUtf16(window.place))) << log.toStdString();
    EXPECT_TRUE(log.contains(said.last())) << log.toStdString();
}

TEST_P(RefusedSave, SaysWhyBeneathTheWindowsTextAndWritesNothing)
{
    expectRefused();
}

INSTANTIATE_TEST_SUITE_P(Windows, RefusedSave,
                         ::testing::ValuesIn(casesOf({kLinkOut, kDiskFull, kReadOnly, kReplaced, kFinished})),
                         [](const auto& info) {
                             return std::string(info.param.window.name) + "_" + info.param.refusal.name;
                         });

// Each of these waits out the lock's time: a suite of its own.
class LockedOutSave : public RefusedSave
{
};

TEST_P(LockedOutSave, NamesTheProgramInTheWay)
{
    expectRefused();
}

INSTANTIATE_TEST_SUITE_P(Windows, LockedOutSave, ::testing::ValuesIn(casesOf({kHeld, kQueued})),
                         [](const auto& info) {
                             return std::string(info.param.window.name) + "_" + info.param.refusal.name;
                         });

} // namespace
