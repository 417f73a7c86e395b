#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class PageFiller;

/// Skins, generated pages and the image viewer's files.
///
/// A skin is Skin/<name>/images/ (toolbar icons) and Skin/<name>/Template/
/// (page templates, "style.css", "welcome.html", "nothing.html") under the
/// program folder. The image viewer lives in tool/lightbox_plus/.
namespace mRovana
{

/// The URL-style path put into pages: "\" becomes "/", and
/// " # % < > [ ] ^ ` { | } become %22 %23 %25 %3C %3E %5B %5D %5E %60 %7B %7C %7D;
/// everything else, blanks and non-ASCII text included, is kept; no scheme is
/// added. Should the conversion fail, "ファイルパス変換エラー" and the error
/// number are shown (nothing is logged) and the result is empty.
QString ConvFilePath(const QString& path);

/// Native path of the image viewer's folder: program folder + "/tool/lightbox_plus/".
QString LightboxFolder();

/// Rewrites "lightbox.css" and "lightbox_plus.js" once, replacing their image
/// placeholders ("{overlay.png}", "{blank.gif}", "{loading.gif}", ...) by
/// ConvFilePath of the viewer's folder + the image's name.
///
/// Returns true when both files were rewritten: the caller then sets
/// MainLightBox to 1 (the setting lives with the other program-wide values).
/// False leaves MainLightBox at 0, so the next start tries again: when neither
/// file exists it says so with a plain message; any other failure is logged
/// as "mRovana.ConvLightbox" with "Lightbox_Plus書き換えエラー", and a file
/// already rewritten stays rewritten.
bool ConvLightbox();

/// Sets the placeholders every page template may hold: "{tool_lightbox_css}",
/// "{tool_spica}" and "{tool_lightbox}", the image viewer's files.
void SetToolPlaceholders(PageFiller& filler);

/// The icons the main window's toolbar needs, in the order start-up tests them:
/// "Plus.ico", "Edit.ico", "Remove.ico", "Calc.ico", "Option.ico",
/// "TopMost.ico", "ItemEditor.ico".
QStringList ToolbarIconFiles();

/// What the skin check at start-up found.
struct SkinCheck {
    bool folderMissing = false;
    /// File name of the first toolbar icon missing from the images folder.
    QString missingIcon;

    bool ok() const { return !folderMissing && missingIcon.isEmpty(); }
    /// The message start-up shows (critical icon) before it ends; empty when ok.
    /// `skinImagesFolder` is given as the settings hold it, ending in "/".
    QString message(const QString& skinImagesFolder) const;
};

/// Checks that the skin's images folder exists and holds every toolbar icon.
SkinCheck CheckSkin(const QString& skinImagesFolder);

/// Builds a page from its template, the way every page builder does:
/// copies the template over the page, reads it (CP932), fills it in one pass
/// with `filler` plus the "{tool_...}" placeholders, and writes the page
/// atomically (CP932). Returns the page's path, for the browser to open.
///
/// Raises a VbError (53 when the template cannot be read, 75 when the page
/// cannot be written) for the builder's own trap to report; the page then
/// holds the copied template, or what it held before.
QString BuildPage(const QString& templatePath, const QString& pagePath, const PageFiller& filler);

/// As above for pages that need more than placeholders (the notes page's
/// photo block): `fill` turns the template text into the page text; the
/// "{tool_...}" placeholders are then the caller's to set (SetToolPlaceholders).
/// Give the lambda the return type `-> QString`: a concatenation returned as
/// a QStringBuilder would point into the lambda's own locals.
QString BuildPage(const QString& templatePath, const QString& pagePath,
                  const std::function<QString(const QString& templateText)>& fill);

/// Builds the page of one row of a record book, as the books' HtmlConv do:
/// `Index` is the row's 1-based position in `rows` (the listed sections in
/// list order); 0 is taken as 1 and the caller's variable becomes 1. The
/// template is copied over the page first (BuildPage), so a row outside
/// `rows` (error 9) or a record that fails leaves the bare template on view,
/// never the previous record's page. `fill` turns the template text into the
/// page text for the row's section and position. A failure is logged as
/// `place` and shown as `message`; true when the page was written.
bool BuildRowPage(
    int32_t& Index, const QStringList& rows, const QString& templatePath, const QString& pagePath,
    const QString& place, const QString& message,
    const std::function<QString(const QString& templateText, const QString& section, int32_t index)>& fill);

} // namespace mRovana
