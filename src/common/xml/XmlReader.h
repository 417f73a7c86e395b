#pragma once

// The XML parser of XmlTree: whatever reads bytes into the tree (encoding,
// tokens, bounds, references), in XmlReader.cpp. An internal header of the
// tree's two files; everyone else reads through XmlTree::read and readFile.
//
// A parser of our own, not Qt's QXmlStreamReader, for what that reader
// cannot do for us:
// - Speed. It compares every attribute of an element with every one before
//   it: an element of 100,000 attributes took 173 s. And it spent most of an
//   opening's XML time tokenising. This one reads in one pass over the
//   decoded text, checks attributes and namespace declarations through
//   hashes (linear time), and shares element names and the layout blanks of
//   a log between trees (TextPool).
// - The source. It gives values, not the characters they were read from.
//   Here every node keeps what it was read from where a write would not make
//   it again (tags as written, references, CDATA sections, line ends,
//   blanks), so that a file read and written back changes only where the
//   program changed it, byte for byte (read() counts what a write would
//   give back against the source before it relies on that).
// - Bounds and encodings. Nesting depth and size are bounded (Limits) and a
//   document type declaration is refused, so no entity is declared or
//   expanded; what passes a bound is refused with a message. A document is
//   decoded strictly as it declares, Shift-JIS under any of its names as the
//   rest of the program reads code page 932, and bytes that do not belong to
//   the encoding refuse it rather than being replaced.
//
// It takes and refuses what Qt's reader takes and refuses: the table test
// XmlReadAsTheStreamReader.SameTreeOrBothRefuse (tests/common/xmltree_test.cpp)
// reads each document with both and compares the elements, attributes, texts
// and markup. bench/xml_bench.cpp measures it.

#include "common/xml/XmlTree.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace XmlTree
{

/// The refusal of a document over the size bound.
ReadResult tooLarge(const Limits& limits);

// ---- Shared with the tree (XmlTree.cpp) ------------------------------------------------

/// Every node below `root` in document order, walked without recursion: a
/// tree built by code has no depth bound.
template <typename F> void visitNodes(const Element& root, F&& visit)
{
    std::vector<std::pair<const Element*, qsizetype>> stack{{&root, 0}};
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

/// Texts that recur in every tree of the program, one copy of each: the
/// element names (a log repeats a dozen names ten thousand times) and the
/// layout runs between its tags as read. Bounded, so that documents of
/// made-up names cannot make it grow without end; past the bound an element
/// or node keeps a copy of its own.
class TextPool
{
public:
    // Never destroyed: trees may outlive any static of this file.
    static TextPool& names()
    {
        static TextPool* pool = new TextPool(16384, 1 << 20, false);
        return *pool;
    }
    /// Its texts are also found by number (at()), as a node's source names them.
    static TextPool& layout()
    {
        static TextPool* pool = new TextPool(4096, 1 << 16, true);
        return *pool;
    }

    struct Found {
        /// Null when the pool is full.
        const QString* text = nullptr;
        uint32_t index = 0;
    };
    /// The pool's copy of the text.
    Found find(QStringView text)
    {
        QString key = text.toString();
        const std::lock_guard lock(m_mutex);
        if (const auto found = m_texts.find(key); found != m_texts.end()) {
            return {&found->first, found->second};
        }
        if (m_texts.size() >= m_maxTexts || m_characters + key.size() > m_maxCharacters) {
            return {};
        }
        m_characters += key.size();
        const auto index = static_cast<uint32_t>(m_texts.size());
        const QString* kept = &m_texts.emplace(std::move(key), index).first->first;
        if (m_byIndex) {
            m_byIndex[index].store(kept, std::memory_order_release);
        }
        return {kept, index};
    }

    /// The text of that number, which find() gave.
    const QString& at(uint32_t index) const { return *m_byIndex[index].load(std::memory_order_acquire); }

private:
    TextPool(size_t maxTexts, qsizetype maxCharacters, bool numbered)
        : m_maxTexts(maxTexts), m_maxCharacters(maxCharacters),
          m_byIndex(numbered ? std::make_unique<std::atomic<const QString*>[]>(maxTexts) : nullptr)
    {
    }

    const size_t m_maxTexts;
    const qsizetype m_maxCharacters;
    struct Hash {
        size_t operator()(const QString& s) const { return qHash(s); }
    };
    std::mutex m_mutex;
    // A node-based map: the texts never move.
    std::unordered_map<QString, uint32_t, Hash> m_texts;
    qsizetype m_characters = 0;
    /// Read without the lock: a number is given out only once its text is here.
    const std::unique_ptr<std::atomic<const QString*>[]> m_byIndex;
};

// What a write makes of a text (the writer, XmlTree.cpp): the reader keeps
// a node's source only where a write would not make it again.

/// The length of what a write makes of the text, nothing made.
qsizetype madeSize(const QString& text);
/// Whether a write makes `read` of the text, nothing made.
bool makes(const QString& text, QStringView read);
bool selfClosing(const QString& tag);

} // namespace XmlTree
