#include "exchange/PartLog.h"

#include "common/AtomicFile.h"
#include "common/NamedFailure.h"
#include "common/StoredPath.h"
#include "common/XmlTree.h"
#include "common/mFileOperation.h"
#include "common/mFormat.h"

#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>
#include <QSet>

#include <QHash>

#include <cerrno>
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
            log.m_error =
                loadMessage(definition.fileName) + QStringLiteral("\n") + NamedFailure::SaveReason(ELOOP);
            return log;
        }
        log.startNewLog();
        return log;
    }
    XmlTree::ReadResult doc = XmlTree::readFile(log.m_path);
    if (!doc.ok()) {
        log.m_error = loadMessage(definition.fileName) + QStringLiteral("\n") + doc.error;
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
        m_error = saveMessage(m_def.title) + QStringLiteral("\n") +
                  QStringLiteral("ログファイルがリンク先のないリンクのため、作成しませんでした。");
    }
}

bool PartLog::saveAtOpening()
{
    if (AtomicFile::writeFileNoFollow(m_path, serialise())) {
        return true;
    }
    if (errno != ELOOP) {
        m_error = saveMessage(m_def.title);
    }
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

void PartLog::readEntries()
{
    m_entries.clear();
    m_logs = m_root->childElements(kLog);
    m_fresh.assign(m_logs.size(), false);
    bool badNumber = false;
    const auto number = [&badNumber](const QString& text) {
        const std::optional<int32_t> v = wholeNumber(text);
        badNumber = badNumber || !v;
        return v.value_or(0);
    };
    QHash<QString, int> keyCount;
    for (XmlTree::Element* e : m_logs) {
        ++keyCount[firstText(*e, kKey)];
    }
    QSet<QString> taken;
    const auto& extends = m_def.loggedExtends();
    for (XmlTree::Element* e : m_logs) {
        ExLogData d;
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
        d.date = firstText(*e, kDate);
        d.od = number(firstText(*e, kOd));
        d.item = firstText(*e, kItem);
        d.price = number(firstText(*e, kPrice));
        d.place = firstText(*e, kPlace);
        d.placeCategory = firstText(*e, kPlaceCategory);
        d.memo = firstText(*e, kMemo);
        for (size_t i = 0; i < extends.size() && i < d.extend.size(); ++i) {
            if (!extends[i].tag.isEmpty()) {
                d.extend[i] = firstText(*e, extends[i].tag);
            }
        }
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
    if (!m_usable) {
        return false;
    }
    const QByteArray content = serialise();
    if (m_writer ? m_writer(m_path, content) : AtomicFile::writeFile(m_path, content)) {
        m_dirty = false;
        return true;
    }
    m_error = saveMessage(m_def.title);
    return false;
}

bool PartLog::release()
{
    if (!m_usable || (!m_dirty && (m_linkToNothing || FileExists(m_path)))) {
        return true;
    }
    return save();
}

bool PartLog::commit(const std::function<void()>& change)
{
    if (!m_usable) {
        return false;
    }
    const QByteArray before = serialise();
    const std::vector<ExLogData> entries = m_entries;
    const std::vector<bool> fresh = m_fresh;
    const auto cycle = std::pair(m_cycleMonth, m_cycleKm);
    change();
    if (save()) {
        return true;
    }
    // The document as it was is read back from its own text, which gives
    // back every node as it stood; the entries keep their identities.
    XmlTree::Limits limits;
    limits.maxBytes = std::max<qint64>(limits.maxBytes, before.size());
    limits.maxDepth = std::numeric_limits<int>::max();
    XmlTree::ReadResult doc = XmlTree::read(before, limits);
    if (doc.ok()) {
        m_root = std::move(doc.root);
        m_logs = m_root->childElements(kLog);
        m_entries = entries;
        m_fresh = fresh;
        std::tie(m_cycleMonth, m_cycleKm) = cycle;
    } else {
        // Cannot happen for a text this writer made; the change then stays
        // and reaches the file at the release.
        m_dirty = true;
    }
    return false;
}

bool PartLog::add(ExLogData& entry)
{
    if (!m_usable) {
        return false;
    }
    entry.key = newKey();
    return commit([&] {
        m_logs.push_back(&appendEntry(*m_root, entry, extendValues(entry)));
        m_fresh.push_back(true);
        m_entries.push_back(entry);
    });
}

bool PartLog::edit(const QString& key, const ExLogData& entry)
{
    const int i = indexOf(key);
    if (!m_usable || i < 0) {
        if (i < 0) {
            m_error = QStringLiteral("交換パーツ　") + m_def.title + QStringLiteral("ログ編集エラー");
        }
        return false;
    }
    return commit([&] {
        XmlTree::Element& log = *m_logs[size_t(i)];
        ExLogData changed = entry;
        changed.key = m_entries[size_t(i)].key;
        writeChanges(log, m_entries[size_t(i)], changed);
        m_entries[size_t(i)] = changed;
    });
}

void PartLog::writeChanges(XmlTree::Element& log, const ExLogData& before, const ExLogData& after) const
{
    // Only what the driver changed is written: an entry without an Od gains
    // none when its odometer stays as it was read.
    const auto text = [&log](const QString& name, const QString& was, const QString& now) {
        if (now != was) {
            setChildValue(log, name, now);
        }
    };
    const auto number = [&log](const QString& name, int32_t was, int32_t now) {
        if (now != was) {
            setChildValue(log, name, QString::number(now), true);
        }
    };
    text(kDate, before.date, after.date);
    number(kOd, before.od, after.od);
    text(kItem, before.item, after.item);
    number(kPrice, before.price, after.price);
    text(kPlace, before.place, after.place);
    text(kPlaceCategory, before.placeCategory, after.placeCategory);
    text(kMemo, before.memo, after.memo);
    const auto was = extendValues(before);
    const auto now = extendValues(after);
    for (size_t k = 0; k < now.size(); ++k) {
        text(now[k].first, was[k].second, now[k].second);
    }
}

bool PartLog::remove(const QString& key)
{
    const int i = indexOf(key);
    if (!m_usable || i < 0) {
        if (i < 0) {
            m_error = QStringLiteral("交換パーツ　") + m_def.title + QStringLiteral("ログ削除内部エラー");
        }
        return false;
    }
    return commit([&] {
        // The line the entry stood on goes with it: an entry added in this
        // session takes the line ends it was added with, one read takes the
        // blanks before it, so the rest of the file stays as it was.
        size_t at = 0;
        m_root->takeChild(m_logs[size_t(i)], &at);
        if (m_fresh[size_t(i)]) {
            m_root->removeLayoutText(at);
        }
        if (at > 0) {
            m_root->removeLayoutText(at - 1);
        }
        m_logs.erase(m_logs.begin() + i);
        m_fresh.erase(m_fresh.begin() + i);
        m_entries.erase(m_entries.begin() + i);
    });
}

bool PartLog::setCycle(int32_t month, int32_t km)
{
    if (!m_usable) {
        return false;
    }
    return commit([&] {
        // The opening made sure both exist.
        setValue(*cycleValue(*m_root, kMonth), QString::number(month), true);
        setValue(*cycleValue(*m_root, kKm), QString::number(km), true);
        m_cycleMonth = month;
        m_cycleKm = km;
    });
}

} // namespace exchange
