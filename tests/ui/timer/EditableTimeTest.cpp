#include "ui/timer/EditableTime.h"

#include "WidgetImages.h"
#include "ui/look/FocusRing.h"
#include "ui/look/SpringAnimation.h"
#include "ui/timer/TimeText.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>
#include <QKeyEvent>
#include <QTest>

#include <numeric>
#include <vector>

using pendril::MinutesField;
using pendril::TimeText;

namespace {

// A window that closes on Escape, as the popover panel does, and records whether it saw one.
class EscapeWindow : public QWidget {
public:
    bool sawEscape = false;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        sawEscape = sawEscape || event->key() == Qt::Key_Escape;
        QWidget::keyPressEvent(event);
    }
};

class EditableTime : public testing::Test {
protected:
    void SetUp() override
    {
        m_window.resize(300, 100);
        m_other = new QWidget(&m_window);
        m_other->setFocusPolicy(Qt::StrongFocus);
        m_editor = new pendril::EditableTime(&m_window);
        m_editor->setGeometry(0, 0, 300, 80);
        m_editor->setPointSize(40);
        m_editor->setRemaining(1500);
        m_editor->setOnCommit([this](qint64 minutes) { m_commits.push_back(minutes); });
        m_window.show();
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    }

    void type(const QString& text) { QTest::keyClicks(m_editor->field(), text); }

    std::vector<qint64> m_commits;
    EscapeWindow m_window;
    QWidget* m_other = nullptr;
    pendril::EditableTime* m_editor = nullptr;
};

} // namespace

TEST_F(EditableTime, ClickOpensTheFieldWithTheMinutesFocused)
{
    QTest::mouseClick(m_editor, Qt::LeftButton, {}, m_editor->rect().center());
    ASSERT_TRUE(m_editor->isEditing());
    EXPECT_EQ(m_editor->draft(), "25");
    EXPECT_TRUE(m_editor->field()->hasFocus());
    EXPECT_FALSE(m_editor->clock()->isVisible());
}

TEST_F(EditableTime, ReturnCommitsOnceDespiteTheFocusLossThatFollows)
{
    m_editor->startEditing();
    m_editor->field()->clear();
    type("12a");
    EXPECT_EQ(m_editor->draft(), "12");
    QTest::keyClick(m_editor->field(), Qt::Key_Return);
    m_other->setFocus();
    EXPECT_EQ(m_commits, std::vector<qint64>{12});
    EXPECT_FALSE(m_editor->isEditing());
    EXPECT_TRUE(m_editor->clock()->isVisible());
}

TEST_F(EditableTime, TheKeyboardReachesTheClockAndEditsThere)
{
    m_other->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(m_other, Qt::Key_Tab);
    ASSERT_TRUE(m_editor->hasFocus()) << "a stop while editable";
    EXPECT_TRUE(pendril::FocusRing::isShown(m_editor));
    // Enter on the keypad comes with the keypad's flag.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Return, Qt::NoModifier},
        {Qt::Key_Enter, Qt::KeypadModifier},
        {Qt::Key_Space, Qt::NoModifier},
    };
    for (const auto& [key, modifiers] : keys) {
        QTest::keyClick(m_editor, key, modifiers);
        ASSERT_TRUE(m_editor->isEditing());
        EXPECT_TRUE(m_editor->field()->hasFocus());
        m_editor->field()->clear();
        type("30");
        QTest::keyClick(m_editor->field(), Qt::Key_Return);
        EXPECT_FALSE(m_editor->isEditing());
        // Back on the clock, with the ring, ready for the next key.
        EXPECT_TRUE(m_editor->hasFocus());
        EXPECT_TRUE(pendril::FocusRing::isShown(m_editor));
    }
    EXPECT_EQ(m_commits, (std::vector<qint64>{30, 30, 30}));

    // Not editable (a phase runs): still a stop, so a screen reader reaches the time left, but
    // a key there edits nothing.
    m_editor->setOnCommit({});
    m_other->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(m_other, Qt::Key_Tab);
    EXPECT_TRUE(m_editor->hasFocus());
    QTest::keyClick(m_editor, Qt::Key_Space);
    EXPECT_FALSE(m_editor->isEditing());
}

TEST_F(EditableTime, FocusLossCommits)
{
    m_editor->startEditing();
    m_editor->field()->clear();
    type("1234");
    EXPECT_EQ(m_editor->draft(), "123");
    m_other->setFocus();
    EXPECT_EQ(m_commits, std::vector<qint64>{123});
}

TEST_F(EditableTime, EscapeDiscardsAndStaysInTheField)
{
    m_editor->startEditing();
    m_editor->field()->clear();
    type("45");
    QTest::keyClick(m_editor->field(), Qt::Key_Escape);
    EXPECT_FALSE(m_editor->isEditing());
    EXPECT_FALSE(m_window.sawEscape);
    m_other->setFocus();
    EXPECT_TRUE(m_commits.empty());
}

TEST_F(EditableTime, ZeroAndEmptyCommitNothing)
{
    for (const QString draft : {"0", "00", ""}) {
        m_editor->startEditing();
        m_editor->field()->clear();
        type(draft);
        QTest::keyClick(m_editor->field(), Qt::Key_Return);
        EXPECT_FALSE(m_editor->isEditing()) << draft.toStdString();
    }
    EXPECT_TRUE(m_commits.empty());
}

TEST_F(EditableTime, DigitsOfAnotherScriptCommitByTheirValue)
{
    m_editor->startEditing();
    // Typed as text input, as an input method delivers it: Arabic-Indic four, five, then ½.
    m_editor->field()->setText(QString::fromUtf16(u"\u0664\u0665\u00BD"));
    EXPECT_EQ(m_editor->draft(), QString::fromUtf16(u"\u0664\u0665"));
    QTest::keyClick(m_editor->field(), Qt::Key_Return);
    EXPECT_EQ(m_commits, std::vector<qint64>{45});
}

TEST_F(EditableTime, TakingTheWidgetsDownCommitsNothing)
{
    m_editor->startEditing();
    m_editor->field()->clear();
    type("9");
    delete m_editor;
    m_editor = nullptr;
    EXPECT_TRUE(m_commits.empty());
}

TEST_F(EditableTime, WithdrawnCallbackEndsTheEditUnsaved)
{
    m_editor->startEditing();
    m_editor->field()->clear();
    type("7");
    m_editor->setOnCommit({});
    EXPECT_FALSE(m_editor->isEditing());
    EXPECT_TRUE(m_editor->toolTip().isEmpty());
    // The callback comes back with the timer idle again: the old draft does not.
    m_editor->setOnCommit([this](qint64 minutes) { m_commits.push_back(minutes); });
    EXPECT_FALSE(m_editor->isEditing());
    EXPECT_TRUE(m_editor->clock()->isVisible());
    m_other->setFocus();
    EXPECT_TRUE(m_commits.empty());
}

TEST(TimeText, DigitsRollUnlessReduceMotion)
{
    // Animations run for real here, so the roll can be seen starting.
    const bool landing = pendril::SpringAnimation::landsAtOnce();
    pendril::SpringAnimation::setLandAtOnce(false);
    TimeText text;
    text.show();
    text.setRemaining(600);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&text));
    text.repaint();
    text.setRemaining(599);
    EXPECT_TRUE(text.isRolling());
    text.setReduceMotion(true);
    text.setRemaining(598);
    EXPECT_FALSE(text.isRolling());
    EXPECT_EQ(text.text(), "9:58");

    // Back on screen after a while (the popover reopened), the clock shows the time it catches
    // up to at once: no roll from the time it showed when it was hidden.
    QWidget window;
    auto* clock = new TimeText(&window);
    clock->setRemaining(600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    clock->repaint();
    clock->hide();
    clock->show();
    clock->setRemaining(540);
    EXPECT_FALSE(clock->isRolling());
    clock->repaint();
    clock->setRemaining(539);
    EXPECT_TRUE(clock->isRolling());
    pendril::SpringAnimation::setLandAtOnce(landing);
}

TEST(TimeText, LabelAndDigitCells)
{
    TimeText text;
    const auto spoken = [&text] {
        return QAccessible::queryAccessibleInterface(&text)->text(QAccessible::Name);
    };
    text.setRemaining(1500);
    EXPECT_EQ(spoken(), "25:00 remaining");
    text.setRemaining(3600);
    EXPECT_EQ(spoken(), "1:00:00 remaining");

    // Every digit takes one cell, so the clock keeps its width as it counts.
    const QFont font = TimeText::font(40);
    EXPECT_NEAR(font.letterSpacing(), -0.8, 0.01);
    const auto ones = TimeText::cellWidths("11:11", font);
    const auto eights = TimeText::cellWidths("88:88", font);
    EXPECT_EQ(ones, eights);
}

TEST(TimeText, RollingDigitsStayInsideTheirLine)
{
    // Animations run for real here, so frames in the middle of a roll can be drawn.
    const bool landing = pendril::SpringAnimation::landsAtOnce();
    pendril::SpringAnimation::setLandAtOnce(false);
    TimeText text;
    text.setPointSize(40);
    text.setRemaining(5400);
    text.resize(text.sizeHint());
    text.show();
    pendril::test::render(text);
    // Three digits change at once: "1:30:00" to "1:29:59".
    text.setRemaining(5399);
    const QRect line = text.lineRect().toAlignedRect();
    EXPECT_TRUE(text.rect().contains(line));
    EXPECT_LT(line.height(), text.height()) << "the line is the digits', not the widget's";
    int rollingFrames = 0;
    while (text.isRolling() && rollingFrames < 8) {
        QTest::qWait(25);
        const QImage frame = pendril::test::render(text);
        int outside = 0;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                outside += qAlpha(frame.pixel(x, y)) > 0 && !line.contains(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(outside, 0) << "frame " << rollingFrames;
        ++rollingFrames;
    }
    // At least one frame falls in the middle of the roll, however slow the machine.
    EXPECT_GE(rollingFrames, 1);
    pendril::SpringAnimation::setLandAtOnce(landing);
}

TEST(TimeText, AFrameOfTheRollRepaintsOnlyTheCellsThatChange)
{
    const bool landing = pendril::SpringAnimation::landsAtOnce();
    pendril::SpringAnimation::setLandAtOnce(false);
    TimeText text;
    text.setPointSize(40);
    text.setRemaining(23 * 60);
    text.resize(text.sizeHint());
    text.show();
    pendril::test::render(text);

    const auto widths = TimeText::cellWidths(QStringLiteral("22:59"), TimeText::font(40));
    const double total = std::accumulate(widths.cbegin(), widths.cend(), 0.0);
    // The centre of each cell.
    std::vector<QPoint> cells;
    double x = (text.width() - total) / 2;
    for (const double width : widths) {
        cells.emplace_back(int(x + width / 2), int(text.lineRect().center().y()));
        x += width;
    }

    // "23:00" to "22:59": all but the colon change.
    text.setRemaining(23 * 60 - 1);
    ASSERT_TRUE(text.isRolling());
    EXPECT_TRUE(text.rollArea().contains(cells[1]));
    EXPECT_TRUE(text.rollArea().contains(cells[4]));
    pendril::test::render(text);

    // "22:58" changes the last digit only, but the roll in flight has drawn in three cells:
    // they are repainted until it lands.
    text.setRemaining(23 * 60 - 2);
    EXPECT_TRUE(text.rollArea().contains(cells[1]));
    EXPECT_TRUE(text.rollArea().contains(cells[4]));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !text.isRolling(); }, 10000));

    // Once landed, the next second's roll is the last cell's alone.
    pendril::test::render(text);
    text.setRemaining(23 * 60 - 3);
    const QRect last = text.rollArea();
    EXPECT_TRUE(last.contains(cells[4]));
    EXPECT_FALSE(last.contains(cells[3]));
    EXPECT_FALSE(last.contains(cells[1]));
    pendril::SpringAnimation::setLandAtOnce(landing);
}
