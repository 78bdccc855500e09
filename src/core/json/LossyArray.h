#pragma once

#include "core/json/StrictJson.h"

#include <QList>

#include <algorithm>

namespace pendril {

// A JSON array read element by element: an element that does not decode costs only itself (it
// is stepped over and counted, as cheaply as a good one: no exception, no message); the others
// are kept in their order.
template <typename Element> struct LossyArray {
    QList<Element> elements;
    qint64 skipped = 0;
    // Why the first skipped element failed; empty when none was.
    QString firstReason;

    // Throws JsonError only when the value is not an array. `Element::fromJson(value, context)`
    // reads one element, noting a failure in the context.
    static LossyArray fromJson(const JsonValue& value, const QString& what)
    {
        const JsonValue array = StrictJson::toArray(value, what);
        LossyArray result;
        // The count alone does not tell how many will decode: a hostile array of millions of
        // zeros must not reserve room for as many records.
        result.elements.reserve(std::min<qsizetype>(array.size(), reserveLimit));
        StrictJson::ReadContext context;
        for (const JsonValue& element : array.elements()) {
            try {
                Element decoded = Element::fromJson(element, &context);
                if (!context.takeFailed()) {
                    result.elements.append(std::move(decoded));
                    continue;
                }
            } catch (const JsonError& error) {
                // A rule that reports only by exception.
                context.fail([&] { return error.message(); });
                context.takeFailed();
            }
            ++result.skipped;
        }
        result.firstReason = context.firstReason();
        return result;
    }

private:
    static constexpr qsizetype reserveLimit = 65'536;
};

} // namespace pendril
