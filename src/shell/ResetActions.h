#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

/// What the settings reset ("設定初期化") does, apart from its window.
///
/// Nine items, in the dialog's list order: the seven settings files of the
/// program folder, the image viewer's two rewritten files restored from their
/// "def_" copies, and what the older version left in the program and data
/// folders. Only the files and folders the items name are touched, and only
/// where they lie inside the program folder or the data folder: a link is
/// removed itself and never followed out, and an entry reached through a link
/// that leads out of its folder is not deleted. A missing file is nothing to
/// do; every entry that exists and could not be deleted or restored is listed
/// in the outcome, for the dialog to show.
namespace ResetActions
{

inline constexpr int32_t ItemCount = 9;

/// 0-based positions of the items in the list.
enum Item : int32_t {
    RovanaIni = 0,
    MileageIni,
    ExchangeIni,
    NoteIni,
    PurchaseIni,
    HelpIni,
    ItemEditorIni,
    LightBox,
    OldVersion,
};

/// The list labels, in order (item 5 keeps its historical spelling "Purchage").
QStringList ItemLabels();

/// The settings file an item deletes ("Rovana.ini" ... "ItemEditor.ini"),
/// empty for LightBox and OldVersion.
QString SettingsFileName(int32_t item);

/// Which items are ticked, by position.
using Choice = std::array<bool, ItemCount>;

/// The number of ticked items.
int32_t CheckedCount(const Choice& choice);

/// Where the reset works.
struct Folders {
    QString programFolder; ///< native, no trailing "/"
    QString dataFolder;    ///< native, no trailing "/"
    QString settingsFile;  ///< Rovana.ini, for Main/LightBox = 0
};

/// The folders of the running program (ProgramFolder(), mRovana::DataFolder,
/// mRovana::SettingsFile).
Folders CurrentFolders();

struct Outcome {
    /// One line per entry that stayed: its path + "を削除できませんでした。"
    /// (or "を元に戻せませんでした。" for an image-viewer file not restored).
    QStringList failures;
    /// Main/LightBox = 0 was written into the settings file.
    bool lightBoxKeyWritten = false;
};

/// Releases the tool manager and the record books in the reset's order
/// (tool manager, help, purchase list, notes, exchange log, fuel log, spec
/// sheet), so that the settings files they write on release are written
/// before they are deleted. The main window's unload uses the same order.
void ReleaseObjects();

/// Carries out the ticked items, in list order: the settings files, the image
/// viewer's restore (then Main/LightBox = 0 at once unless Rovana.ini is being
/// deleted), the older version's leftovers. Raises nothing for a file that
/// stays: it is listed.
Outcome Carry(const Choice& choice, const Folders& folders);

/// The names of the settings files of the program folder, as the reset
/// dialog lists them ("Rovana.ini" first).
QStringList SettingsFileNames();

/// True when `path` (which need not exist) lies in `folder` or below it once
/// every link in its folders is resolved; the last component itself is not
/// followed. False when `folder` does not exist.
bool LiesInside(const QString& path, const QString& folder);

} // namespace ResetActions
