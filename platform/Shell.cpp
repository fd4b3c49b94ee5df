/*
 * Wraps the clipboard, desktop URL opening and QSettings behind string functions. Each settings
 * call opens a fresh QSettings, either an INI file at the path set by SetProfileFile or the native
 * per-user store, with keys formed as "section/entry". The path is a function-local static shared
 * by all calls, so a change takes effect on the next read or write.
 */
#include "platform/Shell.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QSettings>
#include <QUrl>
#include <memory>

namespace {

std::string& profileFile() {
    static std::string path;
    return path;
}

std::unique_ptr<QSettings> openSettings() {
    if (!profileFile().empty())
        return std::make_unique<QSettings>(QString::fromStdString(profileFile()),
                                           QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("netvane"), QStringLiteral("netvane"));
}

QString key(const std::string& section, const std::string& entry) {
    return QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(entry);
}

}  // namespace

BOOL SetClipboardText(const std::string& text) {
    // Without a GUI application, such as a core application in tests, there is no clipboard and
    // FALSE is returned.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return FALSE;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return FALSE;
    clipboard->setText(QString::fromStdString(text));
    return TRUE;
}

BOOL ShellOpenUrl(const std::string& url) {
    // Strict parsing rejects a malformed address before any desktop handler is asked.
    const QUrl u(QString::fromStdString(url), QUrl::StrictMode);
    if (!u.isValid())
        return FALSE;
    return QDesktopServices::openUrl(u) ? TRUE : FALSE;
}

std::string GetProfileString(const std::string& section, const std::string& entry,
                             const std::string& def) {
    const auto settings = openSettings();
    const QVariant v = settings->value(key(section, entry));
    // A stored empty string is a valid value and comes back empty; it is not replaced by `def`.
    return v.isValid() ? v.toString().toStdString() : def;
}

BOOL WriteProfileString(const std::string& section, const std::string& entry,
                        const std::string& value) {
    const auto settings = openSettings();
    settings->setValue(key(section, entry), QString::fromStdString(value));
    // sync writes at once, so status() reports the outcome of this very write.
    settings->sync();
    return settings->status() == QSettings::NoError ? TRUE : FALSE;
}

namespace platform {

void SetProfileFile(const std::string& path) {
    profileFile() = path;
}

}  // namespace platform
