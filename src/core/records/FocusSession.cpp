/*
 * Writes a session as a JSON object with members in alphabetical order, and reads one back in
 * either of two ways. Read alone, it throws the first failure. Read within a shared context, it
 * notes failures there and collects app usage into one pool for the whole read. Reading stops at
 * the first failure the reader notes and returns the session as filled so far.
 */
#include "core/records/FocusSession.h"

#include "core/json/StrictJson.h"

namespace pendril {

// A long history holds tens of thousands of sessions: a field that breaks the layout costs
// megabytes.
static_assert(sizeof(void*) != 8 || sizeof(FocusSession) <= 96);

void FocusSession::toJson(JsonWriter& json) const
{
    json.beginObject();
    json.member("actualSeconds", actualSeconds);
    json.member("apps", apps);
    json.member("completed", completed);
    json.member("end", end);
    json.member("id", id);
    // The phase is written as its raw value text, the form phaseFromRawValue accepts on reading.
    json.member("phase", rawValue(phase));
    json.member("plannedSeconds", plannedSeconds);
    json.member("start", start);
    json.member("taskID", taskID);
    json.endObject();
}

FocusSession FocusSession::fromJson(const JsonValue& value, ReadContext* context)
{
    if (!context) {
        // One way of reading: alone, the first failure is thrown.
        ReadContext own;
        FocusSession session = fromJson(value, &own);
        if (own.failed()) {
            throw JsonError(own.firstReason());
        }
        return session;
    }
    const StrictJson::ObjectReader reader(value, QStringLiteral("session"), context);
    FocusSession session;
    // A damaged history may hold millions of entries that are no object at all.
    if (reader.failed()) {
        return session;
    }
    session.id = reader.id("id");
    session.start = reader.date("start");
    session.end = reader.date("end");
    const QString phaseText = reader.string("phase");
    // Without this check, a missing or mistyped phase would leave empty text and also reach the
    // phase check below.
    if (reader.failed()) {
        return session;
    }
    const auto phase = phaseFromRawValue(phaseText);
    if (!phase) {
        reader.fail([&] {
            return QStringLiteral("session \"phase\": \"%1\" is not a phase").arg(phaseText);
        });
        return session;
    }
    session.phase = *phase;
    session.plannedSeconds = reader.number("plannedSeconds");
    session.actualSeconds = reader.number("actualSeconds");
    session.completed = reader.boolean("completed");
    // "taskID" is optional; when absent it stays none.
    if (reader.has("taskID")) {
        session.taskID = reader.id("taskID");
    }
    if (reader.has("apps")) {
        const JsonValue array = reader.array("apps");
        if (reader.failed()) {
            return session;
        }
        // Elements are added to the shared collector between beginList and finishList. A failure
        // inside the loop returns before finishList, leaving the session without apps.
        context->apps.beginList();
        for (const JsonValue& element : array.elements()) {
            const AppUsage::Members usage = AppUsage::readMembers(element, context);
            // The element is read with the same context, so a failure there shows in
            // reader.failed().
            if (reader.failed()) {
                return session;
            }
            context->apps.add(usage.bundleID, usage.name, usage.seconds);
        }
        session.apps = context->apps.finishList();
    }
    return session;
}

} // namespace pendril
