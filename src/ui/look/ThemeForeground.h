#pragma once

#include "Theme.h"

#include <QObject>
#include <QPalette>

class QLabel;
class QLineEdit;
class QWidget;

namespace pendril {

// Keeps a widget's text colour on a theme role: sets it now and again whenever the application
// changes its palette (a scheme change) or the widget is shown, so standard widgets such as
// labels follow the scheme the way the painted views do. Owned by the widget it colours.
class ThemeForeground : public QObject {
    Q_OBJECT

public:
    // Colours `widget`'s `paletteRole` (window text by default) with `role`; replaces an earlier
    // binding of the same widget and palette role.
    static ThemeForeground* bind(QWidget* widget, Theme::Role role,
                                 QPalette::ColorRole paletteRole = QPalette::WindowText);

    Theme::Role role() const { return m_role; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ThemeForeground(QWidget* widget, Theme::Role role, QPalette::ColorRole paletteRole);

    void apply();

    QWidget* m_widget;
    Theme::Role m_role;
    QPalette::ColorRole m_paletteRole;
};

// Gives a label the look of the small upper-case headings: the heading font, plain text, the
// secondary level, and a heading to screen readers. The caller writes the text upper-case.
void sectionLabel(QLabel& label);

// Lets a line edit draw only its text, caret and selection, for a field that stands on a box its
// owner paints: no frame and no fill of its own; the text in the primary level and the
// placeholder in the secondary one, following the scheme.
void bareField(QLineEdit& field);

} // namespace pendril
