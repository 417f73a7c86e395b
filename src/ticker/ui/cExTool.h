#pragma once

#include "shell/ShellServices.h"
#include "ticker/ToolInfo.h"
#include "ticker/ToolStartUp.h"

#include <QObject>
#include <QPointer>

class fMain;
#include <QAction>

/// One tool of the tool folder: its description, its tool menu entry and its
/// toolbar button, and its start-up run.
class cExTool final : public QObject, public shell::IExTool
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(cExTool)

public:
    explicit cExTool(fMain* form, QObject* parent = nullptr);

    /// Stores the path and reads the description; adds the toolbar button
    /// when the description asks for one. Traps its own failures.
    void setFileName(const QString& path);
    /// Stores the number and sets up the menu entry of that slot.
    void setIndex(int32_t index);
    int32_t Index() const { return m_Index; }

    QString FileName() const override { return m_FileName; }
    QString Folder() const { return m_Folder; }
    QString FileType() const { return m_FileType; }
    QString Title() const override { return m_info.Title; }
    QString Version() const override { return m_info.Version; }
    QString Author() const override { return m_info.Author; }
    QString Description() const override { return m_info.Description; }
    QString URI() const override { return m_info.URI; }
    bool Menu() const { return m_info.Menu; }
    bool ToolBar() const { return m_info.ToolBar; }
    QString Icon() const { return m_info.Icon; }
    bool StartUp() const { return m_info.StartUp; }
    QString SuOption() const { return m_info.SuOption; }
    QString SuString() const { return m_info.SuString; }

    /// Starts the tool; says why when it cannot. Raises nothing.
    void Open() override;
    /// What the start-up run needs, copied.
    tools::StartUpJob startUpJob() const;

    /// The tool's toolbar button; null without one.
    QAction* button() const { return m_button; }

private:
    void GetExeInfo();
    void GetNativeInfo();
    void GetHeaderInfo(tools::HeaderKind kind);
    void addButton();

    QPointer<fMain> m_form;
    QPointer<QAction> m_button;
    QString m_FileName;
    QString m_Folder;
    QString m_FileType;
    ToolInfo m_info;
    int32_t m_Index = 0;
};

/// The tools found, under the keys "1", "2", ... in the order added.
class cTools final : public shell::ITools
{
public:
    cTools() = default;
    Q_DISABLE_COPY_MOVE(cTools)
    ~cTools() override;

    cExTool& Add(fMain* form, const QString& fileName, const QString& key);
    int32_t Count() const override { return static_cast<int32_t>(m_tools.size()); }
    /// 1-based; raises SubscriptOutOfRange outside.
    cExTool& Item(int32_t index) override;
    /// By key; raises SubscriptOutOfRange for a key not there.
    cExTool& Item(const QString& key);

private:
    std::vector<std::pair<QString, std::unique_ptr<cExTool>>> m_tools;
};
