#pragma once

#include <QHash>
#include <QString>

#include <optional>

/// Fills a page template in one pass.
///
/// The template is scanned once for placeholders "{name}" (letters, digits,
/// "_", "." and "-" between the braces); each one the filler knows is replaced
/// by its value, every other one stays in the page as it is. A value is never
/// scanned again, so a memo holding "{tool_spica}" shows those characters and
/// nothing else.
///
/// Every value is made safe for the page when it is set:
/// - setText: HTML-escaped; CR LF, LF and CR become "<br />";
/// - setLines: a stored multi-line text, split at the joiner ("<>"), each line
///   escaped and followed by "<br />";
/// - setFileUrl: a local file (a photo) as a "file:///" URL, percent-encoded;
/// - setProgramPath: a path under the program folder through
///   mRovana::ConvFilePath, for the image viewer's files;
/// - setMarkup: markup the caller built itself from escaped parts (blocks such
///   as a photo list); inserted as it is.
///
/// Placeholders are given with or without their braces: "{spec_brand}" and
/// "spec_brand" name the same placeholder. Setting a placeholder again
/// replaces its value.
///
/// A page builder, typically:
///     PageFiller f;
///     f.setText(u"{mileage_date}"_s, date);
///     f.setLines(u"{mileage_memo}"_s, memo);       // "a<>b" gives "a<br />b<br />"
///     f.setFileUrl(u"{spec_photo1}"_s, StoredPath::toNative(photo));
///     f.setMarkup(u"{mileage_fueladd}"_s, u"<ol>"_s + items + u"</ol>"_s); // items escaped
///     const QString page = mRovana::BuildPage(templatePath, pagePath, f);
class PageFiller final
{
public:
    void setText(const QString& placeholder, const QString& value);
    void setLines(const QString& placeholder, const QString& stored,
                  const QString& joiner = QStringLiteral("<>"));
    void setFileUrl(const QString& placeholder, const QString& localPath);
    void setProgramPath(const QString& placeholder, const QString& path);
    void setMarkup(const QString& placeholder, const QString& markup);

    /// True when the placeholder has a value.
    bool contains(const QString& placeholder) const;

    /// The template with every known placeholder replaced, in one pass.
    QString fill(const QString& templateText) const;

    /// HTML-escaped text (& < > " ') with CR LF, LF and CR as "<br />".
    static QString escapeText(const QString& text);
    /// Each part of `stored` between joiners, escaped and followed by "<br />";
    /// an empty text gives an empty result.
    static QString linesMarkup(const QString& stored, const QString& joiner = QStringLiteral("<>"));
    /// The file URL of a local path, escaped for an attribute; an empty path
    /// gives an empty text. A relative path is taken from the program folder.
    /// Stored Windows-form paths are turned native first (StoredPath::toNative,
    /// which gives an empty text for a "C:\..." path, so no photo is shown).
    static QString fileUrl(const QString& localPath);

    /// A template split around one block, as the notes page repeats its photo
    /// block: `inner` is the text between the markers (not trimmed).
    struct Block {
        QString before;
        QString inner;
        QString after;
    };
    /// The first `beginMarker` and the first `endMarker` after it; nothing
    /// when either is missing.
    static std::optional<Block> splitBlock(const QString& text, const QString& beginMarker,
                                           const QString& endMarker);

private:
    QHash<QString, QString> m_values; // keyed by the name without braces
};
