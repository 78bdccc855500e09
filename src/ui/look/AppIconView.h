#pragma once

#include "Theme.h"

#include <QString>
#include <QWidget>

class QPainter;
class QRectF;

namespace pendril {

class AppIdentity;

// An app's icon, by usage id, in a square of `side` logical pixels: a site ("site:" and a rule)
// shows the globe at 80 % of the side in the secondary colour, anything else the icon that
// AppIdentity gives, stretched to the square with smooth scaling. Used at 18 px by the rows of
// where focus went and at 20 px by the distracting-app rows. Takes no input and no focus.
class AppIconView : public QWidget {
    Q_OBJECT

public:
    // `identity` must outlive the view (the model owns it for the whole run).
    AppIconView(AppIdentity& identity, const QString& bundleID, int side,
                QWidget* parent = nullptr);

    const QString& bundleID() const { return m_bundleID; }
    void setBundleID(const QString& bundleID);
    int side() const { return m_side; }

    QSize sizeHint() const override;

    // Whether the id names a web site: it begins with "site:" (containing it later is an app).
    static bool isSite(const QString& bundleID);

    // Draws what the view shows into `rect` (its shorter side is used, centred), for rows that
    // paint themselves.
    static void paint(QPainter& painter, const QRectF& rect, AppIdentity& identity,
                      const QString& bundleID, ColorScheme scheme);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppIdentity& m_identity;
    QString m_bundleID;
    int m_side;
};

} // namespace pendril
