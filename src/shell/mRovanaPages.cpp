/*
 * Turns page templates into finished pages on disk, rewrites the image viewer's files and tests a
 * skin for its icons. File text is decoded from CP932 on reading and encoded back on writing, with
 * QString in between. The file helpers raise errors instead of returning them: ConvLightbox and
 * BuildRowPage catch these in a Trap of their own, while both BuildPage overloads let them pass to
 * the caller. The filler overload and BuildRowPage both go through the callback overload of
 * BuildPage, so its order of copy, read, fill and write holds for them too.
 */
#include "shell/mRovanaPages.h"

#include "common/failure/Platform.h"
#include "common/failure/Trap.h"
#include "common/failure/VbError.h"
#include "common/files/AtomicFile.h"
#include "common/files/ProgramFolder.h"
#include "common/files/StoredFile.h"
#include "common/files/StoredPath.h"
#include "common/files/mFileOperation.h"
#include "common/text/cp932.h"
#include "shell/PageFiller.h"

using namespace Qt::StringLiterals;

namespace mRovana
{

namespace
{

/// The whole file as CP932 text; raises 53 when it cannot be read.
QString readText(const QString& path)
{
    // Failures fall into two kinds: a missing path or one that is not a file raises FileNotFound,
    // and any other failed read raises PathFileAccess.
    const StoredFile::Contents stored = StoredFile::read(path);
    if (stored.status == StoredFile::Contents::Status::Missing ||
        stored.status == StoredFile::Contents::Status::NotAFile) {
        Raise(vberr::FileNotFound);
    }
    if (!stored.ok()) {
        Raise(vberr::PathFileAccess);
    }
    return cp932::decode(stored.bytes);
}

// For the viewer's own files, which stay in place between runs; generated pages go through
// writePage instead.
void writeText(const QString& path, const QString& text)
{
    if (!AtomicFile::writeFile(path, cp932::encode(text))) {
        Raise(vberr::PathFileAccess);
    }
}

/// A page is made anew at every showing and removed at exit: a link in its
/// place is replaced, never written through.
void writePage(const QString& path, const QString& text)
{
    if (!AtomicFile::writeOwnFile(path, cp932::encode(text))) {
        Raise(vberr::PathFileAccess);
    }
}

// The slashes at both ends let it be joined straight to ProgramFolder() before it and to a file
// name after it.
const QString kViewerFolder = u"/tool/lightbox_plus/"_s;

} // namespace

QString ConvFilePath(const QString& path)
{
    QString result;
    const bool ok = TrapWith(
        [&] {
            QString out;
            // An escape adds two characters, so the spare 8 hold four escapes before the string
            // has to grow again.
            out.reserve(path.size() + 8);
            // Reading the source once and writing to a separate string keeps the "%" of an escape
            // from being escaped itself: "a#b%" gives "a%23b%25". A path must be converted only
            // once, since a second pass would turn "%23" into "%2523".
            for (const QChar c : path) {
                switch (c.unicode()) {
                case u'\\':
                    out += u'/';
                    break;
                case u'"':
                    out += u"%22"_s;
                    break;
                case u'#':
                    out += u"%23"_s;
                    break;
                case u'%':
                    out += u"%25"_s;
                    break;
                case u'<':
                    out += u"%3C"_s;
                    break;
                case u'>':
                    out += u"%3E"_s;
                    break;
                case u'[':
                    out += u"%5B"_s;
                    break;
                case u']':
                    out += u"%5D"_s;
                    break;
                case u'^':
                    out += u"%5E"_s;
                    break;
                case u'`':
                    out += u"%60"_s;
                    break;
                case u'{':
                    out += u"%7B"_s;
                    break;
                case u'|':
                    out += u"%7C"_s;
                    break;
                case u'}':
                    out += u"%7D"_s;
                    break;
                default:
                    out += c;
                }
            }
            result = out;
        },
        [](const ErrObject& err) {
            MsgBox(u"ファイルパス変換エラー\nエラーナンバー： "_s + QString::number(err.Number),
                   platform::MsgIcon::Critical);
        });
    return ok ? result : QString();
}

QString LightboxFolder()
{
    return ProgramFolder() + kViewerFolder;
}

bool ConvLightbox()
{
    // The URL-style folder goes into the files; the files themselves are
    // opened by their real path, so a program folder holding "#" or "%" still
    // finds them.
    const QString p = ConvFilePath(ProgramFolder() + kViewerFolder);
    const QString folder = LightboxFolder();
    const QString css = ResolvePath(folder + u"lightbox.css"_s);
    const QString js = ResolvePath(folder + u"lightbox_plus.js"_s);

    // Only the absence of both files ends here. If just one is missing, its readText raises inside
    // the trap below: without the css nothing is written, without the js the css has already been
    // rewritten.
    if (!FileExists(css) && !FileExists(js)) {
        MsgBox(u"Lightbox PlusがTOOLフォルダにインストールされていません。\n"
               u"ROVANAが正しく動作しない可能性がありますのでご了承ください。"_s);
        return false;
    }

    return Trap(u"mRovana.ConvLightbox"_s, u"Lightbox_Plus書き換えエラー"_s, [&] {
        QString text = readText(css);
        // The search includes the braces, so with the program folder "/opt/a#b" the text
        // "{blank.gif}" becomes "/opt/a%23b/tool/lightbox_plus/blank.gif". Braces in the folder's
        // name are escaped in `p`, so an inserted path cannot form a new placeholder. On a later
        // run these placeholders are gone and the paths first written stay.
        for (const QString& image : {u"overlay.png"_s, u"blank.gif"_s}) {
            text.replace(u'{' + image + u'}', p + image);
        }
        writeText(css, text);

        text = readText(js);
        for (const QString& image : {u"loading.gif"_s, u"expand.gif"_s, u"shrink.gif"_s, u"prev.gif"_s,
                                     u"next.gif"_s, u"zzoop.gif"_s, u"close.gif"_s}) {
            text.replace(u'{' + image + u'}', p + image);
        }
        writeText(js, text);
    });
}

// The names are given without the braces that templates put around them, and the paths are handed
// over as they are, not passed through ConvFilePath.
void SetToolPlaceholders(PageFiller& filler)
{
    const QString base = ProgramFolder() + kViewerFolder;
    filler.setProgramPath(u"tool_lightbox_css"_s, base + u"lightbox.css"_s);
    filler.setProgramPath(u"tool_spica"_s, base + u"spica.js"_s);
    filler.setProgramPath(u"tool_lightbox"_s, base + u"lightbox_plus.js"_s);
}

QStringList ToolbarIconFiles()
{
    return {u"Plus.ico"_s,   u"Edit.ico"_s,    u"Remove.ico"_s,    u"Calc.ico"_s,
            u"Option.ico"_s, u"TopMost.ico"_s, u"ItemEditor.ico"_s};
}

// The missing folder is tested first and hides any icon name. The icon's name is appended directly
// to the folder, which is why the folder must end in "/".
QString SkinCheck::message(const QString& skinImagesFolder) const
{
    if (folderMissing) {
        return u"スキンフォルダ\n"_s + skinImagesFolder + u"\nが存在しないので起動できません。"_s;
    }
    if (!missingIcon.isEmpty()) {
        return u"アイコンファイル\n"_s + skinImagesFolder + missingIcon +
               u"\nが存在しないので起動できません。"_s;
    }
    return {};
}

SkinCheck CheckSkin(const QString& skinImagesFolder)
{
    SkinCheck result;
    // Skins copied from Windows may differ in letter case.
    if (!FolderExists(skinImagesFolder)) {
        result.folderMissing = true;
        return result;
    }
    QString folder = skinImagesFolder;
    // The slash is added to a local copy only; the caller's string, later given to message(), is
    // unchanged.
    if (!folder.endsWith(u'/')) {
        folder += u'/';
    }
    for (const QString& icon : ToolbarIconFiles()) {
        if (!FileExists(folder + icon)) {
            // The search stops at the first gap, so the order of ToolbarIconFiles decides which
            // icon the message names.
            result.missingIcon = icon;
            break;
        }
    }
    return result;
}

QString BuildPage(const QString& templatePath, const QString& pagePath, const PageFiller& filler)
{
    return BuildPage(templatePath, pagePath, [&filler](const QString& text) {
        // The filler is copied so that the tool placeholders do not end up in the caller's object.
        // Capturing it by reference is enough because the callback runs before BuildPage returns.
        PageFiller all = filler;
        SetToolPlaceholders(all);
        return all.fill(text);
    });
}

QString BuildPage(const QString& templatePath, const QString& pagePath,
                  const std::function<QString(const QString& templateText)>& fill)
{
    // The copy comes first, its outcome not looked at: a failure further on
    // leaves the bare template on view rather than a stale record's page.
    {
        // The template is copied as raw bytes, without decoding. If it cannot be read, the page
        // keeps its former content and the readText below raises the error.
        const StoredFile::Contents source = StoredFile::read(templatePath);
        if (source.ok()) {
            AtomicFile::writeOwnFile(pagePath, source.bytes);
        }
    }
    // The whole page text is ready before writePage starts, so an error raised by `fill` never
    // leaves a half-filled page.
    const QString page = fill(readText(templatePath));
    writePage(pagePath, page);
    return pagePath;
}

bool BuildRowPage(
    int32_t& Index, const QStringList& rows, const QString& templatePath, const QString& pagePath,
    const QString& place, const QString& message,
    const std::function<QString(const QString& templateText, const QString& section, int32_t index)>& fill)
{
    // This happens outside the trap, so the caller's variable becomes 1 even when `rows` is empty
    // and the build then fails. Negative values are not adjusted and end in the range error.
    if (Index == 0) {
        Index = 1;
    }
    const int32_t index = Index;
    return Trap(place, message, [&] {
        BuildPage(templatePath, pagePath, [&](const QString& text) -> QString {
            // The range is tested inside the callback because BuildPage has copied the template by
            // then. With Index 3 and two rows, the page shows the bare template, error 9 is raised
            // and the result is false. An unreadable template raises its own error before this
            // test is reached.
            if (index < 1 || index > rows.size()) {
                Raise(vberr::SubscriptOutOfRange);
            }
            return fill(text, rows.at(index - 1), index);
        });
    });
}

} // namespace mRovana
