#include "exchange/PartLog.h"

#include "common/failure/NamedFailure.h"
#include "common/files/AtomicFile.h"
#include "common/files/FolderHandle.h"
#include "common/files/StoredFile.h"
#include "common/files/StoredPath.h"
#include "common/files/mFileOperation.h"
#include "common/ini/LoadedRecord.h"
#include "common/ini/TextDamage.h"
#include "common/text/mFormat.h"
#include "common/xml/XmlTree.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <QHash>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <optional>

namespace exchange
{

namespace
{

const QString kKey = QStringLiteral("Key");
const QString kDate = QStringLiteral("Date");
const QString kOd = QStringLiteral("Od");
const QString kItem = QStringLiteral("Item");
const QString kPrice = QStringLiteral("Price");
const QString kPlace = QStringLiteral("Place");
const QString kPlaceCategory = QStringLiteral("PlaceCategory");
const QString kMemo = QStringLiteral("Memo");
const QString kLog = QStringLiteral("Log");
const QString kMonth = QStringLiteral("Month");
const QString kKm = QStringLiteral("KM");
const QString kCycle = QStringLiteral("Cycle");

QString firstText(XmlTree::Element& parent, const QString& name)
{
    const XmlTree::Element* e = parent.firstChild(name);
    return e == nullptr ? QString() : e->text();
}

/// A whole number as stored; empty text reads as 0 too.
std::optional<int32_t> wholeNumber(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        return 0;
    }
    bool ok = false;
    const int32_t v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int32_t>(v) : std::nullopt;
}

/// Gives `element` the text `value` unless its text already reads as that
/// value, so "012" stays "012" while it still means 12.
void setValue(XmlTree::Element& element, const QString& value, bool number)
{
    const QString stored = element.text();
    const bool same = number ? wholeNumber(stored) == wholeNumber(value) : stored == value;
    if (!same) {
        element.setText(value);
    }
}

/// Sets the value of the first child `name` of an entry; a child the entry
/// lacks is appended, unless the value is empty (which reads the same).
void setChildValue(XmlTree::Element& log, const QString& name, const QString& value, bool number = false)
{
    if (XmlTree::Element* e = log.firstChild(name)) {
        setValue(*e, value, number);
    } else if (!value.isEmpty()) {
        XmlTree::Layout::appendValue(log, name, value);
    }
}

QString saveMessage(const QString& title)
{
    return QStringLiteral("交換パーツ　") + title + QStringLiteral("ログ保存エラー");
}

QString unreadableNumbersWarning(const QString& title)
{
    return QStringLiteral("交換パーツ　") + title +
           QStringLiteral("ログに数値として読めない値があります。0として読み込みました。");
}

/// The format's own element `name` of the log: the first child of the root
/// by that name, or else the first below it. An element of the same name
/// inside an entry is the entry's own and is never taken for it.
XmlTree::Element* formatElement(XmlTree::Element& root, const QString& name)
{
    if (XmlTree::Element* e = root.firstChild(name)) {
        return e;
    }
    const auto found = root.descendants(name);
    return found.empty() ? nullptr : found.front();
}

/// The value `name` of the Cycle (Month, KM); null without it.
XmlTree::Element* cycleValue(XmlTree::Element& root, const QString& name)
{
    XmlTree::Element* cycle = formatElement(root, kCycle);
    return cycle == nullptr ? nullptr : cycle->firstChild(name);
}

/// How a log's Version stands to the 1.1 this program writes.
enum class VersionAge { Current, Older, Newer };

/// Brings an older Version (the converter writes 1.0) to 1.1. A newer one is
/// kept: the log is read as far as it is understood. A version that is no
/// number, or none, is not known to be older and is left as it is.
VersionAge bringVersionUpToDate(XmlTree::Element& root)
{
    XmlTree::Element* version = formatElement(root, QStringLiteral("Version"));
    if (version == nullptr) {
        return VersionAge::Current;
    }
    XmlTree::Element* major = version->firstChild(QStringLiteral("Major"));
    XmlTree::Element* minor = version->firstChild(QStringLiteral("Minor"));
    const std::optional<int32_t> majorValue = major == nullptr ? 0 : wholeNumber(major->text());
    const std::optional<int32_t> minorValue = minor == nullptr ? 0 : wholeNumber(minor->text());
    if (!majorValue || !minorValue || std::pair(*majorValue, *minorValue) == std::pair(1, 1)) {
        return VersionAge::Current;
    }
    if (std::pair(*majorValue, *minorValue) > std::pair(1, 1)) {
        return VersionAge::Newer;
    }
    for (XmlTree::Element* e : {major, minor}) {
        if (e != nullptr) {
            e->setText(QStringLiteral("1"));
        }
    }
    return VersionAge::Older;
}

/// A Cycle holding one of Month and KM keeps it, and takes the other from
/// the definition; without a Cycle, one with both is added. True when
/// anything was added.
bool completeCycle(XmlTree::Element& root, const PartDefinition& definition)
{
    XmlTree::Element* cycle = formatElement(root, kCycle);
    if (cycle == nullptr) {
        cycle = &XmlTree::Layout::appendBlock(root, kCycle);
    }
    bool added = false;
    if (cycle->firstChild(kMonth) == nullptr) {
        XmlTree::Layout::appendValue(*cycle, kMonth, QString::number(definition.cycleMonth));
        added = true;
    }
    if (cycle->firstChild(kKm) == nullptr) {
        XmlTree::Layout::appendValue(*cycle, kKm, QString::number(definition.cycleKm));
        added = true;
    }
    return added;
}

// How long a save waits for another writer of the vehicle folder.
constexpr std::chrono::milliseconds kLockWait{5000};

/// The blanks, tabs and line ends of a child of `parent` as written, or
/// nothing when the child is no such text.
std::optional<QString> layoutAt(const XmlTree::Element& parent, size_t position)
{
    if (position >= static_cast<size_t>(parent.children().size())) {
        return std::nullopt;
    }
    const XmlTree::Element::Node& node = parent.children()[static_cast<qsizetype>(position)];
    const QString& written = node.source.isEmpty() ? node.text : node.source;
    if (node.element || node.markup) {
        return std::nullopt;
    }
    for (const QChar c : written) {
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') {
            return std::nullopt;
        }
    }
    return written;
}

/// What stays of the blanks before and after an entry taken out: the line it
/// stood on goes with it, and every other line keeps its bytes.
std::pair<QString, QString> aroundRemoved(const QString& before, const QString& after)
{
    // The logs' own layout: CR TAB before an entry, CR after it.
    if (before.endsWith(u"\r\t") && after.startsWith(u'\r') && !after.startsWith(u"\r\n")) {
        return {before.chopped(2), after.mid(1)};
    }
    // Any other (CR LF or LF lines, other indentation): the entry's own
    // indentation and line end, when it stands on a line of its own.
    const qsizetype lineStart = std::max(before.lastIndexOf(u'\r'), before.lastIndexOf(u'\n')) + 1;
    const qsizetype cr = after.indexOf(u'\r');
    const qsizetype lf = after.indexOf(u'\n');
    qsizetype lineEnd = -1;
    if (cr >= 0 && (lf < 0 || cr < lf)) {
        lineEnd = cr + (lf == cr + 1 ? 2 : 1);
    } else if (lf >= 0) {
        lineEnd = lf + 1;
    }
    if (lineStart == 0 || lineEnd < 0) {
        return {before, after};
    }
    return {before.left(lineStart), after.mid(lineEnd)};
}

} // namespace

PartLog::PartLog() = default;
PartLog::~PartLog() = default;
PartLog::PartLog(PartLog&&) noexcept = default;
PartLog& PartLog::operator=(PartLog&&) noexcept = default;

XmlTree::Element& PartLog::appendEntry(XmlTree::Element& root, const ExLogData& d,
                                       const std::vector<std::pair<QString, QString>>& extendTags)
{
    XmlTree::Element& e = XmlTree::Layout::appendBlock(root, kLog);
    XmlTree::Layout::appendValue(e, kKey, d.key);
    XmlTree::Layout::appendValue(e, kDate, d.date);
    XmlTree::Layout::appendValue(e, kOd, QString::number(d.od));
    XmlTree::Layout::appendValue(e, kItem, d.item);
    XmlTree::Layout::appendValue(e, kPrice, QString::number(d.price));
    XmlTree::Layout::appendValue(e, kPlace, d.place);
    XmlTree::Layout::appendValue(e, kPlaceCategory, d.placeCategory);
    XmlTree::Layout::appendValue(e, kMemo, d.memo);
    for (const auto& [tag, value] : extendTags) {
        XmlTree::Layout::appendValue(e, tag, value);
    }
    return e;
}

std::vector<std::pair<QString, QString>> PartLog::extendValues(const ExLogData& entry) const
{
    std::vector<std::pair<QString, QString>> out;
    const auto& extends = m_def.loggedExtends();
    for (size_t i = 0; i < extends.size() && i < entry.extend.size(); ++i) {
        if (!extends[i].tag.isEmpty()) {
            out.emplace_back(extends[i].tag, entry.extend[i]);
        }
    }
    return out;
}

QString PartLog::PathIn(const PartDefinition& definition, const QString& folder)
{
    return ResolvePath(QDir(folder).filePath(definition.logFile));
}

PartLog PartLog::open(const PartDefinition& definition, const QString& folder)
{
    PartLog log;
    log.m_def = definition;
    // "engineoil_log.xml" copied from Windows is this part's log: it is read
    // and saved under its own name, never beside a new empty one.
    log.m_path = PathIn(definition, folder);
    if (!FileExists(log.m_path)) {
        // A link that leads round in a circle names no file, and no new log
        // can be saved through it: the part is refused, saying why.
        if (AtomicFile::saveTarget(log.m_path).isEmpty()) {
            log.fail(loadMessage(definition.fileName), NamedFailure::SaveReason(ELOOP));
            return log;
        }
        log.startNewLog();
        return log;
    }
    XmlTree::ReadResult doc = XmlTree::readFile(log.m_path);
    if (!doc.ok()) {
        log.fail(loadMessage(definition.fileName), doc.error);
        return log;
    }
    log.m_root = std::move(doc.root);
    log.m_prolog = doc.prolog;
    log.m_epilog = doc.epilog;
    log.m_usable = true;

    // An older log (the converter's has Minor 0 and no Cycle) is brought up
    // to date and written at once; any other is left as it is on disk. A
    // newer one gets a missing Cycle in memory only, which reaches its file
    // with the driver's first change.
    const VersionAge age = bringVersionUpToDate(*log.m_root);
    const bool cycleAdded = completeCycle(*log.m_root, definition);
    log.takeCycle();
    log.readEntries();
    const bool upgraded = age == VersionAge::Older || (cycleAdded && age != VersionAge::Newer);
    // A log reached through a link is brought up to date in memory and
    // written with the driver's next change to it.
    if (upgraded && !log.saveAtOpening() && errno != ELOOP) {
        log.m_dirty = true;
    }
    return log;
}

void PartLog::startNewLog()
{
    m_cycleMonth = m_def.cycleMonth;
    m_cycleKm = m_def.cycleKm;
    m_prolog = XmlTree::Layout::logDeclaration();
    m_epilog = XmlTree::Layout::logEnd();
    m_root = XmlTree::Layout::newLog(m_def.rootTag, QStringLiteral("1"));
    completeCycle(*m_root, m_def);
    m_usable = true;
    if (!saveAtOpening() && errno == ELOOP) {
        // A dangling link (of a restored archive) would create a file elsewhere.
        m_linkToNothing = true;
        fail(saveMessage(m_def.title),
             QStringLiteral("ログファイルがリンク先のないリンクのため、作成しませんでした。"));
    }
}

void PartLog::fail(const QString& message, const QString& reason)
{
    m_error = reason.isEmpty() ? message : message + QStringLiteral("\n") + reason;
    m_refusal = reason;
}

bool PartLog::saveAtOpening()
{
    const QString said = m_error;
    const QString saidWhy = m_refusal;
    if (commit([](PartLog&, QString&) { return true; }, true)) {
        return true;
    }
    const int error = errno;
    if (error == ELOOP) {
        m_error = said;
        m_refusal = saidWhy;
    }
    errno = error;
    return false;
}

void PartLog::takeCycle()
{
    bool bad = false;
    const auto number = [&bad](const QString& name, XmlTree::Element& root) {
        const XmlTree::Element* value = cycleValue(root, name);
        const std::optional<int32_t> v =
            value == nullptr ? std::optional<int32_t>(0) : wholeNumber(value->text());
        bad = bad || !v;
        return v.value_or(0);
    };
    m_cycleMonth = number(kMonth, *m_root);
    m_cycleKm = number(kKm, *m_root);
    if (bad) {
        m_warning = unreadableNumbersWarning(m_def.title);
    }
}

ExLogData PartLog::entryOf(XmlTree::Element& e) const
{
    ExLogData d;
    const auto number = [](const QString& text) { return wholeNumber(text).value_or(0); };
    d.date = firstText(e, kDate);
    d.od = number(firstText(e, kOd));
    d.item = firstText(e, kItem);
    d.price = number(firstText(e, kPrice));
    d.place = firstText(e, kPlace);
    d.placeCategory = firstText(e, kPlaceCategory);
    d.memo = firstText(e, kMemo);
    const auto& extends = m_def.loggedExtends();
    for (size_t i = 0; i < extends.size() && i < d.extend.size(); ++i) {
        if (!extends[i].tag.isEmpty()) {
            d.extend[i] = firstText(e, extends[i].tag);
        }
    }
    return d;
}

void PartLog::readEntries()
{
    m_entries.clear();
    m_logs = m_root->childElements(kLog);
    bool badNumber = false;
    QHash<QString, int> keyCount;
    for (XmlTree::Element* e : m_logs) {
        ++keyCount[firstText(*e, kKey)];
        for (const QString& name : {kOd, kPrice}) {
            badNumber = badNumber || !wholeNumber(firstText(*e, name));
        }
    }
    QSet<QString> taken;
    for (XmlTree::Element* e : m_logs) {
        ExLogData d = entryOf(*e);
        d.key = firstText(*e, kKey);
        // Entries without a Key, or sharing one, are told apart by a
        // stand-in: edit and remove must reach the entry the driver chose.
        if (d.key.isEmpty() || keyCount.value(d.key) > 1) {
            const QString stored = d.key;
            for (int n = 2; d.key.isEmpty() || taken.contains(d.key) || keyCount.contains(d.key); ++n) {
                d.key = stored + QStringLiteral(" #") + QString::number(n);
            }
        }
        taken.insert(d.key);
        m_entries.push_back(std::move(d));
    }
    if (badNumber) {
        m_warning = unreadableNumbersWarning(m_def.title);
    }
}

int PartLog::indexOf(const QString& key) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].key == key) {
            return int(i);
        }
    }
    return -1;
}

int64_t PartLog::totalPrice() const
{
    int64_t sum = 0;
    for (const auto& e : m_entries) {
        sum += e.price;
    }
    return sum;
}

QString EntryKey(const QDateTime& at, double random)
{
    // Single-precision text as the key always had, never an exponent form
    // ("1.5E-05"): a random number below 0.0001 is written out in full.
    return at.toString(QStringLiteral("yyyy/MM/dd H:mm:ss")) + QStringLiteral(" ") +
           mFormat::SingleToText(static_cast<float>(random));
}

QString PartLog::newKey() const
{
    QSet<QString> stored;
    for (XmlTree::Element* e : m_logs) {
        stored.insert(firstText(*e, kKey));
    }
    for (;;) {
        const QString key =
            EntryKey(QDateTime::currentDateTime(), QRandomGenerator::global()->generateDouble());
        if (indexOf(key) < 0 && !stored.contains(key)) {
            return key;
        }
    }
}

QByteArray PartLog::serialise() const
{
    return XmlTree::write(*m_root, m_prolog, m_epilog);
}

bool PartLog::save()
{
    return commit([](PartLog&, QString&) { return true; });
}

bool PartLog::release()
{
    if (!m_usable || (!m_dirty && (m_linkToNothing || FileExists(m_path)))) {
        return true;
    }
    return save();
}

std::optional<PartLog> PartLog::reread(const std::optional<QByteArray>& bytes, QString& error) const
{
    XmlTree::ReadResult doc;
    if (bytes) {
        doc = XmlTree::read(*bytes);
        if (!doc.ok()) {
            // Another writer left what does not read: it is never replaced.
            error = QStringLiteral("ログファイルを読み込めないため、保存しませんでした。\n") + doc.error;
            return std::nullopt;
        }
    } else {
        // The file went away while the vehicle was open: this log is what
        // it held, read back from its own text, which gives every node back.
        const QByteArray mine = serialise();
        XmlTree::Limits limits;
        limits.maxBytes = std::max<qint64>(limits.maxBytes, mine.size());
        limits.maxDepth = std::numeric_limits<int>::max();
        doc = XmlTree::read(mine, limits);
        if (!doc.ok()) {
            error = doc.error;
            return std::nullopt;
        }
    }
    PartLog log;
    log.m_def = m_def;
    log.m_path = m_path;
    log.m_usable = true;
    log.m_root = std::move(doc.root);
    log.m_prolog = doc.prolog;
    log.m_epilog = doc.epilog;
    bringVersionUpToDate(*log.m_root);
    completeCycle(*log.m_root, m_def);
    log.takeCycle();
    log.readEntries();
    return log;
}

void PartLog::adopt(PartLog&& other)
{
    m_root = std::move(other.m_root);
    m_prolog = std::move(other.m_prolog);
    m_epilog = std::move(other.m_epilog);
    m_entries = std::move(other.m_entries);
    m_logs = std::move(other.m_logs);
    m_cycleMonth = other.m_cycleMonth;
    m_cycleKm = other.m_cycleKm;
}

bool PartLog::saveLocked(const Rewrite& rewrite, bool noFollow)
{
    bool saved = false;
    int error = 0;
    {
        // The lock the booking journal and the INI layer take for this folder.
        FolderHandle folder(QFileInfo(m_path).absolutePath());
        if (!folder.lock(kLockWait)) {
            fail(saveMessage(m_def.title), folder.busyReason());
            errno = EAGAIN;
            return false;
        }
        const StoredFile::Contents now = StoredFile::read(m_path);
        if (!now.ok() && now.status != StoredFile::Contents::Status::Missing) {
            // A log that cannot be read as it is now (a folder or a FIFO in
            // its place, no permission, too large) is never replaced.
            const bool tooLarge = now.status == StoredFile::Contents::Status::TooLarge;
            fail(saveMessage(m_def.title),
                 NamedFailure::SaveFailure(m_path, tooLarge ? TextDamage::TooLargeReason()
                                                            : TextDamage::NotAFileReason(m_path)));
            errno = tooLarge ? EFBIG : EINVAL;
            return false;
        }
        const std::optional<QByteArray> before =
            now.ok() ? std::optional<QByteArray>(now.bytes) : std::nullopt;
        QString refusal;
        const std::optional<QByteArray> after = rewrite(before, refusal);
        if (!after) {
            fail(saveMessage(m_def.title), refusal);
            errno = EINVAL;
            return false;
        }
        saved = (before && *after == *before) || (noFollow ? AtomicFile::writeFileNoFollow(m_path, *after)
                                                           : AtomicFile::writeFile(m_path, *after));
        error = errno;
    }
    if (!saved) {
        // Why, from what the write left (a full disk, a read-only log, a link
        // out of the program folder).
        fail(saveMessage(m_def.title), NamedFailure::SaveFailure(m_path, NamedFailure::SaveReason(error)));
    }
    errno = error;
    return saved;
}

bool PartLog::commit(const Change& change, bool noFollow)
{
    if (!m_usable) {
        return false;
    }
    // The change is made to the file as it is under the lock, in a log of
    // its own; this one takes it only once it is saved.
    std::optional<PartLog> done;
    const Rewrite rewrite = [&](const std::optional<QByteArray>& before,
                                QString& error) -> std::optional<QByteArray> {
        std::optional<PartLog> onDisk = reread(before, error);
        if (!onDisk || !change(*onDisk, error)) {
            return std::nullopt;
        }
        QByteArray after = onDisk->serialise();
        if (const qint64 bound = XmlTree::Limits().maxBytes; after.size() > bound) {
            // Written, the log would be lost to its reader.
            error = NamedFailure::SaveFailure(m_path, NamedFailure::PastBoundReason(bound));
            return std::nullopt;
        }
        done = std::move(onDisk);
        return after;
    };
    const bool saved = m_writer && !noFollow ? m_writer(m_path, rewrite) : saveLocked(rewrite, noFollow);
    if (!saved || !done) {
        const int error = errno;
        if (m_writer && !noFollow) {
            // The transaction says why.
            fail(saveMessage(m_def.title));
        }
        errno = error;
        return false;
    }
    adopt(std::move(*done));
    m_dirty = false;
    return true;
}

int PartLog::placeIn(const PartLog& other, size_t index) const
{
    const QString stored = firstText(*m_logs[index], kKey);
    const auto storedIn = [&stored](const std::vector<XmlTree::Element*>& logs) {
        std::vector<size_t> same;
        for (size_t i = 0; i < logs.size(); ++i) {
            if (firstText(*logs[i], kKey) == stored) {
                same.push_back(i);
            }
        }
        return same;
    };
    const std::vector<size_t> there = storedIn(other.m_logs);
    // A Key of its own: that entry, whatever another writer changed in it.
    if (!stored.isEmpty() && there.size() == 1 && storedIn(m_logs).size() == 1) {
        return int(there.front());
    }
    // Without one, or sharing it: the one in the same place among those
    // sharing it when its values are the same, else the first such.
    const std::vector<size_t> here = storedIn(m_logs);
    const size_t place = size_t(std::find(here.begin(), here.end(), index) - here.begin());
    const auto sameValues = [&](size_t i) {
        const auto a = values(m_entries[index]);
        const auto b = other.values(other.m_entries[i]);
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const Value& x, const Value& y) { return x.text == y.text; });
    };
    if (place < there.size() && sameValues(there[place])) {
        return int(there[place]);
    }
    for (size_t i : there) {
        if (sameValues(i)) {
            return int(i);
        }
    }
    return -1;
}

bool PartLog::add(ExLogData& entry)
{
    if (!m_usable) {
        return false;
    }
    return commit([&](PartLog& onDisk, QString&) {
        // A key the file holds for no other entry.
        entry.key = onDisk.newKey();
        onDisk.m_logs.push_back(&appendEntry(*onDisk.m_root, entry, extendValues(entry)));
        onDisk.m_entries.push_back(entry);
        return true;
    });
}

bool PartLog::edit(const QString& key, const ExLogData& entry)
{
    const int i = indexOf(key);
    if (!m_usable || i < 0) {
        if (i < 0) {
            fail(QStringLiteral("交換パーツ　") + m_def.title + QStringLiteral("ログ編集エラー"));
        }
        return false;
    }
    const ExLogData& before = m_entries[size_t(i)];
    return commit([&](PartLog& onDisk, QString& refusal) {
        const int j = placeIn(onDisk, size_t(i));
        if (j < 0) {
            refusal = StaleRecord::kRemoved;
            return false;
        }
        ExLogData& there = onDisk.m_entries[size_t(j)];
        // Another writer's change of a value this edit changes too would be
        // lost, and the purchases its picks book would no longer agree.
        const auto was = values(before);
        const auto now = values(entry);
        const auto stored = values(there);
        for (size_t k = 0; k < now.size(); ++k) {
            if (now[k].text != was[k].text && stored[k].text != was[k].text) {
                refusal = StaleRecord::kChanged;
                return false;
            }
        }
        XmlTree::Element& log = *onDisk.m_logs[size_t(j)];
        writeChanges(log, before, entry);
        const QString kept = there.key;
        there = onDisk.entryOf(log);
        there.key = kept;
        return true;
    });
}

std::vector<PartLog::Value> PartLog::values(const ExLogData& e) const
{
    std::vector<Value> out{{kDate, e.date, false},   {kOd, QString::number(e.od), true},
                           {kItem, e.item, false},   {kPrice, QString::number(e.price), true},
                           {kPlace, e.place, false}, {kPlaceCategory, e.placeCategory, false},
                           {kMemo, e.memo, false}};
    for (auto& [tag, value] : extendValues(e)) {
        out.push_back({tag, value, false});
    }
    return out;
}

void PartLog::writeChanges(XmlTree::Element& log, const ExLogData& before, const ExLogData& after) const
{
    // Only what the driver changed is written: an entry without an Od gains
    // none when its odometer stays as it was read.
    const auto was = values(before);
    const auto now = values(after);
    for (size_t k = 0; k < now.size(); ++k) {
        if (now[k].text != was[k].text) {
            setChildValue(log, now[k].name, now[k].text, now[k].number);
        }
    }
}

void PartLog::removeEntry(size_t index)
{
    size_t at = 0;
    m_root->takeChild(m_logs[index], &at);
    const std::optional<QString> after = layoutAt(*m_root, at);
    const std::optional<QString> before = at > 0 ? layoutAt(*m_root, at - 1) : std::nullopt;
    const auto [keptBefore, keptAfter] = aroundRemoved(before.value_or(QString()), after.value_or(QString()));
    const auto replace = [this](size_t position, const std::optional<QString>& was, const QString& kept) {
        if (was && kept != *was) {
            m_root->removeLayoutText(position);
            if (!kept.isEmpty()) {
                m_root->insertText(position, kept);
            }
        }
    };
    replace(at, after, keptAfter);
    if (at > 0) {
        replace(at - 1, before, keptBefore);
    }
    m_logs.erase(m_logs.begin() + std::ptrdiff_t(index));
    m_entries.erase(m_entries.begin() + std::ptrdiff_t(index));
}

bool PartLog::remove(const QString& key)
{
    const int i = indexOf(key);
    if (!m_usable || i < 0) {
        if (i < 0) {
            fail(QStringLiteral("交換パーツ　") + m_def.title + QStringLiteral("ログ削除内部エラー"));
        }
        return false;
    }
    return commit([&](PartLog& onDisk, QString& refusal) {
        const int j = placeIn(onDisk, size_t(i));
        if (j < 0) {
            // An entry another writer removed already stays removed.
            return true;
        }
        // The driver removes the entry the list shows: one another writer
        // changed since (any of its values, any element or attribute of it)
        // stays.
        if (XmlTree::write(*onDisk.m_logs[size_t(j)], {}, {}) != XmlTree::write(*m_logs[size_t(i)], {}, {})) {
            refusal = StaleRecord::kChangedRemoval;
            return false;
        }
        onDisk.removeEntry(size_t(j));
        return true;
    });
}

bool PartLog::setCycle(int32_t month, int32_t km)
{
    if (!m_usable) {
        return false;
    }
    return commit([&](PartLog& onDisk, QString&) {
        // The reread made sure both exist.
        setValue(*cycleValue(*onDisk.m_root, kMonth), QString::number(month), true);
        setValue(*cycleValue(*onDisk.m_root, kKm), QString::number(km), true);
        onDisk.m_cycleMonth = month;
        onDisk.m_cycleKm = km;
        return true;
    });
}

} // namespace exchange
