#include "common/ui/QtUi.h"

#include "common/ui/cCommonDlg.h"
#include "common/ui/mWndFunction.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{

bool isOrdinaryWindow(const QWidget* w)
{
    if (w == nullptr || !w->isVisible() || !w->isWindow()) {
        return false;
    }
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

bool staysOnTop(const QWidget* w)
{
    // The window itself, then the window that owns it, and so on up.
    for (; w != nullptr; w = w->window()->parentWidget()) {
        if (w->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            return true;
        }
    }
    return false;
}

} // namespace

QWidget* QtUi::ownerFor(QObject* owner)
{
    // A box or dialog must stay above the window it speaks for. The forms
    // and the main window stay on top of other windows by default, so one
    // without an owner would sink below them and leave the form looking
    // frozen: take the modal dialog the user is in, else the caller's window,
    // else the program's active window, else any window of the program that
    // is shown (a window in the always-on-top layer first).
    if (QWidget* modal = QApplication::activeModalWidget(); isOrdinaryWindow(modal)) {
        return modal;
    }
    if (auto* given = qobject_cast<QWidget*>(owner); given != nullptr && isOrdinaryWindow(given->window())) {
        return given->window();
    }
    if (QWidget* active = QApplication::activeWindow(); isOrdinaryWindow(active)) {
        return active;
    }
    QWidget* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!isOrdinaryWindow(w)) {
            continue;
        }
        if (staysOnTop(w)) {
            return w;
        }
        if (shown == nullptr) {
            shown = w;
        }
    }
    return shown;
}

void QtUi::keepAbove(QWidget& dialog, const QWidget* owner)
{
    // A window manager keeps a transient window above its owner only within
    // the owner's layer; an owner in the always-on-top layer needs its boxes
    // there too, or they open beneath it.
    if (staysOnTop(owner)) {
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
}

namespace
{

struct ButtonSet {
    std::vector<std::pair<QMessageBox::StandardButton, platform::MsgResult>> buttons;
};

ButtonSet buttonsOf(platform::MsgButtons b)
{
    using SB = QMessageBox::StandardButton;
    using R = platform::MsgResult;
    switch (b) {
    case platform::MsgButtons::OK:
        return {{{SB::Ok, R::OK}}};
    case platform::MsgButtons::OKCancel:
        return {{{SB::Ok, R::OK}, {SB::Cancel, R::Cancel}}};
    case platform::MsgButtons::AbortRetryIgnore:
        return {{{SB::Abort, R::Abort}, {SB::Retry, R::Retry}, {SB::Ignore, R::Ignore}}};
    case platform::MsgButtons::YesNoCancel:
        return {{{SB::Yes, R::Yes}, {SB::No, R::No}, {SB::Cancel, R::Cancel}}};
    case platform::MsgButtons::YesNo:
        return {{{SB::Yes, R::Yes}, {SB::No, R::No}}};
    case platform::MsgButtons::RetryCancel:
        return {{{SB::Retry, R::Retry}, {SB::Cancel, R::Cancel}}};
    }
    return {{{SB::Ok, R::OK}}};
}

QMessageBox::Icon iconOf(platform::MsgIcon icon)
{
    switch (icon) {
    case platform::MsgIcon::None:
        return QMessageBox::NoIcon;
    case platform::MsgIcon::Critical:
        return QMessageBox::Critical;
    case platform::MsgIcon::Question:
        return QMessageBox::Question;
    case platform::MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case platform::MsgIcon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

uint32_t toBgr(const QColor& c)
{
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
}

/// The family's own name of its style that is bold and italic as asked (the
/// regular weight nearest 400, the bold one nearest 700), or an empty text
/// when it has none.
QString StyleOf(const QString& family, bool bold, bool italic)
{
    QString best;
    int distance = std::numeric_limits<int>::max();
    for (const QString& style : QFontDatabase::styles(family)) {
        if (QFontDatabase::bold(family, style) != bold || QFontDatabase::italic(family, style) != italic) {
            continue;
        }
        const int d = std::abs(QFontDatabase::weight(family, style) - (bold ? QFont::Bold : QFont::Normal));
        if (d < distance) {
            distance = d;
            best = style;
        }
    }
    return best;
}

// What a title bar takes besides the title: the window menu and three buttons.
constexpr int kTitleBarControls = 160;

// The flag bits of the Windows open/save dialog that change what Qt does.
constexpr int32_t kOfnOverwritePrompt = 0x2;

} // namespace

platform::MsgResult QtUi::messageBox(const platform::MessageRequest& request)
{
    QWidget* owner = ownerFor(request.owner);
    QMessageBox box(owner);
    keepAbove(box, owner);
    if (request.onTop) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    box.setWindowTitle(request.title);
    // Messages carry file names and data; never let them be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.text);
    box.setIcon(iconOf(request.icon));

    const ButtonSet set = buttonsOf(request.buttons);
    QMessageBox::StandardButtons all;
    for (const auto& [sb, result] : set.buttons) {
        all |= sb;
    }
    box.setStandardButtons(all);
    // A short message makes a box too narrow for its title bar, where the
    // window manager then cuts "Rovana" to "R… na": keep room for the title.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int titleRoom = box.fontMetrics().horizontalAdvance(request.title) + kTitleBarControls;
        grid->addItem(new QSpacerItem(titleRoom, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    const size_t def =
        request.defaultButton >= 0 && static_cast<size_t>(request.defaultButton) < set.buttons.size()
            ? static_cast<size_t>(request.defaultButton)
            : 0;
    box.setDefaultButton(set.buttons[def].first);

    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto& [sb, result] : set.buttons) {
        if (sb == clicked) {
            return result;
        }
    }
    // Closed without a button: the box's escape choice, as Windows answers.
    for (const auto& [sb, result] : set.buttons) {
        if (result == platform::MsgResult::Cancel) {
            return result;
        }
    }
    return set.buttons.back().second;
}

QStringList QtUi::nameFilters(const QString& filter)
{
    QStringList parts = filter.split(u'|');
    // A filter ends in "|" as often as not; that leaves one empty tail.
    while (!parts.isEmpty() && parts.last().isEmpty()) {
        parts.removeLast();
    }
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts.at(i + 1).split(u';', Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            patterns << (t == u"*.*"_s ? u"*"_s : t);
        }
        if (patterns.isEmpty()) {
            patterns << u"*"_s;
        }
        out << parts.at(i) + u" ("_s + patterns.join(u' ') + u')';
    }
    if (out.isEmpty()) {
        out << u"All Files (*.*) (*)"_s;
    }
    return out;
}

std::optional<QString> QtUi::fileDialog(const platform::FileDialogRequest& request)
{
    QWidget* owner = ownerFor(request.owner);
    QFileDialog dialog(owner, request.title);
    keepAbove(dialog, owner);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (request.save) {
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setFileMode((request.flags & cCommonDlg::kFileMustExist) != 0 ? QFileDialog::ExistingFile
                                                                             : QFileDialog::AnyFile);
    }
    // The save dialog asks before replacing a file only when the caller asked for it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, (request.flags & kOfnOverwritePrompt) == 0);
    // The descriptions already name their patterns ("アイテムファイル(*.dat)").
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);

    const QStringList filters = nameFilters(request.filter);
    dialog.setNameFilters(filters);
    const qsizetype index = request.filterIndex >= 1 ? request.filterIndex - 1 : 0;
    dialog.selectNameFilter(filters.at(index < filters.size() ? index : 0));

    if (!request.initDir.isEmpty() && QDir(request.initDir).exists()) {
        dialog.setDirectory(request.initDir);
    }
    if (!request.defaultExt.isEmpty()) {
        QString ext = request.defaultExt;
        while (ext.startsWith(u'.')) {
            ext.remove(0, 1);
        }
        dialog.setDefaultSuffix(ext);
    }
    if (!request.fileName.isEmpty()) {
        dialog.selectFile(request.fileName);
    }

    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) {
        return std::nullopt;
    }
    return QDir::toNativeSeparators(chosen.first());
}

std::optional<uint32_t> QtUi::colorDialog(uint32_t initial, QObject* owner)
{
    // The sixteen custom colours start white for every dialog.
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        QColorDialog::setCustomColor(i, QColor(Qt::white));
    }
    QWidget* parent = ownerFor(owner);
    QColorDialog dialog(mWndFunction::ColorFromBgr(initial), parent);
    keepAbove(dialog, parent);
    if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid()) {
        return std::nullopt;
    }
    return toBgr(dialog.selectedColor());
}

std::optional<platform::FontChoice> QtUi::fontDialog(const platform::FontChoice& initial, int minSize,
                                                     int maxSize, QObject* owner)
{
    QFont font(initial.name);
    if (initial.size > 0) {
        font.setPointSize(initial.size);
    }
    font.setBold(initial.bold);
    font.setItalic(initial.italic);
    font.setUnderline(initial.underline);
    font.setStrikeOut(initial.strikethru);
    // A stored Windows name ("MS UI Gothic") is no family the dialog lists:
    // it opens on the family the name is shown in, and a choice of that same
    // family keeps the stored name.
    const QString shownFamily = QFontInfo(font).family();
    font.setFamily(shownFamily);
    // The dialog picks its style by the style's name, which Qt's Japanese
    // catalogue translates ("太字") while the font's own names stay "Bold":
    // name the style of the family that is bold and italic as asked.
    font.setStyleName(StyleOf(shownFamily, initial.bold, initial.italic));

    QWidget* parent = ownerFor(owner);
    QFontDialog dialog(font, parent);
    keepAbove(dialog, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QFont chosen = dialog.selectedFont();
    platform::FontChoice out;
    out.name = chosen.family() == shownFamily && !initial.name.isEmpty() ? initial.name : chosen.family();
    // Qt's dialog has no size limits of its own; hold the choice inside them.
    int size = static_cast<int>(std::nearbyint(chosen.pointSizeF()));
    if (minSize > 0 && size < minSize) {
        size = minSize;
    }
    if (maxSize > 0 && size > maxSize) {
        size = maxSize;
    }
    out.size = size;
    out.bold = chosen.weight() >= QFont::Medium;
    out.italic = chosen.italic();
    out.underline = chosen.underline();
    out.strikethru = chosen.strikeOut();
    // Qt's font dialog offers no colour; the colour goes out as it came in.
    out.color = initial.color;
    return out;
}

QString QtUi::folderDialog(const QString& title, const QString& initialFolder, QObject* owner)
{
    // A folder that does not exist opens at the dialog's own default.
    const QString start =
        QDir(initialFolder).exists() && !initialFolder.isEmpty() ? initialFolder : QString();
    QWidget* parent = ownerFor(owner);
    QFileDialog dialog(parent, title, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    keepAbove(dialog, parent);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    const QString chosen = dialog.selectedFiles().first();
    return chosen.isEmpty() ? QString() : QDir::toNativeSeparators(chosen);
}

bool QtUi::mayOpen(const QUrl& target)
{
    if (!target.isValid()) {
        return false;
    }
    const QString scheme = target.scheme().toLower();
    if (scheme == u"http"_s || scheme == u"https"_s) {
        return !target.host().isEmpty();
    }
    if (!target.isLocalFile()) {
        return false;
    }
    const QFileInfo info(target.toLocalFile());
    if (!info.exists()) {
        return false;
    }
    if (info.isDir()) {
        return true;
    }
    // The desktop would start these rather than show them: an executable, or
    // a launcher file, which names a command of its own.
    return !info.isExecutable() && info.suffix().compare(u"desktop"_s, Qt::CaseInsensitive) != 0;
}

bool QtUi::openExternal(const QUrl& target)
{
    if (!mayOpen(target)) {
        return false;
    }
    return QDesktopServices::openUrl(target);
}
