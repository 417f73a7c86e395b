/*
 * Turns XML bytes into a tree of elements and back, keeping the source characters of UTF-8 input
 * so that what was not changed is written as it was read. Reading checks the size, decodes the
 * bytes and lets Reader feed the stream's tokens into the tree while a position in the source text
 * follows along. Writer then rebuilds the document, and the kept characters stay only if the
 * result equals the source. Changes to the tree leave parts without kept characters, which Writer
 * composes anew.
 */
#include "XmlTree.h"

#include "StoredFile.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <QStringDecoder>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace XmlTree
{

namespace
{

// Every node below `root` in document order, walked without recursion: a
// tree built by code has no depth bound.
template <typename F> void visitNodes(const Element& root, F&& visit)
{
    std::vector<std::pair<const Element*, size_t>> stack{{&root, 0}};
    while (!stack.empty()) {
        auto& [element, next] = stack.back();
        if (next == element->children().size()) {
            stack.pop_back();
            continue;
        }
        // `next` refers into the stack, so it is advanced before the emplace_back below, which may
        // move the entries. `node` lives in the element's own list and stays valid.
        const Element::Node& node = element->children()[next++];
        visit(node);
        if (node.element) {
            stack.emplace_back(node.element.get(), 0);
        }
    }
}

// True for an empty text too. Only XML's four white space characters count, so an ideographic
// space is content.
bool isLayout(const QString& text)
{
    for (const QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') {
            return false;
        }
    }
    return true;
}

} // namespace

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
        // When `element` goes at the end of this pass, its children have been moved to `pending`,
        // so its own destructor finds nothing to descend into and calls do not nest with the
        // tree's depth.
        std::unique_ptr<Element> element = std::move(pending.back());
        pending.pop_back();
        for (Node& node : element->m_children) {
            if (node.element) {
                pending.push_back(std::move(node.element));
            }
        }
    }
}

QString Element::attribute(const QString& name, const QString& fallback) const
{
    for (const auto& [key, value] : m_attributes) {
        if (key == name) {
            return value;
        }
    }
    return fallback;
}

// An existing attribute keeps its place and a new one goes last. Setting the value it already has
// drops the kept tag as well.
void Element::setAttribute(const QString& name, const QString& value)
{
    // The tag as read no longer says what the element holds.
    m_startTag.clear();
    for (auto& [key, old] : m_attributes) {
        if (key == name) {
            old = value;
            return;
        }
    }
    m_attributes.append({name, value});
}

QString Element::text() const
{
    QString out;
    visitNodes(*this, [&out](const Node& node) {
        if (!node.element && !node.markup) {
            out += node.text;
        }
    });
    return out;
}

// Replaces every child, comments included. An empty `text` still leaves one node, so the element
// is written with a start and an end tag instead of closing itself.
void Element::setText(const QString& text)
{
    // The old children go through an element's destructor, which takes a
    // deep tree apart without recursion.
    Element old{QString()};
    old.m_children = std::move(m_children);
    m_children.clear();
    m_children.push_back(Node{nullptr, text, QString(), false});
}

// The pointers stay good when siblings are added, since each element has its own allocation; they
// end with the element itself.
std::vector<const Element*> Element::childElements(const QString& name) const
{
    std::vector<const Element*> out;
    for (const Node& node : m_children) {
        if (node.element && (name.isEmpty() || node.element->m_name == name)) {
            out.push_back(node.element.get());
        }
    }
    return out;
}

std::vector<Element*> Element::childElements(const QString& name)
{
    std::vector<Element*> out;
    for (Node& node : m_children) {
        if (node.element && (name.isEmpty() || node.element->m_name == name)) {
            out.push_back(node.element.get());
        }
    }
    return out;
}

std::vector<const Element*> Element::descendants(const QString& name) const
{
    std::vector<const Element*> out;
    visitNodes(*this, [&](const Node& node) {
        if (node.element && node.element->m_name == name) {
            out.push_back(node.element.get());
        }
    });
    return out;
}

std::vector<Element*> Element::descendants(const QString& name)
{
    std::vector<Element*> out;
    visitNodes(*this, [&](const Node& node) {
        if (node.element && node.element->m_name == name) {
            out.push_back(node.element.get());
        }
    });
    return out;
}

Element& Element::appendElement(const QString& name)
{
    auto child = std::make_unique<Element>(name);
    child->m_parent = this;
    Element& ref = *child;
    m_children.push_back(Node{std::move(child), QString(), QString(), false});
    return ref;
}

void Element::appendText(const QString& text)
{
    m_children.push_back(Node{nullptr, text, QString(), false});
}

bool Element::removeLayoutText(size_t position)
{
    if (position >= m_children.size()) {
        return false;
    }
    const Node& node = m_children[position];
    if (node.element || node.markup || !isLayout(node.text)) {
        return false;
    }
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(position));
    return true;
}

// Looks among the direct children and hands ownership to the caller. `position` is set only on
// success, and insertChild puts the element back in its old place with it: once the child at 2 is
// taken, the former node 3 is at 2.
std::unique_ptr<Element> Element::takeChild(const Element* child, size_t* position)
{
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].element.get() == child) {
            std::unique_ptr<Element> taken = std::move(m_children[i].element);
            m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(i));
            taken->m_parent = nullptr;
            if (position != nullptr) {
                *position = i;
            }
            return taken;
        }
    }
    return nullptr;
}

void Element::insertChild(size_t position, std::unique_ptr<Element> child)
{
    child->m_parent = this;
    position = std::min(position, m_children.size());
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(position),
                      Node{std::move(child), QString(), QString(), false});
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
    // Both halves of a whole pair pass, each checked against its neighbour; a lone half is
    // forbidden. D83D DE00 is kept, while D83D before a letter becomes "?".
    if (QChar::isHighSurrogate(c)) {
        return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    }
    if (QChar::isLowSurrogate(c)) {
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    }
    return false;
}

// In a text, a<"b" becomes a&lt;"b"; in an attribute it becomes a&lt;&quot;b&quot;. Writer puts
// values in double quotes, so single quotes need no reference.
QString escaped(const QString& text, bool attribute)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isForbidden(text, i)) {
            out += u'?';
        } else if (c == u'&') {
            out += u"&amp;"_s;
        } else if (c == u'<') {
            out += u"&lt;"_s;
        } else if (c == u'>') {
            // XML does not allow "]]>" in character data, and a text may hold it.
            out += u"&gt;"_s;
        } else if (c == u'\r') {
            // A reader turns a CR into a line feed; the reference keeps it.
            out += u"&#13;"_s;
        } else if (attribute && c == u'"') {
            out += u"&quot;"_s;
        } else if (attribute && c == u'\n') {
            // A reader turns a literal line feed or tab in an attribute value into a space; the
            // references survive.
            out += u"&#10;"_s;
        } else if (attribute && c == u'\t') {
            out += u"&#9;"_s;
        } else {
            out += c;
        }
    }
    return out;
}

bool selfClosing(const QString& tag)
{
    return tag.endsWith(u"/>"_s);
}

} // namespace

// Kept source goes out as it stands and the rest is composed from names, attributes and texts.
// startTag and endTag decide separately whether an element closes itself, so their conditions must
// be changed together.
class Writer
{
public:
    static QString document(const Element& root, const QString& prolog, const QString& epilog)
    {
        QString out = prolog;
        std::vector<std::pair<const Element*, size_t>> stack{{&root, 0}};
        out += startTag(root);
        while (!stack.empty()) {
            auto& [element, next] = stack.back();
            if (next == element->m_children.size()) {
                // Written before the pop, because `element` refers into the entry that is removed.
                out += endTag(*element);
                stack.pop_back();
                continue;
            }
            const Element::Node& node = element->m_children[next++];
            if (node.element) {
                out += startTag(*node.element);
                stack.emplace_back(node.element.get(), 0);
            } else if (!node.source.isEmpty() || node.markup) {
                out += node.source;
            } else {
                // White space alone goes out raw, so the lone CRs of the Layout functions stay
                // line breaks in the file; in "a\rb" the CR is content and becomes &#13;.
                out += isLayout(node.text) ? node.text : escaped(node.text, false);
            }
        }
        return out + epilog;
    }

private:
    static QString startTag(const Element& e)
    {
        const bool empty = e.m_children.empty();
        // The kept tag serves unless it closes itself and the element has since gained children:
        // "<a/>" given the text "x" is composed as "<a>x</a>".
        if (!e.m_startTag.isEmpty() && (empty || !selfClosing(e.m_startTag))) {
            return e.m_startTag;
        }
        QString tag = u'<' + e.m_name;
        for (const auto& [key, value] : e.m_attributes) {
            tag += u' ' + key + u"=\""_s + escaped(value, true) + u'"';
        }
        return tag + (empty && e.m_startTag.isEmpty() ? u"/>"_s : u">"_s);
    }

    static QString endTag(const Element& e)
    {
        // These are the cases where startTag has already closed the element. A kept "<a>" that
        // lost its children is not one of them and comes out as "<a></a>".
        if (e.m_children.empty() && (e.m_startTag.isEmpty() || selfClosing(e.m_startTag))) {
            return {};
        }
        if (!e.m_endTag.isEmpty()) {
            return e.m_endTag;
        }
        return u"</"_s + e.m_name + u'>';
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
    // Group 1 is the quote, which \1 asks for again, and group 2 the name. "[^?]*?" keeps the
    // search inside the declaration, and the optional U+FEFF is the mark that read() puts before
    // the prolog.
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

// ---- Reading ---------------------------------------------------------------------------

class Reader
{
public:
    /// `source` is the document's text when it is kept (UTF-8 read exactly),
    /// empty otherwise; the stream then reads `bytes` itself.
    static ReadResult read(const QByteArray& bytes, const QString& source, bool keepSource,
                           const Limits& limits);
    /// Drops what was kept of the source: the tree is written as made anew.
    static void forgetSource(Element& root);

private:
    Reader(const QString& source, bool keepSource, const Limits& limits)
        : m_source(source), m_keepSource(keepSource), m_limits(limits)
    {
    }

    /// Takes one token into the tree; why the document is refused, or empty.
    QString take(QXmlStreamReader::TokenType token);
    void skipDeclaration();
    QString startElement();
    /// The root, or a new child of the element being read.
    Element& openElement(const QString& name);
    void copyAttributes(Element& element) const;
    void keepStartTag(Element& element);
    void endElement();
    void characters();
    /// The characters a text was read from, as they are to be kept.
    QString textSource();
    /// A comment or processing instruction, kept as markup.
    void markup();
    QString markupSource();
    /// The message for a document the stream found malformed, or without root.
    QString malformed() const;
    ReadResult finish();
    ReadResult refuse(const QString& why);

    /// Where the next markup starts in `source`: its "<" from `m_pos` on.
    qsizetype markupFrom() const;
    /// The source from `from` to where the stream now stands, which the
    /// next token is read on from.
    QString sourceTo(qsizetype from);

    QXmlStreamReader m_stream;
    const QString& m_source;
    const bool m_keepSource;
    const Limits& m_limits;
    ReadResult m_result;
    std::unique_ptr<Element> m_root;
    Element* m_current = nullptr;
    int m_depth = 0;
    // Where the last token read ends in `source`. The stream's offset after
    // a text has already taken the "<" of the next tag, so markup is found
    // from here by its "<", and a text ends at the next "<".
    qsizetype m_pos = 0;
    qsizetype m_rootEnd = -1;
};

void Reader::forgetSource(Element& root)
{
    root.m_startTag.clear();
    root.m_endTag.clear();
    std::vector<Element*> pending{&root};
    while (!pending.empty()) {
        Element* e = pending.back();
        pending.pop_back();
        for (Element::Node& node : e->m_children) {
            if (node.element) {
                node.element->m_startTag.clear();
                node.element->m_endTag.clear();
                pending.push_back(node.element.get());
            } else if (!node.markup) {
                // A markup node keeps its source, the only place its content is held.
                node.source.clear();
            }
        }
    }
}

ReadResult Reader::read(const QByteArray& bytes, const QString& source, bool keepSource, const Limits& limits)
{
    Reader r(source, keepSource, limits);
    if (keepSource) {
        // Given as decoded text, so that characterOffset() counts the characters of `source` and
        // can index it.
        r.m_stream.addData(source);
    } else {
        r.m_stream.addData(bytes);
    }
    // Declared entities would be expanded: only the five of XML itself are taken.
    r.m_stream.setEntityExpansionLimit(0);
    // atEnd() is also true after an error, so a malformed document leaves the loop and is reported
    // below.
    while (!r.m_stream.atEnd()) {
        if (const QString why = r.take(r.m_stream.readNext()); !why.isEmpty()) {
            return r.refuse(why);
        }
    }
    if (r.m_stream.hasError() || !r.m_root) {
        return r.refuse(r.malformed());
    }
    return r.finish();
}

QString Reader::take(QXmlStreamReader::TokenType token)
{
    switch (token) {
    case QXmlStreamReader::DTD:
        return u"XMLに文書型宣言(DTD)があるため読み込めません。"_s;
    case QXmlStreamReader::EntityReference:
        return u"XMLに定義されていない実体参照があります。"_s;
    case QXmlStreamReader::StartDocument:
        skipDeclaration();
        break;
    case QXmlStreamReader::StartElement:
        return startElement();
    case QXmlStreamReader::EndElement:
        endElement();
        break;
    case QXmlStreamReader::Characters:
        characters();
        break;
    case QXmlStreamReader::Comment:
    case QXmlStreamReader::ProcessingInstruction:
        markup();
        break;
    default:
        break;
    }
    return {};
}

// Without this the next markup would start at the declaration's "<" and the root's tag would
// include it. With <?xml version="1.0"?> the "?>" is at 19 and m_pos becomes 21.
void Reader::skipDeclaration()
{
    if (m_keepSource && m_source.startsWith(u"<?xml"_s)) {
        const qsizetype end = m_source.indexOf(u"?>"_s);
        m_pos = end < 0 ? m_pos : end + 2;
    }
}

QString Reader::startElement()
{
    // The root makes this 1, so with a limit of 64 the 65th level is refused before an element is
    // made for it.
    if (++m_depth > m_limits.maxDepth) {
        return u"XMLの入れ子が深すぎます（"_s + QString::number(m_limits.maxDepth) + u"段まで）。"_s;
    }
    Element& element = openElement(m_stream.qualifiedName().toString());
    // Comes before keepStartTag, since setAttribute clears the kept tag.
    copyAttributes(element);
    if (m_keepSource) {
        keepStartTag(element);
    }
    // Set last: openElement and keepStartTag need the parent here, and tell the root by its being
    // null.
    m_current = &element;
    return {};
}

Element& Reader::openElement(const QString& name)
{
    if (m_current != nullptr) {
        return m_current->appendElement(name);
    }
    m_root = std::make_unique<Element>(name);
    return *m_root;
}

// The stream lists namespace declarations apart from the attributes; they are stored as attributes
// so that a composed tag still declares its prefixes. They come first there, whatever order the
// source had.
void Reader::copyAttributes(Element& element) const
{
    for (const QXmlStreamNamespaceDeclaration& n : m_stream.namespaceDeclarations()) {
        element.setAttribute(n.prefix().isEmpty() ? u"xmlns"_s : u"xmlns:"_s + n.prefix().toString(),
                             n.namespaceUri().toString());
    }
    for (const QXmlStreamAttribute& a : m_stream.attributes()) {
        element.setAttribute(a.qualifiedName().toString(), a.value().toString());
    }
}

void Reader::keepStartTag(Element& element)
{
    const qsizetype from = markupFrom();
    if (m_current == nullptr) {
        // Taken from the very start of the source, so the declaration and comments before the root
        // are all in the prolog.
        m_result.prolog = m_source.left(from);
    }
    element.m_startTag = sourceTo(from);
}

void Reader::endElement()
{
    --m_depth;
    // The stream also reports an end for "<a/>", which has no end tag to keep; looking for one
    // would take the next tag of the source.
    if (m_current != nullptr && m_keepSource && !selfClosing(m_current->m_startTag)) {
        m_current->m_endTag = sourceTo(markupFrom());
    }
    if (m_current == m_root.get()) {
        m_rootEnd = m_stream.characterOffset();
    }
    m_current = m_current != nullptr ? m_current->parent() : nullptr;
}

void Reader::characters()
{
    if (m_current == nullptr) {
        return;
    }
    const QString read = textSource();
    Element::Node* last = m_current->m_children.empty() ? nullptr : &m_current->m_children.back();
    // Writer prefers source to text, so two pieces join only when both have source. With the
    // source kept, "a" and <![CDATA[b]]> become one node; read from bytes, "a" has no source, and
    // joining the two would lose it in the output.
    if (last != nullptr && !last->element && !last->markup && !last->source.isEmpty() && !read.isEmpty()) {
        last->text += m_stream.text();
        last->source += read;
    } else {
        m_current->m_children.push_back(Element::Node{nullptr, m_stream.text().toString(), read, false});
    }
}

QString Reader::textSource()
{
    if (m_keepSource && m_stream.isCDATA()) {
        return sourceTo(m_pos);
    }
    if (m_keepSource) {
        // A literal "<" cannot stand in XML text, so the next one ends it. A CDATA section may
        // hold "<", which is why it is handled above by the stream's offset.
        qsizetype end = m_source.indexOf(u'<', m_pos);
        end = end < 0 ? m_source.size() : end;
        const QString read = m_source.mid(m_pos, end - m_pos);
        m_pos = end;
        return read;
    }
    if (m_stream.isCDATA()) {
        // Without source the section is spelt again, so that it is written back as CDATA; plain
        // text returns nothing here and Writer escapes it.
        return u"<![CDATA["_s + m_stream.text() + u"]]>"_s;
    }
    return {};
}

void Reader::markup()
{
    // Read even outside the root, because this moves m_pos past the comment; its "<" would
    // otherwise be taken for the root's tag.
    const QString read = markupSource();
    if (m_current != nullptr) {
        m_current->m_children.push_back(Element::Node{nullptr, QString(), read, true});
    }
}

QString Reader::markupSource()
{
    if (m_keepSource) {
        return sourceTo(markupFrom());
    }
    if (m_stream.tokenType() == QXmlStreamReader::Comment) {
        return u"<!--"_s + m_stream.text() + u"-->"_s;
    }
    return u"<?"_s + m_stream.processingInstructionTarget() +
           (m_stream.processingInstructionData().isEmpty() ? QString() : u" "_s) +
           m_stream.processingInstructionData() + u"?>"_s;
}

QString Reader::malformed() const
{
    const QString why = m_stream.hasError() ? m_stream.errorString() : u"要素がありません"_s;
    return u"XMLの形式が正しくありません（"_s + QString::number(m_stream.lineNumber()) + u"行 "_s +
           QString::number(m_stream.columnNumber()) + u"列: "_s + why + u"）。"_s;
}

ReadResult Reader::finish()
{
    if (m_keepSource) {
        m_result.epilog = m_rootEnd < 0 ? QString() : m_source.mid(m_rootEnd);
    } else {
        // The document came in another encoding and is written in UTF-8, so its own declaration is
        // not carried over, nor are comments outside the root.
        m_result.prolog = defaultProlog();
    }
    m_result.root = std::move(m_root);
    return std::move(m_result);
}

ReadResult Reader::refuse(const QString& why)
{
    m_result.root.reset();
    m_result.error = why;
    return std::move(m_result);
}

qsizetype Reader::markupFrom() const
{
    const qsizetype at = m_source.indexOf(u'<', m_pos);
    return at < 0 ? m_pos : at;
}

// Traced with <a>x</a>: the start tag is 0 to 3, the text ends at the "<" at 4, and the end tag
// runs from 4 to 8, so m_pos goes 3, 4, 8.
QString Reader::sourceTo(qsizetype from)
{
    const qsizetype end = m_stream.characterOffset();
    m_pos = end;
    return m_source.mid(from, end - from);
}

namespace
{

ReadResult tooLarge(const Limits& limits)
{
    ReadResult result;
    result.error = u"XMLが大きすぎます（"_s + QString::number(limits.maxBytes) + u"バイトまで）。"_s;
    return result;
}

} // namespace

ReadResult read(const QByteArray& bytes, const Limits& limits)
{
    if (bytes.size() > limits.maxBytes) {
        return tooLarge(limits);
    }
    // Logs and definitions are UTF-8: their text is read as such and kept,
    // so that a write gives back what was not changed. A document in another
    // encoding goes to the stream as bytes and is written back as made anew.
    const QByteArray bom("\xEF\xBB\xBF");
    const bool hasBom = bytes.startsWith(bom);
    // Stateless makes a sequence cut off at the end of the bytes an error instead of a wait for
    // more.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts when its result is assigned to a QString, so hasError() has an answer
    // only after this line.
    const QString source = decoder(QByteArrayView(bytes).sliced(hasBom ? bom.size() : 0));
    if (!decoder.hasError()) {
        ReadResult kept = Reader::read(bytes, source, true, limits);
        if (!kept.ok()) {
            return kept;
        }
        // Kept only when it gives back every character: a token the stream
        // reported in a way not foreseen here must not corrupt a write.
        if (Writer::document(*kept.root, kept.prolog, kept.epilog) == source) {
            // Done after the comparison, as `source` was decoded without the mark.
            if (hasBom) {
                kept.prolog.prepend(QChar(0xFEFF));
            }
            return kept;
        }
        Reader::forgetSource(*kept.root);
        kept.prolog = defaultProlog();
        kept.epilog.clear();
        return kept;
    }
    return Reader::read(bytes, QString(), false, limits);
}

ReadResult readFile(const QString& path, const Limits& limits)
{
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

// The result holds \r\t before Version, \r\t\t before Major and Minor, \r\t before Version's end
// tag and \r before the root's.
std::unique_ptr<Element> newLog(const QString& rootTag, const QString& minor)
{
    auto root = std::make_unique<Element>(rootTag);
    Element& version = appendBlock(*root, u"Version"_s);
    appendValue(version, u"Major"_s, u"1"_s);
    appendValue(version, u"Minor"_s, minor);
    return root;
}

// The \r left after the block places the parent's end tag, or stands before the next block's own
// \r\t. The \r\t inside places the block's end tag while it has no values.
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
    // Completes the \r\t left by appendBlock or by the previous value to \r\t\t; the \r\t added
    // after the value serves the next value or the block's end tag. The indentation thus relies on
    // a block made by appendBlock.
    block.appendText(u"\t"_s);
    Element& e = block.appendElement(name);
    e.appendText(value);
    block.appendText(u"\r\t"_s);
    return e;
}

} // namespace Layout

} // namespace XmlTree
