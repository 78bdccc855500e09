/*
 * Plays desktop event sounds by id through libcanberra. The library is loaded and one context
 * created on the first play, and both are reused afterwards. Failures are returned as text. A
 * failed load or context creation leaves the member unset, so the next play tries again.
 */
#include "CanberraEventSounds.h"

#include "CanberraLibrary.h"

namespace pendril {

std::unique_ptr<EventSounds> makeSystemEventSounds()
{
    return std::make_unique<CanberraEventSounds>();
}

CanberraEventSounds::CanberraEventSounds(Loader loader)
    : m_loader(loader ? std::move(loader) : Loader(&CanberraLibrary::load))
{
}

CanberraEventSounds::~CanberraEventSounds()
{
    // Only a created context is destroyed; m_canberra is always set whenever m_context is.
    if (m_context) {
        m_canberra->contextDestroy(m_context);
    }
}

std::optional<QString> CanberraEventSounds::play(const QString& eventID)
{
    if (!m_canberra) {
        Loaded loaded = m_loader();
        if (const QString* error = std::get_if<QString>(&loaded)) {
            return *error;
        }
        m_canberra = std::get<std::shared_ptr<const CanberraLibrary>>(std::move(loaded));
    }
    const CanberraLibrary& canberra = *m_canberra;
    if (!m_context) {
        ca_context* context = nullptr;
        if (const int error = canberra.contextCreate(&context); error != CA_SUCCESS) {
            return QString::fromUtf8(canberra.errorText(error));
        }
        canberra.contextChangeProps(context, CA_PROP_APPLICATION_NAME, "Pendril",
                                    CA_PROP_APPLICATION_ID, "pendril",
                                    CA_PROP_APPLICATION_ICON_NAME, "pendril", nullptr);
        m_context = context;
    }
    const QByteArray id = eventID.toUtf8();
    // The id travels as a property value, never as a path: the theme looks it up itself.
    const int error = canberra.contextPlay(m_context, 0, CA_PROP_EVENT_ID, id.constData(), nullptr);
    if (error != CA_SUCCESS) {
        return QString::fromUtf8(canberra.errorText(error));
    }
    return std::nullopt;
}

} // namespace pendril
