#pragma once

#include <QFont>
#include <QString>

/// The text of the input forms: "ＭＳ Ｐゴシック" 9.75 pt, as the forms were
/// designed (the name is substituted at display). The other windows keep
/// the program's 9 pt.
inline QFont FormFont()
{
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPointSizeF(9.75);
    return font;
}
