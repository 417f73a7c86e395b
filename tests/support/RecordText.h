#pragma once

#include "common/failure/VbError.h"
#include "shell/UsedItem.h"

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <functional>

/// Small builders and readers the record books' tests share: INI text of a
/// record, the number of a raised error, a picker candidate.
namespace testsupport
{

using Keys = QList<QPair<QString, QString>>;

/// The number of the VbError `body` raises; 0 when it raises none.
inline int32_t errorNumberOf(const std::function<void()>& body)
{
    try {
        body();
    } catch (const VbError& e) {
        return e.err().Number;
    }
    return 0;
}

/// One section of an INI text, keys in the order given.
inline QString Section(const QString& name, const Keys& keys)
{
    QString text = u'[' + name + QStringLiteral("]\n");
    for (const auto& [key, value] : keys) {
        text += key + u'=' + value + u'\n';
    }
    return text;
}

/// A picker candidate of 300 ml in one piece, named after its section:
/// maker "メーカー<section>", item "添加剤<section>".
inline UsedItemRecord Candidate(const QString& section, float use, bool checked, bool regist = false)
{
    UsedItemRecord r;
    r.Maker = QStringLiteral("メーカー") + section;
    r.ItemName = QStringLiteral("添加剤") + section;
    r.Quantity = 300;
    r.Unit = QStringLiteral("ml");
    r.Count = 1;
    r.Use = use;
    r.Section = section;
    r.Checked = checked;
    r.Regist = regist;
    return r;
}

/// The value on the line "name=" of a generated page's text (lines CR LF);
/// "<no line>" when there is none.
inline QString PageLine(const QString& pageText, const QString& name)
{
    for (const QString& l : pageText.split(QStringLiteral("\r\n"))) {
        if (l.startsWith(name + u'=')) {
            return l.mid(name.size() + 1);
        }
    }
    return QStringLiteral("<no line>");
}

} // namespace testsupport
