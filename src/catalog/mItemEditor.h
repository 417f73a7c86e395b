#pragma once

#include "catalog/CatalogItem.h"
#include "catalog/CatalogNames.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

/// The item catalogue: the one door to the item file ("*.dat", an INI file in
/// CP932) and to "ItemEditor.ini" for the rest of the program.
///
/// Lookups return their results in the module variables below, one set for
/// the whole program: a caller reads them right after the call, before its
/// next lookup. Every call reads the file again; nothing is cached. A file
/// argument that is empty or blank means ItemFilePath. Names are compared
/// exactly, with regard to case; the INI layer itself does not, so the
/// writers here also refuse a new name that differs from an existing one
/// only in letter case.
///
/// Every procedure traps its own failures: it logs "mItemEditor.<name>",
/// shows its critical message and returns what it has.
namespace mItemEditor
{

// ---------------------------------------------------------------------------
// Settings (ItemEditor.ini) and the current item file

/// Program folder + "/ItemEditor.ini".
extern QString ItemEditorIniFile;
/// Full native path of the current item file; every lookup and write given no
/// file works on it. Replaced by the main window's item-file switch and the
/// item editor's Open and Save as.
extern QString ItemFilePath;
/// "L<>ml<>錠<>個<>g<>枚"
extern QString DefaultUnit;
/// "ショップ<>Other<>ガソリン<>ガソリンスタンド<>燃料添加剤<>整備ノート"
extern QString DefaultExceptCategory;
/// "1<>1<>1<>1<>1<>1"
extern QString DefaultItemColumn;
/// Item editor window defaults, twips (centred on the screen).
extern int32_t DefaultWindowTop;
extern int32_t DefaultWindowLeft;
extern int32_t DefaultWindowHeight;
extern int32_t DefaultWindowWidth;
/// Double-click on an item: 0 edit, 1 open its URI.
extern int32_t OptionDoubleClick;
/// Where a URI opens: 0 the desktop's browser, 1 the main window's browser.
extern int32_t OptionBrowser;

/// "1.00": the layout version an item file must carry to be merged.
inline constexpr char16_t kItemFileVersion[] = u"1.00";

/// Start-up: sets ItemEditorIniFile, resolves the current item file from
/// ItemFile/FileName (stored relative to the program folder) or, when that is
/// empty, the per-user file dataFolder + "/" + logon name + ".dat", copying
/// the template "Default.dat" of the program folder to it when nothing exists
/// there (never overwriting); sets the defaults and the two options.
/// `screenTwips` is the screen size in twips (for the window defaults);
/// `logonUserName` receives the logon name when the per-user file is used
/// (the shell's LogonUserName). No trap of its own: a failure raises to the
/// start-up trap.
void GetItemEditorSetting(const QString& dataFolder, const QSize& screenTwips, QString& logonUserName);

/// At exit (the shell's settings writer): ItemFile/FileName = ItemFilePath
/// relative to the program folder (empty when no relative path exists),
/// Option/DoubleClick and Option/Browser.
void SetItemEditorSetting();

/// The item editor window's place, section Window of ItemEditor.ini.
struct ItemEditorWindowSetting {
    bool EditorMaximized = false;
    int32_t EditorLeft = 0;
    int32_t EditorTop = 0;
    int32_t EditorHeight = 6200;
    int32_t EditorWidth = 10530;
    bool EditorTopMost = true;
};

/// Reads MAXIMIZE, Left, Top, Height, Width, TopMost (defaults: the Default*
/// variables, False, True).
ItemEditorWindowSetting GetItemEditorWindowSetting();
/// Writes the six keys.
void SetItemEditorWindowSetting(const ItemEditorWindowSetting& setting);

// ---------------------------------------------------------------------------
// Lookup results (0-based; an empty result has count 0)

extern QStringList CategoryList;
extern int32_t CategoryCount;
extern QStringList SubCategoryList;
/// Column flags of the last GetItemColumn: 0 maker, 1 name, 2 quantity and
/// unit, 3 price, 4 URI, 5 use count; 1 means used.
extern std::array<int32_t, 6> ItemColumn;
extern QList<CatalogItem> ItemList;
extern int32_t ItemListCount;
extern QStringList UnitList;
extern int32_t UnitCount;
extern QStringList ExceptCategoryList;
extern int32_t ExceptCategoryCount;

// ---------------------------------------------------------------------------
// Lookups

/// UnitList = ItemFile/Unit of ItemEditor.ini (default DefaultUnit).
void GetItemUnit();
/// ExceptCategoryList = Main/Except of ItemEditor.ini (default DefaultExceptCategory).
void GetExceptCategory();
/// CategoryList = Main/Category of the file, split at "<>" (empty pieces kept).
void GetCategory(const QString& file = {});
/// SubCategoryList = the category's own sub-categories, as Category/<category>
/// of the file lists them but without a name that is a category or that a
/// category before it lists; returns the count (0 on failure). What the input
/// forms offer.
int32_t GetSubCategory(const QString& category, const QString& file = {});
/// SubCategoryList = Category/<category> exactly as listed (the item editor,
/// which rewrites the lists and refuses a file that lists a name twice).
int32_t GetListedSubCategory(const QString& category, const QString& file = {});
/// ItemColumn = Column/<category> (default DefaultItemColumn). Fewer than six
/// flags or a flag that is not a number fails; flags not yet read keep their values.
void GetItemColumn(const QString& category, const QString& file = {});
/// ItemList = the items of section <subCategory> in file order, each with its
/// real key. On an unreadable value the items before it are loaded,
/// ItemListCount keeps the number of keys and the rest are empty records.
void GetItemList(const QString& subCategory, const QString& file = {});

/// True when the category is an entry of Main/Category of the current file.
bool CategoryExists(const QString& category);
/// True when the sub-category is an entry of the category's list.
bool SubCategoryExists(const QString& category, const QString& subCategory);
/// 0-based position in the section of the current file of the first item
/// equal in maker, name, unit (as text) and quantity (as float); -1 when none.
int32_t ItemSearch(const QString& subCategory, const QString& maker, const QString& name, float quantity,
                   const QString& unit);

// ---------------------------------------------------------------------------
// Use registration and the commands on the whole file

/// Registers one use of an item in the current file: creates a missing
/// category (all six columns used) and sub-category (the item first, count
/// 1), counts one more use of an equal item, or appends a new item (fields as
/// far as the category's columns use them; count 1 when `used`, else 0).
/// Names are checked first (NameProblem), then that the item value and a
/// grown category or sub-category list still read back whole (1023 bytes);
/// a refusal shows its message and nothing is written. A category or sub-category typed with other letter
/// case than an existing one is taken as that one. A sub-category that is a
/// category or already belongs to another category registers nothing and
/// shows nothing, so no name is ever listed twice and goods never join the
/// shops. Returns true when the file was written.
bool ItemAdd(const QString& category, const QString& subCategory, const QString& maker, const QString& name,
             float quantity, const QString& unit, int32_t price, const QString& uri, bool used);

/// Orders ItemList most used first with the catalogue's own quicksort and
/// its tie order (A, B, C all 0 give A, C, B). An empty list stays empty.
void ItemSort();
/// The same sort on any list (the editor's working copy).
void SortItemsByUse(QList<CatalogItem>& items);

/// The shop entries of the category at `categoryIndex` of CategoryList (which
/// the caller loaded and which stays as it is): "[" + sub-category + "] " +
/// name, most used first, appended to `entries`. ItemList holds the shops
/// afterwards. A category without items adds nothing, silently.
void ShopList(int32_t categoryIndex, QStringList& entries);

/// The shop kind and name of a shop text "[kind] name" (a ShopList entry):
/// the text before the first "] " without its first character, and the text
/// after it up to any further "] ". Nothing when the text has no "] " or
/// either part is blank.
std::optional<std::pair<QString, QString>> SplitShop(const QString& place);

/// ShopList into a combo box (anything with addItem/setCurrentIndex, such as
/// QComboBox): appends the entries (the box is not cleared) and selects the
/// first entry when at least one was added.
template <typename Combo> void ShopList(int32_t categoryIndex, Combo& combo)
{
    QStringList entries;
    ShopList(categoryIndex, entries);
    for (const QString& entry : entries) {
        combo.addItem(entry);
    }
    if (!entries.isEmpty()) {
        combo.setCurrentIndex(0);
    }
}

/// Sets the use count of every item of every listed sub-category of the
/// current file to 0, rewriting each item in full form under its own key.
void ItemCount_AllReset();

/// Checks the item file to be merged: returns an empty text when it can be
/// used, else a clear message (not a file, duplicate category or
/// sub-category names, a name another one differs from only in letter case,
/// an item value that cannot be read). A missing section is not a problem;
/// the version is the editor's to check, with its own message.
QString CheckItemFile(const QString& file);

/// Checks a file the item editor is to open: an empty text when its tree can
/// hold it (a file that does not exist yet included), else the message for a
/// folder or for a name listed twice (or twice but for letter case). Items
/// that cannot be read are no problem here: their sub-category opens read-only.
QString TreeProblem(const QString& file);

/// Adds to the current file every item of `file` it lacks (with category and
/// sub-category; added items count as unused), then shows the count followed
/// by "件　取り込み完了！" and returns it. The file is checked first
/// (CheckItemFile): a file with a problem shows the problem and nothing is written
/// (result -1). The current file's names win over names differing only in
/// letter case.
int32_t ItemFileUnion(const QString& file);

// ---------------------------------------------------------------------------
// Whole-section and structure writes for the item editor
//
// These have no trap of their own: a failure (an INI write or delete that
// fails) stops at that write and raises to the caller's trap, which says it
// with the file and the reason (SaveError, mIniFile::SaveFailuresRaised). A
// refused name, or a category or sub-category list that would grow past what
// the reader takes back whole (1023 bytes), shows its message (exclamation
// icon) and returns false with nothing written.

/// The flush: deletes section <subCategory> and writes `values` (item
/// values, "maker<>name<>qty<>price<>URI<>count") as Item1..ItemN in order.
/// An empty list leaves no section. A value with a line break or fewer than
/// six fields is refused before anything is written.
bool WriteSubCategoryItems(const QString& subCategory, const QStringList& values, const QString& file = {});

/// Renames a sub-category of `category`: writes `values` under the new name,
/// removes the old section (not when the names differ only in letter case,
/// which is the same section to the INI layer) and puts the new name in the
/// old one's place in the category's list (at the front when the old name
/// is missing there). Refuses a new name that NameProblem refuses or that is
/// in use (NameInUse, the old name itself excepted): "サブカテゴリー名が重複しています".
bool RenameSubCategory(const QString& category, const QString& oldName, const QString& newName,
                       const QStringList& values, const QString& file = {});

/// Renames a category and sets its column flags ("1<>1<>0<>0<>1<>0"),
/// keeping its place and sub-categories; a case-only rename keeps them too.
/// A name in use elsewhere: "このカテゴリー名は、他で使用されています".
bool RenameCategory(const QString& oldName, const QString& newName, const QString& flags,
                    const QString& file = {});
/// Appends a category with its column flags (no sub-categories). An existing
/// category: "カテゴリー名が重複しています".
bool AddCategory(const QString& name, const QString& flags, const QString& file = {});
/// Appends a sub-category to a category's list (no section is written), with
/// the refusals of the editor's sub-category add (a category of that name, a
/// sub-category of that name under any category).
bool AddSubCategory(const QString& category, const QString& name, const QString& file = {});

/// The existing category or sub-category (any category) whose name equals
/// `name` ignoring the case of ASCII letters (as the INI layer compares
/// section and key names), other than `except` (compared exactly); empty
/// when there is none. A non-empty result means the name would share INI
/// keys with that one.
QString NameInUse(const QString& name, const QString& except = {}, const QString& file = {});

/// True when the two names are one section or key name to the INI layer:
/// equal but for the case of ASCII letters (full-width and other letters
/// keep their case).
bool SameIniName(const QString& a, const QString& b);

/// True when an item's URI may be opened: an http or https address (after
/// trimming blanks). Anything else (a file path, another scheme) is data
/// that must not start a program.
bool IsOpenableUri(const QString& uri);

// ---------------------------------------------------------------------------
// Keeping the modeless item editor in step with the input forms

/// Told around every registration ItemAdd makes on behalf of an input form
/// (not around the nested ones of ItemFileUnion), so the item editor can write
/// its pending rows back first and reload afterwards.
class CatalogWriteObserver
{
public:
    virtual ~CatalogWriteObserver() = default;
    virtual void beforeCatalogWrite(const QString& file) = 0;
    virtual void afterCatalogWrite(const QString& file) = 0;
};

/// Installs the observer (not owned); nullptr removes it.
void SetCatalogWriteObserver(CatalogWriteObserver* observer);

} // namespace mItemEditor
