/*
 * Converts a focus session to and from a JSON object. The members id, start, end, phase,
 * plannedSeconds, actualSeconds and completed are required. taskID and apps are written only when
 * set, and read only when present and not null. Ids and dates use the fixed text forms of IdText
 * and IsoDate through StrictJson, and every failure surfaces as JsonError.
 */
#include "FocusSession.h"

#include "StrictJson.h"

#include <QJsonArray>

namespace pendril {


QJsonObject FocusSession::toJson() const
{
    QJsonObject object;
    object.insert(QLatin1StringView("id"), StrictJson::fromId(id));
    object.insert(QLatin1StringView("start"),
                  StrictJson::fromDate(start, QStringLiteral("session \"start\"")));
    object.insert(QLatin1StringView("end"),
                  StrictJson::fromDate(end, QStringLiteral("session \"end\"")));
    object.insert(QLatin1StringView("phase"), rawValue(phase));
    object.insert(QLatin1StringView("plannedSeconds"),
                  StrictJson::fromDouble(plannedSeconds, QStringLiteral("session \"plannedSeconds\"")));
    object.insert(QLatin1StringView("actualSeconds"),
                  StrictJson::fromDouble(actualSeconds, QStringLiteral("session \"actualSeconds\"")));
    object.insert(QLatin1StringView("completed"), completed);
    // An empty apps list is still written as an empty array, and reading it back gives an empty
    // list rather than none, so both states survive a round trip.
    if (taskID) {
        object.insert(QLatin1StringView("taskID"), StrictJson::fromId(*taskID));
    }
    if (apps) {
        QJsonArray list;
        for (const AppUsage& usage : *apps) {
            list.append(usage.toJson());
        }
        object.insert(QLatin1StringView("apps"), list);
    }
    return object;
}

FocusSession FocusSession::fromJson(const QJsonValue& value)
{
    const StrictJson::ObjectReader reader(value, QStringLiteral("session"));
    FocusSession session;
    session.id = reader.id(QLatin1StringView("id"));
    session.start = reader.date(QLatin1StringView("start"));
    session.end = reader.date(QLatin1StringView("end"));
    const QString phaseText = reader.string(QLatin1StringView("phase"));
    const auto phase = phaseFromRawValue(phaseText);
    // An unknown phase text is an error like any other bad member, not a default phase.
    if (!phase) {
        throw JsonError(QStringLiteral("session \"phase\": \"%1\" is not a phase").arg(phaseText));
    }
    session.phase = *phase;
    session.plannedSeconds = reader.number(QLatin1StringView("plannedSeconds"));
    session.actualSeconds = reader.number(QLatin1StringView("actualSeconds"));
    session.completed = reader.boolean(QLatin1StringView("completed"));
    if (reader.has(QLatin1StringView("taskID"))) {
        session.taskID = reader.id(QLatin1StringView("taskID"));
    }
    if (reader.has(QLatin1StringView("apps"))) {
        QList<AppUsage> list;
        const QJsonArray array = reader.array(QLatin1StringView("apps"));
        list.reserve(array.size());
        // A single element that fails to decode makes the whole session fail; no element is
        // skipped here.
        for (const QJsonValue& element : array) {
            list.append(AppUsage::fromJson(element));
        }
        session.apps = std::move(list);
    }
    return session;
}

} // namespace pendril
