/*
 * Plays desktop event sounds by their theme id through libcanberra. One context is made on the
 * first play, labelled with the application's name, id and icon, kept for later plays and
 * destroyed with the object. Each play returns libcanberra's error text, or none when it worked.
 */
#include "CanberraEventSounds.h"

#include <canberra.h>

namespace pendril {

std::unique_ptr<EventSounds> makeSystemEventSounds()
{
    return std::make_unique<CanberraEventSounds>();
}

CanberraEventSounds::~CanberraEventSounds()
{
    if (m_context) {
        ca_context_destroy(m_context);
    }
}

std::optional<QString> CanberraEventSounds::play(const QString& eventID)
{
    // A failed creation stores nothing, so the next play tries again from the start.
    if (!m_context) {
        ca_context* context = nullptr;
        if (const int error = ca_context_create(&context); error != CA_SUCCESS) {
            return QString::fromUtf8(ca_strerror(error));
        }
        ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Pendril",
                                CA_PROP_APPLICATION_ID, "pendril", CA_PROP_APPLICATION_ICON_NAME,
                                "pendril", nullptr);
        // Stored only after creation has worked, so m_context is either null or a usable context.
        m_context = context;
    }
    const QByteArray id = eventID.toUtf8();
    // The id travels as a property value, never as a path: the theme looks it up itself.
    const int error = ca_context_play(m_context, 0, CA_PROP_EVENT_ID, id.constData(), nullptr);
    if (error != CA_SUCCESS) {
        return QString::fromUtf8(ca_strerror(error));
    }
    return std::nullopt;
}

} // namespace pendril
