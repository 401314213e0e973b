// The typewriter: one 16-bit unit per step of one frame plus the wait, appended to whatever the
// label holds; a text outside the basic plane ends up whole, drawable glyph by glyph.
#include "fixture.h"
#include "platform/render/text.h"
#include "game/ui/TextTypeEffect.h"

using kit_test::Kit;

struct Typing : Kit {
  pf::Text* text = nullptr;
  TextTypeEffect* typer = nullptr;
  void SetUp() override {
    Kit::SetUp();
    pf::SceneObject* o = obj("Label");
    text = label(o, "old");
    typer = o->addBehaviour<TextTypeEffect>();
    frames(1);
  }
};

TEST_F(Typing, EachUnitTakesAFrameAndTheWaitAndPausingHoldsIt) {
  struct Step {
    int frames;
    float timeScale;
    const char* shown;
  };
  // With the default wait of 0.001 s every character takes two frames; the first shows at once.
  const Step steps[] = {
      {0, 1, "a"},   {1, 1, "a"},     {1, 1, "ab"},
      {1, 1, "ab"},  {20, 0, "ab"},  // paused: after the current character, nothing
      {2, 1, "abc"}, {10, 1, "abcd"},
  };
  typer->ShowText("abcd");
  for (const Step& s : steps) {
    engine.setTimeScale(s.timeScale);
    frames(s.frames);
    EXPECT_EQ(text->text, s.shown) << "after " << s.frames << " more frames";
  }
  EXPECT_EQ(typer->runningSequences(), 0);

  typer->wait = 0.25f;  // one frame, then a quarter second
  typer->ShowText("xyz");
  frames(16);
  EXPECT_EQ(text->text, "xy");
  frames(15);
  EXPECT_EQ(text->text, "xy");
  frames(1);
  EXPECT_EQ(text->text, "xyz");
}

TEST_F(Typing, OthersTextStaysANewMessageRestartsAndAnEmptyOneClears) {
  typer->ShowText("abc");
  frames(1);
  text->text += "!";  // someone else writes meanwhile
  frames(5);
  EXPECT_EQ(text->text, "a!bc");

  typer->ShowText("long message");
  frames(4);
  typer->ShowText("new");  // the old one stops where it was
  EXPECT_EQ(text->text, "n");
  frames(6);
  EXPECT_EQ(text->text, "new");

  typer->ShowText("");
  EXPECT_EQ(text->text, "");
  frames(4);
  EXPECT_EQ(text->text, "");
  EXPECT_EQ(typer->runningSequences(), 0);
}

// A pair of 16-bit units is typed in two steps; once typed, the label holds the message itself
// and the font draws every character of it.
TEST_F(Typing, TextOutsideTheBasicPlaneEndsWholeWithNoBrokenGlyph) {
  const std::string message = "Park · Straße · Ωμέγα · \xF0\x9D\x94\xB8\xF0\x9D\x96\xA0!";  // 𝔸𝖠!
  typer->ShowText(message);
  frames(2 * 27);
  EXPECT_EQ(text->units().size(), 28u) << "one unit short of the end";
  EXPECT_NE(text->text, message);
  frames(2);
  ASSERT_EQ(text->text, message);
  pf::Font& font = pf::Fonts::get(text->bold);
  ASSERT_TRUE(font.loaded());
  for (char32_t cp : pf::decodeUtf8(text->text)) {
    EXPECT_NE(cp, U'\xFFFD');
    EXPECT_TRUE(font.hasGlyph(cp)) << "U+" << std::hex << uint32_t(cp);
  }

  // Midway through the pair the label holds the first half alone; the second completes it.
  typer->ShowText("\xF0\x9D\x94\xB8");
  EXPECT_EQ(text->units(), std::u16string(u"\xD835"));
  frames(2);
  EXPECT_EQ(pf::decodeUtf8(text->text), std::u32string(U"\x1D538"));
}
