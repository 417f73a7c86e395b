#pragma once

#include "shell/BookRegistry.h"

#include <QPointer>
#include <QString>

namespace shell
{
class BrowserControl;
}

/// The help tab "ヘルプ": shows one page of the program's help in its browser
/// brwHelp (made in the main window's content host), loaded on the first
/// selection of the tab after each vehicle opening. The page's full path lives in "Help.ini" (section Help,
/// key File), read when the book is created and written back when it is
/// released; a stored page that does not exist shows the default
/// program folder + "/Help/readme.html". The tab has no toolbar commands.
class cHelp final : public shell::IHelp
{
public:
    explicit cHelp(shell::MainWindowHost& host);
    ~cHelp() override;

    void mctltabMain_Click() override;
    void mctlfrmMain_Resize() override;
    void Navigate(const QString& target) override;
    /// nullptr without a window.
    shell::BrowserControl* brwHelp() const;

    /// Program folder + "/Help.ini".
    static QString SettingsPath();
    /// Program folder + "/Help/readme.html".
    static QString DefaultPage();
    /// The page the tab opens for a stored value: the stored full path when
    /// that file exists (its letter case resolved), otherwise DefaultPage().
    static QString PageToShow(const QString& stored);

    /// The value read from Help.ini (and written back unchanged).
    QString Page() const { return m_page; }
    bool Loaded() const { return m_loaded; }

private:
    QString m_page;
    bool m_loaded = false;
    QPointer<shell::BrowserControl> m_brwHelp;
};

/// Registers the help book as the shell's help tab (called by the program's main).
void RegisterHelpBook();
