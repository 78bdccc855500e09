#pragma once

#include "FormRows.h"

#include <QWidget>

class QLabel;

namespace pendril {

class FormCard;

// One section of a settings form: an optional header, a rounded card holding the rows (hairlines
// between them) and an optional caption footer aligned to the leading edge. Rows are added with
// the FormRows builders.
class FormSection : public QWidget, public FormRows {
    Q_OBJECT

public:
    explicit FormSection(const QString& header = {}, const QString& footer = {},
                         QWidget* parent = nullptr);

    QString header() const;
    QString footer() const;
    // Empty hides the footer.
    void setFooter(const QString& text);

    FormCard* card() const { return m_card; }

protected:
    void appendRow(QWidget* row) override;
    QWidget* rowParent() override;

private:
    QLabel* m_header;
    FormCard* m_card;
    QLabel* m_footer;
};

} // namespace pendril
