#pragma once

#include "FormSection.h"

#include <functional>

class QPushButton;

namespace pendril {

class Desktop;
class Windows;

// The General pane's "About" section: What's New, and the licence and acknowledgements the
// program installs with itself, opened in the user's text application.
class AboutSection : public FormSection {
    Q_OBJECT

public:
    // windows: null outside a window's owner (What's New then does nothing). desktop: null where
    // nothing opens documents. findDocument: the path of an installed document by file name,
    // empty when it is missing.
    AboutSection(Windows* windows, Desktop* desktop,
                 std::function<QString(const QString&)> findDocument, QWidget* parent = nullptr);

    QPushButton* whatsNewButton() const { return m_whatsNew; }
    QPushButton* licenseButton() const { return m_license; }
    QPushButton* acknowledgementsButton() const { return m_acknowledgements; }

    // Opens "<name>.txt" when the program has it; a missing document does nothing.
    void openBundled(const QString& name);

private:
    Windows* m_windows;
    Desktop* m_desktop;
    std::function<QString(const QString&)> m_findDocument;
    QPushButton* m_whatsNew;
    QPushButton* m_license;
    QPushButton* m_acknowledgements;
};

} // namespace pendril
