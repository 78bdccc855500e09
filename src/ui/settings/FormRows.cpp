/*
 * Builders shared by form containers. Each builder makes a widget under rowParent() and gives it
 * to appendRow(); both come from the class using the builders, as FormDisclosure supplies its
 * body. Switch and stepper rows are tied to a Binding: each reads the stored value, writes it on a
 * user action, then shows the stored value again. Each also passes its show to the binding's
 * follow(). addLabeled lays out a row with a stretched title on the left and its controls on the
 * right. A row with no label gets a leading stretch instead, which fillFromLeadingEdge can remove
 * later. The make* builders return controls that are not yet placed, for the caller to put into a
 * row.
 */
#include "FormRows.h"

#include "FormButton.h"
#include "FormCaption.h"
#include "FormCard.h"
#include "FormDisclosure.h"
#include "FormListRow.h"
#include "FormPopup.h"
#include "FormStepper.h"
#include "ui/look/Fonts.h"
#include "ui/look/PlainText.h"
#include "ui/look/ThemeForeground.h"

#include <QHBoxLayout>
#include <QLabel>

namespace pendril {

namespace {

constexpr int rowHeight = 36;

// A row's frame: the card's padding, centred content, at least the standard height.
QWidget* makeRow(QWidget* parent, QHBoxLayout*& layout)
{
    // rowHeight is a minimum, so a wrapped title can make the row taller.
    auto* row = new QWidget(parent);
    row->setMinimumHeight(rowHeight);
    layout = new QHBoxLayout(row);
    layout->setContentsMargins(FormCard::horizontalPadding, 6, FormCard::horizontalPadding, 6);
    layout->setSpacing(8);
    return row;
}

} // namespace

QString FormRows::controlText(const QString& text)
{
    return PlainText::forControl(text);
}

QPushButton* FormRows::makeButton(const QString& text)
{
    // The button has no parent; adding it to a row's layout gives it one.
    return new FormButton(controlText(text));
}

MonoSwitch* FormRows::addSwitch(const QString& label, const Binding<bool>& binding)
{
    QHBoxLayout* layout = nullptr;
    QWidget* row = makeRow(rowParent(), layout);
    auto* control = new MonoSwitch(controlText(label), row);
    control->setFont(Fonts::system(13));
    // The accessible name gets the label as given, while the visible text goes through
    // controlText.
    control->setAccessibleName(label);
    const auto show = [control, binding] {
        // Signals are blocked, so showing the stored value does not look like a user change to
        // anyone listening.
        const QSignalBlocker blocker(control);
        control->setChecked(binding.get());
    };
    show();
    QObject::connect(control, &QAbstractButton::clicked, control, [binding, show](bool checked) {
        binding.set(checked);
        // show runs after set, so the switch ends up showing what the binding holds, even if that
        // differs from the click.
        show();
    });
    binding.follow(control, show);
    layout->addWidget(control);
    appendRow(row);
    return control;
}

FormStepper* FormRows::addStepper(const QString& label, const Binding<qint64>& binding,
                                  qint64 minimum, qint64 maximum, qint64 step,
                                  const std::function<QString(qint64)>& text)
{
    auto* stepper = new FormStepper(minimum, maximum, step, text, rowParent());
    const auto show = [stepper, binding] {
        const QSignalBlocker blocker(stepper);
        stepper->setValue(binding.get());
    };
    show();
    QObject::connect(stepper, &FormStepper::stepPressed, stepper,
                     [binding, show, stepper](int direction) {
                         // From what is stored now: an off-grid value stays off-grid.
                         const qint64 stored = binding.get();
                         const qint64 next = stepper->stepped(stored, direction);
                         // When stepping leaves the value unchanged, nothing is written, but show
                         // still runs to show the stored value.
                         if (next != stored) {
                             binding.set(next);
                         }
                         show();
                     });
    binding.follow(stepper, show);
    // addLabeled moves the stepper into the new row.
    addLabeled(label, {stepper});
    return stepper;
}

QWidget* FormRows::addLabeled(const QString& label, const QList<QWidget*>& trailing)
{
    QHBoxLayout* layout = nullptr;
    QWidget* row = makeRow(rowParent(), layout);
    if (!label.isEmpty()) {
        auto* title = new QLabel(row);
        PlainText::setLabel(*title, label);
        title->setFont(Fonts::system(13));
        title->setWordWrap(true);
        ThemeForeground::bind(title, Theme::Role::primary);
        layout->addWidget(title, 1);
        // The label names the row's one control for screen readers (a combo box is otherwise
        // read as its value alone). A buddy would read '&' as a mnemonic: none in such a label.
        if (trailing.size() == 1 && !label.contains(QLatin1Char('&'))) {
            title->setBuddy(trailing.front());
        }
    } else {
        // The stretch keeps the controls at the trailing edge. It is also the spacer
        // fillFromLeadingEdge looks for at index 0.
        layout->addStretch(1);
    }
    for (QWidget* widget : trailing) {
        // Each trailing control is reparented into the row, whatever its parent was before.
        widget->setParent(row);
        layout->addWidget(widget, 0, Qt::AlignVCenter);
    }
    appendRow(row);
    return row;
}

void FormRows::fillFromLeadingEdge(QWidget* row, QWidget* grow)
{
    auto* layout = qobject_cast<QHBoxLayout*>(row->layout());
    // Only rows whose first layout item is a spacer are changed. In practice that is a row built
    // by addLabeled with an empty label; any other row is left as it is.
    if (layout == nullptr || layout->count() == 0 || layout->itemAt(0)->spacerItem() == nullptr) {
        return;
    }
    // takeAt hands over ownership of the layout item, so it is deleted here.
    delete layout->takeAt(0);
    if (grow != nullptr) {
        // The grow widget takes the width the removed stretch held. When grow is null, the
        // controls simply start at the leading edge.
        layout->setStretchFactor(grow, 1);
    }
}

void FormRows::addWidget(QWidget* row)
{
    row->setParent(rowParent());
    appendRow(row);
}

FormCaption* FormRows::addCaption(const QString& text)
{
    auto* caption = new FormCaption(text, rowParent());
    caption->setContentsMargins(FormCard::horizontalPadding, 0, FormCard::horizontalPadding, 8);
    // Attached, so FormCard draws no separator between the caption and the row above it.
    FormCard::attachToPrevious(caption);
    appendRow(caption);
    return caption;
}

FormDisclosure* FormRows::addDisclosure(const QString& title)
{
    auto* group = new FormDisclosure(title, rowParent());
    appendRow(group);
    return group;
}

FormListRow* FormRows::addListRow(const QString& symbol, const QString& name,
                                  const std::function<void()>& remove)
{
    auto* row = new FormListRow(symbol, name, rowParent());
    // An empty remove function is tested before the call, so clicking it does nothing. The row is
    // the connection's context, so the connection ends when the row is destroyed.
    QObject::connect(row, &FormListRow::removeClicked, row, [remove] {
        if (remove) {
            remove();
        }
    });
    appendRow(row);
    return row;
}

QComboBox* FormRows::makePopup()
{
    return new FormPopup(rowParent());
}

PillTabs* FormRows::makeSegmented()
{
    auto* tabs = new PillTabs(rowParent());
    tabs->setTitleFonts(Fonts::system(12, QFont::DemiBold), Fonts::system(12, QFont::Medium));
    tabs->setMinimumSegmentHeight(24);
    tabs->setPresentsChoices(true);
    // Fixed in both directions, so a row's layout keeps the tabs at their own size.
    tabs->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return tabs;
}

} // namespace pendril
