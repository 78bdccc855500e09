/*
 * Draws one registered view to an image. render looks up the view and picks the fixture, the first
 * one when none is asked for. It then switches the application palette to the requested scheme and
 * makes spring animations land at once. Next it builds the widget with the fixed clock and the
 * requested motion setting, grabs it and restores the previous palette and animation setting.
 * parseSize reads a size given as WIDTHxHEIGHT.
 */
#include "Viewshot.h"

#include "ui/look/SpringAnimation.h"

#include <QApplication>
#include <QRegularExpression>
#include <QWidget>

#include <memory>

namespace pendril::viewshot {

namespace {

// Answers reduceMotion with the request's value instead of the desktop's setting.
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

QDateTime fixedNow()
{
    return QDateTime(QDate(2025, 3, 14), QTime(9, 30, 5), Qt::UTC);
}

std::optional<QSize> parseSize(const QString& text)
{
    // At most five digits per side keeps toInt in range. A zero side such as "0x300" passes the
    // pattern but fails the check below.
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

std::variant<QImage, QString> render(const ViewRegistry& registry, const Request& request)
{
    const ViewEntry* entry = registry.find(request.view);
    if (entry == nullptr) {
        return QStringLiteral("unknown view \"%1\" (--list shows the views)").arg(request.view);
    }
    // When the view has no fixtures, value(0) gives an empty string, which the contains check then
    // rejects.
    const QString fixture = request.fixture.isEmpty() ? entry->fixtures.value(0) : request.fixture;
    if (!entry->fixtures.contains(fixture)) {
        return QStringLiteral("unknown fixture \"%1\" for view %2 (fixtures: %3)")
            .arg(fixture, entry->name, entry->fixtures.join(QStringLiteral(", ")));
    }

    const QPalette saved = QApplication::palette();
    QApplication::setPalette(Theme::palette(request.scheme));
    // Processing events lets the palette change reach widgets before the view is built.
    QApplication::processEvents();

    const bool landed = SpringAnimation::landsAtOnce();
    SpringAnimation::setLandAtOnce(true);
    const FixedMotion motion(request.reduceMotion);
    const ViewContext context{request.scheme, [] { return fixedNow(); }, &motion};
    const std::unique_ptr<QWidget> widget(entry->make(context, fixture));
    // A size from the command line overrides the entry's own size only if it is valid.
    widget->resize(request.size.isValid() ? request.size : entry->size);
    widget->show();
    QApplication::processEvents();
    const QImage image = widget->grab().toImage();
    widget->hide();

    // Restoring both settings lets the next render start from the state before this one. The early
    // error returns changed nothing, so they need no restore.
    SpringAnimation::setLandAtOnce(landed);
    QApplication::setPalette(saved);
    QApplication::processEvents();
    return image;
}

} // namespace pendril::viewshot
