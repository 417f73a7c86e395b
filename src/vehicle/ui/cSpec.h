#pragma once

#include "shell/BookRegistry.h"
#include "vehicle/SpecRecord.h"

#include <QPointer>
#include <QString>

namespace shell
{
class BrowserControl;
}

/// The vehicle book (tab "スペック"): the record of the open vehicle's data
/// file, the tab "スペック" with its page, and the main window's vehicle
/// switch (setFileName). It owns no window; it binds the main window's
/// events through the TabController role and shows its page in its browser
/// brwSpec, which it makes in the main window's content host.
class cSpec final : public shell::ISpec
{
public:
    explicit cSpec(shell::MainWindowHost& host);
    ~cSpec() override;

    /// The vehicle switch: an existing file switches the main window on,
    /// arms both start-up timers and reads the record; a missing file (or an
    /// empty path) shows the skin's welcome page and switches it off.
    void setFileName(const QString& path) override;
    /// The path given, when that file existed; empty otherwise.
    QString FileName() const override;
    /// The vehicle folder: the folder of the path given.
    QString FilePath() const { return m_filePath; }

    int32_t DeliveryMile() const override { return m_record.DeliveryMile; }
    QString PurchaseDate() const override { return m_record.PurchaseDate; }
    QString Gasoline() const override { return m_record.Gasoline; }
    /// The whole record as last read (empty texts and zeros while no vehicle is open).
    const SpecRecord& record() const { return m_record; }
    /// Photo 1 to 6 as index 0 to 5; any other index raises a VbError (9).
    QString PhotoFile(int32_t index) const;
    QString PhotoTitle(int32_t index) const;

    bool fData() const { return m_fData; }
    void setFData(bool value) { m_fData = value; }

    /// Reads every key of the file into the record and sets the main
    /// window's caption. Traps its failures ("愛車情報取得エラー").
    void GetSpecData();
    void NewData() override;

    void mctltabMain_Click() override;
    void mctltlbMain_ButtonClick(const shell::ToolButton& button) override;
    void mctlfrmMain_Resize() override;

    /// The page file "spec.html" in the data folder.
    QString PagePath() const { return m_pagePath; }
    /// nullptr without a window.
    shell::BrowserControl* brwSpec() const;

private:
    void EditData();
    void HtmlConv();
    void ShowPage();
    void RecheckParts();
    /// Says once what keeps the vehicle data file from being read as written.
    void ReportDamage();

    SpecRecord m_record;
    QString m_fileName;
    QString m_filePath;
    bool m_exists = false;
    QString m_pagePath;
    QString m_templatePath;
    bool m_fData = false;
    QString m_damageSaid;
    QPointer<shell::BrowserControl> m_brwSpec;
};
