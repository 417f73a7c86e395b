#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

/// Every XML the program reads (the prefecture list, part definitions,
/// exchange logs, web replies) comes through this reader: a stream reader
/// with a bound on nesting depth and on size, which expands no entities and
/// refuses a document type declaration. What passes a bound is refused with
/// a message, never parsed on: a deeply nested file neither hangs the window
/// nor runs the stack out. The result is a small tree of our own.
namespace XmlTree
{

struct Limits {
    /// Deepest element nesting taken; the root element is depth 1.
    int maxDepth = 64;
    /// Largest document taken, in bytes.
    qint64 maxBytes = 8 * 1024 * 1024;
};

/// One element with its attributes and its children (elements and text, in
/// document order). Names are the names as written, prefix included.
class Element
{
public:
    explicit Element(QString name) : m_name(std::move(name)) {}
    ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const QString& name() const { return m_name; }
    const Element* parent() const { return m_parent; }

    QString attribute(const QString& name, const QString& fallback = {}) const;
    void setAttribute(const QString& name, const QString& value);
    const QList<std::pair<QString, QString>>& attributes() const { return m_attributes; }

    /// All text inside the element, its descendants' included, in order.
    QString text() const;

    /// The child elements, or those of that name, in order.
    std::vector<const Element*> childElements(const QString& name = {}) const;
    /// Every element below this one of that name, in document order.
    std::vector<const Element*> descendants(const QString& name) const;

    Element& appendElement(const QString& name);
    void appendText(const QString& text);

    /// A child: an element, or a text when `element` is null.
    struct Node {
        std::unique_ptr<Element> element;
        QString text;
    };
    const std::vector<Node>& children() const { return m_children; }

private:
    QString m_name;
    Element* m_parent = nullptr;
    QList<std::pair<QString, QString>> m_attributes;
    std::vector<Node> m_children;
};

struct ReadResult {
    /// The root element; null when the document was refused.
    std::unique_ptr<Element> root;
    /// Why it was refused, in words for the user.
    QString error;
    bool ok() const { return root != nullptr; }
};

ReadResult read(const QByteArray& bytes, const Limits& limits = {});
/// Reads a file, refusing one over the size bound before reading it.
ReadResult readFile(const QString& path, const Limits& limits = {});

/// The document as UTF-8 with an XML declaration, indented.
QByteArray write(const Element& root);

} // namespace XmlTree
