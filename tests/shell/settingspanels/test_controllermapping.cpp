// The mapping wizard's rules without a window: axis tracking, the offer rules, the mapping line
// and the mapping file, and the diagram's geometry.
#include "shell/panels/controllermapping.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

ControllerBinding_t Axis(int nIndex, int nRest, int nEnd, bool bCommitted = true)
{
    ControllerBinding_t b;
    b.m_eType = k_EControllerBindingAxis;
    b.m_nIndex = nIndex;
    b.m_nValue = nRest;
    b.m_nValueEnd = nEnd;
    b.m_bCommitted = bCommitted;
    return b;
}

std::string Line(const ControllerBinding_t *pBindings, const std::string &sName = "Pad", unsigned unCRC = 0,
                 bool bNintendo = false)
{
    MappingLineInput_t input;
    input.m_sGUID = "03000000de2800000112000001000000";
    input.m_sName = sName;
    input.m_sPlatform = "Linux";
    input.m_unCRC = unCRC;
    input.m_bNintendoLayout = bNintendo;
    input.m_pBindings = pBindings;
    return ComposeMappingLine(input);
}

std::string Slurp(const std::string &sPath)
{
    std::ifstream f(sPath, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

} // namespace

TEST(ControllerMappingLine, BindingTextTable)
{
    struct Case_t {
        ControllerBinding_t b;
        const char *pszText;
    } rgCases[] = {
        {MakeButtonBinding(3), "b3"},
        {MakeHatBinding(0, 1), "h0.1"},
        {MakeHatBinding(0, 2), "h0.2"},
        {MakeHatBinding(0, 4), "h0.4"},
        {MakeHatBinding(0, 8), "h0.8"},
        {Axis(1, 0, -32768), "-a1"},
        {Axis(5, 0, 32767), "+a5"},
        {Axis(2, -32768, 32767), "a2"},
        {Axis(0, 32767, -32768), "a0~"},
        {ControllerBinding_t(), ""},
    };
    for (const Case_t &c : rgCases)
        EXPECT_EQ(GetBindingText(c.b), c.pszText);
}

TEST(ControllerMappingLine, StickHalvesMergeIntoWholeAxisAndTriggersKeepTheirForm)
{
    ControllerBinding_t rg[k_nControllerElements];
    rg[0] = MakeButtonBinding(0);
    rg[26] = Axis(0, 0, -32768); // left stick left
    rg[27] = Axis(0, 0, 32767);  // left stick right
    rg[28] = Axis(1, 0, 32767);  // up reports positive values: inverted
    rg[29] = Axis(1, 0, -32768);
    rg[30] = Axis(3, 0, -32768); // right stick left only: keeps its half
    rg[34] = Axis(4, -32768, 32767);
    rg[35] = Axis(5, 0, 32767);
    rg[11] = MakeHatBinding(0, 1);
    EXPECT_EQ(Line(rg), "03000000de2800000112000001000000,Pad,platform:Linux,a:b0,dpup:h0.1,leftx:a0,lefty:a1~,"
                        "-rightx:-a3,lefttrigger:a4,righttrigger:+a5,\n");
}

TEST(ControllerMappingLine, HalvesOnDifferentAxesOrRestsStayApart)
{
    ControllerBinding_t rg[k_nControllerElements];
    rg[26] = Axis(0, 0, -32768);
    rg[27] = Axis(2, 0, 32767);
    rg[28] = Axis(1, 0, -32768);
    rg[29] = Axis(1, -32768, 32767);
    EXPECT_EQ(Line(rg), "03000000de2800000112000001000000,Pad,platform:Linux,-leftx:-a0,+leftx:+a2,-lefty:-a1,+lefty:a1,\n");
}

TEST(ControllerMappingLine, CRCFieldNintendoHintAndPaddles)
{
    ControllerBinding_t rg[k_nControllerElements];
    rg[16] = MakeButtonBinding(12);
    rg[19] = MakeButtonBinding(13);
    EXPECT_EQ(Line(rg, "Pad", 0x1fa2, true), "03000000de2800000112000001000000,Pad,platform:Linux,crc:1fa2,paddle1:b12,"
                                                 "paddle4:b13,hint:SDL_GAMECONTROLLER_USE_BUTTON_LABELS:=1,\n");
    EXPECT_EQ(ZeroGUIDCRC("03001fa2de2800000112000001000000"), "03000000de2800000112000001000000");
}

// A name with a comma, a line feed and other control characters cannot add fields or lines.
TEST(ControllerMappingLineRegressions, NameCannotInjectFieldsOrLines)
{
    ControllerBinding_t rg[k_nControllerElements];
    rg[0] = MakeButtonBinding(0);
    std::string sLine = Line(rg, "  Evil, Pad\n03000000000000000000000000000000,x,a:b9\r\t ");
    EXPECT_EQ(sLine, "03000000de2800000112000001000000,Evil Pad03000000000000000000000000000000xa:b9,platform:Linux,a:b0,\n");
    EXPECT_EQ(std::count(sLine.begin(), sLine.end(), '\n'), 1);
}

// The line is never longer than 1023 characters and never ends inside an entry.
TEST(ControllerMappingLineRegressions, OverlongLineIsCutAtTheLastWholeEntry)
{
    ControllerBinding_t rg[k_nControllerElements];
    for (int k = 0; k < 20; ++k)
        rg[k] = MakeButtonBinding(k + 100);
    std::string sName(900, 'n');
    std::string sLine = Line(rg, sName);
    ASSERT_LE(sLine.size(), size_t(k_cchMappingLineBuffer - 1));
    ASSERT_EQ(sLine.back(), '\n');
    std::string sBody = sLine.substr(0, sLine.size() - 1);
    ASSERT_EQ(sBody.back(), ',');
    // Every entry after the header is element:binding.
    std::stringstream ss(sBody.substr(sBody.find("platform:Linux,") + 15));
    std::string sEntry;
    int nEntries = 0;
    while (std::getline(ss, sEntry, ',')) {
        EXPECT_NE(sEntry.find(":b1"), std::string::npos) << sEntry;
        ++nEntries;
    }
    EXPECT_GT(nEntries, 0);
    EXPECT_LT(nEntries, 20);

    // A name that alone would overflow is cut at a character boundary, the header kept whole.
    std::string sHuge;
    for (int i = 0; i < 600; ++i)
        sHuge += "\xc3\xa9"; // é
    sLine = Line(rg, sHuge);
    EXPECT_LE(sLine.size(), size_t(k_cchMappingLineBuffer - 1));
    EXPECT_NE(sLine.find(",platform:Linux,"), std::string::npos);
    size_t iName = sLine.find(',') + 1;
    std::string sCut = sLine.substr(iName, sLine.find(',', iName) - iName);
    EXPECT_EQ(sCut.size() % 2, 0u);
}

TEST(ControllerMappingWizard, AxisJitterBindingAndCommitThresholds)
{
    AxisMotion_t t;
    ControllerBinding_t b;
    // The first event sets the rest value from SDL's initial state.
    EXPECT_FALSE(BTrackAxisMotion(t, 2, 0, true, 0, &b));
    EXPECT_TRUE(t.m_bHasRest);
    EXPECT_FALSE(BTrackAxisMotion(t, 2, 409, true, 0, &b)) << "below the jitter step";
    EXPECT_EQ(t.m_nPrevValue, 0);
    EXPECT_FALSE(BTrackAxisMotion(t, 2, 15590, true, 0, &b));
    EXPECT_FALSE(BTrackAxisMotion(t, 2, 15999, true, 0, &b)) << "jitter again";
    ASSERT_TRUE(BTrackAxisMotion(t, 2, 16000, true, 0, &b));
    EXPECT_EQ(b.m_nIndex, 2);
    EXPECT_EQ(b.m_nValue, 0);
    EXPECT_EQ(b.m_nValueEnd, 0) << "16000 quantizes to the middle";
    EXPECT_FALSE(b.m_bCommitted);
    ASSERT_TRUE(BTrackAxisMotion(t, 2, 32767, true, 0, &b));
    EXPECT_EQ(b.m_nValueEnd, 32767);
    ASSERT_TRUE(BTrackAxisMotion(t, 2, 10500, true, 0, &b));
    EXPECT_FALSE(b.m_bCommitted);
    ASSERT_TRUE(BTrackAxisMotion(t, 2, 10000, true, 0, &b));
    EXPECT_TRUE(b.m_bCommitted) << "back within 10000 of rest";
    EXPECT_EQ(b.m_nValueEnd, 32767) << "the peak is kept";

    // Without a known initial value the axis starts afresh on each event.
    AxisMotion_t u;
    EXPECT_FALSE(BTrackAxisMotion(u, 0, 30000, false, 30000, &b));
    EXPECT_FALSE(u.m_bHasRest);
    EXPECT_FALSE(BTrackAxisMotion(u, 0, -30000, false, -30000, &b));
}

TEST(ControllerMappingWizard, UncommittedAxisHoldsTheStepUntilItReturns)
{
    CMappingWizard w;
    w.Start(6, false, false);
    w.GoToStep(4); // element 26, left stick left
    EXPECT_EQ(w.OnAxisMotion(0, 0, true, 0), k_EWizardOfferIgnored);
    EXPECT_EQ(w.OnAxisMotion(0, -32768, true, 0), k_EWizardOfferStored);
    EXPECT_FALSE(w.BCommitted());
    EXPECT_EQ(w.OnAxisMotion(0, -20000, true, 0), k_EWizardOfferStored);
    EXPECT_EQ(w.OnAxisMotion(0, -9000, true, 0), k_EWizardOfferStoredAdvance);
    EXPECT_TRUE(w.BCommitted());
    // The same movement again now matches the committed binding: nothing is stored twice.
    EXPECT_EQ(w.OnAxisMotion(0, -500, true, 0), k_EWizardOfferIgnored);
    EXPECT_EQ(GetBindingText(w.Binding(26)), "-a0");
}

TEST(ControllerMappingWizard, BoundFaceButtonsNavigateByLayout)
{
    struct Case_t {
        bool bNintendo, bReverse;
        int nButton; // the joystick button bound to element nButton
        EWizardOffer eExpected;
    } rgCases[] = {
        {false, false, 0, k_EWizardOfferNext}, {false, false, 1, k_EWizardOfferPrev},
        {false, false, 2, k_EWizardOfferIgnored}, {false, false, 3, k_EWizardOfferRestart},
        {true, true, 0, k_EWizardOfferNext},   {true, true, 3, k_EWizardOfferRestart},
        {true, false, 0, k_EWizardOfferPrev},  {true, false, 1, k_EWizardOfferNext},
        {true, false, 2, k_EWizardOfferRestart}, {false, true, 3, k_EWizardOfferIgnored},
    };
    for (const Case_t &c : rgCases) {
        CMappingWizard w;
        w.Start(0, c.bNintendo, c.bReverse);
        for (int k = 0; k < 4; ++k) {
            w.GoToStep(k);
            w.OfferBinding(MakeButtonBinding(k));
        }
        w.GoToStep(8); // left thumbstick button
        EXPECT_EQ(w.OfferBinding(MakeButtonBinding(c.nButton)), c.eExpected)
            << c.bNintendo << c.bReverse << " button " << c.nButton;
        EXPECT_EQ(w.Binding(w.CurrentElement()).m_eType, k_EControllerBindingNone) << "navigation stores nothing";
    }
}

TEST(ControllerMappingWizard, ReplacementRulesByKind)
{
    CMappingWizard w;
    w.Start(6, false, false);
    // Trigger step: an axis replaces a button captured first.
    w.GoToStep(15); // element 34
    EXPECT_EQ(w.CurrentElement(), 34);
    w.OfferBinding(MakeButtonBinding(6));
    w.OfferBinding(Axis(4, -32768, 32767));
    EXPECT_EQ(w.Binding(34).m_eType, k_EControllerBindingAxis);
    // A later axis replaces it only with an axis number not greater.
    EXPECT_EQ(w.OfferBinding(Axis(5, -32768, 32767)), k_EWizardOfferKept);
    EXPECT_EQ(w.Binding(34).m_nIndex, 4);
    w.OfferBinding(Axis(2, -32768, 32767, false));
    EXPECT_EQ(w.Binding(34).m_nIndex, 2);
    // Button step: a button release replaces an axis captured first; a second button does not.
    w.GoToStep(14); // element 9, left shoulder
    w.OfferBinding(Axis(3, 0, 32767, false));
    w.OfferBinding(MakeButtonBinding(4));
    EXPECT_EQ(GetBindingText(w.Binding(9)), "b4");
    EXPECT_EQ(w.OfferBinding(MakeButtonBinding(5)), k_EWizardOfferKept);
    // D-pad step with a hat binding ignores buttons.
    w.GoToStep(18); // element 11
    w.OfferBinding(MakeHatBinding(0, 1));
    EXPECT_EQ(w.OfferBinding(MakeButtonBinding(9)), k_EWizardOfferKept);
    EXPECT_EQ(GetBindingText(w.Binding(11)), "h0.1");
    // A stored hat position is never bound twice: on the next step it matches element 11.
    w.GoToStep(19); // element 14
    EXPECT_EQ(w.OfferBinding(MakeHatBinding(0, 1)), k_EWizardOfferIgnored);
    EXPECT_EQ(w.Binding(14).m_eType, k_EControllerBindingNone);
}

TEST(ControllerMappingWizard, StepsPromptsAndHighlights)
{
    EXPECT_EQ(k_rgBindingOrder[4], 26);
    EXPECT_EQ(k_rgBindingOrder[29], 19);
    EXPECT_STREQ(GetElementPrompt(0, false), "A");
    EXPECT_STREQ(GetElementPrompt(0, true), "Cross");
    EXPECT_STREQ(GetElementPrompt(22, false), "UNKNOWN");
    EXPECT_STREQ(GetElementPrompt(35, true), "Right Trigger");
    EXPECT_EQ(GetWizardHighlightElement(0, true), 1);
    EXPECT_EQ(GetWizardHighlightElement(3, true), 2);
    EXPECT_EQ(GetWizardHighlightElement(3, false), 3);
    EXPECT_EQ(GetWizardHighlightElement(4, true), 4);
}

class MappingFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char sz[] = "/tmp/kl-mapping-XXXXXX";
        m_sDir = mkdtemp(sz);
        m_sPath = m_sDir + "/controller_map.txt";
    }
    void TearDown() override { std::filesystem::remove_all(m_sDir); }
    std::string m_sDir, m_sPath;
};

TEST_F(MappingFileTest, ReplacesInPlaceOrAppendsAndLeavesNoTemporaryFile)
{
    std::string sError;
    std::string sLong = "0500000000000000000000000000000f,Long," + std::string(3000, 'x') + ",\n";
    std::ofstream(m_sPath) << "03000000aaaa,Old A,a:b0,\n" << sLong << "03000000bbbb,B,a:b1,\n";
    ASSERT_TRUE(BSaveMappingLine(m_sPath, "03000000aaaa,New A,a:b2,\n", &sError)) << sError;
    EXPECT_EQ(Slurp(m_sPath), "03000000aaaa,New A,a:b2,\n" + sLong + "03000000bbbb,B,a:b1,\n");
    ASSERT_TRUE(BSaveMappingLine(m_sPath, "03000000cccc,C,a:b3,\n", &sError));
    EXPECT_EQ(Slurp(m_sPath), "03000000aaaa,New A,a:b2,\n" + sLong + "03000000bbbb,B,a:b1,\n03000000cccc,C,a:b3,\n");
    EXPECT_FALSE(std::filesystem::exists(m_sPath + ".new"));
}

TEST_F(MappingFileTest, MissingFileGetsTheLineAloneAndUnwritableFolderFails)
{
    std::string sError;
    ASSERT_TRUE(BSaveMappingLine(m_sPath, "03000000aaaa,A,a:b0,\n", &sError));
    EXPECT_EQ(Slurp(m_sPath), "03000000aaaa,A,a:b0,\n");
    EXPECT_FALSE(BSaveMappingLine(m_sDir + "/missing/controller_map.txt", "x,\n", &sError));
    EXPECT_NE(sError.find("Couldn't write to"), std::string::npos);
    EXPECT_EQ(Slurp(m_sPath), "03000000aaaa,A,a:b0,\n");
}

class MappingFileRegressions : public MappingFileTest
{
};

// A mapping file that is there but cannot be read must be left as it is: replacing it with a
// file that holds only the new line drops every other controller's mapping.
TEST_F(MappingFileRegressions, UnreadableFileIsKeptAndTheSaveFails)
{
    const std::string sOld = "03000000aaaa,A,a:b0,\n03000000bbbb,B,a:b1,\n";
    std::ofstream(m_sPath) << sOld;
    // Root reads every file whatever its mode, so as root the save runs in a child that gave
    // root up for an unprivileged id owning the folder.
    const bool bRoot = geteuid() == 0;
    constexpr uid_t k_uidNobody = 65534;
    if (bRoot) {
        ASSERT_EQ(chown(m_sDir.c_str(), k_uidNobody, k_uidNobody), 0);
        ASSERT_EQ(chown(m_sPath.c_str(), k_uidNobody, k_uidNobody), 0);
    }
    ASSERT_EQ(chmod(m_sPath.c_str(), 0), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (bRoot && (setgid(k_uidNobody) != 0 || setuid(k_uidNobody) != 0))
            _exit(3);
        std::string sError;
        if (BSaveMappingLine(m_sPath, "03000000cccc,C,a:b2,\n", &sError))
            _exit(1);
        _exit(sError.find("Couldn't read " + m_sPath) != std::string::npos ? 0 : 2);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0) << "1: the save succeeded; 2: another error; 3: no unprivileged id";
    ASSERT_EQ(chmod(m_sPath.c_str(), 0600), 0);
    EXPECT_EQ(Slurp(m_sPath), sOld);
    EXPECT_FALSE(std::filesystem::exists(m_sPath + ".new"));
}

TEST(ControllerDiagram, GeometryAtScaleOneAndAHalf)
{
    DiagramHighlight_t guide = GetDiagramHighlight(5, 1.5f);
    EXPECT_EQ(guide.m_nWidth, 87);
    EXPECT_EQ(guide.m_nX, 295);
    EXPECT_EQ(guide.m_nY, 111);
    // floor(x * s) and floor(y * s) for every label.
    const int rgX[k_nControllerElements] = {314, 341, 288, 314, 156, 197, 245, 80,  247, 60,  338, 147,
                                            147, 122, 171, 202, 116, 282, 116, 282, 0,   0,   0,   0,
                                            0,   0,   80,  80,  80,  80,  247, 247, 247, 247, 81,  317};
    const int rgY[k_nControllerElements] = {118, 92, 92,  65,  77,  74,  77,  84,  137, 20,  20,  115,
                                            164, 140, 140, 115, 117, 117, 152, 152, 0,   0,   0,   0,
                                            0,   0,   83,  83,  83,  83,  136, 136, 136, 136, 12,  12};
    for (int k = 0; k < k_nControllerElements; ++k) {
        DiagramHighlight_t h = GetDiagramHighlight(k, 1.5f);
        EXPECT_EQ(h.m_nX, int(rgX[k] * 3 / 2)) << k;
        EXPECT_EQ(h.m_nY, int(rgY[k] * 3 / 2)) << k;
        EXPECT_EQ(h.m_bBackPicture, k >= 16 && k <= 19) << k;
        EXPECT_EQ(h.m_pszImage == nullptr, k >= 20 && k <= 25) << k;
    }
    EXPECT_EQ(GetDiagramHighlight(26, 1.5f).m_nWidth, 90);
    EXPECT_EQ(GetDiagramHighlight(0, 1.5f).m_nWidth, 0);
    EXPECT_STREQ(GetDiagramFrontPicture(true, true), "panelcontroller_map_ps");
    EXPECT_STREQ(GetDiagramFrontPicture(false, true), "panelcontroller_map_a_east");
    EXPECT_STREQ(GetDiagramFrontPicture(false, false), "panelcontroller_map_a_south");
}
