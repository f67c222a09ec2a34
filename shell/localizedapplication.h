// The shell's QApplication with its three translators: Qt's own, Qt base's and the shell's,
// installed in that order so the shell's texts win.
#pragma once

#include <QApplication>
#include <QLocale>
#include <QTranslator>

class CLocalizedApplication : public QApplication
{
public:
    // Builds the application and loads the translations of the current UI locale. argc must
    // outlive the object (Qt keeps the reference).
    CLocalizedApplication(int &argc, char **argv);
    ~CLocalizedApplication() override;

    // Makes locale the default and loads its translations; a missing file leaves English.
    void LoadTranslations(const QLocale &locale);
    // Whether the shell's own catalogue of the locale loaded (tests).
    bool BShellTranslationLoaded() const { return !m_translatorShell.isEmpty(); }
    // The language the loaded shell catalogue names, e.g. "de_DE"; empty when none loaded (tests).
    QString ShellTranslationLanguage() const { return m_translatorShell.language(); }

private:
    QTranslator m_translatorQt;
    QTranslator m_translatorQtBase;
    QTranslator m_translatorShell;
};
