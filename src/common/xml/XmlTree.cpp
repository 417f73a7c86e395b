#include "common/xml/XmlTree.h"

#include "common/files/StoredFile.h"
#include "common/startup/ReadAhead.h"
#include "common/xml/XmlReader.h"

#include <QRegularExpression>

#include <algorithm>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

using namespace Qt::StringLiterals;

namespace XmlTree
{

namespace
{

bool isLayout(QStringView text)
{
    for (const QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') {
            return false;
        }
    }
    return true;
}

} // namespace

namespace
{

/// The sources nodes keep of their own (a reference, a CDATA section),
/// found by number: few nodes have one, and a number takes half the room
/// of an address in every node.
class OwnSources
{
public:
    static OwnSources& instance()
    {
        static OwnSources* sources = new OwnSources;
        return *sources;
    }

    uint32_t add(QString text)
    {
        const std::lock_guard lock(m_mutex);
        uint32_t id = 0;
        if (!m_free.empty()) {
            id = m_free.back();
            m_free.pop_back();
        } else {
            id = m_last++;
        }
        m_texts.emplace(id, std::move(text));
        return id;
    }

    const QString& at(uint32_t id)
    {
        const std::lock_guard lock(m_mutex);
        // A node-based map: the text stays where it is until its node goes.
        return m_texts.find(id)->second;
    }

    void remove(uint32_t id)
    {
        const std::lock_guard lock(m_mutex);
        m_texts.erase(id);
        m_free.push_back(id);
    }

private:
    std::mutex m_mutex;
    std::unordered_map<uint32_t, QString> m_texts;
    std::vector<uint32_t> m_free;
    uint32_t m_last = 0;
};

} // namespace

void Element::Source::release()
{
    OwnSources::instance().remove(m_ref & ~kOwn);
}

Element::Source& Element::Source::operator=(Source&& other) noexcept
{
    if (this != &other) {
        Source gone(std::move(*this));
        m_ref = std::exchange(other.m_ref, 0);
    }
    return *this;
}

const QString& Element::Source::get() const
{
    static const QString none;
    if (m_ref == 0) {
        return none;
    }
    return (m_ref & kOwn) ? OwnSources::instance().at(m_ref & ~kOwn) : TextPool::layout().at(m_ref - 1);
}

Element::Source Element::Source::shared(uint32_t index)
{
    Source source;
    source.m_ref = index + 1;
    return source;
}

Element::Source Element::Source::own(QString text)
{
    Source source;
    source.m_ref = OwnSources::instance().add(std::move(text)) | kOwn;
    return source;
}

Element::Nodes::~Nodes()
{
    clear();
    ::operator delete(m_heap, std::align_val_t(alignof(Node)));
}

Element::Nodes::Nodes(Nodes&& other) noexcept
{
    other.moveTo(*this);
}

Element::Nodes& Element::Nodes::operator=(Nodes&& other) noexcept
{
    if (this != &other) {
        clear();
        ::operator delete(m_heap, std::align_val_t(alignof(Node)));
        m_heap = nullptr;
        m_capacity = 1;
        other.moveTo(*this);
    }
    return *this;
}

void Element::Nodes::moveTo(Nodes& other) noexcept
{
    if (m_heap != nullptr) {
        other.m_heap = std::exchange(m_heap, nullptr);
        other.m_capacity = std::exchange(m_capacity, 1);
    } else if (m_size == 1) {
        new (other.m_inline) Node(std::move(front()));
        front().~Node();
    }
    other.m_size = std::exchange(m_size, 0);
}

void Element::Nodes::reserve(qsizetype capacity)
{
    if (capacity <= static_cast<qsizetype>(m_capacity)) {
        return;
    }
    Node* block = static_cast<Node*>(
        ::operator new(sizeof(Node) * static_cast<size_t>(capacity), std::align_val_t(alignof(Node))));
    Node* from = data();
    for (uint32_t i = 0; i < m_size; ++i) {
        new (block + i) Node(std::move(from[i]));
        from[i].~Node();
    }
    ::operator delete(m_heap, std::align_val_t(alignof(Node)));
    m_heap = block;
    m_capacity = static_cast<uint32_t>(capacity);
}

void Element::Nodes::push_back(Node&& node)
{
    if (m_size == m_capacity) {
        reserve(static_cast<qsizetype>(m_capacity) * 2 + 2);
    }
    new (data() + m_size) Node(std::move(node));
    ++m_size;
}

void Element::Nodes::insert(Node* at, Node&& node)
{
    const qsizetype index = at - data();
    push_back(std::move(node));
    std::rotate(begin() + index, end() - 1, end());
}

void Element::Nodes::erase(Node* at)
{
    std::move(at + 1, end(), at);
    --m_size;
    data()[m_size].~Node();
}

void Element::Nodes::clear()
{
    for (uint32_t i = 0; i < m_size; ++i) {
        data()[i].~Node();
    }
    m_size = 0;
}

Element::Element(QString name) : m_name(TextPool::names().find(name).text)
{
    if (m_name == nullptr) {
        m_name = new QString(std::move(name));
        m_parentAndFlags |= kOwnsName;
    }
}

Element::~Element()
{
    // Taken apart level by level rather than by recursion.
    std::vector<std::unique_ptr<Element>> pending;
    for (Node& node : m_children) {
        if (node.element) {
            pending.push_back(std::move(node.element));
        }
    }
    while (!pending.empty()) {
        std::unique_ptr<Element> element = std::move(pending.back());
        pending.pop_back();
        for (Node& node : element->m_children) {
            if (node.element) {
                pending.push_back(std::move(node.element));
            }
        }
    }
    if (m_parentAndFlags & kOwnsName) {
        delete m_name;
    }
}

Element::Extra& Element::extra()
{
    if (!m_extra) {
        m_extra = std::make_unique<Extra>();
    }
    return *m_extra;
}

namespace
{
const QString& noText()
{
    static const QString none;
    return none;
}
} // namespace

const QList<std::pair<QString, QString>>& Element::attributes() const
{
    static const QList<std::pair<QString, QString>> none;
    return m_extra ? m_extra->attributes : none;
}

const QString& Element::startTagAsRead() const
{
    return m_extra ? m_extra->startTag : noText();
}

const QString& Element::endTagAsRead() const
{
    return m_extra ? m_extra->endTag : noText();
}

QString Element::attribute(const QString& name, const QString& fallback) const
{
    for (const auto& [key, value] : attributes()) {
        if (key == name) {
            return value;
        }
    }
    return fallback;
}

void Element::setAttribute(const QString& name, const QString& value)
{
    // The tag as read no longer says what the element holds.
    Extra& kept = extra();
    kept.startTag.clear();
    setPlainStart(false);
    for (auto& [key, old] : kept.attributes) {
        if (key == name) {
            old = value;
            return;
        }
    }
    kept.attributes.append({name, value});
}

QString Element::text() const
{
    // A value element holds one text: given as it is, nothing walked.
    if (m_children.size() == 1 && !m_children.front().element && !m_children.front().markup) {
        return m_children.front().text;
    }
    QString out;
    visitNodes(*this, [&out](const Node& node) {
        if (!node.element && !node.markup) {
            out += node.text;
        }
    });
    return out;
}

void Element::setText(const QString& text)
{
    // The old children go through an element's destructor, which takes a
    // deep tree apart without recursion.
    Element old{QString()};
    old.m_children = std::move(m_children);
    m_children.clear();
    m_children.push_back(Node{nullptr, text, {}, false});
}

std::vector<const Element*> Element::childElements(const QString& name) const
{
    std::vector<const Element*> out;
    for (const Node& node : m_children) {
        if (node.element && (name.isEmpty() || *node.element->m_name == name)) {
            out.push_back(node.element.get());
        }
    }
    return out;
}

std::vector<Element*> Element::childElements(const QString& name)
{
    std::vector<Element*> out;
    for (Node& node : m_children) {
        if (node.element && (name.isEmpty() || *node.element->m_name == name)) {
            out.push_back(node.element.get());
        }
    }
    return out;
}

const Element* Element::firstChild(const QString& name) const
{
    for (const Node& node : m_children) {
        if (node.element && *node.element->m_name == name) {
            return node.element.get();
        }
    }
    return nullptr;
}

Element* Element::firstChild(const QString& name)
{
    return const_cast<Element*>(std::as_const(*this).firstChild(name));
}

std::vector<const Element*> Element::descendants(const QString& name) const
{
    std::vector<const Element*> out;
    visitNodes(*this, [&](const Node& node) {
        if (node.element && *node.element->m_name == name) {
            out.push_back(node.element.get());
        }
    });
    return out;
}

std::vector<Element*> Element::descendants(const QString& name)
{
    std::vector<Element*> out;
    visitNodes(*this, [&](const Node& node) {
        if (node.element && *node.element->m_name == name) {
            out.push_back(node.element.get());
        }
    });
    return out;
}

Element& Element::appendElement(const QString& name)
{
    auto child = std::make_unique<Element>(name);
    child->setParent(this);
    Element& ref = *child;
    m_children.push_back(Node{std::move(child), QString(), {}, false});
    return ref;
}

void Element::appendText(const QString& text)
{
    m_children.push_back(Node{nullptr, text, {}, false});
}

bool Element::removeLayoutText(size_t position)
{
    if (position >= static_cast<size_t>(m_children.size())) {
        return false;
    }
    const Node& node = m_children[static_cast<qsizetype>(position)];
    if (node.element || node.markup || !isLayout(node.text)) {
        return false;
    }
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(position));
    return true;
}

std::unique_ptr<Element> Element::takeChild(const Element* child, size_t* position)
{
    for (qsizetype i = 0; i < m_children.size(); ++i) {
        if (m_children[i].element.get() == child) {
            std::unique_ptr<Element> taken = std::move(m_children[i].element);
            m_children.erase(m_children.begin() + i);
            taken->setParent(nullptr);
            if (position != nullptr) {
                *position = static_cast<size_t>(i);
            }
            return taken;
        }
    }
    return nullptr;
}

void Element::insertChild(size_t position, std::unique_ptr<Element> child)
{
    child->setParent(this);
    position = std::min(position, static_cast<size_t>(m_children.size()));
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(position),
                      Node{std::move(child), QString(), {}, false});
}

void Element::insertText(size_t position, const QString& text)
{
    position = std::min(position, static_cast<size_t>(m_children.size()));
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(position),
                      Node{nullptr, text, {}, false});
}

// ---- Writing ---------------------------------------------------------------------------

namespace
{

/// A character XML 1.0 cannot hold at all, not even as a reference: it
/// would make the whole file unreadable, so it is written as "?".
bool isForbidden(const QString& text, qsizetype i)
{
    const char16_t c = text.at(i).unicode();
    if (c < 0x20) {
        return c != u'\t' && c != u'\n' && c != u'\r';
    }
    if (c == 0xFFFE || c == 0xFFFF) {
        return true;
    }
    if (QChar::isHighSurrogate(c)) {
        return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    }
    if (QChar::isLowSurrogate(c)) {
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    }
    return false;
}

/// Whether escaped() gives the text back as it is.
bool needsNoEscape(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == u'&' || u == u'<' || u == u'>' || u == u'"' || u >= 0xD800) {
            return false;
        }
    }
    return true;
}

/// What escaping writes for the character at `i`: its replacement, or a
/// null view for the character itself.
QStringView replacementAt(const QString& text, qsizetype i, bool attribute)
{
    if (isForbidden(text, i)) {
        return u"?";
    }
    switch (text.at(i).unicode()) {
    case u'&':
        return u"&amp;";
    case u'<':
        return u"&lt;";
    case u'>':
        return u"&gt;";
    case u'\r':
        // A reader turns a CR into a line feed; the reference keeps it.
        return u"&#13;";
    case u'"':
        return attribute ? QStringView(u"&quot;") : QStringView();
    case u'\n':
        return attribute ? QStringView(u"&#10;") : QStringView();
    case u'\t':
        return attribute ? QStringView(u"&#9;") : QStringView();
    default:
        return {};
    }
}

void appendEscaped(QString& out, const QString& text, bool attribute)
{
    if (needsNoEscape(text)) {
        out += text;
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QStringView replacement = replacementAt(text, i, attribute);
        if (replacement.isNull()) {
            out += text.at(i);
        } else {
            out += replacement;
        }
    }
}

QString escaped(const QString& text, bool attribute)
{
    QString out;
    out.reserve(text.size());
    appendEscaped(out, text, attribute);
    return out;
}

/// What a write makes of a text: layout as it is, any other text escaped.
void appendMade(QString& out, const QString& text)
{
    if (isLayout(text)) {
        out += text;
    } else {
        appendEscaped(out, text, false);
    }
}

/// A character a text is written with as it is, whatever stands around it.
inline bool writtenAsItIs(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x20 || u == u'\n' || u == u'\t') && u != u'&' && u != u'<' && u != u'>' && u < 0xD800;
}

} // namespace

/// The length of what appendMade() makes of the text, nothing made.
qsizetype madeSize(const QString& text)
{
    if (isLayout(text) || needsNoEscape(text)) {
        return text.size();
    }
    qsizetype size = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QStringView replacement =
            writtenAsItIs(text.at(i)) ? QStringView() : replacementAt(text, i, false);
        size += replacement.isNull() ? 1 : replacement.size();
    }
    return size;
}

/// Whether appendMade() makes `read` of the text, nothing made.
bool makes(const QString& text, QStringView read)
{
    if (isLayout(text) || needsNoEscape(text)) {
        return text == read;
    }
    qsizetype at = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QStringView replacement = writtenAsItIs(c) ? QStringView() : replacementAt(text, i, false);
        if (replacement.isNull()) {
            if (at >= read.size() || read[at] != c) {
                return false;
            }
            ++at;
            continue;
        }
        if (read.size() - at < replacement.size() ||
            !std::equal(replacement.begin(), replacement.end(), read.begin() + at)) {
            return false;
        }
        at += replacement.size();
    }
    return at == read.size();
}

bool selfClosing(const QString& tag)
{
    return tag.endsWith(u"/>"_s);
}

class Writer
{
public:
    static QString document(const Element& root, const QString& prolog, const QString& epilog)
    {
        QString out = prolog;
        std::vector<std::pair<const Element*, qsizetype>> stack{{&root, 0}};
        out += startTag(root);
        while (!stack.empty()) {
            auto& [element, next] = stack.back();
            if (next == element->m_children.size()) {
                out += endTag(*element);
                stack.pop_back();
                continue;
            }
            const Element::Node& node = element->m_children[next++];
            if (node.element) {
                out += startTag(*node.element);
                stack.emplace_back(node.element.get(), 0);
            } else if (node.markup) {
                out += node.text;
            } else if (!node.source.isEmpty()) {
                out += node.source.get();
            } else {
                appendMade(out, node.text);
            }
        }
        return out + epilog;
    }

private:
    /// The start tag as read; empty when made by code or changed.
    static QString keptStartTag(const Element& e)
    {
        return e.plainStart() ? u'<' + e.name() + u'>' : e.startTagAsRead();
    }

    static QString startTag(const Element& e)
    {
        const bool empty = e.m_children.empty();
        const QString kept = keptStartTag(e);
        if (!kept.isEmpty() && (empty || !selfClosing(kept))) {
            return kept;
        }
        QString tag = u'<' + e.name();
        for (const auto& [key, value] : e.attributes()) {
            tag += u' ' + key + u"=\""_s + escaped(value, true) + u'"';
        }
        return tag + (empty && kept.isEmpty() ? u"/>"_s : u">"_s);
    }

    static QString endTag(const Element& e)
    {
        const QString& startTag = e.startTagAsRead();
        if (e.m_children.empty() && (!e.plainStart() && (startTag.isEmpty() || selfClosing(startTag)))) {
            return {};
        }
        if (!e.endTagAsRead().isEmpty()) {
            return e.endTagAsRead();
        }
        return u"</"_s + e.name() + u'>';
    }
};

QString defaultProlog()
{
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"_s;
}

namespace
{

/// The prolog with its declaration naming UTF-8, the encoding write() gives
/// the document in: one read with another name ("Shift_JIS" over ASCII
/// text) would no longer tell the truth about the bytes.
QString Utf8Declared(const QString& prolog)
{
    static const QRegularExpression encoding(
        uR"(^\x{FEFF}?<\?xml\s[^?]*?\bencoding\s*=\s*(["'])([^"']*)\1)"_s);
    const QRegularExpressionMatch m = encoding.match(prolog);
    if (!m.hasMatch() || m.captured(2).compare(u"UTF-8"_s, Qt::CaseInsensitive) == 0) {
        return prolog;
    }
    QString out = prolog;
    out.replace(m.capturedStart(2), m.capturedLength(2), u"UTF-8"_s);
    return out;
}

} // namespace

QByteArray write(const Element& root, const QString& prolog, const QString& epilog)
{
    return Writer::document(root, Utf8Declared(prolog), epilog).toUtf8();
}

namespace
{

/// A tree read ahead, with what it was read under.
struct Ahead {
    Limits limits;
    FileSignature signature;
    ReadResult result;

    bool stillAsRead(const QString& path) const { return StoredFile::signature(path) == signature; }
};

ReadAhead::Results<Ahead>& aheads()
{
    static ReadAhead::Results<Ahead> results;
    return results;
}

} // namespace

void readAhead(const QString& path, const Limits& limits)
{
    aheads().make(path, [&]() -> std::optional<Ahead> {
        // Kept only when the signature will tell whether the file is still this one.
        const StoredFile::Steady stored = StoredFile::readSteady(path, limits.maxBytes);
        if (!stored.signature) {
            return std::nullopt;
        }
        return Ahead{limits, *stored.signature, read(stored.contents.bytes, limits)};
    });
}

ReadResult readFile(const QString& path, const Limits& limits)
{
    if (std::optional<Ahead> ahead = aheads().take(path)) {
        if (ahead->limits == limits) {
            return std::move(ahead->result);
        }
    }
    const StoredFile::Contents stored = StoredFile::read(path, limits.maxBytes);
    if (stored.status == StoredFile::Contents::Status::TooLarge) {
        return tooLarge(limits);
    }
    if (!stored.ok()) {
        ReadResult result;
        result.error = u"ファイル「"_s + path + u"」を読み込めません。"_s;
        return result;
    }
    return read(stored.bytes, limits);
}

namespace Layout
{

QString logDeclaration()
{
    return u"<?xml version=\"1.0\" encoding= \"UTF-8\" ?>\r\n"_s;
}

QString logEnd()
{
    return u"\r\n"_s;
}

std::unique_ptr<Element> newLog(const QString& rootTag, const QString& minor)
{
    auto root = std::make_unique<Element>(rootTag);
    Element& version = appendBlock(*root, u"Version"_s);
    appendValue(version, u"Major"_s, u"1"_s);
    appendValue(version, u"Minor"_s, minor);
    return root;
}

Element& appendBlock(Element& parent, const QString& name)
{
    parent.appendText(u"\r\t"_s);
    Element& block = parent.appendElement(name);
    parent.appendText(u"\r"_s);
    block.appendText(u"\r\t"_s);
    return block;
}

Element& appendValue(Element& block, const QString& name, const QString& value)
{
    block.appendText(u"\t"_s);
    Element& e = block.appendElement(name);
    e.appendText(value);
    block.appendText(u"\r\t"_s);
    return e;
}

} // namespace Layout

} // namespace XmlTree
