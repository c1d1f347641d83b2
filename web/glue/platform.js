// The page side of the game's platform layer: the wasm module calls these through small stubs
// (src/platform/web). They only move bytes and events; all logic stays in C++.
(function () {
  'use strict';

  // --- Persistent object database (IndexedDB) ---------------------------------------------------
  var DB_NAME = 'icx3870r';
  var DB_VERSION = 5;
  var STORES = [
    { name: 'gamedata' },
    { name: 'music', keyPath: 'id', autoIncrement: true },
    { name: 'replays', keyPath: 'id', autoIncrement: true },
    { name: 'mods', keyPath: 'id' },
    { name: 'studio', keyPath: 'key' }
  ];

  function openDatabase() {
    return new Promise(function (resolve, reject) {
      var idb;
      try { idb = self.indexedDB; } catch (e) { idb = null; }
      if (!idb) { reject(new Error('IndexedDB is not available')); return; }
      var request = idb.open(DB_NAME, DB_VERSION);
      request.onupgradeneeded = function () {
        // Creates what is missing; never deletes or migrates data.
        var db = request.result;
        STORES.forEach(function (s) {
          if (db.objectStoreNames.contains(s.name)) return;
          if (s.keyPath) db.createObjectStore(s.name, { keyPath: s.keyPath, autoIncrement: !!s.autoIncrement });
          else db.createObjectStore(s.name);
        });
      };
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function () { reject(request.error || new Error('IndexedDB could not be opened')); };
      request.onblocked = function () { reject(new Error('IndexedDB is blocked by another window')); };
    });
  }

  // One operation: open, one transaction, wait for it to complete, close.
  function transact(storeName, mode, body) {
    return openDatabase().then(function (db) {
      return new Promise(function (resolve, reject) {
        var result;
        var tx;
        try {
          tx = db.transaction(storeName, mode);
          body(tx.objectStore(storeName), function (r) { result = r; });
        } catch (e) { db.close(); reject(e); return; }
        tx.oncomplete = function () { db.close(); resolve(result); };
        tx.onerror = function () { db.close(); reject(tx.error || new Error('transaction failed')); };
        tx.onabort = function () { db.close(); reject(tx.error || new Error('transaction aborted')); };
      });
    });
  }

  // Records cross the boundary as a JSON header plus one byte buffer holding every byte field.
  function decodeValue(v, data) {
    function slice(r) { return data.slice(r[0], r[0] + r[1]); }
    if (v.raw) return slice(v.raw);
    var obj = v.fields || {};
    (v.blobs || []).forEach(function (b) { obj[b[0]] = slice([b[1], b[2]]); });
    return obj;
  }

  function isBytes(x) { return x instanceof ArrayBuffer || ArrayBuffer.isView(x); }
  function toBytes(x) {
    return x instanceof ArrayBuffer ? new Uint8Array(x) : new Uint8Array(x.buffer, x.byteOffset, x.byteLength);
  }

  function Encoder() { this.parts = []; this.size = 0; }
  Encoder.prototype.add = function (bytes) {
    var at = this.size;
    this.parts.push(bytes);
    this.size += bytes.byteLength;
    return [at, bytes.byteLength];
  };
  Encoder.prototype.value = function (record) {
    if (isBytes(record)) return { raw: this.add(toBytes(record)) };
    var fields = {};
    var blobs = [];
    var self = this;
    Object.keys(record || {}).forEach(function (k) {
      var x = record[k];
      if (isBytes(x)) { var r = self.add(toBytes(x)); blobs.push([k, r[0], r[1]]); }
      else fields[k] = x;
    });
    return { fields: fields, blobs: blobs };
  };
  Encoder.prototype.bytes = function () {
    var out = new Uint8Array(this.size);
    var at = 0;
    this.parts.forEach(function (p) { out.set(p, at); at += p.byteLength; });
    return out;
  };

  // op: {op, store, key?, value?, entries?}; data: the request's byte fields.
  // Resolves to {header: object, data: Uint8Array}.
  function runDatabase(op, data) {
    var enc = new Encoder();
    function done(header) { return { header: header, data: enc.bytes() }; }
    switch (op.op) {
      case 'get':
        return transact(op.store, 'readonly', function (store, set) {
          var r = store.get(op.key);
          r.onsuccess = function () { set(r.result); };
        }).then(function (v) { return done({ value: v === undefined ? null : enc.value(v) }); });
      case 'getAll':
        return transact(op.store, 'readonly', function (store, set) {
          var keys = store.getAllKeys();
          var values = store.getAll();
          values.onsuccess = function () { set({ keys: keys.result, values: values.result }); };
        }).then(function (r) {
          return done({ entries: r.keys.map(function (k, i) { return [k, enc.value(r.values[i])]; }) });
        });
      case 'put':
        return transact(op.store, 'readwrite', function (store, set) {
          var value = decodeValue(op.value, data);
          var r = op.key === null || op.key === undefined ? store.put(value) : store.put(value, op.key);
          r.onsuccess = function () { set(r.result); };
        }).then(function (key) { return done({ key: key }); });
      case 'remove':
        return transact(op.store, 'readwrite', function (store) { store.delete(op.key); })
          .then(function () { return done({}); });
      case 'replaceAll':
        return transact(op.store, 'readwrite', function (store) {
          store.clear();
          op.entries.forEach(function (e) { store.put(decodeValue(e[1], data), e[0]); });
        }).then(function () { return done({}); });
      default:
        return Promise.reject(new Error('unknown database operation ' + op.op));
    }
  }

  // --- Key/value storage (localStorage) ------------------------------------------------------------
  var storageListeners = [];
  window.addEventListener('storage', function (e) {
    if (e.storageArea !== window.localStorage) return;
    storageListeners.forEach(function (fn) { fn(e.key, e.newValue); });
  });

  // --- Desktop detection ---------------------------------------------------------------------------
  // The host injects `icxHost` into its pages; a framed page looks at the top window's.
  function detectDesktop() {
    var framed = window.top !== window;
    var host = window.icxHost;
    if (!host && framed) {
      try { host = window.top.icxHost; } catch (e) { host = null; }
    }
    var desktop = !!(host && typeof host.label === 'string');
    return { desktop: desktop, framed: framed, window: desktop && !framed ? host.label : '' };
  }

  // --- Touch controls -------------------------------------------------------------------------------
  // The game says which circles to show and where; this only places them.
  var touchLayer = null;
  function drawTouchPad(circles) {
    if (!touchLayer) {
      touchLayer = document.createElement('div');
      touchLayer.id = 'touchpad';
      document.body.appendChild(touchLayer);
    }
    while (touchLayer.children.length < circles.length) touchLayer.appendChild(document.createElement('div'));
    for (var i = 0; i < touchLayer.children.length; i++) {
      var el = touchLayer.children[i], c = circles[i];
      if (!c) { el.style.display = 'none'; continue; }
      var s = el.style;
      s.display = '';
      s.width = s.height = c.size + 'px';
      s.left = c.fromRight ? '' : c.x + 'px';
      s.right = c.fromRight ? c.x + 'px' : '';
      s.top = c.fromBottom ? '' : c.y + 'px';
      s.bottom = c.fromBottom ? c.y + 'px' : '';
      el.className = 'touch-' + c.kind + (c.pressed ? ' pressed' : '');
      el.textContent = c.label;
    }
  }

  // A host command: deliver(error, resultJson) is called once, with "not in the desktop host" when
  // there is no host. body and headers are given only for a command that takes raw bytes.
  function invokeHost(name, args, body, headers, deliver) {
    var host = window.icxHost;
    if (!host && window.top !== window) {
      try { host = window.top.icxHost; } catch (e) { host = null; }
    }
    if (!host || typeof host.invoke !== 'function') { deliver('not in the desktop host', 'null'); return; }
    Promise.resolve().then(function () {
      return body === undefined ? host.invoke(name, args) : host.invoke(name, args, body, headers);
    }).then(function (r) { deliver('', typeof r === 'string' ? r : JSON.stringify(r === undefined ? null : r)); },
            function (e) { deliver(String((e && e.message) || e || 'host command failed'), 'null'); });
  }

  // --- Fullscreen of the document ------------------------------------------------------------------
  function documentFullscreen() { return !!(document.fullscreenElement || document.webkitFullscreenElement); }

  // Requests (or leaves) fullscreen; done(state) once the browser has changed it or refused. A browser
  // that says nothing within two seconds is asked how things stand.
  function setFullscreen(on, done) {
    if (documentFullscreen() === on) { done(on); return; }
    var finished = false, timer = 0;
    var events = ['fullscreenchange', 'fullscreenerror', 'webkitfullscreenchange', 'webkitfullscreenerror'];
    function finish() {
      if (finished) return;
      finished = true;
      clearTimeout(timer);
      events.forEach(function (n) { document.removeEventListener(n, finish); });
      done(documentFullscreen());
    }
    events.forEach(function (n) { document.addEventListener(n, finish); });
    timer = setTimeout(finish, 2000);
    try {
      var r;
      if (on) {
        var el = document.documentElement;
        var req = el.requestFullscreen || el.webkitRequestFullscreen;
        if (!req) { finish(); return; }
        r = req.call(el, { navigationUI: 'hide' });
      } else {
        var exit = document.exitFullscreen || document.webkitExitFullscreen;
        if (!exit) { finish(); return; }
        r = exit.call(document);
      }
      // A change always fires its event; a refusal may only reject.
      if (r && r.then) r.then(null, finish);
    } catch (e) { finish(); }
  }

  // --- Boot screen tips -----------------------------------------------------------------------------
  // A new tip fades out the old one (450 ms), then fades in; an empty text removes the tip.
  var TIP_FADE_MS = 450;
  var tipTimer = 0;
  function showBootTip(text) {
    var tip = document.getElementById('boot-tip');
    if (!tip) return;
    clearTimeout(tipTimer);
    if (!text) { tip.classList.add('faded'); tip.textContent = ''; return; }
    if (!tip.textContent) {
      tip.textContent = text;
      tip.classList.remove('faded');
      return;
    }
    tip.classList.add('faded');
    tipTimer = setTimeout(function () {
      tip.textContent = text;
      tip.classList.remove('faded');
    }, TIP_FADE_MS);
  }

  // --- Leaving ----------------------------------------------------------------------------------------
  // A reload the game asked for: whatever would ask the player before leaving stays quiet.
  var reloading = false;
  function reload() {
    reloading = true;
    window.location.reload();
  }

  // --- Dropped files ----------------------------------------------------------------------------------
  // The page never navigates to a dropped file; drops that a panel already took are not the game's.
  var dropListeners = [];
  window.addEventListener('dragover', function (e) {
    e.preventDefault();
    if (e.dataTransfer) e.dataTransfer.dropEffect = 'copy';
  });
  window.addEventListener('drop', function (e) {
    var taken = e.defaultPrevented;
    e.preventDefault();
    if (taken || !e.dataTransfer) return;
    var files = Array.prototype.map.call(e.dataTransfer.files || [], function (f) { return { name: f.name, type: f.type || '' }; });
    if (files.length) dropListeners.forEach(function (fn) { fn(files); });
  });

  window.icxPlatform = {
    isReloading: function () { return reloading; },
    reload: reload,
    documentFullscreen: documentFullscreen,
    setFullscreen: setFullscreen,
    showBootTip: showBootTip,
    onDrop: function (fn) { dropListeners.push(fn); },
    drawTouchPad: drawTouchPad,
    runDatabase: runDatabase,
    onStorage: function (fn) { storageListeners.push(fn); },
    detectDesktop: detectDesktop,
    invokeHost: invokeHost
  };
})();
