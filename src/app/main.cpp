// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/AboutForm.h"
#include "app/Application.h"
#include "app/Fonts.h"
#include "app/MainForm.h"
#include "app/MainFormSearchHost.h"
#include "app/Translations.h"
#include "output/UnoWordProcessor.h"
#include "search/SearchListForm.h"

#include <unistd.h>

int main(int argc, char** argv)
{
    // The web engine's sandbox cannot run as root; without this the page would stay blank.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // On Linux the web engine keeps the page from assistive technology unless told otherwise;
    // a screen reader must be able to read the article.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
    // The page's web engine shares its drawing contexts; this must be said before the app exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    app::Application application(argc, argv);
    app::installFontSubstitutions();
    app::installTranslations(application);

    app::TMainForm MainForm;
    if (MainForm.startEnded())
        return 0;
    MainForm.setWordProcessor(std::make_unique<output::UnoWordProcessor>());
    app::MainFormSearchHost searchHost(MainForm);
    search::TSearchListForm SearchListForm(MainForm.connection(), searchHost, &MainForm);
    searchHost.setDialogIcons(SearchListForm);
    app::TAboutForm AboutForm(&MainForm);
    MainForm.setSearchDialog(&SearchListForm);
    MainForm.setAboutDialog(&AboutForm);

    MainForm.showMaximized();
    return application.exec();
}
