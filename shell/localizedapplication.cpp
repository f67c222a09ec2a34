// The application object with its translators.
#include "shell/localizedapplication.h"

#include <QLibraryInfo>

#include "tstdlib/langs.h"

CLocalizedApplication::CLocalizedApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    installTranslator(&m_translatorQt);
    installTranslator(&m_translatorQtBase);
    installTranslator(&m_translatorShell);
    LoadTranslations(QLocale(QString::fromUtf8(GetSupportedLocaleCode(nullptr))));
}

CLocalizedApplication::~CLocalizedApplication()
{
    removeTranslator(&m_translatorShell);
    removeTranslator(&m_translatorQtBase);
    removeTranslator(&m_translatorQt);
}

void CLocalizedApplication::LoadTranslations(const QLocale &locale)
{
    QLocale::setDefault(locale);
    const QString sQtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    (void)m_translatorQt.load(locale, "qt", "_", sQtFolder);
    (void)m_translatorQtBase.load(locale, "qtbase", "_", sQtFolder);
    (void)m_translatorShell.load(locale, "shell", "_", ":/translations");
}
