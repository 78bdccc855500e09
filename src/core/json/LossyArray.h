#pragma once

#include "core/json/StrictJson.h"

#include <QByteArray>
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
        Context context;
        for (const JsonValue& element : array.elements()) {
            result.take(element, context);
        }
        result.firstReason = context.firstReason();
        return result;
    }

    // The same of a whole text whose value is the array, read one element at a time, so that no
    // tree of the whole text is ever built. Throws JsonError when the text is not well-formed or
    // its value is not an array, as fromJson(StrictJson::decode(utf8)) would.
    static LossyArray fromText(const QByteArray& utf8, const QString& what)
    {
        JsonValue::ArrayReader reader(utf8);
        if (!reader.isArray()) {
            return fromJson(StrictJson::decode(utf8), what);
        }
        LossyArray result;
        Context context;
        while (const std::optional<JsonValue> element = reader.next()) {
            result.take(*element, context);
        }
        // Grown without knowing the count: the room it kept for more goes back.
        result.elements.squeeze();
        result.firstReason = context.firstReason();
        return result;
    }

private:
    using Context = StrictJson::ReadContextOf<Element>;

    static constexpr qsizetype reserveLimit = 65'536;

    void take(const JsonValue& element, Context& context)
    {
        try {
            Element decoded = Element::fromJson(element, &context);
            if (!context.takeFailed()) {
                elements.append(std::move(decoded));
                return;
            }
        } catch (const JsonError& error) {
            // A rule that reports only by exception.
            context.fail([&] { return error.message(); });
            context.takeFailed();
        }
        ++skipped;
    }
};

} // namespace pendril
