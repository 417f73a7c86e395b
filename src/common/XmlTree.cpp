#include "XmlTree.h"

#include "StoredFile.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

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
        const Element::Node& node = element->children()[next++];
        visit(node);
        if (node.element) {
            stack.emplace_back(node.element.get(), 0);
        }
    }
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

void Element::setAttribute(const QString& name, const QString& value)
{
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
        if (!node.element) {
            out += node.text;
        }
    });
    return out;
}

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

Element& Element::appendElement(const QString& name)
{
    auto child = std::make_unique<Element>(name);
    child->m_parent = this;
    Element& ref = *child;
    m_children.push_back(Node{std::move(child), QString()});
    return ref;
}

void Element::appendText(const QString& text)
{
    if (!m_children.empty() && !m_children.back().element) {
        m_children.back().text += text;
        return;
    }
    m_children.push_back(Node{nullptr, text});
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
    ReadResult result;
    if (bytes.size() > limits.maxBytes) {
        return tooLarge(limits);
    }
    QXmlStreamReader reader(bytes);
    // Declared entities would be expanded: only the five of XML itself are taken.
    reader.setEntityExpansionLimit(0);
    std::unique_ptr<Element> root;
    Element* current = nullptr;
    int depth = 0;
    auto refuse = [&result](const QString& why) {
        result.root.reset();
        result.error = why;
        return std::move(result);
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return refuse(u"XMLに文書型宣言(DTD)があるため読み込めません。"_s);
        case QXmlStreamReader::EntityReference:
            return refuse(u"XMLに定義されていない実体参照があります。"_s);
        case QXmlStreamReader::StartElement: {
            if (++depth > limits.maxDepth) {
                return refuse(u"XMLの入れ子が深すぎます（"_s + QString::number(limits.maxDepth) +
                              u"段まで）。"_s);
            }
            const QString name = reader.qualifiedName().toString();
            Element* element = nullptr;
            if (current == nullptr) {
                root = std::make_unique<Element>(name);
                element = root.get();
            } else {
                element = &current->appendElement(name);
            }
            for (const QXmlStreamAttribute& a : reader.attributes()) {
                element->setAttribute(a.qualifiedName().toString(), a.value().toString());
            }
            current = element;
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            current = current != nullptr ? const_cast<Element*>(current->parent()) : nullptr;
            break;
        case QXmlStreamReader::Characters:
            if (current != nullptr) {
                current->appendText(reader.text().toString());
            }
            break;
        default:
            break;
        }
    }
    if (reader.hasError() || !root) {
        const QString why = reader.hasError() ? reader.errorString() : u"要素がありません"_s;
        return refuse(u"XMLの形式が正しくありません（"_s + QString::number(reader.lineNumber()) + u"行 "_s +
                      QString::number(reader.columnNumber()) + u"列: "_s + why + u"）。"_s);
    }
    result.root = std::move(root);
    return result;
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

QByteArray write(const Element& root)
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    std::vector<std::pair<const Element*, size_t>> stack{{&root, 0}};
    writer.writeStartElement(root.name());
    for (const auto& [key, value] : root.attributes()) {
        writer.writeAttribute(key, value);
    }
    while (!stack.empty()) {
        auto& [element, next] = stack.back();
        if (next == element->children().size()) {
            writer.writeEndElement();
            stack.pop_back();
            continue;
        }
        const Element::Node& node = element->children()[next++];
        if (!node.element) {
            writer.writeCharacters(node.text);
            continue;
        }
        writer.writeStartElement(node.element->name());
        for (const auto& [key, value] : node.element->attributes()) {
            writer.writeAttribute(key, value);
        }
        stack.emplace_back(node.element.get(), 0);
    }
    writer.writeEndDocument();
    return out;
}

} // namespace XmlTree
