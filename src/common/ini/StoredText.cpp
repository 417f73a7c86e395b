#include "common/ini/StoredText.h"

#include "common/ini/mIniFile.h"
#include "common/text/cp932.h"

using namespace Qt::StringLiterals;

namespace StoredText
{

bool IsControl(QChar c)
{
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

QString WithoutPhotoSeparator(const QString& comment)
{
    QString out;
    out.reserve(comment.size());
    for (const QChar c : comment) {
        if (c != u'$' || !out.endsWith(u'$')) {
            out += c;
        }
    }
    return out;
}

QString InStoredForm(const QString& text)
{
    QString out = text;
    out.replace(QChar(0x00A5), QChar(0xFFE5));
    out.replace(QChar(0x203E), QChar(0xFFE3));
    return out;
}

QString MemoToStored(const QString& text)
{
    return mIniFile::JoinLines(text);
}

QString StoredToMemo(const QString& stored)
{
    return stored.split(u"<>"_s).join(u'\n');
}

QString FitMemo(const QString& text, qsizetype maxBytes)
{
    // Nothing CP932 cannot hold is kept, so nothing turns into "?".
    const QString typed = InStoredForm(text);
    QString kept;
    kept.reserve(typed.size());
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed.at(i);
        QString piece(c);
        if (c.isHighSurrogate() && i + 1 < typed.size()) {
            piece += typed.at(++i);
        }
        if (c == u'\n' || (!IsControl(c) && cp932::canEncode(piece))) {
            kept += piece;
        }
    }
    // A line break is stored as "<>": standing in for it with a two-byte
    // character lets the common cut count it so. Every kept character is one
    // UTF-16 unit either way, so the cut's length is the length to keep.
    QString measured = kept;
    measured.replace(u'\n', QChar(0x3013));
    return kept.left(cp932::truncateText(measured, maxBytes).size());
}

} // namespace StoredText
