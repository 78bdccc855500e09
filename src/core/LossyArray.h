#pragma once

#include "StrictJson.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>

namespace pendril {

// A JSON array read element by element: an element that does not decode costs only itself (it
// is stepped over and counted); the others are kept in their order.
template <typename Element>
struct LossyArray {
    QList<Element> elements;
    qint64 skipped = 0;

    // Throws JsonError only when the value is not an array. `Element::fromJson` reads one
    // element and throws JsonError when it cannot.
    static LossyArray fromJson(const QJsonValue& value, const QString& what)
    {
        const QJsonArray array = StrictJson::toArray(value, what);
        LossyArray result;
        result.elements.reserve(array.size());
        for (const QJsonValue& element : array) {
            try {
                result.elements.append(Element::fromJson(element));
            } catch (const JsonError&) {
                ++result.skipped;
            }
        }
        return result;
    }
};

} // namespace pendril
