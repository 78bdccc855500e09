#pragma once

#include "FormBinding.h"
#include "ui/look/MonoSwitch.h"
#include "ui/look/PillTabs.h"

#include <QComboBox>
#include <QList>
#include <QSignalBlocker>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace pendril {

class FormCaption;
class FormDisclosure;
class FormListRow;
class FormStepper;

// One choice of a picker: the value it stands for and the label the pane gives it.
template <typename Value> struct FormOption {
    Value value;
    QString title;
};

// The builders every settings pane uses, on a section's card or inside a disclosure group. Each
// builder makes one row, adds it below the previous ones and returns its control, owned by the
// form. The rules are built in: a bound control writes only from its user-driven signal
// (clicked, activated), then shows what the binding reads back (a refused write snaps back);
// a change signal of the binding moves the control under a QSignalBlocker, writing nothing.
// Labels and option titles are the pane's own texts; outside text goes through PlainText.
class FormRows {
public:
    virtual ~FormRows() = default;

    // A switch row: the label at the leading edge, the switch at the trailing edge; written on
    // click. `&` in the label shows as itself.
    MonoSwitch* addSwitch(const QString& label, const Binding<bool>& binding);

    // A pop-up menu picker titled `label`, one item per option in the given order; written on
    // `activated`. A stored value outside the options shows no item.
    template <typename Value>
    QComboBox* addPopup(const QString& label, const QList<FormOption<Value>>& options,
                        const Binding<Value>& binding)
    {
        auto* popup = makePopup();
        for (const FormOption<Value>& option : options) {
            popup->addItem(controlText(option.title));
        }
        const auto show = [popup, options, binding] {
            const QSignalBlocker blocker(popup);
            popup->setCurrentIndex(indexOf(options, binding.get()));
        };
        show();
        QObject::connect(popup, &QComboBox::activated, popup, [options, binding, show](int index) {
            if (index >= 0 && index < options.size()) {
                binding.set(options[index].value);
            }
            show();
        });
        binding.follow(popup, show);
        addLabeled(label, {popup});
        return popup;
    }

    // A segmented picker titled `label` (no title when empty), one segment per option; written
    // when the user picks a segment.
    template <typename Value>
    PillTabs* addSegmented(const QString& label, const QList<FormOption<Value>>& options,
                           const Binding<Value>& binding)
    {
        auto* tabs = makeSegmented();
        tabs->setAccessibleName(label);
        QList<PillTabs::Item> items;
        for (qsizetype index = 0; index < options.size(); ++index) {
            items << PillTabs::Item{QVariant::fromValue(index), options[index].title};
        }
        tabs->setItems(items);
        const auto show = [tabs, options, binding](bool animated) {
            const QSignalBlocker blocker(tabs);
            const qsizetype index = indexOf(options, binding.get());
            tabs->setSelection(index < 0 ? QVariant() : QVariant::fromValue(index), animated);
        };
        show(false);
        QObject::connect(tabs, &PillTabs::activated, tabs,
                         [options, binding, show](const QVariant& picked) {
                             const qsizetype index = picked.value<qsizetype>();
                             if (index >= 0 && index < options.size()) {
                                 binding.set(options[index].value);
                             }
                             show(true);
                         });
        binding.follow(tabs, [show] { show(true); });
        addLabeled(label, {tabs});
        return tabs;
    }

    // A stepper titled `label` showing `text(value)`: − and + step by `step` from the stored
    // value (an off-grid value stays off-grid) and stop at the range's ends, where their
    // button is disabled.
    FormStepper* addStepper(const QString& label, const Binding<qint64>& binding, qint64 minimum,
                            qint64 maximum, qint64 step,
                            const std::function<QString(qint64)>& text);

    // A labelled row: `label` at the leading edge, `trailing` (buttons, fields...) side by side
    // at the trailing edge, 8 px apart, vertically centred.
    QWidget* addLabeled(const QString& label, const QList<QWidget*>& trailing);
    // For a row of addLabeled without a label, which starts with a stretch: takes the stretch
    // away, so the controls stand at the leading edge, and lets `grow` (when given) take the
    // room instead.
    static void fillFromLeadingEdge(QWidget* row, QWidget* grow = nullptr);

    // Any full-width row of the pane's own making.
    void addWidget(QWidget* row);

    // A caption under the row above, in the caption font and the secondary colour, hidden while
    // it has no text; shows its text as plain text (error messages are outside text).
    FormCaption* addCaption(const QString& text = {});

    // A disclosure group: a title row with a chevron that shows or hides the group's own rows.
    // Collapsed when made.
    FormDisclosure* addDisclosure(const QString& title);

    // A list row: the symbol (an app's icon may replace it through FormListRow::setIcon), the
    // name as plain text, a flexible space and a borderless "minus.circle.fill" button in the
    // secondary colour that runs `remove`, 8 px apart.
    FormListRow* addListRow(const QString& symbol, const QString& name,
                            const std::function<void()>& remove);

    // A push button in the form's look; `&` in the text shows as itself. Place it with
    // addLabeled.
    static QPushButton* makeButton(const QString& text);

    // `&` doubled, tabs and line breaks as spaces: for button, check-box and menu texts.
    static QString controlText(const QString& text);

protected:
    // Where rows go.
    virtual void appendRow(QWidget* row) = 0;
    // The widget that owns the rows.
    virtual QWidget* rowParent() = 0;

private:
    template <typename Value>
    static qsizetype indexOf(const QList<FormOption<Value>>& options, const Value& value)
    {
        for (qsizetype index = 0; index < options.size(); ++index) {
            if (options[index].value == value) {
                return index;
            }
        }
        return -1;
    }

    QComboBox* makePopup();
    PillTabs* makeSegmented();
};

} // namespace pendril
