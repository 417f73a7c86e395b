/*
 * Turns error numbers into Japanese texts, throws them as VbError, and turns a caught exception
 * back into the ErrObject that the traps log or show.
 */
#include "common/failure/VbError.h"

#include "common/files/ProgramFolder.h"

using namespace Qt::StringLiterals;

QString StandardErrorDescription(int32_t number)
{
    switch (number) {
    case vberr::InvalidCall:
        return u"プロシージャの呼び出し、または引数が不正です。"_s;
    case vberr::Overflow:
        return u"オーバーフローしました。"_s;
    case vberr::SubscriptOutOfRange:
        return u"インデックスが有効範囲にありません。"_s;
    case vberr::TypeMismatch:
        return u"型が一致しません。"_s;
    case vberr::BadFileName:
        return u"ファイル名または番号が不正です。"_s;
    case vberr::FileNotFound:
        return u"ファイルが見つかりません。"_s;
    case vberr::PermissionDenied:
        return u"書き込みできません。"_s;
    case vberr::PathFileAccess:
        return u"パス名が無効です。"_s;
    case vberr::PathNotFound:
        return u"パスが見つかりません。"_s;
    case vberr::ObjectRequired:
        return u"オブジェクトが必要です。"_s;
    case vberr::SaveError:
        return u"ファイルへの保存中にエラーが発生しました。"_s;
    // InvalidPicture (481) and BookingRefused (32001) have no case and land here, so raising them
    // needs a description to say anything specific.
    default:
        return u"アプリケーション定義またはオブジェクト定義のエラーです。"_s;
    }
}

void Raise(int32_t number, const QString& description, const QString& source)
{
    throw VbError(ErrObject{number, description.isEmpty() ? StandardErrorDescription(number) : description,
                            source.isEmpty() ? AppTitle() : source});
}

ErrObject ErrFromException(const std::exception& e)
{
    // Tested first because what() of a VbError is only "VbError"; its number and texts are in
    // err().
    if (const auto* vb = dynamic_cast<const VbError*>(&e)) {
        return vb->err();
    }
    // Other exceptions carry no number, so they count as 5 but keep their what() text.
    return ErrObject{5, QString::fromLocal8Bit(e.what()), AppTitle()};
}
