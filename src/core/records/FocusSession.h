#pragma once

#include "core/json/StrictJson.h"
#include "core/records/AppUsageCollector.h"
#include "core/records/AppUsageList.h"
#include "core/records/Phase.h"

#include <QDateTime>
#include <QList>
#include <QUuid>

#include <optional>

namespace pendril {

// One entry of the session history: a finished phase, or an interrupted focus phase. Its fields
// are laid out for size (a long history holds tens of thousands), not in their written order.
struct FocusSession {
    QUuid id;
    QDateTime start;
    // The scheduled end of a completed phase; the moment of the reset or skip otherwise.
    QDateTime end;
    double plannedSeconds = 0;
    // Equal to plannedSeconds for a completed phase; the time that ran for an interrupted one.
    double actualSeconds = 0;
    std::optional<AppUsageList> apps;
    std::optional<QUuid> taskID;
    Phase phase = Phase::focus;
    bool completed = false;

    // What the sessions of one read share: the failure of the record being read, and the pool
    // that holds their app usage.
    class ReadContext : public StrictJson::ReadContext {
    public:
        AppUsageCollector apps;
    };

    // Throws JsonError for numbers or dates that have no written form.
    void toJson(JsonWriter& json) const;
    // Throws JsonError when a member is missing, null where required, or of the wrong form; with
    // a read context the failure is noted there instead (the session is then meaningless), and
    // the app usage joins the pool of the read.
    static FocusSession fromJson(const JsonValue& value, ReadContext* context = nullptr);

    friend bool operator==(const FocusSession&, const FocusSession&) = default;
};

} // namespace pendril
