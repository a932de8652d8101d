// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

namespace app {

namespace {
Q_LOGGING_CATEGORY(lcTranslations, "kavresh.translations")
}

bool installTranslations(QCoreApplication& application)
{
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    auto* own = new QTranslator(&application);
    if (own->load(persian, QStringLiteral("kavresh"), QStringLiteral("_"),
                  QStringLiteral(":/i18n")))
        QCoreApplication::installTranslator(own);
    else
        qCWarning(lcTranslations) << "the program's Persian texts are missing from it";

    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* toolkit = new QTranslator(&application);
    if (!toolkit->load(persian, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        qCWarning(lcTranslations).noquote()
            << "qtbase_fa.qm not found in" << folder << "(package qt6-translations-l10n)";
        return false;
    }
    QCoreApplication::installTranslator(toolkit);
    return true;
}

} // namespace app
