// Before the game's main(): the persistent folder loaded from IndexedDB, and sound unlocking.
var Module = typeof Module !== "undefined" ? Module : {};

// A text copied to the wasm heap for the game to read and free (0 when there is no room): what
// every page query that hands a text to C++ returns.
Module["tbNewString"] = function(text) {
  var n = lengthBytesUTF8(text) + 1;
  var m = _malloc(n);
  if (m) stringToUTF8(text, m, n);
  return m;
};

Module["preRun"] = (Module["preRun"] || []).concat([function() {
  var st = {mounted: false, dirty: false, running: false, timer: 0};
  Module["tbIdbSync"] = st;
  // Copies the folder out to IndexedDB; changes made meanwhile get one more run.
  st.run = function() {
    st.timer = 0;
    if (!st.mounted || st.running || !st.dirty) return;
    st.dirty = false;
    st.running = true;
    FS.syncfs(false, function(err) {
      st.running = false;
      if (err) console.warn("files: saving to IndexedDB failed: " + err);
      if (st.dirty) st.timer = setTimeout(st.run, 150);
    });
  };
  try {
    FS.mkdir("/save");
    FS.mount(IDBFS, {}, "/save");
  } catch (e) {
    console.warn("files: no IndexedDB folder: " + e);
    return;
  }
  addRunDependency("tipbox-save");
  FS.syncfs(true, function(err) {
    // Without IndexedDB (private windows) the folder stays in memory: the game still runs.
    if (err) console.warn("files: IndexedDB could not be read: " + err);
    else st.mounted = true;
    removeRunDependency("tipbox-save");
  });
  // A page about to be closed or hidden writes out what is pending at once.
  document.addEventListener("visibilitychange", function() {
    if (document.visibilityState === "hidden" && st.dirty) {
      if (st.timer) clearTimeout(st.timer);
      st.run();
    }
  });
}]);

// Browsers let a page make sound only after the player has touched it: the first tap, click
// or key starts (or resumes) the audio context.
(function() {
  var a = {ctx: null, clips: {}, voices: {}};
  Module["tbAudio"] = a;
  var Ctx = window.AudioContext || window.webkitAudioContext;
  function unlock() {
    if (!Ctx || document.visibilityState === "hidden") return;
    try {
      if (!a.ctx) a.ctx = new Ctx();
      if (a.ctx.state !== "running") a.ctx.resume();
    } catch (e) {
      return;
    }
  }
  ["pointerup", "touchend", "keydown", "mousedown"].forEach(function(type) {
    window.addEventListener(type, unlock, {capture: true, passive: true});
  });
  // Hidden (another app, the screen off): the music and sounds stop where they are; back in
  // the foreground they go on from there.
  document.addEventListener("visibilitychange", function() {
    if (!a.ctx) return;
    try {
      if (document.visibilityState === "hidden") {
        if (a.ctx.state === "running") a.ctx.suspend();
      } else if (a.ctx.state === "suspended") {
        a.ctx.resume();
      }
    } catch (e) {
    }
  });
})();
