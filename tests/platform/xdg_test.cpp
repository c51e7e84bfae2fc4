/*
 * Checks how the XDG base folders and the settings folder are found from the environment. EnvVar
 * objects set the variables for one scope and put them back at its end, so the cases do not affect
 * each other.
 */
#include "platform/xdg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/profile.h"

namespace {

// Sets or unsets a variable for the lifetime of the object.
class EnvVar {
  public:
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        // Null and "" are different requests: null removes the variable, "" sets it to an empty
        // text.
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvVar() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
    const char* name_;
    // Holds no value if the variable was unset, which keeps that apart from a variable set to "".
    std::optional<std::string> old_;
};

TEST(XdgHome, AbsoluteVariablesWinAndOthersFallBackToHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* config;
        const char* data;
    } const cases[] = {
        {"/x/base", "/home/u", "/x/base", "/x/base"},
        {"relative/base", "/home/u", "/home/u/.config", "/home/u/.local/share"},
        {"", "/home/u/", "/home/u/.config", "/home/u/.local/share"},
        {nullptr, "/home/u", "/home/u/.config", "/home/u/.local/share"},
        {nullptr, "", "", ""},
        {nullptr, nullptr, "", ""},
        {"/x/base", nullptr, "/x/base", "/x/base"},
    };
    for (const Case& c : cases) {
        // Both XDG variables get the same value, so one row tests both kinds of folder.
        EnvVar home("HOME", c.home), config("XDG_CONFIG_HOME", c.xdg), data("XDG_DATA_HOME", c.xdg);
        const std::string what = std::string("XDG=") + (c.xdg ? c.xdg : "(unset)") +
                                 " HOME=" + (c.home ? c.home : "(unset)");
        EXPECT_EQ(platform::XdgHome(platform::XdgBase::Config), c.config) << what;
        EXPECT_EQ(platform::XdgHome(platform::XdgBase::Data), c.data) << what;
    }
}

TEST(XdgHome, TheSettingsFolderFollowsTheSameRule) {
    // The program's own variable is removed so that it cannot decide the folder.
    EnvVar own("MIRELL_CONFIG_DIR", nullptr), home("HOME", "/home/u");
    {
        EnvVar config("XDG_CONFIG_HOME", "rel");
        EXPECT_EQ(platform::ConfigDirectory(), "/home/u/.config/Mirell");
    }
    EnvVar config("XDG_CONFIG_HOME", "/c");
    EXPECT_EQ(platform::ConfigDirectory(), "/c/Mirell");
}

}  // namespace
