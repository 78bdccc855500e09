#pragma once

#include "FormBinding.h"

#include <QString>
#include <QStringView>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

namespace pendril {

// The timer pane's small whole-number editor: a narrow field and its unit. Typing keeps at most
// three digits; Return or any loss of focus commits the number, brought into the range, and
// always writes it (also when it equals the stored value); Escape shows the stored value again
// and writes nothing. While the field has the focus, changes from elsewhere leave the typed text
// alone; otherwise the field follows them at once.
class NumberField : public QWidget {
    Q_OBJECT

public:
    static constexpr int fieldWidth = 56;
    static constexpr int unitWidth = 60;
    static constexpr int maximumDigits = 3;

    NumberField(const QString& title, Binding<qint64> value, qint64 minimum, qint64 maximum,
                const QString& unit, QWidget* parent = nullptr);
    ~NumberField() override;

    QLineEdit* edit() const { return m_edit; }
    QLabel* unitLabel() const { return m_unit; }

    // What typing keeps of `text`: its decimal digits of any script, the first three, in order.
    // Other numeric characters (fractions, Roman numerals) go with the letters and signs.
    static QString filtered(QStringView text);

    // The number a draft reads as, each digit by its decimal value; none when it is empty or
    // holds anything but digits.
    static std::optional<qint64> parsed(QStringView draft);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void filterDraft();
    void save();
    void cancel();
    void showValue();

    Binding<qint64> m_value;
    qint64 m_minimum;
    qint64 m_maximum;
    QLineEdit* m_edit;
    QLabel* m_unit;
};

} // namespace pendril
