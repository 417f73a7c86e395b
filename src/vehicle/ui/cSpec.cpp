#include "vehicle/ui/cSpec.h"

#include "common/failure/Trap.h"
#include "common/files/StoredPath.h"
#include "common/files/mFileOperation.h"
#include "common/ini/TextDamage.h"
#include "common/text/Twips.h"
#include "shell/ExchangeRecheck.h"
#include "shell/ShellServices.h"
#include "shell/mRovana.h"
#include "shell/ui/BookPanel.h"
#include "shell/ui/BrowserControl.h"
#include "shell/ui/ListBook.h"
#include "shell/ui/fMain.h"
#include "vehicle/mSpecPage.h"
#include "vehicle/ui/fSpec.h"

using namespace Qt::StringLiterals;

namespace
{

const QString kTabCaption = u"スペック"_s;
const QString kKeyNew = u"SpecNew"_s;
const QString kKeyEdit = u"SpecEdit"_s;

} // namespace

cSpec::cSpec(shell::MainWindowHost& host) : shell::ISpec(host)
{
    Trap(u"cSpec.Initialize"_s, u"スペック　クラス生成エラー"_s, [this] {
        if (QWidget* content = this->host().contentHost()) {
            // Up from the start: with no vehicle open the welcome page shows
            // here while the tab strip ignores clicks.
            m_brwSpec = shell::panel::Browser(content, u"brwSpec"_s);
            m_brwSpec->show();
        }
        this->host().addTab(kTabCaption);
        m_fData = false;
        m_templatePath = mRovana::SkinTemplateFolder + u"spec.html"_s;
        mctlfrmMain_Resize();
    });
}

cSpec::~cSpec()
{
    delete m_brwSpec.data();
}

void cSpec::setFileName(const QString& path)
{
    m_fileName = path;
    m_filePath = GetParentFolder(path);
    m_pagePath = mRovana::DataFolder + u"/spec.html"_s;
    m_exists = shell::VehicleFileExists(path);
    host().setVehicleOpen(m_exists);
    if (!m_exists) {
        // A missing file is the welcome state; a folder or the like in its
        // place is said.
        ReportDamage();
        if (m_brwSpec) {
            m_brwSpec->Navigate(mRovana::SkinTemplateFolder + u"welcome.html"_s);
        }
        return;
    }
    if (mRovana::gobjExtension) {
        mRovana::gobjExtension->mctltmrStartUp(true);
    }
    if (mRovana::gobjTicker) {
        mRovana::gobjTicker->mctltmrTicker(true);
    }
    GetSpecData();
}

QString cSpec::FileName() const
{
    return m_exists ? m_fileName : QString();
}

QString cSpec::PhotoFile(int32_t index) const
{
    if (index < 0 || index >= kPhotoCount) {
        Raise(vberr::SubscriptOutOfRange);
    }
    return m_record.PhotoFile[static_cast<size_t>(index)];
}

QString cSpec::PhotoTitle(int32_t index) const
{
    if (index < 0 || index >= kPhotoCount) {
        Raise(vberr::SubscriptOutOfRange);
    }
    return m_record.PhotoTitle[static_cast<size_t>(index)];
}

void cSpec::GetSpecData()
{
    Trap(u"cSpec.GetSpecData"_s, u"愛車情報取得エラー"_s, [this] {
        m_record = mSpecFile::GetSpecData(ResolvePath(m_fileName));
        host().setCaption(u"Rovana  -  "_s + GetFileName(m_fileName));
    });
    ReportDamage();
}

void cSpec::ReportDamage()
{
    if (m_fileName.trimmed().isEmpty()) {
        return;
    }
    // What is read is shown; the driver learns once what could not be.
    // Under the name the values were read from, so the read bytes are looked at.
    const QString damage = mSpecFile::FileDamage(ResolvePath(m_fileName));
    if (!damage.isEmpty() && damage != m_damageSaid) {
        TextDamage::Report(u"cSpec.GetSpecData"_s, u"愛車情報取得エラー"_s, m_fileName, damage,
                           host().form());
    }
    m_damageSaid = damage;
}

void cSpec::HtmlConv()
{
    if (m_filePath.isEmpty()) {
        return;
    }
    Trap(u"cSpec.HtmlConv"_s, u"スペック　HTML変換エラー"_s,
         [this] { mSpecPage::HtmlConv(m_templatePath, m_pagePath, m_record); });
}

void cSpec::ShowPage()
{
    HtmlConv();
    if (FileExists(m_pagePath)) {
        if (m_brwSpec) {
            m_brwSpec->Navigate(m_pagePath);
        }
        m_fData = true;
    }
}

void cSpec::mctltabMain_Click()
{
    if (!host().tabStripEnabled()) {
        return;
    }
    Trap(u"cSpec.mctltabMain_Click"_s, u"スペック　タブクリックエラー"_s, [this] {
        StoreTabIndex();
        if (host().selectedTabCaption() != kTabCaption) {
            if (m_brwSpec) {
                m_brwSpec->hide();
            }
            return;
        }
        if (QWidget* sideBar = host().sideBar()) {
            sideBar->hide();
        }
        if (m_brwSpec) {
            m_brwSpec->show();
        }
        if (!m_fData) {
            ShowPage();
        }
        SetToolButtons({kKeyNew, u"新規作成"_s}, {kKeyEdit, u"スペック編集"_s}, ButtonSpec::Disabled(),
                       ButtonSpec::Disabled());
    });
}

void cSpec::mctltlbMain_ButtonClick(const shell::ToolButton& button)
{
    // NewData may open the new vehicle, which releases this book: nothing
    // here touches it afterwards.
    const QString key = button.Key;
    Trap(u"cSpec.mctltlbMain_ButtonClick"_s, u"スペック　ツールバー操作エラー"_s, [this, key] {
        if (key == kKeyNew) {
            NewData();
        } else if (key == kKeyEdit) {
            EditData();
        }
    });
}

void cSpec::mctlfrmMain_Resize()
{
    Trap(u"cSpec.mctlfrmMain_Resize"_s, u"Rovana リサイズエラー(スペック)"_s, [this] {
        if (!m_brwSpec) {
            return;
        }
        shell::panel::Place(m_brwSpec, shell::panel::WideArea(mRovana::ContentArea));
    });
}

void cSpec::NewData()
{
    shell::MainWindowHost& mainWindow = host();
    QString created;
    {
        fSpec form(mainWindow.form());
        if (form.exec() == QDialog::Accepted) {
            created = form.SavedFile();
        }
    }
    if (created.isEmpty()) {
        // Cancelled: no later dialog's confirmation may be taken for a cancel.
        mainWindow.setTag(QString());
        return;
    }
    mainWindow.setTag(created);
    mainWindow.setTabStripEnabled(true);
    // The switch releases this book: it runs once this command has returned.
    mainWindow.setDataFileLater(created, 4);
}

void cSpec::EditData()
{
    Trap(u"cSpec.EditData"_s, u"スペック編集エラー"_s, [this] {
        host().setTag(QString());
        bool confirmed = false;
        {
            // Destroyed before the trap's message when filling it fails.
            fSpec form(host().form());
            form.LoadRecord(m_record, m_fileName);
            confirmed = form.exec() == QDialog::Accepted;
        }
        if (!confirmed) {
            host().setTag(QString());
            return;
        }
        GetSpecData();
        ShowPage();
        RecheckParts();
    });
}

void cSpec::RecheckParts()
{
    // The due checks read the delivery odometer and the purchase date.
    shell::IExchange* exchange = mRovana::gobjExchange.get();
    if (exchange == nullptr) {
        return;
    }
    const shell::TickerStopped stopped;
    shell::RecheckExchangeParts(*exchange);
}

shell::BrowserControl* cSpec::brwSpec() const
{
    return m_brwSpec;
}
