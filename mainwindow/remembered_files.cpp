#include "remembered_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace remembered {

namespace {

// Shelvo.ini in the user's configuration folder on every system.
QSettings Settings() { return QSettings(QSettings::IniFormat, QSettings::UserScope, "Shelvo", "Shelvo"); }

QString Key(File file)
{
    return file == File::Holdings ? QStringLiteral("LastFiles/holdings") : QStringLiteral("LastFiles/catalogue");
}

}  // namespace

void Offer(File file, widgets::FileDialog& dialog)
{
    const QString path = Settings().value(Key(file)).toString();
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    if (!info.dir().exists()) return;
    dialog.InitialDir = info.absolutePath();
    if (info.isFile()) dialog.FileName = info.absoluteFilePath();
}

void Remember(File file, const std::string& utf8Path)
{
    Settings().setValue(Key(file), QFileInfo(QString::fromStdString(utf8Path)).absoluteFilePath());
}

}  // namespace remembered
