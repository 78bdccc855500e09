/*
 * Peels up to four layers of D-Bus variant wrapping, held either as a QDBusVariant or as an unread
 * QDBusArgument; a plain value stops the peeling.
 */
#include "PortalValue.h"

#include <QDBusArgument>
#include <QDBusVariant>

namespace pendril {

QVariant unwrapPortalValue(QVariant value)
{
    for (int depth = 0; depth < 4; ++depth) {
        if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
            value = qvariant_cast<QDBusVariant>(value).variant();
        } else if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            const auto argument = qvariant_cast<QDBusArgument>(value);
            // A raw argument holding anything but a variant gives an invalid value.
            if (argument.currentType() != QDBusArgument::VariantType) {
                return {};
            }
            value = qdbus_cast<QDBusVariant>(argument).variant();
        } else {
            break;
        }
    }
    return value;
}

} // namespace pendril
