#pragma once

#include "shell/TabController.h"
#include "shell/UsedItem.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

/// The record books as the shell knows them, and how they come to exist.
///
/// The shell never links to a book's subsystem: the program registers one
/// factory per book it was built with (src/app/RovanaMain.cpp), and
/// SetDataFile creates, in the fixed order cSpec, cMileage, cExchange, cNote,
/// cPurchase, cHelp, each book whose factory is registered and whose Tab
/// switch is on. A book class is constructed from the main window
///
///     shell::Books().spec = [](shell::MainWindowHost& h) { return std::make_unique<cSpec>(h); };
///
/// and its constructor binds the events (TabController), appends its tab(s)
/// and creates its panel in the host's containers. Destroying it is its
/// release: it writes its settings file, deletes its panel and unbinds;
/// failures there are its own to report.
///
/// Books reach each other only through mRovana::gobjSpec etc. and the small
/// interfaces below, which hold exactly what other subsystems read.
///
/// A book that opens another vehicle (the new-vehicle command, a dialog that
/// reopens the vehicle) asks for it with MainWindowHost::setDataFileLater,
/// which switches once its handler has returned.
namespace shell
{

/// A record book: a TabController that is given the vehicle data file.
class RecordBook : public TabController
{
public:
    using TabController::TabController;

    /// The vehicle data file's path (FileName let). A book given a file that
    /// does not exist, or an empty path, stays empty. Traps its own failures.
    virtual void setFileName(const QString& path) = 0;
    /// The vehicle data file the book was given and found; empty otherwise.
    virtual QString FileName() const = 0;
};

/// The vehicle spec sheet, tab "スペック". Its setFileName is the vehicle
/// switch: it calls host().setVehicleOpen(exists), shows the skin's
/// "welcome.html" when the file does not exist, and when it exists arms both
/// start-up timers (gobjExtension->mctltmrStartUp(true),
/// gobjTicker->mctltmrTicker(true)) before it reads the file.
class ISpec : public RecordBook
{
public:
    using RecordBook::RecordBook;
    /// Odometer at delivery (SPEC/Delivery); 0 when missing or no vehicle is open.
    virtual int32_t DeliveryMile() const = 0;
    /// SPEC/PurchaseDate in the short date form ("yyyy/MM/dd"); today when the
    /// file has none; empty while no vehicle is open.
    virtual QString PurchaseDate() const = 0;
    /// SPEC/Gasoline, default "レギュラー"; empty while no vehicle is open.
    virtual QString Gasoline() const = 0;
    /// File menu "新規作成(&N)": the vehicle form in create mode; unless it was
    /// cancelled, enables the tab strip and asks for SetDataFile(Tag, 4) once
    /// the command has returned.
    virtual void NewData() = 0;
};

/// The fuel log, tabs "燃費ログ" and "燃費グラフ".
class IMileage : public RecordBook
{
public:
    using RecordBook::RecordBook;
    /// Number of fill-ups as last loaded: 0 for none, -1 before the first load.
    virtual int32_t LogCount() const = 0;
    /// Odometer of the fill-up at the 0-based date-order index; an index
    /// outside 0..LogCount()-1 raises a VbError (9) to the caller.
    virtual float Od(int32_t index) const = 0;

    // The fuel list's column lists, each a "<>"-joined string with one entry
    // per column in display order (the options dialog's column page).
    /// Number of columns the lists describe (15).
    virtual int32_t DefColumnCount() const = 0;
    virtual QString DefColumnWidth() const = 0;
    virtual QString DefColumnText() const = 0;
    virtual QString DefColumnCheck() const = 0;
    virtual QString DefColumnKey() const = 0;
    virtual QString DefColumnAlign() const = 0;
    virtual QString ColumnWidth() const = 0;
    virtual QString ColumnText() const = 0;
    virtual QString ColumnCheck() const = 0;
    virtual QString ColumnKey() const = 0;
    virtual QString ColumnAlign() const = 0;
    /// A let only stores the list: it reaches the fuel list at the next list
    /// set-up and Mileage.ini when the book is released.
    virtual void setColumnWidth(const QString& list) = 0;
    virtual void setColumnText(const QString& list) = 0;
    virtual void setColumnCheck(const QString& list) = 0;
    virtual void setColumnKey(const QString& list) = 0;
    virtual void setColumnAlign(const QString& list) = 0;
};

/// One exchangeable part of the exchange log.
class IExParts
{
public:
    virtual ~IExParts() = default;
    /// Empties the part's ticker message, if it holds one.
    virtual void CycleCheckRemove() = 0;
    /// The part's due check; places, rewrites or removes its ticker message.
    virtual void CycleCheck() = 0;
};

/// The parts exchange log, tab "交換ログ".
class IExchange : public RecordBook
{
public:
    using RecordBook::RecordBook;
    /// Parts.Count
    virtual int32_t PartsCount() const = 0;
    /// Parts.Item(index), 1-based; outside 1..PartsCount() raises a VbError (9).
    virtual IExParts& PartsItem(int32_t index) = 0;
};

/// The maintenance notes, tab "整備ノート".
class INote : public RecordBook
{
public:
    using RecordBook::RecordBook;
};

/// The item picker (cExtractItem) of the purchase list: created by a form
/// when it loads, released when it closes.
class IExtractItem
{
public:
    virtual ~IExtractItem() = default;
    /// Loads the candidates of the sub-category when needed, marks the
    /// entries of `editString` (UsedItemEntry texts joined with "$$") and
    /// shows the picker modally. A damaged entry raises to the caller.
    virtual void SetItem(const QString& subCategory, const QString& editString) = 0;
    /// True when the last showing ended with the picker's cancel button.
    virtual bool Cancel() const = 0;
    virtual int32_t ItemCount() const = 0;
    /// Candidate 0 .. ItemCount() - 1.
    virtual UsedItemRecord Item(int32_t index) const = 0;
    /// False makes the next SetItem load the candidates again (a purchase
    /// was added while the form is open).
    virtual void setReaded(bool readed) = 0;
};

/// The purchase list, tab "購入リスト". Its bookings (UsedItemBooking) add
/// to or subtract from a record's Used amount, write it and reload the list;
/// they have no trap: failures reach the caller.
class IPurchase : public RecordBook, public UsedItemBooking
{
public:
    using RecordBook::RecordBook;
    /// A new purchase through the purchase input form; a non-blank category
    /// (and sub-category) is preselected and locked. No trap.
    virtual void LogInput(const QString& category, const QString& subCategory) = 0;
};

/// The help tab "ヘルプ"; it is given no file.
class IHelp : public RecordBook
{
public:
    using RecordBook::RecordBook;
    void setFileName(const QString&) override {}
    QString FileName() const override { return {}; }
    /// Shows a page or address in the tab's browser (the item editor's help).
    virtual void Navigate(const QString& target) = 0;
};

template <class Book> using BookFactory = std::function<std::unique_ptr<Book>(MainWindowHost&)>;

/// What a book reads when it is given a vehicle data file, read on a worker
/// thread before the book is made (ReadAhead): it reads and keeps, writes
/// nothing and says nothing, so the book only takes less time.
using BookReadAhead = std::function<void(const QString& vehicleFile)>;

/// The registered factories; an empty one means the book is not built.
struct BookFactories {
    BookFactory<ISpec> spec;
    BookFactory<IMileage> mileage;
    BookFactory<IExchange> exchange;
    BookFactory<INote> note;
    BookFactory<IPurchase> purchase;
    BookFactory<IHelp> help;

    /// The books' read aheads, where a book has one.
    struct {
        BookReadAhead spec;
        BookReadAhead mileage;
        BookReadAhead exchange;
        BookReadAhead note;
        BookReadAhead purchase;
    } readAhead;
};

/// The program's registry (filled by the program's main before start-up,
/// or by a test).
BookFactories& Books();

} // namespace shell
