// "Allow Losses In Older Formats" is the user's own setting, not the
// project's: it is kept with the program's settings, survives the window and
// neither marks nor follows a project.
#include "WindowFixture.h"

namespace tarnwick::gui::testing {
namespace {

class RoundTripLossOptionTest : public WindowFixture {};

TEST_F(RoundTripLossOptionTest, TheChoiceIsKeptWithTheUsersSettings) {
    {
        auto w = openWindow();
        auto* box = child<QCheckBox>(*w, "chkAllowRoundTripLoss");
        ASSERT_TRUE(box);
        EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(box->isHidden());
        w->setIsModified(false);
        box->click();
        EXPECT_FALSE(w->IsModified()) << "the project was marked changed";
        EXPECT_EQ(settings.value(QStringLiteral("LibreOffice"), QStringLiteral("allowRoundTripLoss")),
                  QStringLiteral("1"));
        ASSERT_TRUE(w->SaveProject(qpath("p.mfs")));
    }
    auto w = openWindow();
    EXPECT_TRUE(child<QCheckBox>(*w, "chkAllowRoundTripLoss")->isChecked());
    // Another project leaves it as it is.
    w->OpenProject(qpath("p.mfs"));
    EXPECT_TRUE(child<QCheckBox>(*w, "chkAllowRoundTripLoss")->isChecked());
    child<QCheckBox>(*w, "chkAllowRoundTripLoss")->click();
    EXPECT_EQ(settings.value(QStringLiteral("LibreOffice"), QStringLiteral("allowRoundTripLoss")), QStringLiteral("0"));
}

}  // namespace
}  // namespace tarnwick::gui::testing
