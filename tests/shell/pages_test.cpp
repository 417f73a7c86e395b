/*
 * Checks how HTML pages are made from skin templates and how the photo viewer's files are adapted
 * to the folder the program runs from. The small steps come first: path conversion, then
 * PageFiller's substitution and escaping. After them come the operations built on these, which
 * read a CP932 file, fill its placeholders and write the result. Tests that write files work in
 * the program folder given by ProgramFolderTest, with delivered resources copied in where needed.
 * The last part reads the resources straight from the source tree and checks that templates,
 * viewer files and icons hold what the code above relies on.
 */
#include "common/failure/VbError.h"
#include "common/failure/mDebug.h"
#include "common/files/AtomicFile.h"
#include "common/files/ProgramFolder.h"
#include "common/text/cp932.h"
#include "shell/PageFiller.h"
#include "shell/mRovanaPages.h"
#include "support/RowName.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QUrl>

using namespace Qt::StringLiterals;
using testsupport::readBytes;
using testsupport::readCp932;
using testsupport::writeBytes;
using testsupport::writeCp932;

namespace
{

// ROVANA_SOURCE_DIR has to be a macro for a plain string literal, because it is joined to
// "/resources" at compile time.
const QString kResources = QStringLiteral(ROVANA_SOURCE_DIR "/resources");

/// Copies a folder of the delivered resources into the test's program folder.
void copyResources(const QString& relative, const QString& programFolder)
{
    const QString from = kResources + u'/' + relative;
    // Yields files at any depth but not the folders themselves, so an empty folder is not
    // reproduced in the copy.
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Cutting off the length of the source folder leaves the rest with its leading slash. With
        // relative "tool", a file ending in "/resources/tool/lightbox_plus/spica.js" leaves
        // "/lightbox_plus/spica.js", which lands in "tool/lightbox_plus/spica.js" under the
        // program folder.
        writeBytes(programFolder + u'/' + relative + file.mid(from.size()), readBytes(file));
    }
}

// ---------------------------------------------------------------------------
// ConvFilePath

struct ConvRow {
    // Becomes the last part of the test's name through the lambda at the end of the table, so it
    // must be unique in the table and hold just letters, digits and underscores.
    const char* name;
    QString in;
    QString out;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// ConvRow. Without it a failing row would be printed as raw bytes.
void PrintTo(const ConvRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

// Takes WithParamInterface instead of TestWithParam because ProgramFolderTest already brings in
// the GoogleTest base class, and deriving from that class twice would be ambiguous.
class ConvFilePathTest : public testsupport::ProgramFolderTest, public ::testing::WithParamInterface<ConvRow>
{
};

TEST_P(ConvFilePathTest, ConvertsAsTheTableSays)
{
    const QString in = GetParam().in;
    EXPECT_EQ(mRovana::ConvFilePath(in), GetParam().out);
    EXPECT_EQ(in, GetParam().in);
    EXPECT_TRUE(ui->messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConvFilePathTest,
    ::testing::Values(
        ConvRow{"ProgramFilesPath", u"C:\\Program Files\\Cars\\tool\\lightbox_plus\\lightbox.css"_s,
                u"C:/Program Files/Cars/tool/lightbox_plus/lightbox.css"_s},
        ConvRow{"PercentAndHash", u"D:\\50%#1\\x"_s, u"D:/50%25%231/x"_s},
        ConvRow{"BracesAndBar", u"{a|b}"_s, u"%7Ba%7Cb%7D"_s},
        ConvRow{"EveryEscapedCharacter", u"\"#%<>[]^`{|}"_s, u"%22%23%25%3C%3E%5B%5D%5E%60%7B%7C%7D"_s},
        ConvRow{"LinuxPathUnchanged", u"/home/user/Rovana/tool/lightbox_plus/"_s,
                u"/home/user/Rovana/tool/lightbox_plus/"_s},
        ConvRow{"BlanksAndJapaneseKept", u"/home/user/愛車 データ/写真①.jpg"_s,
                u"/home/user/愛車 データ/写真①.jpg"_s},
        ConvRow{"OtherPunctuationKept", u"a&b'c;d=e?f+g~h!i@j$k(l)m,n"_s, u"a&b'c;d=e?f+g~h!i@j$k(l)m,n"_s},
        ConvRow{"Empty", QString(), QString()}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// PageFiller

TEST(PageFillerTest, FillsInOnePassSoValuesAreNeverScannedAgain)
{
    PageFiller f;
    // The memo's value names two placeholders that are themselves set. Both must come out as
    // typed, because a memo is the user's text; replacing one key after another over the growing
    // result would expand them.
    f.setText(u"{spec_memo}"_s, u"{tool_spica} {spec_brand}"_s);
    f.setText(u"{spec_brand}"_s, u"Subaru"_s);
    f.setText(u"{tool_spica}"_s, u"EXPANDED"_s);
    EXPECT_EQ(f.fill(u"<p>{spec_memo}</p><p>{spec_brand}</p>"_s),
              u"<p>{tool_spica} {spec_brand}</p><p>Subaru</p>"_s);
}

TEST(PageFillerTest, ReplacesEveryOccurrenceAndLeavesUnknownPlaceholdersAndCssAlone)
{
    PageFiller f;
    f.setText(u"note_date"_s, u"2009/03/15"_s); // braces are optional
    const QString css = u"body { color: red; }\r\n.a{margin:0}"_s;
    // In the doubled braces the inner pair is the placeholder and the outer pair stays as text.
    // The last part has no closing brace of its own, so it runs into the style text as
    // "{note_datebody { color: red; }", which matches no key and must pass through unchanged.
    EXPECT_EQ(f.fill(u"{note_date}|{note_date}|{unknown}|{{note_date}}|{note_date"_s + css),
              u"2009/03/15|2009/03/15|{unknown}|{2009/03/15}|{note_date"_s + css);
    EXPECT_EQ(f.fill(QString()), QString());
    // The key was set without braces and is asked for with them, so both spellings have to lead to
    // the same entry.
    EXPECT_TRUE(f.contains(u"{note_date}"_s));
    EXPECT_FALSE(f.contains(u"{unknown}"_s));
}

TEST(PageFillerTest, SettingAPlaceholderAgainReplacesItsValue)
{
    PageFiller f;
    f.setText(u"x"_s, u"first"_s);
    // "x" and "{x}" are one key, and the later call replaces the kind of value as well as its
    // content: the tags arrive unescaped, although the first value was set as text.
    f.setMarkup(u"{x}"_s, u"<b>second</b>"_s);
    EXPECT_EQ(f.fill(u"{x}"_s), u"<b>second</b>"_s);
}

struct EscapeRow {
    const char* name;
    QString in;
    QString out;
};

void PrintTo(const EscapeRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class EscapeTextTest : public ::testing::TestWithParam<EscapeRow>
{
};

TEST_P(EscapeTextTest, EscapesMarkupAndKeepsLineBreaks)
{
    EXPECT_EQ(PageFiller::escapeText(GetParam().in), GetParam().out);
}

// CR LF counts as one break, while a lone CR or LF counts as one each. So "a\r\n\nb\r\rc\n" has
// two breaks after a, two after b and one after c. The pair "<>" has no special meaning to
// escapeText and is escaped like other markup; linesMarkup is the function that treats it as a
// line separator.
INSTANTIATE_TEST_SUITE_P(
    Table, EscapeTextTest,
    ::testing::Values(EscapeRow{"Plain", u"ブリヂストン REGNO"_s, u"ブリヂストン REGNO"_s},
                      EscapeRow{"Markup", u"<script>alert('x')</script>"_s,
                                u"&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"_s},
                      EscapeRow{"AmpersandAndQuote", u"A&B \"C\""_s, u"A&amp;B &quot;C&quot;"_s},
                      EscapeRow{"CrLf", u"a\r\nb"_s, u"a<br />b"_s},
                      EscapeRow{"Lf", u"a\nb"_s, u"a<br />b"_s}, EscapeRow{"Cr", u"a\rb"_s, u"a<br />b"_s},
                      EscapeRow{"MixedBreaks", u"a\r\n\nb\r\rc\n"_s, u"a<br /><br />b<br /><br />c<br />"_s},
                      EscapeRow{"JoinerIsTextHere", u"a<>b"_s, u"a&lt;&gt;b"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageFillerTest, StoredLinesEachEndWithABreak)
{
    // "<>" separates stored lines, and each line is closed by a break, the last one included.
    // "a<>b" therefore gives two breaks, and "<>" alone is two empty lines and gives two as well.
    // An empty string has no lines and gives nothing.
    EXPECT_EQ(PageFiller::linesMarkup(u"a<>b"_s), u"a<br />b<br />"_s);
    EXPECT_EQ(PageFiller::linesMarkup(QString()), QString());
    EXPECT_EQ(PageFiller::linesMarkup(u"<>"_s), u"<br /><br />"_s);
    // The separator has to be told apart from real markup in the same text: the tags around x are
    // escaped, while the "<>" after them becomes a break.
    EXPECT_EQ(PageFiller::linesMarkup(u"<b>x</b><>y&z"_s), u"&lt;b&gt;x&lt;/b&gt;<br />y&amp;z<br />"_s);

    PageFiller f;
    f.setLines(u"{spec_memo}"_s, u"オイル交換<>{tool_spica}"_s);
    EXPECT_EQ(f.fill(u"{spec_memo}"_s), u"オイル交換<br />{tool_spica}<br />"_s);
}

TEST(PageFillerTest, PhotoPathsBecomeEncodedFileUrls)
{
    const QString path = u"/data/写真 #1/a%b&c.jpg"_s;
    // Fixes Qt's own encoding first, so that a difference there shows up apart from PageFiller's
    // work. Blank, # and % are coded, but & is legal in a path and stays.
    const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    EXPECT_EQ(url, u"file:///data/%E5%86%99%E7%9C%9F%20%231/a%25b&c.jpg"_s);

    PageFiller f;
    f.setFileUrl(u"{spec_photo1}"_s, path);
    // An empty path still sets the placeholder, so it disappears from the page instead of being
    // left visible as "{spec_photo2}".
    f.setFileUrl(u"{spec_photo2}"_s, QString());
    // The & that the URL encoding kept turns into "&amp;" here, since the value is put into an
    // HTML attribute.
    EXPECT_EQ(f.fill(u"<a href=\"{spec_photo1}\">{spec_photo2}</a>"_s),
              u"<a href=\"file:///data/%E5%86%99%E7%9C%9F%20%231/a%25b&amp;c.jpg\"></a>"_s);
    // A quote cannot end the attribute early.
    EXPECT_FALSE(PageFiller::fileUrl(u"/a\"b.jpg"_s).contains(u'"'));
}

TEST(PageFillerTest, RelativePhotoPathsAreTakenFromTheProgramFolder)
{
    // The program folder is state outside the test, and there is no fixture here to manage it. It
    // is set back to an empty path at the end so that later tests do not resolve paths against
    // /opt/Rovana. The EXPECT checks do not leave the function, so that last line is reached even
    // when one fails.
    SetProgramFolder(u"/opt/Rovana"_s);
    // The relative path is joined to the program folder and then cleaned, so "Data/.." cancels out
    // and just "pics/a.jpg" remains below it.
    EXPECT_EQ(PageFiller::fileUrl(u"Data/../pics/a.jpg"_s), u"file:///opt/Rovana/pics/a.jpg"_s);
    // Stored Windows-form paths: backslashes separate; a drive path shows no photo.
    EXPECT_EQ(PageFiller::fileUrl(u".\\Data\\写真\\a.jpg"_s),
              u"file:///opt/Rovana/Data/%E5%86%99%E7%9C%9F/a.jpg"_s);
    EXPECT_EQ(PageFiller::fileUrl(u"C:\\Photos\\a.jpg"_s), QString());
    SetProgramFolder(QString());
}

TEST(PageFillerTest, ProgramPathsGoThroughConvFilePathAndAreEscaped)
{
    PageFiller f;
    f.setProgramPath(u"p"_s, u"/opt/R&D #2/tool/lightbox_plus/spica.js"_s);
    EXPECT_EQ(f.fill(u"{p}"_s), u"/opt/R&amp;D %232/tool/lightbox_plus/spica.js"_s);
}

TEST(PageFillerTest, SplitsATemplateAroundItsBlock)
{
    // The block ends at the first END marker after BEGIN, so the second END stays in the text
    // after the block. The inner part is returned exactly, line breaks and blanks included; a
    // caller that wants it tight has to trim it.
    const QString text = u"head<!-- BEGIN photo -->\r\n <img src=\"{note_photo}\"> \r\n<!-- END photo -->tail"
                         u"<!-- END photo -->"_s;
    const auto block = PageFiller::splitBlock(text, u"<!-- BEGIN photo -->"_s, u"<!-- END photo -->"_s);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->before, u"head"_s);
    EXPECT_EQ(block->inner, u"\r\n <img src=\"{note_photo}\"> \r\n"_s);
    EXPECT_EQ(block->after, u"tail<!-- END photo -->"_s);

    EXPECT_FALSE(PageFiller::splitBlock(u"no markers"_s, u"<!-- BEGIN photo -->"_s, u"<!-- END photo -->"_s));
    // Both markers are present but in the wrong order, which must count as having no block.
    EXPECT_FALSE(PageFiller::splitBlock(u"<!-- END photo --><!-- BEGIN photo -->"_s,
                                        u"<!-- BEGIN photo -->"_s, u"<!-- END photo -->"_s));
}

// ---------------------------------------------------------------------------
// The page mechanism

class BuildPageTest : public testsupport::ProgramFolderTest
{
};

TEST_F(BuildPageTest, WritesTheFilledPageInCp932WithTheViewerPaths)
{
    const QString templ = path(u"Skin/Default/Template/spec.html"_s);
    const QString page = path(u"Data/spec.html"_s);
    // BuildPage does not create the page's folder; a missing one makes it raise, as a later test
    // shows.
    QDir().mkpath(path(u"Data"_s));
    writeCp932(templ, u"<link href=\"{tool_lightbox_css}\">\n<script src=\"{tool_spica}\"></script>\n"
                      u"<script src=\"{tool_lightbox}\"></script>\n<p>{spec_brand}～①</p>\n"_s);

    PageFiller f;
    // The filler knows just the brand. The three tool placeholders in the template have to be
    // supplied by BuildPage, yet the "{tool_spica}" inside the brand's value must stay as text, so
    // the viewer paths cannot be filled in by a second pass over the finished page.
    f.setText(u"{spec_brand}"_s, u"スバル <R&D> {tool_spica}"_s);
    EXPECT_EQ(mRovana::BuildPage(templ, page, f), page);

    const QString base = mRovana::ConvFilePath(folder() + u"/tool/lightbox_plus/"_s);
    // Compares raw bytes, so encoding and line ends are checked too: the page must be CP932 with
    // CR LF.
    EXPECT_EQ(readBytes(page),
              cp932::encode(
                  u"<link href=\""_s + base + u"lightbox.css\">\r\n<script src=\""_s + base +
                  u"spica.js\"></script>\r\n<script src=\""_s + base +
                  u"lightbox_plus.js\"></script>\r\n<p>スバル &lt;R&amp;D&gt; {tool_spica}～①</p>\r\n"_s));
    EXPECT_TRUE(testsupport::leftoverTemps(path(u"Data"_s)).isEmpty());
}

TEST_F(BuildPageTest, ATemplateWithoutPlaceholdersIsCopiedUnchanged)
{
    // Holds a brace that is not closed, and uses CR LF already. Reading, decoding, filling and
    // encoding together must not change a single byte.
    const QByteArray bytes = cp932::encode(u"<html>\r\n<p>記録 {x</p>\r\n</html>\r\n"_s);
    writeBytes(path(u"t.html"_s), bytes);
    mRovana::BuildPage(path(u"t.html"_s), path(u"p.html"_s), PageFiller());
    EXPECT_EQ(readBytes(path(u"p.html"_s)), bytes);
}

TEST_F(BuildPageTest, AMissingTemplateRaisesAndLeavesThePageAsItWas)
{
    writeBytes(path(u"p.html"_s), "previous page");
    try {
        mRovana::BuildPage(path(u"missing.html"_s), path(u"p.html"_s), PageFiller());
        // FAIL leaves the test function by returning, not by throwing, so the handler below does
        // not see it. An exception of another type also passes the handler and is reported by
        // GoogleTest as a failure.
        FAIL() << "no error raised";
    } catch (const VbError& e) {
        EXPECT_EQ(e.err().Number, vberr::FileNotFound);
    }
    // The template has to be read before the page is opened for writing, or the previous page
    // would be lost when the template is missing. The failure is passed on by the exception alone,
    // with no message shown.
    EXPECT_EQ(readBytes(path(u"p.html"_s)), QByteArray("previous page"));
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(BuildPageTest, AnUnwritablePageRaisesWithTheCopyStepIgnored)
{
    writeCp932(path(u"t.html"_s), u"x"_s);
    try {
        // The template exists and the target folder does not. The error number therefore has to
        // tell a page that cannot be written from a template that cannot be found.
        mRovana::BuildPage(path(u"t.html"_s), path(u"no/such/folder/p.html"_s), PageFiller());
        FAIL() << "no error raised";
    } catch (const VbError& e) {
        EXPECT_EQ(e.err().Number, vberr::PathFileAccess);
    }
}

TEST_F(BuildPageTest, ACustomFillSeesTheTemplateText)
{
    writeCp932(path(u"Note.html"_s), u"a<!-- BEGIN photo -->{note_photo}<!-- END photo -->b"_s);
    // This form of BuildPage hands over the whole template text and writes whatever the function
    // returns, which is how a block can be repeated. Here the inner part "{note_photo}" is filled
    // once for each path, with a new PageFiller each time, and the two results are placed between
    // "a" and "b".
    mRovana::BuildPage(path(u"Note.html"_s), path(u"out.html"_s), [](const QString& text) -> QString {
        const auto block = PageFiller::splitBlock(text, u"<!-- BEGIN photo -->"_s, u"<!-- END photo -->"_s);
        QString photos;
        for (const QString& p : {u"/x/1.jpg"_s, u"/x/2.jpg"_s}) {
            PageFiller one;
            one.setFileUrl(u"note_photo"_s, p);
            photos += one.fill(block->inner.trimmed());
        }
        return block->before + photos + block->after;
    });
    EXPECT_EQ(readCp932(path(u"out.html"_s)), u"afile:///x/1.jpgfile:///x/2.jpgb"_s);
}

// ---------------------------------------------------------------------------
// ConvLightbox

class ConvLightboxTest : public testsupport::ProgramFolderTest
{
protected:
    QString css() const { return path(u"tool/lightbox_plus/lightbox.css"_s); }
    QString js() const { return path(u"tool/lightbox_plus/lightbox_plus.js"_s); }
};

TEST_F(ConvLightboxTest, RewritesTheDeliveredFilesOnceAndKeepsThePristineCopies)
{
    // ConvLightbox rewrites its files in place, so it has to work on a copy. Run on the source
    // tree, it would replace the placeholders in the delivered files.
    copyResources(u"tool"_s, folder());
    const QByteArray defCss = readBytes(path(u"tool/lightbox_plus/def_lightbox.css"_s));
    const QByteArray defJs = readBytes(path(u"tool/lightbox_plus/def_lightbox_plus.js"_s));

    ASSERT_TRUE(mRovana::ConvLightbox());
    EXPECT_TRUE(ui->messages.empty());

    const QString p = mRovana::ConvFilePath(folder() + u"/tool/lightbox_plus/"_s);
    const QString cssText = readCp932(css());
    const QString jsText = readCp932(js());
    // The style sheet refers to images as url("...") and the script as plain quoted strings, so
    // each list has its own pattern. For each image the placeholder must be gone, the full path
    // must be there, and the file must exist. The last check uses the plain folder, because the
    // converted path is meant for the page and need not name a file on disk.
    for (const QString& image : {u"overlay.png"_s, u"blank.gif"_s}) {
        EXPECT_FALSE(cssText.contains(u'{' + image + u'}')) << image.toStdString();
        EXPECT_TRUE(cssText.contains(u"url(\""_s + p + image + u"\")"_s)) << image.toStdString();
        EXPECT_TRUE(QFileInfo::exists(folder() + u"/tool/lightbox_plus/"_s + image)) << image.toStdString();
    }
    for (const QString& image : {u"loading.gif"_s, u"expand.gif"_s, u"shrink.gif"_s, u"prev.gif"_s,
                                 u"next.gif"_s, u"zzoop.gif"_s, u"close.gif"_s}) {
        EXPECT_FALSE(jsText.contains(u'{' + image + u'}')) << image.toStdString();
        EXPECT_TRUE(jsText.contains(u'"' + p + image + u'"')) << image.toStdString();
        EXPECT_TRUE(QFileInfo::exists(folder() + u"/tool/lightbox_plus/"_s + image)) << image.toStdString();
    }
    EXPECT_EQ(readBytes(path(u"tool/lightbox_plus/def_lightbox.css"_s)), defCss);
    EXPECT_EQ(readBytes(path(u"tool/lightbox_plus/def_lightbox_plus.js"_s)), defJs);
    EXPECT_TRUE(testsupport::leftoverTemps(path(u"tool/lightbox_plus"_s)).isEmpty());

    // A second run finds no placeholders and writes the files back unchanged.
    const QByteArray once = readBytes(css()) + readBytes(js());
    ASSERT_TRUE(mRovana::ConvLightbox());
    EXPECT_EQ(readBytes(css()) + readBytes(js()), once);
}

TEST_F(ConvLightboxTest, NeitherFileSaysTheViewerIsNotInstalledAndLogsNothing)
{
    EXPECT_FALSE(mRovana::ConvLightbox());
    // Asserted, not just expected, because the lines below read messages[0].
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, u"Lightbox PlusがTOOLフォルダにインストールされていません。\n"
                                    u"ROVANAが正しく動作しない可能性がありますのでご了承ください。"_s);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::None);
    EXPECT_EQ(ui->messages[0].buttons, platform::MsgButtons::OK);
    // A viewer that is not there is a notice without an icon, not an error, so no log file may
    // appear. The next test shows the other case, where just one file is missing.
    EXPECT_FALSE(QFileInfo::exists(mDebug::ErrorLogPath()));
}

TEST_F(ConvLightboxTest, OnlyTheStyleSheetIsRewrittenThenTheTrapReports)
{
    // With the script missing, the style sheet is still rewritten and is not rolled back. The call
    // then returns false, shows a critical message and writes the place of the error to the log.
    writeCp932(css(), u"a { background: url(\"{overlay.png}\"); }\n"_s);
    EXPECT_FALSE(mRovana::ConvLightbox());
    EXPECT_EQ(readCp932(css()), u"a { background: url(\""_s +
                                    mRovana::ConvFilePath(folder() + u"/tool/lightbox_plus/"_s) +
                                    u"overlay.png\"); }\r\n"_s);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, u"Lightbox_Plus書き換えエラー"_s);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    EXPECT_TRUE(cp932::decode(readBytes(mDebug::ErrorLogPath())).contains(u"mRovana.ConvLightbox"_s));
}

TEST_F(ConvLightboxTest, AProgramFolderWithAHashStillFindsItsFiles)
{
    const QString odd = path(u"Rovana #1"_s);
    SetProgramFolder(odd);
    // The file has to be opened under its real name with "#", while the path written into it needs
    // "%23". Using the converted path for both would look for a folder named "Rovana %231".
    writeCp932(odd + u"/tool/lightbox_plus/lightbox.css"_s, u"url(\"{blank.gif}\")"_s);
    writeCp932(odd + u"/tool/lightbox_plus/lightbox_plus.js"_s, u"\"{close.gif}\""_s);
    ASSERT_TRUE(mRovana::ConvLightbox());
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(readCp932(odd + u"/tool/lightbox_plus/lightbox_plus.js"_s),
              u"\""_s + folder() + u"/Rovana %231/tool/lightbox_plus/close.gif\""_s);
}

// ---------------------------------------------------------------------------
// Skin check

class SkinCheckTest : public testsupport::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        // Has to come first, because folder() and path() below depend on the program folder it
        // prepares.
        ProgramFolderTest::SetUp();
        copyResources(u"Skin"_s, folder());
        images = path(u"Skin/Default/images/"_s);
    }
    // Ends with a slash, since icon file names are appended to it directly.
    QString images;
};

TEST_F(SkinCheckTest, TheDeliveredSkinIsComplete)
{
    EXPECT_TRUE(mRovana::CheckSkin(images).ok());
    EXPECT_EQ(mRovana::CheckSkin(images).message(images), QString());
}

TEST_F(SkinCheckTest, AMissingFolderIsNamedInTheMessage)
{
    const QString other = path(u"Skin/Blue/images/"_s);
    const mRovana::SkinCheck check = mRovana::CheckSkin(other);
    EXPECT_TRUE(check.folderMissing);
    EXPECT_EQ(check.message(other), u"スキンフォルダ\n"_s + other + u"\nが存在しないので起動できません。"_s);
}

TEST_F(SkinCheckTest, TheFirstMissingIconInOrderIsNamed)
{
    // Two icons are removed, but the result names one: Calc.ico comes before ItemEditor.ico in the
    // order CheckSkin uses. The message therefore does not list all that is missing.
    QFile::remove(images + u"Calc.ico"_s);
    QFile::remove(images + u"ItemEditor.ico"_s);
    const mRovana::SkinCheck check = mRovana::CheckSkin(images);
    EXPECT_FALSE(check.ok());
    EXPECT_EQ(check.missingIcon, u"Calc.ico"_s);
    EXPECT_EQ(check.message(images),
              u"アイコンファイル\n"_s + images + u"Calc.ico\nが存在しないので起動できません。"_s);
}

TEST_F(SkinCheckTest, IconsCopiedFromWindowsInAnotherLetterCaseCount)
{
    // On a file system that tells letter case apart, looking for exactly "Plus.ico" would miss
    // this file, so the check has to compare names without regard to case.
    QFile::rename(images + u"Plus.ico"_s, images + u"plus.ICO"_s);
    EXPECT_TRUE(mRovana::CheckSkin(images).ok());
}

// ---------------------------------------------------------------------------
// The delivered resources

QString readResource(const QString& relative)
{
    // Reads from the source tree, not from the program folder, so these tests need no fixture and
    // see the files as delivered.
    return cp932::decode(readBytes(kResources + u'/' + relative));
}

QStringList placeholders(const QString& prefix, const QStringList& names)
{
    QStringList out;
    for (const QString& n : names) {
        // With prefix "spec_" the name "brand" becomes "{spec_brand}". Letter case is kept, and
        // the search in the templates respects it.
        out << u'{' + prefix + n + u'}';
    }
    return out;
}

const QStringList kTools = {u"{tool_lightbox_css}"_s, u"{tool_spica}"_s, u"{tool_lightbox}"_s};

struct TemplateRow {
    const char* name;
    QString file;
    QStringList required;
};

void PrintTo(const TemplateRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class TemplateTest : public ::testing::TestWithParam<TemplateRow>
{
};

TEST_P(TemplateTest, HoldsEveryPlaceholderItsPageBuilderFills)
{
    const QString text = readResource(u"Skin/Default/Template/"_s + GetParam().file);
    // Stops here for a template that is missing or empty, instead of reporting each placeholder in
    // turn.
    ASSERT_FALSE(text.isEmpty());
    // Works in one direction: a required placeholder must be in the template, but an extra one
    // that nothing fills is not noticed.
    for (const QString& p : GetParam().required) {
        EXPECT_TRUE(text.contains(p)) << GetParam().file.toStdString() << " lacks " << p.toStdString();
    }
}

// Gives 44 placeholders: 13 single names, 12 for six photos and their titles, 16 for four groups
// of four fields such as "{spec_sTireMaker}", and the three viewer paths.
QStringList specPlaceholders()
{
    QStringList names = {u"prefecture"_s,     u"brand"_s,    u"model"_s, u"series"_s,   u"productionyear"_s,
                         u"enginecapacity"_s, u"gear"_s,     u"turbo"_s, u"gasoline"_s, u"purchasedate"_s,
                         u"deliveryindex"_s,  u"delivery"_s, u"memo"_s};
    for (int i = 1; i <= 6; ++i) {
        names << u"photo"_s + QString::number(i) << u"title"_s + QString::number(i);
    }
    for (const QString& group : {u"sTire"_s, u"sWheel"_s, u"wTire"_s, u"wWheel"_s}) {
        for (const QString& field : {u"Maker"_s, u"Type"_s, u"FSize"_s, u"RSize"_s}) {
            names << group + field;
        }
    }
    return kTools + placeholders(u"spec_"_s, names);
}

// File names are spelled with the capitals they are delivered with, which matters where the file
// system tells case apart. The Note row leaves out note_photo and note_comment, because their
// place inside the photo block is checked by a test of its own.
INSTANTIATE_TEST_SUITE_P(
    Skin, TemplateTest,
    ::testing::Values(
        TemplateRow{"Spec", u"spec.html"_s, specPlaceholders()},
        TemplateRow{"Mileage", u"mileage.html"_s,
                    kTools +
                        placeholders(u"mileage_"_s, {u"index"_s, u"count"_s, u"date"_s, u"od"_s, u"trip"_s,
                                                     u"amount"_s, u"mileage"_s, u"fueladd"_s, u"unit"_s,
                                                     u"price"_s, u"gs"_s, u"gas"_s, u"memo"_s})},
        TemplateRow{"Purchase", u"Purchase.html"_s,
                    kTools + placeholders(u"purchase_"_s,
                                          {u"index"_s, u"count"_s, u"date"_s, u"category"_s, u"subctg"_s,
                                           u"maker"_s, u"goods"_s, u"quantity"_s, u"place"_s, u"price"_s,
                                           u"number"_s, u"photo"_s, u"used"_s, u"memo"_s})},
        TemplateRow{"Note", u"Note.html"_s,
                    kTools + placeholders(u"note_"_s,
                                          {u"index"_s, u"count"_s, u"date"_s, u"assortment"_s, u"content"_s,
                                           u"place"_s, u"price"_s, u"od"_s, u"memo"_s})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SkinAmountsTest, MoneyAndDistancesShareOneThousandsSeparatorStyle)
{
    // Each page marks its money and distance values alike and groups them with the same script.
    const std::pair<QString, QStringList> pages[] = {
        {u"spec.html"_s, {u"spec_delivery"_s}},
        {u"mileage.html"_s, {u"mileage_price"_s, u"mileage_od"_s, u"mileage_trip"_s, u"mileage_unit"_s}},
        {u"Purchase.html"_s, {u"purchase_price"_s}},
        {u"Note.html"_s, {u"note_price"_s, u"note_od"_s}},
    };
    QString firstScript;
    for (const auto& [file, amounts] : pages) {
        const QString text = readResource(u"Skin/Default/Template/"_s + file);
        for (const QString& name : amounts) {
            // Each marked value contains the shorter pattern too, so equal counts mean that no
            // value stands directly between other tags. A plain <td>{note_price}</td> would raise
            // the first count and not the second.
            const QString shown = u">{"_s + name + u"}<"_s;
            const QString marked = u"<span class=\"amount\">{"_s + name + u"}</span>"_s;
            EXPECT_GT(text.count(marked), 0) << file.toStdString() << " " << name.toStdString();
            EXPECT_EQ(text.count(shown), text.count(marked))
                << file.toStdString() << " " << name.toStdString();
        }
        // The year of manufacture is no amount: "2009" stays "2009".
        EXPECT_FALSE(text.contains(u"<span class=\"amount\">{spec_productionyear}"_s));
        // The text from this call up to the closing script tag is taken from each page and
        // compared with that of the first one, so changing the grouping in one template means
        // changing it in all four.
        const qsizetype from = text.indexOf(u"document.querySelectorAll(\".amount\")"_s);
        ASSERT_GE(from, 0) << file.toStdString();
        const QString script = text.mid(from, text.indexOf(u"</script>"_s, from) - from);
        if (firstScript.isEmpty()) {
            firstScript = script;
        }
        EXPECT_EQ(script, firstScript) << file.toStdString();
    }
}

TEST(NoteTemplateTest, HoldsOnePhotoBlockWithThePhotoPlaceholders)
{
    const QString text = readResource(u"Skin/Default/Template/Note.html"_s);
    const auto block = PageFiller::splitBlock(text, u"<!-- BEGIN photo -->"_s, u"<!-- END photo -->"_s);
    ASSERT_TRUE(block.has_value());
    EXPECT_TRUE(block->inner.contains(u"{note_photo}"_s));
    EXPECT_TRUE(block->inner.contains(u"{note_comment}"_s));
    // A block is split off once per page, so a second BEGIN would be left in the text. A
    // {note_photo} before the block would lie outside the part that is repeated for each photo.
    EXPECT_FALSE(block->after.contains(u"<!-- BEGIN photo -->"_s));
    EXPECT_FALSE(block->before.contains(u"{note_photo}"_s));
}

TEST(SkinPagesTest, PagesShownUnchangedHoldNoPlaceholders)
{
    for (const QString& file : {u"welcome.html"_s, u"nothing.html"_s}) {
        const QString text = readResource(u"Skin/Default/Template/"_s + file);
        ASSERT_FALSE(text.isEmpty()) << file.toStdString();
        // Looks for any opening brace, so a style rule or a script written into one of these pages
        // would fail here as well.
        EXPECT_FALSE(text.contains(u'{')) << file.toStdString();
    }
}

TEST(ResourceTextTest, TemplatesAndViewerFilesAreCp932WithCrLfOnly)
{
    const QStringList files = {
        u"Skin/Default/Template/style.css"_s,     u"Skin/Default/Template/welcome.html"_s,
        u"Skin/Default/Template/nothing.html"_s,  u"Skin/Default/Template/spec.html"_s,
        u"Skin/Default/Template/mileage.html"_s,  u"Skin/Default/Template/Purchase.html"_s,
        u"Skin/Default/Template/Note.html"_s,     u"tool/lightbox_plus/lightbox.css"_s,
        u"tool/lightbox_plus/lightbox_plus.js"_s, u"tool/lightbox_plus/spica.js"_s,
        u"tool/lightbox_plus/def_lightbox.css"_s, u"tool/lightbox_plus/def_lightbox_plus.js"_s};
    for (const QString& file : files) {
        const QByteArray bytes = readBytes(kResources + u'/' + file);
        ASSERT_FALSE(bytes.isEmpty()) << file.toStdString();
        const QString text = cp932::decode(bytes);
        // Catches bytes that cannot be decoded; the comparison after it catches bytes that decode
        // but are encoded differently. Either would make a file change just by being read and
        // written back.
        EXPECT_FALSE(text.contains(QChar::ReplacementCharacter)) << file.toStdString();
        EXPECT_EQ(cp932::encode(text), bytes) << file.toStdString();
        // Together with the next check this rules out a CR or LF standing alone. One stray CR and
        // one stray LF would still balance here, but then the number of CR LF pairs falls short.
        EXPECT_EQ(bytes.count('\r'), bytes.count('\n')) << file.toStdString();
        EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n')) << file.toStdString();
        EXPECT_TRUE(bytes.endsWith("\r\n")) << file.toStdString();
    }
}

TEST(ResourceTextTest, PristineViewerFilesHoldTheirPlaceholders)
{
    const QString css = readResource(u"tool/lightbox_plus/lightbox.css"_s);
    const QString js = readResource(u"tool/lightbox_plus/lightbox_plus.js"_s);
    // The working files must be delivered identical to their def_ copies, with placeholders still
    // in them. It fails if ConvLightbox has been run over the resource folder, since that leaves
    // the paths of one machine in the files.
    EXPECT_EQ(css, readResource(u"tool/lightbox_plus/def_lightbox.css"_s));
    EXPECT_EQ(js, readResource(u"tool/lightbox_plus/def_lightbox_plus.js"_s));
    for (const QString& p : {u"{overlay.png}"_s, u"{blank.gif}"_s}) {
        EXPECT_TRUE(css.contains(p)) << p.toStdString();
    }
    for (const QString& p : {u"{loading.gif}"_s, u"{expand.gif}"_s, u"{shrink.gif}"_s, u"{prev.gif}"_s,
                             u"{next.gif}"_s, u"{zzoop.gif}"_s, u"{close.gif}"_s}) {
        EXPECT_TRUE(js.contains(p)) << p.toStdString();
    }
}

class SkinIconTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(SkinIconTest, IsARealIconAtSixteenTwentyFourAndThirtyTwoPixels)
{
    const QString file =
        kResources + u"/Skin/Default/images/"_s + QString::fromLatin1(GetParam()) + u".ico"_s;
    QImageReader reader(file);
    // Also fails when Qt's ICO image plugin is not available, and not just for a damaged or
    // missing file.
    ASSERT_TRUE(reader.canRead()) << file.toStdString();
    QSet<int> sizes;
    // An icon file holds several images, so each one is selected and read in turn. All must be
    // square, which lets the width alone stand for the size.
    for (int i = 0; i < reader.imageCount(); ++i) {
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull());
        ASSERT_EQ(image.width(), image.height());
        sizes.insert(image.width());
        // Drawn, not blank: a good share of opaque pixels.
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                opaque += qAlpha(image.pixel(x, y)) > 200 ? 1 : 0;
            }
        }
        // The share is more than a fifth, with integer division: at 16 pixels 256 / 5 is 51, so at
        // least 52 pixels need an alpha above 200.
        EXPECT_GT(opaque, image.width() * image.height() / 5) << GetParam() << " " << image.width();
    }
    // These three sizes must be present; further sizes in the file are accepted.
    for (int size : {16, 24, 32}) {
        EXPECT_TRUE(sizes.contains(size)) << GetParam() << " lacks " << size;
    }
}

// The main toolbar's seven and the item editor's own.
INSTANTIATE_TEST_SUITE_P(Skin, SkinIconTest,
                         ::testing::Values("Plus", "Edit", "Remove", "Calc", "Option", "TopMost",
                                           "ItemEditor", "FileOpen", "FileSave", "CtgAdd", "CtgSubAdd",
                                           "CtgEdit", "CtgRemove", "Sort"));

} // namespace
