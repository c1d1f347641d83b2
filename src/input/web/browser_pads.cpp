// The browser's Gamepad API: navigator.getGamepads() read into pad records, rumble through a pad's
// vibration actuator.
#include <emscripten.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "input/browser_pads.h"
#include "platform/json_text.h"

namespace icx::input {

namespace {

// The list as JSON: null for an empty position, else the record with buttons as [value, pressed,
// touched].
EM_JS(char*, icx_pads_read, (), {
  var list = [];
  var pads = [];
  try { pads = navigator.getGamepads ? navigator.getGamepads() : []; } catch (e) { pads = []; }
  for (var i = 0; i < pads.length; i++) {
    var p = pads[i];
    if (!p) { list.push(null); continue; }
    var buttons = [];
    for (var b = 0; b < p.buttons.length; b++) {
      var x = p.buttons[b];
      buttons.push([Number(x.value) || 0, x.pressed ? 1 : 0, x.touched ? 1 : 0]);
    }
    var axes = [];
    for (var a = 0; a < p.axes.length; a++) axes.push(Number(p.axes[a]) || 0);
    list.push({id: String(p.id), connected: !!p.connected, mapping: String(p.mapping || ""),
               timestamp: Number(p.timestamp) || 0, axes: axes, buttons: buttons, rumble: !!p.vibrationActuator});
  }
  var t = JSON.stringify(list);
  var n = lengthBytesUTF8(t) + 1, s = _malloc(n);
  stringToUTF8(t, s, n);
  return s;
});

EM_JS(void, icx_pads_rumble, (int index, double strength, int ms), {
  try {
    var p = navigator.getGamepads()[index];
    var actuator = p && p.vibrationActuator;
    if (!actuator || typeof actuator.playEffect !== "function") return;
    var r = actuator.playEffect("dual-rumble", {duration: ms, strongMagnitude: Math.min(1, strength),
                                                weakMagnitude: Math.min(1, strength)});
    if (r && r.catch) r.catch(function () {});
  } catch (e) {}
});

class BrowserPads : public PadSource {
 public:
  std::vector<std::optional<Pad>> pads() override {
    // The browser refreshes its pad records at most once per display frame, and the game reads them
    // many times per tick: a list read in the same millisecond is still current.
    const double now = emscripten_get_now();
    if (now - readAt_ >= 1) {
      list_ = read();
      readAt_ = now;
    }
    return list_;
  }
  void rumble(int index, double strength, int ms) override { icx_pads_rumble(index, strength, ms); }

 private:
  static std::vector<std::optional<Pad>> read() {
    char* text = icx_pads_read();
    nlohmann::json j = platform::parseJson(text ? text : "[]");
    std::free(text);
    std::vector<std::optional<Pad>> list;
    if (!j.is_array()) return list;
    for (const auto& r : j) {
      if (!r.is_object()) {
        list.emplace_back();
        continue;
      }
      Pad p;
      p.id = r.value("id", std::string());
      p.index = int(list.size());
      p.connected = r.value("connected", false);
      p.mapping = r.value("mapping", std::string());
      p.timestamp = r.value("timestamp", 0.0);
      p.axes = r.value("axes", std::vector<double>());
      for (const auto& b : r.value("buttons", nlohmann::json::array()))
        if (b.is_array() && b.size() == 3)
          p.buttons.push_back({b[0].get<double>(), b[1].get<int>() != 0, b[2].get<int>() != 0});
      p.hasRumble = r.value("rumble", false);
      list.emplace_back(std::move(p));
    }
    return list;
  }

  std::vector<std::optional<Pad>> list_;
  double readAt_ = -1e9;
};

}  // namespace

std::unique_ptr<PadSource> makeBrowserPadSource() { return std::make_unique<BrowserPads>(); }

}  // namespace icx::input
