#include "catalog/CatalogNames.h"

#include "common/failure/Platform.h"
#include "common/text/cp932.h"

#include <QStringList>

#include <cstdint>
#include <limits>

using namespace Qt::StringLiterals;

namespace mItemEditor
{

namespace
{

QString label(NameKind kind)
{
    switch (kind) {
    case NameKind::Category:
        return u"カテゴリー名"_s;
    case NameKind::SubCategory:
        return u"サブカテゴリー名"_s;
    case NameKind::ItemName:
        return u"アイテム名"_s;
    case NameKind::Shop:
        return u"ショップ名"_s;
    case NameKind::Unit:
        return u"単位"_s;
    case NameKind::Maker:
        return u"メーカー名"_s;
    case NameKind::URI:
        return u"関連URI"_s;
    }
    return QString();
}

bool isIniBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool hasLineBreak(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

} // namespace

QString NameProblem(NameKind kind, const QString& name, bool required)
{
    const bool freeText = kind == NameKind::Maker || kind == NameKind::URI;
    if (!freeText) {
        // Blanks only would be trimmed away by the INI layer and then name
        // nothing, so it is refused even where an empty name may pass.
        const bool blank = name.trimmed().isEmpty();
        if (blank && (required || !name.isEmpty())) {
            return label(kind) + u"が入力されていません。"_s;
        }
    }
    if (name.isEmpty()) {
        return QString();
    }
    // "<>" separates the fields and list entries, a line break would end the
    // INI line; "=" and the brackets end a key or a section name, and the
    // brackets also frame the unit and the shop kind in "[kind] name".
    if (freeText) {
        if (name.contains(u"<>"_s) || hasLineBreak(name)) {
            return label(kind) + u"「"_s + name + u"」には「<>」や改行は使えません。"_s;
        }
        return QString();
    }
    if (name.contains(u"<>"_s) || name.contains(u'=') || name.contains(u'[') || name.contains(u']') ||
        hasLineBreak(name)) {
        return label(kind) + u"「"_s + name + u"」には「<>」「=」「[」「]」や改行は使えません。"_s;
    }
    // A leading ";" makes a key line a comment, and the INI layer trims
    // blanks around names and values, so " オイル" would overwrite the keys
    // of "オイル": the name would not come back as it was typed.
    if (name.front() == u';') {
        return label(kind) + u"「"_s + name + u"」は「;」で始めることはできません。"_s;
    }
    if (isIniBlank(name.front()) || isIniBlank(name.back())) {
        return label(kind) + u"「"_s + name + u"」の前後に空白は使えません。"_s;
    }
    // The quantity field is split at blanks when it is read.
    if (kind == NameKind::Unit && name.contains(u' ')) {
        return label(kind) + u"「"_s + name + u"」には空白は使えません。"_s;
    }
    return QString();
}

bool CheckName(NameKind kind, const QString& name, bool required)
{
    const QString problem = NameProblem(kind, name, required);
    if (problem.isEmpty()) {
        return true;
    }
    MsgBox(problem, platform::MsgIcon::Exclamation);
    return false;
}

QString ItemProblem(const QString& category, const QString& subCategory, const QString& maker,
                    const QString& name, const QString& unit, const QString& uri, bool nameRequired)
{
    QString problem;
    if (!category.isEmpty()) {
        problem = NameProblem(NameKind::Category, category);
    }
    if (problem.isEmpty()) {
        problem = NameProblem(NameKind::SubCategory, subCategory);
    }
    if (problem.isEmpty()) {
        problem = NameProblem(NameKind::Maker, maker, false);
    }
    if (problem.isEmpty()) {
        problem = NameProblem(NameKind::ItemName, name, nameRequired);
    }
    if (problem.isEmpty()) {
        problem = NameProblem(NameKind::Unit, unit, false);
    }
    if (problem.isEmpty()) {
        problem = NameProblem(NameKind::URI, uri, false);
    }
    return problem;
}

QString ItemLengthProblem(const QString& maker, const QString& name, const QString& quantity,
                          const QString& price, const QString& uri)
{
    const QString largest =
        QStringList{maker, name, quantity, price, uri, QString::number(std::numeric_limits<int32_t>::max())}
            .join(u"<>"_s);
    if (cp932::byteLength(largest) <= kMaxItemValueBytes) {
        return QString();
    }
    return u"アイテムが長すぎます。\r\nメーカー・名前・内容量・標準価格・関連URIを合わせて、"_s +
           u"アイテムファイルに保存できる長さを超えています。"_s;
}

} // namespace mItemEditor
