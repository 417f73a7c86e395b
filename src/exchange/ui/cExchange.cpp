/*
 * Shows a vehicle's exchange logs as a book of the main window and runs each part's due check
 * against the shell's ticker. The constructor builds the panel and reads the settings; setFileName
 * then loads the parts, fills the part box and checks each part. From there the box's selection
 * decides the columns, the total and the rows. Index 0 of the box stands for all parts and index n
 * for m_parts[n - 1], so both must grow together. Input, edit and removal share RunOperation,
 * which refills and rechecks only after a change. The destructor stores widths and settings,
 * writes logs their files lack and hands the trees to a worker.
 */
#include "exchange/ui/cExchange.h"

#include "common/failure/NamedFailure.h"
#include "common/failure/Trap.h"
#include "common/failure/VbError.h"
#include "common/files/ProgramFolder.h"
#include "common/files/mFileOperation.h"
#include "common/startup/ReadAhead.h"
#include "common/text/Clock.h"
#include "common/text/Twips.h"
#include "common/text/mFormat.h"
#include "exchange/ui/ExPartForms.h"
#include "exchange/ui/fExchangeCycle.h"
#include "shell/ExchangeRecheck.h"
#include "shell/mRovana.h"
#include "shell/ui/BookPanel.h"
#include "shell/ui/BrowserControl.h"
#include "shell/ui/ListBook.h"
#include "shell/ui/UpDown.h"
#include "shell/ui/fMain.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
namespace column = exchange::column;

namespace
{

// Also compared with the window's selected caption to tell whether this tab is in front, so the
// tab and that test must use the same text.
const QString kTab = u"交換ログ"_s;
const QString kAllParts = u"すべて"_s;

// The user sees only the message; the error log gets the description, or the message when there is
// none.
void ReportText(const QString& place, const QString& message, const QString& description, QWidget* owner)
{
    WriteErrorLog(place, ErrObject{0, description.isEmpty() ? message : description, u"Rovana"_s});
    MsgBox(message, platform::MsgIcon::Critical, platform::MsgButtons::OK, {}, 0, owner);
}

} // namespace

// ---- One part ---------------------------------------------------------------------------

exchange::VehicleReading cExParts::Reading()
{
    // Fields whose source is not loaded keep their defaults: without a spec there is no delivery
    // odometer or purchase date, without a fill-up no last fuel odometer.
    exchange::VehicleReading r;
    r.today = Clock::today();
    if (mRovana::gobjSpec) {
        r.deliveryMile = mRovana::gobjSpec->DeliveryMile();
        r.purchaseDate = mRovana::gobjSpec->PurchaseDate();
    }
    // Without the fuel log (its tab switched off, or no fill-up yet) the
    // delivery odometer is the current reading.
    if (mRovana::gobjMileage && mRovana::gobjMileage->LogCount() > 0) {
        // Fill-ups are numbered from 0: with 5 in the log the last one is number 4.
        r.lastFuelOd = mRovana::gobjMileage->Od(mRovana::gobjMileage->LogCount() - 1);
    }
    return r;
}

// Looks the ticker up at each call instead of keeping it, so a call while there is none does
// nothing.
void cExParts::CycleCheckRemove()
{
    if (shell::ITicker* ticker = mRovana::gobjTicker.get()) {
        m_part.cycleCheckRemove(*ticker);
    }
}

// Runs the part's check with a fresh reading and turns its outcome into messages. An unreadable
// log date is raised as a type mismatch, so the trap reports it under this part's title; an
// unreadable purchase date goes to the callback given at construction.
void cExParts::CycleCheck()
{
    const QString failed = u"交換パーツ　"_s + m_part.title() + u"交換サイクルチェックエラー"_s;
    Trap(u"cExParts.CycleCheck"_s, failed, [&] {
        shell::ITicker* ticker = mRovana::gobjTicker.get();
        // With both cycles 0 nothing can come due. One is enough for a check: 0 km and 6 months
        // still goes on.
        if (ticker == nullptr || (m_part.cycleKm() == 0 && m_part.cycleMonth() == 0)) {
            return;
        }
        const exchange::VehicleReading reading = Reading();
        const exchange::CheckOutcome outcome = m_part.cycleCheck(*ticker, reading);
        if (outcome == exchange::CheckOutcome::LogDateUnreadable) {
            Raise(vberr::TypeMismatch, m_part.cycleCheckError());
        }
        // The purchase date is the vehicle's, not the part's, so the book says it and can drop the
        // repeats of other parts. The callback may be empty.
        if (outcome == exchange::CheckOutcome::PurchaseDateUnreadable && m_unreadablePurchaseDate) {
            m_unreadablePurchaseDate(reading.purchaseDate);
        }
    });
}

// ---- The side frame ---------------------------------------------------------------------

ExchangeBar::ExchangeBar(QWidget* sideBar)
{
    using namespace shell::panel;
    // The three results are taken by position, and the frame must be there first: the controls
    // below are created inside it.
    std::tie(frame, cmbExchange, lblExLogTP) =
        ListFrame(sideBar, u"fraExchangeBar"_s, u"cmbExchange"_s, u"lblExLogTP"_s);
    cmbExParts = CaptionedList(frame, u"交換パーツ："_s, u"cmbExParts"_s, 1200);
    cmdExchangeCycle = new QPushButton(u"交換サイクル設定"_s, frame);
    cmdExchangeCycle->setObjectName(u"cmdExchangeCycle"_s);
    Place(cmdExchangeCycle, 120, 1950, 1635, 375);
    udExchangeLog = Stepper(frame, u"udExchangeLog"_s, 2460);
    // The list is the only view, so the stepper has nothing to step through; mctlcmbLogType_Click
    // hides it again.
    udExchangeLog->hide();
}

// ---- Creation and release ------------------------------------------------------------

cExchange::cExchange(shell::MainWindowHost& host) : ListBookOf(host)
{
    // Input, edit and removal are a single part's; the all-parts view only lists.
    const auto single = [this] { return SelectedPart() != 0; };
    // The second argument of RunOperation says whether the list's current row is forgotten first:
    // the Edit and Remove buttons forget it, Input and a double click keep it. The `single`
    // condition has to be asked again whenever the part selection changes, which
    // mctlcmbParts_Click sees to.
    Define({.book = u"cExchange"_s,
            .listName = u"lvwExchange"_s,
            .browserName = u"brwExchange"_s,
            .tabs = {{.caption = kTab,
                      .buttons = {{u"ExInput"_s, u"交換ログ入力"_s,
                                   [this] { RunOperation(Operation::Input, false); }, single},
                                  {u"ExEdit"_s, u"交換ログ編集"_s,
                                   [this] { RunOperation(Operation::Edit, true); }, single},
                                  {u"ExRemove"_s, u"交換ログ削除"_s,
                                   [this] { RunOperation(Operation::Remove, true); }, single}}}},
            .tabClickMessage = u"タブクリックエラー"_s,
            .toolClickMessage = u"ツールボタンクリックエラー"_s,
            .resizeMessage = u"Rovana リサイズエラー"_s,
            .list = {.itemClickMessage = u"交換ログ　アイテムクリックエラー"_s,
                     .columnClickMessage = u"交換ログ　カラムクリックエラー"_s,
                     .edit = [this] { mctllvwLog_DblClick(); },
                     .remove = [this] { RunOperation(Operation::Remove, true); }},
            .showView = [this] { mctlcmbLogType_Click(); }});
    // The order counts: List_Initialize works on the panel's controls and applies the shown
    // columns from the settings, so both must be there before it.
    Trap(u"cExchange.Class_Initialize"_s, u"交換ログ　クラス生成エラー"_s, [this] {
        CreatePanel();
        AddTabs();
        m_settings.Read(exchange::ExchangeIniFileIn(ProgramFolder()));
        SetViews({shell::kViewList});
        List_Initialize();
        mctlfrmMain_Resize();
    });
}

cExchange::~cExchange()
{
    // The widths are taken before the write so that the file gets them, and while the panel still
    // exists, since they come from its list.
    Trap(u"cExchange.Class_Terminate"_s, u"交換ログ　クラス解放エラー"_s, [this] {
        Save_ColumnWidth();
        m_settings.Write(exchange::ExchangeIniFileIn(ProgramFolder()));
    });
    // Each part writes its log as it goes; the release writes only a log
    // whose file lacks it (deleted while the vehicle was open, a failed save).
    for (const auto& p : m_parts) {
        // A part may have no log, and one that could not be read is passed over because its file
        // must stay untouched. A failed write is reported for its part and the loop goes on to the
        // next.
        exchange::PartLog* log = p->part().log();
        if (log != nullptr && log->usable() && !log->release()) {
            ReportText(u"cExParts.Class_Terminate"_s,
                       exchange::NamingLogFile(u"交換パーツ　クラス解放エラー"_s, *log), log->error(),
                       Owner());
        }
    }
    // A log's tree holds thousands of nodes: they are freed on a worker,
    // not while the window switches the vehicle or closes.
    auto logs = std::make_shared<std::vector<exchange::PartLog>>();
    for (const auto& p : m_parts) {
        if (std::optional<exchange::PartLog> log = p->part().takeLog()) {
            logs->push_back(std::move(*log));
        }
    }
    // PartLog can only be moved, so the vector sits behind a shared pointer, which keeps the job
    // copyable. Clearing it inside the job frees the logs there, not wherever the last copy of the
    // pointer happens to go.
    ReadAhead::dispose([logs] { logs->clear(); });
    m_panel.Delete();
    m_bar.reset();
}

void cExchange::CreatePanel()
{
    const bool built = BuildPanel([this](QWidget* sideBar) {
        m_bar = std::make_unique<ExchangeBar>(sideBar);
        return shell::SideFrameParts{m_bar->frame, m_bar->cmbExchange, nullptr};
    });
    if (!built) {
        return;
    }
    // The list is the main window's: its sort stays when another vehicle is
    // opened or the options dialog closes.
    m_panel.List()->KeepSortWithWindow();
    // Item names and memos are often wider than their column.
    m_panel.List()->SetCellTips(true);

    // The panel's event object is the context of both connections: Qt drops them when it is
    // destroyed, so neither handler is called through them after that.
    QObject* ctx = m_panel.Events();
    QObject::connect(m_bar->cmbExParts, &QComboBox::activated, ctx, [this] { mctlcmbParts_Click(); });
    QObject::connect(m_bar->cmdExchangeCycle, &QPushButton::clicked, ctx, [this] { mctlcmdCycle_Click(); });
}

// Counts from 1 like the part box: index 1 gives m_parts[0]. Anything outside 1 to PartsCount()
// raises, 0 for all parts included, so callers check the selection first.
cExParts& cExchange::PartsItem(int32_t index)
{
    if (index < 1 || index > PartsCount()) {
        Raise(vberr::SubscriptOutOfRange);
    }
    return *m_parts[static_cast<size_t>(index - 1)];
}

// The number of the one part selected, or 0 when there is none: no panel, nothing chosen (-1), the
// all-parts line, or an index beyond the loaded parts.
int32_t cExchange::SelectedPart() const
{
    if (!HasPanel()) {
        return 0;
    }
    const int index = m_bar->cmbExParts->currentIndex();
    return index >= 1 && index <= PartsCount() ? index : 0;
}

// ---- Loading ----------------------------------------------------------------------------

void cExchange::setFileName(const QString& path)
{
    Trap(u"cExchange.FileName_Let"_s, u"交換ログ　データファイル設定エラー"_s, [&] {
        const auto showList = [this] {
            if (HasPanel()) {
                const QSignalBlocker block(m_bar->cmbExchange);
                m_bar->cmbExchange->setCurrentIndex(0);
            }
        };
        // Checked before m_fileName and m_filePath are set, so a missing vehicle file leaves both
        // as they were.
        if (!shell::VehicleFileExists(path)) {
            showList();
            return;
        }
        m_fileName = path;
        m_filePath = GetParentFolder(path);
        const QString folder = ProgramFolder() + u"/xml/ExchangeParts/"_s;
        if (!FolderExists(folder)) {
            MsgBox(folder + u"\n"_s + u"が存在しないのでパーツファイルを取得できません。"_s + u"\n"_s +
                       u"その為、交換ログを読み込めませんでした。"_s,
                   platform::MsgIcon::None, platform::MsgButtons::OK, {}, 0, Owner());
            showList();
            return;
        }
        for (exchange::ExPart& part : exchange::loadParts(folder, m_filePath)) {
            // Held by pointer, so a part stays at its address while the vector grows.
            m_parts.push_back(std::make_unique<cExParts>(
                std::move(part), [this](const QString& date) { SayUnreadablePurchaseDate(date); }));
            cExParts& added = *m_parts.back();
            ReportLoadMessages(added.part());
            // A part that failed to load gets its line too; leaving it out would shift every later
            // line against m_parts.
            if (HasPanel()) {
                const exchange::PartDefinition& def = added.part().definition();
                // A definition that did not read has no title: its file names it.
                m_bar->cmbExParts->addItem(def.title.isEmpty() ? GetFileName(def.fileName) : def.title);
            }
            // Outside the panel test: the due check needs only the ticker, so it also runs when no
            // list is built.
            added.CycleCheck();
        }
        if (HasPanel()) {
            {
                const QSignalBlocker block(m_bar->cmbExParts);
                m_bar->cmbExParts->setCurrentIndex(0);
            }
            // Called by hand because QComboBox emits `activated` only for a choice by the user,
            // not for an index set in code.
            mctlcmbParts_Click();
            showList();
            mctlcmbLogType_Click();
        }
    });
}

void cExchange::ReportLoadMessages(const exchange::ExPart& part)
{
    // Messages and reasons pair up by position. value(i) gives an empty text where a reason is
    // missing, and ReportText then logs the message itself.
    for (qsizetype i = 0; i < part.loadMessages().size(); ++i) {
        ReportText(u"cExParts.Filename"_s, part.loadMessages().at(i), part.loadReasons().value(i), Owner());
    }
}

void cExchange::SayUnreadablePurchaseDate(const QString& purchaseDate)
{
    // Parts are checked one by one against the same date, so ten parts could bring ten boxes; the
    // text said last is remembered and only a different one is said again.
    if (purchaseDate == m_purchaseDateSaid) {
        return;
    }
    // Noted before the box opens: a modal box keeps handling events, and a check run meanwhile
    // would otherwise say it a second time.
    m_purchaseDateSaid = purchaseDate;
    MsgBox(u"スペックの購入年月日「"_s + purchaseDate +
               u"」は日付として読めないため、交換ログのないパーツは交換時期を距離だけで確かめ、"_s
               u"購入からの月数では確かめていません。スペック編集で購入年月日を選び直してください。"_s,
           platform::MsgIcon::Exclamation, platform::MsgButtons::OK, {}, 0, Owner());
}

// ---- The list -------------------------------------------------------------------------------

void cExchange::List_Initialize()
{
    NamedFailure::TrapOnce(u"cExchange.List_Initialize"_s, u"交換ログリスト初期化エラー"_s,
                           exchange::ExchangeIniFileIn(ProgramFolder()), [this] {
                               if (!HasPanel()) {
                                   return;
                               }
                               m_panel.List()->ClearCurrent();
                               m_bar->lblExLogTP->clear();
                               // Leaves the all-parts line in the box. setFileName only adds parts
                               // after it, which is what puts the first part at index 1.
                               shell::panel::ResetChoices(m_bar->cmbExParts, kAllParts, -1);
                               m_panel.List()->ApplyLook();
                               m_panel.List()->SetShownColumns(m_settings.Columns.Shown());
                           });
}

// Moves the dragged widths into m_settings only; the destructor writes them to the INI file.
void cExchange::Save_ColumnWidth()
{
    Trap(u"cExchange.Save_ColumnWidth"_s, u"交換ログリスト　カラム幅保存エラー"_s, [this] {
        if (HasPanel()) {
            m_settings.TakeWidths(m_panel.List()->DraggedWidths());
        }
    });
}

void cExchange::mctlcmbParts_Click()
{
    Trap(u"cExchange.mctlcmbParts_Click"_s, u"交換ログ　交換パーツ選択エラー"_s, [this] {
        if (!HasPanel()) {
            return;
        }
        // Must come before the widths below are set, or what the user dragged under the previous
        // selection is lost.
        Save_ColumnWidth();
        const int32_t selected = SelectedPart();
        const auto widthOf = [this](const QString& key, int32_t twips) {
            m_panel.List()->SetColumnWidth(m_panel.List()->ColumnOf(key), twips);
        };
        widthOf(column::Item, m_settings.StoredWidth(column::Item));
        // With all parts listed, the Parts column tells the rows apart. The extend columns get
        // width 0, because their headings belong to one part's definition.
        if (selected == 0) {
            widthOf(column::Parts, m_settings.StoredWidth(column::Parts));
            for (int n = 0; n < 3; ++n) {
                widthOf(column::Extend(n), 0);
            }
        } else {
            // Every row is now of the same part, so its column is hidden.
            widthOf(column::Parts, 0);
            const exchange::PartDefinition& def = PartsItem(selected).part().definition();
            for (int n = 0; n < 3; ++n) {
                // A default definition shows no extend column. Otherwise there is one for each
                // header: with two headers, n = 0 and 1 are shown and n = 2 gets width 0.
                const bool shown = !def.isDefault && n < static_cast<int>(def.extend.size());
                const int c = m_panel.List()->ColumnOf(column::Extend(n));
                if (shown) {
                    const exchange::ExtendHeader& h = def.extend[static_cast<size_t>(n)];
                    m_panel.List()->SetColumnText(c, h.text);
                    // An extend column of no width would stay out of reach.
                    widthOf(column::Extend(n),
                            h.width > 0 ? h.width : m_settings.StoredWidth(column::Extend(n)));
                } else {
                    widthOf(column::Extend(n), 0);
                }
            }
        }
        m_panel.List()->ClearCurrent();
        FillRows();
        // The tool buttons are enabled by SelectedPart() != 0, so they are brought in line with
        // the new selection here.
        RekeyToolButtons();
    });
}

// Returns a step that appends one part's rows at each call and tells whether to call again. With
// three parts of which the second has no usable log, the first call lists part 1 and returns true;
// the next skips part 2, lists part 3 and returns false.
shell::ListBook::RowSteps cExchange::AppendRows(int32_t selected)
{
    // What the rows show, taken a part at a time, each part's entries whole
    // at one step: a log changed later refills the list.
    struct Listed {
        exchange::ExLogData entry;
        std::shared_ptr<const exchange::PartDefinition> part;
    };
    auto listed = std::make_shared<std::vector<Listed>>();
    // A cell's text is worked out when the list asks for it, from the copied entry and definition.
    // The closure shares ownership of `listed`, so the copies last as long as the list keeps the
    // source. A column beyond the known keys gives an empty text.
    const auto cells = std::make_shared<const shell::ListBook::CellSource>(
        [listed, keys = m_panel.List()->ColumnKeys()](int32_t row, int column) {
            const Listed& l = listed->at(static_cast<size_t>(row));
            return column < keys.size() ? exchange::CellText(l.entry, *l.part, keys.at(column)) : QString();
        });
    // Null for a part outside the selection or without a usable log; both the count and the step
    // pass such a part over.
    const auto inView = [this, selected](int32_t i) -> const exchange::PartLog* {
        const exchange::PartLog* log = PartsItem(i).part().log();
        return (selected == 0 || i == selected) && log != nullptr && log->usable() ? log : nullptr;
    };
    // The count only sizes the reservation. The step may run later and reads the logs afresh, so
    // it must not rely on this number.
    size_t entries = 0;
    for (int32_t i = 1; i <= PartsCount(); ++i) {
        if (const exchange::PartLog* log = inView(i)) {
            entries += log->entries().size();
        }
    }
    listed->reserve(entries);
    // `i` lives on in the closure between calls, hence `mutable`; it starts at 0 because it is
    // raised before its first use.
    return [this, inView, listed, cells, i = int32_t{0}]() mutable {
        while (++i <= PartsCount()) {
            const exchange::PartLog* log = inView(i);
            if (log == nullptr) {
                continue;
            }
            // One copy of the definition serves all rows of the part and keeps the cells
            // independent of the part itself.
            const auto part =
                std::make_shared<const exchange::PartDefinition>(PartsItem(i).part().definition());
            const size_t first = listed->size();
            for (const exchange::ExLogData& entry : log->entries()) {
                listed->push_back({entry, part});
            }
            // Starts once all entries of the part are in `listed`, so a cell asked for during the
            // append finds its entry. The row number is the place in `listed`: after a part with
            // 40 entries the next one begins at 40.
            for (size_t row = first; row < listed->size(); ++row) {
                m_panel.List()->AppendRow(listed->at(row).entry.key, cells, static_cast<int32_t>(row));
            }
            // True while parts are left, even if none of them has rows; the next call then runs
            // through them and ends with false.
            return i < PartsCount();
        }
        return false;
    };
}

void cExchange::FillRows()
{
    if (!HasPanel()) {
        return;
    }
    // Read once and handed to the row step, so a delayed fill lists the same selection the total
    // was summed for.
    const int32_t selected = SelectedPart();
    int64_t total = 0;
    for (int32_t i = 1; i <= PartsCount(); ++i) {
        const exchange::PartLog* log = PartsItem(i).part().log();
        if ((selected == 0 || i == selected) && log != nullptr) {
            total += log->totalPrice();
        }
    }
    m_bar->lblExLogTP->setText(mFormat::FormatNumber(static_cast<double>(total), u"Currency"_s));
    // The rows wait while the tab is not shown (the vehicle being opened).
    RefillRowsWhenNeeded([this, selected] { return AppendRows(selected); }, u"cExchange.mctlcmbParts_Click"_s,
                         u"交換ログ　交換パーツ選択エラー"_s, true);
    // An entry no longer listed is forgotten: the list marks none.
    m_panel.List()->FollowCurrent(false, false);
}

// ---- Part operations ------------------------------------------------------------------

void cExchange::RunOperation(Operation op, bool forget)
{
    const int32_t selected = SelectedPart();
    if (selected == 0) {
        return;
    }
    // Taken before ClearCurrent below, which forgets the row the key comes from.
    const QString key = CurrentKey();
    // Only input can do without an entry. Edit and removal stop here, before anything is cleared.
    if (op != Operation::Input && key.isEmpty()) {
        return;
    }
    cExParts& part = PartsItem(selected);
    if (forget) {
        m_panel.List()->ClearCurrent();
    }
    bool changed = false;
    switch (op) {
    case Operation::Input:
        changed = exchange::ui::LogInputForm(Owner(), part.part());
        break;
    case Operation::Edit:
        changed = exchange::ui::LogEditForm(Owner(), part.part(), key);
        break;
    case Operation::Remove:
        changed = exchange::ui::LogRemove(Owner(), part.part(), key);
        break;
    }
    if (!changed) {
        return;
    }
    FillRows();
    part.CycleCheck();
}

// In the all-parts view a double click does nothing, since RunOperation stops at selection 0.
void cExchange::mctllvwLog_DblClick()
{
    RunOperation(Operation::Edit, false);
}

// ---- The cycle dialog ----------------------------------------------------------------------

void cExchange::mctlcmdCycle_Click()
{
    Trap(u"cExchange.mctlcmdCycle_Click"_s, u"交換ログ　交換サイクル設定エラー"_s, [this] {
        // Running again afterwards, also when something below fails.
        const shell::TickerStopped stopped;
        // Declared outside the inner block, so the answer outlives the dialog, which is gone
        // before the recheck starts.
        bool confirmed = false;
        {
            std::vector<exchange::ExPart*> parts;
            for (const auto& p : m_parts) {
                parts.push_back(&p->part());
            }
            fExchangeCycle dialog(parts, &host(), Owner());
            // A cancel can also arrive through the window's tag, and it outweighs an accepted
            // dialog.
            confirmed = dialog.exec() == QDialog::Accepted && host().tag() != shell::TagCancel;
        }
        // The tag belongs to the window and outlives the dialog; left standing, this cancel could
        // be taken for a later dialog's answer.
        if (host().tag() == shell::TagCancel) {
            host().setTag(QString());
        }
        if (!confirmed) {
            return;
        }
        // The dialog was given all parts, so the recheck is the whole book's and not one part's.
        shell::RecheckExchangeParts(*this);
    });
}

// ---- The view ------------------------------------------------------------------

void cExchange::mctlcmbLogType_Click()
{
    Trap(u"cExchange.mctlcmbLogType_Click"_s, u"交換ログ　コンボボックスクリックエラー"_s, [this] {
        if (!HasPanel()) {
            return;
        }
        // The list is the only view; a stored view of another number shows it too.
        m_settings.Columns.LogType = 0;
        // With nothing chosen (-1) the first line is set, with signals blocked so the change sets
        // off no further handling.
        if (m_bar->cmbExchange->currentIndex() < 0) {
            const QSignalBlocker block(m_bar->cmbExchange);
            m_bar->cmbExchange->setCurrentIndex(0);
        }
        // Shown only while this tab is in front: the method also runs while a vehicle loads, when
        // another book's view may be on screen.
        if (host().selectedTabCaption() == kTab) {
            m_panel.View()->show();
        }
        m_bar->udExchangeLog->hide();
        m_panel.Browser()->hide();
    });
}
