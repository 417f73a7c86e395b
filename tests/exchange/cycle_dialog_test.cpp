/*
 * Drives the exchange cycle dialog over part definitions and logs written as real files, then
 * looks at its boxes, the parts, the host's tag and a log on disk. The fixture loads two parts
 * afresh for each test, and the dialog works on pointers to them. Edits stay in the dialog until
 * OK carries them to the parts; Cancel leaves the parts alone and sets the tag to "cancel". The
 * dialog therefore has to be created after the last change to the vector of parts.
 */
#include "support/ShellFixture.h"
#include "support/TestEnv.h"

#include "exchange/ExPart.h"
#include "exchange/ui/fExchangeCycle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

// The root argument names both the log's root tag and its file, so "Oil" leads to Oil.xml and has
// to match the log written in SetUp. The texts go into the XML unescaped and must not contain
// markup characters.
QByteArray Definition(const QString& title, const QString& root, int month, int km)
{
    return (u"<D><Title>"_s + title + u"</Title><Category>c</Category><SubCategory>"_s + title +
            u"</SubCategory><RootTag>"_s + root + u"</RootTag><LogFile>"_s + root +
            u".xml</LogFile><CycleMonth>"_s + QString::number(month) + u"</CycleMonth><CycleKilometer>"_s +
            QString::number(km) +
            u"</CycleKilometer><HeaderCount>8</HeaderCount><Default>True</Default><ExtendItem>False"
            u"</ExtendItem><ExtendItemCount>0</ExtendItemCount></D>"_s)
        .toUtf8();
}

/// Two parts whose logs hold other cycles than their definitions: the oil
/// (definition 6 months / 5000 km, log 3 / 3000) and the plugs (definition
/// 0 / 20000, log 0 / 30000).
class CycleDialog : public testsupport::ProgramFolderTest
{
protected:
    // Folders come before files because QFile doesn't create missing directories, and all files
    // come before loadParts, which reads them. As logs and definitions differ, a test can tell the
    // source of a number: 3000 km is the oil's log, 5000 its definition.
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        testsupport::ResetShellState();
        QDir().mkpath(path(u"defs"_s));
        QDir().mkpath(path(u"car"_s));
        write(u"defs/1.xml"_s, Definition(u"オイル"_s, u"Oil"_s, 6, 5000));
        write(u"defs/2.xml"_s, Definition(u"プラグ"_s, u"Plug"_s, 0, 20000));
        write(u"car/Oil.xml"_s, "<Oil><Version><Major>1</Major><Minor>1</Minor></Version><Cycle><Month>3"
                                "</Month><KM>3000</KM></Cycle></Oil>");
        write(u"car/Plug.xml"_s, "<Plug><Version><Major>1</Major><Minor>1</Minor></Version><Cycle><Month>0"
                                 "</Month><KM>30000</KM></Cycle></Plug>");
        parts = exchange::loadParts(path(u"defs"_s), path(u"car"_s));
        // A fatal failure here keeps the test body from running, so tests can index parts 0 (oil)
        // and 1 (plugs) without checking.
        ASSERT_EQ(parts.size(), 2u);
    }
    // Undoes SetUp in reverse, with the base class last. Dialogs are locals of the test bodies and
    // are already gone by now.
    void TearDown() override
    {
        testsupport::ReleaseShellState();
        ProgramFolderTest::TearDown();
    }
    // WriteOnly truncates, so writing a path again replaces the file. It is closed on return,
    // which flushes it for the next reader. The assertion leaves only this helper: the test goes
    // on, marked as failed.
    void write(const QString& relative, const QByteArray& bytes) const
    {
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The pointers lead into the vector itself and dangle once parts is reassigned or grows.
    std::vector<exchange::ExPart*> pointers()
    {
        std::vector<exchange::ExPart*> p;
        for (auto& part : parts) {
            p.push_back(&part);
        }
        return p;
    }

    std::vector<exchange::ExPart> parts;
    testsupport::FakeShellHost host;
};

TEST_F(CycleDialog, ShowsTheFirstPartAndKeepsEachPartsEditsWhileSwitching)
{
    fExchangeCycle d(pointers(), &host, nullptr);
    EXPECT_EQ(d.windowTitle(), u"交換サイクル設定"_s);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(d.lstParts->count(), 2);
    EXPECT_EQ(d.lblCycle[0]->text(), u"オイルの交換サイクルを"_s);
    EXPECT_EQ(d.txtKM->text(), u"3000"_s);
    EXPECT_EQ(d.txtMonth->text(), u"3"_s);
    EXPECT_EQ(d.txtKM->maxLength(), 6);
    EXPECT_EQ(d.txtMonth->maxLength(), 3);
    EXPECT_EQ(d.cmdOK->text(), u"O   K"_s);
    EXPECT_TRUE(d.cmdOK->isDefault());

    // The edit must survive a trip to the other row: 4500 is typed for the oil, the plugs show
    // their own 30000, and going back shows 4500 rather than the log's 3000.
    d.txtKM->setText(u"4500"_s);
    d.lstParts->setCurrentRow(1);
    EXPECT_EQ(d.lblCycle[0]->text(), u"プラグの交換サイクルを"_s);
    EXPECT_EQ(d.txtKM->text(), u"30000"_s);
    d.lstParts->setCurrentRow(0);
    EXPECT_EQ(d.txtKM->text(), u"4500"_s);

    // An emptied box stands for 0.
    d.txtMonth->clear();
    EXPECT_EQ(d.txtMonth->text(), u"0"_s);
    // The pair is kilometres first, then months.
    EXPECT_EQ(d.WorkingCycle(0), std::make_pair(4500, 0));
    // Nothing reaches the parts before OK.
    EXPECT_EQ(parts[0].cycleKm(), 3000);
}

TEST_F(CycleDialog, NoteIsOneLineWrappedByItsLabelAndShownWhole)
{
    fExchangeCycle d(pointers(), &host, nullptr);
    QLabel* note = d.lblCycle[4];
    EXPECT_EQ(note->text(),
              u"※半角数字で入力してください。0を入力すると無視します。    両方0にすると計算しません。"_s);
    EXPECT_TRUE(note->wordWrap());
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, testsupport::kPatience));
    // heightForWidth gives the height the wrapped text needs at the label's real width, which is
    // settled only once the dialog is laid out and shown.
    EXPECT_LE(note->heightForWidth(note->width()), note->height()) << "the wrapped note is cut";
    EXPECT_TRUE(d.rect().contains(note->geometry()));
}

TEST_F(CycleDialog, BoxesSelectTheirTextWhenFocusedByClickOrTab)
{
    fExchangeCycle d(pointers(), &host, nullptr);
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d, testsupport::kPatience));
    // Clicks near the left edge, where an ordinary click would only place the cursor and select
    // nothing.
    QTest::mouseClick(d.txtKM, Qt::LeftButton, {}, QPoint(4, d.txtKM->height() / 2));
    ASSERT_TRUE(d.txtKM->hasFocus());
    // Waits instead of checking at once, as the selection may be made only after the click has
    // been handled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.txtKM->selectedText() == u"3000"_s; }, testsupport::kPatience))
        << d.txtKM->selectedText().toStdString();
    // The limit of ten ends the loop if Tab never reaches the box; the assertion after it then
    // fails.
    for (int i = 0; i < 10 && !d.txtMonth->hasFocus(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    ASSERT_TRUE(d.txtMonth->hasFocus());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return d.txtMonth->selectedText() == u"3"_s; }, testsupport::kPatience));
    // Coming back to a box that was selected before must select its text anew.
    QTest::mouseClick(d.txtKM, Qt::LeftButton, {}, QPoint(4, d.txtKM->height() / 2));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return d.txtKM->selectedText() == u"3000"_s; }, testsupport::kPatience));
}

TEST_F(CycleDialog, PastedNonDigitsAreRefusedQuietly)
{
    fExchangeCycle d(pointers(), &host, nullptr);
    d.txtKM->selectAll();
    // One letter refuses the whole paste, and the old 3000 stays instead of becoming 124.
    d.txtKM->insert(u"12a4"_s);
    EXPECT_EQ(d.txtKM->text(), u"3000"_s);
    d.txtKM->selectAll();
    // Typed keys are judged one by one: the first 7 replaces the selection, x is dropped and the
    // second 7 is appended, giving 77.
    QTest::keyClicks(d.txtKM, u"7x7"_s);
    EXPECT_EQ(d.txtKM->text(), u"77"_s);
    d.txtMonth->selectAll();
    d.txtMonth->insert(u"12345"_s); // cut to the box's three digits
    EXPECT_EQ(d.txtMonth->text(), u"123"_s);
    EXPECT_EQ(d.WorkingCycle(0), std::make_pair(77, 123));
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(CycleDialog, DefaultShowsTheDefinitionsCyclesAndCancelKeepsThePartsAsTheyWere)
{
    fExchangeCycle d(pointers(), &host, nullptr);
    d.cmdDefault->click();
    EXPECT_EQ(d.txtKM->text(), u"5000"_s);
    EXPECT_EQ(d.txtMonth->text(), u"6"_s);
    d.cmdCancel->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(host.tag(), u"cancel"_s);
    EXPECT_EQ(parts[0].cycleKm(), 3000);
    EXPECT_EQ(parts[1].cycleKm(), 30000);
}

TEST_F(CycleDialog, DefaultThenOkGivesEveryPartItsDefinitionsCyclesAndLeavesTheTag)
{
    // A tag set beforehand shows whether OK touches it; an untouched one must still read
    // "earlier".
    host.setTag(u"earlier"_s);
    fExchangeCycle d(pointers(), &host, nullptr);
    // One press covers all parts: the plugs are never selected here, yet they end at 0 months and
    // 20000 km.
    d.cmdDefault->click();
    d.cmdOK->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(host.tag(), u"earlier"_s);
    EXPECT_EQ(parts[0].cycleMonth(), 6);
    EXPECT_EQ(parts[0].cycleKm(), 5000);
    EXPECT_EQ(parts[1].cycleMonth(), 0);
    EXPECT_EQ(parts[1].cycleKm(), 20000);
    // Read back from disk to prove that OK also saves the log and doesn't just change the part in
    // memory.
    QFile log(path(u"car/Plug.xml"_s));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("<KM>20000</KM>"));
}

TEST_F(CycleDialog, WithNoPartOnlyCancelCanBePressed)
{
    // Replaces the oil's definition with an unclosed tag and reloads. The dialog gets that entry
    // alone and must list nothing.
    write(u"defs/1.xml"_s, "<D>");
    parts = exchange::loadParts(path(u"defs"_s), path(u"car"_s));
    fExchangeCycle d({&parts[0]}, &host, nullptr);
    EXPECT_EQ(d.lstParts->count(), 0);
    EXPECT_TRUE(d.txtKM->text().isEmpty());
    EXPECT_FALSE(d.txtKM->isEnabled());
    EXPECT_FALSE(d.cmdOK->isEnabled());
    EXPECT_FALSE(d.cmdDefault->isEnabled());
    EXPECT_TRUE(d.cmdCancel->isEnabled());
    // Escape has to take the same way out as the Cancel button and leave the same tag.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(host.tag(), u"cancel"_s);
}

} // namespace
