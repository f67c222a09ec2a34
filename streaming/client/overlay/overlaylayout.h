// Layout documents: the XML walk that turns a built-in layout into element trees, the element
// factory (tag name -> element class) and the template store. Main thread only.
#pragma once

#include "kbase/ktypes.h"
#include "kutil/utlvector.h"

namespace tinyxml2 {
class XMLElement;
}

class COverlayElement;
class IOverlayRenderer;

// At most this many elements are created by one document (templates can multiply elements).
constexpr int k_nOverlayMaxElementsPerLayout = 4096;

typedef COverlayElement *(*OverlayElementCreator_t)(IOverlayRenderer *pRenderer, COverlayElement *pParent);

class COverlayElementFactory {
public:
    // Replaces a creator registered under the same tag (ASCII case-insensitive).
    static void RegisterElement(const char *pszTag, OverlayElementCreator_t pfnCreator);
    static void RegisterStandardElements();
    // The creator registered for that tag (ASCII case-insensitive); null when none is. The
    // count is 0 before the first registration.
    static OverlayElementCreator_t FindCreator(const char *pszTag);
    static int GetRegistrationCount();
};

// Loads a whole document of exactly cubText bytes. Top-level elements go to pList when given;
// without a parent the caller owns them. False (and nothing created) when the text is not XML.
bool LoadOverlayLayout(IOverlayRenderer *pRenderer, COverlayElement *pParent, const char *pszText, uint64 cubText,
                       CUtlVector<COverlayElement *> *pList);
void LoadOverlayTemplatesAndElements(IOverlayRenderer *pRenderer, COverlayElement *pParent,
                                     const tinyxml2::XMLElement *pNode, CUtlVector<COverlayElement *> *pList);
COverlayElement *CreateOverlayElement(IOverlayRenderer *pRenderer, COverlayElement *pParent,
                                      const tinyxml2::XMLElement *pNode);

void StoreOverlayTemplate(const tinyxml2::XMLElement *pNode);
// The stored template of that id (ASCII case-insensitive); null for a null id or when none is
// stored. The count is 0 when none is.
const tinyxml2::XMLElement *FindOverlayTemplate(const char *pszID);
int GetOverlayTemplateCount();
// Deletes every stored template and every registered creator.
void ClearOverlayElementRegistry();

// Template use in progress (nesting across elements): false when the nesting limit is reached.
// While a template is in use, a template stored under its id replaces it without freeing the
// document being read until the outermost use ends.
bool BBeginOverlayTemplateUse();
void EndOverlayTemplateUse();
// True when the inheritance limit was already logged during the current document; marks it.
bool BOverlayInheritLimitLogged();
