// The PIN keypad and the host-address keyboard: navigation tables, typing, validators, done and
// cancel.
#include "shell/widgets/focusgrid.h"
#include "shell/widgets/hostentry.h"
#include "shell/widgets/pinentry.h"
#include "tests/shell/widgets/shelltest.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
// A key by its label: a character, or "Done"/"Cancel".
QWidget *KeyOf(CKeypadBase &keypad, const std::string &sKey)
{
    if (sKey == "Done")
        return keypad.DoneButton();
    if (sKey == "Cancel")
        return keypad.CancelButton();
    for (CPINButton *p : keypad.findChildren<CPINButton *>())
        if (p->Key() == sKey[0])
            return p;
    for (CKeyButton *p : keypad.findChildren<CKeyButton *>())
        if (p->Key() == sKey[0])
            return p;
    return nullptr;
}

std::string LabelOf(CKeypadBase &keypad, QWidget *pWidget)
{
    if (pWidget == keypad.DoneButton())
        return "Done";
    if (pWidget == keypad.CancelButton())
        return "Cancel";
    if (auto *p = qobject_cast<CPINButton *>(pWidget))
        return std::string(1, p->Key());
    if (auto *p = qobject_cast<CKeyButton *>(pWidget))
        return std::string(1, p->Key());
    return "?";
}

struct Move_t {
    const char *pszFrom;
    QControllerEvent::Direction eDirection;
    const char *pszTo;
};

void CheckMoves(CKeypadBase &keypad, std::initializer_list<Move_t> moves)
{
    for (const Move_t &m : moves) {
        keypad.SetSelection(KeyOf(keypad, m.pszFrom));
        PushDPad(m.eDirection);
        EXPECT_EQ(LabelOf(keypad, keypad.Selection()), m.pszTo) << m.pszFrom << " " << m.eDirection;
    }
}

template <class TKeypad>
struct KeypadRig_t {
    QWidget window;
    TKeypad *pKeypad = new TKeypad(&window);
    int nDone = 0, nCancel = 0;
    bool BShow()
    {
        auto *pLayout = new QVBoxLayout(&window);
        pLayout->addWidget(pKeypad);
        QObject::connect(pKeypad, &CKeypadBase::done, [this] { ++nDone; });
        QObject::connect(pKeypad, &CKeypadBase::cancel, [this] { ++nCancel; });
        if (!BShowActive(&window))
            return false;
        ProcessPendingEvents();
        return true;
    }
};
} // namespace

TEST(PINEntry, StartsOnOneWithTheFocusOnTheKeypad)
{
    KeypadRig_t<CPINEntry> rig;
    ASSERT_TRUE(rig.BShow());
    EXPECT_EQ(LabelOf(*rig.pKeypad, rig.pKeypad->Selection()), "1");
    EXPECT_EQ(rig.pKeypad->Selection()->property("state").toString(), "selected");
    EXPECT_EQ(QApplication::focusWidget(), rig.pKeypad);
    EXPECT_EQ(rig.pKeypad->Edit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(rig.pKeypad->FocusGrid()->RowCount(), 4);
}

TEST(PINEntry, Navigation)
{
    KeypadRig_t<CPINEntry> rig;
    ASSERT_TRUE(rig.BShow());
    using D = QControllerEvent;
    CheckMoves(*rig.pKeypad, {
                                 {"3", D::Right, "3"},
                                 {"3", D::Down, "6"},
                                 {"9", D::Down, "<"},
                                 {"9", D::Right, "Cancel"},
                                 {"7", D::Down, "0"},
                                 {"0", D::Left, "0"},
                                 {"<", D::Right, "Done"},
                                 {"Done", D::Up, "Cancel"},
                                 {"1", D::Up, "1"},
                             });
}

TEST(PINEntry, TypesDigitsOnlyAndFinishes)
{
    KeypadRig_t<CPINEntry> rig;
    ASSERT_TRUE(rig.BShow());
    CLineEdit *pEdit = rig.pKeypad->Edit();
    PressButton(QControllerEvent::ButtonA); // "1"
    PushDPad(QControllerEvent::Right);
    PressButton(QControllerEvent::ButtonA); // "2"
    EXPECT_EQ(pEdit->text(), "12");
    rig.pKeypad->OnKeyPressed('x'); // the validator refuses anything but digits
    pEdit->insert("3a");
    EXPECT_EQ(pEdit->text(), "12");
    rig.pKeypad->SetSelection(KeyOf(*rig.pKeypad, "<"));
    for (int i = 0; i < 3; ++i)
        PressButton(QControllerEvent::ButtonA); // backspace, the last on an empty field
    EXPECT_EQ(pEdit->text(), "");
    PressButton(QControllerEvent::ButtonB);
    EXPECT_EQ(rig.nCancel, 1);
    EXPECT_EQ(rig.nDone, 0);
    rig.pKeypad->SetSelection(nullptr);
    PressButton(QControllerEvent::ButtonA); // nothing selected: Done
    EXPECT_EQ(rig.nDone, 1);
}

TEST(HostEntry, NavigationAndStart)
{
    KeypadRig_t<CHostEntry> rig;
    ASSERT_TRUE(rig.BShow());
    EXPECT_EQ(LabelOf(*rig.pKeypad, rig.pKeypad->Selection()), "1");
    EXPECT_EQ(QApplication::focusWidget(), rig.pKeypad);
    using D = QControllerEvent;
    CheckMoves(*rig.pKeypad, {
                                 {"g", D::Right, "<"},
                                 {"Done", D::Up, "Cancel"},
                                 {"3", D::Right, "a"},
                                 {"a", D::Left, "3"},
                                 {"a", D::Down, "h"},
                                 {"Cancel", D::Down, "Done"},
                             });
    EXPECT_EQ(KeyOf(*rig.pKeypad, "<")->property("key").toString(), "<");
    EXPECT_TRUE(qobject_cast<CKeyButton *>(KeyOf(*rig.pKeypad, "<"))->text().isEmpty());
}

TEST(HostEntry, ValidatorAndKeys)
{
    KeypadRig_t<CHostEntry> rig;
    ASSERT_TRUE(rig.BShow());
    CLineEdit *pEdit = rig.pKeypad->Edit();
    // Backspace on the empty field leaves it empty.
    rig.pKeypad->SetSelection(KeyOf(*rig.pKeypad, "<"));
    PressButton(QControllerEvent::ButtonA);
    EXPECT_EQ(pEdit->text(), "");
    struct Case_t {
        const char *pszTyped;
        const char *pszKept;
    } cases[] = {
        {"a-b.c", "a-b.c"}, {"a b", "ab"}, {"x_y", "xy"}, {"Host-1.LAN", "Host-1.LAN"}, {"é", ""},
    };
    for (const Case_t &c : cases) {
        pEdit->clear();
        for (const QChar &ch : QString::fromUtf8(c.pszTyped))
            pEdit->insert(QString(ch));
        EXPECT_EQ(pEdit->text(), QString::fromUtf8(c.pszKept)) << c.pszTyped;
    }
    // Every key of the table types its character.
    pEdit->clear();
    QString sExpected;
    for (CKeyButton *pKey : rig.pKeypad->findChildren<CKeyButton *>()) {
        if (pKey->Key() == '<')
            continue;
        pKey->click();
        sExpected += QChar::fromLatin1(pKey->Key());
    }
    EXPECT_EQ(pEdit->text(), sExpected);
    EXPECT_EQ(sExpected.size(), 39);
    // Done and Cancel react on release, the keys on click.
    QTest::mousePress(rig.pKeypad->DoneButton(), Qt::LeftButton);
    EXPECT_EQ(rig.nDone, 0);
    QTest::mouseRelease(rig.pKeypad->DoneButton(), Qt::LeftButton);
    EXPECT_EQ(rig.nDone, 1);
    PressButton(QControllerEvent::ButtonB);
    EXPECT_EQ(rig.nCancel, 1);
}

// The PIN keys and the host keys are one key class with two style properties: each face carries
// its own property and text rule (the style sheet picks them out by both), and every key of each
// keypad is of its keypad's face.
TEST(KeypadKeys, EachFaceCarriesItsOwnStylePropertyAndText)
{
    struct Case_t {
        const char *pszClass;
        std::function<CKeypadKey *(char)> fnMake;
        char cKey;
        const char *pszProperty, *pszOtherProperty, *pszText;
    } cases[] = {
        {"CPINButton", [](char c) -> CKeypadKey * { return new CPINButton(c); }, '5', "digit", "key", ""},
        {"CPINButton", [](char c) -> CKeypadKey * { return new CPINButton(c); }, '<', "digit", "key", ""},
        {"CKeyButton", [](char c) -> CKeypadKey * { return new CKeyButton(c); }, 'q', "key", "digit", "q"},
        {"CKeyButton", [](char c) -> CKeypadKey * { return new CKeyButton(c); }, '7', "key", "digit", "7"},
        {"CKeyButton", [](char c) -> CKeypadKey * { return new CKeyButton(c); }, '<', "key", "digit", ""},
    };
    for (const Case_t &c : cases) {
        std::unique_ptr<CKeypadKey> pKey(c.fnMake(c.cKey));
        const std::string sCase = std::string(c.pszClass) + " '" + c.cKey + "'";
        EXPECT_STREQ(pKey->metaObject()->className(), c.pszClass) << sCase;
        EXPECT_EQ(pKey->Key(), c.cKey) << sCase;
        EXPECT_EQ(pKey->property(c.pszProperty).toString(), QString(QChar::fromLatin1(c.cKey))) << sCase;
        EXPECT_FALSE(pKey->property(c.pszOtherProperty).isValid()) << sCase;
        EXPECT_EQ(pKey->text(), QString::fromLatin1(c.pszText)) << sCase;
        std::vector<char> vecPressed;
        QObject::connect(pKey.get(), &CKeypadKey::keyPressed, [&](char cPressed) { vecPressed.push_back(cPressed); });
        pKey->click();
        EXPECT_EQ(vecPressed, std::vector<char>{c.cKey}) << sCase;
    }

    CPINEntry pin;
    CHostEntry host;
    const QList<CKeypadKey *> vecPINKeys = pin.findChildren<CKeypadKey *>();
    const QList<CKeypadKey *> vecHostKeys = host.findChildren<CKeypadKey *>();
    EXPECT_EQ(vecPINKeys.size(), 11);
    EXPECT_EQ(vecHostKeys.size(), 40);
    for (CKeypadKey *pKey : vecPINKeys)
        EXPECT_TRUE(qobject_cast<CPINButton *>(pKey) && pKey->property("digit").isValid() &&
                    !pKey->property("key").isValid())
            << pKey->Key();
    for (CKeypadKey *pKey : vecHostKeys)
        EXPECT_TRUE(qobject_cast<CKeyButton *>(pKey) && pKey->property("key").isValid() &&
                    !pKey->property("digit").isValid())
            << pKey->Key();
}
