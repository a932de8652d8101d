// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Translations.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

namespace app {

namespace {

Q_LOGGING_CATEGORY(lcTranslations, "kavresh.translations")

// Words of the toolkit's print dialog that came with Qt 6 and that its Persian translation
// lacks, in the toolkit's own contexts: the program's translation holds them, and a translator
// that lacks a text leaves it to the next one.
[[maybe_unused]] const char* const toolkitGaps[] = {
    QT_TRANSLATE_NOOP("QPrintSettingsOutput", "Pages"),
    QT_TRANSLATE_NOOP("QPrintSettingsOutput", "Double Sided Printing"),
    QT_TRANSLATE_NOOP("QPrintSettingsOutput", "Off"),
    QT_TRANSLATE_NOOP("QPrintSettingsOutput", "Long side binding"),
    QT_TRANSLATE_NOOP("QPrintSettingsOutput", "Short side binding"),
    QT_TRANSLATE_NOOP("QPrintSettingsOutput",
                      "Specify pages or ranges separated by commas. Ranges are specified by two "
                      "numbers separated by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9."),
    QT_TRANSLATE_NOOP("QPrintPropertiesWidget", "Advanced"),
    QT_TRANSLATE_NOOP("QPrintPropertiesDialog", "Page Setup Conflicts"),
    QT_TRANSLATE_NOOP("QPrintPropertiesDialog",
                      "There are conflicts in page setup options. Do you want to fix them?"),
    QT_TRANSLATE_NOOP("QPrintPropertiesDialog", "Advanced Option Conflicts"),
    QT_TRANSLATE_NOOP("QPrintPropertiesDialog",
                      "There are conflicts in some advanced options. Do you want to fix them?"),
    QT_TRANSLATE_NOOP("QPrintDialog", "Invalid Pages Definition"),
    QT_TRANSLATE_NOOP("QPrintDialog",
                      "%1 does not follow the correct syntax. Please use ',' to separate ranges "
                      "and pages, '-' to define ranges and make sure ranges do not intersect with "
                      "each other."),
    QT_TRANSLATE_NOOP("QPrintDialog", "Duplex Settings Conflicts"),
    QT_TRANSLATE_NOOP("QPrintDialog",
                      "There are conflicts in duplex settings. Do you want to fix them?"),
    QT_TRANSLATE_NOOP("QPrintDialog", "There are conflicts in some options. Please fix them."),
    QT_TRANSLATE_NOOP("QPrintDialog", "Options 'Pages Per Sheet' and 'Page Set' cannot be used "
                                      "together.\nPlease turn one of those options off."),
    QT_TRANSLATE_NOOP("QPrintDialog",
                      "File %1 is not writable.\nPlease choose a different file name."),
};

} // namespace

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
    // The toolkit's translation would make the whole application right to left, and the
    // toolkit then lays the text of a right-to-left window's buttons out as left to right (a
    // closing "…" or "(PDF)" on the wrong side). Each window is right to left by its own choice.
    if (auto* gui = qobject_cast<QGuiApplication*>(&application))
        gui->setLayoutDirection(Qt::LeftToRight);
    return true;
}

} // namespace app
