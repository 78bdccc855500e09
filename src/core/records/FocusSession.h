#pragma once

#include "core/records/AppUsage.h"
#include "core/records/Phase.h"

#include <QDateTime>
#include <QList>
#include <QUuid>

#include <optional>

namespace pendril {

class JsonValue;
class JsonWriter;
namespace StrictJson {
class ReadContext;
}

// One entry of the session history: a finished phase, or an interrupted focus phase.
struct FocusSession {
    QUuid id;
    QDateTime start;
    // The scheduled end of a completed phase; the moment of the reset or skip otherwise.
    QDateTime end;
    Phase phase = Phase::focus;
    double plannedSeconds = 0;
    // Equal to plannedSeconds for a completed phase; the time that ran for an interrupted one.
    double actualSeconds = 0;
    bool completed = false;
    std::optional<QUuid> taskID;
    std::optional<QList<AppUsage>> apps;

    // Throws JsonError for numbers or dates that have no written form.
    void toJson(JsonWriter& json) const;
    // Throws JsonError when a member is missing, null where required, or of the wrong form; with
    // a read context the failure is noted there instead (the session is then meaningless), and
    // app ids and names repeated across the read are shared.
    static FocusSession fromJson(const JsonValue& value,
                                 StrictJson::ReadContext* context = nullptr);

    friend bool operator==(const FocusSession&, const FocusSession&) = default;
};

} // namespace pendril
