/*
 * Opens the program's input dialogs one by one from a table and drives them with real key events,
 * then checks their layout and font. Each table row supplies an opener and the object names of the
 * controls to use, so one set of tests serves all the rows. The Enter tests share one helper that
 * opens a fresh dialog, cuts the click handlers except the cancel button's, focuses a widget and
 * counts which button the key clicked. The Tab, fit and font tests open the dialog themselves and
 * leave its handlers connected. Openers draw on the fixture's folder and objects, so a dialog must
 * not outlive the test body.
 */
#include "dialogs/FormsFolder.h"
#include "support/FitCheck.h"
#include "support/RecordingUi.h"
#include "support/RowName.h"
#include "support/TestEnv.h"

#include "catalog/ui/fItemAdd.h"
#include "common/failure/Platform.h"
#include "converter/ui/fVantorm.h"
#include "exchange/ExPart.h"
#include "exchange/ui/fExchange.h"
#include "exchange/ui/fExchangeCycle.h"
#include "fuellog/ui/fMileage.h"
#include "notes/ui/fNote.h"
#include "notes/ui/fNotePhoto.h"
#include "purchase/ui/cExtractItem.h"
#include "purchase/ui/cPurchase.h"
#include "purchase/ui/fPurchase.h"
#include "shell/ui/fInitialize.h"
#include "shell/ui/fOption.h"
#include "vehicle/ui/fSpec.h"
#include "vehicle/ui/fSpecPhoto.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{

// Declared ahead because the two types need each other: a row's opener takes the fixture by
// reference, and the fixture's base class needs the row type.
class EnterKey;

/// One dialog: how it is made, and its ordinary box, default button and
/// cancel button by object name.
struct DialogCase {
    const char* name;
    std::function<std::shared_ptr<QDialog>(EnterKey&)> open;
    // Looked up as a plain QWidget, so a row may name another kind of control than a text box.
    const char* field;
    const char* defaultButton;
    const char* cancel;
    /// How the cancel button leaves the dialog.
    QDialog::DialogCode closedAs = QDialog::Rejected;
    /// The cancel button asks a yes/no question first (answered No).
    bool asksOnClose = false;
    /// Points of the ordinary box's text: the input forms' 9.75; 0 for the
    /// program's own font.
    double points = 0;
};
// GoogleTest finds this through the argument's namespace; without it, a failing row would be
// printed as raw bytes.
void PrintTo(const DialogCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

/// Every input dialog over one program folder, with the item pickers the
/// forms make without a purchase list: none.
class EnterKey : public dialogtest::FormsFolder, public ::testing::WithParamInterface<DialogCase>
{
public:
    EnterKey() : FormsFolder(Pickers::None) {}

protected:
    template <class W> W* child(QDialog& dialog, const char* name)
    {
        // The search is recursive, and a wrong name or a wrong type both give null. The
        // expectation only records the failure and null is still returned, so enterIn asserts on
        // what it gets before using it.
        W* w = dialog.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    /// The dialog's own push buttons.
    static QList<QPushButton*> buttons(QDialog& dialog)
    {
        QList<QPushButton*> own;
        for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
            // findChildren also descends into child windows, whose buttons report a different
            // window() and are left out.
            if (b->window() == &dialog) {
                own << b;
            }
        }
        return own;
    }

    /// Presses Enter in `target` of a new dialog and checks that exactly
    /// `pressed` was clicked. Only the cancel button keeps its handler, so
    /// no other press can save, browse or reset anything.
    void enterIn(const std::function<QWidget*(QDialog&)>& target,
                 const std::function<QPushButton*(QDialog&)>& pressed)
    {
        const DialogCase& c = GetParam();
        std::shared_ptr<QDialog> dialog = c.open(*this);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u" / "_s).toStdString() << "\n"
                                          << testsupport::readCp932(path(u"Error.log"_s)).toStdString();
        QPushButton* cancel = child<QPushButton>(*dialog, c.cancel);
        ASSERT_NE(cancel, nullptr);
        std::map<QPushButton*, std::unique_ptr<QSignalSpy>> spies;
        for (QPushButton* b : buttons(*dialog)) {
            if (b != cancel) {
                // Drops every connection of the signal, whoever made it. This has to come before
                // the spy is created, or the spy's own connection would go too and its count would
                // stay 0.
                QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
            }
            spies[b] = std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked);
        }
        dialog->show();
        dialog->activateWindow();
        // hasFocus() is true only in the active window, so the focus wait further down depends on
        // this one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get(), testsupport::kPatience));
        QWidget* box = target(*dialog);
        QPushButton* expected = pressed(*dialog);
        ASSERT_NE(box, nullptr);
        ASSERT_NE(expected, nullptr);
        box->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }, testsupport::kPatience));
        // The question is asked while the key press is being handled, so its answer has to be
        // queued beforehand.
        if (expected == cancel && c.asksOnClose) {
            ui->answerNextMessage(platform::MsgResult::No);
        }
        QTest::keyClick(box, Qt::Key_Return);
        // The zero counts matter as much as the one. With the focus on cmdCancel, its spy must
        // read 1 and that of cmdInput 0; a key that also reached the default button would show up
        // here.
        for (const auto& [button, spy] : spies) {
            EXPECT_EQ(spy->count(), button == expected ? 1 : 0)
                << button->objectName().toStdString() << " \"" << button->text().toStdString() << "\"";
        }
        if (expected == cancel) {
            // The result alone would prove little: a QDialog that was never closed also reports 0,
            // which is Rejected.
            EXPECT_FALSE(dialog->isVisible()) << "the cancel button closed the dialog";
            EXPECT_EQ(dialog->result(), c.closedAs);
        } else {
            // This button's handler was cut, so a dialog that closed here was closed by the key in
            // some other way.
            EXPECT_TRUE(dialog->isVisible());
        }
    }
};

TEST_P(EnterKey, OnTheCancelButtonCancelsAndDoesNotPressTheDefaultButton)
{
    const DialogCase& c = GetParam();
    enterIn([&](QDialog& d) { return child<QPushButton>(d, c.cancel); },
            [&](QDialog& d) { return child<QPushButton>(d, c.cancel); });
}

TEST_P(EnterKey, InAnOrdinaryBoxPressesTheDefaultButton)
{
    const DialogCase& c = GetParam();
    enterIn([&](QDialog& d) { return child<QWidget>(d, c.field); },
            [&](QDialog& d) {
                QPushButton* def = child<QPushButton>(d, c.defaultButton);
                // The null test only protects isDefault(); a missing button is still returned as
                // null and stops enterIn at its assertion.
                EXPECT_TRUE(def && def->isDefault()) << "the default button is the dialog's default";
                return def;
            });
}

TEST_P(EnterKey, OnAnyOtherShownButtonPressesThatButton)
{
    const DialogCase& c = GetParam();
    // This dialog only serves to list the buttons. Names are kept instead of pointers, because
    // enterIn opens a new dialog each time and these buttons are destroyed with the probe.
    std::shared_ptr<QDialog> probe = c.open(*this);
    probe->show();
    QStringList others;
    for (QPushButton* b : buttons(*probe)) {
        const QString name = b->objectName();
        if (b->isVisible() && b->isEnabled() && name != QLatin1String(c.defaultButton) &&
            name != QLatin1String(c.cancel)) {
            // Without a name the button could not be found again in the next dialog.
            ASSERT_FALSE(name.isEmpty())
                << "every shown button of the dialog has a name: " << b->text().toStdString();
            others << name;
        }
    }
    probe.reset();
    // enterIn expects no recorded messages once its dialog is open, so the recorder is cleared
    // here and again after each round.
    ui->clear();
    for (const QString& name : others) {
        SCOPED_TRACE(name.toStdString());
        const std::string n = name.toStdString();
        // A fatal assertion inside enterIn leaves only that function, so the loop still tries the
        // remaining buttons.
        enterIn([&](QDialog& d) { return child<QPushButton>(d, n.c_str()); },
                [&](QDialog& d) { return child<QPushButton>(d, n.c_str()); });
        ui->clear();
    }
}

// Qt's multi-line editors type a tab character by default, and the focus moves on only when
// tabChangesFocus is set.
TEST_P(EnterKey, TabLeavesEveryMultiLineBoxForwardsAndShiftTabBackwards)
{
    std::shared_ptr<QDialog> dialog = GetParam().open(*this);
    ASSERT_NE(dialog, nullptr);
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get(), testsupport::kPatience));
    QList<QWidget*> boxes;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if ((qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) && w->isVisible() &&
            w->isEnabled()) {
            boxes << w;
        }
    }
    if (boxes.isEmpty()) {
        GTEST_SKIP() << "no multi-line box";
    }
    const auto text = [](QWidget* box) {
        auto* plain = qobject_cast<QPlainTextEdit*>(box);
        // The list holds only these two types, so a box that is not a QPlainTextEdit must be a
        // QTextEdit and the second cast cannot give null.
        return plain ? plain->toPlainText() : qobject_cast<QTextEdit*>(box)->toPlainText();
    };
    const auto focusOn = [](QWidget* w) {
        w->setFocus(Qt::OtherFocusReason);
        return QTest::qWaitFor([w] { return w->hasFocus(); }, testsupport::kPatience);
    };
    // Where a key press in `from` leaves the focus.
    const auto press = [](QWidget* from, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so callers pass both.
        QTest::keyClick(from, key, modifiers);
        return QApplication::focusWidget();
    };
    // With the tab order A, box, B: Tab must reach B and Shift+Tab return from it, then Shift+Tab
    // must reach A and Tab return from it. If A and B were the same widget, the test would fail,
    // so a box needs two other stops around it.
    for (QWidget* box : boxes) {
        SCOPED_TRACE(box->objectName().toStdString());
        const QString before = text(box);
        ASSERT_TRUE(focusOn(box));
        QWidget* next = press(box, Qt::Key_Tab, Qt::NoModifier);
        ASSERT_NE(next, nullptr);
        EXPECT_NE(next, box) << "Tab left the box";
        EXPECT_EQ(press(next, Qt::Key_Backtab, Qt::ShiftModifier), box) << "Shift+Tab came back";
        // Focuses the box again so that the backward half starts there even if the way back from B
        // failed.
        ASSERT_TRUE(focusOn(box));
        QWidget* previous = press(box, Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_NE(previous, nullptr);
        EXPECT_NE(previous, box) << "Shift+Tab left the box";
        EXPECT_NE(previous, next) << "backwards is not forwards";
        EXPECT_EQ(press(previous, Qt::Key_Tab, Qt::NoModifier), box) << "Tab came back";
        EXPECT_EQ(text(box), before) << "no tab was typed into the box";
    }
}

TEST_P(EnterKey, EveryTextFitsItsControlAndNoControlCoversAFrameTitle)
{
    // Built before the dialog and, as a named local, destroyed after it.
    const fitcheck::ProgramFonts fonts;
    std::shared_ptr<QDialog> dialog = GetParam().open(*this);
    ASSERT_NE(dialog, nullptr);
    dialog->show();
    // Being exposed is enough here, since no key is sent and the focus does not matter.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), testsupport::kPatience));
    const std::vector<std::string> problems = fitcheck::Problems(*dialog);
    std::string all;
    for (const std::string& p : problems) {
        all += "\n  " + p;
    }
    EXPECT_TRUE(problems.empty()) << all;
}

TEST_P(EnterKey, TextIsInTheFormsDesignedSize)
{
    std::shared_ptr<QDialog> dialog = GetParam().open(*this);
    ASSERT_NE(dialog, nullptr);
    // font() includes what the control inherits from its parents, so the size may be set on the
    // dialog or on the control itself.
    const QFont font = child<QWidget>(*dialog, GetParam().field)->font();
    if (GetParam().points == 0) {
        EXPECT_EQ(font, QApplication::font());
        return;
    }
    // pointSizeF() is -1 for a font set in pixels, so such a font fails here too.
    EXPECT_DOUBLE_EQ(font.pointSizeF(), GetParam().points);
    EXPECT_EQ(font.family(), u"ＭＳ Ｐゴシック"_s);
}

template <class D, class... Args> std::shared_ptr<QDialog> make(Args&&... args)
{
    // Gives the openers one return type; the pointer still destroys the object as a D.
    return std::make_shared<D>(std::forward<Args>(args)...);
}

// Rows that stop at the cancel button, such as Spec, keep the defaults: closed as Rejected, no
// question, and points 0, which makes the font test compare with the application's font.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, EnterKey,
    ::testing::Values(
        DialogCase{"Note", [](EnterKey& t) { return make<fNote>(nullptr, t.at(u"Data/Car/Note.log"_s)); },
                   "txtOd", "cmdInput", "cmdCancel", QDialog::Rejected, false, 9.75},
        DialogCase{"NotePhoto", [](EnterKey&) { return make<fNotePhoto>(nullptr, std::nullopt); },
                   "txtFileName", "cmdOK", "cmdCancel", QDialog::Rejected, false, 9.75},
        DialogCase{"Mileage", [](EnterKey& t) { return make<fMileage>(t.mileageHost); }, "txtOd", "cmdInput",
                   "cmdCancel", QDialog::Rejected, false, 9.75},
        DialogCase{"Purchase", [](EnterKey& t) { return make<fPurchase>(*t.book, nullptr); }, "txtPrice",
                   "cmdInput", "cmdCancel", QDialog::Rejected, false, 9.75},
        DialogCase{"ItemPicker",
                   [](EnterKey&) {
                       // The picker's own object answers the window's buttons.
                       auto picker = std::make_shared<cExtractItem>(nullptr, nullptr);
                       // Points at the window but shares ownership of the picker, so the picker
                       // lives as long as the test holds the dialog.
                       return std::shared_ptr<QDialog>(picker, picker->window());
                   },
                   "txtUse", "cmdInput", "cmdCancel", QDialog::Rejected, false, 9.75},
        DialogCase{"Spec", [](EnterKey&) { return make<fSpec>(); }, "txtBrand", "cmdInput", "cmdCancel"},
        DialogCase{"SpecPhoto",
                   [](EnterKey&) {
                       SpecPhotoArray photos;
                       photos[0].Title = u"エンジンルーム"_s; // the longest title a driver gives
                       return make<fSpecPhoto>(photos);
                   },
                   "txtTitle0", "cmdOK", "cmdCancel"},
        DialogCase{"Option", [](EnterKey&) { return make<fOption>(); }, "chkTopMost", "cmdOK", "cmdCancel"},
        DialogCase{"Initialize", [](EnterKey&) { return make<fInitialize>(); }, "lvwItem", "cmdOK",
                   "cmdCancel"},
        DialogCase{"ItemAdd",
                   [](EnterKey&) {
                       ItemDialogSetup setup;
                       setup.category = u"ケミカル"_s;
                       setup.subCategory = u"添加剤"_s;
                       return make<fItemAdd>(setup);
                   },
                   "txtName", "cmdItemAdd", "cmdCancel", QDialog::Rejected, false, 9.75},
        DialogCase{"Converter",
                   [](EnterKey& t) {
                       QDir().mkpath(t.at(u"tool/Vantorm"_s));
                       // The callback ignores its arguments and just returns true, so nothing
                       // handed to it is carried out.
                       return make<fVantorm>(t.at(u"tool/Vantorm"_s), u"1.0"_s,
                                             [](const QString&, const QStringList&) { return true; });
                   },
                   "txtDataFolder0", "cmdLogChange", "cmdQuit", QDialog::Accepted, true},
        DialogCase{"Exchange", [](EnterKey& t) { return make<fExchange>(*t.part); }, "txtOd", "cmdInput",
                   "cmdCancel", QDialog::Rejected, false, 9.75},
        DialogCase{"ExchangeCycle",
                   [](EnterKey& t) {
                       // The dialog gets a bare pointer to the part, which stays with the fixture
                       // and so outlives it.
                       return make<fExchangeCycle>(std::vector<exchange::ExPart*>{&*t.part}, &t.host,
                                                   nullptr);
                   },
                   "txtKM", "cmdOK", "cmdCancel"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
