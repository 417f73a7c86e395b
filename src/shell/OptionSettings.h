#pragma once

#include "common/text/Twips.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace shell
{

class ITicker;

/// The page of the options dialog a setting lives on, so the dialog can show
/// the page of a value it refuses.
enum class OptionPage { General, Data, Skin, Ticker, Window, ListView, MileageList };

/// A value the options dialog refuses: the page to show and the message.
struct OptionProblem {
    OptionPage page = OptionPage::General;
    QString message;
};

/// The options dialog's working copy of every setting it edits, in the
/// settings record's own units except the caption delay, which the dialog
/// offers in whole seconds (its list index).
struct OptionValues {
    bool MainTopMost = false;
    bool MainStartTab = false;
    int32_t SkinSize = 32;
    QString SkinName;
    QString DataFolder;

    QString ListViewFontName;
    int32_t ListViewFontSize = 10;
    bool ListViewFontBold = false;
    bool ListViewFontItalic = false;
    int32_t ListViewFontColor = 0; ///< 0x00BBGGRR
    int32_t ListViewBackColor = 0; ///< 0x00BBGGRR
    bool ListViewGrid = false;

    QString TickerFontName;
    int32_t TickerFontSize = 10;
    bool TickerFontBold = false;
    bool TickerFontItalic = false;
    int32_t TickerFontColor = 0; ///< 0x00BBGGRR
    int32_t TickerBackColor = 0; ///< 0x00BBGGRR
    /// Seconds (0 to 10): the ticker's CapDelay in ms integer-divided by 1000.
    int32_t TickerCaptionDelay = 0;
    int32_t TickerBehavior = 0;     ///< 0 スクロール, 1 フェード
    int32_t TickerFadeTime = 0;     ///< 0 to 10
    int32_t TickerScrollAmount = 1; ///< pixels, 1 to 20
    int32_t TickerScrollDelay = 1;  ///< ms, 1 to 1000

    bool OpacityWindowTransparency = false;
    int32_t OpacityWindowOpacity = 100; ///< percent, 10 to 100
    int32_t OpacityWindowTarget = 0;    ///< 0 all, 1 active, 2 inactive windows

    bool operator==(const OptionValues&) const = default;
};

/// Ranges the dialog's controls can show; a value outside is never stored.
namespace optionrange
{
inline constexpr int32_t OpacityMin = 10, OpacityMax = 100;
inline constexpr int32_t TargetMax = 2;
inline constexpr int32_t BehaviorMax = 1;
inline constexpr int32_t CaptionDelayMax = 10; ///< seconds
inline constexpr int32_t FadeTimeMax = 10;
inline constexpr int32_t ScrollDelayMin = 1, ScrollDelayMax = 1000;
inline constexpr int32_t ScrollAmountMin = 1, ScrollAmountMax = 20;
inline constexpr int32_t FontSizeMin = 1, FontSizeMax = 72;
} // namespace optionrange

/// The toolbar icon sizes the skin page offers ("16 x 16", ...).
inline constexpr std::array<int32_t, 3> ToolbarSizes{16, 24, 32};
/// The list-view font sizes the size combo offers, in this order.
QStringList ListFontSizeEntries();

/// The options dialog's settings: loaded from the settings record (the
/// ticker's values from the ticker object, or from the record's Ticker
/// values when there is none), checked, and stored back into the record by
/// OK. Nothing here reaches the record before Store; Cancel simply drops
/// the object.
class OptionSettings
{
public:
    /// Reads the working copy. `ticker` null: the ticker values come from
    /// the record (what [Ticker] held at start-up). A ticker colour that is
    /// not a decimal number keeps the record's colour.
    static OptionSettings Load(const ITicker* ticker);

    /// The working copy the dialog edits.
    OptionValues values;
    /// The values as loaded, before any correction or edit.
    const OptionValues& loaded() const { return m_loaded; }

    /// Stored values the dialog's controls cannot show (an opacity below 10,
    /// a target outside 0 to 2, a behaviour above 1, a caption delay of 11 s
    /// or more, a fade time above 10, a scroll delay or amount out of its
    /// range) are brought to the nearest value the control shows, so OK
    /// stores a value the program can use. Returns one line per corrected
    /// value ("不透明度：5 → 10"); empty when nothing was corrected.
    QStringList CorrectForControls();

    /// Loading's toolbar-size rule: a SkinSize other than 16, 24 or 32 shows
    /// "ツールバーのイメージサイズが規定外のサイズですので32x32にセットします。"
    /// and sets SkinSize to 32 at once, in the record and the working copy;
    /// Cancel does not undo it. True when it corrected.
    bool CorrectSkinSize();

    // Typed texts. Each takes a valid text into the working copy and returns
    // nothing, or returns the problem and leaves the working copy as it was.

    /// Milliseconds, ScrollDelayMin to ScrollDelayMax.
    std::optional<OptionProblem> takeScrollDelay(const QString& text);
    /// Pixels, ScrollAmountMin to ScrollAmountMax.
    std::optional<OptionProblem> takeScrollAmount(const QString& text);

    /// The first value OK must not store, or nothing: every range above, a
    /// font size out of range, a changed font name that is not installed, and
    /// a changed skin whose images folder or toolbar icons are missing (the
    /// program could not start with it).
    std::optional<OptionProblem> Check(const QStringList& installedFonts) const;

    /// OK: writes the working copy into the settings record in the order
    /// MainTopMost, MainStartTab, SkinSize, SkinName, SkinImagesFolder,
    /// SkinTemplateFolder, DataFolder, the seven ListView values, the ticker
    /// font (name, size, bold, italic), colours, caption delay (seconds ×
    /// 1000), behaviour, fade time, scroll amount, scroll delay, then
    /// translucency (off when the system offers none), opacity and target.
    /// The caller has run Check.
    void Store() const;

private:
    OptionValues m_loaded;
};

/// The skins: the sub-folders of `skinFolder` in the order the file system
/// lists them (not sorted), "." and ".." left out.
QStringList SkinNames(const QString& skinFolder);

/// The options dialog's place, twips: OptionWindow/Left and Top of the
/// settings file, by default centred on `screenTwips` as the dialog always
/// opened (screen width \ 2 - 4000, screen height \ 2 - 2525). A stored place
/// is used as it is.
TwipsRect LoadOptionWindowPlace(const QSize& screenTwips);
/// Writes OptionWindow Top, Left, Height, Width (whole twips) in one rewrite
/// of the settings file. Cancel and OK alike.
void SaveOptionWindowPlace(const TwipsRect& place);

/// The dialog's outer size, twips.
inline constexpr int32_t OptionWindowWidth = 8250;
inline constexpr int32_t OptionWindowHeight = 5100;

} // namespace shell
