#pragma once

#include "SettingsForm.h"
#include "ui/timer/TimerFaceState.h"

namespace pendril {

class AppSettings;
class NumberField;
class PillTabs;
class PresetChips;
class SymbolPickerButton;
class TimerFace;

// The Timer pane: the phase lengths with the built-in presets, the automatic starts, the phase
// symbols and the face's style over a still preview of the face. Every control writes its
// setting at once; the pane keeps nothing of its own.
class TimerSettings : public SettingsForm {
    Q_OBJECT

public:
    // `settings` must outlive the pane.
    explicit TimerSettings(AppSettings& settings, QWidget* parent = nullptr);

    // The time the preview shows (14:32), its progress and its place in the cycle.
    static constexpr double previewRemaining = 872;
    static constexpr double previewProgress = 0.42;
    static constexpr qint64 previewCyclePosition = 2;

    PresetChips* presets() const { return m_presets; }
    NumberField* focusField() const { return m_focus; }
    NumberField* shortBreakField() const { return m_shortBreak; }
    NumberField* longBreakField() const { return m_longBreak; }
    NumberField* cycleField() const { return m_cycle; }
    SymbolPickerButton* focusSymbol() const { return m_focusSymbol; }
    SymbolPickerButton* breakSymbol() const { return m_breakSymbol; }
    PillTabs* style() const { return m_style; }
    TimerFace* preview() const { return m_preview; }

private:
    // `pickerName` names the grid the row's button opens, for a screen reader.
    static SymbolPickerButton* addSymbolRow(FormSection& section, const QString& label,
                                            const QString& pickerName,
                                            const Binding<QString>& binding);
    // The still face: the fixed values above with the current style and cycle length.
    static TimerFaceValues previewValues(const AppSettings& settings);

    PresetChips* m_presets = nullptr;
    NumberField* m_focus = nullptr;
    NumberField* m_shortBreak = nullptr;
    NumberField* m_longBreak = nullptr;
    NumberField* m_cycle = nullptr;
    SymbolPickerButton* m_focusSymbol = nullptr;
    SymbolPickerButton* m_breakSymbol = nullptr;
    PillTabs* m_style = nullptr;
    TimerFace* m_preview = nullptr;
};

} // namespace pendril
