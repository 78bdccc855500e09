/*
 * Stores a JsonError's message in std::runtime_error as UTF-8 text and turns it back into a
 * QString on request.
 */
#include "core/json/JsonError.h"

namespace pendril {

JsonError::JsonError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QString JsonError::message() const
{
    return QString::fromStdString(what());
}

} // namespace pendril
