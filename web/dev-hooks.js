// Launch parameters for automated runs (see the README's development section). Inert without them.
(function () {
  'use strict';
  var params = new URLSearchParams(location.search);

  // lsset=VALUE stores VALUE under a test key (or under lskey=KEY); lsget prints what is stored there.
  // Runs before the game starts, so it can prepare what the game will read.
  var testKey = params.get('lskey') || 'icx3870r.devhooks';
  if (params.has('lsset')) {
    localStorage.setItem(testKey, params.get('lsset'));
    console.log('[dev] localStorage set ' + JSON.stringify(params.get('lsset')));
  }
  if (params.has('lsget')) {
    console.log('[dev] localStorage get ' + JSON.stringify(localStorage.getItem(testKey)));
  }

  // fetchprobe=PATH,PATH...: fetches each built-in path and prints its status and content type.
  if (params.has('fetchprobe')) {
    params.get('fetchprobe').split(',').forEach(function (path) {
      fetch(path).then(function (r) {
        return r.arrayBuffer().then(function (body) {
          console.log('[dev] fetch ' + path + ' status=' + r.status + ' type=' + r.headers.get('content-type') +
                      ' bytes=' + body.byteLength);
        });
      }, function (e) { console.log('[dev] fetch ' + path + ' failed ' + e); });
    });
  }

  // navprobe: tries to leave the app's origin and to open a window, then says whether it is still here.
  if (params.has('navprobe')) {
    setTimeout(function () {
      var opened = window.open('app://localhost/studio.html');
      console.log('[dev] window.open gave ' + (opened ? 'a window' : 'nothing'));
      location.href = 'https://example.invalid/';
    }, 300);
    setTimeout(function () { console.log('[dev] still at ' + location.href); }, 1500);
  }

  // hostprobe: a few host commands through the injected object, each answer printed.
  if (params.has('hostprobe') && window.icxHost) {
    var host = window.icxHost;
    var report = function (label, p) {
      p.then(function (r) { console.log('[dev] host ' + label + ' -> ' + r); },
             function (e) { console.log('[dev] host ' + label + ' failed: ' + (e && e.message)); });
    };
    report('os_languages', host.invoke('os_languages', '{}'));
    report('unknown', host.invoke('no_such_command', '{}'));
    report('bad argument', host.invoke('pads_rumble', '{"number":"0","strong":1,"weak":1,"ms":10}'));
    report('save without bytes', host.invoke('save_file', '{}'));
    report('save exe', host.invoke('save_file', 'null', new Uint8Array([1, 2, 3]), { 'x-file-name': 'run.exe' }));
    report('save json', host.invoke('save_file', 'null', new Uint8Array([123, 125]), { 'x-file-name': '../../notes.json' }));
    var big = new Uint8Array(12 << 20);
    for (var i = 0; i < big.length; i++) big[i] = i % 251;
    report('save big', host.invoke('save_file', 'null', big, { 'x-file-name': 'big.webm' }));
    report('open_studio', host.invoke('open_studio', '{}'));
    setTimeout(function () { report('open_studio again', host.invoke('open_studio', '{}')); }, 1500);
  }

  // timerprobe: once a second, how often a 15 ms timer fired and whether the page was hidden.
  if (params.has('timerprobe')) {
    var fired = 0;
    setInterval(function () { fired++; }, 15);
    setInterval(function () {
      console.log('[timerprobe] hidden=' + document.hidden + ' fired=' + fired);
      fired = 0;
    }, 1000);
  }
})();
