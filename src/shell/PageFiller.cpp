#include "shell/PageFiller.h"

#include "common/files/ProgramFolder.h"
#include "common/files/StoredFile.h"
#include "common/files/StoredPath.h"
#include "shell/mRovanaPages.h"

#include <QDir>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace
{

/// The name between the braces, without them.
QString keyOf(const QString& placeholder)
{
    if (placeholder.size() >= 2 && placeholder.startsWith(u'{') && placeholder.endsWith(u'}')) {
        return placeholder.mid(1, placeholder.size() - 2);
    }
    return placeholder;
}

bool isNameChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'.' || c == u'-';
}

/// Escapes for text and attribute values alike; line breaks are left alone.
void appendEscaped(QString& out, QStringView text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;"_s;
            break;
        case u'<':
            out += u"&lt;"_s;
            break;
        case u'>':
            out += u"&gt;"_s;
            break;
        case u'"':
            out += u"&quot;"_s;
            break;
        case u'\'':
            out += u"&#39;"_s;
            break;
        default:
            out += c;
        }
    }
}

} // namespace

void PageFiller::setText(const QString& placeholder, const QString& value)
{
    m_values.insert(keyOf(placeholder), escapeText(value));
}

void PageFiller::setLines(const QString& placeholder, const QString& stored, const QString& joiner)
{
    m_values.insert(keyOf(placeholder), linesMarkup(stored, joiner));
}

void PageFiller::setFileUrl(const QString& placeholder, const QString& localPath)
{
    m_values.insert(keyOf(placeholder), fileUrl(localPath));
}

void PageFiller::setProgramPath(const QString& placeholder, const QString& path)
{
    // ConvFilePath leaves "&" and "'" as they are; escape them for the attribute.
    QString out;
    appendEscaped(out, mRovana::ConvFilePath(path));
    m_values.insert(keyOf(placeholder), out);
}

void PageFiller::setMarkup(const QString& placeholder, const QString& markup)
{
    m_values.insert(keyOf(placeholder), markup);
}

bool PageFiller::contains(const QString& placeholder) const
{
    return m_values.contains(keyOf(placeholder));
}

QString PageFiller::fill(const QString& templateText) const
{
    QString out;
    out.reserve(templateText.size() + templateText.size() / 4);
    const qsizetype n = templateText.size();
    qsizetype copied = 0; // templateText[copied, i) is still to be appended
    qsizetype i = 0;
    while (i < n) {
        if (templateText.at(i) != u'{') {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && isNameChar(templateText.at(j))) {
            ++j;
        }
        if (j == i + 1 || j >= n || templateText.at(j) != u'}') {
            // Not a placeholder ("{" in CSS, "{ a }"): a later "{" may start one.
            i = j > i + 1 ? j : i + 1;
            continue;
        }
        const auto it = m_values.constFind(templateText.sliced(i + 1, j - i - 1));
        if (it == m_values.constEnd()) {
            i = j + 1; // unknown: stays as it is
            continue;
        }
        out += QStringView(templateText).sliced(copied, i - copied);
        out += it.value();
        i = j + 1;
        copied = i;
    }
    out += QStringView(templateText).sliced(copied);
    return out;
}

QString PageFiller::escapeText(const QString& text)
{
    QString out;
    out.reserve(text.size() + 16);
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n') {
            continue;
        }
        appendEscaped(out, QStringView(text).sliced(start, i - start));
        out += u"<br />"_s;
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') {
            ++i; // CR LF is one break
        }
        start = i + 1;
    }
    appendEscaped(out, QStringView(text).sliced(start));
    return out;
}

QString PageFiller::linesMarkup(const QString& stored, const QString& joiner)
{
    if (stored.isEmpty()) {
        return {};
    }
    const QStringList lines = joiner.isEmpty() ? QStringList{stored} : stored.split(joiner);
    QString out;
    for (const QString& line : lines) {
        out += escapeText(line) + u"<br />"_s;
    }
    return out;
}

QString PageFiller::fileUrl(const QString& localPath)
{
    if (localPath.isEmpty()) {
        return {};
    }
    // A relative path is a stored one (".\Photos\a.jpg"): its backslashes
    // separate, and a Windows drive path names nothing here.
    const QString absolute = QDir::isAbsolutePath(localPath) ? localPath : StoredPath::toNative(localPath);
    if (absolute.isEmpty()) {
        return {};
    }
    // A FIFO or a device is no picture: the web view would wait on it for
    // ever, and the window's close with it. A folder shows nothing either.
    const QString clean = QDir::cleanPath(absolute);
    const StoredFile::Kind kind = StoredFile::kind(clean);
    if (kind == StoredFile::Kind::Folder || kind == StoredFile::Kind::Special) {
        return {};
    }
    // FullyEncoded: blanks, "#", "%" and non-ASCII names as percent escapes, so
    // the URL survives a CP932 page unchanged.
    QString out;
    appendEscaped(out, QUrl::fromLocalFile(ResolvePath(clean)).toString(QUrl::FullyEncoded));
    return out;
}

std::optional<PageFiller::Block> PageFiller::splitBlock(const QString& text, const QString& beginMarker,
                                                        const QString& endMarker)
{
    const qsizetype b = text.indexOf(beginMarker);
    if (b < 0) {
        return std::nullopt;
    }
    const qsizetype innerStart = b + beginMarker.size();
    const qsizetype e = text.indexOf(endMarker, innerStart);
    if (e < 0) {
        return std::nullopt;
    }
    return Block{text.left(b), text.sliced(innerStart, e - innerStart), text.sliced(e + endMarker.size())};
}
