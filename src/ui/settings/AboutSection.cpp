/*
 * Settings section with three buttons: What's New asks the window manager to show its pane, while
 * License and Acknowledgements look up a bundled text file through the injected finder and ask the
 * desktop to open it. Windows, desktop and finder may each be absent, and the buttons that need a
 * missing one do nothing.
 */
#include "AboutSection.h"

#include "app/Windows.h"
#include "platform/Desktop.h"

#include <QPushButton>

namespace pendril {

AboutSection::AboutSection(Windows* windows, Desktop* desktop,
                           std::function<QString(const QString&)> findDocument, QWidget* parent)
    : FormSection(QStringLiteral("About"), {}, parent)
    , m_windows(windows)
    , m_desktop(desktop)
    , m_findDocument(std::move(findDocument))
    , m_whatsNew(makeButton(QStringLiteral("What's New")))
    , m_license(makeButton(QStringLiteral("License")))
    , m_acknowledgements(makeButton(QStringLiteral("Acknowledgements")))
{
    addLabeled(QStringLiteral("What changed in each version"), {m_whatsNew});
    addLabeled(QStringLiteral("Terms and open-source notices"), {m_license, m_acknowledgements});
    connect(m_whatsNew, &QPushButton::clicked, this, [this] {
        // With no Windows the click is ignored.
        if (m_windows != nullptr) {
            m_windows->show(Pane::whatsNew);
        }
    });
    connect(m_license, &QPushButton::clicked, this,
            [this] { openBundled(QStringLiteral("License")); });
    connect(m_acknowledgements, &QPushButton::clicked, this,
            [this] { openBundled(QStringLiteral("Acknowledgements")); });
}

void AboutSection::openBundled(const QString& name)
{
    // The name gets a ".txt" suffix, e.g. "License" becomes "License.txt"; with no finder the path
    // stays empty.
    const QString path = m_findDocument ? m_findDocument(name + QStringLiteral(".txt")) : QString();
    // An empty path or a missing desktop leaves the click without effect.
    if (!path.isEmpty() && m_desktop != nullptr) {
        m_desktop->openFile(path);
    }
}

} // namespace pendril
