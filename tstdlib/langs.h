// The UI languages: the table of 30 supported languages, choosing one from a locale text, the
// message catalogue of the chosen language, and the UI font family per language.
#pragma once

#include "kbase/ktypes.h"
#include "kutil/utlstring.h"

class CUtlBuffer;

// A GNU gettext .mo image built into the program.
struct LocaleCatalogImage_t {
    const uint8 *m_pData;
    uint32 m_cubData;
};

struct LocaleCatalog_t {
    const char *m_pszLocaleCode;              // points into the language table; null until set
    const LocaleCatalogImage_t *m_pCatalog;   // null when the language has no catalogue
};

struct LanguageRow_t {
    const char *m_pszName;
    const char *m_pszCode;
};
constexpr int k_nSupportedLanguages = 30;
// Row i of the table; an i outside 0 ... k_nSupportedLanguages - 1 fails an assertion and gives
// the English row.
const LanguageRow_t &GetSupportedLanguage(int i);

// The process-wide current locale; never fails (both pointers null until a language is set).
LocaleCatalog_t &GetCurrentLocale();

// Chooses the language for a locale text (language name, code, alias, or a longer locale
// text reduced to a code); stores it in the catalog and returns true, or returns false and
// leaves the catalog unchanged.
bool BSetLocale(LocaleCatalog_t &catalog, const char *pszLocale);
// With a text: the code BSetLocale would choose, or the text itself; with null: the current
// code, or "en_US" when none is set.
const char *GetSupportedLocaleCode(const char *pszLocale);
// The translation of the message, or the message itself when there is none (a null or empty
// message, a catalog without a catalogue, or a damaged catalogue: never a failure).
const char *Localize(const LocaleCatalog_t &catalog, const char *pszMessage);
// Marks a text that reaches Localize through a table or a variable rather than as a literal
// argument, so that the extraction of the source strings (xgettext keyword LocalizableText) finds
// it. Returns the text itself; never fails.
constexpr const char *LocalizableText(const char *pszText) { return pszText; }

// The number of messages in a catalogue image (0 for a null, short or foreign image).
uint32 GetCatalogMessageCount(const LocaleCatalogImage_t *pImage);
// Message i of the image: its source text and its translation. Returns false (leaving both
// outputs unchanged) when i is out of range or the entry's length or offset lies outside the
// image.
bool BGetCatalogMessage(const LocaleCatalogImage_t *pImage, uint32 i, const char **ppszSource,
                        const char **ppszTranslation);

struct DownloadableFont_t {
    const char *m_pszLocaleCode;
    const char *m_pszFamily;
    const char *m_pszFileName;
    const char *m_pszDownloadURL;
};

struct SDL_RWops;

// The default UI family: the languages without a family of their own use it, and the overlays
// draw with it the characters another family has no glyph for.
constexpr const char *k_pszDefaultUIFontFamily = "Rareze Sans";

class CUIFont {
public:
    // The family name, "" when unset (never null).
    const char *GetFamilyName() const { return m_strFamily.Get(); }
    // https://<download host>/kelvolink/fonts/<file name>; null for the built-in families.
    const char *GetDownloadURL() const { return m_pDownloadable ? m_strDownloadURL.Get() : nullptr; }
    // Preferences folder + file name; null for the built-in families.
    const char *GetFontFilePath() const { return m_strLocalPath.IsEmpty() ? nullptr : m_strLocalPath.Get(); }
    // True when the family needs no file, or its file opens and is longer than 0 bytes.
    bool BFontFileAvailable() const;

    // Defined by the overlay library (streaming/client/overlay/uifont.cpp), which holds the
    // built-in font data and the font package.
    // Makes the process-wide font store hold this family's data.
    void LoadFontData();
    // A read-only stream over the store's data (bold for style 1 when there is bold data, else
    // regular). The stream reads the store in place: it must be closed before the store is
    // emptied or reloaded (see GetInternalFontGeneration). Null (SDL's error set) when the store
    // holds no data for the family.
    SDL_RWops *OpenFontStream(int nStyle);
    // Empties the store, deletes the family's file (when it has one) and forgets the family.
    void DeleteFontFile();

    CUtlString m_strFamily;
    const DownloadableFont_t *m_pDownloadable = nullptr; // null for built-in families
    CUtlString m_strLocalPath;                            // preferences folder + file name
    CUtlString m_strDownloadURL;                          // set with m_pDownloadable
};

// The hosts the downloadable fonts come from (a setting; the defaults name no reachable host):
// bChina false for the main content-delivery host, true for the one serving China. A host is
// "name[:port]".
void SetUIFontDownloadHost(bool bChina, const char *pszHost);

// The font family for a locale text (null: the current locale).
void GetFontForLocale(CUIFont &font, const char *pszLocale);

// The process-wide internal font state: family name and the regular and bold font data; never
// fails (empty until loaded).
CUtlString &GetInternalFontFamily();
CUtlBuffer &GetInternalFontData(bool bBold);
// Empties the family and clears both buffers, keeping their memory.
void ResetInternalFontCache();
// Counts every emptying or reloading of the store. Whoever keeps fonts opened from the store's
// streams closes them when the count has moved since they were opened. Never fails; 0 until the
// first change.
uint32 GetInternalFontGeneration();
void BumpInternalFontGeneration();

// Embedded catalogue of a locale code, or null (generated at build time from assets/locale).
const LocaleCatalogImage_t *FindEmbeddedCatalog(const char *pszLocaleCode);
