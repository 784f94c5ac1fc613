// The backends' input queue: first in, first out, and the text that a
// display tells apart from its key paired with that key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/input_queue.h"

namespace {

using platform::InputEvent;
using platform::InputQueue;
using Kind = InputEvent::Kind;

InputEvent Key(Kind kind, uint16_t key, char character = 0) {
    InputEvent e;
    e.kind = kind;
    e.key = key;
    e.character = character;
    return e;
}

// What the queue holds, one "down KEY 'C'" or "up KEY" a key, "other" else.
std::vector<std::string> Drain(InputQueue& queue) {
    std::vector<std::string> taken;
    InputEvent e;
    while (queue.take(e)) {
        if (e.kind == Kind::keyDown)
            taken.push_back("down " + std::to_string(e.key) + (e.character ? std::string(" ") + e.character : ""));
        else if (e.kind == Kind::keyUp)
            taken.push_back("up " + std::to_string(e.key));
        else
            taken.push_back("other");
    }
    return taken;
}

TEST(InputQueue, GivesTheEventsInTheOrderPushedAndNothingOnceEmpty) {
    InputQueue queue;
    InputEvent e;
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(queue.take(e));
    for (int x : {1, 2, 3}) {
        InputEvent move;
        move.x = x;
        queue.push(move);
    }
    EXPECT_TRUE(queue.endsWith(Kind::mouseMove));
    EXPECT_FALSE(queue.endsWith(Kind::closeRequested));
    for (int x : {1, 2, 3}) {
        ASSERT_TRUE(queue.take(e));
        EXPECT_EQ(e.x, x);
    }
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(queue.take(e));
}

struct Pairing {
    const char* name;
    // Before the text: a key down of key 65 without its character, then
    // what comes between it and the text.
    bool keyFirst;
    bool keyTakenFirst;  // the program took the key before its text came
    bool otherBetween;   // another event came between them
    bool cleared;        // the queue was cleared between them
    const char* text;
    std::vector<std::string> expected;
};

class TextPairing : public testing::TestWithParam<Pairing> {};

TEST_P(TextPairing, GivesTheTextToTheKeyJustPressedOrPressesOfItsOwn) {
    const Pairing c = GetParam();
    InputQueue queue;
    std::vector<std::string> taken;
    if (c.keyFirst) queue.push(Key(Kind::keyDown, 65));
    if (c.keyTakenFirst) taken = Drain(queue);
    if (c.otherBetween) queue.push(Key(Kind::keyUp, 65));
    if (c.cleared) queue.clear();
    queue.typed(c.text);
    for (const std::string& s : Drain(queue)) taken.push_back(s);
    EXPECT_EQ(taken, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextPairing,
    testing::Values(
        Pairing{"TheKeysCharacter", true, false, false, false, "a", {"down 65 a"}},
        Pairing{"TheRestPressesOfItsOwn", true, false, false, false, "ab", {"down 65 a", "down 0 b", "up 0"}},
        Pairing{"NoKey", false, false, false, false, "b", {"down 0 b", "up 0"}},
        Pairing{"KeyTakenAlready", true, true, false, false, "a", {"down 65", "down 0 a", "up 0"}},
        Pairing{"AnotherEventBetween", true, false, true, false, "a", {"down 65", "up 65", "down 0 a", "up 0"}},
        Pairing{"QueueCleared", true, false, false, true, "a", {"down 0 a", "up 0"}},
        Pairing{"NoText", true, false, false, false, "", {"down 65"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A key that types its character itself waits for no text; and once text
// has come, the next text is a press of its own.
TEST(InputQueue, AKeyWithItsCharacterAndAKeyThatHadItsTextTakeNoMore) {
    InputQueue queue;
    queue.push(Key(Kind::keyDown, 13, '\r'));
    queue.typed("x");
    queue.push(Key(Kind::keyDown, 65));
    queue.typed("a");
    queue.typed("b");
    EXPECT_EQ(Drain(queue),
              (std::vector<std::string>{"down 13 \r", "down 0 x", "up 0", "down 65 a", "down 0 b", "up 0"}));
}

}  // namespace
