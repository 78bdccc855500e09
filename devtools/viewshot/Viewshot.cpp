#include "Viewshot.h"

#include "ui/look/SpringAnimation.h"

#include <QApplication>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace pendril::viewshot {

namespace {

class FixedMotion : public MotionPreference {
public:
    explicit FixedMotion(bool reduce)
        : m_reduce(reduce)
    {
    }
    bool reduceMotion() const override { return m_reduce; }

private:
    bool m_reduce;
};

} // namespace

QWidget* padded(QWidget* content, int margin)
{
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(content);
    layout->addStretch();
    return frame;
}

QDateTime fixedNow()
{
    return QDateTime(QDate(2025, 3, 14), QTime(9, 30, 5), Qt::UTC);
}

std::optional<QSize> parseSize(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,5})x([0-9]{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
    if (size.width() <= 0 || size.height() <= 0) {
        return std::nullopt;
    }
    return size;
}

namespace {

// Lets the widget lay out and settle in the scheme, and draws it.
QImage draw(const std::function<QWidget*(const ViewContext&)>& make, const Request& request,
            const QSize& size)
{
    const QPalette saved = QApplication::palette();
    QApplication::setPalette(Theme::palette(request.scheme));
    QApplication::processEvents();

    const bool landed = SpringAnimation::landsAtOnce();
    SpringAnimation::setLandAtOnce(true);
    const FixedMotion motion(request.reduceMotion);
    const ViewContext context{request.scheme, [] { return fixedNow(); }, &motion};
    const std::unique_ptr<QWidget> widget(make(context));
    widget->resize(request.size.isValid() ? request.size : size);
    widget->show();
    QApplication::processEvents();
    const QImage image = widget->grab().toImage();
    widget->hide();

    SpringAnimation::setLandAtOnce(landed);
    QApplication::setPalette(saved);
    QApplication::processEvents();
    return image;
}

std::variant<QImage, QString> renderPane(const ViewRegistry& registry, const Request& request)
{
    const std::optional<Pane> pane = paneNamed(request.pane);
    if (!pane) {
        QStringList names;
        for (const Pane each : allPanes) {
            names << paneName(each);
        }
        return QStringLiteral("unknown pane \"%1\" (panes: %2)")
            .arg(request.pane, names.join(QStringLiteral(", ")));
    }
    const QString fixtureName = request.fixture.isEmpty() && !registry.paneFixtures().isEmpty()
                                    ? registry.paneFixtures().first().name
                                    : request.fixture;
    const PaneFixture* fixture = registry.findPaneFixture(fixtureName);
    if (fixture == nullptr) {
        QStringList names;
        for (const PaneFixture& each : registry.paneFixtures()) {
            names << each.name;
        }
        return QStringLiteral("unknown pane fixture \"%1\" (fixtures: %2)")
            .arg(fixtureName, names.join(QStringLiteral(", ")));
    }
    PaneSetup setup;
    fixture->prepare(setup);
    setup.settings << request.settings;
    // Built once outside the drawing to report a bad setting before anything is drawn.
    QString error;
    const QImage image = draw(
        [&](const ViewContext& context) -> QWidget* {
            auto made = makePaneWindow(context, *pane, setup);
            if (auto* message = std::get_if<QString>(&made)) {
                error = *message;
                return new QWidget;
            }
            return std::get<QWidget*>(made);
        },
        request, QSize(900, 660));
    if (!error.isEmpty()) {
        return error;
    }
    return image;
}

} // namespace

std::variant<QImage, QString> render(const ViewRegistry& registry, const Request& request)
{
    if (!request.pane.isEmpty()) {
        return renderPane(registry, request);
    }
    const ViewEntry* entry = registry.find(request.view);
    if (entry == nullptr) {
        return QStringLiteral("unknown view \"%1\" (--list shows the views)").arg(request.view);
    }
    const QString fixture = request.fixture.isEmpty() ? entry->fixtures.value(0) : request.fixture;
    if (!entry->fixtures.contains(fixture)) {
        return QStringLiteral("unknown fixture \"%1\" for view %2 (fixtures: %3)")
            .arg(fixture, entry->name, entry->fixtures.join(QStringLiteral(", ")));
    }
    return draw([&](const ViewContext& context) { return entry->make(context, fixture); }, request,
                entry->size);
}

} // namespace pendril::viewshot
