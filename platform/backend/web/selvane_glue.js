// The page's side of the web backend (an emscripten JavaScript library):
// the canvas, at the screen's own pixels (the device pixels of the page),
// and the ring of the screen's rows that it shows (a canvas of its own),
// the page's key and mouse events as the platform's input, the waits of the
// program as sleeps of the page (Asyncify) that input, a timer or the next
// animation frame ends, and the Windows directory of the program, kept in
// the page's local storage.
mergeInto(LibraryManager.library, {
  $SelvaneWeb__deps: ['$FS', '$ENV'],
  // Before the program starts: its Windows directory, with the files the
  // page's storage holds.
  $SelvaneWeb__postset: 'addOnPreRun(function() { SelvaneWeb.loadFiles(); });',
  $SelvaneWeb: {
    windowsDirectory: '/windows',
    storagePrefix: 'selvane:windows/',
    canvas: null,
    context: null,
    ring: null,         // the screen's rows, as a ring; ringTop shows the top row
    ringContext: null,
    ringTop: 0,
    image: null,
    events: [],
    wake: null,
    windowMode: false,
    buttonsDown: 0,
    listening: false,
    ratioWatch: null,
    saved: {},   // per file, the stamp of what the storage holds
    failed: {},  // per file, the stamp of a write that the storage refused
    told: {},    // per file, what the page last said of keeping it

    // The files, stored as one character a byte.
    loadFiles: function() {
      var dir = SelvaneWeb.windowsDirectory;
      ENV['WINDIR'] = dir;
      try { FS.mkdir(dir); } catch (e) {}
      var storage;
      try { storage = window.localStorage; } catch (e) { return; }
      if (!storage) return;
      for (var i = 0; i < storage.length; ++i) {
        var key = storage.key(i);
        if (key.indexOf(SelvaneWeb.storagePrefix) !== 0) continue;
        var name = key.substring(SelvaneWeb.storagePrefix.length);
        if (!/^[A-Za-z0-9_.-]+\.ini$/.test(name)) continue;
        var text = storage.getItem(key);
        var bytes = new Uint8Array(text.length);
        for (var j = 0; j < text.length; ++j) bytes[j] = text.charCodeAt(j) & 0xFF;
        FS.writeFile(dir + '/' + name, bytes);
        SelvaneWeb.saved[name] = SelvaneWeb.stamp(dir + '/' + name);
      }
    },
    stamp: function(path) {
      var st = FS.stat(path);
      return FS.isFile(st.mode) ? st.ino + ':' + st.size + ':' + st.mtime.getTime() : null;
    },
    // The files that changed, into the storage. A write the storage refused
    // is tried again when the file changes, or, with `again`, when the
    // program ends or the page goes.
    saveFiles: function(again) {
      var S = SelvaneWeb, dir = S.windowsDirectory, names;
      try { names = FS.readdir(dir); } catch (e) { return; }
      for (var i = 0; i < names.length; ++i) {
        var name = names[i];
        if (!/^[A-Za-z0-9_.-]+\.ini$/.test(name)) continue;
        var stamp;
        try { stamp = S.stamp(dir + '/' + name); } catch (e) { continue; }
        if (stamp === null || S.saved[name] === stamp || (!again && S.failed[name] === stamp)) continue;
        var bytes = FS.readFile(dir + '/' + name), text = '';
        for (var j = 0; j < bytes.length; ++j) text += String.fromCharCode(bytes[j]);
        try {
          window.localStorage.setItem(S.storagePrefix + name, text);
          S.saved[name] = stamp;
          delete S.failed[name];
          S.tell(name, null);
        } catch (e) {
          S.failed[name] = stamp;
          // Said for the visitor: the browser's reason (a full storage,
          // one turned off) is its own words, such as QuotaExceededError.
          S.tell(name, 'Your settings will not be kept: this browser does not let the page store them ' +
                 '(its storage for pages is full or turned off). They hold until you leave the page. ' +
                 '(' + name + ': ' + (e && e.name ? e.name : e) + ')');
        }
      }
    },
    // What the page says of keeping a file (null: it keeps it), once, and
    // again only when it changes: in the page's notice where there is one.
    tell: function(name, text) {
      var S = SelvaneWeb;
      if ((S.told[name] || null) === text) return;
      S.told[name] = text;
      if (!text) return;
      if (Module['selvaneNotice']) Module['selvaneNotice'](text);
      else err(text);
    },

    push: function(kind, x, y, button, key, character) {
      SelvaneWeb.events.push([kind, x, y, button, key, character]);
      if (SelvaneWeb.wake) SelvaneWeb.wake();
    },
    // A place on the page, in the canvas's pixels.
    place: function(e) {
      var c = SelvaneWeb.canvas, r = c.getBoundingClientRect();
      var x = r.width > 0 ? (e.clientX - r.left) * c.width / r.width : 0;
      var y = r.height > 0 ? (e.clientY - r.top) * c.height / r.height : 0;
      return [Math.floor(x), Math.floor(y)];
    },
    // The page's keys are the original keyboard's virtual keys, but for a
    // few that some browsers number otherwise; keys it did not have count
    // as a key all the same.
    virtualKey: function(e) {
      var k = e.keyCode | 0;
      var others = {59: 0xBA, 61: 0xBB, 173: 0xBD};
      if (others[k]) return others[k];
      return k > 0 && k < 0xFF ? k : 0xFF;
    },
    // The character a key types, as a Unicode code point, which the
    // platform puts in the programs' character set (or, for one the set
    // cannot hold, marks the key as untypable): the control characters of
    // Return, Tab, Backspace, Escape and Ctrl with a letter; Alt with a
    // letter types the letter (a mnemonic).
    character: function(e) {
      var controls = {Enter: 13, Tab: 9, Backspace: 8, Escape: 27};
      if (controls[e.key]) return controls[e.key];
      if (Array.from(e.key).length !== 1) return 0;
      var c = e.key.codePointAt(0);
      var letter = (c >= 65 && c <= 90) || (c >= 97 && c <= 122);
      if (e.ctrlKey && letter) return (c | 0x20) - 0x60;
      if (e.ctrlKey || e.metaKey) return 0;
      if (e.altKey) return letter ? (c | 0x20) : 0;
      return c >= 0x20 && c !== 0x7F && !(c >= 0x80 && c < 0xA0) ? c : 0;
    },
    // Once for the page: its events, for every run of the program in it.
    listen: function() {
      var S = SelvaneWeb, c = S.canvas;
      S.listening = true;
      // The browser's own keys stay the browser's, and the program never
      // hears of them: reload, full screen (the saver then follows the
      // window to its new size), its tools.
      var browsers = {F5: 1, F11: 1, F12: 1};
      function key(kind) {
        return function(e) {
          if (browsers[e.key]) return;
          if (!((e.ctrlKey || e.metaKey) && !e.altKey)) e.preventDefault();
          if (e.repeat && kind === 5) return;
          S.push(kind, 0, 0, 0, S.virtualKey(e), kind === 4 ? S.character(e) : 0);
        };
      }
      window.addEventListener('keydown', key(4));
      window.addEventListener('keyup', key(5));
      // The mouse's buttons: left, right, middle; others count as the middle one.
      function button(e) { return e.button === 0 ? 0 : e.button === 2 ? 1 : 2; }
      c.addEventListener('mousedown', function(e) {
        e.preventDefault();
        S.buttonsDown |= 1 << e.button;
        var p = S.place(e);
        S.push(2, p[0], p[1], button(e), 0, 0);
      });
      window.addEventListener('mouseup', function(e) {
        S.buttonsDown &= ~(1 << e.button);
        var p = S.place(e);
        S.push(3, p[0], p[1], button(e), 0, 0);
      });
      // In a canvas of its own size the pointer passes over the picture on
      // its way elsewhere: there only a drag moves it for the program.
      window.addEventListener('mousemove', function(e) {
        if (S.windowMode && !S.buttonsDown) return;
        var p = S.place(e);
        S.push(1, p[0], p[1], 0, 0, 0);
      });
      c.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      window.addEventListener('blur', function() { S.buttonsDown = 0; S.push(6, 0, 0, 0, 0, 0); });
      window.addEventListener('focus', function() { S.push(7, 0, 0, 0, 0, 0); });
      window.addEventListener('pagehide', function() { S.saveFiles(true); });
      // A page seen again shows the current picture at once.
      document.addEventListener('visibilitychange', function() { if (S.wake) S.wake(); });
      // A saver over the whole window follows the window's size and its
      // pixel ratio (zoomed, or moved to a monitor of another): once the
      // window has kept them for a moment, the program hears of it. Any
      // other canvas keeps its pixels and its place.
      var settle = 0;
      function changed() {
        if (settle) clearTimeout(settle);
        settle = setTimeout(function() {
          settle = 0;
          if (S.follows()) S.push(9, S.wholeWidth(), S.wholeHeight(), S.dpi(), 0, 0);
          else S.fit();
        }, 200);
      }
      window.addEventListener('resize', changed);
      S.watchRatio(changed);
    },
    // The page's pixel ratio is watched as a query of the media: it is
    // asked again for the new ratio each time it changes.
    watchRatio: function(changed) {
      var S = SelvaneWeb;
      if (!window.matchMedia) return;
      S.ratioWatch = window.matchMedia('(resolution: ' + S.ratio() + 'dppx)');
      var watched = S.ratioWatch;
      function once() {
        watched.removeEventListener('change', once);
        S.watchRatio(changed);
        changed();
      }
      watched.addEventListener('change', once);
    },
    follows: function() { return !SelvaneWeb.windowMode && !!Module['selvaneFollowsResize']; },
    ratio: function() { return window.devicePixelRatio > 0 ? window.devicePixelRatio : 1; },
    // The screen's dots per inch: an ordinary screen's 96 at a ratio of 1.
    dpi: function() { return Math.round(96 * SelvaneWeb.ratio()); },
    // The window's size in the screen's pixels.
    wholeWidth: function() { return Math.max(1, Math.round(window.innerWidth * SelvaneWeb.ratio())); },
    wholeHeight: function() { return Math.max(1, Math.round(window.innerHeight * SelvaneWeb.ratio())); },
    // The canvas a pixel to a pixel of the screen: its size on the page is
    // its size over the pixel ratio, never stretched to the window; a
    // canvas larger than the window scrolls.
    fit: function() {
      var S = SelvaneWeb, c = S.canvas, ratio = S.ratio();
      c.style.width = c.width / ratio + 'px';
      c.style.height = c.height / ratio + 'px';
      var larger = c.width > S.wholeWidth() || c.height > S.wholeHeight();
      document.documentElement.style.overflow = larger && !S.follows() ? 'auto' : 'hidden';
    },
    // A ring of the canvas's size, and what the page counts of its drawing
    // (Module.selvaneStats, for the page's tests and benchmark): the
    // refreshes drawn, the rows put into the ring, and the refreshes that
    // came more than one and a half periods of 60 Hz after the one before.
    makeRing: function() {
      var S = SelvaneWeb;
      S.ring = document.createElement('canvas');
      S.ring.width = S.canvas.width;
      S.ring.height = S.canvas.height;
      S.ringContext = S.ring.getContext('2d', {alpha: false});
      S.ringTop = 0;
      S.image = null;
      Module['selvaneStats'] = {frames: 0, rows: 0, missed: 0, last: 0};
    },
    // The size the canvas took, and the dots per inch, for the program.
    tellSize: function(size) {
      var S = SelvaneWeb;
      HEAP32[size >> 2] = S.canvas.width;
      HEAP32[(size >> 2) + 1] = S.canvas.height;
      HEAP32[(size >> 2) + 2] = S.dpi();
    }
  },

  selvane_web_open__deps: ['$SelvaneWeb'],
  selvane_web_open: function(width, height, desktopRgb, size) {
    var S = SelvaneWeb;
    var c = document.getElementById('screen');
    S.canvas = c;
    // What a run before this one left is not this run's.
    S.events = [];
    S.buttonsDown = 0;
    S.windowMode = width > 0 && height > 0;
    if (S.windowMode) {
      c.width = width;
      c.height = height;
      c.className = 'window';
    } else {
      // The whole of the page's window, in the screen's pixels.
      c.width = S.wholeWidth();
      c.height = S.wholeHeight();
      c.className = S.follows() ? 'whole' : 'whole stays';
    }
    S.fit();
    S.context = c.getContext('2d', {alpha: false});
    S.makeRing();
    S.tellSize(size);
    if (!S.listening) S.listen();
    c.focus();
    Module['selvaneOpened'] = true;
  },

  selvane_web_resize__deps: ['$SelvaneWeb'],
  selvane_web_resize: function(size) {
    var S = SelvaneWeb, c = S.canvas;
    c.width = S.wholeWidth();
    c.height = S.wholeHeight();
    S.makeRing();
    S.fit();
    S.tellSize(size);
  },

  selvane_web_take_input__deps: ['$SelvaneWeb'],
  selvane_web_take_input: function(event) {
    var e = SelvaneWeb.events.shift();
    if (!e) return 0;
    for (var i = 0; i < 6; ++i) HEAP32[(event >> 2) + i] = e[i];
    return 1;
  },

  selvane_web_wait__deps: ['$SelvaneWeb'],
  selvane_web_wait: function(timeoutMs, frame) {
    return Asyncify.handleSleep(function(wakeUp) {
      var S = SelvaneWeb, timer = 0, request = 0, done = false;
      function finish(result) {
        if (done) return;
        done = true;
        if (timer) clearTimeout(timer);
        if (request) cancelAnimationFrame(request);
        S.wake = null;
        wakeUp(result);
      }
      if (S.events.length) {
        finish(0);
        return;
      }
      S.wake = function() { finish(0); };
      if (timeoutMs >= 0) timer = setTimeout(function() { finish(0); }, timeoutMs);
      if (frame) request = requestAnimationFrame(function() { finish(1); });
    });
  },

  selvane_web_put__deps: ['$SelvaneWeb'],
  selvane_web_put: function(rgba, width, height, top, bottom) {
    var S = SelvaneWeb;
    // The image is a view of the program's memory, made again when that
    // memory has grown.
    if (!S.image || S.image.data.buffer !== HEAPU8.buffer || S.imageAt !== rgba) {
      S.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
      S.imageAt = rgba;
    }
    S.ringContext.putImageData(S.image, 0, 0, 0, top, width, bottom - top);
    Module['selvaneStats'].rows += bottom - top;
  },

  selvane_web_show__deps: ['$SelvaneWeb'],
  selvane_web_show: function(ringTop, top, bottom) {
    var S = SelvaneWeb, width = S.ring.width, rows = S.ring.height;
    S.ringTop = ringTop;
    // The ring's rows from the one that shows `top` to its end, then from its start.
    var at = (ringTop + top) % rows, part = Math.min(bottom - top, rows - at);
    S.context.drawImage(S.ring, 0, at, width, part, 0, top, width, part);
    if (part < bottom - top) S.context.drawImage(S.ring, 0, 0, width, bottom - top - part, 0, top + part, width, bottom - top - part);
    var stats = Module['selvaneStats'], now = performance.now(), period = 1000 / 60;
    if (stats.last && now - stats.last > 1.5 * period) stats.missed += Math.round((now - stats.last) / period) - 1;
    stats.last = now;
    ++stats.frames;
  },

  selvane_web_hidden: function() { return document.hidden ? 1 : 0; },

  selvane_web_set_cursor__deps: ['$SelvaneWeb'],
  selvane_web_set_cursor: function(visible) {
    if (SelvaneWeb.canvas) SelvaneWeb.canvas.style.cursor = visible ? '' : 'none';
  },

  // A short tone, where the page may make sound.
  selvane_web_beep: function() {
    try {
      var AudioContext = window.AudioContext || window.webkitAudioContext;
      if (!AudioContext) return;
      if (!Module['selvaneAudio']) Module['selvaneAudio'] = new AudioContext();
      var audio = Module['selvaneAudio'], tone = audio.createOscillator(), gain = audio.createGain();
      tone.frequency.value = 800;
      gain.gain.value = 0.1;
      tone.connect(gain);
      gain.connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.1);
    } catch (e) {}
  },

  selvane_web_persist__deps: ['$SelvaneWeb'],
  selvane_web_persist: function() { SelvaneWeb.saveFiles(false); },

  selvane_web_ended__deps: ['$SelvaneWeb'],
  selvane_web_ended: function() {
    SelvaneWeb.saveFiles(true);
    if (SelvaneWeb.canvas) SelvaneWeb.canvas.style.cursor = '';
    if (Module['onProgramEnded']) Module['onProgramEnded']();
  }
});
