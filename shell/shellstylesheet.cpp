// The shell's style sheet at the current window and device, its pixmaps and the UI fonts.
#include <cmath>

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QtDebug>

#include <SDL.h>

#include "shell/core/stylesheetrules.h"
#include "shell/shellapplication.h"
#include "shell/shellsystem.h"
#include "tstdlib/langs.h"

namespace {

struct BuiltinPixmap_t
{
    const char *m_pszName;
    const char *m_pszResource;
    int m_nWidth;
    int m_nHeight;
};
const BuiltinPixmap_t k_rgBuiltinPixmaps[] = {
    {"controller_axis_down", ":/resources/icons/controller_axis_down.svg", 52, 52},
    {"controller_axis_left", ":/resources/icons/controller_axis_left.svg", 52, 52},
    {"controller_axis_right", ":/resources/icons/controller_axis_right.svg", 52, 52},
    {"controller_axis_up", ":/resources/icons/controller_axis_up.svg", 52, 52},
    {"controller_button", ":/resources/icons/controller_button.svg", 51, 50},
    {"panelcontroller_map_a_east", ":/resources/panelcontroller_map_a_east.svg", 452, 312},
    {"panelcontroller_map_a_south", ":/resources/panelcontroller_map_a_south.svg", 452, 312},
    {"panelcontroller_map_ps", ":/resources/panelcontroller_map_ps.svg", 452, 312},
    {"panelcontroller_map_back", ":/resources/panelcontroller_map_back.svg", 452, 312},
};

StyleSheetContext_t MakeStyleSheetContext(CShellApplication &app)
{
    StyleSheetContext_t ctx;
    ctx.m_nWindowWidth = app.GetWindowWidth();
    ctx.m_nWindowHeight = app.GetWindowHeight();
    ctx.m_flScale = app.GetScale();
    CUIFont font;
    GetFontForLocale(font, nullptr);
    ctx.m_sFontFamily = font.GetFamilyName();
    ctx.m_fnVariable = [&app](const std::string &sVariable, std::string *psValue) {
        CShellSystem *pSystem = app.GetShellSystem();
        if (sVariable == "LOCALE")
            *psValue = GetSupportedLocaleCode(nullptr);
        else if (sVariable == "LAYOUT")
            *psValue = app.BIsSmallLayout() ? "SMALL" : "LARGE";
        else if (sVariable == "PLATFORM") {
            if (pSystem && pSystem->BIsHMD())
                *psValue = "HMD";
            else if (!pSystem || pSystem->BIsDesktop())
                *psValue = "DESKTOP";
            else if (pSystem->BIsTV())
                *psValue = "TV";
            else
                *psValue = app.BIsSmallLayout() ? "PHONE" : "TABLET";
        } else if (sVariable == "CONTROLLER")
            *psValue = pSystem && pSystem->BHasController() ? "TRUE" : "FALSE";
        else if (sVariable == "TVREMOTE")
            *psValue = pSystem && pSystem->BIsTVRemote() ? "TRUE" : "FALSE";
        else if (sVariable == "IPHONEX")
            *psValue = "FALSE";
        else
            return false;
        return true;
    };
    ctx.m_fnWarning = [](const std::string &s) { qWarning().noquote() << QString::fromStdString(s); };
    return ctx;
}

} // namespace

void CShellApplication::UpdateScale() { m_flScale = ComputeUIScale(m_nWindowWidth, m_nWindowHeight, m_bSmallLayout); }

bool CShellApplication::BEvaluateStyleSheetCondition(const QString &sLine, int nLine)
{
    return ::BEvaluateStyleSheetCondition(sLine.toStdString(), nLine, MakeStyleSheetContext(*this));
}

QString CShellApplication::ScaleStyleSheetUnits(const QString &sText)
{
    return QString::fromStdString(::ScaleStyleSheetUnits(sText.toStdString(), MakeStyleSheetContext(*this)));
}

int CShellApplication::GetWindowWidthPercent(int n) const { return (int)std::floor((float)m_nWindowWidth * (float)n / 100.0f); }
int CShellApplication::GetWindowHeightPercent(int n) const { return (int)std::floor((float)m_nWindowHeight * (float)n / 100.0f); }

QString PreprocessStyleSheet(CShellApplication &app, const char *pszPath)
{
    QFile file(QString::fromUtf8(pszPath));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Couldn't open style sheet" << pszPath;
        return QString();
    }
    QByteArray bytes = file.readAll();
    return QString::fromStdString(PreprocessStyleSheetText(bytes.toStdString(), MakeStyleSheetContext(app)));
}

QPixmap CShellApplication::GetPixmap(const QString &sName)
{
    auto it = m_pixmapCache.constFind(sName);
    if (it != m_pixmapCache.constEnd())
        return it.value();
    const BuiltinPixmap_t *pRow = nullptr;
    for (const BuiltinPixmap_t &row : k_rgBuiltinPixmaps)
        if (sName == QLatin1String(row.m_pszName))
            pRow = &row;
    if (!pRow) {
        qWarning() << "Couldn't find asset named" << sName;
        return QPixmap(sName);
    }
    QSize target((int)std::floor((float)pRow->m_nWidth * m_flScale), (int)std::floor((float)pRow->m_nHeight * m_flScale));
    QPixmap pixmap = QIcon(QString::fromLatin1(pRow->m_pszResource)).pixmap(target, QIcon::Normal, QIcon::Off);
    qreal r = qApp ? qApp->devicePixelRatio() : 1.0;
    if (std::abs(pixmap.width() - target.width() * r) > 1 || std::abs(pixmap.height() - target.height() * r) > 1) {
        pixmap = pixmap.scaled(QSize(int(target.width() * r), int(target.height() * r)), Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation);
        pixmap.setDevicePixelRatio(r);
    }
    m_pixmapCache.insert(sName, pixmap);
    return pixmap;
}

namespace {

void AddApplicationFontForStyle(CUIFont &font, int nStyle)
{
    SDL_RWops *pStream = font.OpenFontStream(nStyle);
    if (!pStream)
        return;
    QByteArray bytes;
    char rgch[1024];
    for (;;) {
        size_t n = SDL_RWread(pStream, rgch, 1, sizeof(rgch));
        if (n == 0)
            break;
        bytes.append(rgch, (qsizetype)n);
    }
    SDL_RWclose(pStream);
    if (QFontDatabase::addApplicationFontFromData(bytes) < 0)
        qWarning().noquote() << "Couldn't add application font for style " + QString::number(nStyle);
}

// The machine's font for a locale whose family the shell does not carry: the script the family
// is for, and the Debian package that installs it.
struct SystemFontScript_t
{
    const char *m_pszLocaleCode;
    QFontDatabase::WritingSystem m_eScript;
    const char *m_pszPackage;
};
const SystemFontScript_t k_rgSystemFontScripts[] = {
    {"ja_JP", QFontDatabase::Japanese, "fonts-noto-cjk"},
    {"ko_KR", QFontDatabase::Korean, "fonts-noto-cjk"},
    {"zh_CN", QFontDatabase::SimplifiedChinese, "fonts-noto-cjk"},
    {"zh_TW", QFontDatabase::TraditionalChinese, "fonts-noto-cjk"},
    {"th_TH", QFontDatabase::Thai, "fonts-noto-core"},
};

// Said once a process: the shell loop builds a fresh shell after every stream.
bool g_bMissingScriptFontReported = false;

// The family is not registered here (it is a download); the shell draws it from the machine's
// fonts, by name or, failing that, through any installed font that covers its script.
void CheckSystemFontForLocale(const QString &sLocaleCode, const CUIFont &font)
{
    for (const SystemFontScript_t &row : k_rgSystemFontScripts) {
        if (sLocaleCode != QLatin1String(row.m_pszLocaleCode))
            continue;
        const QString sFamily = QString::fromUtf8(font.GetFamilyName());
        if (QFontDatabase::hasFamily(sFamily) || !QFontDatabase::families(row.m_eScript).isEmpty())
            return;
        if (g_bMissingScriptFontReported)
            return;
        g_bMissingScriptFontReported = true;
        qWarning().noquote() << QStringLiteral("No font on this machine draws the %1 texts: %2 is missing (Debian package %3)")
                                    .arg(sLocaleCode, sFamily, QLatin1String(row.m_pszPackage));
        return;
    }
}

} // namespace

void LoadApplicationFonts(const QString &sLocaleCode)
{
    QFontDatabase::removeAllApplicationFonts();
    CUIFont fontDefault;
    GetFontForLocale(fontDefault, "en_US");
    AddApplicationFontForStyle(fontDefault, 0);
    AddApplicationFontForStyle(fontDefault, 1);
    CUIFont fontUI;
    QByteArray code = sLocaleCode.toUtf8();
    GetFontForLocale(fontUI, code.constData());
    if (strcmp(fontUI.GetFamilyName(), fontDefault.GetFamilyName()) != 0) {
        for (int nStyle = 0; nStyle <= 1; ++nStyle)
            if (!fontUI.GetDownloadURL())
                AddApplicationFontForStyle(fontUI, nStyle);
        if (fontUI.GetDownloadURL())
            CheckSystemFontForLocale(QString::fromUtf8(GetSupportedLocaleCode(code.constData())), fontUI);
    }
}
