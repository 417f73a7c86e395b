#include "exchange/PartLog.h"

#include "common/AtomicFile.h"
#include "common/StoredFile.h"
#include "common/StoredPath.h"
#include "common/XmlTree.h"
#include "common/mFileOperation.h"

#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>

namespace exchange
{

namespace
{

const QStringList kEntryElements = {
    QStringLiteral("Key"),           QStringLiteral("Date"),  QStringLiteral("Od"),
    QStringLiteral("Item"),          QStringLiteral("Price"), QStringLiteral("Place"),
    QStringLiteral("PlaceCategory"), QStringLiteral("Memo")};

QString firstText(const XmlTree::Element& parent, const QString& name)
{
    const auto found = parent.childElements(name);
    return found.empty() ? QString() : found.front()->text();
}

void addElement(XmlTree::Element& parent, const QString& name, const QString& value)
{
    parent.appendElement(name).appendText(value);
}

QString saveMessage(const QString& title)
{
    return QStringLiteral("交換パーツ　") + title + QStringLiteral("ログ保存エラー");
}

} // namespace

PartLog PartLog::open(const PartDefinition& definition, const QString& folder)
{
    PartLog log;
    log.m_def = definition;
    // "engineoil_log.xml" copied from Windows is this part's log: it is read
    // and saved under its own name, never beside a new empty one.
    log.m_path = ResolvePath(QDir(folder).filePath(definition.logFile));
    log.m_rootName = definition.rootTag;
    if (!FileExists(log.m_path)) {
        log.m_cycleMonth = definition.cycleMonth;
        log.m_cycleKm = definition.cycleKm;
        log.m_usable = true;
        log.save();
        return log;
    }
    const StoredFile::Contents stored = StoredFile::read(log.m_path, XmlTree::Limits().maxBytes);
    const QByteArray& bytes = stored.bytes;
    const auto doc = bytes.isEmpty() ? XmlTree::readFile(log.m_path) : XmlTree::read(bytes);
    if (!doc.ok()) {
        log.m_error = loadMessage(definition.fileName) + QStringLiteral("\n") + doc.error;
        return log;
    }
    const auto& root = *doc.root;
    log.m_rootName = root.name();
    bool badNumber = false;
    auto number = [&badNumber](const QString& text) {
        bool ok = false;
        const int32_t v = text.trimmed().toInt(&ok);
        if (!ok && !text.trimmed().isEmpty())
            badNumber = true;
        return ok ? v : 0;
    };
    const auto months = root.descendants(QStringLiteral("Month"));
    const auto kms = root.descendants(QStringLiteral("KM"));
    if (months.empty() || kms.empty()) {
        // Converted logs have no cycle: they take the definition's.
        log.m_cycleMonth = definition.cycleMonth;
        log.m_cycleKm = definition.cycleKm;
    } else {
        log.m_cycleMonth = number(months.front()->text());
        log.m_cycleKm = number(kms.front()->text());
    }
    const auto& extends = definition.loggedExtends();
    for (const auto* e : root.childElements(QStringLiteral("Log"))) {
        ExLogData d;
        d.key = firstText(*e, QStringLiteral("Key"));
        d.date = firstText(*e, QStringLiteral("Date"));
        d.od = number(firstText(*e, QStringLiteral("Od")));
        d.item = firstText(*e, QStringLiteral("Item"));
        d.price = number(firstText(*e, QStringLiteral("Price")));
        d.place = firstText(*e, QStringLiteral("Place"));
        d.placeCategory = firstText(*e, QStringLiteral("PlaceCategory"));
        d.memo = firstText(*e, QStringLiteral("Memo"));
        QStringList known = kEntryElements;
        for (size_t i = 0; i < extends.size(); ++i)
            if (!extends[i].tag.isEmpty()) {
                d.extend[i] = firstText(*e, extends[i].tag);
                known << extends[i].tag;
            }
        for (const auto* child : e->childElements())
            if (!known.contains(child->name()))
                d.other.emplace_back(child->name(), child->text());
        log.m_entries.push_back(std::move(d));
    }
    if (badNumber)
        log.m_warning = QStringLiteral("交換パーツ　") + definition.title +
                        QStringLiteral("ログに数値として読めない値があります。0として読み込みました。");
    log.m_usable = true;
    // A log holding unreadable numbers stays as it is on disk until the
    // user changes something: the opening does not replace them with 0.
    // Rewriting what is already there would only cost the opening time.
    if (!badNumber && log.serialise() != bytes)
        log.save();
    return log;
}

int PartLog::indexOf(const QString& key) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].key == key)
            return int(i);
    return -1;
}

int64_t PartLog::totalPrice() const
{
    int64_t sum = 0;
    for (const auto& e : m_entries)
        sum += e.price;
    return sum;
}

QString PartLog::newKey() const
{
    for (;;) {
        const QString key = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd H:mm:ss")) +
                            QStringLiteral(" ") +
                            QString::number(QRandomGenerator::global()->generateDouble(), u'g', 7);
        if (indexOf(key) < 0)
            return key;
    }
}

QByteArray PartLog::serialise() const
{
    XmlTree::Element root(m_rootName);
    auto& version = root.appendElement(QStringLiteral("Version"));
    addElement(version, QStringLiteral("Major"), QStringLiteral("1"));
    addElement(version, QStringLiteral("Minor"), QStringLiteral("1"));
    auto& cycle = root.appendElement(QStringLiteral("Cycle"));
    addElement(cycle, QStringLiteral("Month"), QString::number(m_cycleMonth));
    addElement(cycle, QStringLiteral("KM"), QString::number(m_cycleKm));
    const auto& extends = m_def.loggedExtends();
    for (const auto& d : m_entries) {
        auto& e = root.appendElement(QStringLiteral("Log"));
        addElement(e, QStringLiteral("Key"), d.key);
        addElement(e, QStringLiteral("Date"), d.date);
        addElement(e, QStringLiteral("Od"), QString::number(d.od));
        addElement(e, QStringLiteral("Item"), d.item);
        addElement(e, QStringLiteral("Price"), QString::number(d.price));
        addElement(e, QStringLiteral("Place"), d.place);
        addElement(e, QStringLiteral("PlaceCategory"), d.placeCategory);
        addElement(e, QStringLiteral("Memo"), d.memo);
        for (size_t i = 0; i < extends.size(); ++i)
            if (!extends[i].tag.isEmpty())
                addElement(e, extends[i].tag, d.extend[i]);
        for (const auto& [name, text] : d.other)
            addElement(e, name, text);
    }
    return XmlTree::write(root);
}

bool PartLog::save()
{
    if (!m_usable)
        return false;
    if (AtomicFile::writeFile(m_path, serialise()))
        return true;
    m_error = saveMessage(m_def.title);
    return false;
}

bool PartLog::add(ExLogData& entry)
{
    if (!m_usable)
        return false;
    entry.key = newKey();
    m_entries.push_back(entry);
    if (save())
        return true;
    m_entries.pop_back();
    return false;
}

bool PartLog::edit(const QString& key, const ExLogData& entry)
{
    const int i = indexOf(key);
    if (!m_usable || i < 0) {
        if (i < 0)
            m_error = QStringLiteral("交換パーツ　") + m_def.title + QStringLiteral("ログ編集エラー");
        return false;
    }
    const ExLogData old = m_entries[size_t(i)];
    ExLogData changed = entry;
    changed.key = old.key;
    changed.other = old.other;
    m_entries[size_t(i)] = changed;
    if (save())
        return true;
    m_entries[size_t(i)] = old;
    return false;
}

bool PartLog::remove(const QString& key)
{
    const int i = indexOf(key);
    if (!m_usable || i < 0) {
        if (i < 0)
            m_error = QStringLiteral("交換パーツ　") + m_def.title + QStringLiteral("ログ削除内部エラー");
        return false;
    }
    const ExLogData old = m_entries[size_t(i)];
    m_entries.erase(m_entries.begin() + i);
    if (save())
        return true;
    m_entries.insert(m_entries.begin() + i, old);
    return false;
}

bool PartLog::setCycle(int32_t month, int32_t km)
{
    if (!m_usable)
        return false;
    const auto old = std::pair(m_cycleMonth, m_cycleKm);
    m_cycleMonth = month;
    m_cycleKm = km;
    if (save())
        return true;
    std::tie(m_cycleMonth, m_cycleKm) = old;
    return false;
}

} // namespace exchange
