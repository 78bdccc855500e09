#pragma once

#include <QString>
#include <QWidget>

namespace pendril {

class RollingText;

// One labelled statistic: a symbol and a value over a short label. The value's digits roll up
// when it changes.
class StatBlock : public QWidget {
    Q_OBJECT

public:
    StatBlock(const QString& symbol, const QString& value, const QString& label,
              bool emphasized = false, QWidget* parent = nullptr);

    void setValue(const QString& value);
    void setEmphasized(bool emphasized);

    const QString& symbol() const { return m_symbol; }
    QString value() const;
    const QString& label() const { return m_label; }
    bool emphasized() const { return m_emphasized; }

    static constexpr int symbolSize = 11;
    static constexpr int valueSize = 18;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    int topRowHeight() const;

    QString m_symbol;
    QString m_label;
    bool m_emphasized;
    RollingText* m_value;
};

} // namespace pendril
