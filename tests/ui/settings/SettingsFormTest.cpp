/*
 * Tests the form builder: a SettingsForm holds sections, and each section adds rows bound to
 * values through Binding, such as switches, pop-ups, segmented tabs and steppers, as well as
 * captions, disclosures and list rows. A local Store keeps a QVariant with a change signal and
 * counts every write. Each test uses it to check that a control follows a change from the model
 * with no write and writes once on a user's action. Other tests check ampersand escaping in
 * labels, how caption messages are cut, and that the content keeps its place while a vertical
 * scroll bar comes and goes.
 */
#include "ui/settings/SettingsForm.h"

#include "ui/settings/FormCaption.h"
#include "ui/settings/FormDisclosure.h"
#include "ui/settings/FormListRow.h"
#include "ui/settings/FormStepper.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace pendril;

namespace {

// A stored value with a change signal, counting the writes that reach it.
class Store : public QObject {
    Q_OBJECT

public:
    QVariant value;
    int writes = 0;
    // While set, writes are refused (the value stays).
    bool refuse = false;

    // The getter converts the stored variant to Value; the setter counts the write first, then
    // stores it unless refused, so a refused write is still counted.
    template <typename Value> Binding<Value> binding()
    {
        Binding<Value> result([this] { return value.value<Value>(); },
                              [this](const Value& next) {
                                  ++writes;
                                  if (!refuse) {
                                      value = QVariant::fromValue(next);
                                  }
                              });
        // The control refreshes from the getter each time changed is emitted.
        result.on(this, &Store::changed);
        return result;
    }

    // A change made by the model, not by the control.
    void change(const QVariant& next)
    {
        // Stored before the signal, so a control refreshing on it reads the new value.
        value = next;
        emit changed();
    }

signals:
    void changed();
};

enum class Size { small, medium, large };

// Options in enum order, so an option's index matches its Size value in these tests.
QList<FormOption<Size>> sizes()
{
    return {{Size::small, QStringLiteral("Small")},
            {Size::medium, QStringLiteral("Medium")},
            {Size::large, QStringLiteral("Large")}};
}

} // namespace

// Lets QVariant hold a Size, which the stores and their bindings need.
Q_DECLARE_METATYPE(Size)

TEST(SettingsForm, ASwitchWritesOnlyWhenClicked)
{
    Store store;
    store.value = false;
    SettingsForm form;
    FormSection* section = form.addSection(QStringLiteral("Alerts"), QStringLiteral("Footer"));
    MonoSwitch* control =
        section->addSwitch(QStringLiteral("Sounds & alerts"), store.binding<bool>());
    form.resize(500, 300);
    form.show();
    EXPECT_EQ(section->header(), QStringLiteral("Alerts"));
    EXPECT_EQ(section->footer(), QStringLiteral("Footer"));
    // The button text doubles the ampersand so it is not taken as a shortcut mark; the accessible
    // name keeps a single one.
    EXPECT_EQ(control->text(), QStringLiteral("Sounds && alerts"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name),
              QStringLiteral("Sounds & alerts"));

    store.change(true);
    EXPECT_TRUE(control->isChecked());
    EXPECT_EQ(store.writes, 0) << "a change from the model is not written back";

    // The model set true, so this click writes false.
    QTest::mouseClick(control, Qt::LeftButton, {}, control->trackRect().center());
    EXPECT_EQ(store.writes, 1);
    EXPECT_FALSE(store.value.toBool());
    EXPECT_FALSE(control->isChecked());

    // A refused write leaves the control on what is stored.
    store.refuse = true;
    // The write is counted but refused, so the switch goes back to the stored false.
    QTest::mouseClick(control, Qt::LeftButton, {}, control->trackRect().center());
    EXPECT_EQ(store.writes, 2);
    EXPECT_FALSE(control->isChecked());
}

TEST(SettingsForm, PickersWriteTheChosenOptionAndFollowTheModel)
{
    Store popupStore;
    popupStore.value = QVariant::fromValue(Size::medium);
    Store tabsStore;
    tabsStore.value = QVariant::fromValue(Size::small);
    SettingsForm form;
    FormSection* section = form.addSection();
    QComboBox* popup =
        section->addPopup(QStringLiteral("Show"), sizes(), popupStore.binding<Size>());
    PillTabs* tabs =
        section->addSegmented(QStringLiteral("Size"), sizes(), tabsStore.binding<Size>());
    form.show();
    // Medium is pop-up index 1; small selects the first tab.
    EXPECT_EQ(popup->currentIndex(), 1);
    EXPECT_EQ(popup->itemText(2), QStringLiteral("Large"));
    EXPECT_EQ(tabs->selectedIndex(), 0);

    popupStore.change(QVariant::fromValue(Size::large));
    tabsStore.change(QVariant::fromValue(Size::medium));
    EXPECT_EQ(popup->currentIndex(), 2);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(popupStore.writes + tabsStore.writes, 0);

    // Pop-up index 0 writes small; clicking the third tab writes large.
    emit popup->activated(0);
    EXPECT_EQ(popupStore.value.value<Size>(), Size::small);
    EXPECT_EQ(popupStore.writes, 1);
    QTest::mouseClick(tabs->segments().at(2), Qt::LeftButton);
    EXPECT_EQ(tabsStore.value.value<Size>(), Size::large);
    EXPECT_EQ(tabsStore.writes, 1);
}

TEST(SettingsForm, TheStepperStepsFromTheStoredValueAndStopsAtTheEnds)
{
    const struct {
        qint64 stored;
        int direction;
        qint64 written; // -1: nothing written
        bool minusEnabled;
        bool plusEnabled;
    } cases[] = {
        {50, +1, 60, true, true},   {57, +1, 67, true, true},    // off the grid stays off it
        {57, -1, 47, true, true},   {595, +1, 600, true, false}, // clamped to the end
        {600, +1, -1, true, false}, // at the end: disabled, nothing written
        {15, -1, 10, false, true},  {10, -1, -1, false, true},
    };
    // Steps of 10 from the stored value over 10..600: 57 goes to 67 or 47, 595 + 10 is clamped to
    // 600, and at 600 or 10 the button that leaves the range is disabled, so a click writes
    // nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " " + std::to_string(c.direction));
        Store store;
        store.value = c.stored;
        SettingsForm form;
        // Minimum 10, maximum 600, step 10, and a formatter that gives the value label its text.
        FormStepper* stepper = form.addSection()->addStepper(
            QStringLiteral("Daily goal"), store.binding<qint64>(), 10, 600, 10,
            [](qint64 minutes) { return QString::number(minutes) + QStringLiteral(" min"); });
        form.show();
        EXPECT_EQ(stepper->valueLabel()->text(),
                  QString::number(c.stored) + QStringLiteral(" min"));
        QToolButton* button =
            c.direction < 0 ? stepper->decrementButton() : stepper->incrementButton();
        QTest::mouseClick(button, Qt::LeftButton);
        // A written value of -1 marks a case with no write.
        if (c.written < 0) {
            EXPECT_EQ(store.writes, 0);
        } else {
            EXPECT_EQ(store.writes, 1);
            EXPECT_EQ(store.value.toLongLong(), c.written);
        }
        // The buttons show the range's ends for what is stored now.
        EXPECT_EQ(stepper->decrementButton()->isEnabled(), c.minusEnabled);
        EXPECT_EQ(stepper->incrementButton()->isEnabled(), c.plusEnabled);
    }
}

TEST(SettingsForm, RowsCaptionsDisclosuresAndLists)
{
    SettingsForm form;
    FormSection* section = form.addSection(QStringLiteral("Apps"));
    QPushButton* button = FormRows::makeButton(QStringLiteral("Tom & Jerry"));
    section->addLabeled(QStringLiteral("Cartoons"), {button});
    FormCaption* caption = section->addCaption();
    FormDisclosure* more = section->addDisclosure(QStringLiteral("More"));
    Store store;
    store.value = true;
    MonoSwitch* inner = more->addSwitch(QStringLiteral("Inner"), store.binding<bool>());
    int removed = 0;
    FormListRow* row = section->addListRow(QStringLiteral("eye"), QStringLiteral("<b>A&B</b>"),
                                           [&removed] { ++removed; });
    form.resize(500, 400);
    form.show();
    QApplication::processEvents();

    // The button text doubles the ampersand as the switch label does.
    EXPECT_EQ(button->text(), QStringLiteral("Tom && Jerry"));
    // A caption with no message stays hidden until it gets one.
    EXPECT_TRUE(caption->isHidden());
    caption->setMessage(QStringLiteral("<i>No</i> access"));
    EXPECT_FALSE(caption->isHidden());
    // Plain text, so the markup in the message shows as written.
    EXPECT_EQ(caption->textFormat(), Qt::PlainText);
    // An error message of megabytes shows as its first line, cut, and wraps within the form.
    caption->setMessage(QString(4 * 1024 * 1024, u'e') + QStringLiteral("\nsecond"));
    // Zero-width spaces in the label are removed before comparing; what is left is the first line
    // cut to 300 characters plus an ellipsis, the second line dropped, and the minimum width stays
    // under 300 pixels.
    EXPECT_EQ(caption->text().remove(QChar(0x200B)), QString(300, u'e') + QChar(0x2026));
    EXPECT_LT(caption->minimumSizeHint().width(), 300);
    // An empty message hides the caption again.
    caption->setMessage({});
    EXPECT_TRUE(caption->isHidden());

    // A disclosure starts collapsed with its inner rows hidden; a click on its toggle expands it
    // and shows them.
    EXPECT_FALSE(more->isExpanded());
    EXPECT_FALSE(inner->isVisible());
    QTest::mouseClick(more->toggle(), Qt::LeftButton);
    EXPECT_TRUE(more->isExpanded());
    EXPECT_TRUE(inner->isVisible());

    // A list row keeps its name exactly as given, markup included; its remove button calls the
    // callback once.
    EXPECT_EQ(row->name(), QStringLiteral("<b>A&B</b>"));
    QTest::mouseClick(row->removeButton(), Qt::LeftButton);
    EXPECT_EQ(removed, 1);
}

TEST(SettingsForm, TheContentKeepsItsPlaceWhenTheScrollBarComesAndGoes)
{
    SettingsForm form;
    QPushButton* button = FormRows::makeButton(QStringLiteral("Add"));
    form.addSection(QStringLiteral("Sites"))->addLabeled(QStringLiteral("Add a site"), {button});
    form.resize(600, 400);
    form.show();
    QScrollBar* bar = form.verticalScrollBar();
    // Runs five rounds of events before reading the button's rectangle in form coordinates.
    const auto place = [&] {
        // Laid out as the event loop lays it out, however many rounds that takes.
        for (int round = 0; round < 5; ++round) {
            QApplication::processEvents();
        }
        return QRect(button->mapTo(&form, QPoint()), button->size());
    };
    const QRect before = place();
    ASSERT_FALSE(bar->isVisible());

    // Rows added until the form scrolls, then taken away again.
    QList<FormSection*> more;
    // Twelve more sections make the content taller than the 400-pixel form, which brings up the
    // bar without moving the first button.
    for (int row = 0; row < 12; ++row) {
        more << form.addSection(QStringLiteral("More"));
        more.last()->addLabeled(QStringLiteral("Row"), {FormRows::makeButton(QStringLiteral("x"))});
    }
    EXPECT_EQ(place(), before);
    EXPECT_TRUE(bar->isVisible());
    // Scrolled to its end, the bar stays clear of the controls.
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    const QPushButton* last = more.last()->findChild<QPushButton*>();
    EXPECT_LE(last->mapTo(&form, QPoint(last->width(), 0)).x(), bar->mapTo(&form, QPoint()).x());

    // Deleting the added sections shrinks the content again, the bar goes, and the button is back
    // in its first place.
    qDeleteAll(more);
    EXPECT_EQ(place(), before);
    EXPECT_FALSE(bar->isVisible());
}

#include "SettingsFormTest.moc"
