#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace pendril {

// Distracting sites as site rules: lowercase ASCII host names without a leading "www.", with
// internationalized labels in their "xn--" form. Typed entries and page addresses are brought
// to that form, and a rule covers its own host and every host below it.
namespace SiteRule {

// The longest rule, in characters.
inline constexpr qsizetype maxLength = 253;

// The rule for a site the user typed (a bare host or any address), or none when the text gives
// no valid host.
std::optional<QString> normalize(const QString& text);

// The host of an http or https page address as a rule, or none.
std::optional<QString> host(const QString& pageAddress);

// The rule that covers the host: the longest one, the earliest among equally long ones; none
// when no rule covers it.
std::optional<QString> match(const QString& host, const QStringList& rules);

} // namespace SiteRule
} // namespace pendril
