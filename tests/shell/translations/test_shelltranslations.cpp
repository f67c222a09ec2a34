// The shell in the user's language. Every UI locale loads its own catalogue; the command line's
// --locale reaches the welcome and main panels; and every panel of the road and of settings,
// drawn on the offscreen platform with the product's style sheet and fonts in every UI locale,
// shows no clipped text and no character that the fonts lack (a glyph 0, drawn as an empty box),
// and in German no English text where the German catalogue has a translation. Every picture is
// saved under build/test-artifacts/shell-seen/.
#include <functional>
#include <map>
#include <set>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QDir>
#include <QFile>
#include <QGlyphRun>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QXmlStreamReader>

#include "shell/localizedapplication.h"
#include "shell/panels/panelcomputers.h"
#include "shell/panels/panelconnect.h"
#include "shell/panels/panelcontrollers.h"
#include "shell/panels/panelfactory.h"
#include "shell/panels/panelstreaming.h"
#include "shell/shellmain.h"
#include "shell/widgets/paneldialog.h"
#include "tests/shell/shelltestenv.h"
#include "tstdlib/langs.h"

namespace {

constexpr uint64 k_ulHost = 0x2222000000000001ull;

// The shell's clock: the computers panel shows its list (not the scanning page) once the
// activation window is over.
qint64 g_nShellNowMs = 0;
qint64 ShellNowMs() { return g_nShellNowMs; }

// One message of a catalogue.
struct CatalogueText_t {
    QString m_sContext, m_sSource, m_sTranslation;
};

// The finished messages of assets/shell/translations/shell_<locale>.ts.
std::vector<CatalogueText_t> ReadCatalogue(const char *pszLocale)
{
    std::vector<CatalogueText_t> vec;
    QFile file(QStringLiteral(KL_SOURCE_DIR "/assets/shell/translations/shell_%1.ts").arg(pszLocale));
    if (!file.open(QIODevice::ReadOnly))
        return vec;
    QXmlStreamReader xml(&file);
    CatalogueText_t text;
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            text.m_sContext = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            text.m_sSource = xml.readElementText();
        else if (xml.name() == QLatin1String("translation")) {
            const bool bFinished = xml.attributes().value("type").isEmpty();
            text.m_sTranslation = xml.readElementText();
            if (bFinished)
                vec.push_back(text);
        }
    }
    return vec;
}

// A whole-text pattern of a source text, its placeholders (%1 ...) standing for any text.
QRegularExpression TextPattern(const QString &sText)
{
    QString sPattern = QRegularExpression::escape(sText);
    sPattern.replace(QRegularExpression(QStringLiteral("%\\d")), QStringLiteral(".*"));
    return QRegularExpression(QRegularExpression::anchoredPattern(sPattern),
                              QRegularExpression::DotMatchesEverythingOption);
}

// The text a widget shows: a label's or a button's, empty for every other widget.
QString ShownText(QWidget *pWidget)
{
    if (auto *pLabel = qobject_cast<QLabel *>(pWidget))
        return pLabel->text();
    if (auto *pButton = qobject_cast<QAbstractButton *>(pWidget))
        return pButton->text();
    return QString();
}

QString Describe(QWidget *pWidget)
{
    return QStringLiteral("%1 \"%2\" (type %3)")
        .arg(pWidget->metaObject()->className(), ShownText(pWidget), pWidget->property("type").toString());
}

// Whether the text needs more room than the widget gives it. A label lays the text out in its
// contents rectangle (word-wrapped when it wraps, rich text as a document); a button's text must
// fit its width on one line per paragraph.
bool BTextClipped(QWidget *pWidget, const QString &sText)
{
    const QFontMetrics fm(pWidget->font());
    if (auto *pLabel = qobject_cast<QLabel *>(pWidget)) {
        const QRect rect = pLabel->contentsRect().adjusted(pLabel->margin(), pLabel->margin(), -pLabel->margin(),
                                                           -pLabel->margin());
        if (pLabel->textFormat() == Qt::RichText ||
            (pLabel->textFormat() == Qt::AutoText && Qt::mightBeRichText(sText))) {
            QTextDocument doc;
            doc.setDefaultFont(pLabel->font());
            doc.setDocumentMargin(0);
            doc.setHtml(sText);
            if (pLabel->wordWrap())
                doc.setTextWidth(rect.width());
            return doc.idealWidth() > rect.width() + 1 || doc.size().height() > rect.height() + 1;
        }
        const int nFlags = int(pLabel->alignment()) | (pLabel->wordWrap() ? int(Qt::TextWordWrap) : 0);
        const QRect need = fm.boundingRect(rect, nFlags, sText);
        return need.width() > rect.width() + 1 || need.height() > rect.height() + 1;
    }
    int nWidest = 0;
    const QStringList lines = sText.split('\n');
    for (const QString &sLine : lines)
        nWidest = std::max(nWidest, fm.horizontalAdvance(sLine));
    return nWidest > pWidget->width() || fm.height() * int(lines.size()) > pWidget->height();
}

// Whether some character of the text has no glyph in the widget's font or Qt's fallbacks.
bool BMissingGlyph(QWidget *pWidget, QString sText)
{
    sText.replace('\n', QChar::LineSeparator);
    QTextLayout layout(sText, pWidget->font());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(100000);
    layout.endLayout();
    for (const QGlyphRun &run : layout.glyphRuns())
        for (quint32 unGlyph : run.glyphIndexes())
            if (unGlyph == 0)
                return true;
    return false;
}

// Whether the widget sits in the content of a scroll area, where being outside the view is
// being scrolled away, not cut.
bool BInScrollArea(QWidget *pWidget)
{
    for (QWidget *p = pWidget->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<QAbstractScrollArea *>(p))
            return true;
    return false;
}

// Whether the widget is cut by an ancestor up to pRoot, or reaches outside pRoot itself.
bool BCutByAncestor(QWidget *pWidget, QWidget *pRoot)
{
    const QRect rect(pWidget->mapTo(pRoot, QPoint(0, 0)), pWidget->size());
    for (QWidget *p = pWidget->parentWidget(); p && p != pRoot; p = p->parentWidget())
        if (!QRect(p->mapTo(pRoot, QPoint(0, 0)), p->size()).contains(rect))
            return true;
    return !QRect(QPoint(0, 0), pRoot->size()).contains(rect);
}

class ShellTranslations : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetShellPanelFactory(&CreateShellPanel);
        SetSetting("welcomeShown", true);
        SetSetting("activeHostSet", true);
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        BSetLocale(GetCurrentLocale(), "en_US");
    }
};

// A shell in one locale with the real panels, its server manager off the network, walked panel
// by panel: each look saves the window's picture and checks every text it shows.
class ShellLocaleScreens : public ShellTranslations, public ::testing::WithParamInterface<const char *>
{
protected:
    void Start()
    {
        g_nShellNowMs = 1000;
        SetShellClockForTesting(&ShellNowMs);
        ASSERT_TRUE(BSetLocale(GetCurrentLocale(), GetParam()));
        ASSERT_TRUE(Init());
        m_pShell->GetServerManager()->SetLANDiscoveryEnabled(false);
        m_pShell->GetServerManager()->SetRemoteClientServiceEnabled(false);
        m_pShell->GetServerManager()->BStart();
        m_pShell->SetPanel(15, true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (QString(GetParam()) == "de_DE") {
            m_vecSources = ReadCatalogue("en_US");
            m_vecGerman = ReadCatalogue("de_DE");
            ASSERT_GT(m_vecSources.size(), 100u);
        }
    }
    template <class T>
    T *Show(int nPanel)
    {
        m_pShell->PushPanel(nPanel);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return qobject_cast<T *>(m_pShell->GetCurrentPanel());
    }
    void AddHost()
    {
        m_pShell->GetServerManager()->UpdateServer(k_ulHost, StreamingHostInfo(k_ulHost, "gaming-pc", 0x0110000100000001ull));
    }

    // The English source a German text still shows, or empty: a text that reads as a source text
    // (the English catalogue holds them all) and as none of that source's German translations.
    QString UntranslatedSource(const QString &sText) const
    {
        for (const CatalogueText_t &source : m_vecSources) {
            if (!TextPattern(source.m_sSource).match(sText).hasMatch())
                continue;
            bool bTranslated = false;
            for (const CatalogueText_t &german : m_vecGerman)
                bTranslated = bTranslated || (german.m_sSource == source.m_sSource &&
                                              TextPattern(german.m_sTranslation).match(sText).hasMatch());
            if (!bTranslated)
                return source.m_sContext + ": " + source.m_sSource;
        }
        return QString();
    }

    // Lets the panel settle (its 0 ms timers, layouts and style), saves the window's picture as
    // <locale>-<name>.png and checks every text shown: in the dialog alone when one is up.
    // Returns the texts shown.
    QStringList Look(const char *pszName)
    {
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
        QWidget *pRoot = m_pShell->GetRootWindow();
        const QString sDir = QStringLiteral(KL_BINARY_DIR "/test-artifacts/shell-seen");
        QDir().mkpath(sDir);
        const QString sShot = QStringLiteral("%1/%2-%3.png").arg(sDir, GetParam(), pszName);
        EXPECT_TRUE(pRoot->grab().save(sShot)) << sShot.toStdString();
        // A text too long for the screen must not push the window past it, where it is cut off.
        EXPECT_LE(pRoot->width(), m_pShell->GetScreenWidth()) << GetParam() << " " << pszName << ": " << sShot.toStdString();
        EXPECT_LE(pRoot->height(), m_pShell->GetScreenHeight()) << GetParam() << " " << pszName << ": " << sShot.toStdString();

        QWidget *pScope = pRoot;
        if (auto *pPanel = qobject_cast<CPanelBase *>(m_pShell->GetCurrentPanel()); pPanel && pPanel->Dialog())
            pScope = pPanel->Dialog();
        QStringList texts;
        for (QWidget *pWidget : pScope->findChildren<QWidget *>()) {
            const QString sText = ShownText(pWidget);
            if (sText.trimmed().isEmpty() || !pWidget->isVisibleTo(pRoot))
                continue;
            pWidget->ensurePolished();
            texts << sText;
            const std::string sWhere = std::string(GetParam()) + " " + pszName + ": " + Describe(pWidget).toStdString();
            EXPECT_FALSE(BTextClipped(pWidget, sText)) << sWhere << " is clipped in " << pWidget->width() << "x"
                                                       << pWidget->height() << "; see " << sShot.toStdString();
            EXPECT_TRUE(BInScrollArea(pWidget) || !BCutByAncestor(pWidget, pRoot))
                << sWhere << " is cut by its container or the window; see " << sShot.toStdString();
            EXPECT_FALSE(BMissingGlyph(pWidget, sText)) << sWhere << " has characters the fonts lack";
            const QString sSource = UntranslatedSource(sText);
            EXPECT_TRUE(sSource.isEmpty()) << sWhere << " is shown untranslated (" << sSource.toStdString() << ")";
        }
        EXPECT_FALSE(texts.isEmpty()) << pszName << ": no text at all";
        return texts;
    }

    std::vector<CatalogueText_t> m_vecSources, m_vecGerman;
};

} // namespace

// Each UI locale loads the catalogue of its own language: a Mexican-Spanish UI is not given the
// Spanish of Spain, nor a Taiwanese one Simplified Chinese, nor a Brazilian one Portugal's.
TEST_F(ShellTranslations, EveryUILocaleLoadsItsOwnCatalogue)
{
    for (int i = 0; i < k_nSupportedLanguages; ++i) {
        const char *pszCode = GetSupportedLanguage(i).m_pszCode;
        ASSERT_TRUE(BSetLocale(GetCurrentLocale(), pszCode));
        int argc = 1;
        char szName[] = "kelvolink";
        char *argv[] = {szName, nullptr};
        CLocalizedApplication app(argc, argv);
        EXPECT_EQ(app.ShellTranslationLanguage().toStdString(), pszCode);
        EXPECT_EQ(QLocale().name().toStdString(), pszCode) << "the default locale follows the UI locale";
    }
}

// kelvolink --locale X, as main runs it: the welcome panel's and the main panel's texts are the
// locale's, reached by a user who presses Return on "Get Started" and then Escape on the main
// panel (which ends the program).
TEST_F(ShellTranslations, CommandLineLocaleReachesTheWelcomeAndMainPanels)
{
    struct Case {
        const char *pszLocale;
        QStringList welcome, main, absent;
    };
    const Case cases[] = {
        {"en_US",
         {"Welcome to Kelvo Link", "Stream games from your computer with Kelvo.", "Get Started"},
         {"Kelvo Link", "Stream games from your computer with Kelvo.", "Start Playing"},
         {}},
        {"de_DE",
         {"Willkommen bei Kelvo Link", "Streame mit Kelvo Spiele von deinem Computer.", "Los geht's"},
         {"Kelvo Link", "Streame mit Kelvo Spiele von deinem Computer.", "Jetzt spielen"},
         {"Welcome to Kelvo Link", "Stream games from your computer with Kelvo.", "Get Started", "Start Playing"}},
    };
    for (const Case &c : cases) {
        SetSetting("welcomeShown", false);
        // The process's own locale (the system's) is another one, so only the option can give X.
        BSetLocale(GetCurrentLocale(), QString(c.pszLocale) == "en_US" ? "fr_FR" : "en_US");
        static std::map<int, QStringList> s_shown;
        s_shown.clear();
        SetShellPanelFactory([](CShellApplication &app, int nPanel) -> QWidget * {
            QWidget *pPanel = CreateShellPanel(app, nPanel);
            if (nPanel != k_EShellPanelWelcome && nPanel != k_EShellPanelMain)
                return pPanel;
            // Once the panel is up: read what it shows, then press the key a user would.
            auto *pTimer = new QTimer(pPanel);
            QObject::connect(pTimer, &QTimer::timeout, pPanel, [&app, pPanel, nPanel, pTimer] {
                if (app.GetCurrentPanel() != pPanel || !pPanel->isVisible() || !QApplication::focusWidget())
                    return;
                pTimer->stop();
                QStringList texts;
                for (QWidget *p : pPanel->findChildren<QWidget *>())
                    if (p->isVisibleTo(pPanel) && !ShownText(p).isEmpty())
                        texts << ShownText(p);
                s_shown[nPanel] = texts;
                QTest::keyClick(QApplication::focusWidget(), nPanel == k_EShellPanelWelcome ? Qt::Key_Return : Qt::Key_Escape);
            });
            pTimer->start(50);
            return pPanel;
        });
        std::string sLocale = c.pszLocale;
        char szProgram[] = "kelvolink", szOption[] = "--locale";
        char *argv[] = {szProgram, szOption, sLocale.data(), nullptr};
        // Ends when the main panel's Escape quits the shell (no stream: one pass).
        EXPECT_EQ(ShellMain(3, argv, [](int, char **) { return 0; }), 0);
        for (const QString &s : c.welcome)
            EXPECT_TRUE(s_shown[k_EShellPanelWelcome].contains(s)) << c.pszLocale << ": welcome lacks \"" << s.toStdString()
                                                                 << "\"; shows: " << s_shown[k_EShellPanelWelcome].join(" | ").toStdString();
        for (const QString &s : c.main)
            EXPECT_TRUE(s_shown[k_EShellPanelMain].contains(s)) << c.pszLocale << ": main lacks \"" << s.toStdString()
                                                              << "\"; shows: " << s_shown[k_EShellPanelMain].join(" | ").toStdString();
        for (const QString &s : c.absent)
            EXPECT_FALSE(s_shown[k_EShellPanelWelcome].contains(s) || s_shown[k_EShellPanelMain].contains(s))
                << c.pszLocale << ": shows the English \"" << s.toStdString() << "\"";
    }
}

// The road: welcome, the main panel without and with a host, the computers list with its tip and
// the "Other Computer" failure, the connect panel's pages, its PIN keypad and failure dialog.
TEST_P(ShellLocaleScreens, RoadPanels)
{
    SetSetting("activeHostClientID", (qulonglong)k_ulHost);
    Start();
    Show<QWidget>(k_EShellPanelWelcome);
    Look("welcome");
    Show<QWidget>(k_EShellPanelMain);
    Look("main-no-host");
    AddHost();
    Look("main-with-host");

    auto *pComputers = Show<CPanelComputers>(k_EShellPanelComputersSetup);
    ASSERT_NE(pComputers, nullptr);
    Look("computers-scanning");
    m_pShell->Back();
    g_nShellNowMs += 20000;
    pComputers = Show<CPanelComputers>(k_EShellPanelComputersSetup);
    ASSERT_NE(pComputers, nullptr);
    Look("computers");
    pComputers->OnActionHelp();
    Look("computers-tip");
    pComputers->HideDialog();
    auto *pOther = pComputers->findChild<QAbstractButton *>("OtherComputerButton");
    ASSERT_NE(pOther, nullptr);
    QTest::mouseClick(pOther, Qt::LeftButton);
    Look("computers-other-failed");
    pComputers->HideDialog();
    pComputers->OnPairingStarted();
    Look("computers-pairing-pin");

    auto *pConnect = Show<CPanelConnect>(k_EShellPanelConnectSetupNetworkTest);
    ASSERT_NE(pConnect, nullptr);
    Look("connect-requesting");
    pConnect->OnStreamingProgress(0.5f);
    Look("connect-updating");
    pConnect->OnRequestFailed(k_EServerRequestResultPINRequired);
    Look("connect-pin");
    pConnect->HideDialog();
    pConnect->OnRequestFailed(k_EServerRequestResultDisabled);
    Look("connect-failed");

    auto *pTest = Show<CPanelConnect>(k_EShellPanelConnectNetworkTest);
    ASSERT_NE(pTest, nullptr);
    pTest->ShowNetworkTestPage();
    Look("network-test");
    pTest->ShowNetworkTestResults();
    Look("network-test-results");
    pTest->HideDialog();
    pTest->ShowNetworkTestFailed();
    Look("network-test-failed");
}

// Settings: the menu, the computers, controllers (list, pairing choice and both pairing pages,
// tip), streaming (presets, the settings page, tip), VirtualHere and support.
TEST_P(ShellLocaleScreens, SettingsPanels)
{
    Start();
    g_nShellNowMs += 20000;
    Show<QWidget>(k_EShellPanelSettings);
    Look("settings");
    Show<QWidget>(k_EShellPanelComputersSettings);
    Look("settings-computers");

    auto *pControllers = Show<CPanelControllers>(k_EShellPanelControllers);
    ASSERT_NE(pControllers, nullptr);
    Look("controllers");
    pControllers->OnActionHelp();
    Look("controllers-tip");
    pControllers->HideDialog();
    pControllers->OnPairController();
    Look("controllers-pair-choice");
    pControllers->OnPairKelvoController();
    Look("controllers-pair-kelvo");
    pControllers->OnActionCancel();
    pControllers->OnPairOtherController();
    Look("controllers-pair-other");

    auto *pStreaming = Show<CPanelStreaming>(k_EShellPanelStreaming);
    ASSERT_NE(pStreaming, nullptr);
    Look("streaming-presets");
    pStreaming->OnCustomize();
    Look("streaming-settings");
    pStreaming->OnActionHelp();
    Look("streaming-tip");
    pStreaming->HideDialog();

    Show<QWidget>(k_EShellPanelVirtualHere);
    Look("virtualhere");
    Show<QWidget>(k_EShellPanelSupport);
    Look("support");
}

std::vector<const char *> UILocales()
{
    std::vector<const char *> vecCodes;
    for (int i = 0; i < k_nSupportedLanguages; ++i)
        vecCodes.push_back(GetSupportedLanguage(i).m_pszCode);
    return vecCodes;
}

INSTANTIATE_TEST_SUITE_P(Locales, ShellLocaleScreens, ::testing::ValuesIn(UILocales()),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });
