// Layout documents, the element factory and the template store.
#include "streaming/client/overlay/overlaylayout.h"

#include <tinyxml2.h>

#include <cstring>

#include "kbase/dbg.h"
#include "kutil/utlstring.h"
#include "streaming/client/overlay/overlaycontainers.h"
#include "streaming/client/overlay/overlayelement.h"
#include "streaming/client/overlay/overlaykeyboard.h"

struct OverlayFactoryEntry_t {
    CUtlString m_strTag;
    OverlayElementCreator_t m_pfnCreator;
};

struct OverlayTemplateEntry_t {
    CUtlString m_strID;
    tinyxml2::XMLDocument *m_pDocument = nullptr;
    tinyxml2::XMLElement *m_pElement = nullptr;
};
KUTIL_DECLARE_RELOCATABLE(OverlayFactoryEntry_t);
KUTIL_DECLARE_RELOCATABLE(OverlayTemplateEntry_t);

namespace {

struct Registry_t {
    CUtlVector<OverlayFactoryEntry_t> m_vecFactory;
    CUtlVector<OverlayTemplateEntry_t> m_vecTemplates;
    // Template documents replaced while a template was being applied; freed when that ends.
    CUtlVector<tinyxml2::XMLDocument *> m_vecRetired;
    int m_nTemplateUseDepth = 0;
    int m_nLoadDepth = 0;
    int m_nElementsThisLoad = 0;
    bool m_bElementLimitLogged = false;
    bool m_bInheritLimitLogged = false;

    ~Registry_t() { Clear(); }
    void FreeRetired()
    {
        for (int i = 0; i < m_vecRetired.Count(); ++i)
            delete m_vecRetired[i];
        m_vecRetired.RemoveAll();
    }
    void Clear()
    {
        for (int i = 0; i < m_vecTemplates.Count(); ++i) {
            if (m_nTemplateUseDepth > 0)
                m_vecRetired.AddToTail(m_vecTemplates[i].m_pDocument);
            else
                delete m_vecTemplates[i].m_pDocument;
        }
        m_vecTemplates.RemoveAll();
        m_vecFactory.RemoveAll();
        if (m_nTemplateUseDepth == 0)
            FreeRetired();
    }
};

Registry_t &GetRegistry()
{
    static Registry_t s_Registry;
    return s_Registry;
}

bool BStartsWithNoCase(const char *psz, const char *pszPrefix)
{
    for (; *pszPrefix; ++psz, ++pszPrefix) {
        char a = *psz, b = *pszPrefix;
        if (a >= 'A' && a <= 'Z')
            a = (char)(a - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

template <typename T> COverlayElement *CreatePlain(IOverlayRenderer *pRenderer, COverlayElement *pParent)
{
    return new T(pRenderer, pParent);
}

COverlayElement *CreateHorizontal(IOverlayRenderer *pRenderer, COverlayElement *pParent)
{
    COverlayContainerElement *p = new COverlayContainerElement(pRenderer, pParent);
    p->SetHorizontal();
    return p;
}

COverlayElement *CreateVertical(IOverlayRenderer *pRenderer, COverlayElement *pParent)
{
    COverlayContainerElement *p = new COverlayContainerElement(pRenderer, pParent);
    p->SetVertical();
    return p;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Factory
// ---------------------------------------------------------------------------------------------

void COverlayElementFactory::RegisterElement(const char *pszTag, OverlayElementCreator_t pfnCreator)
{
    if (!pszTag || !pfnCreator)
        return;
    Registry_t &reg = GetRegistry();
    for (int i = 0; i < reg.m_vecFactory.Count(); ++i) {
        if (BOverlayNameEquals(reg.m_vecFactory[i].m_strTag.Get(), pszTag)) {
            reg.m_vecFactory[i].m_pfnCreator = pfnCreator;
            return;
        }
    }
    OverlayFactoryEntry_t entry;
    entry.m_strTag.Set(pszTag);
    entry.m_pfnCreator = pfnCreator;
    reg.m_vecFactory.AddToTail(entry);
}

void COverlayElementFactory::RegisterStandardElements()
{
    RegisterElement("element", &CreatePlain<COverlayElement>);
    RegisterElement("container", &CreatePlain<COverlayContainerElement>);
    RegisterElement("vertical", &CreateVertical);
    RegisterElement("horizontal", &CreateHorizontal);
    RegisterElement("slider", &CreatePlain<COverlaySliderElement>);
    RegisterElement("slider2d", &CreatePlain<COverlaySlider2DElement>);
    RegisterElement("keyboard", &CreatePlain<COverlayKeyboard>);
}

OverlayElementCreator_t COverlayElementFactory::FindCreator(const char *pszTag)
{
    Registry_t &reg = GetRegistry();
    for (int i = 0; i < reg.m_vecFactory.Count(); ++i)
        if (BOverlayNameEquals(reg.m_vecFactory[i].m_strTag.Get(), pszTag))
            return reg.m_vecFactory[i].m_pfnCreator;
    return nullptr;
}

int COverlayElementFactory::GetRegistrationCount()
{
    return GetRegistry().m_vecFactory.Count();
}

// ---------------------------------------------------------------------------------------------
// Templates
// ---------------------------------------------------------------------------------------------

void StoreOverlayTemplate(const tinyxml2::XMLElement *pNode)
{
    const char *pszID = pNode ? pNode->Attribute("id") : nullptr;
    if (!pszID || !*pszID) {
        LogMessage("Couldn't store template with no ID attribute\n");
        return;
    }
    Registry_t &reg = GetRegistry();
    OverlayTemplateEntry_t *pEntry = nullptr;
    for (int i = 0; i < reg.m_vecTemplates.Count(); ++i) {
        if (BOverlayNameEquals(reg.m_vecTemplates[i].m_strID.Get(), pszID)) {
            pEntry = &reg.m_vecTemplates[i];
            break;
        }
    }
    if (pEntry) {
        if (reg.m_nTemplateUseDepth > 0) {
            // The old document may be the one being read right now: keep it until that ends.
            reg.m_vecRetired.AddToTail(pEntry->m_pDocument);
            pEntry->m_pDocument = new tinyxml2::XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE);
        } else {
            pEntry->m_pDocument->Clear();
        }
    } else {
        OverlayTemplateEntry_t entry;
        entry.m_strID.Set(pszID);
        entry.m_pDocument = new tinyxml2::XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE);
        int i = reg.m_vecTemplates.AddToTail(entry);
        pEntry = &reg.m_vecTemplates[i];
    }
    tinyxml2::XMLNode *pCopy = pNode->DeepClone(pEntry->m_pDocument);
    pEntry->m_pDocument->InsertEndChild(pCopy);
    pEntry->m_pElement = pCopy ? pCopy->ToElement() : nullptr;
}

const tinyxml2::XMLElement *FindOverlayTemplate(const char *pszID)
{
    if (!pszID)
        return nullptr;
    Registry_t &reg = GetRegistry();
    for (int i = 0; i < reg.m_vecTemplates.Count(); ++i)
        if (BOverlayNameEquals(reg.m_vecTemplates[i].m_strID.Get(), pszID))
            return reg.m_vecTemplates[i].m_pElement;
    return nullptr;
}

int GetOverlayTemplateCount()
{
    return GetRegistry().m_vecTemplates.Count();
}

void ClearOverlayElementRegistry()
{
    GetRegistry().Clear();
}

bool BBeginOverlayTemplateUse()
{
    Registry_t &reg = GetRegistry();
    if (reg.m_nTemplateUseDepth >= k_nOverlayMaxInheritDepth)
        return false;
    ++reg.m_nTemplateUseDepth;
    return true;
}

void EndOverlayTemplateUse()
{
    Registry_t &reg = GetRegistry();
    if (reg.m_nTemplateUseDepth > 0 && --reg.m_nTemplateUseDepth == 0)
        reg.FreeRetired();
}

bool BOverlayInheritLimitLogged()
{
    Registry_t &reg = GetRegistry();
    bool b = reg.m_bInheritLimitLogged;
    reg.m_bInheritLimitLogged = true;
    return b;
}

// ---------------------------------------------------------------------------------------------
// Documents
// ---------------------------------------------------------------------------------------------

bool LoadOverlayLayout(IOverlayRenderer *pRenderer, COverlayElement *pParent, const char *pszText, uint64 cubText,
                       CUtlVector<COverlayElement *> *pList)
{
    if (COverlayElementFactory::GetRegistrationCount() == 0)
        COverlayElementFactory::RegisterStandardElements();
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLError eErr = pszText ? doc.Parse(pszText, (size_t)cubText) : tinyxml2::XML_ERROR_EMPTY_DOCUMENT;
    if (eErr != tinyxml2::XML_SUCCESS) {
        LogMessage("Couldn't parse XML document: %s\n", doc.ErrorStr());
        return false;
    }
    Registry_t &reg = GetRegistry();
    if (reg.m_nLoadDepth++ == 0) {
        reg.m_nElementsThisLoad = 0;
        reg.m_bElementLimitLogged = false;
        reg.m_bInheritLimitLogged = false;
    }
    if (const tinyxml2::XMLElement *pRoot = doc.FirstChildElement())
        LoadOverlayTemplatesAndElements(pRenderer, pParent, pRoot, pList);
    --reg.m_nLoadDepth;
    return true;
}

void LoadOverlayTemplatesAndElements(IOverlayRenderer *pRenderer, COverlayElement *pParent,
                                     const tinyxml2::XMLElement *pNode, CUtlVector<COverlayElement *> *pList)
{
    if (!pNode)
        return;
    const char *pszTag = pNode->Name();
    if (!BOverlayNameEquals(pszTag, "layout") && !MatchAttributeName(pszTag, "elements"))
        return;
    for (const tinyxml2::XMLElement *pChild = pNode->FirstChildElement(); pChild; pChild = pChild->NextSiblingElement()) {
        const char *pszChildTag = pChild->Name();
        if (BStartsWithNoCase(pszChildTag, "template")) {
            if (MatchAttributeName(pszChildTag, "template"))
                StoreOverlayTemplate(pChild);
            continue;
        }
        COverlayElement *pElement = CreateOverlayElement(pRenderer, pParent, pChild);
        if (pElement && pList)
            pList->AddToTail(pElement);
    }
}

COverlayElement *CreateOverlayElement(IOverlayRenderer *pRenderer, COverlayElement *pParent,
                                      const tinyxml2::XMLElement *pNode)
{
    if (!pNode)
        return nullptr;
    OverlayElementCreator_t pfnCreator = COverlayElementFactory::FindCreator(pNode->Name());
    if (!pfnCreator) {
        LogMessage("Unknown overlay element '%s'\n", pNode->Name());
        return nullptr;
    }
    Registry_t &reg = GetRegistry();
    if (reg.m_nElementsThisLoad >= k_nOverlayMaxElementsPerLayout) {
        if (!reg.m_bElementLimitLogged) {
            reg.m_bElementLimitLogged = true;
            LogMessage("Layout creates more than %d elements; the rest are skipped\n", k_nOverlayMaxElementsPerLayout);
        }
        return nullptr;
    }
    ++reg.m_nElementsThisLoad;
    COverlayElement *pElement = pfnCreator(pRenderer, pParent);
    if (!pElement)
        return nullptr;
    pElement->ResetState();
    pElement->LoadFromXML(pNode);
    pElement->ApplyDefaultAnchors();
    return pElement;
}
