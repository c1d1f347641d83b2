/*
 * Tests the shared reading layer from two sides. One table feeds each content parser a small
 * malformed text and expects the exact "FILE:LINE: what" message. Its line numbers are chosen to
 * show that blank lines, remarks and "\r\n" breaks still count. A second table fixes which strings
 * decimalNumber accepts and the exact double each one gives.
 */
#include "content.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "datagen.h"
#include "formats/testing/fixtures.h"
#include "robot_desc.h"
#include "scene_desc.h"
#include "sounds.h"
#include "tournaments.h"

namespace icx::datagen {
namespace {

using formats::testing::errorOf;

// Every parser of content reads through ContentReader: a malformed line is named FILE:LINE, counted
// past blank lines, remarks and "\r\n" breaks alike.
TEST(ContentFiles, EveryParserNamesTheFileAndLine) {
  // name labels a failing case, parse runs one parser on a bad text, and message is the expected
  // error text.
  struct Case {
    const char* name;
    std::function<void()> parse;
    std::string message;
  };
  const Case cases[] = {
      {"font row cut short", [] { fontFromText("; remark\n@41\n#.#\n", "fonts/f.txt", 6); },
       "fonts/f.txt:3: expected a row of 6 pixels"},
      {"font ends inside a glyph", [] { fontFromText("@41\n......", "fonts/f.txt", 6); },
       "fonts/f.txt:3: expected a row of 6 pixels"},
      {"text catalogue", [] { parseTextCatalogue({{"texts/t.txt", "\n@7 a\r\nused: u\r\nmax: wide\r\n"}}); },
       "texts/t.txt:4: \"max:\" needs a whole number above 0, not \"wide\""},
      {"sound slots", [] { parseSoundSlots("sounds/slots.txt", "# slots\n\n003 block\n"); },
       "sounds/slots.txt:3: expected NUMBER NAME | what | where"},
      {"sound recipe", [] { parseSoundRecipes("sounds/s.txt", "sound 7 a\n  # rate first\n  rate 8000\n  length x\n"); },
       "sounds/s.txt:4: expected: length NUMBER"},
      {"scene description", [] { parseSceneDesc("bk A.BK\r\n\r\nfrobnicate 3\r\n", "scenes/s.txt"); },
       "scenes/s.txt:3: unknown statement 'frobnicate'"},
      {"scene number too long for any type", [] { parseSceneDesc("bk A.BK\nid 99999999999999999999999\n", "scenes/s.txt"); },
       "scenes/s.txt:2: expected a file id, got '99999999999999999999999'"},
      {"scene records", [] { parseRecords("# figures\nrobot x A\n", "scenes/r.txt"); },
       "scenes/r.txt:2: expected an id, got 'x'"},
      {"robot", [] { robot::parseRobot("robot X\n# remark\nhealth 12o\n", "robots/r.txt"); },
       "robots/r.txt:3: '12o' is not a number"},
      {"robot number beyond int", [] { robot::parseRobot("robot X\nhealth 1e20\n", "robots/r.txt"); },
       "robots/r.txt:2: '1e20' is not a whole number"},
      {"robot library", [] {
         // parseLibrary fills a library passed by reference, so the lambda needs a local one to
         // fill.
         robot::Library lib;
         robot::parseLibrary("\npose p lean=3\ntemplate t\n", "robots/l.txt", lib);
       },
       "robots/l.txt:3: template t has no end"},
      {"description block", [] { readDescription("# blocks\nphoto ANN\n", "portraits/p.txt"); },
       "portraits/p.txt:2: expected \"key: value\""},
      {"portrait", [] { parsePortraits("photo: ANN\n\n  turn: x\n", "portraits/p.txt", namedRamps()); },
       "portraits/p.txt:3: \"turn\" needs a whole number, not \"x\""},
      {"colour ramps", [] { parseRamps("dusk: #000000 #808080\n", "portraits/r.txt"); },
       "portraits/r.txt:1: a ramp is three colours \"#rrggbb\" from dark to light"},
      {"pilot styles", [] { parseStyles("style: calm\n  learning: 1.234\n", "tournaments/styles.txt"); },
       "tournaments/styles.txt:2: \"learning\" needs a number with at most two decimals"},
      {"tournament", [] { parseTournament("\n\nshop: open\n", "tournaments/t.txt", PicSource{}, StyleTable{}); },
       "tournaments/t.txt:3: expected a tournament, logo, pilot or ending block"},
  };
  // Each case's parse runs through errorOf, and the result is compared with the expected text. The
  // case name is attached so that a failure shows which case it was.
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.parse), c.message) << c.name;
}

// The same texts are numbers natively and in wasm, whose C++ library reads them differently.
TEST(ContentFiles, DecimalNumbersArePlainDecimalsOnly) {
  struct Case {
    const char* name;
    const char* text;
    // nullopt means the text must be rejected.
    std::optional<double> value;
  } cases[] = {
      {"integer", "42", 42.0},
      {"fraction", "-1.5", -1.5},
      {"leading point", ".25", 0.25},
      {"exponent", "2e-3", 0.002},
      {"exponent with sign", "1.5E+2", 150.0},
      {"nearest double", "0.1", 0.1},
      {"empty", "", std::nullopt},
      {"plus sign", "+1", std::nullopt},
      {"space", " 1", std::nullopt},
      {"trailing text", "1.5x", std::nullopt},
      {"two numbers", "1-2", std::nullopt},
      {"hex", "0x10", std::nullopt},
      {"infinity", "inf", std::nullopt},
      {"NaN", "nan", std::nullopt},
      {"overflow", "1e999", std::nullopt},
      {"lone exponent", "1e", std::nullopt},
  };
  // The optional<double> comparison is exact, so "0.1" must give the same double as the literal
  // 0.1.
  for (const auto& c : cases) EXPECT_EQ(decimalNumber(c.text), c.value) << c.name;
}

}  // namespace
}  // namespace icx::datagen
