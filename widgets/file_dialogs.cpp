#include "widgets/file_dialogs.h"

#include <QDir>
#include <QFileInfo>

#include "widgets/dialogs.h"

namespace widgets {

std::string FileDialog::Utf8FileName() const { return FileName.toStdString(); }

bool FileDialog::Finish(const std::optional<QString>& chosen)
{
    if (!chosen || chosen->isEmpty()) return false;
    QString path = *chosen;
    if (!DefaultExt.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += "." + DefaultExt;
    FileName = path;
    QDir::setCurrent(QFileInfo(path).absolutePath());
    return true;
}

bool OpenDialog::Execute()
{
    return Finish(Dialogs().OpenFile({InitialDir, Filter, DefaultExt, FileName}));
}

bool SaveDialog::Execute()
{
    return Finish(Dialogs().SaveFile({InitialDir, Filter, DefaultExt, FileName}));
}

}  // namespace widgets
