/*
 * Turns a file of the tool folder into a menu entry, possibly a toolbar button, and something that
 * can be launched. The file type picks a reader, which fills the shared description that the
 * button, the menu entry and the start-up job later draw on. The path therefore has to be set
 * before the index, the order the collection keeps when it adds a tool. Read failures are trapped
 * on the way, so a tool with a bad description still takes its place in the collection.
 */
#include "ticker/ui/cExTool.h"

#include "common/failure/NamedFailure.h"
#include "common/failure/Platform.h"
#include "common/failure/Trap.h"
#include "common/failure/VbError.h"
#include "common/files/StoredFile.h"
#include "common/files/StoredPath.h"
#include "common/files/VersionBlock.h"
#include "common/ui/ProgramStart.h"
#include "common/ui/StoredPicture.h"
#include "shell/mRovana.h"
#include "shell/ui/fMain.h"
#include "ticker/ToolLauncher.h"
#include "ticker/ToolScan.h"
#include "ticker/ui/HtaWindow.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace
{

// A header sits at the top of its file; more than this is no tool header.
constexpr qint64 kMaxHeaderFile = 1024 * 1024;

} // namespace

cExTool::cExTool(fMain* form, QObject* parent) : QObject(parent), m_form(form) {}

void cExTool::setFileName(const QString& path)
{
    // Said once per tool: the tool folder is scanned at every start and
    // whenever the options dialog closes.
    NamedFailure::TrapOnce(u"cExTool.SetFileName"_s, u"ツール　セットエラー"_s, path, [&] {
        // Stored before the check, so even a tool that is turned away below keeps its path; its
        // type, folder and description stay empty.
        m_FileName = path;
        // A folder or a FIFO of a tool's name is no tool file: never opened.
        if (!StoredFile::isFile(path)) {
            return;
        }
        m_FileType = tools::toolFileType(path);
        m_Folder = QFileInfo(ResolvePath(path)).absolutePath();
        if (m_FileType == u"exe"_s) {
            GetExeInfo();
        } else if (m_FileType == u"hta"_s) {
            GetHeaderInfo(tools::HeaderKind::Hta);
        } else if (m_FileType == u"js"_s || m_FileType == u"vbs"_s || m_FileType == u"wsf"_s) {
            GetHeaderInfo(tools::HeaderKind::Script);
        } else if (m_FileType.isEmpty()) {
            GetNativeInfo();
        }
        // The readers trap their own failures, so this is reached even when one failed, with
        // whatever the description holds by then.
        if (m_info.ToolBar) {
            addButton();
        }
    });
}

void cExTool::GetExeInfo()
{
    Trap(u"cExTool.GetExeInfo"_s, u"ツール　EXEファイル取得エラー"_s, [&] {
        QFile f;
        if (!StoredFile::openForReading(f, m_FileName)) {
            Raise(vberr::PathFileAccess);
        }
        // Mapped, not read: a program can be large, and the reader only
        // looks at the headers and the resource it names.
        uchar* mapped = f.size() > 0 ? f.map(0, f.size()) : nullptr;
        // fromRawData copies nothing: the bytes are valid only while f keeps the mapping, so they
        // must not leave this block. An empty file or a failed mapping gives the reader an empty
        // array.
        const QByteArray bytes = mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped),
                                                                  static_cast<qsizetype>(f.size()))
                                        : QByteArray();
        const auto strings = tools::readPeVersionStrings(bytes);
        if (strings) {
            tools::applyVersionEntries(*strings, m_info);
        }
    });
}

void cExTool::GetNativeInfo()
{
    Trap(u"cExTool.GetExeInfo"_s, u"ツール　EXEファイル取得エラー"_s, [&] {
        if (const auto section = tools::readElfVersionSection(m_FileName)) {
            tools::applyVersionEntries(rovana::parseVersionBlock(*section), m_info);
        }
    });
}

void cExTool::GetHeaderInfo(tools::HeaderKind kind)
{
    const bool hta = kind == tools::HeaderKind::Hta;
    Trap(hta ? u"cExTool.GetHtaInfo"_s : u"cExTool.GetScriptInfo"_s,
         hta ? u"ツール　HTAファイル取得エラー"_s : u"ツール　スクリプトファイル取得エラー"_s, [&] {
             QFile f;
             if (!StoredFile::openForReading(f, m_FileName)) {
                 Raise(vberr::PathFileAccess);
             }
             // A longer file is not refused; its first 1 MiB is searched and the rest ignored.
             tools::readHeader(tools::splitToolLines(tools::decodeToolText(f.read(kMaxHeaderFile))), kind,
                               m_info);
         });
}

void cExTool::addButton()
{
    if (!m_form) {
        return;
    }
    // "Icon=img\tool.ico" names a file below the tool's folder, as on Windows;
    // a FIFO or a folder of that name is no picture and is never opened.
    const QIcon icon = StoredPicture::icon(StoredPath::toNative(m_info.Icon, m_Folder));
    // Both checks come before the first change to the form, so a refused tool leaves neither a
    // picture nor a button behind.
    if (icon.isNull()) {
        Raise(vberr::InvalidPicture, u"ツールバーのアイコン「"_s + m_info.Icon +
                                         u"」がツールのフォルダにないか、画像として読めません。"_s);
    }
    // The title is the key of the picture list, so two tools with buttons cannot share one.
    if (m_form->iliTool.contains(m_info.Title)) {
        Raise(35602, u"同じ名前「"_s + m_info.Title + u"」のツールのボタンがすでにあります。"_s);
    }
    m_form->iliTool.insert(m_info.Title, icon);
    m_button = m_form->addToolButton(m_info.Title, icon, m_info.Description, false);
    // With this as the context, the connection ends when the tool is destroyed, and a late click
    // cannot reach it.
    connect(m_button, &QAction::triggered, this, [this] {
        Trap(u"cExTool.tlbMain_ButtonClick"_s, u"ツールボタンクリックエラー"_s, [this] { Open(); });
    });
}

void cExTool::setIndex(int32_t index)
{
    Trap(u"cExTool.SetIndex"_s, u"ツール　インデックス設定エラー"_s, [&] {
        m_Index = index;
        if (!m_form) {
            return;
        }
        // The sign is tested before the cast, which would turn -1 into a huge number. With 4
        // slots, 3 passes and 4 raises.
        if (index < 0 || static_cast<size_t>(index) >= m_form->mnuTools.size()) {
            Raise(vberr::SubscriptOutOfRange);
        }
        QAction* entry = m_form->mnuTools[static_cast<size_t>(index)];
        // A title is text, not a mnemonic.
        entry->setText(QString(m_info.Title).replace(u"&"_s, u"&&"_s));
        // The entry is only ever shown here, never hidden; its text is set either way.
        if (m_info.Menu) {
            entry->setVisible(true);
        }
    });
}

void cExTool::Open()
{
    const tools::LaunchPlan plan = tools::planLaunch(
        m_FileName, {}, [](const QString& name) { return QStandardPaths::findExecutable(name); });
    if (!plan.failure.isEmpty()) {
        MsgBox(plan.failure, platform::MsgIcon::Exclamation);
        return;
    }
    if (plan.webWindow) {
        ShowHtaWindow(m_FileName, m_info.Title);
        return;
    }
    QProcess process;
    process.setProgram(plan.program);
    process.setArguments(plan.arguments);
    process.setWorkingDirectory(plan.workingFolder);
    // The set environment replaces the inherited one entirely, so it starts from a copy of the
    // program's own.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(programstart::kOnTopVariable),
                       mRovana::MainTopMost ? u"1"_s : u"0"_s);
    process.setProcessEnvironment(environment);
    qint64 pid = 0;
    // Started detached, the tool outlives this local object and the program itself.
    if (!process.startDetached(&pid)) {
        MsgBox(u"ツールを起動できませんでした。\n"_s + m_FileName, platform::MsgIcon::Exclamation);
        return;
    }
    if (m_form) {
        m_form->ToolStarted(pid);
    }
}

tools::StartUpJob cExTool::startUpJob() const
{
    // Held by value, so the job stays usable after this tool is deleted.
    return {m_FileName, m_Folder, m_FileType, m_info.SuOption, m_info.SuString};
}

cTools::~cTools() = default;

cExTool& cTools::Add(fMain* form, const QString& fileName, const QString& key)
{
    // No parent is given: the collection's pointer is the sole owner.
    auto tool = std::make_unique<cExTool>(form);
    tool->setFileName(fileName);
    // A key that is no number converts to 0 and so addresses slot 0.
    tool->setIndex(key.toInt());
    m_tools.emplace_back(key, std::move(tool));
    // Tools live on the heap, so this reference survives later growth of the vector.
    return *m_tools.back().second;
}

cExTool& cTools::Item(int32_t index)
{
    if (index < 1 || index > Count()) {
        Raise(vberr::SubscriptOutOfRange);
    }
    return *m_tools[static_cast<size_t>(index - 1)].second;
}

cExTool& cTools::Item(const QString& key)
{
    // Keys are not checked for duplicates when added; the earliest match wins.
    for (auto& [k, tool] : m_tools) {
        if (k == key) {
            return *tool;
        }
    }
    Raise(vberr::SubscriptOutOfRange);
}
