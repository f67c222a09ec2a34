// The widget kit: pointer routing of images and dialog content, hover, ClearLayout, the click
// sound that every button plays first.
#include "shell/widgets/hostentry.h"
#include "shell/widgets/pinentry.h"
#include "shell/widgets/widgetkit.h"
#include "tests/shell/widgets/shelltest.h"

#include <QPointer>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>

namespace {
std::vector<std::string> g_vecCalls;
void RecordClick() { g_vecCalls.push_back("click"); }

struct ClickSoundScope_t {
    ClickSoundScope_t() { g_vecCalls.clear(); SetShellClickSound(&RecordClick); }
    ~ClickSoundScope_t() { SetShellClickSound(nullptr); }
};
} // namespace

TEST(WidgetKit, ClickingTheImageOfATileClicksTheTile)
{
    QWidget window;
    window.resize(300, 300);
    auto *pTile = new CToolButton(&window);
    pTile->setGeometry(50, 50, 200, 200);
    auto *pImage = new CImageLabel(pTile);
    pImage->setGeometry(50, 50, 100, 100);
    int nTile = 0, nImage = 0;
    QObject::connect(pTile, &QAbstractButton::clicked, [&] { ++nTile; });
    QObject::connect(pImage, &QAbstractButton::clicked, [&] { ++nImage; });
    ASSERT_TRUE(BShowActive(&window));
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(150, 150));
    EXPECT_EQ(nTile, 1);
    EXPECT_EQ(nImage, 0);
    // Sent to the image itself, the click still goes on to the tile.
    QTest::mouseClick(pImage, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(nImage, 0);
    EXPECT_EQ(nTile, 2);
}

TEST(WidgetKit, DialogContentSwallowsThePointer)
{
    QWidget window;
    window.resize(300, 300);
    auto *pBackground = new CTransparentButton(&window);
    pBackground->setGeometry(0, 0, 300, 300);
    auto *pContent = new CDialogContent(pBackground);
    pContent->setGeometry(100, 100, 100, 100);
    int nBackground = 0;
    QObject::connect(pBackground, &QAbstractButton::clicked, [&] { ++nBackground; });
    ASSERT_TRUE(BShowActive(&window));
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(150, 150));
    EXPECT_EQ(nBackground, 0);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(nBackground, 1);
}

TEST(WidgetKit, HoverSetsAndClearsThePropertyAndTheRuleAppliesAtOnce)
{
    QWidget window;
    window.setStyleSheet("CPushButton[hover=\"true\"] { color: #ff0000; } CPushButton { color: #0000ff; }");
    auto *pButton = new CPushButton("Hover", &window);
    ASSERT_TRUE(BShowActive(&window));
    // Leave first: the pointer may rest on the button when the window appears.
    for (bool bEnter : {false, true, false}) {
        QHoverEvent event(bEnter ? QEvent::HoverEnter : QEvent::HoverLeave, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
        QApplication::sendEvent(pButton, &event);
        EXPECT_EQ(pButton->property("hover").toString(), bEnter ? "true" : "false");
        EXPECT_EQ(pButton->palette().color(QPalette::ButtonText), QColor(bEnter ? "#ff0000" : "#0000ff"));
    }
}

TEST(WidgetKit, ClearLayoutDeletesChildrenOnTheNextPass)
{
    QWidget bare;
    ClearLayout(&bare); // no layout: nothing
    EXPECT_EQ(bare.layout(), nullptr);

    QWidget holder;
    auto *pLayout = new CMarginlessVBoxLayout(&holder);
    QPointer<QWidget> pFirst = new QWidget;
    QPointer<QWidget> pSecond = new QLabel("x");
    pLayout->addWidget(pFirst);
    pLayout->addStretch();
    pLayout->addWidget(pSecond);
    ClearLayout(&holder);
    EXPECT_EQ(holder.layout(), nullptr);
    EXPECT_TRUE(pFirst && pSecond);
    ProcessPendingEvents();
    EXPECT_FALSE(pFirst);
    EXPECT_FALSE(pSecond);
}

TEST(WidgetKit, EveryButtonPlaysTheClickBeforeItsAction)
{
    ClickSoundScope_t scope;
    std::vector<std::pair<const char *, std::function<QAbstractButton *()>>> vecMakers = {
        {"CPushButton", [] { return new CPushButton("x"); }},
        {"CToolButton", [] { return new CToolButton; }},
        {"CTransparentButton", [] { return new CTransparentButton; }},
        {"CPINButton", [] { return new CPINButton('5'); }},
        {"CKeyButton", [] { return new CKeyButton('q'); }},
    };
    for (auto &maker : vecMakers) {
        g_vecCalls.clear();
        std::unique_ptr<QAbstractButton> pButton(maker.second());
        QObject::connect(pButton.get(), &QAbstractButton::clicked, [] { g_vecCalls.push_back("action"); });
        pButton->click();
        EXPECT_EQ(g_vecCalls, (std::vector<std::string>{"click", "action"})) << maker.first;
    }
}

TEST(WidgetKit, PackingWidgetsPlaceStretchesAroundTheirChildren)
{
    CWidgetPackCenterVertically one(new QLabel("only"));
    ASSERT_EQ(one.layout()->count(), 3);
    EXPECT_NE(one.layout()->itemAt(0)->spacerItem(), nullptr);
    EXPECT_NE(one.layout()->itemAt(1)->widget(), nullptr);
    EXPECT_NE(one.layout()->itemAt(2)->spacerItem(), nullptr);
    CWidgetPackLeft left(new QLabel("a"), new QLabel("b"));
    ASSERT_EQ(left.layout()->count(), 3);
    EXPECT_NE(left.layout()->itemAt(2)->spacerItem(), nullptr);
    CWidgetCenterHorizontal empty(nullptr);
    EXPECT_EQ(empty.layout()->count(), 2);
    EXPECT_EQ(empty.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
}
