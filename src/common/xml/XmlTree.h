#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

/// Every XML the program reads (the prefecture list, part definitions,
/// exchange logs, web replies) comes through this reader: a stream reader
/// with a bound on nesting depth and on size, which expands no entities and
/// refuses a document type declaration. What passes a bound is refused with
/// a message, never parsed on: a deeply nested file neither hangs the window
/// nor runs the stack out. The result is a small tree of our own. The
/// parser, and why it is one of our own: XmlReader.h.
///
/// The tree remembers the characters every node was read from, and a write
/// gives them back unchanged where the node was not changed (attributes,
/// namespace declarations, comments, entity references, blanks), so a file
/// read and written again changes only where the program changed it.
namespace XmlTree
{

struct Limits {
    /// Deepest element nesting taken; the root element is depth 1.
    int maxDepth = 64;
    /// Largest document taken, in bytes.
    qint64 maxBytes = 8 * 1024 * 1024;
    friend bool operator==(const Limits&, const Limits&) = default;
};

/// One element with its attributes and its children (elements and text, in
/// document order). Names are the names as written, prefix included.
class Element
{
public:
    explicit Element(QString name);
    ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const QString& name() const { return *m_name; }
    const Element* parent() const { return parentElement(); }
    Element* parent() { return parentElement(); }

    /// Attributes as read, namespace declarations ("xmlns", "xmlns:p") among them.
    QString attribute(const QString& name, const QString& fallback = {}) const;
    void setAttribute(const QString& name, const QString& value);
    const QList<std::pair<QString, QString>>& attributes() const;

    /// All text inside the element, its descendants' included, in order.
    QString text() const;
    /// Makes one text the element's only child.
    void setText(const QString& text);

    /// The child elements, or those of that name, in order.
    std::vector<const Element*> childElements(const QString& name = {}) const;
    std::vector<Element*> childElements(const QString& name = {});
    /// The first child element of that name; null when there is none.
    const Element* firstChild(const QString& name) const;
    Element* firstChild(const QString& name);
    /// Every element below this one of that name, in document order.
    std::vector<const Element*> descendants(const QString& name) const;
    std::vector<Element*> descendants(const QString& name);

    Element& appendElement(const QString& name);
    /// A text child of its own; a text of blanks, tabs and line ends alone
    /// is written as it is (layout), any other with its markup escaped.
    void appendText(const QString& text);

    /// Takes a child element out of the tree, the text around it staying;
    /// null when it is no child of this one. Gives back where it stood.
    std::unique_ptr<Element> takeChild(const Element* child, size_t* position = nullptr);
    /// Puts an element taken out back at the place it stood.
    void insertChild(size_t position, std::unique_ptr<Element> child);
    /// A text child of its own at `position`, as appendText makes one.
    void insertText(size_t position, const QString& text);
    /// Removes the child at `position` when it is a text of blanks, tabs and
    /// line ends alone; false (nothing removed) otherwise.
    bool removeLayoutText(size_t position);

    /// The characters a text was read from where a write would not make
    /// them again from its `text` (line ends as CRs, a reference, a CDATA
    /// section, a ">" as it stood); empty where it would (a write makes
    /// layout as it is and escapes any other text) and for a text made by
    /// code. The layout of a log is one shared copy for every tree; any
    /// other is the node's own.
    class Source
    {
    public:
        Source() = default;
        ~Source()
        {
            if (m_ref & kOwn) {
                release();
            }
        }
        Source(Source&& other) noexcept : m_ref(std::exchange(other.m_ref, 0)) {}
        Source& operator=(Source&& other) noexcept;
        Source(const Source&) = delete;
        Source& operator=(const Source&) = delete;

        bool isEmpty() const { return m_ref == 0; }
        const QString& get() const;
        operator const QString&() const { return get(); }
        qsizetype size() const { return get().size(); }

    private:
        friend class Reader;
        /// A layout run of the pool of layout runs, by its number there.
        static Source shared(uint32_t index);
        static Source own(QString text);
        void release();
        static constexpr uint32_t kOwn = 0x80000000;
        /// 0 for none; kOwn and the number of the node's own text; else one
        /// more than the number of a layout run in the pool.
        uint32_t m_ref = 0;
    };

    /// A child: an element, or else a text or (`markup`) a comment or
    /// processing instruction, whose `text` is the markup as read.
    struct Node {
        std::unique_ptr<Element> element;
        QString text;
        Source source;
        bool markup = false;
    };
    /// The children in order. A value element's one text is kept inside
    /// the element: a log of thousands of values makes and frees no list
    /// for each.
    class Nodes
    {
    public:
        using value_type = Node;
        Nodes() = default;
        ~Nodes();
        Nodes(Nodes&& other) noexcept;
        Nodes& operator=(Nodes&& other) noexcept;

        qsizetype size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        Node* begin() { return data(); }
        Node* end() { return data() + m_size; }
        const Node* begin() const { return data(); }
        const Node* end() const { return data() + m_size; }
        Node& operator[](qsizetype i) { return data()[i]; }
        const Node& operator[](qsizetype i) const { return data()[i]; }
        Node& front() { return data()[0]; }
        const Node& front() const { return data()[0]; }

        void reserve(qsizetype capacity);
        void push_back(Node&& node);
        void insert(Node* at, Node&& node);
        void erase(Node* at);
        void clear();

    private:
        Node* data() { return m_heap != nullptr ? m_heap : std::launder(reinterpret_cast<Node*>(m_inline)); }
        const Node* data() const
        {
            return m_heap != nullptr ? m_heap : std::launder(reinterpret_cast<const Node*>(m_inline));
        }
        /// Moves the nodes into `other`, which is empty.
        void moveTo(Nodes& other) noexcept;

        alignas(Node) unsigned char m_inline[sizeof(Node)];
        Node* m_heap = nullptr;
        uint32_t m_size = 0;
        uint32_t m_capacity = 1;
    };
    const Nodes& children() const { return m_children; }

private:
    friend class Reader;
    friend class Writer;

    /// What few elements have: attributes, tags not as a write makes them.
    struct Extra {
        QList<std::pair<QString, QString>> attributes;
        /// The start and end tags as read; empty when made by code or
        /// changed, and when a write makes them again: an end tag that is
        /// "</" + name + ">", a start tag that is "<" + name + ">"
        /// (plainStart()).
        QString startTag;
        QString endTag;
    };
    Extra& extra();
    const QString& startTagAsRead() const;
    const QString& endTagAsRead() const;

    /// An element named with a name of the pool of names (TextPool).
    struct Pooled {
    };
    Element(Pooled, const QString* name) : m_name(name) {}

    static constexpr quintptr kPlainStart = 1;
    static constexpr quintptr kOwnsName = 2;
    Element* parentElement() const { return reinterpret_cast<Element*>(m_parentAndFlags & ~quintptr(3)); }
    void setParent(Element* parent)
    {
        m_parentAndFlags = reinterpret_cast<quintptr>(parent) | (m_parentAndFlags & 3);
    }
    /// The start tag read was "<" + name + ">".
    bool plainStart() const { return (m_parentAndFlags & kPlainStart) != 0; }
    void setPlainStart(bool plain)
    {
        m_parentAndFlags = (m_parentAndFlags & ~kPlainStart) | (plain ? kPlainStart : 0);
    }

    // A log holds elements by the ten thousand: each is kept small, and
    // most need no Extra.
    /// The name: one shared copy of each in the pool of names, or the
    /// element's own (kOwnsName) once the pool is full.
    const QString* m_name;
    /// The parent, with the flags kPlainStart and kOwnsName in the lowest bits.
    quintptr m_parentAndFlags = 0;
    std::unique_ptr<Extra> m_extra;
    Nodes m_children;
};

struct ReadResult {
    /// The root element; null when the document was refused.
    std::unique_ptr<Element> root;
    /// Why it was refused, in words for the user.
    QString error;
    /// What stands before and after the root as read (the declaration,
    /// comments, line ends, a byte order mark), for writing it back.
    QString prolog;
    QString epilog;
    bool ok() const { return root != nullptr; }
};

ReadResult read(const QByteArray& bytes, const Limits& limits = {});
/// Reads a file, refusing one over the size bound before reading it.
ReadResult readFile(const QString& path, const Limits& limits = {});
/// Reads the file now (the work of a read ahead, ReadAhead) for the next
/// readFile of the same path, whichever thread that comes from: it takes the
/// tree while the file is still as it was read, and reads the file itself
/// otherwise.
void readAhead(const QString& path, const Limits& limits = {});

/// The declaration a document made by code gets, with a line end.
QString defaultProlog();

/// The document as UTF-8: the prolog, the root, the epilog. Nodes read and
/// not changed since are written as they were read; a declaration naming
/// another encoding is written naming UTF-8, so that it matches the bytes.
QByteArray write(const Element& root, const QString& prolog = defaultProlog(), const QString& epilog = {});

/// The layout of the exchange logs, which the program and the converter both
/// write: a CR alone ends a line, tabs indent, and a log begins with
/// logDeclaration(). Nodes added to a tree read from a file take the same
/// layout, so a changed log looks like a new one where it changed.
namespace Layout
{
/// `<?xml version="1.0" encoding= "UTF-8" ?>` and CR LF.
QString logDeclaration();
/// What follows the root: CR LF.
QString logEnd();
/// A new log's root with its `Version` (Major "1", Minor `minor`: "1" for
/// the program's logs, "0" for converted ones, which the program upgrades).
std::unique_ptr<Element> newLog(const QString& rootTag, const QString& minor);
/// A child of the root: CR TAB, the element, CR; inside it CR TAB, so that
/// its values can follow.
Element& appendBlock(Element& parent, const QString& name);
/// A value of a block: TAB, the element holding `value`, CR TAB.
Element& appendValue(Element& block, const QString& name, const QString& value);
} // namespace Layout

} // namespace XmlTree
