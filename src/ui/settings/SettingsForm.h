#pragma once

#include "FormSection.h"

#include <QScrollArea>

class QVBoxLayout;

namespace pendril {

// A settings pane's grouped form: sections stacked top to bottom in a scrolling column on the
// window's surface, 20 px from the edges and 22 px apart; the scroll bar, while there is one,
// takes its width from the right margin. There is no Save or Cancel: every control writes its
// setting at once.
//
//     auto* form = new SettingsForm(parent);
//     FormSection* alerts = form->addSection(QStringLiteral("Alerts"));
//     alerts->addSwitch(QStringLiteral("Play a sound when a session ends"),
//                       bind(settings, &AppSettings::playEndSound,
//                            &AppSettings::setPlayEndSound, &AppSettings::playEndSoundChanged));
class SettingsForm : public QScrollArea {
    Q_OBJECT

public:
    explicit SettingsForm(QWidget* parent = nullptr);

    // A new section at the bottom: `header` above its card (none when empty), `footer` as a
    // caption under it (none when empty; FormSection::setFooter changes it).
    FormSection* addSection(const QString& header = {}, const QString& footer = {});

    // Adds a section made elsewhere (a pane's own FormSection subclass) at the bottom.
    void appendSection(FormSection* section);

    // The sections in order.
    QList<FormSection*> sections() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The column's margins, the right one narrowed by the scroll bar while it shows, so that the
    // content keeps its place when the bar comes and goes.
    void fitMargins();

    QWidget* m_column;
    QVBoxLayout* m_layout;
};

} // namespace pendril
