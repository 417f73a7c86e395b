/*
 * Checks that MakeControls turns a table of ControlRow entries into children of a parent widget
 * and hands each one back through the pointer its row names. One test covers order, names,
 * geometry and captions, the other which control a label's access key leads to. Both keep the
 * results in a local Controls whose pointers start as null.
 */
#include "catalog/ui/DialogLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <iterator>

using namespace Qt::StringLiterals;
using editorsupport::ControlRow;
using editorsupport::MakeControls;

namespace
{

struct Controls {
    QLabel* lblA = nullptr;
    QLineEdit* txtA = nullptr;
    QLabel* lblB = nullptr;
    QComboBox* cmbB = nullptr;
    QLabel* lblNote = nullptr;
    QLabel* lblCount = nullptr;
    QGroupBox* fraC = nullptr;
    QCheckBox* chkC = nullptr;
    QPushButton* cmdD = nullptr;
    QLabel* lblLast = nullptr;
};

TEST(DialogLayout, EachRowBecomesItsNamedPlacedAndCaptionedControlInOrder)
{
    QWidget parent;
    Controls c;
    const ControlRow rows[] = {
        {&c.lblA, u"lblA", {30, 150, 1200, 255}, u"名前(&A)："},
        {&c.txtA, u"txtA", {1230, 120, 4065, 300}},
        {&c.cmbB, u"cmbB", {3870, 1020, 1455, 300}},
        {&c.fraC, u"fraC", {120, 2370, 5175, 735}, u"枠"},
        {&c.chkC, u"chkC", {150, 3315, 1545, 345}, u"続けて(&C)"},
        {&c.cmdD, u"cmdD", {4320, 3285, 1005, 390}, u"キャンセル"},
    };
    MakeControls(&parent, rows);

    const QList<QWidget*> made{c.lblA, c.txtA, c.cmbB, c.fraC, c.chkC, c.cmdD};
    // Direct children come back in creation order, so equality with this list proves the row order
    // and also that no extra widget was made.
    ASSERT_EQ(parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly), made);
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(made[static_cast<qsizetype>(i)]->objectName(), QString::fromUtf16(rows[i].name));
        EXPECT_EQ(made[static_cast<qsizetype>(i)]->geometry(), TwipsRectToPixels(rows[i].rect));
    }
    EXPECT_EQ(c.lblA->text(), u"名前(&A)："_s);
    EXPECT_TRUE(c.txtA->text().isEmpty());
    EXPECT_EQ(c.fraC->title(), u"枠"_s);
    EXPECT_EQ(c.chkC->text(), u"続けて(&C)"_s);
    EXPECT_EQ(c.cmdD->text(), u"キャンセル"_s);
    // A combo box takes typing, and what is typed adds no entry.
    EXPECT_TRUE(c.cmbB->isEditable());
    EXPECT_EQ(c.cmbB->insertPolicy(), QComboBox::NoInsert);
    EXPECT_EQ(c.cmbB->count(), 0);
}

TEST(DialogLayout, OnlyALabelWithAnAccessKeyLeadsToTheNextRowsControl)
{
    QWidget parent;
    Controls c;
    // Empty rectangles will do here, as the test looks at buddy links alone.
    const ControlRow rows[] = {
        {&c.lblB, u"lblB", {}, u"単位(&U)："},       {&c.cmbB, u"cmbB", {}},
        {&c.lblNote, u"lblNote", {}, u"使用回数："}, {&c.lblCount, u"lblCount", {}, u"0"},
        {&c.lblA, u"lblA", {}, u"名前(&A)："},       {&c.lblLast, u"lblLast", {}, u"(&L)"},
    };
    MakeControls(&parent, rows);

    EXPECT_EQ(c.lblB->buddy(), c.cmbB);
    // lblNote is followed by a control too, but its caption has no ampersand, so it gets no buddy.
    EXPECT_EQ(c.lblNote->buddy(), nullptr);
    EXPECT_EQ(c.lblCount->buddy(), nullptr);
    // The control after the label may be another label; the last row leads nowhere.
    EXPECT_EQ(c.lblA->buddy(), c.lblLast);
    EXPECT_EQ(c.lblLast->buddy(), nullptr);
}

} // namespace
