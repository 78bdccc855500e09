/*
 * Lays out the popover's four sections in one fixed-width column, each built from the shared
 * model; the header and timer section also get the window coordinator.
 */
#include "PopoverPlaceholder.h"

#include "app/AppModel.h"
#include "shell/WindowCoordinator.h"
#include "ui/popover/ControlsView.h"
#include "ui/popover/HeaderView.h"
#include "ui/popover/SessionStatusRow.h"
#include "ui/popover/TimerSection.h"

#include <QVBoxLayout>

namespace pendril {

PopoverPlaceholder::PopoverPlaceholder(AppModel& model, WindowCoordinator& windows, QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    // Twenty points above and below, none at the sides; only the header gets side insets, from its
    // own layout.
    column->setContentsMargins(0, 20, 0, 20);
    column->setSpacing(0);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(16, 0, 16, 0);
    header->addWidget(new HeaderView(model, &windows));
    column->addLayout(header);
    column->addSpacing(12);
    column->addWidget(new SessionStatusRow(model));
    column->addSpacing(12);
    column->addWidget(new TimerSection(model, &windows), 0, Qt::AlignHCenter);
    column->addSpacing(20);
    column->addWidget(new ControlsView(model));
}

} // namespace pendril
