#include "IdText.h"

namespace pendril::IdText {

QString format(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parse(QStringView text)
{
    if (text.size() != 36) {
        return std::nullopt;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (unit != u'-') {
                return std::nullopt;
            }
            continue;
        }
        const bool hex = (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f') ||
                         (unit >= u'A' && unit <= u'F');
        if (!hex) {
            return std::nullopt;
        }
    }
    return QUuid::fromString(text);
}

} // namespace pendril::IdText
