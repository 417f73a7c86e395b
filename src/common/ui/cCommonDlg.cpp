/*
 * Keeps the settings of the open, save, colour and font dialogs in members, hands them to
 * platform::ui() and writes the user's choice back into the same members. Open and save share one
 * path, ShowFileDialog, while colour and font each build their own request. m_Color serves both
 * ShowColor and ShowFont, so one dialog's result is the next one's starting value. setForm
 * overwrites the font members, so it has to run before font setters whose values are to last.
 */
#include "common/ui/cCommonDlg.h"

#include "common/failure/Platform.h"
#include "common/text/cp932.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

using namespace Qt::StringLiterals;

// The start folder is the working directory at construction; a later change of directory does not
// reach it. The file title starts as 254 blanks, not as an empty text, until a choice or
// setFileTitle replaces it.
cCommonDlg::cCommonDlg()
    : m_DialogTitle(u"Open File"_s), m_InitDir(QDir::currentPath()), m_FileTitle(QString(254, u' '))
{
}

void cCommonDlg::setForm(QWidget* form)
{
    m_Form = form;
    if (form == nullptr) {
        return;
    }
    const QFont f = form->font();
    m_FontBold = f.bold();
    m_FontItalic = f.italic();
    m_FontName = f.family();
    // Half to even, as the whole-number conversion of the size always was.
    double points = f.pointSizeF();
    // A font sized in pixels reports a point size of -1, so the points are worked out from the
    // form's resolution: 16 pixels at 96 dpi give 12 points.
    if (points <= 0 && f.pixelSize() > 0) {
        points = f.pixelSize() * 72.0 / form->logicalDpiY();
    }
    // In the default rounding mode 10.5 becomes 10 and 11.5 becomes 12. A font with no usable size
    // gives 0.
    m_FontSize = static_cast<int16_t>(std::nearbyint(points > 0 ? points : 0.0));
    m_FontStrikethru = f.strikeOut();
    m_FontUnderline = f.underline();
}

// Returns once the dialog has closed. A value outside 1 to 4 is stored but shows nothing.
void cCommonDlg::setAction(int16_t value)
{
    m_Action = value;
    switch (value) {
    case 1:
        ShowOpen();
        break;
    case 2:
        ShowSave();
        break;
    case 3:
        ShowColor();
        break;
    case 4:
        ShowFont();
        break;
    default:
        break;
    }
}

void cCommonDlg::ShowOpen()
{
    ShowFileDialog(1);
}

void cCommonDlg::ShowSave()
{
    ShowFileDialog(2);
}

void cCommonDlg::ShowFileDialog(int16_t action)
{
    // Set here as well, so that Action is right when ShowOpen or ShowSave is called directly.
    m_Action = action;
    m_ErrNumber = 0;

    platform::FileDialogRequest r;
    r.save = action == 2;
    r.title = m_DialogTitle;
    r.filter = m_Filter;
    r.filterIndex = m_FilterIndex;
    r.initDir = m_InitDir;
    // The name buffer holds MaxFileSize - 1 bytes and its terminator.
    r.fileName = cp932::truncateText(m_FileName, m_MaxFileSize > 1 ? m_MaxFileSize - 1 : 0);
    r.defaultExt = m_DefaultExt;
    r.flags = m_flags;
    // The form is held by a QPointer, so one destroyed in the meantime gives a null owner, not a
    // dangling one.
    r.owner = m_Form.data();

    const std::optional<QString> chosen = platform::ui().fileDialog(r);
    // An empty path counts as a cancel, the same as no value.
    if (chosen.has_value() && !chosen->isEmpty()) {
        m_FileName = *chosen;
        m_FileTitle = QFileInfo(*chosen).fileName();
        // A choice after an earlier cancel of the same object is no cancel.
        m_CancelButton = false;
        return;
    }
    // Without CancelError a cancel leaves the preset FileName in place, so the caller cannot tell
    // it from a choice by the name alone.
    if (m_CancelError) {
        m_CancelButton = true;
        m_FileName.clear();
    }
}

void cCommonDlg::ShowColor()
{
    // Only the low 24 bits go in and come out: a stored -1 is offered as 0xFFFFFF.
    const std::optional<uint32_t> chosen =
        platform::ui().colorDialog(static_cast<uint32_t>(m_Color) & 0xFFFFFFu, m_Form.data());
    // A cancel keeps the colour, unlike in ShowFont.
    if (!chosen.has_value()) {
        m_CancelButton = true;
        m_ErrNumber = 0;
        return;
    }
    m_CancelButton = false;
    m_Color = static_cast<int32_t>(*chosen & 0xFFFFFFu);
}

void cCommonDlg::ShowFont()
{
    platform::FontChoice initial;
    // The face name field of the font description holds 32 characters with its terminator.
    initial.name = m_FontName.left(31);
    initial.size = m_FontSize;
    initial.bold = m_FontBold;
    initial.italic = m_FontItalic;
    initial.underline = m_FontUnderline;
    initial.strikethru = m_FontStrikethru;
    initial.color = static_cast<uint32_t>(m_Color) & 0xFFFFFFu;

    const std::optional<platform::FontChoice> chosen =
        platform::ui().fontDialog(initial, m_Min, m_Max, m_Form.data());
    // A cancel wipes every font property and the colour, so callers must check CancelButton before
    // they take the values over.
    if (!chosen.has_value()) {
        m_CancelButton = true;
        m_ErrNumber = 0;
        m_FontBold = false;
        m_FontItalic = false;
        m_FontStrikethru = false;
        m_FontUnderline = false;
        m_FontName.clear();
        m_FontSize = 0;
        m_Color = 0;
        return;
    }
    m_CancelButton = false;
    m_FontBold = chosen->bold;
    m_FontItalic = chosen->italic;
    m_FontUnderline = chosen->underline;
    m_FontStrikethru = chosen->strikethru;
    m_FontName = chosen->name;
    m_FontSize = static_cast<int16_t>(chosen->size);
    m_Color = static_cast<int32_t>(chosen->color & 0xFFFFFFu);
}

QString cCommonDlg::ErrDescription() const
{
    return ErrDescriptionOf(m_ErrNumber);
}

// Matches the signed 32-bit number exactly: -32768 has a text, 32768 does not. Any unlisted code,
// 0 included, gets the unknown-error text.
QString cCommonDlg::ErrDescriptionOf(int32_t number)
{
    switch (number) {
    case 20476:
        return u"メンバ lpstrFile が指すバッファが小さすぎます。"_s;
    case 20477:
        return u"ファイル名が無効です。"_s;
    case 20478:
        return u"メモリ不足のために、リスト ボックスをサブクラス化できません。"_s;
    case 24574:
        return u"フォントが存在しません。"_s;
    case 28660:
        return u"WIN.INI ファイル内の [devices] セクションに、必要なプリンタについてのエントリがありません。"_s;
    case 28661:
        return u"PrintDlg 関数が情報コンテキストを作成できません。"_s;
    case 28662:
        return u"DevMode データ構造と DevNames データ構造のデータが異なるプリンタを指しています。"_s;
    case 28663:
        return u"通常使うプリンタが設定されていません。"_s;
    case 28664:
        return u"プリンタ ドライバが見つかりません。"_s;
    case 28665:
        return u"PrintDlg 関数を初期化できません。"_s;
    case 28666:
        return u"プリンタ ドライバが DevMode データ構造を初期化できません。"_s;
    case 28667:
        return u"PrintDlg 関数が、指定したプリンタ ドライバをロードできません。"_s;
    case 28668:
    case 28671:
        return u"PDReturnDefault フラグが設定されていますが、hDevMode フィールドまたは hDevNames フィールドが 0 ではありません。"_s;
    case 28669:
        return u"CommonDialog 関数が WIN.INI の [devices] セクションの文字列を解析できません。"_s;
    case 28670:
        return u"必要なリソースを読み込めません。"_s;
    case 32751:
        return u"Microsoft Windows のヘルプを呼び出せません。"_s;
    case 32752:
        return u"FileName プロパティまたは Filter プロパティにメモリを割り当てられません。"_s;
    case 32755:
        return u"[キャンセル] ボタンが選択されました。"_s;
    case 32757:
        return u"関数が、ハンドルに関連付けられたメモリをロックできません。"_s;
    case 32758:
        return u"関数が、内部のデータ構造にメモリを割り当てられません。"_s;
    case 32759:
        return u"関数が指定したリソースをロックできません。"_s;
    case 32760:
    case 32761:
        return u"関数が指定したリソースをロードできません。"_s;
    case 32765:
        return u"関数を初期化できません。"_s;
    case -32768:
        return u"関数がダイアログ ボックスをロードできません。"_s;
    default:
        return u"未知のｴﾗｰです。"_s;
    }
}
