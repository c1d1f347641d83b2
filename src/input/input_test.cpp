// The controls: composition of held actions, the command filter and its delay ring, the keyboard
// and gamepad controllers, pad reading, presets and the key-setup prompt, the pad sources and the
// touch pad.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <tuple>

#include "input/bindings.h"
#include "input/controller.h"
#include "input/gamepad.h"
#include "input/host_pads.h"
#include "input/keyboard.h"
#include "input/pad_bridge.h"
#include "input/touch_pad.h"

namespace icx::input {
namespace {

using A = KeyAction;
namespace act = action;

// Only the code is set; tests copy the event and switch repeat, alt, meta or ctrl on the copy.
platform::KeyEvent down(const std::string& code) {
  platform::KeyEvent e;
  e.code = code;
  return e;
}

// A pad list the tests set directly.
struct FakePads : PadSource {
  // Positions the tests fill, empty or disconnect between reads; every Gamepads call sees the
  // current contents.
  std::vector<std::optional<Pad>> list;
  // Records rumble as Gamepads passes it on, after clamping and rounding.
  std::vector<std::tuple<int, double, int>> rumbles;
  std::vector<std::optional<Pad>> pads() override { return list; }
  void rumble(int index, double strength, int ms) override { rumbles.emplace_back(index, strength, ms); }
};

// Seventeen buttons cover every pad_button position up to HOME, four axes rest at 0, and the
// default id carries vendor and product in the word form.
Pad standardPad(const std::string& id = "Pad (STANDARD GAMEPAD Vendor: 045e Product: 028e)") {
  Pad p;
  p.id = id;
  p.mapping = "standard";
  p.axes = {0, 0, 0, 0};
  p.buttons.resize(17);
  return p;
}

// Sets pressed only, not value or touched; each index must be below the pad's button count.
// Returns the pad so the call can feed readPadRecord directly.
Pad& press(Pad& p, std::initializer_list<int> buttons) {
  for (int b : buttons) p.buttons[size_t(b)].pressed = true;
  return p;
}

// The cases expect right and up to win among opposite directions, a diagonal key to override
// straight keys, and SPECIAL to set no action bit.
TEST(Compose, DiagonalsFirstRightOverLeftUpOverDown) {
  struct Case {
    const char* name;
    KeyActionMask held;
    uint32_t bits;
  } cases[] = {
      {"nothing", 0, 0},
      {"left and right walk right", bit(A::WALK_BACK) | bit(A::WALK_RIGHT), act::RIGHT},
      {"up and down jump", bit(A::JUMP_UP) | bit(A::DUCK), act::UP},
      {"walk back with jump up is jump left", bit(A::WALK_BACK) | bit(A::JUMP_UP), act::UP | act::LEFT},
      {"walk right with duck", bit(A::WALK_RIGHT) | bit(A::DUCK), act::DOWN | act::RIGHT},
      {"a diagonal key wins over straight keys", bit(A::DUCK_BACK) | bit(A::WALK_RIGHT), act::DOWN | act::LEFT},
      {"jumpLeft before jumpRight", bit(A::JUMP_LEFT) | bit(A::JUMP_RIGHT), act::UP | act::LEFT},
      {"punch and kick add to a direction", bit(A::DUCK) | bit(A::PUNCH) | bit(A::KICK),
       act::DOWN | act::PUNCH | act::KICK},
      {"special is no action bit", bit(A::SPECIAL), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(composeActions(c.held), c.bits) << c.name;
}

TEST(CommandFilter, ButtonsOncePerPressDirectionsRepeatEvery300ms) {
  Controller c;
  // One menu poll: `last` becomes `current`, then each held input goes through the filter.
  auto poll = [&](std::vector<uint32_t> held) {
    // Copying current into last before clearing it is what lets cmd tell a still-held input from a
    // new press.
    c.last = c.current;
    c.current = 0;
    std::vector<InputEvent> events;
    // Every held input of the poll goes through cmd; the events are OR-ed so one mask comes back
    // per poll.
    for (uint32_t bits : held) c.cmd(bits, events);
    uint32_t all = 0;
    for (const auto& e : events) all |= e.action;
    return all;
  };
  EXPECT_EQ(poll({act::PUNCH}), act::PUNCH);
  EXPECT_EQ(poll({act::PUNCH}), act::NONE);  // still held
  EXPECT_EQ(poll({}), 0u);
  EXPECT_EQ(poll({act::PUNCH | act::ESC}), act::PUNCH | act::ESC);  // pressed again
  EXPECT_EQ(poll({act::DOWN}), act::DOWN);
  // kRepeatTicks - 1 ticks leave the held direction one tick short of repeating; the next tick
  // lets it pass again.
  for (int i = 0; i < Controller::kRepeatTicks - 1; ++i) c.tick();
  EXPECT_EQ(poll({act::DOWN}), act::NONE);
  c.tick();
  EXPECT_EQ(poll({act::DOWN}), act::DOWN);  // 300 ms later
  EXPECT_EQ(poll({act::DOWN}), act::NONE);
  EXPECT_EQ(poll({}), 0u);
  EXPECT_EQ(poll({act::LEFT}), act::LEFT);  // a new press passes at once
  c.setRepeat(1);  // fight controllers: directions unfiltered
  EXPECT_EQ(poll({act::LEFT}), act::LEFT);
}

TEST(CommandFilter, DelayRingReleasesInOrderAtMostTenPerPoll) {
  // Built with delay support, so setDelay(3) succeeds and the ring holds commands for three polls.
  Controller c(ControllerType::KEYBOARD, /*supportsDelay=*/true);
  std::vector<uint32_t> hooked;
  c.addHook([&](uint32_t bits) { hooked.push_back(bits); });
  ASSERT_TRUE(c.setDelay(3));
  c.setRepeat(1);
  // A fight poll: the controller sends at least its composed bits (0 when nothing is held). The base
  // poll only counts the poll, which is what the ring's slots go by.
  auto poll = [&](std::vector<uint32_t> sent) {
    std::vector<InputEvent> none;
    // The base poll gets a throwaway list; it runs only to advance the ring.
    c.poll(none);
    c.last = c.current;
    c.current = 0;
    // An empty send still passes 0 through cmd, as a fight poll with nothing held would.
    if (sent.empty()) sent.push_back(0);
    std::vector<InputEvent> events;
    for (uint32_t bits : sent) c.cmd(bits, events);
    std::vector<uint32_t> out;
    for (const auto& e : events) out.push_back(e.action);
    return out;
  };
  using V = std::vector<uint32_t>;
  EXPECT_EQ(poll({act::PUNCH, act::UP}), V{});
  EXPECT_EQ(poll({act::LEFT}), V{});
  V many;  // 12 different actions, one repeated right after itself
  // b runs from 8 to 19 with 9 replaced by 8, giving [8, 8, 10, 11, ..., 19]: twelve commands with
  // 8 twice in a row.
  for (uint32_t b = 8; b < 8 + 12; ++b) many.push_back(b == 9 ? 8 : b);
  EXPECT_EQ(poll(many), V{});
  EXPECT_EQ(poll({}), (V{act::PUNCH, act::UP}));  // three polls after the press
  EXPECT_EQ(poll({}), (V{act::LEFT}));
  // The repeated 8 comes out once and the release stops at ten entries, so 19 is not released.
  EXPECT_EQ(poll({}), (V{8, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
  // 2 + 1 + 12 commands plus the zero sends of the three empty polls make 18; the hook hears each
  // when cmd is called, not when the ring releases it.
  EXPECT_EQ(hooked.size(), 18u);  // listeners hear every command when it is made
  // The ring wraps around its 11 slots without replaying old actions.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(poll({}), V{act::NONE}) << i;

  // Delays from 1 to 10 are expected to be accepted; 0, negative and 11, and any value on a
  // controller without delay support, are refused, and a refusal is expected to leave delay() at 0
  // even after setDelay(5).
  struct Case {
    bool supports;
    int ticks;
    bool accepted;
    int delay;
  } cases[] = {{true, 1, true, 1}, {true, 10, true, 10}, {true, 11, false, 0}, {true, 0, false, 0},
               {true, -1, false, 0}, {false, 3, false, 0}};
  for (const Case& k : cases) {
    Controller d(ControllerType::KEYBOARD, k.supports);
    d.setDelay(5);
    EXPECT_EQ(d.setDelay(k.ticks), k.accepted) << k.ticks;
    EXPECT_EQ(d.delay(), k.delay) << k.ticks;
  }
}

// ------------------------------------------------------------------------------------ keyboard

TEST(KeyboardState, PressesRepeatsAltEnterMetaAndTheRecentList) {
  KeyboardState k;
  std::vector<std::string> heard;
  auto unsubscribe = k.onKey([&](const platform::KeyEvent& e) { heard.push_back(e.code); });
  // A repeat and a meta press are expected to add no press, and Alt+Enter not to be held, while
  // listeners still hear the repeat.
  k.keyDown(down("KeyA"));
  platform::KeyEvent rep = down("KeyA");
  rep.repeat = true;
  k.keyDown(rep);
  platform::KeyEvent altEnter = down("Enter");
  altEnter.alt = true;
  k.keyDown(altEnter);
  platform::KeyEvent meta = down("KeyC");
  meta.meta = true;
  EXPECT_FALSE(k.keyDown(meta));
  EXPECT_EQ(k.keyPressCount("KeyA"), 1u);
  EXPECT_FALSE(k.keyHeld("Enter"));
  EXPECT_FALSE(k.keyHeld("KeyC"));
  EXPECT_EQ(heard, (std::vector<std::string>{"KeyA", "KeyA", "Enter"}));  // repeats reach the listeners
  k.keyUp("KeyA");
  EXPECT_FALSE(k.keyHeld("KeyA"));
  unsubscribe();
  // Seventy presses overflow the recent list; 69 % 10 = 9 makes Digit9 the newest. The listener
  // was unsubscribed, so heard stays at three.
  for (int i = 0; i < 70; ++i) k.keyDown(down("Digit" + std::to_string(i % 10)));
  EXPECT_EQ(heard.size(), 3u);
  EXPECT_EQ(k.recentPresses().size(), KeyboardState::kRecentPresses);
  EXPECT_EQ(k.recentPresses().back(), "Digit9");
  // clearHeld is expected to release every held key, the digits just pressed included.
  k.clearHeld();
  EXPECT_FALSE(k.anyKeyHeld({"Digit0", "Digit9"}));

  struct Case {
    platform::KeyEvent e;
    bool inTextField, suppressed;
  } cases[] = {
      {down("ArrowUp"), false, true}, {down("Numpad5"), false, true}, {down("F5"), false, true},
      {down("Escape"), false, false}, {down("KeyA"), true, false},
  };
  // Arrows, numpad keys and F5 are expected to lose their default action; Escape keeps it, and so
  // does any key typed in a text field.
  for (const Case& c : cases)
    EXPECT_EQ(KeyboardState::suppressesDefault(c.e, c.inTextField), c.suppressed) << c.e.code;
  platform::KeyEvent ctrlR = down("KeyR");
  ctrlR.ctrl = true;
  // Ctrl+R is expected not to be suppressed and Ctrl+Meta+F not to be ignored.
  EXPECT_FALSE(KeyboardState::suppressesDefault(ctrlR, false));
  platform::KeyEvent fullscreen = down("KeyF");
  fullscreen.ctrl = fullscreen.meta = true;
  EXPECT_FALSE(KeyboardState::ignored(fullscreen));
}

// One classic player 1 controller reading the shared Gamepads; repeat 1 makes directions report on
// every poll, and the special hook records each poll's special buttons.
struct KeyboardPlayer : ::testing::Test {
  KeyboardState keyboard;
  FakePads source;
  Gamepads pads;
  std::vector<SpecialButtons> specials;
  std::unique_ptr<KeyboardController> ctrl;
  void SetUp() override {
    pads.setSource(&source);
    ctrl = std::make_unique<KeyboardController>(keyboard, &pads, keyPreset("classic", 0));
    ctrl->setRepeat(1);
    ctrl->special = [&](Controller&, const SpecialButtons& b, std::vector<InputEvent>&) {
      specials.push_back(b);
    };
  }
  uint32_t poll() {
    std::vector<InputEvent> events;
    ctrl->poll(events);
    // Each poll is expected to give exactly one event; with none, 0 is returned so later checks
    // still run.
    EXPECT_EQ(events.size(), 1u);
    return events.empty() ? 0 : events[0].action;
  }
};

TEST_F(KeyboardPlayer, PunchOnPressSpecialTapsCountOnceFinishersByPress) {
  keyboard.keyDown(down("ArrowLeft"));
  keyboard.keyDown(down("ArrowRight"));
  keyboard.keyDown(down("Enter"));
  // Left and right together give right, as in composition; Enter is expected to punch on the poll
  // after its press and not while it stays held.
  EXPECT_EQ(poll(), act::RIGHT | act::PUNCH);
  EXPECT_EQ(poll(), act::RIGHT);  // punch acts on its press only
  keyboard.keyUp("Enter");
  keyboard.keyUp("ArrowLeft");
  keyboard.keyUp("ArrowRight");
  EXPECT_EQ(poll(), act::NONE);
  // Special tapped and released between two polls; a finisher key too.
  keyboard.keyDown(down("Slash"));
  // Slash goes down and up before any poll; the tap is still expected to count.
  keyboard.keyUp("Slash");
  keyboard.keyDown(down("Comma"));
  specials.clear();
  poll();
  poll();
  // The first poll is expected to report the tap and the held finisher key together, the second
  // nothing although Comma stays held.
  ASSERT_EQ(specials.size(), 2u);
  EXPECT_EQ(specials[0], (SpecialButtons{true, true, false, false}));
  EXPECT_EQ(specials[1], SpecialButtons{});  // counted once; holding the finisher key does nothing more
  // Presses during a pause do not act afterwards.
  keyboard.keyDown(down("Period"));
  // A paused tick is expected to drop the Period press, so the next poll reports no special.
  ctrl->tick(/*paused=*/true);
  specials.clear();
  poll();
  EXPECT_EQ(specials[0], SpecialButtons{});
}

TEST_F(KeyboardPlayer, AutomaticPadsAndThePadsSpecialLatch) {
  // Two keyboard players and one pad: player 1 reads it; a second pad goes to player 2.
  KeyboardController p2(keyboard, &pads, keyPreset("classic", 1));
  // padSlot picks among pads no other player reserves; player 2's slot 1 has no pad until a second
  // one is listed.
  ctrl->padSlot = 0;
  p2.padSlot = 1;
  source.list = {standardPad()};
  EXPECT_EQ(ctrl->padIndex(), 0);
  EXPECT_EQ(p2.padIndex(), -1);
  source.list.push_back(standardPad());
  EXPECT_EQ(p2.padIndex(), 1);
  // With pad 0 reserved, player 2's slot 0 is expected to resolve to pad 1.
  p2.reservedPads = {0};  // the first pad belongs to a gamepad player
  p2.padSlot = 0;
  EXPECT_EQ(p2.padIndex(), 1);

  // The Gamepads layout defaults to "modern", where X punches; the d-pad gives up and left.
  press(*source.list[0], {pad_button::UP, pad_button::LEFT, pad_button::X});  // modern: X punches
  EXPECT_EQ(poll(), act::UP | act::LEFT | act::PUNCH);
  // A pad special press shorter than a poll is latched by the static tick.
  source.list[0]->buttons[pad_button::LT].pressed = true;
  // LT is released again before the poll, so only the tick saw it; the latch is expected to report
  // it on the next poll and then clear.
  ctrl->tick();
  source.list[0]->buttons[pad_button::LT].pressed = false;
  specials.clear();
  poll();
  poll();
  EXPECT_TRUE(specials[0].special);
  EXPECT_FALSE(specials[1].special);
  // Rumble goes to the pad the player reads.
  ctrl->rumble(2.0, 20000.4);
  // Gamepads::padRumble clamps 2.0 to 1.0 and 20000.4 ms to 10000 before the fake source records
  // it.
  EXPECT_EQ(source.rumbles, (std::vector<std::tuple<int, double, int>>{{0, 1.0, 10000}}));
  // With rumble off, padRumble returns before reaching the source, so the record count stays 1.
  pads.setRumbleEnabled(false);
  ctrl->rumble(0.5, 10);
  EXPECT_EQ(source.rumbles.size(), 1u);
}

TEST(GamepadPlayer, FollowsItsPadAndIsNeutralWhileUnplugged) {
  FakePads source;
  Gamepads pads;
  pads.setSource(&source);
  Pad mine = standardPad("Mine"), other = standardPad("Other");
  press(mine, {pad_button::DOWN, pad_button::A});  // modern: A kicks
  source.list = {mine, other};
  // The controller starts at position 0 and is bound to the id "Mine".
  GamepadController c(pads, 0, "Mine");
  c.setRepeat(1);
  std::vector<std::pair<int, int>> moves;
  c.moved = [&](int from, int to) { moves.emplace_back(from, to); };
  auto poll = [&] {
    std::vector<InputEvent> events;
    c.poll(events);
    return events.at(0).action;
  };
  EXPECT_EQ(poll(), act::DOWN | act::KICK);
  // With no pad of that id listed, the player is expected to send NONE rather than read another
  // pad.
  source.list = {other};
  EXPECT_EQ(poll(), act::NONE);  // unplugged
  source.list = {other, std::nullopt, mine};
  // The pad is expected to be found again by id at position 2, with padIndex updated and one move
  // from 0 to 2 reported.
  EXPECT_EQ(poll(), act::DOWN | act::KICK);  // found again at position 2
  EXPECT_EQ(c.padIndex, 2);
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{0, 2}}));
  // Re-resolving a configured pad never takes the other player's.
  EXPECT_EQ(resolvePad(pads, 0, "Mine"), 2);
  // resolvePad is expected to give the id's position 2, the configured position 0 when 2 is taken,
  // and -1 when the configured position is itself the taken one.
  EXPECT_EQ(resolvePad(pads, 0, "Mine", /*taken=*/2), 0);
  EXPECT_EQ(resolvePad(pads, 2, "Mine", /*taken=*/2), -1);
}

// ------------------------------------------------------------------------------------- pads

TEST(ReadPad, ButtonLayoutsOfTheStandardPad) {
  namespace b = pad_button;
  // Each case presses one button on a fresh standard pad and checks the three fighting flags
  // against both branches of readPadRecord: modern punches with X, Y, RB, kicks with A, B, RT and
  // specials with LT, LB; classic uses A, X, LB, then B, Y, RB, then LT, RT.
  struct Case {
    const char* layout;
    std::initializer_list<int> buttons;
    bool punch, kick, special;
  } cases[] = {
      {"modern", {b::X}, true, false, false},   {"modern", {b::Y}, true, false, false},
      {"modern", {b::RB}, true, false, false},  {"modern", {b::A}, false, true, false},
      {"modern", {b::B}, false, true, false},   {"modern", {b::RT}, false, true, false},
      {"modern", {b::LT}, false, false, true},  {"modern", {b::LB}, false, false, true},
      {"classic", {b::A}, true, false, false},  {"classic", {b::X}, true, false, false},
      {"classic", {b::LB}, true, false, false}, {"classic", {b::B}, false, true, false},
      {"classic", {b::Y}, false, true, false},  {"classic", {b::RB}, false, true, false},
      {"classic", {b::LT}, false, false, true}, {"classic", {b::RT}, false, false, true},
  };
  for (const Case& c : cases) {
    Pad p = standardPad();
    PadInput in = readPadRecord(press(p, c.buttons), c.layout, -1);
    EXPECT_EQ(std::tuple(in.punch, in.kick, in.special), std::tuple(c.punch, c.kick, c.special))
        << c.layout << " " << *c.buttons.begin();
  }
  Pad p = standardPad();
  // MENU and VIEW become start and back, and the DOWN and RIGHT buttons give directions on a
  // standard pad.
  PadInput in = readPadRecord(press(p, {b::MENU, b::VIEW, b::DOWN, b::RIGHT}), "modern", -1);
  EXPECT_TRUE(in.start && in.back && in.down && in.right && !in.up && !in.left);
}

TEST(ReadPad, LeftStickSectors) {
  struct Case {
    double x, y;
    const char* dirs;  // u d l r
  } cases[] = {
      {0.3, 0.2, ""},      {1, 0, "r"},     {0.9, 0.3, "r"},      {0.7, 0.7, "dr"},   {0, 1, "d"},
      {-0.7, 0.7, "dl"},   {-1, 0.1, "l"},  {-0.7, -0.7, "ul"},   {0.1, -1, "u"},     {0.7, -0.6, "ur"},
  };
  // (0.3, 0.2) stays inside the 0.4 radius. (0.7, -0.6) is a diagonal because neither component is
  // at most 0.414 times the other, while in (0.9, 0.3) the 0.3 is, leaving right alone.
  for (const Case& c : cases) {
    Pad p = standardPad();
    p.axes[0] = c.x, p.axes[1] = c.y;
    PadInput in = readPadRecord(p, "modern", -1);
    std::string dirs = std::string(in.up ? "u" : "") + (in.down ? "d" : "") + (in.left ? "l" : "") + (in.right ? "r" : "");
    EXPECT_EQ(dirs, c.dirs) << c.x << "," << c.y;
  }
}

TEST(ReadPad, PlayStationPadWithoutStandardMappingAndHats) {
  FakePads source;
  Gamepads pads;
  pads.setSource(&source);
  // Bottom face button is raw 1; the hat is axis 9 (vendor 054c with ten axes), resting at 23/7.
  Pad ps;
  // The prefix gives a vendor equal to the first vendor constant, and with ten axes hatAxis takes
  // axis 9 directly. The mapping ends up "raw", so the pad is non-standard and its face buttons
  // are remapped.
  ps.id = "054c-05c4-Wireless Controller";
  ps.mapping = "";
  ps.buttons.resize(14);
  ps.axes.assign(10, 0);
  // 23/7 is outside ±1.05, so the resting hat sets no direction.
  ps.axes[9] = 23.0 / 7;
  ps.mapping = "raw";
  ps.buttons[1].pressed = true;
  source.list = {ps};
  PadInput in = *pads.readPad(0, "classic");
  // Raw button 1 reads as A, and classic punches with A; the stick is centred and the hat at rest,
  // so no direction.
  EXPECT_TRUE(in.a && !in.b && in.punch);
  EXPECT_FALSE(in.up || in.down || in.left || in.right);
  struct Hat {
    double v;
    const char* dirs;
  } hats[] = {{-1, "u"}, {-1 + 2.0 / 7, "ur"}, {-1 + 4.0 / 7, "r"}, {1.0 / 7, "d"}, {5.0 / 7, "l"}, {1, "ul"},
              {3.0 / 7, "dl"}};
  // Traces: 1/7 gives floor((8/7) × 3.5 + 0.5) = floor(4.5) = 4, down only; 5/7 gives step 6,
  // left; 3/7 gives step 5, down and left.
  for (const Hat& h : hats) {
    source.list[0]->axes[9] = h.v;
    PadInput p = *pads.readPad(0, "modern");
    std::string dirs = std::string(p.up ? "u" : "") + (p.down ? "d" : "") + (p.left ? "l" : "") + (p.right ? "r" : "");
    EXPECT_EQ(dirs, h.dirs) << h.v;
  }
  // Another pad's hat is found on the first axis resting beyond ±1.05 and remembered, so that it
  // still reads once pressed (inside ±1).
  Pad generic;
  generic.id = "Generic USB Joystick";
  generic.mapping = "raw";
  generic.buttons.resize(12);
  // Axis 2 at 0.5 is inside ±1.05; axis 3 rests beyond it, so it is remembered for this id while
  // the hat reads neutral.
  generic.axes = {0, 0, 0.5, 23.0 / 7};
  source.list = {generic};
  EXPECT_FALSE(pads.readPad(0)->up);
  // Pressed, the hat reads -1 like any axis; only the remembered axis 3 makes it count, as step 0,
  // up.
  source.list[0]->axes[3] = -1;
  EXPECT_TRUE(pads.readPad(0)->up);
  // A pad without a hat and without remapping reads its d-pad from buttons 12 to 15.
  Pad plain;
  plain.id = "Plain";
  plain.mapping = "raw";
  plain.buttons.resize(16);
  plain.buttons[14].pressed = true;
  // Not remapped and without a hat, the pad reads left from button 14.
  source.list = {plain, std::nullopt};
  EXPECT_TRUE(pads.readPad(0)->left);
  // Empty positions, positions past the list and disconnected pads give no reading.
  EXPECT_FALSE(pads.readPad(1).has_value());
  EXPECT_FALSE(pads.readPad(5).has_value());
  source.list[0]->connected = false;
  EXPECT_FALSE(pads.readPad(0).has_value());
  EXPECT_TRUE(pads.connectedPads().empty());
}

TEST(PadNames, FamiliesVendorsAndCleanNames) {
  struct Case {
    const char* id;
    const char* family;
    const char* clean;
    int vendor;
  } cases[] = {
      {"Xbox 360 Controller (XInput STANDARD GAMEPAD)", "xbox", "Xbox 360 Controller", -1},
      {"DualSense Wireless Controller (STANDARD GAMEPAD Vendor: 054c Product: 0ce6)", "playstation",
       "DualSense Wireless Controller", 0x054c},
      {"054c-05c4-Wireless Controller", "playstation", "Wireless Controller", 0x054c},
      {"Some PS4 pad", "playstation", "Some PS4 pad", -1},
      {"GPS4000 pad", "xbox", "GPS4000 pad", -1},
      {"Pro Controller (STANDARD GAMEPAD Vendor: 057e Product: 2009)", "nintendo", "Pro Controller", 0x057e},
      {"45e-28e-Xbox 360 Wired Controller", "xbox", "Xbox 360 Wired Controller", 0x45e},
  };
  // "GPS4000 pad" falls to the default family because the whole-word test rejects "ps4" after 'g';
  // ids without a parenthesised tail keep their whole text as the clean name.
  for (const Case& c : cases) {
    EXPECT_EQ(padFamily(c.id), c.family) << c.id;
    EXPECT_EQ(cleanPadName(c.id), c.clean) << c.id;
    EXPECT_EQ(parseVendorProduct(c.id).vendor.value_or(-1), c.vendor) << c.id;
  }
  EXPECT_EQ(padButtonNames("nintendo").bottom, "B");
  EXPECT_EQ(padButtonNames("playstation").menu, "OPTIONS BUTTON");
}

TEST(ImpactRumble, TargetAndSourceStrengths) {
  // Power 90 is clamped to 60: 0.3 + 60/45 caps at 1 and 70 + 240 = 310 ms; the source's 0.1 +
  // 60/90 caps at 0.5.
  auto hit = impactRumble(Impact::HIT, 90);  // power clamped to 60
  EXPECT_EQ(hit.target, (Rumble{1, 310}));
  EXPECT_EQ(hit.source, (Rumble{0.5, 60}));
  // Power 9: 0.3 + 0.2 for 70 + 36 = 106 ms.
  EXPECT_EQ(impactRumble(Impact::HIT, 9).target, (Rumble{0.3 + 9 / 45.0, 106}));
  EXPECT_EQ(impactRumble(Impact::KNOCKOUT).source, (Rumble{0.6, 300}));
  EXPECT_FALSE(impactRumble(Impact::BLOCK).source);
  // Landing power 14 is below the threshold of 15; power 60 gives 0.25 + 0.75 = 1.0, capped at
  // 0.8.
  EXPECT_FALSE(impactRumble(Impact::LANDING, 14).target);
  EXPECT_EQ(impactRumble(Impact::LANDING, 60).target, (Rumble{0.8, 140}));
}

// ------------------------------------------------------------------------------- bindings

TEST(KeyPresets, TheFourColumnsAndTheLayoutName) {
  // action: classic P1 | classic P2 | modern P1 | modern P2
  const char* rows[kKeyActionCount] = {
      "ArrowUp Numpad8|KeyW|KeyW|ArrowUp",
      "PageUp Numpad9|KeyE||",
      "ArrowRight Numpad6|KeyD|KeyD|ArrowRight",
      "PageDown Numpad3|KeyC||",
      "ArrowDown Numpad2 Numpad5|KeyX KeyS|KeyS|ArrowDown",
      "End Numpad1|KeyZ||",
      "ArrowLeft Numpad4|KeyA|KeyA|ArrowLeft",
      "Home Numpad7|KeyQ||",
      "Enter NumpadEnter Numpad0|ControlLeft KeyF|KeyJ KeyF|Comma Numpad1",
      "ShiftRight NumpadDecimal NumpadAdd|ShiftLeft KeyG|KeyK KeyG|Period Numpad2",
      "Slash NumpadSubtract|KeyH|KeyL KeyH|Slash Numpad3",
      "Comma|KeyR|KeyU KeyR|Semicolon Numpad4",
      "Period|KeyT|KeyI KeyT|Quote Numpad5",
      "Semicolon|KeyY|KeyO KeyY|BracketRight Numpad6",
  };
  // Keys of one action joined by spaces; an action without keys gives an empty column, as the
  // diagonal rows of the modern presets show.
  auto join = [](const std::vector<std::string>& keys) {
    std::string s;
    for (const auto& k : keys) s += (s.empty() ? "" : " ") + k;
    return s;
  };
  // Each row compares all four presets of one action, in KeyAction's numbering order.
  for (size_t i = 0; i < kKeyActionCount; ++i) {
    const A a = static_cast<A>(i);
    std::string row = join(keyPreset("classic", 0)[a]) + "|" + join(keyPreset("classic", 1)[a]) + "|" +
                      join(keyPreset("modern", 0)[a]) + "|" + join(keyPreset("modern", 1)[a]);
    EXPECT_EQ(row, rows[i]) << keyActionName(a);
  }
  KeySettings keys;
  // Default settings are expected to read as "classic"; after applying "modern" they read
  // "modern", and changing any binding makes them "custom".
  EXPECT_EQ(currentKeyLayout(keys), "classic");
  applyKeyPreset(keys, "modern");
  EXPECT_EQ(keys.layout, "modern");
  EXPECT_EQ(currentKeyLayout(keys), "modern");
  keys.p2[A::KICK] = {"KeyZ"};
  EXPECT_EQ(currentKeyLayout(keys), "custom");
}

TEST(KeyPrompt, GuardEscapeGlobalKeysRefusalAndAcceptance) {
  KeySettings keys;  // classic: player 2 jumps with KeyW
  KeyPrompt prompt({0, A::PUNCH});
  // For kGuardTicks ticks after the prompt opens, presses are expected to be ignored.
  EXPECT_EQ(prompt.press(keys, "KeyM"), KeyPrompt::Result::IGNORED);  // first 20 ticks
  for (int i = 0; i < KeyPrompt::kGuardTicks; ++i) prompt.tick();
  // F2 is expected to be ignored even after the guard; KeyW is refused because classic player 2
  // jumps up with it.
  EXPECT_EQ(prompt.press(keys, "F2"), KeyPrompt::Result::IGNORED);
  EXPECT_EQ(prompt.press(keys, "KeyW"), KeyPrompt::Result::REFUSED);
  EXPECT_EQ(prompt.warning(), "KeyW bound to P2 JUMP UP.");
  EXPECT_EQ(prompt.titleColor(), KeyPrompt::kWarningColor);
  // The warning and its colour are expected to last kWarningTicks ticks.
  for (int i = 0; i < KeyPrompt::kWarningTicks; ++i) prompt.tick();
  EXPECT_EQ(prompt.warning(), "");
  EXPECT_EQ(prompt.titleColor(), KeyPrompt::kTitleColor);
  // Numpad0 already belongs to player 1's PUNCH, so it is accepted and the binding becomes that
  // key alone.
  EXPECT_EQ(prompt.press(keys, "Numpad0"), KeyPrompt::Result::ACCEPTED);  // its own action's key
  EXPECT_EQ(keys.p1[A::PUNCH], std::vector<std::string>{"Numpad0"});
  // Escape is expected to cancel instead of binding.
  EXPECT_EQ(prompt.press(keys, "Escape"), KeyPrompt::Result::CANCELLED);
  EXPECT_EQ(finisherLabel(1, A::FIRE_ICE), "P2 FIRE & ICE");
}

TEST(MenuReader, KeysTapsAndPads) {
  KeyboardState keyboard;
  // This press and release come before the reader exists and are expected not to be read.
  keyboard.keyDown(down("Enter"));  // before the reader: not counted
  keyboard.keyUp("Enter");
  MenuReader reader(keyboard);
  FakePads source;
  Gamepads pads;
  pads.setSource(&source);
  Pad p = standardPad();
  source.list = {press(p, {pad_button::MENU, pad_button::UP, pad_button::Y})};
  using R = std::vector<std::pair<uint32_t, ControllerType>>;
  constexpr auto K = ControllerType::KEYBOARD, G = ControllerType::GAMEPAD;
  // With default options the test expects one entry per held pad input, in the order shown, each
  // tagged as gamepad.
  EXPECT_EQ(reader.read(keyboard, &pads, {}), (R{{act::PUNCH, G}, {act::UP, G}, {act::KICK, G}}));
  // With startIsEsc and playerScene, only ESC is expected.
  EXPECT_EQ(reader.read(keyboard, &pads, {.startIsEsc = true, .playerScene = true}), (R{{act::ESC, G}}));
  source.list.clear();
  keyboard.keyDown(down("Numpad4"));
  keyboard.keyDown(down("Escape"));
  keyboard.keyUp("Escape");  // a tap between two readings
  // Numpad4 is held and Escape tapped between readings: the first reading reports both, the second
  // only the held key.
  EXPECT_EQ(reader.read(keyboard, &pads, {}), (R{{act::LEFT, K}, {act::ESC, K}}));
  EXPECT_EQ(reader.read(keyboard, &pads, {}), (R{{act::LEFT, K}}));
}

TEST(HostPads, StablePositionsIdsButtonsAndRumble) {
  HostPads host;
  std::vector<std::string> logged;
  std::vector<std::tuple<uint32_t, double, int>> rumbles;
  host.log = [&](const std::string& line) { logged.push_back(line); };
  host.rumbleCall = [&](uint32_t n, double strong, double weak, int ms) {
    EXPECT_EQ(strong, weak);
    rumbles.emplace_back(n, strong, ms);
  };
  // Mask 0b10 sets bit 1, so button 1 is pressed; button 6 has value 0.5 but no bit, so it is
  // touched only.
  HostPadState a{7, "DualSense", 0x054c, 0x0ce6, {0, 0, 0, 0}, 0b10, std::vector<double>(17, 0)};
  a.buttons[1] = 1;
  a.buttons[6] = 0.5;  // a half-pressed trigger: touched, not pressed
  // Without a vendor the id is the bare name, although a product is given.
  HostPadState b{9, "Generic", std::nullopt, 0x0001, {}, 0, {}};
  host.update({a, b}, 1000);
  ASSERT_EQ(host.pads().size(), 2u);
  const Pad p = *host.pads()[0];
  EXPECT_EQ(p.id, "DualSense (STANDARD GAMEPAD Vendor: 054c Product: 0ce6)");
  EXPECT_EQ(p.mapping, "standard");
  EXPECT_TRUE(p.buttons[1].pressed && p.buttons[1].touched);
  EXPECT_TRUE(!p.buttons[6].pressed && p.buttons[6].touched);
  EXPECT_EQ(host.pads()[1]->id, "Generic");
  // Pad 7 leaves; a new pad takes the lowest free position, pad 9 keeps its own.
  HostPadState c{11, "New", std::nullopt, std::nullopt, {}, 0, {}};
  // Number 7 is gone, freeing position 0; 9 keeps position 1 and the new 11 takes position 0.
  host.update({b, c}, 2000);
  EXPECT_EQ(host.hostNumber(0), 11u);
  EXPECT_EQ(host.hostNumber(1), 9u);
  EXPECT_EQ(logged, (std::vector<std::string>{"Gamepad connected: #0 " + p.id, "Gamepad connected: #1 Generic",
                                              "Gamepad connected: #0 New"}));
  // Number 9 leaves an empty last position, which update trims.
  host.update({c}, 3000);  // pad 9 leaves: its position goes
  EXPECT_EQ(host.pads().size(), 1u);
  Gamepads pads;
  pads.setSource(&host);
  // 99.6 ms rounds to 100 in Gamepads; HostPads maps position 0 to host number 11 and sends 0.7 as
  // both strengths.
  pads.padRumble(0, 0.7, 99.6);
  EXPECT_EQ(rumbles, (std::vector<std::tuple<uint32_t, double, int>>{{11, 0.7, 100}}));
}

// One pad of a "pads" event.
nlohmann::json hostPad(uint32_t number, const char* name) {
  // Every field is valid: both ids fit in 16 bits, four axes, pressed mask 1 (button 0) and 17
  // button values.
  return {{"number", number}, {"name", name},     {"vendor", 0x045e},
          {"product", 0x028e}, {"axes", {0, 0, 0, 0}}, {"pressed", 1}, {"buttons", std::vector<double>(17, 0)}};
}

TEST(HostPadBridge, AnswersToPadsStartDecideWhereThePadsComeFrom) {
  using S = HostPadBridge::State;
  const std::string kStart = "pads_start";
  struct Case {
    const char* name;
    bool host;
    nlohmann::json result;
    std::string error;
    S state;
    std::string logged;  // the error line, if any
  } cases[] = {
      {"no desktop host", false, nullptr, "", S::WINDOW, ""},
      {"the host reads pads", true, true, "", S::SHELL, ""},
      {"the host's reader failed", true, false, "", S::WINDOW, ""},
      {"an error", true, nullptr, "the service broke", S::WINDOW, "[pads] the desktop app's gamepads: the service broke"},
      {"a host without the pad service", true, nullptr, "unknown command: pads_start", S::WINDOW, ""},
  };
  // Only a true reply is expected to make the bridge SHELL with one "pads" listener; false, an
  // error or no host leaves it WINDOW, and only the plain error is logged, not the unknown-command
  // reply.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::FakeHostBridge host;
    host.hostPresent = c.host;
    platform::MemoryLogger logger;
    platform::ManualClock clock(500);
    FakePads browser;
    browser.list = {standardPad("Browser pad")};
    HostPadBridge bridge(host, &browser, logger, clock);
    bridge.start();
    if (c.host) {
      // While the host is asked there are no pads, whatever the browser has; a list the host sends
      // meanwhile is kept for later.
      EXPECT_EQ(bridge.state(), S::PENDING);
      EXPECT_TRUE(bridge.pads().empty());
      host.emit("pads", nlohmann::json::array({hostPad(4, "Host pad")}));
      EXPECT_TRUE(bridge.pads().empty());
      ASSERT_EQ(host.calls.size(), 1u);
      EXPECT_EQ(host.calls[0].command, kStart);
      host.calls[0].reply(c.result, c.error);
    } else {
      EXPECT_TRUE(host.calls.empty());
    }
    EXPECT_EQ(bridge.state(), c.state);
    EXPECT_EQ(host.listeners("pads"), c.state == S::SHELL ? 1u : 0u);
    std::string errors;
    for (const auto& e : logger.entries)
      if (e.level == platform::LogLevel::ERROR) errors += e.text;
    EXPECT_EQ(errors, c.logged);

    Gamepads pads;
    pads.setSource(&bridge);
    // Either way one pad sits at position 0: the host's kept list or the browser's.
    ASSERT_EQ(pads.connectedPads(), std::vector<int>{0});
    // Strength 2 clamps to 1 and 60.4 ms rounds to 60 before either source sees it.
    pads.padRumble(0, 2, 60.4);
    if (c.state == S::SHELL) {
      EXPECT_EQ(pads.padId(0), "Host pad (STANDARD GAMEPAD Vendor: 045e Product: 028e)");
      // The record's timestamp is expected to come from the manual clock, 500.
      EXPECT_EQ(pads.gamepads()[0]->timestamp, 500);
      EXPECT_TRUE(browser.rumbles.empty());
      ASSERT_EQ(host.calls.size(), 2u);
      EXPECT_EQ(host.calls[1].command, "pads_rumble");
      // The rumble command carries host number 4, not the list position, with equal strong and
      // weak.
      EXPECT_EQ(host.calls[1].args, (nlohmann::json{{"number", 4}, {"strong", 1.0}, {"weak", 1.0}, {"ms", 60}}));
      host.calls[1].reply(nullptr, "ignored");  // rumble errors are nobody's business
      // Hidden for good: the host's lists are no longer heard.
      bridge.leave();
      EXPECT_EQ(host.listeners("pads"), 0u);
    } else {
      EXPECT_EQ(pads.padId(0), "Browser pad");
      EXPECT_EQ(browser.rumbles, (std::vector<std::tuple<int, double, int>>{{0, 1.0, 60}}));
    }
  }
}

TEST(HostPadBridge, AListThatDoesNotFitIsReportedOnceAndTheLastOneStands) {
  platform::FakeHostBridge host;
  platform::MemoryLogger logger;
  platform::ManualClock clock;
  // No browser source; the true reply makes the bridge use the host's lists.
  HostPadBridge bridge(host, nullptr, logger, clock);
  bridge.start();
  host.calls[0].reply(true, "");
  host.emit("pads", nlohmann::json::array({hostPad(1, "One"), hostPad(2, "Two")}));
  ASSERT_EQ(bridge.pads().size(), 2u);
  nlohmann::json badVendor = hostPad(3, "Three");
  // Each bad payload fails readHostPadStates: a string instead of an array, a vendor above 16
  // bits, absent buttons, and a non-object entry after a good one.
  badVendor["vendor"] = 70000;
  nlohmann::json noButtons = hostPad(3, "Three");
  noButtons.erase("buttons");
  for (const nlohmann::json& bad : {nlohmann::json("pads"), nlohmann::json::array({badVendor}),
                                    nlohmann::json::array({noButtons}), nlohmann::json::array({hostPad(1, "One"), 5})})
    host.emit("pads", bad);
  // The last good list stays; the four rejections are expected to log one warning in total, next
  // to the two connection lines.
  EXPECT_EQ(bridge.pads().size(), 2u);
  ASSERT_EQ(logger.entries.size(), 3u);  // two connections, one warning
  EXPECT_EQ(logger.entries[0].text,
            "[pads] Gamepad connected: #0 One (STANDARD GAMEPAD Vendor: 045e Product: 028e)");
  EXPECT_EQ(logger.entries[2].level, platform::LogLevel::WARN);
  // Missing ids are fine: the name alone identifies the pad.
  nlohmann::json anonymous = hostPad(3, "Three");
  // A null vendor and an absent product pass readId, so the id is the name alone; the new list
  // replaces the old, leaving one pad.
  anonymous["vendor"] = nullptr;
  anonymous.erase("product");
  host.emit("pads", nlohmann::json::array({anonymous}));
  ASSERT_EQ(bridge.pads().size(), 1u);
  EXPECT_EQ(bridge.pads()[0]->id, "Three");
}

class TouchPadTest : public ::testing::Test {
 protected:
  // Every touch event is sent with this 1000 × 600 window size.
  static constexpr double kW = 1000, kH = 600;
  KeyboardState keyboard;
  TouchPad pad{keyboard};
  double now = 0;

  bool send(platform::TouchEvent::Kind kind, int id, double x, double y) {
    return pad.touch({id, kind, x, y, kW, kH}, now);
  }
  bool start(int id, double x, double y) { return send(platform::TouchEvent::START, id, x, y); }
  bool move(int id, double x, double y) { return send(platform::TouchEvent::MOVE, id, x, y); }
  bool end(int id) { return send(platform::TouchEvent::END, id, 0, 0); }
  // The centre of a button's circle in this window.
  static std::pair<double, double> centre(const TouchPad::Button& b) {
    // Buttons are placed by their distance from the right and bottom edges, so the centre is the
    // window size minus that distance and half the diameter.
    return {kW - b.right - b.size / 2, kH - b.bottom - b.size / 2};
  }
};

TEST_F(TouchPadTest, ShownWhenTheSceneWantsItAndTheSettingAllows) {
  struct Case {
    const char* mode;
    bool wanted, touchedFirst, shown;
  } cases[] = {
      {"on", true, false, true},   {"on", false, true, false},  {"off", true, true, false},
      {"auto", true, false, false}, {"auto", true, true, true}, {"auto", false, true, false},
  };
  // "on" follows the scene's wish, "off" never shows, and "auto" is expected to need both the wish
  // and an earlier touch.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.wanted ? " wanted" : "") + (c.touchedFirst ? " touched" : ""));
    KeyboardState keys;
    TouchPad p(keys);
    p.setMode(c.mode);
    p.setWanted(c.wanted);
    // A touch in a corner where no control is: "auto" shows the pad from now on.
    if (c.touchedFirst) {
      // A touch at the top middle hits no control and returns false, yet counts as the first touch
      // for "auto".
      EXPECT_FALSE(p.touch({1, platform::TouchEvent::START, kW / 2, 10, kW, kH}, 0));
    }
    EXPECT_EQ(p.shown(), c.shown);
    // Hidden, the pad gives no input and an empty view.
    EXPECT_EQ(p.input().has_value(), c.shown);
    EXPECT_EQ(p.view().empty(), !c.shown);
  }
}

TEST_F(TouchPadTest, StickDirectionsDeadZoneAndKnob) {
  pad.setMode("on");
  pad.setWanted(true);
  struct Case {
    const char* name;
    double dx, dy;
    bool up, down, left, right;
  } cases[] = {
      {"inside the dead zone", 10, -9, false, false, false, false},
      {"just beyond it", 15, 0, false, false, false, true},
      {"up", 3, -40, true, false, false, false},
      {"down and right", 30, 30, false, true, false, true},
      {"up and left", -40, -35, true, false, true, false},
      {"left, slightly down", -60, 20, false, false, true, false},
      {"far down", 0, 300, false, true, false, false},
  };
  // (10, -9) has length about 13.5, inside the dead zone, while 15 is beyond it; (-60, 20) is
  // expected as left only, matching 20 < 60 × 0.414.
  const double baseX = 200, baseY = 400;  // in the zone: left 45 %, bottom 70 %
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(start(7, baseX, baseY));
    EXPECT_TRUE(move(7, baseX + c.dx, baseY + c.dy));
    const PadInput in = *pad.input();
    EXPECT_EQ((std::array{in.up, in.down, in.left, in.right}), (std::array{c.up, c.down, c.left, c.right}));
    // Lifting the thumb is expected to clear every direction.
    EXPECT_TRUE(end(7));
    EXPECT_EQ(pad.input(), PadInput{});
  }
  // The base sits where the thumb landed; the knob follows at most 56 px.
  start(3, baseX, baseY);
  // A 112 px pull is twice the 56 px limit, so the knob is expected to stop 56 px below the base.
  move(3, baseX, baseY + 112);
  const auto view = pad.view();
  ASSERT_GE(view.size(), 2u);
  // The stick circle is 112 px across, centred on the base; the 48 px knob is centred 56 px below
  // it.
  EXPECT_EQ(view[0], (platform::TouchCircle{"stick", "", baseX - 56, baseY - 56, 112}));
  EXPECT_EQ(view[1], (platform::TouchCircle{"knob", "", baseX - 24, baseY + 56 - 24, 48, false, false, true}));
  // A second thumb in the zone does not take the stick; outside the zone nothing starts.
  EXPECT_FALSE(start(4, 100, 500));
  EXPECT_FALSE(start(5, 100, 100));
  EXPECT_FALSE(start(6, 600, 400));
}

TEST_F(TouchPadTest, ButtonsAreHeldWhileTouchedAndPausePressesEscapeFor120Ms) {
  pad.setMode("on");
  pad.setWanted(true);
  for (const TouchPad::Button& b : TouchPad::kButtons) {
    auto [x, y] = centre(b);
    // The circle's edge still counts; just outside it does not.
    EXPECT_FALSE(start(9, x + b.size / 2 + 1, y));
    ASSERT_TRUE(start(10, x + b.size / 2 - 1, y)) << b.label;
    const PadInput in = *pad.input();
    EXPECT_EQ((std::array{in.punch, in.kick, in.special}),
              (std::array{b.control == TouchPad::Control::PUNCH, b.control == TouchPad::Control::KICK,
                          b.control == TouchPad::Control::SPECIAL}));
    EXPECT_TRUE(move(10, 0, 0));  // sliding off keeps it held until the finger lifts
    EXPECT_TRUE(pad.input()->punch || pad.input()->kick || pad.input()->special);
    end(10);
    EXPECT_EQ(pad.input(), PadInput{});
  }
  // Pause: the top right 44 px circle.
  now = 1000;
  // A 12 px margin plus half of the 44 px circle puts the pause centre at (kW - 34, 34).
  ASSERT_TRUE(start(11, kW - 12 - 22, 12 + 22));
  EXPECT_TRUE(keyboard.keyHeld("Escape"));
  EXPECT_EQ(keyboard.keyPressCount("Escape"), 1u);
  end(11);  // lifting does not shorten it
  // The press at 1000 is expected to hold Escape through 1119 and release it at 1120, 120 ms
  // later, whatever the finger does.
  pad.update(1119);
  EXPECT_TRUE(keyboard.keyHeld("Escape"));
  EXPECT_TRUE(pad.view().back().pressed);
  pad.update(1120);
  EXPECT_FALSE(keyboard.keyHeld("Escape"));
  const auto view = pad.view();
  // Four circles with no stick active; the pause circle comes last.
  ASSERT_EQ(view.size(), 4u);
  EXPECT_EQ(view[0], (platform::TouchCircle{"button", "P", 116, 34, 76, true, true, false}));
  EXPECT_EQ(view[3], (platform::TouchCircle{"pause", "II", 12, 12, 44, true, false, false}));
}

TEST_F(TouchPadTest, HidingReleasesEverything) {
  pad.setMode("on");
  pad.setWanted(true);
  start(1, 200, 400);
  move(1, 260, 400);
  auto [px, py] = centre(TouchPad::kButtons[0]);
  start(2, px, py);
  start(3, kW - 34, 34);
  // The stick pushed right, a punch button and pause are all held at once.
  ASSERT_TRUE(pad.input()->right && pad.input()->punch && keyboard.keyHeld("Escape"));
  // Hiding through setWanted is expected to release Escape at once rather than after 120 ms, and
  // to drop input.
  pad.setWanted(false);
  EXPECT_FALSE(keyboard.keyHeld("Escape"));
  EXPECT_FALSE(pad.input());
  // Shown again, nothing is held, and the old fingers no longer count.
  pad.setWanted(true);
  EXPECT_EQ(pad.input(), PadInput{});
  // Finger 1 began before the hide, so its move is expected to be ignored and no stick to appear.
  EXPECT_FALSE(move(1, 300, 400));
  EXPECT_EQ(pad.view().size(), 4u);  // no stick
  // The same for the setting.
  start(2, px, py);
  // Switching the mode off and on is expected to clear the held button the same way.
  pad.setMode("off");
  pad.setMode("on");
  EXPECT_EQ(pad.input(), PadInput{});
}

}  // namespace
}  // namespace icx::input
