// The settings option widget: one option, wrap-around, unknown values, late options, disabled.
#include "shell/widgets/settingsoptionwidget.h"
#include "shell/widgets/widgetkit.h"
#include "tests/shell/widgets/shelltest.h"

#include <QSignalSpy>

namespace {
struct OptionRig_t {
    CSettingsOptionWidget widget{"quality"};
    std::vector<std::string> vecChanges;
    OptionRig_t()
    {
        QObject::connect(&widget, &CSettingsOptionWidget::valueChanged, [this](const QString &sName, const QString &sValue) {
            vecChanges.push_back((sName + "=" + sValue).toStdString());
        });
    }
    void Add(std::initializer_list<const char *> values)
    {
        for (const char *psz : values)
            widget.AddOption(psz, QString(psz).toUpper());
    }
};
} // namespace

TEST(SettingsOption, OneOptionHasNoArrowsAndReEmitsItsValue)
{
    OptionRig_t rig;
    rig.Add({"a"});
    rig.widget.SetValue("a");
    EXPECT_TRUE(rig.widget.LeftButton()->isHidden());
    EXPECT_TRUE(rig.widget.RightButton()->isHidden());
    rig.widget.OnDirectionRight();
    rig.widget.OnDirectionLeft();
    EXPECT_EQ(rig.vecChanges, (std::vector<std::string>{"quality=a", "quality=a"}));
    EXPECT_EQ(rig.widget.CurrentText(), "A");
    rig.Add({"b"});
    EXPECT_FALSE(rig.widget.LeftButton()->isHidden());
}

TEST(SettingsOption, WrapsBothWaysAndArrowsClick)
{
    OptionRig_t rig;
    rig.Add({"a", "b", "c"});
    rig.widget.SetValue("a");
    rig.widget.OnDirectionLeft();
    EXPECT_EQ(rig.widget.CurrentText(), "C");
    rig.widget.OnDirectionRight();
    rig.widget.RightButton()->click();
    EXPECT_EQ(rig.vecChanges, (std::vector<std::string>{"quality=c", "quality=a", "quality=b"}));
    rig.widget.SetValue("c");
    rig.widget.OnDirectionRight();
    EXPECT_EQ(rig.widget.CurrentText(), "A");
}

TEST(SettingsOption, UnknownValueEmptiesTheLabelAndMovesFromThePreviousOption)
{
    OptionRig_t rig;
    rig.Add({"a", "b", "c"});
    rig.widget.SetValue("b");
    rig.widget.SetValue("zzz");
    EXPECT_EQ(rig.widget.CurrentText(), "");
    EXPECT_TRUE(rig.vecChanges.empty());
    rig.widget.OnDirectionRight();
    EXPECT_EQ(rig.vecChanges, (std::vector<std::string>{"quality=c"}));
}

TEST(SettingsOption, AnOptionAddedAfterMovingShowsTheSetValueAgain)
{
    OptionRig_t rig;
    rig.Add({"a", "b"});
    rig.widget.SetValue("a");
    rig.widget.OnDirectionRight();
    EXPECT_EQ(rig.widget.CurrentText(), "B");
    rig.Add({"c"});
    EXPECT_EQ(rig.widget.CurrentText(), "A");
    rig.widget.SetOptionText("a", "First");
    EXPECT_EQ(rig.widget.CurrentText(), "First");
}

TEST(SettingsOption, DisabledIgnoresTheArrows)
{
    OptionRig_t rig;
    rig.Add({"a", "b"});
    rig.widget.SetValue("a");
    rig.widget.setEnabled(false);
    rig.widget.OnDirectionRight();
    rig.widget.OnDirectionLeft();
    EXPECT_TRUE(rig.vecChanges.empty());
    EXPECT_EQ(rig.widget.CurrentText(), "A");
    CSettingsOptionWidget empty("none");
    empty.OnDirectionRight(); // no options: nothing
    EXPECT_EQ(empty.CurrentIndex(), 0);
}
