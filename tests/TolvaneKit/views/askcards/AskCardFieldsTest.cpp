// The ask card inputs: the chips' flow wraps only past the width and never
// moves a row's first item down; a one-time code keeps numbers only, reports
// completion once per filling and takes a pasted code; a secret is masked
// again once emptied.
#include "TolvaneKit/platform/Clipboard.h"
#include "TolvaneKit/views/askcards/AskCardFields.h"
#include "TolvaneKit/views/askcards/AskCardFlowLayout.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

using namespace tolvane;

namespace {

// Keeps the clipboard text in a plain member, so a test sets what a paste will find by assigning
// value and the system clipboard is neither read nor changed.
class AskFieldsClipboard final : public Clipboard {
public:
    QString text() const override { return value; }
    void setText(const QString& text) override { value = text; }
    QString value;
};

// The label matters to the secret test, where the eye button's accessible name is built from it. A
// one-time code is full at length, six digits unless a test says otherwise.
AskCardField askFieldsOf(AskFieldType type, qint64 length = 6)
{
    AskCardField f;
    f.id = QStringLiteral("f");
    f.type = type;
    f.label = QStringLiteral("Code");
    f.length = length;
    return f;
}

} // namespace

TEST(AskCardFlowLayoutRules, WrapsOnlyPastTheWidth)
{
    struct Case {
        QList<QSize> sizes;
        int width;
        QList<QPoint> origins;
        QSize size;
    };
    // All rows use a gap of 8. 50 + 8 + 60 = 118 passes 100, so the second item wraps to y = 20 +
    // 8; 46 + 8 + 46 is exactly 100 and stays. An item wider than the row keeps the origin, and a
    // width of -1 means no limit. In the last row the next line starts at 38, below the tallest
    // item of the row (30 + 8), not below the first.
    const Case cases[] = {
        {{{50, 20}, {60, 30}}, 100, {{0, 0}, {0, 28}}, {60, 58}},
        {{{46, 20}, {46, 20}}, 100, {{0, 0}, {54, 0}}, {100, 20}},
        {{{150, 20}}, 100, {{0, 0}}, {150, 20}},
        {{}, 100, {}, {0, 0}},
        {{{50, 10}, {60, 30}, {70, 20}}, -1, {{0, 0}, {58, 0}, {126, 0}}, {196, 30}},
        {{{40, 10}, {40, 30}, {40, 20}}, 90, {{0, 0}, {48, 0}, {0, 38}}, {88, 58}},
    };
    for (const Case& c : cases) {
        const AskCardFlowLayout::Arrangement a = AskCardFlowLayout::arrange(c.sizes, c.width, 8);
        EXPECT_EQ(a.origins, c.origins) << c.width;
        EXPECT_EQ(a.size, c.size) << c.width;
    }
}

TEST(AskCardFieldViews, AOneTimeCodeKeepsNumbersAndCompletesOncePerFilling)
{
    AskFieldsClipboard clipboard;
    AskCardOTPField field(askFieldsOf(AskFieldType::otp), &clipboard);
    field.resize(400, 120);
    field.show();
    QSignalSpy completed(&field, &AskCardOTPField::completed);
    field.input()->setFocus();
    QTest::keyClicks(field.input(), "1a23");
    EXPECT_EQ(field.text(), "123");
    // Only 4, 5 and 6 fit after 123. The digits 7 to 9 are dropped, and they must not report
    // completion a second time.
    QTest::keyClicks(field.input(), "456789");
    EXPECT_EQ(field.text(), "123456");
    EXPECT_EQ(completed.count(), 1);
    // Pasting while full replaces the code without completing again.
    clipboard.value = QStringLiteral("Your code: 654321.");
    field.pasteButton()->click();
    // The pasted text may land after click() returns, so the check polls for it. The code is
    // picked out of the sentence around it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.text() == "654321"; }));
    EXPECT_EQ(completed.count(), 1);
    // A paste without a code changes nothing; erasing a digit and pasting completes again.
    clipboard.value = QStringLiteral("no code here");
    field.pasteButton()->click();
    // Nothing changes after a paste without a code, so there is no condition to wait for; the
    // short pause gives a wrong change time to show.
    QTest::qWait(20);
    EXPECT_EQ(field.text(), "654321");
    // Five digits make the field incomplete again, which is what lets the next paste count as a
    // new filling.
    QTest::keyClick(field.input(), Qt::Key_Backspace);
    EXPECT_EQ(field.text(), "65432");
    clipboard.value = QStringLiteral("111222");
    field.pasteButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.text() == "111222"; }));
    EXPECT_EQ(completed.count(), 2);
}

TEST(AskCardFieldViews, AnEmptiedSecretIsMaskedAgain)
{
    AskCardSecretField field(askFieldsOf(AskFieldType::secret));
    EXPECT_EQ(field.input()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field.eyeButton()->accessibleName(), "Show Code");
    QTest::keyClicks(field.input(), "pw");
    field.eyeButton()->click();
    EXPECT_EQ(field.input()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(field.eyeButton()->accessibleName(), "Hide Code");
    EXPECT_EQ(field.input()->text(), "pw") << "showing keeps what was typed";
    // Emptying the input masks it without a press of the eye button, so the next secret typed does
    // not start out readable.
    field.input()->clear();
    EXPECT_EQ(field.input()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(field.isShown());
}
