#include "catalog/mItemEditor.h"

#include "common/desktop/mFunction.h"
#include "common/failure/Platform.h"
#include "common/failure/Trap.h"
#include "common/failure/VbError.h"
#include "common/files/ProgramFolder.h"
#include "common/files/StoredPath.h"
#include "common/files/mFileOperation.h"
#include "common/ini/TextDamage.h"
#include "common/ini/mIniFile.h"
#include "common/text/cp932.h"
#include "common/text/mFormat.h"

#include <QHash>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <optional>

#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace mItemEditor
{

QString ItemEditorIniFile;
QString ItemFilePath;
QString DefaultUnit = u"L<>ml<>錠<>個<>g<>枚"_s;
QString DefaultExceptCategory = u"ショップ<>Other<>ガソリン<>ガソリンスタンド<>燃料添加剤<>整備ノート"_s;
QString DefaultItemColumn = u"1<>1<>1<>1<>1<>1"_s;
int32_t DefaultWindowTop = 0;
int32_t DefaultWindowLeft = 0;
int32_t DefaultWindowHeight = 6200;
int32_t DefaultWindowWidth = 10530;
int32_t OptionDoubleClick = 0;
int32_t OptionBrowser = 0;

QStringList CategoryList;
int32_t CategoryCount = 0;
QStringList SubCategoryList;
std::array<int32_t, 6> ItemColumn{};
QList<CatalogItem> ItemList;
int32_t ItemListCount = 0;
QStringList UnitList;
int32_t UnitCount = 0;
QStringList ExceptCategoryList;
int32_t ExceptCategoryCount = 0;

namespace
{

const QString kSep = u"<>"_s;
const QString kMain = u"Main"_s;
const QString kCategory = u"Category"_s;
const QString kColumn = u"Column"_s;
const QString kItemFile = u"ItemFile"_s;
const QString kOption = u"Option"_s;
const QString kWindow = u"Window"_s;
// The columns of a category the registration makes: every field used.
const QString kAllColumns = u"1<>1<>1<>1<>1<>1"_s;

CatalogWriteObserver* g_observer = nullptr;
// Registrations made inside a merge are the editor's own; the observer is
// told around the merge as a whole by the editor itself.
int g_nested = 0;

QString place(const char16_t* name)
{
    return u"mItemEditor."_s + QString::fromUtf16(name);
}

QString fileOr(const QString& file)
{
    return file.trimmed().isEmpty() ? ItemFilePath : file;
}

/// Names as the INI layer compares them: ASCII letters without case, every
/// other character as it is (full-width letters stay distinct there).
QString iniFolded(const QString& name)
{
    QString out = name;
    for (QChar& c : out) {
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + (u'a' - u'A'));
        }
    }
    return out;
}

QStringList splitList(const QString& value)
{
    if (value.isEmpty()) {
        return {};
    }
    return value.split(kSep);
}

void setList(QStringList& list, int32_t& count, const QStringList& entries)
{
    list = entries;
    count = static_cast<int32_t>(entries.size());
}

QStringList readCategories(const QString& file)
{
    return splitList(Ini_GetString(kMain, kCategory, QString(), file));
}

QStringList readSubCategories(const QString& category, const QString& file)
{
    return splitList(Ini_GetString(kCategory, category, QString(), file));
}

/// The entries of the category's list that are its own: not a category's
/// name and not listed by a category before it (a file the original program
/// wrote may list a name under two categories). A name belongs to the first
/// category listing it, as findName sees it. Empty entries stay as they are.
QStringList ownSubCategories(const QString& category, const QString& file)
{
    const QStringList categories = readCategories(file);
    QSet<QString> taken;
    for (const QString& c : categories) {
        taken.insert(iniFolded(c));
    }
    auto own = [&taken](const QStringList& listed) {
        QStringList out;
        for (const QString& s : listed) {
            const QString folded = iniFolded(s);
            if (s.isEmpty() || !taken.contains(folded)) {
                out << s;
                taken.insert(folded);
            }
        }
        return out;
    };
    for (const QString& c : categories) {
        const QStringList listed = readSubCategories(c, file);
        if (c == category) {
            return own(listed);
        }
        for (const QString& s : listed) {
            taken.insert(iniFolded(s));
        }
    }
    return own(readSubCategories(category, file));
}

/// A key of the section that is free, starting from "Item" + (count + 1): in
/// a file numbered without gaps that is the next number, and a gap left by a
/// removal never makes a new item overwrite one stored under that number.
QString freeItemKey(const QStringList& keys)
{
    QSet<QString> used;
    for (const QString& k : keys) {
        used.insert(iniFolded(k));
    }
    qsizetype n = keys.size() + 1;
    while (used.contains(iniFolded(u"Item"_s + QString::number(n)))) {
        ++n;
    }
    return u"Item"_s + QString::number(n);
}

QStringList sectionKeys(const QString& section, const QString& file)
{
    QStringList keys;
    if (Ini_EnumKey(section, keys, file) < 0) {
        Raise(vberr::InvalidCall, u"セクション [" + section + u"] のキーを列挙できません。"_s);
    }
    return keys;
}

/// The item value of a new item: each field only where the category uses it.
QString newItemValue(const std::array<int32_t, 6>& flags, const QString& maker, const QString& name,
                     float quantity, const QString& unit, int32_t price, const QString& uri, bool used)
{
    const QString fields[kItemFieldCount] = {
        maker, name, QuantityField(quantity, unit), QString::number(price), uri, used ? u"1"_s : u"0"_s};
    QStringList out;
    for (int i = 0; i < kItemFieldCount; ++i) {
        out << (flags[static_cast<size_t>(i)] == 1 ? fields[i] : QString());
    }
    return out.join(kSep);
}

/// Where a name already stands in the file, compared ignoring letter case
/// (the INI layer's view): the category that lists it and its spelling.
struct NameHit {
    QString category; // the category itself, or the one listing the sub-category
    QString name;     // the stored spelling
    bool isCategory = false;
};

std::optional<NameHit> findName(const QString& name, const QString& file, const QString& except = {})
{
    const QStringList categories = readCategories(file);
    for (const QString& c : categories) {
        if (c != except && SameIniName(c, name)) {
            return NameHit{c, c, true};
        }
    }
    for (const QString& c : categories) {
        for (const QString& s : readSubCategories(c, file)) {
            if (s != except && SameIniName(s, name)) {
                return NameHit{c, s, false};
            }
        }
    }
    return std::nullopt;
}

/// A category or sub-category list is one value, which the reader takes
/// through 1023 bytes: a longer one would lose its last names. The message
/// when `list` would not come back whole, else empty.
QString listProblem(const QStringList& list, bool categories)
{
    if (cp932::byteLength(list.join(kSep)) <= kMaxItemValueBytes) {
        return QString();
    }
    return (categories ? u"カテゴリー"_s : u"サブカテゴリー"_s) +
           u"の一覧がアイテムファイルに保存できる長さ(1023バイト)を超えるため、保存できません。"_s;
}

/// listProblem, shown with the exclamation icon; false when refused.
bool checkList(const QStringList& list, bool categories)
{
    const QString problem = listProblem(list, categories);
    if (problem.isEmpty()) {
        return true;
    }
    MsgBox(problem, platform::MsgIcon::Exclamation);
    return false;
}

QString collisionMessage(const QString& name, const NameHit& hit)
{
    QString text = u"名前「"_s + name + u"」は、すでに"_s +
                   (hit.isCategory ? u"カテゴリー"_s : u"サブカテゴリー"_s) + u"「"_s + hit.name +
                   u"」として使われています。"_s;
    if (hit.name != name) {
        text += u"\r\n大文字と小文字だけが違う名前は使えません。"_s;
    }
    return text;
}

/// Runs the observer's hook without letting its failure reach the form.
template <typename F> void tellObserver(F&& call) noexcept
{
    try {
        std::forward<F>(call)();
    } catch (...) {
    }
}

class NestedWrites
{
public:
    NestedWrites() { ++g_nested; }
    ~NestedWrites() { --g_nested; }
    NestedWrites(const NestedWrites&) = delete;
    NestedWrites& operator=(const NestedWrites&) = delete;
};

// The catalogue's quicksort, ascending by Count. Its tie order is visible
// to users (it decides which entry a combo box preselects), so it is kept
// step for step: i is raised before testing; j is lowered before testing and
// stops at 0 without testing element 0. The larger part is handled by the
// loop instead of recursion to bound the depth; the two parts are disjoint,
// so the order they are sorted in does not change the result.
void quickSortItem(QList<CatalogItem>& a, qsizetype lo, qsizetype hi)
{
    while (hi > lo) {
        const int32_t pivot = a[hi].Count;
        qsizetype i = lo - 1;
        qsizetype j = hi;
        for (;;) {
            do {
                ++i;
            } while (a[i].Count < pivot);
            do {
                --j;
            } while (j > 0 && a[j].Count > pivot);
            if (i >= j) {
                break;
            }
            a.swapItemsAt(i, j);
        }
        a.swapItemsAt(i, hi);
        if (i - lo < hi - i) {
            quickSortItem(a, lo, i - 1);
            lo = i + 1;
        } else {
            quickSortItem(a, i + 1, hi);
            hi = i - 1;
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Settings

namespace
{

/// The item file the start resolved, before any switch by the driver.
QString& StartItemFilePath()
{
    static QString path;
    return path;
}

} // namespace

void GetItemEditorSetting(const QString& dataFolder, const QSize& screenTwips, QString& logonUserName)
{
    const QString program = ProgramFolder();
    ItemEditorIniFile = program + u"/ItemEditor.ini"_s;
    const QString templateFile = program + u"/Default.dat"_s;

    const QString stored = Ini_GetString(kItemFile, u"FileName"_s, QString(), ItemEditorIniFile);
    // A Windows absolute path copied from the other system names nothing
    // here (toNative gives empty); the per-user file is used instead of a
    // path no file can be created at.
    QString path = stored.trimmed().isEmpty() ? QString() : StoredPath::toNative(stored, program);
    if (path.isEmpty()) {
        QString user = GetLogonUserName();
        logonUserName = user;
        if (user.trimmed().isEmpty() || user.contains(u'/')) {
            user = u"user"_s;
        }
        path = dataFolder + u'/' + user + u".dat"_s;
    }
    path = ResolvePath(path);
    if (!FileExists(path)) {
        // The result is not examined: without the template the catalogue
        // starts empty and the first write creates the file.
        FileCopy(templateFile, path, true);
    }
    ItemFilePath = path;
    StartItemFilePath() = path;
    // Said once a run: the catalogue offers what can be read, and the file
    // changes only where the driver edits it.
    TextDamage::SayIfUnusable(
        u"アイテムファイル"_s, path,
        u"読めるアイテムだけを使います。アイテムを編集するまで、ファイルは書き換えません。"_s);

    DefaultExceptCategory = u"ショップ<>Other<>ガソリン<>ガソリンスタンド<>燃料添加剤<>整備ノート"_s;
    DefaultItemColumn = u"1<>1<>1<>1<>1<>1"_s;
    DefaultUnit = u"L<>ml<>錠<>個<>g<>枚"_s;
    DefaultWindowHeight = 6200;
    DefaultWindowWidth = 10530;
    DefaultWindowLeft = screenTwips.width() / 2 - 10530 / 2;
    DefaultWindowTop = screenTwips.height() / 2 - 6200 / 2;

    OptionDoubleClick = Ini_GetLng(kOption, u"DoubleClick"_s, 0, ItemEditorIniFile);
    OptionBrowser = Ini_GetLng(kOption, u"Browser"_s, 0, ItemEditorIniFile);
}

void SetItemEditorSetting()
{
    const QString iniFile =
        ItemEditorIniFile.isEmpty() ? ProgramFolder() + u"/ItemEditor.ini"_s : ItemEditorIniFile;
    // One save of the file, as the main settings are written at the close.
    QList<IniEdit> edits{{kOption, u"DoubleClick"_s, QString::number(OptionDoubleClick)},
                         {kOption, u"Browser"_s, QString::number(OptionBrowser)}};
    // A damaged file keeps its own line (one that may not have been read)
    // unless the driver switched to another item file.
    if (!Ini_IsKeptDamaged(iniFile) || ItemFilePath != StartItemFilePath()) {
        edits.prepend({kItemFile, u"FileName"_s, StoredPath::toStored(ItemFilePath, ProgramFolder())});
    }
    Ini_SetKeys(edits, iniFile);
}

ItemEditorWindowSetting GetItemEditorWindowSetting()
{
    ItemEditorWindowSetting s;
    s.EditorMaximized = Ini_GetBool(kWindow, u"MAXIMIZE"_s, false, ItemEditorIniFile);
    s.EditorLeft = Ini_GetLng(kWindow, u"Left"_s, DefaultWindowLeft, ItemEditorIniFile);
    s.EditorTop = Ini_GetLng(kWindow, u"Top"_s, DefaultWindowTop, ItemEditorIniFile);
    s.EditorHeight = Ini_GetLng(kWindow, u"Height"_s, DefaultWindowHeight, ItemEditorIniFile);
    s.EditorWidth = Ini_GetLng(kWindow, u"Width"_s, DefaultWindowWidth, ItemEditorIniFile);
    s.EditorTopMost = Ini_GetBool(kWindow, u"TopMost"_s, true, ItemEditorIniFile);
    return s;
}

void SetItemEditorWindowSetting(const ItemEditorWindowSetting& s)
{
    Ini_SetBool(kWindow, u"MAXIMIZE"_s, s.EditorMaximized, ItemEditorIniFile);
    Ini_SetLng(kWindow, u"Top"_s, s.EditorTop, ItemEditorIniFile);
    Ini_SetLng(kWindow, u"Left"_s, s.EditorLeft, ItemEditorIniFile);
    Ini_SetLng(kWindow, u"Height"_s, s.EditorHeight, ItemEditorIniFile);
    Ini_SetLng(kWindow, u"Width"_s, s.EditorWidth, ItemEditorIniFile);
    Ini_SetBool(kWindow, u"TopMost"_s, s.EditorTopMost, ItemEditorIniFile);
}

// ---------------------------------------------------------------------------
// Lookups

void GetItemUnit()
{
    Trap(place(u"GetItemUnit"), u"ItemEditor アイテムの単位取得エラー"_s, [] {
        setList(UnitList, UnitCount,
                splitList(Ini_GetString(kItemFile, u"Unit"_s, DefaultUnit, ItemEditorIniFile)));
    });
}

void GetExceptCategory()
{
    Trap(place(u"GetExceptCategory"), u"ItemEditor 除外カテゴリー取得エラー"_s, [] {
        setList(ExceptCategoryList, ExceptCategoryCount,
                splitList(Ini_GetString(kMain, u"Except"_s, DefaultExceptCategory, ItemEditorIniFile)));
    });
}

void GetCategory(const QString& file)
{
    Trap(place(u"GetCategory"), u"ItemEditor カテゴリー取得エラー"_s,
         [&] { setList(CategoryList, CategoryCount, readCategories(fileOr(file))); });
}

namespace
{

int32_t loadSubCategories(const QStringList& list)
{
    SubCategoryList = list;
    return static_cast<int32_t>(list.size());
}

} // namespace

int32_t GetSubCategory(const QString& category, const QString& file)
{
    int32_t count = 0;
    Trap(place(u"GetSubCategory"), u"ItemEditor サブカテゴリー取得エラー"_s,
         [&] { count = loadSubCategories(ownSubCategories(category, fileOr(file))); });
    return count;
}

int32_t GetListedSubCategory(const QString& category, const QString& file)
{
    int32_t count = 0;
    Trap(place(u"GetSubCategory"), u"ItemEditor サブカテゴリー取得エラー"_s,
         [&] { count = loadSubCategories(readSubCategories(category, fileOr(file))); });
    return count;
}

void GetItemColumn(const QString& category, const QString& file)
{
    Trap(place(u"GetItemColumn"), u"ItemEditor アイテムカラム取得エラー"_s, [&] {
        const QString value = Ini_GetString(kColumn, category, DefaultItemColumn, fileOr(file));
        // At most six pieces: the sixth keeps the rest of the text.
        QStringList pieces = value.split(kSep);
        if (pieces.size() > kItemFieldCount) {
            pieces[kItemFieldCount - 1] = pieces.mid(kItemFieldCount - 1).join(kSep);
            pieces.resize(kItemFieldCount);
        }
        for (int i = 0; i < kItemFieldCount; ++i) {
            if (i >= pieces.size()) {
                Raise(vberr::SubscriptOutOfRange);
            }
            ItemColumn[static_cast<size_t>(i)] = mFormat::TextToLong(pieces[i]);
        }
    });
}

void GetItemList(const QString& subCategory, const QString& file)
{
    Trap(place(u"GetItemList"), u"ItemEditor アイテムリスト取得エラー"_s, [&] {
        const QString f = fileOr(file);
        QStringList keys;
        const int32_t n = Ini_EnumKey(subCategory, keys, f);
        if (n < 0) {
            ItemList.clear();
            ItemListCount = 0;
            Raise(vberr::InvalidCall, u"セクション [" + subCategory + u"] のキーを列挙できません。"_s);
        }
        ItemListCount = n;
        ItemList = QList<CatalogItem>(n);
        for (int32_t i = 0; i < n; ++i) {
            const QString value = Ini_GetString(subCategory, keys[i], QString(), f);
            ItemList[i] = ItemFromValue(subCategory, keys[i], value);
        }
    });
}

bool CategoryExists(const QString& category)
{
    bool found = false;
    Trap(place(u"CategoryExists"), u"ItemEditor カテゴリー存在チェックエラー"_s, [&] {
        GetCategory(ItemFilePath);
        found = CategoryList.contains(category);
    });
    return found;
}

bool SubCategoryExists(const QString& category, const QString& subCategory)
{
    bool found = false;
    Trap(place(u"SubCategoryExists"), u"ItemEditor サブカテゴリー存在チェックエラー"_s, [&] {
        GetSubCategory(category, ItemFilePath);
        found = SubCategoryList.contains(subCategory);
    });
    return found;
}

int32_t ItemSearch(const QString& subCategory, const QString& maker, const QString& name, float quantity,
                   const QString& unit)
{
    int32_t position = -1;
    Trap(place(u"ItemSearch"), u"ItemEditor アイテム検索エラー"_s, [&] {
        GetItemList(subCategory, ItemFilePath);
        for (int32_t i = 0; i < ItemListCount && i < ItemList.size(); ++i) {
            const CatalogItem& it = ItemList[i];
            if (it.Maker == maker && it.Name == name && it.Unit == unit && it.Quantity == quantity) {
                position = i;
                return;
            }
        }
    });
    return position;
}

// ---------------------------------------------------------------------------
// Registration

namespace
{

/// The fields of an item to register.
struct NewItem {
    const QString& maker;
    const QString& name;
    float quantity;
    const QString& unit;
    int32_t price;
    const QString& uri;
    bool used;
};

void refuseItem(const QString& problem)
{
    MsgBox(problem + u"\r\nアイテムファイルには登録しませんでした。"_s, platform::MsgIcon::Exclamation);
}

/// The category and sub-category as the file already spells them; nothing
/// when the item is not registered (refused, with the message in
/// `refusal`, or silently when the sub-category belongs elsewhere).
std::optional<std::pair<QString, QString>> itemNames(const QString& category, const QString& subCategory,
                                                     const QString& file, QString& refusal)
{
    QString problem = NameProblem(NameKind::Category, category);
    if (problem.isEmpty()) {
        problem = NameProblem(NameKind::SubCategory, subCategory);
    }
    if (!problem.isEmpty()) {
        refusal = problem;
        return std::nullopt;
    }

    // Take the names as the file already spells them: the INI layer
    // ignores letter case, so "other" written as a new category would
    // overwrite the keys of "Other".
    QString cat = category;
    QString sub = subCategory;
    if (const auto hit = findName(category, file); hit) {
        if (!hit->isCategory) {
            refusal = u"カテゴリー「"_s + category + u"」は、すでにサブカテゴリー「"_s + hit->name +
                      u"」として使われています。"_s;
            return std::nullopt;
        }
        cat = hit->name;
    }
    if (const auto hit = findName(subCategory, file); hit) {
        // A sub-category that is a category or another category's is not
        // this one's: filed there, goods would turn up in every shop list
        // (a purchase typed under "その他", a shop kind "ショップ").
        // Nothing is registered and the form's own record stands.
        if (hit->isCategory || hit->category != cat) {
            return std::nullopt;
        }
        sub = hit->name;
    } else if (SameIniName(cat, subCategory)) {
        refusal = u"サブカテゴリー「"_s + subCategory + u"」は、カテゴリーと同じ名前です。"_s;
        return std::nullopt;
    }
    return std::pair{cat, sub};
}

/// What keeps the item out of the file; empty when nothing does.
QString itemProblem(const QString& cat, const QString& sub, const NewItem& item, const QString& file)
{
    // The name may stay empty only in a category that does not use it.
    bool nameRequired = true;
    if (readCategories(file).contains(cat)) {
        GetItemColumn(cat, file);
        nameRequired = ItemColumn[1] == 1;
    }
    QString problem;
    if (cat == u"ショップ"_s) {
        problem = NameProblem(NameKind::Shop, item.name, nameRequired);
    }
    if (problem.isEmpty()) {
        problem = ItemProblem(QString(), sub, item.maker, item.name, item.unit, item.uri, nameRequired);
    }
    if (problem.isEmpty()) {
        problem = ItemLengthProblem(item.maker, item.name, QuantityField(item.quantity, item.unit),
                                    QString::number(item.price), item.uri);
    }
    if (!problem.isEmpty()) {
        return problem;
    }
    const QStringList categories = readCategories(file);
    if (!categories.contains(cat)) {
        return listProblem(QStringList(categories) << cat, true);
    }
    if (const QStringList subs = readSubCategories(cat, file); !subs.contains(sub)) {
        return listProblem(QStringList(subs) << sub, false);
    }
    return QString();
}

/// The edits that register the item in the file as it is now.
QList<IniEdit> itemEdits(const QString& cat, const QString& sub, const NewItem& item, const QString& file)
{
    QList<IniEdit> edits;
    // 1. A new category: all six columns, its first sub-category. The item
    // then goes on as one of a known sub-category (3.), with those columns.
    const bool newCategory = !CategoryExists(cat);
    if (newCategory) {
        edits.append({kColumn, cat, kAllColumns});
        edits.append({kCategory, cat, sub});
        QStringList categories = CategoryList;
        categories << cat;
        edits.append({kMain, kCategory, categories.join(kSep)});
    } else if (!SubCategoryExists(cat, sub)) {
        // 2. A new sub-category of an existing category: the item first,
        // every field, counted once whatever `used` says.
        const QStringList keys = sectionKeys(sub, file);
        const QString value =
            QStringList{
                item.maker, item.name, QuantityField(item.quantity, item.unit), QString::number(item.price),
                item.uri,   u"1"_s}
                .join(kSep);
        edits.append({sub, freeItemKey(keys), value});
        QStringList subs = readSubCategories(cat, file);
        subs << sub;
        edits.append({kCategory, cat, subs.join(kSep)});
        return edits;
    }
    // 3. The same item again?
    const int32_t p = ItemSearch(sub, item.maker, item.name, item.quantity, item.unit);
    if (p < 0) {
        // 4. A new item of the sub-category.
        const QStringList keys = sectionKeys(sub, file);
        if (newCategory) {
            ItemColumn.fill(1);
        } else {
            GetItemColumn(cat, file);
        }
        edits.append({sub, freeItemKey(keys),
                      newItemValue(ItemColumn, item.maker, item.name, item.quantity, item.unit, item.price,
                                   item.uri, item.used)});
        return edits;
    }
    // 5. One more use, under the key the item is stored under.
    const QString key = ItemList[p].Key;
    QStringList fields = SplitItemValue(Ini_GetString(sub, key, QString(), file));
    const int32_t count = fields[5].isEmpty() ? 0 : mFormat::TextToLong(fields[5]);
    if (count == std::numeric_limits<int32_t>::max()) {
        Raise(vberr::Overflow);
    }
    fields[5] = QString::number(count + 1);
    edits.append({sub, key, fields.join(kSep)});
    return edits;
}

} // namespace

bool ItemAdd(const QString& category, const QString& subCategory, const QString& maker, const QString& name,
             float quantity, const QString& unit, int32_t price, const QString& uri, bool used)
{
    const bool notify = g_observer != nullptr && g_nested == 0;
    const QString file = ItemFilePath;
    if (notify) {
        tellObserver([&] { g_observer->beforeCatalogWrite(file); });
    }
    bool written = false;
    Trap(place(u"ItemAdd"), u"ItemEditor アイテムの追加エラー"_s, [&] {
        // One edit of the file under its lock, from the look at what it
        // holds to the rename: two programs registering at once lose no use
        // and no new item. A refusal is said once the lock is let go.
        QString refusal;
        bool edited = false;
        // A failed write is said by this trap, with the file and the reason;
        // only this edit's: the refusal's box below runs an event loop.
        std::optional<SaveFailuresRaised> raised(std::in_place, file);
        const bool saved = Ini_EditLocked(file, [&]() -> QList<IniEdit> {
            const std::optional<std::pair<QString, QString>> names =
                itemNames(category, subCategory, file, refusal);
            if (!names) {
                return {};
            }
            const auto& [cat, sub] = *names;
            const NewItem item{maker, name, quantity, unit, price, uri, used};
            refusal = itemProblem(cat, sub, item, file);
            if (!refusal.isEmpty()) {
                return {};
            }
            QList<IniEdit> edits = itemEdits(cat, sub, item, file);
            edited = !edits.isEmpty();
            return edits;
        });
        raised.reset();
        written = saved && edited;
        if (!refusal.isEmpty()) {
            refuseItem(refusal);
        }
    });
    if (notify) {
        tellObserver([&] { g_observer->afterCatalogWrite(file); });
    }
    return written;
}

void SortItemsByUse(QList<CatalogItem>& items)
{
    if (items.size() > 1) {
        quickSortItem(items, 0, items.size() - 1);
    }
    std::reverse(items.begin(), items.end());
}

void ItemSort()
{
    Trap(place(u"ItemSort"), u"ItemEditor アイテムソートエラー"_s, [] {
        // Only the elements the last lookup counted take part.
        if (ItemList.size() > ItemListCount) {
            ItemList.resize(ItemListCount);
        }
        SortItemsByUse(ItemList);
    });
}

std::optional<std::pair<QString, QString>> SplitShop(const QString& place)
{
    const QStringList pieces = place.split(u"] "_s);
    if (pieces.size() < 2) {
        return std::nullopt;
    }
    const QString kind = pieces.at(0).mid(1);
    const QString name = pieces.at(1);
    if (kind.trimmed().isEmpty() || name.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return std::make_pair(kind, name);
}

void ShopList(int32_t categoryIndex, QStringList& entries)
{
    Trap(place(u"ShopList"), u"ItemEditor ショップリスト読み込みエラー"_s, [&] {
        if (categoryIndex < 0 || categoryIndex >= CategoryList.size()) {
            Raise(vberr::SubscriptOutOfRange);
        }
        const QString category = CategoryList[categoryIndex];
        GetSubCategory(category, ItemFilePath);
        const QStringList subs = SubCategoryList;
        QList<CatalogItem> shops;
        for (const QString& sub : subs) {
            GetItemList(sub, ItemFilePath);
            shops += ItemList.mid(0, ItemListCount);
        }
        ItemList = shops;
        ItemListCount = static_cast<int32_t>(shops.size());
        ItemSort();
        for (const CatalogItem& shop : std::as_const(ItemList)) {
            entries << u'[' + shop.Section + u"] "_s + shop.Name;
        }
    });
}

void ItemCount_AllReset()
{
    Trap(place(u"ItemCount_AllReset"), u"ItemEditor アイテム使用回数すべてリセットエラー"_s, [] {
        const QString file = ItemFilePath;
        GetCategory(file);
        const QStringList categories = CategoryList;
        for (const QString& c : categories) {
            GetSubCategory(c, file);
            const QStringList subs = SubCategoryList;
            for (const QString& s : subs) {
                GetItemList(s, file);
                const QList<CatalogItem> items = ItemList;
                for (CatalogItem item : items) {
                    // An entry that could not be read has no key and is left alone.
                    if (item.Key.isEmpty()) {
                        continue;
                    }
                    item.Count = 0;
                    const SaveFailuresRaised raised(file);
                    Ini_SetString(s, item.Key, ItemValue(item), file);
                }
            }
        }
    });
}

// ---------------------------------------------------------------------------
// Merging and checking files

namespace
{

QString unreadableHead(const QString& file)
{
    return u"アイテムファイル「"_s + file + u"」は読み込めません。\r\n"_s;
}

QString notFound(const QString& file)
{
    return u"アイテムファイル「"_s + file + u"」が見つかりません。"_s;
}

/// The first name the editor's tree could not hold: one listed twice, as a
/// category or a sub-category of any category, or two that differ only in
/// the case of ASCII letters (one section to the INI layer).
QString duplicateNameProblem(const QString& f, const QString& head)
{
    QHash<QString, QString> seen; // case-folded name -> spelling
    auto claim = [&](const QString& name) -> QString {
        const QString folded = iniFolded(name);
        if (const auto it = seen.constFind(folded); it != seen.constEnd()) {
            if (*it == name) {
                return head + u"名前「"_s + name + u"」が重複しています。"_s;
            }
            return head + u"名前「"_s + name + u"」と「"_s + *it + u"」は大文字と小文字だけが違います。"_s;
        }
        seen.insert(folded, name);
        return QString();
    };
    const QStringList categories = readCategories(f);
    for (const QString& c : categories) {
        if (QString p = claim(c); !p.isEmpty()) {
            return p;
        }
    }
    for (const QString& c : categories) {
        for (const QString& s : readSubCategories(c, f)) {
            if (QString p = claim(s); !p.isEmpty()) {
                return p;
            }
        }
    }
    return QString();
}

} // namespace

QString TreeProblem(const QString& file)
{
    const QString f = ResolvePath(file);
    if (f.trimmed().isEmpty() || FolderExists(f)) {
        return notFound(file);
    }
    // A file that does not exist yet is an empty tree.
    return FileExists(f) ? duplicateNameProblem(f, unreadableHead(file)) : QString();
}

QString CheckItemFile(const QString& file)
{
    const QString f = ResolvePath(file);
    if (f.trimmed().isEmpty() || FolderExists(f) || !FileExists(f)) {
        return notFound(file);
    }
    const QString head = unreadableHead(file);
    if (QString p = duplicateNameProblem(f, head); !p.isEmpty()) {
        return p;
    }
    const QStringList categories = readCategories(f);
    for (const QString& c : categories) {
        if (QString p = NameProblem(NameKind::Category, c); !p.isEmpty()) {
            return head + p;
        }
    }
    for (const QString& c : categories) {
        for (const QString& s : readSubCategories(c, f)) {
            if (QString p = NameProblem(NameKind::SubCategory, s); !p.isEmpty()) {
                return head + p;
            }
            QStringList keys;
            if (Ini_EnumKey(s, keys, f) < 0) {
                return head + u"サブカテゴリー「"_s + s + u"」に「=」のない行があります。"_s;
            }
            QSet<QString> keySeen;
            for (const QString& k : std::as_const(keys)) {
                if (keySeen.contains(iniFolded(k))) {
                    return head + u"サブカテゴリー「"_s + s + u"」に " + k + u" が2つあります。"_s;
                }
                keySeen.insert(iniFolded(k));
                try {
                    ItemFromValue(s, k, Ini_GetString(s, k, QString(), f));
                } catch (const VbError&) {
                    return head + u"サブカテゴリー「"_s + s + u"」の "_s + k + u" が読み取れません。"_s;
                }
            }
        }
    }
    return QString();
}

namespace
{

// The item fields a merge would write must pass the name check too; one bad
// item refuses the whole file rather than half of it being merged.
QString unionItemProblem(const QString& source)
{
    for (const QString& c : readCategories(source)) {
        for (const QString& s : readSubCategories(c, source)) {
            for (const QString& k : sectionKeys(s, source)) {
                const CatalogItem it = ItemFromValue(s, k, Ini_GetString(s, k, QString(), source));
                QString p = ItemProblem(QString(), s, it.Maker, it.Name, it.Unit, it.URI, false);
                if (p.isEmpty()) {
                    p = ItemLengthProblem(it.Maker, it.Name, QuantityField(it.Quantity, it.Unit),
                                          QString::number(it.Price), it.URI);
                }
                if (!p.isEmpty()) {
                    return u"アイテムファイル「"_s + source + u"」は併合できません。\r\nサブカテゴリー「"_s +
                           s + u"」の "_s + k + u": "_s + p;
                }
            }
        }
    }
    return QString();
}

} // namespace

int32_t ItemFileUnion(const QString& file)
{
    int32_t added = 0;
    const bool ok = Trap(place(u"ItemFileUnion"), u"ItemEditor アイテムファイル併合エラー"_s, [&] {
        const QString source = ResolvePath(file);
        // Everything is checked before the first write, so a damaged file
        // never leaves the current one half merged.
        if (const QString problem = CheckItemFile(source); !problem.isEmpty()) {
            MsgBox(problem, platform::MsgIcon::Exclamation);
            added = -1;
            return;
        }
        if (const QString problem = unionItemProblem(source); !problem.isEmpty()) {
            MsgBox(problem, platform::MsgIcon::Exclamation);
            added = -1;
            return;
        }
        NestedWrites nested;
        GetCategory(source);
        const QStringList categories = CategoryList;
        for (const QString& c : categories) {
            GetSubCategory(c, source);
            const QStringList subs = SubCategoryList;
            for (const QString& s : subs) {
                GetItemList(s, source);
                const QList<CatalogItem> items = ItemList.mid(0, ItemListCount);
                for (const CatalogItem& it : items) {
                    if (ItemSearch(s, it.Maker, it.Name, it.Quantity, it.Unit) >= 0) {
                        continue;
                    }
                    if (ItemAdd(c, s, it.Maker, it.Name, it.Quantity, it.Unit, it.Price, it.URI, false)) {
                        ++added;
                    }
                }
            }
        }
        MsgBox(QString::number(added) + u"件　取り込み完了！"_s, platform::MsgIcon::Information);
    });
    return ok ? added : -1;
}

// ---------------------------------------------------------------------------
// Editor writes

bool WriteSubCategoryItems(const QString& subCategory, const QStringList& values, const QString& file)
{
    const QString f = fileOr(file);
    for (const QString& v : values) {
        if (v.contains(u'\r') || v.contains(u'\n') || v.split(kSep).size() < kItemFieldCount) {
            MsgBox(u"サブカテゴリー「"_s + subCategory + u"」のアイテム「"_s + v + u"」は保存できません。"_s,
                   platform::MsgIcon::Exclamation);
            return false;
        }
    }
    // The first write that fails stops the list here, said by the caller's
    // trap with the file and the reason.
    const SaveFailuresRaised raised(f);
    Ini_DelSection(subCategory, f);
    for (qsizetype p = 0; p < values.size(); ++p) {
        Ini_SetString(subCategory, u"Item"_s + QString::number(p + 1), values[p], f);
    }
    return true;
}

bool RenameSubCategory(const QString& category, const QString& oldName, const QString& newName,
                       const QStringList& values, const QString& file)
{
    const QString f = fileOr(file);
    if (!CheckName(NameKind::SubCategory, newName)) {
        return false;
    }
    if (findName(newName, f, oldName)) {
        MsgBox(u"サブカテゴリー名が重複しています"_s);
        return false;
    }
    QStringList subs = readSubCategories(category, f);
    const qsizetype at = subs.indexOf(oldName);
    if (at >= 0) {
        subs[at] = newName;
    } else {
        subs.prepend(newName);
    }
    if (!checkList(subs, false)) {
        return false;
    }
    if (!WriteSubCategoryItems(newName, values, f)) {
        return false;
    }
    const SaveFailuresRaised raised(f);
    // A case-only rename is the same section to the INI layer: deleting the
    // old name would delete the items just written.
    if (!SameIniName(oldName, newName)) {
        Ini_DelSection(oldName, f);
    }
    Ini_SetString(kCategory, category, subs.join(kSep), f);
    return true;
}

bool RenameCategory(const QString& oldName, const QString& newName, const QString& flags, const QString& file)
{
    const QString f = fileOr(file);
    if (!CheckName(NameKind::Category, newName)) {
        return false;
    }
    if (newName != oldName && findName(newName, f, oldName)) {
        MsgBox(u"このカテゴリー名は、他で使用されています"_s);
        return false;
    }
    QStringList categories = readCategories(f);
    for (QString& c : categories) {
        if (c == oldName) {
            c = newName;
        }
    }
    if (!checkList(categories, true)) {
        return false;
    }
    const QString subs = Ini_GetString(kCategory, oldName, QString(), f);
    // Delete first, then write: with a case-only rename both names are the
    // same key, and the new spelling must be what remains.
    const SaveFailuresRaised raised(f);
    Ini_DelKey(kCategory, oldName, f);
    Ini_DelKey(kColumn, oldName, f);
    Ini_SetString(kColumn, newName, flags, f);
    Ini_SetString(kMain, kCategory, categories.join(kSep), f);
    Ini_SetString(kCategory, newName, subs, f);
    return true;
}

bool AddCategory(const QString& name, const QString& flags, const QString& file)
{
    const QString f = fileOr(file);
    if (!CheckName(NameKind::Category, name)) {
        return false;
    }
    QStringList categories = readCategories(f);
    if (categories.contains(name)) {
        MsgBox(u"カテゴリー名が重複しています"_s);
        return false;
    }
    if (const auto hit = findName(name, f); hit) {
        MsgBox(collisionMessage(name, *hit), platform::MsgIcon::Exclamation);
        return false;
    }
    categories << name;
    if (!checkList(categories, true)) {
        return false;
    }
    const SaveFailuresRaised raised(f);
    Ini_SetString(kColumn, name, flags, f);
    Ini_SetString(kMain, kCategory, categories.join(kSep), f);
    return true;
}

bool AddSubCategory(const QString& category, const QString& name, const QString& file)
{
    const QString f = fileOr(file);
    if (!CheckName(NameKind::SubCategory, name)) {
        return false;
    }
    const QStringList categories = readCategories(f);
    if (categories.contains(name)) {
        MsgBox(u"サブカテゴリー ["_s + name +
                   u"] は、すでにカテゴリーとして存在していますので追加できません。"_s,
               platform::MsgIcon::Exclamation);
        return false;
    }
    for (const QString& c : categories) {
        if (readSubCategories(c, f).contains(name)) {
            MsgBox(u"サブカテゴリー ["_s + name + u"] は、すでにカテゴリー["_s + c +
                       u"] に存在しています。"_s,
                   platform::MsgIcon::Exclamation);
            return false;
        }
    }
    if (const auto hit = findName(name, f); hit) {
        MsgBox(collisionMessage(name, *hit), platform::MsgIcon::Exclamation);
        return false;
    }
    QStringList subs = readSubCategories(category, f);
    subs << name;
    if (!checkList(subs, false)) {
        return false;
    }
    const SaveFailuresRaised raised(f);
    Ini_SetString(kCategory, category, subs.join(kSep), f);
    return true;
}

bool SameIniName(const QString& a, const QString& b)
{
    return iniFolded(a) == iniFolded(b);
}

QString NameInUse(const QString& name, const QString& except, const QString& file)
{
    const auto hit = findName(name, fileOr(file), except);
    return hit ? hit->name : QString();
}

bool IsOpenableUri(const QString& uri)
{
    const QUrl url(uri.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty();
}

void SetCatalogWriteObserver(CatalogWriteObserver* observer)
{
    g_observer = observer;
}

} // namespace mItemEditor
