/*
 * Offers a starting folder to the caller's dialog and stores the answer in the settings.
 */
#include "app/DataFolder.h"

#include <QDir>
#include <QSettings>

namespace vud {

namespace {
const QString kLastFolderKey = QStringLiteral("lastDataFolder");
}

std::optional<QString> ChooseDataFolder(
    QSettings& settings, const QString& fallback,
    const std::function<std::optional<QString>(const QString& offered)>& ask) {
    const QString last = settings.value(kLastFolderKey).toString();
    const QString offered = !last.isEmpty() && QDir(last).exists() ? last : fallback;
    std::optional<QString> chosen = ask(offered);
    // A cancelled or empty answer leaves the remembered folder untouched.
    if (!chosen || chosen->isEmpty()) return std::nullopt;
    settings.setValue(kLastFolderKey, *chosen);
    // Written out now rather than whenever QSettings next does it.
    settings.sync();
    return chosen;
}

}  // namespace vud
