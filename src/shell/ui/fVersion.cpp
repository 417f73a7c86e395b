/*
 * Shows a modal dialog with the program's title line and a three-column list of tools, and opens a
 * tool's web address on a double-click. The constructor builds the widgets, then Form_Load fills
 * them from the tool list behind mRovana::gobjExtension. Row r of the list stands for tool r + 1,
 * and m_selectedTool carries that 1-based number from a click to the double-click. An event filter
 * on the list's viewport catches double-clicks and first moves the selection to the row under the
 * pointer.
 */
#include "shell/ui/fVersion.h"

#include "common/desktop/mFunction.h"
#include "common/failure/Platform.h"
#include "common/failure/Trap.h"
#include "common/files/ProgramFolder.h"
#include "common/files/mFileOperation.h"
#include "common/text/Twips.h"
#include "common/ui/cTransparency.h"
#include "shell/ShellServices.h"
#include "shell/mRovana.h"
#include "shell/ui/ProgramIcon.h"
#include "shell/ui/WindowTransparency.h"
#include "shell/ui/fMain.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace
{

QRect twips(int32_t left, int32_t top, int32_t width, int32_t height)
{
    return TwipsRectToPixels({left, top, width, height});
}

QString padded(int32_t value, int width)
{
    // The width is a minimum: 7 at width 2 gives "07", while 123 at width 2 stays "123" and is not
    // cut.
    return u"%1"_s.arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

fVersion::fVersion(QWidget* parent, ProgramVersion version) : QDialog(parent)
{
    setObjectName(u"fVersion"_s);
    setWindowTitle(u"バージョン情報"_s);
    // Fixed single border, no minimise, maximise or control box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(twips(0, 0, 6795, 3780).size());

    picIcon = new QLabel(this);
    picIcon->setObjectName(u"picIcon"_s);
    picIcon->setGeometry(twips(240, 240, 480, 480));
    picIcon->setPixmap(shell::ProgramIcon().pixmap(picIcon->size()));

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(u"lblTitle"_s);
    lblTitle->move(twips(1050, 240, 0, 0).topLeft());

    lvwTool = new QTreeWidget(this);
    lvwTool->setObjectName(u"lvwTool"_s);
    lvwTool->setGeometry(twips(90, 1200, 6555, 2235));
    lvwTool->setRootIsDecorated(false);
    lvwTool->setUniformRowHeights(true);
    lvwTool->setAllColumnsShowFocus(true);
    // An item view receives its mouse events through the viewport, so a filter on lvwTool itself
    // would not see the double-clicks.
    lvwTool->viewport()->installEventFilter(this);

    lblTool = new QLabel(u"※ダブルクリックで公開しているサイトを開きます。"_s, this);
    lblTool->setObjectName(u"lblTool"_s);
    lblTool->setGeometry(twips(90, 3465, 6555, 255));

    cmdOK = new QPushButton(u"OK"_s, this);
    cmdOK->setObjectName(u"cmdOK"_s);
    cmdOK->setGeometry(twips(5430, 150, 1215, 375));
    // Default and cancel button at once: Enter and Esc both close.
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    connect(lvwTool, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { lvwTool_Click(lvwTool->indexOfTopLevelItem(item)); });

    Form_Load(version);
}

// Defined here because the header only forward-declares cTransparency, and the unique_ptr needs
// the complete type to delete it.
fVersion::~fVersion() = default;

QString fVersion::TitleLine(const QString& title, const ProgramVersion& v)
{
    // With 1, 0 and 2116 the text after the title reads "Version 1.00 alpha17 (build.1002116)".
    return title + u"   Version "_s + QString::number(v.major) + u'.' + padded(v.minor, 2) +
           u" alpha17 (build."_s + QString::number(v.major) + padded(v.minor, 2) + padded(v.revision, 4) +
           u')';
}

void fVersion::Form_Load(const ProgramVersion& version)
{
    Trap(u"fVersion.Form_Load"_s, u"バージョン情報オープンエラー"_s, [&] {
        m_transparency = MakeWindowTransparency(this);

        lblTitle->setText(TitleLine(AppTitle(), version));
        // The constructor only placed the label's corner; its size follows from the text set just
        // above.
        lblTitle->adjustSize();

        lvwTool->setColumnCount(3);
        lvwTool->setHeaderLabels({u"ToolName"_s, u"Version"_s, u"Author"_s});
        lvwTool->header()->setStretchLastSection(false);
        lvwTool->setColumnWidth(0, TwipsToPixels(3000));
        lvwTool->setColumnWidth(1, TwipsToPixels(1500));
        lvwTool->setColumnWidth(2, TwipsToPixels(2000));

        if (!mRovana::gobjExtension) {
            // Leaves only the lambda: the dialog still opens, with its headers and an empty list.
            return;
        }
        shell::ITools& tools = mRovana::gobjExtension->Tools();
        // Tools count from 1 and rows are appended in the same order; sorting or skipping rows
        // would break the row-to-tool mapping in lvwTool_Click.
        for (int32_t n = 1; n <= tools.Count(); ++n) {
            const shell::IExTool& tool = tools.Item(n);
            auto* row = new QTreeWidgetItem(lvwTool, {tool.Title(), tool.Version(), tool.Author()});
            const QString description = tool.Description();
            if (!description.isEmpty()) {
                for (int c = 0; c < 3; ++c) {
                    row->setToolTip(c, shell::PlainToolTip(description));
                }
            }
        }
    });
}

void fVersion::lvwTool_Click(int row)
{
    // indexOfTopLevelItem gives -1 for an item it does not find; the earlier selection then stays.
    if (row >= 0) {
        m_selectedTool = row + 1;
    }
}

void fVersion::lvwTool_DblClick()
{
    if (m_selectedTool < 1 || !mRovana::gobjExtension) {
        return;
    }
    // Shows nothing, as a failing open shows nothing; a tool list that fails
    // here is only logged.
    TrapLogOnly(u"fVersion.lvwTool_DblClick"_s, [this] {
        shell::ITools& tools = mRovana::gobjExtension->Tools();
        // The list is fetched anew, so the number kept from the click is checked against the
        // present count before Item is called.
        if (m_selectedTool > tools.Count()) {
            return;
        }
        // Links opened from tool data go to the browser only: a file path is
        // not opened, and ShellOpen opens no address but http and https.
        const QString uri = tools.Item(m_selectedTool).URI();
        if (IsURL(uri)) {
            ShellOpen(uri);
        }
    });
}

bool fVersion::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lvwTool->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The row under the pointer, else the row clicked last.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The event was sent to the viewport, so its position is already in the coordinates itemAt
        // expects.
        if (QTreeWidgetItem* item = lvwTool->itemAt(mouse->position().toPoint())) {
            lvwTool_Click(lvwTool->indexOfTopLevelItem(item));
        }
        lvwTool_DblClick();
        // Consumes the event, so the tree does not act on the double-click itself.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ShowVersion(QWidget* owner)
{
    fVersion dialog(owner);
    dialog.exec();
}
