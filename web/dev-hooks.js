// Launch parameters for automated runs (see the README's development section). Inert without them.
(function () {
  'use strict';
  var params = new URLSearchParams(location.search);

  // lsset=VALUE stores VALUE under a test key; lsget prints what is stored there.
  var testKey = 'icx3870r.devhooks';
  if (params.has('lsset')) {
    localStorage.setItem(testKey, params.get('lsset'));
    console.log('[dev] localStorage set ' + JSON.stringify(params.get('lsset')));
  }
  if (params.has('lsget')) {
    console.log('[dev] localStorage get ' + JSON.stringify(localStorage.getItem(testKey)));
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
