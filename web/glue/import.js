// The import panel: the full-window screen where the player hands over their own game files. It
// builds the markup, walks dropped folders and reads the files into the game (src/platform/web/
// import_panel.cpp); which files count and what happens to them is decided there.
//
// Test hook: the launch parameter importfrom=URL (same origin only) fetches URL once the panel is
// shown and imports it as if that file had been picked, named after the URL's last path segment.
(function () {
  'use strict';

  var FOLDER_MAX_DEPTH = 4;  // sub-folders of a drop are entered while their depth is below this

  var panel = null;
  var statusLine = null;
  var textual = null;  // the elements that show the game's texts, filled again when the language changes
  var game = null;  // the way back into the game: start, want, add, done

  function el(tag, className, text) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  // A template's text with {game} and {file} replaced by styled elements (never as markup).
  function fill(parent, template, texts) {
    template.split(/(\{game\}|\{file\})/).forEach(function (part) {
      if (part === '{game}') parent.appendChild(el('em', '', texts.game));
      else if (part === '{file}') parent.appendChild(el('code', '', texts.file));
      else if (part) parent.appendChild(document.createTextNode(part));
    });
    return parent;
  }

  var STYLE =
    '#icx-import { position: fixed; inset: 0; z-index: 10; display: flex; align-items: center;' +
    ' justify-content: center; background: #05060c; color: #c8c8d8; font: 15px/1.5 sans-serif;' +
    ' transition: opacity 400ms ease; }' +
    '#icx-import.closing { opacity: 0; pointer-events: none; }' +
    '#icx-import .box { max-width: 620px; padding: 24px; text-align: center; }' +
    '#icx-import h1 { margin: 0 0 18px; line-height: 1.1; letter-spacing: 3px; color: #e8e8ff; }' +
    '#icx-import h1 span { display: block; }' +
    '#icx-import h1 .l0 { font-size: 40px; } #icx-import h1 .l1 { font-size: 56px; color: #6f7fe0; }' +
    '#icx-import h1 .l2 { font-size: 16px; letter-spacing: 8px; color: #8890b0; }' +
    '#icx-import code { color: #e8e8ff; background: #1a1c2a; padding: 0 4px; border-radius: 3px; }' +
    '#icx-import .drop { margin: 20px 0 12px; padding: 26px 16px; border: 2px dashed #3a3f60; border-radius: 8px; }' +
    '#icx-import .drop.over { border-color: #6f7fe0; background: #10132a; }' +
    '#icx-import .buttons { margin-top: 14px; display: flex; gap: 12px; justify-content: center; }' +
    '#icx-import button { font: inherit; color: #e8e8ff; background: #2a3060; border: 1px solid #4a54a0;' +
    ' border-radius: 4px; padding: 6px 16px; cursor: pointer; }' +
    '#icx-import button:hover { background: #36408a; }' +
    '#icx-import .status { min-height: 1.5em; color: #c8c8d8; }' +
    '#icx-import .status.error { color: #ff8080; }' +
    '#icx-import .note { margin-top: 14px; font-size: 13px; color: #70789a; }';

  function build(texts) {
    if (!document.getElementById('icx-import-style')) {
      var style = el('style');
      style.id = 'icx-import-style';
      style.textContent = STYLE;
      document.head.appendChild(style);
    }

    panel = el('div');
    panel.id = 'icx-import';
    var box = panel.appendChild(el('div', 'box'));
    textual = { title: box.appendChild(el('h1')), intro: box.appendChild(el('p', 'intro')) };

    var drop = box.appendChild(el('div', 'drop'));
    textual.dropZone = drop.appendChild(el('div', 'label'));
    var buttons = drop.appendChild(el('div', 'buttons'));

    var fileInput = el('input');
    fileInput.type = 'file';
    fileInput.multiple = true;
    fileInput.accept = texts.accept;
    var folderInput = el('input');
    folderInput.type = 'file';
    folderInput.webkitdirectory = true;
    folderInput.setAttribute('webkitdirectory', '');
    [fileInput, folderInput].forEach(function (input) {
      input.style.display = 'none';
      input.addEventListener('change', function () {
        var items = Array.prototype.map.call(input.files, function (f) {
          return { file: f, name: f.name, path: f.webkitRelativePath || f.name };
        });
        input.value = '';  // the same file can be picked again after a failure
        if (items.length) deliver(Promise.resolve(items), false);
      });
      box.appendChild(input);
    });
    var chooseFile = buttons.appendChild(el('button'));
    chooseFile.type = 'button';
    chooseFile.addEventListener('click', function () { fileInput.click(); });
    var chooseFolder = buttons.appendChild(el('button'));
    chooseFolder.type = 'button';
    chooseFolder.addEventListener('click', function () { folderInput.click(); });
    textual.chooseFile = chooseFile;
    textual.chooseFolder = chooseFolder;

    statusLine = box.appendChild(el('div', 'status'));
    textual.note = box.appendChild(el('div', 'note'));
    showTexts(texts);

    // Dropping anywhere on the panel counts; the page must never navigate to a dropped file.
    panel.addEventListener('dragover', function (e) {
      e.preventDefault();
      if (e.dataTransfer) e.dataTransfer.dropEffect = 'copy';
      drop.classList.add('over');
    });
    panel.addEventListener('dragleave', function (e) {
      if (e.target === panel || !panel.contains(e.relatedTarget)) drop.classList.remove('over');
    });
    panel.addEventListener('drop', function (e) {
      e.preventDefault();
      drop.classList.remove('over');
      if (e.dataTransfer) deliver(droppedItems(e.dataTransfer), true);
    });

    document.body.appendChild(panel);
  }

  function showTexts(texts) {
    textual.title.textContent = '';
    texts.title.forEach(function (line, i) { textual.title.appendChild(el('span', 'l' + i, line)); });
    textual.intro.textContent = '';
    fill(textual.intro, texts.intro, texts);
    textual.dropZone.textContent = '';
    fill(textual.dropZone, texts.dropZone, texts);
    textual.chooseFile.textContent = texts.chooseFile;
    textual.chooseFolder.textContent = texts.chooseFolder;
    textual.note.textContent = texts.note;
  }

  // The entries must be taken while the drop event runs; they are walked afterwards.
  function droppedItems(dt) {
    var entries = [];
    var plain = [];
    var list = dt.items || [];
    for (var i = 0; i < list.length; i++) {
      if (list[i].kind !== 'file') continue;
      var entry = list[i].webkitGetAsEntry ? list[i].webkitGetAsEntry() : null;
      if (entry) entries.push(entry);
      else { var f = list[i].getAsFile(); if (f) plain.push(f); }
    }
    if (!list.length && dt.files) plain = Array.prototype.slice.call(dt.files);
    var found = plain.map(function (f) { return { file: f, name: f.name, path: f.name }; });
    return Promise.all(entries.map(function (entry) { return walk(entry, 0, found); })).then(function () {
      return found;
    });
  }

  function walk(entry, depth, found) {
    if (entry.isFile) {
      return new Promise(function (resolve, reject) { entry.file(resolve, reject); }).then(function (f) {
        found.push({ file: f, name: f.name, path: entry.fullPath.replace(/^\//, '') });
      });
    }
    if (!entry.isDirectory || depth >= FOLDER_MAX_DEPTH) return Promise.resolve();
    var reader = entry.createReader();
    var children = [];
    // readEntries answers in batches until an empty one.
    function more() {
      return new Promise(function (resolve, reject) { reader.readEntries(resolve, reject); }).then(function (batch) {
        if (!batch.length) return;
        children = children.concat(batch);
        return more();
      });
    }
    return more().then(function () {
      return Promise.all(children.map(function (c) { return walk(c, depth + 1, found); }));
    });
  }

  // One pick or drop: the game refuses it while an import runs.
  function deliver(itemsPromise, dropped) {
    if (!game || !game.start()) return;
    itemsPromise.then(function (items) {
      var chain = Promise.resolve();
      var tooBig = '';
      items.forEach(function (item) {
        chain = chain.then(function () {
          if (tooBig) return;
          var choice = game.want(item.name, item.file.size);
          if (choice === 2) { tooBig = item.name; return; }
          if (choice !== 1) return;
          return readBytes(item.file).then(function (bytes) {
            if (!game.add(item.name, item.path, bytes)) throw new Error('out of memory');
          });
        });
      });
      return chain.then(function () { game.done(dropped, '', tooBig); });
    }).catch(function (e) {
      game.done(dropped, String((e && e.message) || e || 'unknown error'), '');
    });
  }

  function readBytes(file) {
    if (file.arrayBuffer) return file.arrayBuffer().then(function (b) { return new Uint8Array(b); });
    return new Promise(function (resolve, reject) {
      var r = new FileReader();
      r.onload = function () { resolve(new Uint8Array(r.result)); };
      r.onerror = function () { reject(r.error || new Error('the file could not be read')); };
      r.readAsArrayBuffer(file);
    });
  }

  function importFromTestUrl() {
    var value = new URLSearchParams(location.search).get('importfrom');
    if (!value) return;
    var url;
    try { url = new URL(value, location.href); } catch (e) { url = null; }
    if (!url || url.origin !== location.origin) {
      console.warn('[gamedata] importfrom ignored: not an address of this page\'s origin');
      return;
    }
    var segments = url.pathname.split('/');
    var name = segments[segments.length - 1] || 'download';
    try { name = decodeURIComponent(name); } catch (e) {}
    deliver(fetch(url.href).then(function (response) {
      if (!response.ok) throw new Error(url.pathname + ': HTTP ' + response.status);
      return response.blob();
    }).then(function (blob) {
      return [{ file: blob, name: name, path: name }];
    }), false);
  }

  window.icxImport = {
    // Shown again while open, the panel only takes the new texts (a change of language).
    show: function (texts, bridge) {
      game = bridge;
      if (panel) {
        showTexts(texts);
        return;
      }
      build(texts);
      importFromTestUrl();
    },
    status: function (text) {
      if (!statusLine) return;
      statusLine.classList.remove('error');
      statusLine.textContent = text;
    },
    error: function (text) {
      if (!statusLine) return;
      statusLine.classList.add('error');
      statusLine.textContent = text;
    },
    close: function () {
      if (!panel) return;
      var closing = panel;
      closing.classList.add('closing');
      panel = null;
      statusLine = null;
      textual = null;
      game = null;
      setTimeout(function () { if (closing.parentNode) closing.parentNode.removeChild(closing); }, 400);
    }
  };
})();
