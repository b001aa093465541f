/*
 * Installs the first Qt translation that loads, preferring the program's own folder.
 */
#include "widgets/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace widgets {

bool LoadQtTranslations()
{
    // The application owns the translator and must exist before this call; Qt keeps using the
    // translator after it returns.
    auto* translator = new QTranslator(QCoreApplication::instance());
    for (const QString& folder : {QCoreApplication::applicationDirPath() + "/translations",
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (translator->load("qtbase_zh_CN", folder)) return QCoreApplication::installTranslator(translator);
    }
    delete translator;
    return false;
}

}  // namespace widgets
