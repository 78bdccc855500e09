#pragma once

#include <QWidget>

class QVBoxLayout;

namespace pendril {

// The rounded card a form section's rows stand on: the shared card fill, a hairline between
// consecutive shown rows (a caption stays attached to the row above, with no line).
class FormCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int cornerRadius = 10;
    static constexpr int horizontalPadding = 12;

    explicit FormCard(QWidget* parent = nullptr);

    void addRow(QWidget* row);
    // Marks a row that belongs to the one above it (no separator between them).
    static void attachToPrevious(QWidget* row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
};

} // namespace pendril
