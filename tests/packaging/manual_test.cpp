// The manual page made from the usage text: each convention of the text,
// roff's special characters, and the errors that stop the build.
#include <gtest/gtest.h>

#include <stdexcept>

#include "host/options/options.h"
#include "packaging/manual.h"

namespace {

using packaging::manualPage;

constexpr const char* kPage =
    ".TH X 6 \"\" \"x @VERSION@\"\n.SH SYNOPSIS\n@SYNOPSIS@\n.SH DESCRIPTION\n@SUMMARY@\n"
    "@SECTIONS@\n.SH FILES\n";

TEST(ManualPage, EveryConventionOfTheUsageText) {
    const std::string usage =
        "Usage: prog [options] FILE\n"
        "Does a thing.\n"
        "\n"
        "Group one:\n"
        "  --alpha N:FILE      the first, with a value\n"
        "  --beta, -b          the second, whose text goes on\n"
        "                      on a deeper line\n"
        "  --gamma\n"
        "\n"
        "Group two:\n"
        "  --delta             set-1 codes, C:\\DATA\n"
        "\n"
        "Keys: F1 does a thing.\n"
        "\n"
        "Exit status:\n"
        "  0   done\n"
        "  2   bad options\n"
        "\n"
        ".A paragraph of its own\n";
    EXPECT_EQ(manualPage(usage, kPage, "1.2"),
              ".TH X 6 \"\" \"x 1.2\"\n"
              ".SH SYNOPSIS\n.B prog\n[options] FILE\n"
              ".SH DESCRIPTION\nDoes a thing.\n"
              ".SH OPTIONS\n"
              ".SS Group one\n"
              ".TP\n\\fB\\-\\-alpha\\fR \\fIN:FILE\\fR\nthe first, with a value\n"
              ".TP\n\\fB\\-\\-beta\\fR, \\fB\\-b\\fR\nthe second, whose text goes on on a deeper line\n"
              ".TP\n\\fB\\-\\-gamma\\fR\n"
              ".SS Group two\n"
              ".TP\n\\fB\\-\\-delta\\fR\nset\\-1 codes, C:\\eDATA\n"
              ".SH KEYS\nF1 does a thing.\n"
              ".SH EXIT STATUS\n.TP\n\\fB0\\fR\ndone\n.TP\n\\fB2\\fR\nbad options\n"
              ".PP\n\\&.A paragraph of its own\n"
              ".SH FILES\n");
}

TEST(ManualPage, ATextOrPageOutsideTheConventionsStopsTheBuild) {
    const std::string usage = "Usage: prog\n\nGroup:\n  --a  x\n";
    EXPECT_NO_THROW(manualPage(usage, kPage, "1"));
    EXPECT_THROW(manualPage("prog [options]\n", kPage, "1"), std::runtime_error) << "no Usage line";
    EXPECT_THROW(manualPage("Usage: prog\n\nGroup:\n  --a  x\nloose line\n", kPage, "1"), std::runtime_error)
        << "an unindented line among entries";
    EXPECT_THROW(manualPage(usage, ".TH X 6\n@SECTIONS@\n", "1"), std::runtime_error) << "no @SYNOPSIS@";
}

TEST(ManualPage, TheProgramsPageHasTheSectionsAManualPageIsExpectedToHave) {
    const std::string page = manualPage(host::usageText(), kPage, "1");
    for (const char* section : {".SH OPTIONS\n", ".SH EXIT STATUS\n", "\\fB\\-\\-help\\fR, \\fB\\-h\\fR\n"})
        EXPECT_NE(page.find(section), std::string::npos) << section;
}

}  // namespace
