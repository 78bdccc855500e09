/*
 * Builds a new view for each pane, parented to the given widget. General receives the whole
 * environment, Timer and Music the model's settings, and What's New the release notes, locale and
 * calendar. Statistics, Focus and Goals receive a centred label showing the pane's title in the
 * tertiary colour.
 */
#include "PaneFactory.h"

#include "WhatsNewView.h"
#include "app/AppModel.h"
#include "ui/look/Fonts.h"
#include "ui/look/ThemeForeground.h"
#include "ui/settings/GeneralSettings.h"
#include "ui/settings/MusicSettings.h"
#include "ui/settings/TimerSettings.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pendril {

namespace {

// Stands in for a pane whose view is not part of this build yet.
QWidget* placeholder(Pane pane, QWidget* parent)
{
    auto* view = new QWidget(parent);
    auto* layout = new QVBoxLayout(view);
    auto* text = new QLabel(view);
    // Plain text, so a title is never read as rich text.
    text->setTextFormat(Qt::PlainText);
    text->setText(title(pane));
    text->setFont(Fonts::system(13));
    text->setAlignment(Qt::AlignCenter);
    ThemeForeground::bind(text, Theme::Role::tertiary);
    layout->addWidget(text);
    return view;
}

} // namespace

QWidget* PaneFactory::make(Pane pane, const WindowEnvironment& environment, QWidget* parent)
{
    switch (pane) {
    case Pane::statistics:
        return placeholder(pane, parent);
    case Pane::general:
        return new GeneralSettings(environment, parent);
    case Pane::timer:
        return new TimerSettings(environment.model->settings(), parent);
    case Pane::focus:
        return placeholder(pane, parent);
    case Pane::music:
        return new MusicSettings(environment.model->settings(), parent);
    case Pane::goals:
        return placeholder(pane, parent);
    case Pane::whatsNew:
        // Without a release-notes source, the view is built with an empty list.
        return new WhatsNewView(environment.releaseNotes ? environment.releaseNotes()
                                                         : QList<ChangelogEntry>(),
                                environment.locale, environment.calendar, parent);
    }
    // Reached only by a value outside the enum; such a value still gets a view.
    return placeholder(pane, parent);
}

} // namespace pendril
