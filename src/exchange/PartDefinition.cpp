/*
 * Reads part definitions from XML and refuses those whose names could not serve a log. One
 * definition passes through fixed stages: file check, XML parse, its own values, the log file and
 * root tag, then the extend headers. The first stage to fail leaves its reason in the result, and
 * no definition is handed out. Reading a folder repeats this for each file in name order and adds
 * the one check that needs several definitions, that no two name the same log. Refused files stay
 * in the returned list with their reason.
 */
#include "exchange/PartDefinition.h"

#include "common/files/StoredFile.h"
#include "common/files/StoredPath.h"
#include "common/ini/TextDamage.h"
#include "common/xml/XmlTree.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace exchange
{

namespace
{

// Neither a root tag nor an extend tag may take one of these names, because the log finds its own
// elements by them.
const QStringList kLogElements = {
    QStringLiteral("Key"),           QStringLiteral("Date"),  QStringLiteral("Od"),
    QStringLiteral("Item"),          QStringLiteral("Price"), QStringLiteral("Place"),
    QStringLiteral("PlaceCategory"), QStringLiteral("Memo"),  QStringLiteral("Version"),
    QStringLiteral("Major"),         QStringLiteral("Minor"), QStringLiteral("Cycle"),
    QStringLiteral("Month"),         QStringLiteral("KM"),    QStringLiteral("Log")};

// Separators and colons are refused so that joining the name to the vehicle folder cannot lead to
// another folder: "sub/oil.xml" and ".." both fail.
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains(u'/') && !name.contains(u'\\') && !name.contains(u':') && name.trimmed() == name;
}

// Typed access to the values of one parsed definition. A reader that fails returns nothing and
// leaves the reason in `error`, which the next failure overwrites, so callers stop at the first.
// `root` is only a reference: the parsed document has to outlive the Reader.
struct Reader {
    const XmlTree::Element& root;
    QString error;

    std::optional<QString> text(const QString& name)
    {
        // The search covers every depth, and ExtendHeader records have a Category and SubCategory
        // too; the part's own values therefore have to be the ones found first.
        const auto found = root.descendants(name);
        if (found.empty()) {
            error = name + QStringLiteral(" がありません");
            return std::nullopt;
        }
        return found.front()->text();
    }
    std::optional<int32_t> number(const QString& name)
    {
        const auto t = text(name);
        if (!t)
            return std::nullopt;
        bool ok = false;
        const int32_t v = t->trimmed().toInt(&ok);
        // A negative number is refused with the same message as text that is no number.
        if (!ok || v < 0) {
            error = name + QStringLiteral(" が数値ではありません");
            return std::nullopt;
        }
        return v;
    }
    std::optional<bool> boolean(const QString& name)
    {
        const auto t = text(name);
        if (!t)
            return std::nullopt;
        if (t->trimmed().compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t->trimmed().compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
            return false;
        error = name + QStringLiteral(" が True/False ではありません");
        return std::nullopt;
    }
    // The i-th children of that name over all ExtendHeader records.
    std::vector<QString> extendList(const QString& name) const
    {
        // The lists are matched by index later, so index i means the i-th header only while each
        // header has exactly one child of every name read.
        std::vector<QString> out;
        for (const auto* header : root.descendants(QStringLiteral("ExtendHeader")))
            for (const auto* child : header->childElements(name))
                out.push_back(child->text());
        return out;
    }
};

/// The definition's own values, read in file order up to the first one
/// missing or unreadable (r.error then says which). `extendCount` is the
/// ExtendItemCount as stored.
std::optional<PartDefinition> readOwnValues(Reader& r, const QString& path, int32_t& extendCount)
{
    // Each value is read only if the one before it succeeded, which keeps the first error: without
    // a Category, SubCategory and the rest are never looked up and r.error still names Category.
    const auto title = r.text(QStringLiteral("Title"));
    const auto category = title ? r.text(QStringLiteral("Category")) : std::nullopt;
    const auto sub = category ? r.text(QStringLiteral("SubCategory")) : std::nullopt;
    const auto rootTag = sub ? r.text(QStringLiteral("RootTag")) : std::nullopt;
    const auto logFile = rootTag ? r.text(QStringLiteral("LogFile")) : std::nullopt;
    const auto month = logFile ? r.number(QStringLiteral("CycleMonth")) : std::nullopt;
    const auto km = month ? r.number(QStringLiteral("CycleKilometer")) : std::nullopt;
    const auto headerCount = km ? r.number(QStringLiteral("HeaderCount")) : std::nullopt;
    const auto isDefault = headerCount ? r.boolean(QStringLiteral("Default")) : std::nullopt;
    const auto isExtend = isDefault ? r.boolean(QStringLiteral("ExtendItem")) : std::nullopt;
    const auto count = isExtend ? r.number(QStringLiteral("ExtendItemCount")) : std::nullopt;
    // The last link of the chain stands for all of them: if it has a value, every optional
    // dereferenced below has one.
    if (!count) {
        return std::nullopt;
    }
    PartDefinition d;
    d.fileName = path;
    d.title = *title;
    d.category = *category;
    d.subCategory = *sub;
    // The root tag and log file are used as names, so the blanks around them go; the title and
    // categories stay as stored.
    d.rootTag = rootTag->trimmed();
    d.logFile = logFile->trimmed();
    d.cycleMonth = *month;
    d.cycleKm = *km;
    d.headerCount = *headerCount;
    d.isDefault = *isDefault;
    d.isExtend = *isExtend;
    extendCount = *count;
    return d;
}

/// Why the log file or the root tag cannot name the part's log; empty when
/// both can.
QString logNameProblem(const PartDefinition& d)
{
    if (!isPlainFileName(d.logFile)) {
        return QStringLiteral("LogFile はファイル名だけにしてください: ") + d.logFile;
    }
    if (!isXmlName(d.rootTag) || kLogElements.contains(d.rootTag)) {
        return QStringLiteral("RootTag が要素名になりません: ") + d.rootTag;
    }
    return {};
}

/// A tag clashing with the log's own elements would shift every entry's
/// values when read back. No tag at all is allowed.
bool tagUsable(const QString& tag, const QString& rootTag, const QSet<QString>& seenTags)
{
    // An empty tag is accepted before the other tests, so several headers may go without one. A
    // repeated tag is refused, since the log looks an extend value up by its tag and both headers
    // would get the same element.
    return tag.isEmpty() ||
           (isXmlName(tag) && !kLogElements.contains(tag) && tag != rootTag && !seenTags.contains(tag));
}

/// The first three of the `count` extend headers into d.extend; why they do
/// not read, or empty.
QString readExtends(const Reader& r, int32_t count, PartDefinition& d)
{
    // With a count of 5, three headers are kept, yet the check below still asks for all five.
    const int n = std::min(count, 3);
    if (n <= 0) {
        return {};
    }
    const auto keys = r.extendList(QStringLiteral("Key")), tags = r.extendList(QStringLiteral("Tag")),
               cats = r.extendList(QStringLiteral("Category")),
               subs = r.extendList(QStringLiteral("SubCategory")),
               texts = r.extendList(QStringLiteral("Text")), widths = r.extendList(QStringLiteral("Width"));
    for (const auto* list : {&keys, &tags, &cats, &subs, &texts, &widths}) {
        if (int(list->size()) < count) {
            return QStringLiteral("ExtendHeader が ExtendItemCount に足りません");
        }
    }
    QSet<QString> seenTags;
    for (int i = 0; i < n; ++i) {
        ExtendHeader h{keys[i], tags[i].trimmed(), cats[i], subs[i], texts[i], 0};
        bool ok = false;
        h.width = widths[i].trimmed().toInt(&ok);
        if (!ok) {
            return QStringLiteral("Width が数値ではありません");
        }
        if (!tagUsable(h.tag, d.rootTag, seenTags)) {
            return QStringLiteral("Tag が使えない名前です: ") + h.tag;
        }
        // The tag is recorded only after its own check, or each header would clash with itself.
        seenTags.insert(h.tag);
        d.extend.push_back(h);
    }
    return {};
}

} // namespace

// The headers are read whatever ExtendItem says, so `extend` can be filled for a part that logs
// none; code dealing with the log has to ask here instead. The empty list is static because a
// reference is returned.
const std::vector<ExtendHeader>& PartDefinition::loggedExtends() const
{
    static const std::vector<ExtendHeader> none;
    return isExtend ? extend : none;
}

QString loadMessage(const QString& definitionPath)
{
    return QStringLiteral("交換パーツ　") + QFileInfo(definitionPath).fileName() +
           QStringLiteral("読込エラー");
}

// Letters of any script pass, so Japanese names work, but the test goes by single UTF-16 units and
// refuses letters stored as surrogate pairs. A colon fails, which rules out prefixes, and so does
// a leading "xml" in any case, which XML reserves: "XmlOil" is refused, "OilXml" is not.
bool isXmlName(const QString& name)
{
    if (name.isEmpty())
        return false;
    const QChar first = name.front();
    if (!first.isLetter() && first != u'_')
        return false;
    for (const QChar c : name)
        if (!c.isLetterOrNumber() && c != u'_' && c != u'-' && c != u'.')
            return false;
    return !name.startsWith(QStringLiteral("xml"), Qt::CaseInsensitive);
}

DefinitionResult readPartDefinition(const QString& path)
{
    DefinitionResult result;
    result.fileName = path;
    if (!StoredFile::isFile(path)) {
        // A folder, a FIFO or a link loop under a definition's name.
        result.error = TextDamage::NotAFileReason(path);
        return result;
    }
    const auto doc = XmlTree::readFile(path);
    if (!doc.ok()) {
        result.error = doc.error;
        return result;
    }
    // The Reader refers into `doc`, which lives until the function returns.
    Reader r{*doc.root, {}};
    int32_t extendCount = 0;
    std::optional<PartDefinition> d = readOwnValues(r, path, extendCount);
    if (!d) {
        result.error = r.error;
        return result;
    }
    // The root tag is checked before the extend headers because their tags are compared with it.
    result.error = logNameProblem(*d);
    if (result.error.isEmpty()) {
        result.error = readExtends(r, extendCount, *d);
    }
    // A failure in the extend headers can leave some of them already added to `d`; it is handed
    // out only when no error was set, so no caller sees a partly filled definition.
    if (result.error.isEmpty()) {
        result.definition = std::move(d);
    }
    return result;
}

std::vector<DefinitionResult> readPartDefinitions(const QString& folder)
{
    std::vector<DefinitionResult> out;
    QSet<QString> logs;
    // "xml\ExchangeParts" copied from Windows may differ in letter case.
    const QDir dir(ResolvePath(folder));
    // Whatever stands under a definition's name is a part, so that one that
    // cannot be read (a folder, a FIFO, a link loop) is said, never dropped.
    const QDir::Filters all = QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot;
    for (const auto& name : StoredFile::entries(folder, all, QDir::Name, {QStringLiteral("*.xml")})) {
        auto r = readPartDefinition(dir.filePath(name));
        // Only a definition that was read claims its log name, so a refused one does not block a
        // later one. If a.xml names "Oil.xml" and b.xml names "oil.xml", both fold to the same
        // text: a.xml stands and b.xml is refused.
        if (r.ok()) {
            const QString log = r.definition->logFile.toCaseFolded();
            if (logs.contains(log)) {
                r.error = QStringLiteral("LogFile が他の定義と重なっています: ") + r.definition->logFile;
                // Dropping the definition is what makes ok() false; the error text alone would
                // not.
                r.definition.reset();
            } else {
                logs.insert(log);
            }
        }
        out.push_back(std::move(r));
    }
    return out;
}

} // namespace exchange
