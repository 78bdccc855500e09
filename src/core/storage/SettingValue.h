#pragma once

#include "core/storage/Defaults.h"

#include <optional>

namespace pendril {

class JsonValue;
class JsonWriter;

// One settings value with its kind (bool, int, double, string, strings), as backups carry
// settings: {"type": kind, "value": payload}. The kind survives, so 25 and 25.0 stay apart.
class SettingValue {
public:
    explicit SettingValue(DefaultsValue value);

    // The value of a stored defaults entry; none when nothing is stored.
    static std::optional<SettingValue>
    fromDefaultsValue(const std::optional<DefaultsValue>& stored);

    // The payload in the kind the defaults store keeps it in.
    const DefaultsValue& defaultsValue() const { return m_value; }

    // Throws JsonError for a double that is not finite.
    void toJson(JsonWriter& json) const;
    // Throws JsonError; an unknown "type" gives "Unknown setting type " + the type as read.
    static SettingValue fromJson(const JsonValue& json);

    // Same kind and equal payloads: int 1 is not double 1.0, a NaN equals nothing, texts compare
    // under canonical equivalence.
    friend bool operator==(const SettingValue& a, const SettingValue& b);

private:
    DefaultsValue m_value;
};

} // namespace pendril
