#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace shell
{

class MainWindowHost;
class IExtractItem;

/// The ticker as the shell and the record books drive it (cTicker). The
/// main window's load creates one through Services().ticker, binding the
/// ticker band slTicker (which hosts the ticker's control,
/// TickerBand::setControl) and the one-shot timer tmrTickerCheck (6000 ms).
/// Without a registered ticker gobjTicker stays null and the band empty.
///
/// Messages live in numbered slots (ItemAdd returns the slot, ItemEdit and
/// ItemRemove keep every slot number valid, ItemArrangement renumbers).
/// Colours are given and returned as the decimal text of 0x00BBGGRR.
class ITicker
{
public:
    virtual ~ITicker() = default;

    virtual void ItemClear() = 0;
    virtual int32_t ItemAdd(const QString& message) = 0;
    virtual void ItemEdit(int32_t slot, const QString& message) = 0;
    virtual void ItemRemove(int32_t slot) = 0;
    virtual void ItemArrangement() = 0;
    virtual QString ItemString(int32_t slot) const = 0;
    virtual int32_t ItemCount() const = 0;
    /// Changes whenever slot numbers may stop naming the messages they named
    /// (the list cleared or compacted), never to a value an earlier list had,
    /// so a caller that kept a slot across a wait can tell it is no longer
    /// its own. A ticker whose slots never renumber may keep it at 0.
    virtual uint64_t SlotGeneration() const { return 0; }

    /// The run flag: True starts the ticker (when it holds messages), False
    /// lets it stop after its current caption.
    virtual bool Activate() const = 0;
    virtual void setActivate(bool run) = 0;
    /// Arms (True) or disarms (False) the ticker check timer tmrTickerCheck.
    virtual void mctltmrTicker(bool enabled) = 0;

    // Settings: each setter stores the value and applies it at once; each
    // getter returns the value last given.
    virtual int32_t Behavior() const = 0;
    virtual void setBehavior(int32_t v) = 0;
    virtual int32_t Direction() const = 0;
    virtual void setDirection(int32_t v) = 0;
    virtual int32_t FadeTime() const = 0;
    virtual void setFadeTime(int32_t v) = 0;
    virtual int32_t CapDelay() const = 0;
    virtual void setCapDelay(int32_t v) = 0;
    virtual int32_t CapPosition() const = 0;
    virtual void setCapPosition(int32_t v) = 0;
    virtual int32_t ScrollAmount() const = 0;
    virtual void setScrollAmount(int32_t v) = 0;
    virtual int32_t ScrollDelay() const = 0;
    virtual void setScrollDelay(int32_t v) = 0;
    virtual QString BackColor() const = 0;
    virtual void setBackColor(const QString& v) = 0;
    virtual QString FontColor() const = 0;
    virtual void setFontColor(const QString& v) = 0;
    virtual bool FontBold() const = 0;
    virtual void setFontBold(bool v) = 0;
    virtual bool FontItalic() const = 0;
    virtual void setFontItalic(bool v) = 0;
    virtual QString FontName() const = 0;
    virtual void setFontName(const QString& v) = 0;
    virtual int32_t FontSize() const = 0;
    virtual void setFontSize(int32_t v) = 0;

    /// Position and size of the ticker band on the main window, twips.
    virtual void setLeft(int32_t twips) = 0;
    virtual void setTop(int32_t twips) = 0;
    virtual void setWidth(int32_t twips) = 0;
    virtual void setHeight(int32_t twips) = 0;
    /// The band's height as placed (slTicker.Height), twips.
    virtual int32_t Height() const = 0;
};

/// One external tool found in the tool folder (cExTool).
class IExTool
{
public:
    virtual ~IExTool() = default;
    virtual QString FileName() const = 0;
    virtual QString Title() const = 0;
    virtual QString Version() const = 0;
    virtual QString Author() const = 0;
    virtual QString Description() const = 0;
    virtual QString URI() const = 0;
    /// Starts the tool through the tool manager's launcher (its tool menu
    /// entry); a tool that cannot start says why.
    virtual void Open() = 0;
};

/// The tools found (cTools): Item takes 1 .. Count and raises a VbError (9) outside.
class ITools
{
public:
    virtual ~ITools() = default;
    virtual int32_t Count() const = 0;
    virtual IExTool& Item(int32_t index) = 0;
};

/// The tool manager (cExtension), created by the main window's load after
/// SetToolBar and again after the options dialog; it binds the start-up
/// timer tmrStartUpTool (5000 ms) and adds its tools' menu entries
/// (fMain::mnuTools(1..19)) and toolbar buttons after the nine standard ones.
class IExtension
{
public:
    virtual ~IExtension() = default;
    /// Arms (True) or disarms (False) the start-up timer tmrStartUpTool.
    virtual void mctltmrStartUp(bool enabled) = 0;
    /// Never null.
    virtual ITools& Tools() = 0;
};

/// What the shell needs of subsystems it does not link to. The program's main
/// fills these before start-up; an empty hook means "not built": the shell
/// then uses its stand-in or does nothing, as each comment says.
struct ShellServices {
    /// Creates the ticker bound to the main window (none when empty).
    std::function<std::unique_ptr<ITicker>(MainWindowHost&)> ticker;
    /// Creates the tool manager bound to the main window (when empty there is
    /// none: no tools, and the start-up timer fires to no one).
    std::function<std::unique_ptr<IExtension>(MainWindowHost&)> extension;

    /// Start-up step 6, the catalogue's GetItemEditorSetting (after DataFolder
    /// is known). Failures are raised to start-up's trap.
    std::function<void()> getItemEditorSetting;
    /// The last step of SetAppSetting: ItemFile/FileName, Option/DoubleClick
    /// and Option/Browser of the item editor's settings file.
    std::function<void()> writeItemEditorSetting;
    /// The current item file (ItemFilePath), read and set by
    /// "アイテムファイルの切替(&C)". Empty getter: the entry does nothing.
    std::function<QString()> itemFilePath;
    std::function<void(const QString&)> setItemFilePath;

    /// Shows the item editor window, not modally (menu "アイテムエディター
    /// 起動(&E)" and the toolbar's ItemEditor button).
    std::function<void(QWidget* owner)> showItemEditor;
    /// Closes the item editor when it is open, so it writes its settings
    /// (first step of the main window's unload).
    std::function<void()> closeItemEditor;

    /// Creates the purchase list's item picker owned by a form's window
    /// (cExtractItem). Empty while the purchase list is not built: forms then
    /// offer no additive pick.
    std::function<std::unique_ptr<IExtractItem>(QWidget* owner)> extractItem;

    /// True for a vehicle data file in a folder of the 0.7x layout, which
    /// only the converter may read and nothing may write into. Empty: every
    /// vehicle is of this program's layout.
    std::function<bool(const QString& vehicleFile)> oldLayoutVehicle;

    /// Modal dialogs of the main window not built yet; empty: the menu entry
    /// does nothing.
    std::function<void(QWidget* owner)> showOptions;    ///< "オプション(&O)"
    std::function<void(QWidget* owner)> showInitialize; ///< "設定初期化(&I)"
    std::function<void(QWidget* owner)> showVersion;    ///< "バージョン情報(&A)"
};

/// The program's hooks.
ShellServices& Services();

} // namespace shell
