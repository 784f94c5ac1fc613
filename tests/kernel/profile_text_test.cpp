// The text layer's edits, one after another on one text, against the same
// edits each made on the text read afresh: the lines an edit keeps track of
// are the lines the file holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/profile_text.h"

namespace {

using platform::kernel::ProfileText;

struct Step {
    const char* section;
    const char* key;    // null: the section goes
    const char* value;  // null: the key goes
};

bool Apply(ProfileText& text, const Step& step) {
    if (step.key == nullptr) return text.deleteSection(step.section);
    if (step.value == nullptr) return text.deleteKey(step.section, step.key);
    return text.setValue(step.section, step.key, step.value);
}

const std::vector<Step> kSteps = {
    {"S", "k", "2"},     {"S", "j", "3"}, {"T", "x", "4"},         {"S", "k", "a longer value"},
    {"S", "k", nullptr}, {"U", "y", "5"}, {"S", nullptr, nullptr}, {"T", "x", ""},
    {"T", "z", "6"},     {"V", "w", "7"}, {"T", nullptr, nullptr}, {"U", "y", "8"},
};

TEST(ProfileTextEdits, OneAfterAnotherAsOnATextReadAfresh) {
    const char* const texts[] = {
        "",
        "[S]\nk=1\n",
        "[S]\nk=1",
        "\xEF\xBB\xBF[S]\r\nk=1\r\n; note\r\n\r\n[T]\r\nx=0\r\n",
        "[S]\rk=1\r\r[T]\rx=0",
        "; mixed\r[S]\r\nk=1\n\n[T]\rx=0\r\n\n",
        "\r\n\n\r[S]\r\r\n\nk=1\r\r\n",
        "[S]\nk=1\r\n[T]\r\n",
    };
    for (const char* start : texts) {
        ProfileText kept{std::string(start)};
        std::string fresh = start;
        for (size_t n = 0; n < kSteps.size(); ++n) {
            ProfileText once{fresh};
            const bool changedOnce = Apply(once, kSteps[n]);
            fresh = once.text();
            EXPECT_EQ(Apply(kept, kSteps[n]), changedOnce) << "step " << n << " on " << testing::PrintToString(start);
            ASSERT_EQ(kept.text(), fresh) << "step " << n << " on " << testing::PrintToString(start);
            // What the kept lines answer is what a fresh read answers.
            EXPECT_EQ(kept.sections(), ProfileText(fresh).sections());
            for (const char* section : {"S", "T", "U", "V"}) {
                EXPECT_EQ(kept.keys(section), ProfileText(fresh).keys(section));
                for (const char* key : {"k", "j", "x", "y", "z", "w"})
                    EXPECT_EQ(kept.value(section, key), ProfileText(fresh).value(section, key));
            }
        }
    }
}

TEST(ProfileTextEdits, KeysTakenAwayWhereTheirNeighboursMeetAsOneLineEnd) {
    // A "\r" ending one line and the blank "\n" after a key meet as "\r\n"
    // once the key between them goes: two lines fewer each time, and the
    // next section's key stays.
    ProfileText text{std::string("[S]\rk=1\n\nj=0\rk=2\n\n[T]\nk=5\n")};
    EXPECT_TRUE(text.deleteKey("S", "k"));
    EXPECT_EQ(text.text(), "[S]\r\nj=0\r\n[T]\nk=5\n");
    EXPECT_EQ(text.value("T", "k"), "5");
}

}  // namespace
