// The focus grid on widgets placed on screen: skipped rows, a row beside the current one, ties,
// no current widget, a widget in no row.
#include "shell/widgets/focusgrid.h"
#include "tests/shell/widgets/shelltest.h"

#include <QPushButton>

#include <map>

namespace {
class FocusGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window.resize(800, 600);
        // Row 0: a b c along the top; row 1: hidden d and disabled e; row 2: f g, equally far from
        // b; row 3: h, level with row 0 (a row laid out beside the others).
        Place("a", 0, 0);
        Place("b", 100, 0);
        Place("c", 200, 0);
        Place("d", 100, 100)->hide();
        Place("e", 150, 100)->setEnabled(false);
        Place("f", 0, 200);
        Place("g", 200, 200);
        Place("h", 400, 0);
        Place("z", 600, 400);
        m_grid.AddRow({W("a"), W("b"), W("c")});
        m_grid.AddRow({W("d"), W("e")});
        m_grid.AddRow({W("f"), W("g")});
        m_grid.AddRow(W("h"));
        ASSERT_TRUE(BShowActive(&m_window));
        W("d")->hide();
    }
    QWidget *Place(const char *pszName, int x, int y)
    {
        auto *pButton = new QPushButton(pszName, &m_window);
        pButton->setGeometry(x, y, 50, 50);
        m_widgets[pszName] = pButton;
        return pButton;
    }
    QWidget *W(const char *pszName) { return pszName ? m_widgets.at(pszName) : nullptr; }
    std::string Name(QWidget *pWidget)
    {
        for (auto &entry : m_widgets)
            if (entry.second == pWidget)
                return entry.first;
        return pWidget ? "?" : "none";
    }

    QWidget m_window;
    std::map<std::string, QWidget *> m_widgets;
    CFocusGrid m_grid;
};
} // namespace

TEST_F(FocusGridTest, Moves)
{
    struct Case_t {
        const char *pszFrom;
        CFocusGrid::EDirection eDirection;
        const char *pszTo;
    } cases[] = {
        {"a", CFocusGrid::k_ERight, "b"}, // the middle one, not the far one
        {"a", CFocusGrid::k_ELeft, "a"},
        {"a", CFocusGrid::k_EUp, "a"},    // first row
        {"b", CFocusGrid::k_EDown, "f"},  // row 1 has nothing selectable; f and g tie, f is first
        {"c", CFocusGrid::k_EDown, "g"},
        {"f", CFocusGrid::k_EUp, "a"},
        {"g", CFocusGrid::k_EUp, "c"},
        {"g", CFocusGrid::k_EDown, "g"},  // h is below in the grid but not lower on screen
        {"h", CFocusGrid::k_EDown, "h"},  // last row
        {nullptr, CFocusGrid::k_EDown, "a"}, // no selection: nearest the top-left of the first row
        {nullptr, CFocusGrid::k_ERight, "a"},
        {"z", CFocusGrid::k_EDown, "z"},  // in no row
        {"z", CFocusGrid::k_ELeft, "z"},
    };
    for (const Case_t &c : cases)
        EXPECT_EQ(Name(m_grid.Next(W(c.pszFrom), c.eDirection)), c.pszTo)
            << (c.pszFrom ? c.pszFrom : "none") << " " << c.eDirection;
}

TEST_F(FocusGridTest, RowsWithoutSelectableWidgetsAreSkippedBothWays)
{
    W("a")->hide();
    EXPECT_EQ(Name(m_grid.Down(nullptr)), "b");
    W("b")->setEnabled(false);
    W("c")->hide();
    EXPECT_EQ(Name(m_grid.Up(W("f"))), "f");
    CFocusGrid empty;
    EXPECT_EQ(empty.Down(nullptr), nullptr);
}
