#pragma once
// The data folder asked for at start-up (`vudtool --choose-folder`, as the desktop menu starts
// it): the folder used last is offered, and the choice is remembered for the next time.

#include <functional>
#include <optional>

#include <QString>

class QSettings;

namespace vud {

// ask shows the folder dialog opened on the folder given and returns the folder chosen, or
// nothing when cancelled. The folder offered is the one chosen last, while it exists, otherwise
// fallback.
std::optional<QString> ChooseDataFolder(
    QSettings& settings, const QString& fallback,
    const std::function<std::optional<QString>(const QString& offered)>& ask);

}  // namespace vud
