/*
 * Tests NumberField, a labelled line edit bound to an integer with a range and a unit label. The
 * fixture keeps the value in a plain member behind a Binding whose setter records each write and
 * then announces the change through a QObject's objectNameChanged signal. Each case builds a fresh
 * window holding the field and a second focusable widget, then types or pastes text. It ends the
 * edit by Return, by focus moving away, by Escape then focus loss, or not at all, and checks the
 * stored value, the shown text and the writes. Typing keeps up to three digits of any script; an
 * ending clamps to the range and writes even an unchanged number, but writes nothing for empty or
 * digitless text.
 */
#include "ui/settings/NumberField.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <vector>

using pendril::Binding;

namespace {

// How a case ends its edit; none leaves the field focused.
enum class Ending { returnKey, focusLoss, escapeThenFocusLoss, none };

// A stored value behind a binding that records every write, and a window holding the field and
// a second widget to move the focus to.
class NumberField : public testing::Test {
protected:
    // Builds the binding, a window and the field for one case; it may run many times in one test,
    // each time starting with no writes.
    void make(qint64 stored, qint64 minimum, qint64 maximum)
    {
        // A focused field commits when its window goes; the last case's window goes first.
        m_window.reset();
        m_writes.clear();
        m_stored = stored;
        // The getter reads m_stored; the setter records the value, stores it, then announces, so
        // the field sees the same change signal a model would send.
        Binding<qint64> binding([this] { return m_stored; },
                                [this](const qint64& value) {
                                    m_writes.push_back(value);
                                    m_stored = value;
                                    announce();
                                });
        // The binding refreshes whenever m_signals' object name changes.
        binding.on(&m_signals, &QObject::objectNameChanged);
        m_window = std::make_unique<QWidget>();
        m_window->resize(300, 80);
        m_other = new QWidget(m_window.get());
        m_other->setFocusPolicy(Qt::StrongFocus);
        // The field shows the stored value as soon as it is built, as the test of outside changes
        // checks.
        m_field = new pendril::NumberField(QStringLiteral("Focus"), binding, minimum, maximum,
                                           QStringLiteral("min"), m_window.get());
        m_field->move(0, 30);
        m_window->show();
        m_window->activateWindow();
        // Key clicks need the window active; the assert ends a case whose window never got it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }

    // What the model does when the value changes elsewhere.
    void changeElsewhere(qint64 value)
    {
        // Changes the value and announces it without any write, as the model does when another
        // source sets it.
        m_stored = value;
        announce();
    }

    // The value's change signal: any signal serves.
    void announce() { m_signals.setObjectName(QString::number(++m_changes)); }

    QLineEdit* edit() const { return m_field->edit(); }

    void focusField()
    {
        // Selecting all lets what is typed or pasted replace the shown value.
        edit()->setFocus(Qt::MouseFocusReason);
        edit()->selectAll();
    }

    void end(Ending ending)
    {
        switch (ending) {
        case Ending::returnKey:
            QTest::keyClick(edit(), Qt::Key_Return);
            break;
        case Ending::focusLoss:
            m_other->setFocus(Qt::TabFocusReason);
            break;
        case Ending::escapeThenFocusLoss:
            QTest::keyClick(edit(), Qt::Key_Escape);
            EXPECT_TRUE(edit()->hasFocus()) << "Escape leaves the focus where it is";
            EXPECT_TRUE(m_writes.empty()) << "Escape writes nothing";
            m_other->setFocus(Qt::TabFocusReason);
            break;
        case Ending::none:
            break;
        }
    }

    qint64 m_stored = 0;
    // Counts announcements; each gives the object a new name, since setObjectName emits nothing
    // when the name is unchanged.
    int m_changes = 0;
    std::vector<qint64> m_writes;
    QObject m_signals;
    std::unique_ptr<QWidget> m_window;
    QWidget* m_other = nullptr;
    pendril::NumberField* m_field = nullptr;
};

} // namespace

TEST_F(NumberField, CommitsTheClampedNumberOnEveryEnding)
{
    struct Case {
        const char* what;
        qint64 stored, minimum, maximum;
        QString typed;
        bool pasted;
        Ending ending;
        qint64 expectedValue;
        QString expectedText;
        std::vector<qint64> expectedWrites;
    };
    // The Arabic-Indic digits two and five.
    const QString arabicIndic25 = QStringLiteral("\u0662\u0665");
    // A digit outside the basic plane: mathematical bold 7 (two UTF-16 units, one digit).
    const QString bold7 = QString::fromUcs4(U"\U0001D7D5");
    // Text is filtered as it goes in, keeping at most three digits of any script, and an ending
    // then clamps to the range: "150" on 1..120 gives 120, "1234" keeps 123 and gives 120, "-5"
    // keeps 5, "4½" keeps 4, and a lone Roman numeral keeps nothing, so 25 shows again with no
    // write.
    const std::vector<Case> cases{
        {"above the range on Return",
         25,
         1,
         120,
         "150",
         false,
         Ending::returnKey,
         120,
         "120",
         {120}},
        {"below the range on focus loss", 4, 2, 8, "0", false, Ending::focusLoss, 2, "2", {2}},
        {"above a small range on focus loss", 4, 2, 8, "9", false, Ending::focusLoss, 8, "8", {8}},
        {"a fourth digit is dropped",
         25,
         1,
         120,
         "1234",
         false,
         Ending::returnKey,
         120,
         "120",
         {120}},
        {"space in a paste", 25, 1, 120, "2 5", true, Ending::returnKey, 25, "25", {25}},
        {"a minus sign", 25, 1, 120, "-5", false, Ending::returnKey, 5, "5", {5}},
        {"letters only, then Return", 25, 1, 120, "abc", false, Ending::returnKey, 25, "25", {}},
        {"emptied, then focus loss", 25, 1, 120, "", false, Ending::focusLoss, 25, "25", {}},
        {"digits of another script commit",
         25,
         1,
         120,
         arabicIndic25,
         true,
         Ending::returnKey,
         25,
         "25",
         {25}},
        {"Arabic-Indic above the range",
         5,
         1,
         60,
         QStringLiteral("\u0669\u0669"),
         true,
         Ending::focusLoss,
         60,
         "60",
         {60}},
        {"a digit outside the basic plane",
         25,
         1,
         120,
         bold7 + "0",
         true,
         Ending::returnKey,
         70,
         "70",
         {70}},
        {"a fraction is dropped",
         25,
         1,
         120,
         QStringLiteral("4\u00bd"),
         true,
         Ending::returnKey,
         4,
         "4",
         {4}},
        {"a Roman numeral is dropped",
         25,
         1,
         120,
         QStringLiteral("\u2167"),
         true,
         Ending::focusLoss,
         25,
         "25",
         {}},
        {"Escape, then focus loss writes the same value once",
         25,
         1,
         120,
         "90",
         false,
         Ending::escapeThenFocusLoss,
         25,
         "25",
         {25}},
        {"the stored number committed again",
         25,
         1,
         120,
         "25",
         false,
         Ending::returnKey,
         25,
         "25",
         {25}},
        {"a new number on focus loss", 25, 1, 120, "30", false, Ending::focusLoss, 30, "30", {30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.stored, c.minimum, c.maximum);
        focusField();
        // A paste goes in as one insert over the selection; typed text first deletes the
        // selection, then arrives key by key.
        if (c.pasted) {
            edit()->insert(c.typed);
        } else {
            edit()->del();
            QTest::keyClicks(edit(), c.typed);
        }
        end(c.ending);
        EXPECT_EQ(m_stored, c.expectedValue);
        EXPECT_EQ(edit()->text(), c.expectedText);
        EXPECT_EQ(m_writes, c.expectedWrites);
    }
}

TEST_F(NumberField, TypingKeepsThreeDigitsOfAnyScriptAsTheyAreTyped)
{
    // Each insert replaces the whole text, and only the first three digits stay: "1.5" keeps 15,
    // "½7Ⅷ" keeps only 7, and a bold digit counts as one digit though it takes two UTF-16 units.
    const std::vector<std::pair<QString, QString>> cases{
        {"1234", "123"},
        {"2 5", "25"},
        {"-5", "5"},
        {"+12", "12"},
        {"ab", ""},
        {"1.5", "15"},
        {QStringLiteral("\u0661\u0662\u0663\u0664"), QStringLiteral("\u0661\u0662\u0663")},
        {QStringLiteral("\u00bd7\u2167"), "7"},
        {QString::fromUcs4(U"\U0001D7D5\U0001D7D5\U0001D7D59"),
         QString::fromUcs4(U"\U0001D7D5\U0001D7D5\U0001D7D5")},
    };
    make(25, 1, 120);
    focusField();
    for (const auto& [typed, kept] : cases) {
        edit()->selectAll();
        edit()->insert(typed);
        EXPECT_EQ(edit()->text(), kept) << typed.toStdString();
    }
    EXPECT_TRUE(m_writes.empty()) << "typing writes nothing";
}

TEST_F(NumberField, FollowsOutsideChangesOnlyWhileNotFocused)
{
    make(25, 1, 120);
    EXPECT_EQ(edit()->text(), "25");
    // Unfocused, the field shows an outside change at once.
    changeElsewhere(45);
    EXPECT_EQ(edit()->text(), "45");

    focusField();
    QTest::keyClicks(edit(), "50");
    // Focused, the typed 50 stays over the outside 90, and focus loss commits it as the only
    // write.
    changeElsewhere(90);
    EXPECT_EQ(edit()->text(), "50") << "the typed text stays while focused";
    m_other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(m_stored, 50) << "the typed number overrides the outside change";
    EXPECT_EQ(m_writes, std::vector<qint64>{50});
    EXPECT_EQ(edit()->text(), "50");
}

TEST_F(NumberField, EscapeStaysInTheFieldAndTheRowHasItsLook)
{
    make(25, 1, 120);
    QWidget* window = m_window.get();
    bool windowSawEscape = false;
    // Notes any Escape press that reaches the window, returning false so every event still goes
    // on.
    struct Watch : QObject {
        bool* saw;
        explicit Watch(bool* flag)
            : saw(flag)
        {
        }
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress &&
                static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                *saw = true;
            }
            return false;
        }
    } watch(&windowSawEscape);
    window->installEventFilter(&watch);
    focusField();
    QTest::keyClick(edit(), Qt::Key_Escape);
    // The field keeps the Escape press, so the window's filter never sees it.
    EXPECT_FALSE(windowSawEscape);

    // Fixed sizes: a 56-pixel right-aligned edit and a 60-pixel unit label, with no QValidator set
    // on the edit.
    EXPECT_EQ(edit()->width(), 56);
    EXPECT_EQ(edit()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(m_field->unitLabel()->width(), 60);
    EXPECT_EQ(m_field->unitLabel()->text(), "min");
    EXPECT_EQ(edit()->accessibleName(), "Focus");
    EXPECT_EQ(edit()->validator(), nullptr);
}
