#include "common/xml/XmlReader.h"

#include "common/text/cp932.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <iconv.h>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace XmlTree
{

namespace
{

const QString kXmlNamespace = u"http://www.w3.org/XML/1998/namespace"_s;
const QString kXmlnsNamespace = u"http://www.w3.org/2000/xmlns/"_s;

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

/// XML 1.0's Char: what a document may hold at all.
bool isXmlChar(char32_t c)
{
    if (c < 0x20) {
        return c == 0x9 || c == 0xA || c == 0xD;
    }
    return c <= 0xD7FF || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

/// What an ASCII character may be in a name: 1 a name's first character, 2
/// any other.
constexpr std::array<char, 128> kAsciiName = [] {
    std::array<char, 128> table{};
    for (int c = 0; c < 128; ++c) {
        const bool first = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
        table[static_cast<size_t>(c)] = first ? 1 : ((c >= '0' && c <= '9') || c == '-' || c == '.') ? 2 : 0;
    }
    return table;
}();

bool isNameStart(char32_t c)
{
    if (c < 0x80) {
        return kAsciiName[c] == 1;
    }
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c)
{
    if (c < 0x80) {
        return kAsciiName[c] != 0;
    }
    return isNameStart(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

/// Why a document is refused, and where.
struct Malformed {
    qsizetype at;
    QString why;
    /// The whole message as it is (a bound, a document type), not put in the
    /// "XMLの形式が正しくありません" frame.
    bool asIs = false;
};

/// Where a text's search in a small cache of recent texts starts: a hash of
/// its length and first characters. A few neighbouring slots are looked at
/// (kSlotProbes), so that two texts of one document meeting in a slot do not
/// push each other out for good.
size_t slotStart(QStringView text)
{
    size_t start = static_cast<size_t>(text.size());
    for (const QChar c : text.first(std::min<qsizetype>(text.size(), 16))) {
        start = start * 31 + c.unicode();
    }
    return start;
}
constexpr size_t kSlotProbes = 4;

/// Names and short layout texts recur in every entry of a log: one copy of
/// each is shared by every node that holds it. A text new to its slot takes
/// the slot over.
class Recent
{
public:
    explicit Recent(size_t slots) : m_slots(slots) {}

    QString take(QStringView text) { return take(text, nullptr); }
    /// The same for a text already made: it is kept as it is when new.
    QString take(QString&& text) { return take(QStringView(text), &text); }

private:
    QString take(QStringView text, QString* made)
    {
        const size_t start = slotStart(text);
        for (size_t probe = 0; probe < kSlotProbes; ++probe) {
            QString& slot = m_slots[(start + probe) % m_slots.size()];
            if (slot.size() == text.size() && std::equal(text.begin(), text.end(), slot.constBegin()) &&
                !slot.isNull()) {
                return slot;
            }
            if (slot.isNull() || probe == kSlotProbes - 1) {
                slot = made != nullptr ? std::move(*made) : text.toString();
                return slot;
            }
        }
        return made != nullptr ? std::move(*made) : text.toString();
    }

    std::vector<QString> m_slots;
};

} // namespace

/// A reader of our own: one pass over the decoded text, each node taking the
/// exact characters it was read from, nothing copied that a node does not
/// keep. Attributes and namespace declarations are checked with hashes, so
/// an element of a hundred thousand attributes reads in linear time.
class Reader
{
public:
    /// `keepSource`: the text is the document exactly (UTF-8 read as such),
    /// and every node keeps what it was read from; otherwise the tree is
    /// written as made anew.
    static ReadResult read(const QString& text, bool keepSource, const Limits& limits);
    /// Drops what was kept of the source: the tree is written as made anew.
    static void forgetSource(Element& root);
    /// What the written tree gives back, counted: a piece dropped or doubled
    /// while reading would show here, before a write could spoil the file.
    static qsizetype writtenLength(const Element& root);

private:
    Reader(const QString& text, bool keepSource, const Limits& limits)
        : m_text(text), m_s(text.constData()), m_n(text.size()), m_keep(keepSource), m_limits(limits)
    {
    }

    // The document's parts.
    void document();
    void declaration();
    /// Comments, processing instructions and blanks outside the root; true
    /// when one was taken.
    bool misc();
    void content();
    void startTag();
    void endTag();
    void comment(bool inContent);
    void instruction(bool inContent);
    void cdata();
    void characters();
    bool layoutRun();
    /// A CDATA section's text, line ends as line feeds.
    QString sectionText();
    /// Every character up to `end` is one XML may hold; the reader stands
    /// at `end` after them.
    void checkCharacters(qsizetype end);
    /// `text` with its line ends as line feeds, as a reader gives them.
    static QString lineFeeds(QStringView text);
    void reference(QString& into);

    // Attributes and namespaces.
    struct Attribute {
        QStringView name;
        QString value;
    };
    void attributes(std::vector<Attribute>& into);
    QString attributeValue();
    void declare(const Attribute& a);
    void checkNames(QStringView element, const std::vector<Attribute>& list);
    QStringView prefixOf(QStringView qualified, qsizetype at, bool element = false);
    QString namespaceOf(QStringView prefix, qsizetype at) const;
    void closeScope();

    // The tree.
    Element& openElement(QStringView name);
    void closeElement();
    /// A text child; `asRead`, what it was read from, is kept where a write
    /// would not make it again.
    void appendText(QString text, QStringView asRead);
    void appendText(QString text, Element::Source source = {});
    void appendMarkup(QString source);
    /// A value of a log: one copy of a short one that recurs.
    QString valueText(QStringView text);
    QString valueText(QString&& text);
    std::vector<Element::Node>& children() { return m_levels[m_depth - 1].children; }

    // The text.
    /// Most looks fail at the first character, which is compared before the rest.
    bool at(QStringView s) const
    {
        return s.isEmpty() ||
               (m_n - m_p >= s.size() && m_s[m_p] == s.front() && std::equal(s.begin(), s.end(), m_s + m_p));
    }
    bool atEnd() const { return m_p >= m_n; }
    char16_t peek() const { return m_p < m_n ? m_s[m_p].unicode() : u'\0'; }
    /// The code point at `p` and how many units it takes; an unpaired
    /// surrogate reads as a character XML does not know.
    char32_t codePoint(qsizetype p, qsizetype* units) const;
    QStringView name();
    void skipSpace()
    {
        while (m_p < m_n && isSpace(m_s[m_p].unicode()))
            ++m_p;
    }
    void expect(char16_t c, const char16_t* what);
    QStringView slice(qsizetype from) const { return QStringView(m_s + from, m_p - from); }
    [[noreturn]] void fail(const QString& why) const { throw Malformed{m_p, why}; }
    [[noreturn]] void failAt(qsizetype at, const QString& why) const { throw Malformed{at, why}; }
    QString message(const Malformed& m) const;

    const QString& m_text;
    const QChar* m_s;
    const qsizetype m_n;
    qsizetype m_p = 0;
    const bool m_keep;
    const Limits& m_limits;
    ReadResult m_result;
    std::unique_ptr<Element> m_root;

    /// The open elements, outermost first, each with the children read so
    /// far; a level keeps its buffer for the next element at its depth.
    struct Level {
        Element* element = nullptr;
        std::vector<Element::Node> children;
        size_t bindings = 0;
        qsizetype nameStart = 0;
    };
    std::vector<Level> m_levels;
    int m_depth = 0;
    std::vector<Attribute> m_attributes;

    /// Namespace bindings in force, innermost last; `innermost` finds a
    /// prefix's binding at once.
    struct Binding {
        QStringView prefix;
        QString uri;
        int shadowed;
    };
    std::vector<Binding> m_bindings;
    QHash<QStringView, int> m_innermost;

    /// The texts of a pool met in this document.
    class Pooled
    {
    public:
        explicit Pooled(TextPool& pool) : m_pool(pool) {}

        TextPool::Found take(QStringView name)
        {
            const size_t start = slotStart(name);
            for (size_t probe = 0; probe < kSlotProbes; ++probe) {
                TextPool::Found& slot = m_slots[(start + probe) % m_slots.size()];
                if (slot.text != nullptr && *slot.text == name) {
                    return slot;
                }
                if (slot.text == nullptr || probe == kSlotProbes - 1) {
                    slot = m_pool.find(name);
                    return slot;
                }
            }
            return {};
        }

    private:
        TextPool& m_pool;
        std::array<TextPool::Found, 256> m_slots{};
    };
    Pooled m_names{TextPool::names()};
    Pooled m_layoutRead{TextPool::layout()};
    /// A new element of that name.
    std::unique_ptr<Element> newElement(QStringView name);
    Recent m_layout{256};
    Recent m_values{1024};
};

char32_t Reader::codePoint(qsizetype p, qsizetype* units) const
{
    const char16_t c = m_s[p].unicode();
    *units = 1;
    if (QChar::isHighSurrogate(c)) {
        if (p + 1 < m_n && m_s[p + 1].isLowSurrogate()) {
            *units = 2;
            return QChar::surrogateToUcs4(c, m_s[p + 1].unicode());
        }
        return 0xFFFF;
    }
    return QChar::isLowSurrogate(c) ? 0xFFFF : c;
}

QStringView Reader::name()
{
    const qsizetype from = m_p;
    qsizetype units = 1;
    if (m_p >= m_n || !isNameStart(codePoint(m_p, &units))) {
        fail(u"名前がありません"_s);
    }
    m_p += units;
    while (m_p < m_n) {
        const char16_t c = m_s[m_p].unicode();
        if (c < 0x80) {
            if (kAsciiName[c] == 0) {
                break;
            }
            ++m_p;
            continue;
        }
        if (!isNameChar(codePoint(m_p, &units))) {
            break;
        }
        m_p += units;
    }
    return slice(from);
}

void Reader::expect(char16_t c, const char16_t* what)
{
    if (peek() != c) {
        fail(atEnd() ? u"文書が途中で終わっています"_s : QString::fromUtf16(what));
    }
    ++m_p;
}

ReadResult Reader::read(const QString& text, bool keepSource, const Limits& limits)
{
    Reader r(text, keepSource, limits);
    try {
        r.document();
    } catch (const Malformed& m) {
        r.m_levels.clear();
        r.m_root.reset();
        r.m_result.error = r.message(m);
        return std::move(r.m_result);
    }
    r.m_result.root = std::move(r.m_root);
    if (!keepSource) {
        r.m_result.prolog = defaultProlog();
    }
    return std::move(r.m_result);
}

QString Reader::message(const Malformed& m) const
{
    if (m.asIs) {
        return m.why;
    }
    qsizetype line = 1;
    qsizetype lineStart = 0;
    const qsizetype end = std::min(m.at, m_n);
    for (qsizetype i = 0; i < end; ++i) {
        const char16_t c = m_s[i].unicode();
        if (c == u'\n' || (c == u'\r' && (i + 1 >= m_n || m_s[i + 1] != u'\n'))) {
            ++line;
            lineStart = i + 1;
        }
    }
    return u"XMLの形式が正しくありません（"_s + QString::number(line) + u"行 "_s +
           QString::number(end - lineStart + 1) + u"列: "_s + m.why + u"）。"_s;
}

void Reader::document()
{
    if (at(u"<?xml") && m_n > 5 && (isSpace(m_s[5].unicode()) || at(u"<?xml?>"))) {
        declaration();
    }
    while (!atEnd()) {
        if (misc()) {
            continue;
        }
        if (at(u"<!DOCTYPE")) {
            throw Malformed{m_p, u"XMLに文書型宣言(DTD)があるため読み込めません。"_s, true};
        }
        if (peek() == u'<' && m_p + 1 < m_n && m_s[m_p + 1] != u'!' && m_s[m_p + 1] != u'?' &&
            m_s[m_p + 1] != u'/') {
            break;
        }
        fail(u"ルート要素がありません"_s);
    }
    if (atEnd()) {
        fail(u"要素がありません"_s);
    }
    if (m_keep) {
        m_result.prolog = m_text.left(m_p);
    }
    content();
    const qsizetype rootEnd = m_p;
    while (!atEnd()) {
        if (!misc()) {
            fail(u"ルート要素の後に余分な内容があります"_s);
        }
    }
    if (m_keep) {
        m_result.epilog = m_text.mid(rootEnd);
    }
}

void Reader::declaration()
{
    // <?xml version="1.x" [encoding="..."] [standalone="yes|no"] ?>
    m_p = 5;
    const auto pseudoAttribute = [this](QStringView key) -> std::optional<QStringView> {
        const qsizetype from = m_p;
        skipSpace();
        if (m_p == from || !at(key)) {
            m_p = from;
            return std::nullopt;
        }
        m_p += key.size();
        skipSpace();
        expect(u'=', u"XML宣言が正しくありません");
        skipSpace();
        const char16_t quote = peek();
        if (quote != u'"' && quote != u'\'') {
            fail(u"XML宣言が正しくありません"_s);
        }
        const qsizetype start = ++m_p;
        while (m_p < m_n && m_s[m_p] != quote && m_s[m_p] != u'?' && m_s[m_p] != u'<') {
            ++m_p;
        }
        const QStringView value = slice(start);
        expect(quote, u"XML宣言が正しくありません");
        return value;
    };
    const std::optional<QStringView> version = pseudoAttribute(u"version");
    if (!version || version->size() < 3 || !version->startsWith(u"1.") ||
        !std::all_of(version->begin() + 2, version->end(), [](QChar c) { return c.isDigit(); })) {
        fail(u"XML宣言の版が正しくありません"_s);
    }
    if (const std::optional<QStringView> encoding = pseudoAttribute(u"encoding")) {
        const bool name =
            !encoding->isEmpty() && encoding->front().isLetter() &&
            std::all_of(encoding->begin(), encoding->end(), [](QChar c) {
                return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'.' || c == u'_' || c == u'-');
            });
        if (!name) {
            fail(u"XML宣言の文字コード名が正しくありません"_s);
        }
    }
    if (const std::optional<QStringView> standalone = pseudoAttribute(u"standalone")) {
        if (*standalone != u"yes" && *standalone != u"no") {
            fail(u"XML宣言が正しくありません"_s);
        }
    }
    skipSpace();
    if (!at(u"?>")) {
        fail(u"XML宣言が正しくありません"_s);
    }
    m_p += 2;
}

bool Reader::misc()
{
    if (isSpace(peek())) {
        skipSpace();
        return true;
    }
    if (at(u"<!--")) {
        comment(false);
        return true;
    }
    if (at(u"<?")) {
        instruction(false);
        return true;
    }
    return false;
}

void Reader::content()
{
    startTag();
    while (m_depth > 0) {
        if (atEnd()) {
            fail(u"要素「"_s + m_levels[m_depth - 1].element->name() + u"」が閉じられていません"_s);
        }
        if (peek() != u'<') {
            characters();
            continue;
        }
        switch (m_p + 1 < m_n ? m_s[m_p + 1].unicode() : u'\0') {
        case u'/':
            endTag();
            break;
        case u'?':
            instruction(true);
            break;
        case u'!':
            if (at(u"<!--")) {
                comment(true);
            } else if (at(u"<![CDATA[")) {
                // Kept, a section belongs to the text run it stands in.
                m_keep ? characters() : cdata();
            } else {
                fail(u"要素の中に使えない宣言があります"_s);
            }
            break;
        default:
            startTag();
        }
    }
}

void Reader::startTag()
{
    const qsizetype from = m_p;
    ++m_p;
    const qsizetype nameStart = m_p;
    const QStringView qualified = name();
    if (m_depth + 1 > m_limits.maxDepth) {
        throw Malformed{from,
                        u"XMLの入れ子が深すぎます（"_s + QString::number(m_limits.maxDepth) + u"段まで）。"_s,
                        true};
    }
    m_attributes.clear();
    attributes(m_attributes);
    bool empty = false;
    if (at(u"/>")) {
        empty = true;
        m_p += 2;
    } else {
        expect(u'>', u"開始タグが閉じられていません");
    }
    const size_t bindings = m_bindings.size();
    for (const Attribute& a : m_attributes) {
        declare(a);
    }
    checkNames(qualified, m_attributes);

    Element& element = openElement(qualified);
    m_levels[m_depth - 1].bindings = bindings;
    m_levels[m_depth - 1].nameStart = nameStart;
    if (!m_attributes.empty()) {
        QList<std::pair<QString, QString>>& kept = element.extra().attributes;
        kept.reserve(static_cast<qsizetype>(m_attributes.size()));
        // Declarations first, as the tree has always listed them.
        for (const bool declarations : {true, false}) {
            for (Attribute& a : m_attributes) {
                const bool declaration = a.name == u"xmlns" || a.name.startsWith(u"xmlns:");
                if (declaration == declarations) {
                    kept.append({a.name.toString(), std::move(a.value)});
                }
            }
        }
    }
    if (m_keep) {
        const QStringView tag = slice(from);
        if (!empty && m_attributes.empty() && tag.size() == qualified.size() + 2) {
            element.setPlainStart(true);
        } else {
            element.extra().startTag = tag.toString();
        }
    }
    if (empty) {
        closeElement();
    }
}

void Reader::endTag()
{
    const qsizetype from = m_p;
    m_p += 2;
    const QStringView closing = name();
    skipSpace();
    expect(u'>', u"終了タグが閉じられていません");
    Element* element = m_levels[m_depth - 1].element;
    if (closing != element->name()) {
        failAt(from,
               u"終了タグ「"_s + closing + u"」が開始タグ「"_s + element->name() + u"」と一致しません"_s);
    }
    if (m_keep && slice(from).size() != closing.size() + 3) {
        element->extra().endTag = slice(from).toString();
    }
    closeElement();
}

void Reader::attributes(std::vector<Attribute>& into)
{
    while (true) {
        const qsizetype before = m_p;
        skipSpace();
        const char16_t c = peek();
        if (c == u'>' || c == u'/' || atEnd()) {
            return;
        }
        if (m_p == before) {
            fail(u"属性の前に空白がありません"_s);
        }
        Attribute a;
        a.name = name();
        skipSpace();
        expect(u'=', u"属性に「=」がありません");
        skipSpace();
        a.value = attributeValue();
        into.push_back(std::move(a));
    }
}

QString Reader::attributeValue()
{
    const char16_t quote = peek();
    if (quote != u'"' && quote != u'\'') {
        fail(u"属性の値が引用符で囲まれていません"_s);
    }
    ++m_p;
    const qsizetype from = m_p;
    QString value;
    qsizetype plain = from;
    const auto flush = [&] { value.append(QStringView(m_s + plain, m_p - plain)); };
    while (true) {
        if (atEnd()) {
            fail(u"文書が途中で終わっています"_s);
        }
        const char16_t c = m_s[m_p].unicode();
        if (c == quote) {
            break;
        }
        if (c == u'<') {
            fail(u"属性の値に「<」があります"_s);
        }
        if (c == u'&' || c == u'\t' || c == u'\n' || c == u'\r') {
            flush();
            if (c == u'&') {
                reference(value);
            } else {
                // A line end (CR LF as one) and a tab read as a blank.
                value.append(u' ');
                m_p += (c == u'\r' && m_p + 1 < m_n && m_s[m_p + 1] == u'\n') ? 2 : 1;
            }
            plain = m_p;
            continue;
        }
        qsizetype units = 1;
        if ((c < 0x20 || c >= 0xD800) && !isXmlChar(codePoint(m_p, &units))) {
            fail(u"XMLで使えない文字があります"_s);
        }
        m_p += units;
    }
    if (plain == from) {
        value = QStringView(m_s + from, m_p - from).toString();
    } else {
        flush();
    }
    ++m_p;
    return value;
}

void Reader::reference(QString& into)
{
    const qsizetype from = m_p;
    ++m_p;
    if (peek() == u'#') {
        ++m_p;
        const bool hex = peek() == u'x';
        m_p += hex ? 1 : 0;
        const qsizetype digits = m_p;
        char32_t code = 0;
        while (m_p < m_n) {
            const char16_t d = m_s[m_p].unicode();
            const int value = d >= u'0' && d <= u'9'          ? d - u'0'
                              : hex && d >= u'a' && d <= u'f' ? d - u'a' + 10
                              : hex && d >= u'A' && d <= u'F' ? d - u'A' + 10
                                                              : -1;
            if (value < 0) {
                break;
            }
            // Past the last code point it stays past it.
            code = std::min<char32_t>(code * (hex ? 16 : 10) + static_cast<char32_t>(value), 0x110000);
            ++m_p;
        }
        if (m_p == digits || peek() != u';' || !isXmlChar(code)) {
            failAt(from, u"文字参照が正しくありません"_s);
        }
        ++m_p;
        into.append(QStringView(QChar::fromUcs4(code)));
        return;
    }
    const QStringView entity = name();
    if (peek() != u';') {
        failAt(from, u"実体参照が「;」で終わっていません"_s);
    }
    ++m_p;
    // Views of known length: a document of many references measures no name.
    static constexpr std::pair<QStringView, char16_t> kPredefined[] = {
        {u"lt", u'<'}, {u"gt", u'>'}, {u"amp", u'&'}, {u"quot", u'"'}, {u"apos", u'\''}};
    for (const auto& [known, c] : kPredefined) {
        if (entity.size() == known.size() && entity == known) {
            into.append(QChar(c));
            return;
        }
    }
    throw Malformed{from, u"XMLに定義されていない実体参照があります。"_s, true};
}

// ---- Namespaces ------------------------------------------------------------------------

void Reader::declare(const Attribute& a)
{
    QStringView prefix;
    if (a.name.startsWith(u"xmlns:")) {
        prefix = a.name.sliced(6);
        if (prefix.isEmpty() || prefix.contains(u':') || prefix == u"xmlns" || a.value.isEmpty() ||
            (prefix == u"xml") != (a.value == kXmlNamespace) || a.value == kXmlnsNamespace) {
            fail(u"名前空間「"_s + a.name + u"」の宣言が正しくありません"_s);
        }
    } else if (a.name == u"xmlns") {
        if (a.value == kXmlNamespace || a.value == kXmlnsNamespace) {
            fail(u"既定の名前空間の宣言が正しくありません"_s);
        }
        prefix = QStringView(u"");
    } else {
        return;
    }
    const int index = static_cast<int>(m_bindings.size());
    m_bindings.push_back({prefix, a.value, m_innermost.value(prefix, -1)});
    m_innermost.insert(prefix, index);
}

QStringView Reader::prefixOf(QStringView qualified, qsizetype at, bool element)
{
    const auto found = std::find(qualified.begin(), qualified.end(), u':');
    if (found == qualified.end()) {
        return {};
    }
    const qsizetype colon = found - qualified.begin();
    // An element's local name starts as a name does (the stream reader this
    // reader took over from let an attribute's start with "-" or a digit).
    const QStringView local = qualified.sliced(colon + 1);
    const char32_t first = local.isEmpty() ? 0 : local.toUcs4().value(0);
    if (colon == 0 || local.isEmpty() || local.contains(u':') || (element && !isNameStart(first))) {
        failAt(at, u"名前「"_s + qualified + u"」の接頭辞が正しくありません"_s);
    }
    return qualified.first(colon);
}

QString Reader::namespaceOf(QStringView prefix, qsizetype at) const
{
    if (prefix == u"xml") {
        return kXmlNamespace;
    }
    const int index = m_innermost.value(prefix, -1);
    if (index < 0 || prefix == u"xmlns") {
        failAt(at, u"名前空間の接頭辞「"_s + prefix + u"」が宣言されていません"_s);
    }
    return m_bindings[static_cast<size_t>(index)].uri;
}

void Reader::checkNames(QStringView element, const std::vector<Attribute>& list)
{
    const qsizetype at = m_p;
    if (const QStringView prefix = prefixOf(element, at, true); !prefix.isNull()) {
        namespaceOf(prefix, at);
    }
    // A few attributes are compared with each other; many go through a hash.
    constexpr size_t kFew = 8;
    QSet<QStringView> names;
    if (list.size() > kFew) {
        names.reserve(static_cast<qsizetype>(list.size()));
    }
    bool prefixed = false;
    for (size_t i = 0; i < list.size(); ++i) {
        const QStringView name = list[i].name;
        const bool repeated = list.size() > kFew
                                  ? names.contains(name)
                                  : std::any_of(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i),
                                                [&](const Attribute& a) { return a.name == name; });
        if (repeated) {
            failAt(at, u"属性「"_s + name + u"」が重複しています"_s);
        }
        if (list.size() > kFew) {
            names.insert(name);
        }
        prefixed = prefixed || name.contains(u':');
    }
    if (!prefixed) {
        return;
    }
    // Two prefixes bound to one namespace name the same attribute.
    QSet<std::pair<QString, QStringView>> expanded;
    for (const Attribute& a : list) {
        const QStringView prefix = prefixOf(a.name, at);
        if (prefix.isNull() || prefix == u"xmlns") {
            continue;
        }
        const std::pair<QString, QStringView> key{namespaceOf(prefix, at), a.name.sliced(prefix.size() + 1)};
        if (expanded.contains(key)) {
            failAt(at, u"属性「"_s + a.name + u"」が重複しています"_s);
        }
        expanded.insert(key);
    }
}

void Reader::closeScope()
{
    const size_t mark = m_levels[m_depth - 1].bindings;
    while (m_bindings.size() > mark) {
        const Binding& b = m_bindings.back();
        if (b.shadowed >= 0) {
            m_innermost.insert(b.prefix, b.shadowed);
        } else {
            m_innermost.remove(b.prefix);
        }
        m_bindings.pop_back();
    }
}

// ---- Character data and markup ---------------------------------------------------------

bool Reader::layoutRun()
{
    // The blanks between the tags of a log: the same few in every entry, so
    // one copy of each is shared.
    constexpr qsizetype kLongest = 16;
    qsizetype end = m_p;
    while (end < m_n && end - m_p <= kLongest && isSpace(m_s[end].unicode())) {
        ++end;
    }
    if (end - m_p > kLongest || end >= m_n || m_s[end] != u'<' ||
        (m_keep && end + 1 < m_n && m_s[end + 1] == u'!' &&
         QStringView(m_s + end, m_n - end).startsWith(u"<![CDATA["))) {
        return false;
    }
    std::array<QChar, kLongest> lineFeeds;
    qsizetype length = 0;
    for (qsizetype i = m_p; i < end; ++i) {
        const bool crlf = m_s[i] == u'\r' && i + 1 < end && m_s[i + 1] == u'\n';
        lineFeeds[static_cast<size_t>(length++)] = m_s[i] == u'\r' ? QChar(u'\n') : m_s[i];
        i += crlf ? 1 : 0;
    }
    const QStringView read(m_s + m_p, end - m_p);
    const QStringView text(lineFeeds.data(), length);
    QString kept = m_layout.take(text);
    m_p = end;
    if (!m_keep || text == read) {
        appendText(std::move(kept));
    } else if (const TextPool::Found shared = m_layoutRead.take(read); shared.text != nullptr) {
        appendText(std::move(kept), Element::Source::shared(shared.index));
    } else {
        appendText(std::move(kept), Element::Source::own(read.toString()));
    }
    return true;
}

void Reader::characters()
{
    if (layoutRun()) {
        return;
    }
    // A run of text up to the next markup other than a CDATA section: one
    // node, its text as read with references resolved and line ends as
    // line feeds. Without the source kept a CDATA section is a node of its
    // own, as it is written back.
    const qsizetype from = m_p;
    QString text;
    qsizetype plain = m_p;
    bool exact = true;
    const auto flush = [&] {
        if (exact) {
            // The text is at most as long as what it is read from.
            const qsizetype next = m_text.indexOf(u'<', m_p);
            text.reserve((next < 0 ? m_n : next) - from);
        }
        text.append(QStringView(m_s + plain, m_p - plain));
        exact = false;
    };
    while (m_p < m_n) {
        const char16_t c = m_s[m_p].unicode();
        if (c == u'<' && (!m_keep || !at(u"<![CDATA["))) {
            break;
        }
        if (c == u'<' || c == u'&' || c == u'\r') {
            flush();
            if (c == u'<') {
                text += sectionText();
            } else if (c == u'&') {
                reference(text);
            } else {
                text.append(u'\n');
                m_p += (m_p + 1 < m_n && m_s[m_p + 1] == u'\n') ? 2 : 1;
            }
            plain = m_p;
            continue;
        }
        if (c == u'>' && m_p >= 2 && m_s[m_p - 1] == u']' && m_s[m_p - 2] == u']' && m_p - 2 >= plain) {
            fail(u"文字データの中に「]]>」があります"_s);
        }
        qsizetype units = 1;
        if ((c < 0x20 || c >= 0xD800) && !isXmlChar(codePoint(m_p, &units))) {
            fail(u"XMLで使えない文字があります"_s);
        }
        m_p += units;
    }
    const QStringView read = slice(from);
    if (exact) {
        // Nothing to resolve: only a ">" is written otherwise than it stands.
        QString kept = valueText(read);
        if (!m_keep || !read.contains(u'>')) {
            appendText(std::move(kept));
        } else {
            appendText(kept, Element::Source::own(kept));
        }
        return;
    }
    flush();
    if (m_keep) {
        appendText(valueText(std::move(text)), read);
    } else {
        appendText(valueText(std::move(text)));
    }
}

QString Reader::sectionText()
{
    const qsizetype end = m_text.indexOf(u"]]>"_s, m_p + 9);
    if (end < 0) {
        fail(u"CDATAセクションが閉じられていません"_s);
    }
    QString text;
    text.reserve(end - m_p - 9);
    for (m_p += 9; m_p < end;) {
        const char16_t d = m_s[m_p].unicode();
        qsizetype units = 1;
        if (d == u'\r') {
            text.append(u'\n');
            m_p += (m_p + 1 < end && m_s[m_p + 1] == u'\n') ? 2 : 1;
            continue;
        }
        if ((d < 0x20 || d >= 0xD800) && !isXmlChar(codePoint(m_p, &units))) {
            fail(u"XMLで使えない文字があります"_s);
        }
        text.append(QStringView(m_s + m_p, units));
        m_p += units;
    }
    m_p = end + 3;
    return text;
}

void Reader::cdata()
{
    // Reached only without the source kept: the section is a node of its own.
    const QString text = sectionText();
    appendText(text, Element::Source::own(u"<![CDATA["_s + text + u"]]>"_s));
}

void Reader::comment(bool inContent)
{
    const qsizetype from = m_p;
    const qsizetype end = m_text.indexOf(u"--"_s, m_p + 4);
    if (end < 0) {
        fail(u"コメントが閉じられていません"_s);
    }
    if (end + 2 >= m_n || m_s[end + 2] != u'>') {
        failAt(end, u"コメントの中に「--」があります"_s);
    }
    m_p += 4;
    checkCharacters(end);
    m_p = end + 3;
    if (inContent) {
        appendMarkup(m_keep ? slice(from).toString()
                            : u"<!--"_s + lineFeeds(QStringView(m_s + from + 4, end - from - 4)) + u"-->"_s);
    }
}

void Reader::checkCharacters(qsizetype end)
{
    while (m_p < end) {
        qsizetype units = 1;
        if (!isXmlChar(codePoint(m_p, &units))) {
            fail(u"XMLで使えない文字があります"_s);
        }
        m_p += units;
    }
}

QString Reader::lineFeeds(QStringView text)
{
    return text.toString().replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
}

void Reader::instruction(bool inContent)
{
    const qsizetype from = m_p;
    m_p += 2;
    const QStringView target = name();
    if (target.compare(u"xml", Qt::CaseInsensitive) == 0) {
        failAt(from, u"XML宣言が文書の先頭にありません"_s);
    }
    if (target.contains(u':')) {
        failAt(from, u"処理命令の名前に「:」があります"_s);
    }
    const qsizetype end = m_text.indexOf(u"?>"_s, m_p);
    if (end < 0) {
        fail(u"処理命令が閉じられていません"_s);
    }
    if (end > m_p && !isSpace(m_s[m_p].unicode())) {
        fail(u"処理命令の名前の後に空白がありません"_s);
    }
    skipSpace();
    const qsizetype data = std::min(m_p, end);
    checkCharacters(end);
    m_p = end + 2;
    if (!inContent) {
        return;
    }
    if (m_keep) {
        appendMarkup(slice(from).toString());
        return;
    }
    const QString text = lineFeeds(QStringView(m_s + data, end - data));
    appendMarkup(u"<?"_s + target + (text.isEmpty() ? QString() : u" "_s) + text + u"?>"_s);
}

// ---- Building the tree -----------------------------------------------------------------

std::unique_ptr<Element> Reader::newElement(QStringView name)
{
    if (const QString* pooled = m_names.take(name).text) {
        return std::unique_ptr<Element>(new Element(Element::Pooled{}, pooled));
    }
    return std::make_unique<Element>(name.toString());
}

Element& Reader::openElement(QStringView name)
{
    Element* element = nullptr;
    if (m_depth == 0) {
        m_root = newElement(name);
        element = m_root.get();
    } else {
        std::unique_ptr<Element> child = newElement(name);
        child->setParent(m_levels[m_depth - 1].element);
        element = child.get();
        children().push_back(Element::Node{std::move(child), QString(), {}, false});
    }
    if (m_levels.size() <= static_cast<size_t>(m_depth)) {
        m_levels.emplace_back();
    }
    m_levels[m_depth].element = element;
    ++m_depth;
    return *element;
}

void Reader::closeElement()
{
    Level& level = m_levels[m_depth - 1];
    closeScope();
    if (!level.children.empty()) {
        level.element->m_children.reserve(level.children.size());
        std::move(level.children.begin(), level.children.end(),
                  std::back_inserter(level.element->m_children));
        level.children.clear();
    }
    level.element = nullptr;
    --m_depth;
}

void Reader::appendText(QString text, QStringView asRead)
{
    const bool made = makes(text, asRead);
    appendText(std::move(text), made ? Element::Source() : Element::Source::own(asRead.toString()));
}

void Reader::appendText(QString text, Element::Source source)
{
    children().push_back(Element::Node{nullptr, std::move(text), std::move(source), false});
}

void Reader::appendMarkup(QString source)
{
    children().push_back(Element::Node{nullptr, std::move(source), {}, true});
}

QString Reader::valueText(QStringView text)
{
    // Places, categories and memos recur entry after entry; long texts
    // seldom do.
    constexpr qsizetype kShared = 32;
    return text.size() <= kShared ? m_values.take(text) : text.toString();
}

QString Reader::valueText(QString&& text)
{
    constexpr qsizetype kShared = 32;
    return text.size() <= kShared ? m_values.take(std::move(text)) : std::move(text);
}

void Reader::forgetSource(Element& root)
{
    std::vector<Element*> pending{&root};
    while (!pending.empty()) {
        Element* e = pending.back();
        pending.pop_back();
        if (e->m_extra) {
            e->m_extra->startTag.clear();
            e->m_extra->endTag.clear();
        }
        e->setPlainStart(false);
        for (Element::Node& node : e->m_children) {
            if (node.element) {
                pending.push_back(node.element.get());
            } else if (!node.markup) {
                node.source = {};
            }
        }
    }
}

ReadResult tooLarge(const Limits& limits)
{
    ReadResult result;
    result.error = u"XMLが大きすぎます（"_s + QString::number(limits.maxBytes) + u"バイトまで）。"_s;
    return result;
}

namespace
{

/// The encoding a document's declaration names, when its bytes begin with
/// one (the declaration is ASCII in every 8-bit encoding); empty otherwise.
QByteArray declaredEncoding(const QByteArray& bytes)
{
    const QByteArray bom("\xEF\xBB\xBF");
    const qsizetype from = bytes.startsWith(bom) ? bom.size() : 0;
    if (bytes.mid(from, 5) != "<?xml" || bytes.size() <= from + 5 ||
        !isSpace(static_cast<char16_t>(bytes.at(from + 5)))) {
        return {};
    }
    const qsizetype end = bytes.indexOf("?>", from);
    const QByteArray head = bytes.mid(from, end < 0 ? -1 : end - from);
    const qsizetype key = head.indexOf("encoding");
    qsizetype start = key < 0 ? -1 : head.indexOf('=', key) + 1;
    while (start > 0 && start < head.size() && isSpace(static_cast<char16_t>(head.at(start)))) {
        ++start;
    }
    const char quote = start > 0 && start < head.size() ? head.at(start) : '\0';
    const qsizetype close = quote == '"' || quote == '\'' ? head.indexOf(quote, start + 1) : -1;
    return close > 0 ? head.mid(start + 1, close - start - 1).trimmed() : QByteArray();
}

/// UTF-8, or a Unicode encoding of wider units, which 8-bit bytes that
/// begin with an ASCII declaration cannot be in: read as UTF-8, as before.
bool namesUnicode(const QByteArray& name)
{
    const QByteArray n = name.toLower();
    return n == "utf-8" || n == "utf8" || n.startsWith("utf-16") || n.startsWith("utf-32") ||
           n.startsWith("ucs-") || n == "unicode";
}

/// Windows' Shift-JIS under its names: read as the rest of the program
/// reads code page 932, not through another mapping of ～ and the like.
bool namesCp932(const QByteArray& name)
{
    const QByteArray n = name.toLower();
    return n == "shift_jis" || n == "shift-jis" || n == "sjis" || n == "x-sjis" || n == "windows-31j" ||
           n == "cp932" || n == "ms932" || n == "ms_kanji" || n == "csshiftjis";
}

/// The bytes through glibc iconv, strictly; nothing when a byte does not
/// convert or iconv does not know the name (`known` false then).
std::optional<QString> decodeThroughIconv(const QByteArray& name, const QByteArray& bytes, bool& known)
{
    const iconv_t cd = iconv_open("UTF-8", name.constData());
    known = cd != reinterpret_cast<iconv_t>(-1);
    if (!known) {
        return std::nullopt;
    }
    QByteArray out(bytes.size() * 4 + 16, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* to = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    const size_t done = iconv(cd, &in, &inLeft, &to, &outLeft);
    const bool flushed = done != static_cast<size_t>(-1) && iconv(cd, nullptr, nullptr, &to, &outLeft) == 0;
    iconv_close(cd);
    if (!flushed || inLeft != 0) {
        return std::nullopt;
    }
    out.truncate(to - out.data());
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(out);
    return utf8.hasError() ? std::nullopt : std::optional<QString>(text);
}

/// The bytes read as the encoding `name` says, every byte of them; nothing
/// when one does not belong to it, or the encoding is unknown (`known`).
std::optional<QString> decodeAs(const QByteArray& name, const QByteArray& bytes, bool& known)
{
    known = true;
    if (namesCp932(name)) {
        return cp932::decodesWhole(bytes) ? std::optional<QString>(cp932::decode(bytes)) : std::nullopt;
    }
    // Made for this encoding, never assigned over: Qt 6.4's decoder moved
    // into another reports no error any more and gives U+FFFD silently.
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid()) {
        return decodeThroughIconv(name, bytes, known);
    }
    QString text = decoder(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

/// The encoding a document in UTF-16 or UTF-32 shows by its byte order
/// mark or the zero bytes around its first "<"; nothing for any other.
std::optional<QStringConverter::Encoding> wideEncoding(const QByteArray& bytes)
{
    const std::optional<QStringConverter::Encoding> found = QStringConverter::encodingForData(bytes, u'<');
    if (!found || *found == QStringConverter::Utf8) {
        return std::nullopt;
    }
    return found;
}

/// A document without a declaration of another encoding that is not
/// UTF-8 as a whole: decoded as UTF-16 or UTF-32 when it shows to be one,
/// else as UTF-8 by a stream's decoder, as the reader this one took over
/// from had (a character cut short at the very end is dropped); nothing
/// when its bytes do not read so.
std::optional<QString> decodeUndeclared(const QByteArray& bytes)
{
    const std::optional<QStringConverter::Encoding> wide = wideEncoding(bytes);
    QStringDecoder decoder(wide.value_or(QStringConverter::Utf8));
    QString text = decoder(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

ReadResult refusedEncoding(const QString& reason)
{
    ReadResult refused;
    refused.error = reason;
    return refused;
}

} // namespace

qsizetype Reader::writtenLength(const Element& root)
{
    const auto tags = [](const Element& e) {
        const QString& startTag = e.startTagAsRead();
        const QString& endTag = e.endTagAsRead();
        const qsizetype start = e.plainStart() ? e.name().size() + 2 : startTag.size();
        const bool closed = !e.plainStart() && selfClosing(startTag);
        const qsizetype end = closed ? 0 : (endTag.isEmpty() ? e.name().size() + 3 : endTag.size());
        return start + end;
    };
    qsizetype total = tags(root);
    visitNodes(root, [&](const Element::Node& node) {
        if (node.element) {
            total += tags(*node.element);
        } else if (node.markup) {
            total += node.text.size();
        } else if (!node.source.isEmpty()) {
            total += node.source.size();
        } else {
            total += madeSize(node.text);
        }
    });
    return total;
}

ReadResult read(const QByteArray& bytes, const Limits& limits)
{
    if (bytes.size() > limits.maxBytes) {
        return tooLarge(limits);
    }
    // Logs and definitions are UTF-8: their text is read as such and kept,
    // so that a write gives back what was not changed. A document in another
    // encoding is read as it says and written back as made anew; one whose
    // bytes are not what it says is refused, never read with characters
    // replaced (and then saved so).
    const QByteArray bom("\xEF\xBB\xBF");
    const bool hasBom = bytes.startsWith(bom);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString source = decoder(QByteArrayView(bytes).sliced(hasBom ? bom.size() : 0));
    const bool utf8 = !decoder.hasError();
    const QByteArray declared = hasBom ? QByteArray() : declaredEncoding(bytes);
    std::optional<QString> other;
    if (!declared.isEmpty() && !namesUnicode(declared) && !wideEncoding(bytes)) {
        bool known = true;
        other = decodeAs(declared, bytes, known);
        const QString name = QString::fromLatin1(declared);
        if (!known) {
            return refusedEncoding(u"XML宣言の文字コード「"_s + name + u"」は読めません。"_s);
        }
        if (!other) {
            return refusedEncoding(u"XMLの中身が、宣言する文字コード「"_s + name +
                                   u"」として読めません（別の文字コードで保存されています）。"_s);
        }
        if (utf8 && *other == source) {
            // ASCII alone, as UTF-8 reads it: kept as read.
            other.reset();
        }
    } else if (!utf8) {
        other = decodeUndeclared(bytes);
        if (!other) {
            return refusedEncoding(u"XMLの形式が正しくありません（1行 1列: 文字コードを読み取れません）。"_s);
        }
    }
    if (other) {
        if (other->startsWith(QChar(0xFEFF))) {
            other->remove(0, 1);
        }
        return Reader::read(*other, false, limits);
    }
    ReadResult kept = Reader::read(source, true, limits);
    if (!kept.ok()) {
        return kept;
    }
    if (kept.prolog.size() + Reader::writtenLength(*kept.root) + kept.epilog.size() != source.size()) {
        Reader::forgetSource(*kept.root);
        kept.prolog = defaultProlog();
        kept.epilog.clear();
        return kept;
    }
    if (hasBom) {
        kept.prolog.prepend(QChar(0xFEFF));
    }
    return kept;
}

} // namespace XmlTree
