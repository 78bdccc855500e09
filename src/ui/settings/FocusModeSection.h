#pragma once

#include "FormSection.h"
#include "ui/window/WindowEnvironment.h"

#include <optional>

class QPushButton;

namespace pendril {

class AppSettings;
class FocusModeController;
class FormCaption;
class FormDisclosure;
class MonoSwitch;
class ShortcutPicker;
class SymbolLabel;

// "Do Not Disturb": the switch, and while it is on the controller's status, the two shortcut
// pickers, "Keep it on during breaks", the last failure and help for one's own shortcuts. The
// list of shortcuts is read again each time the section comes into view and when the switch
// goes on while it is shown.
class FocusModeSection : public FormSection {
    Q_OBJECT

public:
    struct Status {
        QString symbol;
        // Orange for a problem, green when ready.
        QColor color;
        QString text;
    };

    explicit FocusModeSection(const WindowEnvironment& environment, QWidget* parent = nullptr);

    static QString footer(bool problem);
    static Status status(const std::optional<QString>& problem);

    MonoSwitch* enableSwitch() const { return m_enable; }
    SymbolLabel* statusIcon() const { return m_statusIcon; }
    QLabel* statusLabel() const { return m_statusText; }
    QWidget* statusRow() const { return m_statusRow; }
    QWidget* buttonRow() const { return m_buttonRow; }
    ShortcutPicker* onPicker() const { return m_onPicker; }
    ShortcutPicker* offPicker() const { return m_offPicker; }
    QWidget* lastErrorRow() const { return m_lastErrorRow; }
    FormCaption* lastErrorText() const { return m_lastError; }
    FormDisclosure* help() const { return m_help; }
    QPushButton* openShortcutsButton() const { return m_openShortcuts; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void showState();
    void openShortcuts();
    std::optional<QString> problem() const;

    AppSettings& m_settings;
    FocusModeController* m_controller;
    std::shared_ptr<Desktop> m_desktop;
    QString m_shortcutsFolder;
    bool m_wasOn;
    MonoSwitch* m_enable = nullptr;
    QWidget* m_statusRow = nullptr;
    SymbolLabel* m_statusIcon = nullptr;
    QLabel* m_statusText = nullptr;
    QWidget* m_buttonRow = nullptr;
    ShortcutPicker* m_onPicker = nullptr;
    ShortcutPicker* m_offPicker = nullptr;
    MonoSwitch* m_keep = nullptr;
    QWidget* m_lastErrorRow = nullptr;
    FormCaption* m_lastError = nullptr;
    FormDisclosure* m_help = nullptr;
    QPushButton* m_openShortcuts = nullptr;
    QList<QWidget*> m_whileOn;
};

} // namespace pendril
