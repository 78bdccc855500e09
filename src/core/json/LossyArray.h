#pragma once

#include "core/json/StrictJson.h"

#include <QList>

namespace pendril {

// A JSON array read element by element: an element that does not decode costs only itself (it
// is stepped over and counted); the others are kept in their order.
template <typename Element> struct LossyArray {
    QList<Element> elements;
    qint64 skipped = 0;

    // Throws JsonError only when the value is not an array. `Element::fromJson` reads one
    // element and throws JsonError when it cannot.
    static LossyArray fromJson(const JsonValue& value, const QString& what)
    {
        const JsonValue array = StrictJson::toArray(value, what);
        LossyArray result;
        result.elements.reserve(array.size());
        for (const JsonValue& element : array.elements()) {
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
